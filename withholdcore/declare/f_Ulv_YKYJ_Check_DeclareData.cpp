/*
 * Decides whether the current agent's rows of the current month may be declared, and leaves the
 * reason in the last error when they may not. The four category checks share one path: CheckItem
 * asks DoCheckUnNormal for persons in an abnormal state, then DoCalcCheck has FillRows turn the
 * category code into a table and condition and runs two queries. The path ends at the first
 * failing step, so a later problem shows up only after the earlier one is solved. DoCheckWYID
 * stands apart and checks row tags. The checks share one error object, so its text should be read
 * before another check runs.
 */
#include "withholdcore/declare/f_Ulv_YKYJ_Check_DeclareData.h"

#include <string>
#include <string_view>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/DBParam.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"

namespace withholdcore {

namespace {

constexpr const char* CheckerCls = "TYKYJDeclareDataChecker.";
constexpr const char* CheckerDBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr const char* CheckerLineBreak = "\r\n";
// Only the oldest rows are inspected, so that the check stays fast for large companies.
constexpr int32_t WYIDCheckedRows = 50;
// LoadNsrByOption: the persons in an abnormal state.
constexpr int32_t AbnormalPersons = 5;

// Puts the class name before the method name, as in TYKYJDeclareDataChecker.CheckWage, for the
// guards and the log texts.
std::string CheckerOp(std::string_view name) { return std::string(CheckerCls) + std::string(name); }

// Raises when there is no dictionary, so callers can use the result unchecked. They call it inside
// a guarded function, which is where the exception ends up.
rtl::Ref<codedict::ISDXMCodeDict> ItemDict() {
    auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
    if (!dict) throw rtl::Exception("创建所得项目字典接口失败！");
    return dict;
}

rtl::Ref<IUlv_YKYJ_CategoryManager> CheckerCategories() { return GetYKYJCategoryManager(); }

// One person of a list: name, certificate type and number, each line ended.
std::string PersonLine(payeecore::INsrItem& person) {
    // Without a type dictionary the type stays empty and the line is still written, so a missing
    // dictionary does not hide the person.
    auto types = framework::GetCodeDictService()->GetZZLXCodeDict();
    return rtl::Format("姓名【%s】证照类型【%s】证照号码【%s】",
                       {person.GetXM(), types ? types->GetNameByCode(person.GetZZLX()) : "",
                        person.GetZZHM()}) +
           CheckerLineBreak;
}

// The line of a row's person; a person missing from the register gives a fragment without a
// line break, so that the next entry follows on the same line.
std::string NsrLine(payeecore::INsrItems* all, std::string_view nsrid) {
    // A null register is treated like an unknown ID, and so is a null entry at the position found.
    const int32_t index = all ? all->IndexOfNsrID(nsrid) : -1;
    if (index >= 0) {
        if (auto person = all->GetNsrItem(index)) return PersonLine(*person);
    }
    return rtl::Format("【%s】无效的纳税人ID", {std::string(nsrid)});
}

// The rows table and the income-item condition (on alias A) of a fill type.
struct TFillRows {
    const char* Table = nullptr;
    // Begins with " AND" so that it can be put behind an existing WHERE clause, and stays empty
    // when the whole table counts.
    std::string Condition;
    // The values for the question marks in Condition, in the same order and number.
    std::vector<dbgate::DBParam> Params;
};

class TYKYJDeclareDataChecker : public rtl::TInterfacedObject<IYKYJDeclareDataChecker> {
public:
    TYKYJDeclareDataChecker() : FLastError(framework::CreateErrorInfo()) {}
    std::string ClassName() const override { return "TYKYJDeclareDataChecker"; }

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FLastError; }

    // The manager reference made in the argument lives until the CheckItem call has ended, so the
    // raw pointer taken from it stays valid for the whole check. The same holds for the three
    // checks below.
    bool CheckWage() override {
        return CheckItem("CheckWage", YKYJItemManager(*CheckerCategories(), TYKYJItemKind::GZXJ).Get(),
                         [](auto& d) { return d.GetGZXJCode(); });
    }
    // Hands over the code of the whole labor category, which FillRows spreads over four income
    // items.
    bool CheckLabor() override {
        return CheckItem("CheckLabor", YKYJItemManager(*CheckerCategories(), TYKYJItemKind::LWBC).Get(),
                         [](auto& d) { return d.GetLWBCCode(); });
    }
    bool CheckRoyalty() override {
        return CheckItem("CheckRoyalty", YKYJItemManager(*CheckerCategories(), TYKYJItemKind::GCSD).Get(),
                         [](auto& d) { return d.GetGCCode(); });
    }
    bool CheckFranchise() override {
        return CheckItem("CheckFranchise",
                         YKYJItemManager(*CheckerCategories(), TYKYJItemKind::TXQSYFSD).Get(),
                         [](auto& d) { return d.GetTXQSYFCode(); });
    }
    bool DoCheckWYID() override;
    bool CheckQNJ() override { return Passes("CheckQNJ"); }
    bool CheckNJLQ() override { return Passes("CheckNJLQ"); }

    // 0 no abnormal person, 1 some (listed in the last error), -1 the list could not be had.
    int32_t DoCheckUnNormal(IUlv_YKYJ_TaxItemManager& manager);
    // Takes a category code and not the code of a single labor item; false means uncalculated
    // rows, unsubmitted persons, an unknown code or a failed query.
    bool DoCalcCheck(std::string_view fillType);

private:
    // The code is passed as a function so that the dictionary is fetched inside the guard, after
    // the manager and the persons have been checked. A dictionary that cannot be had then counts
    // as a failure of this check.
    template <class CodeOf>
    bool CheckItem(std::string_view name, IUlv_YKYJ_TaxItemManager* manager, CodeOf codeOf) {
        return framework::RunGuardedBool(FLastError.Get(), CheckerOp(name), [&] {
            if (!manager) throw rtl::Exception("创建所得项目管理接口失败！");
            // Both 1 and -1 stop here: a list of persons that could not be loaded must not pass as
            // a list without abnormal persons.
            if (DoCheckUnNormal(*manager) != 0) return false;
            return DoCalcCheck(codeOf(*ItemDict()));
        });
    }
    bool Passes(std::string_view name) {
        return framework::RunGuardedBool(FLastError.Get(), CheckerOp(name), [] { return true; });
    }
    // Returns false for an unknown code and leaves rows untouched, with a null Table that must not
    // go into a statement.
    bool FillRows(std::string_view fillType, TFillRows& rows);
    // Opens the statement; false with the reason in the last error and the log.
    bool Open(dbgate::IDBQuery& query, const std::string& sql,
              const std::vector<dbgate::DBParam>& params);
    // The NSRIDs the statement gives, in its order.
    bool ReadIds(const std::string& sql, const std::vector<dbgate::DBParam>& params,
                 std::vector<std::string>& ids);
    // Joins the lines of the given persons in the order of the IDs.
    std::string NsrLines(const std::vector<std::string>& ids);

    // Made once in the constructor and handed out by GetLastError as the same object, so a caller
    // that keeps it sees the texts of later checks as well.
    rtl::Ref<framework::IErrorInfo> FLastError;
};

int32_t TYKYJDeclareDataChecker::DoCheckUnNormal(IUlv_YKYJ_TaxItemManager& manager) {
    return framework::RunGuarded(
        FLastError.Get(), CheckerOp("DoCheckUnNormal"),
        [&]() -> int32_t {
            rtl::Ref<payeecore::INsrItems> persons;
            const std::string month = TUlv_YKYJ_TaxItemManager::CurrentSDYF();
            if (manager.LoadNsrByOption(persons, true, month, AbnormalPersons, nullptr, nullptr) !=
                0) {
                // The manager's own error is copied, so the user reads why loading failed and not
                // a general text.
                FLastError->Assign(manager.GetLastError().Get());
                return -1;
            }
            // A null list counts like an empty one: nobody is in an abnormal state.
            if (!persons || persons->GetCount() == 0) return 0;
            std::string text = rtl::Format("所得项目【%s】存在以下非正常人员记录：",
                                           {ItemDict()->GetNameByCode(manager.GetSDXM())}) +
                               CheckerLineBreak;
            for (int32_t i = 0; i < persons->GetCount(); ++i) {
                if (auto person = persons->GetNsrItem(i)) text += PersonLine(*person);
            }
            // The persons are collected first and reported in one text, so the user can deal with
            // them together.
            FLastError->SetError(1, text);
            return 1;
        },
        -1);
}

bool TYKYJDeclareDataChecker::FillRows(std::string_view fillType, TFillRows& rows) {
    auto dict = ItemDict();
    // Wages have a table of their own, so no condition on the income item is needed.
    if (rtl::SameText(fillType, dict->GetGZXJCode())) {
        rows.Table = GZXJTableName;
    } else if (rtl::SameText(fillType, dict->GetLWBCCode())) {
        rows.Table = FGZXJTableName;
        // The four question marks must match the four codes below. If an item is added, both
        // places have to change together.
        rows.Condition = " AND A.SDXM IN (?, ?, ?, ?)";
        rows.Params = {dict->GetYBLWBCCode(), dict->GetBXYXYLWBCCode(), dict->GetZQJJRLWBCCode(),
                       dict->GetQTLWBCCode()};
    } else if (rtl::SameText(fillType, dict->GetGCCode()) ||
               rtl::SameText(fillType, dict->GetTXQSYFCode())) {
        rows.Table = FGZXJTableName;
        rows.Condition = " AND A.SDXM = ?";
        // For these two categories the category code is itself the SDXM stored in the rows, so it
        // goes into the statement as it was passed.
        rows.Params = {std::string(fillType)};
    } else {
        return false;
    }
    return true;
}

bool TYKYJDeclareDataChecker::Open(dbgate::IDBQuery& query, const std::string& sql,
                                   const std::vector<dbgate::DBParam>& params) {
    query.SetSQL(sql);
    // Parameters are numbered from 0, in the order of the question marks in the statement.
    for (size_t i = 0; i < params.size(); ++i) query.SetParam(static_cast<int32_t>(i), params[i]);
    if (query.Open()) return true;
    FLastError->SetError(1, CheckerDBFailedText);
    framework::DebugLogFailedSQL(
        rtl::Format("%s 执行SQL异常，原因：%s。", {CheckerOp("DoCalcCheck"), query.GetLastError()}),
        sql);
    return false;
}

// Appends to ids without clearing it, so the caller has to pass an empty list. False means the
// reason is already in the last error; a missing query raises instead.
bool TYKYJDeclareDataChecker::ReadIds(const std::string& sql,
                                      const std::vector<dbgate::DBParam>& params,
                                      std::vector<std::string>& ids) {
    auto query = framework::GlobalVarsMainDB(CheckerDBFailedText)->NewQuery();
    if (!query) throw rtl::Exception(CheckerDBFailedText);
    if (!Open(*query, sql, params)) return false;
    // The ID must be the first column of the statement, since only field 0 is read.
    for (; !query->Eof(); query->Next()) ids.push_back(query->GetRecord()->Field(0)->AsString());
    return true;
}

std::string TYKYJDeclareDataChecker::NsrLines(const std::vector<std::string>& ids) {
    auto manager = payeecore::TaxNsrManager();
    if (!manager) throw rtl::Exception("创建纳税人管理接口失败！");
    // The register is the person manager's loaded list, not read again per row.
    auto all = manager->GetAllNsrItems();
    std::string lines;
    for (const auto& id : ids) lines += NsrLine(all.Get(), id);
    return lines;
}

bool TYKYJDeclareDataChecker::DoCalcCheck(std::string_view fillType) {
    return framework::RunGuardedBool(FLastError.Get(), CheckerOp("DoCalcCheck"), [&] {
        TFillRows rows;
        if (!FillRows(fillType, rows)) {
            const std::string text = rtl::Format("参数异常：【%s】不是有效的综合所得填写类型。 ",
                                                 {std::string(fillType)});
            FLastError->SetError(1, text);
            framework::DebugLogError(rtl::Format("%s 参数：ASDXM = %s，提示：%s。",
                                                 {CheckerOp("DoCalcCheck"), std::string(fillType), text}));
            return false;
        }
        const std::string fillName = ItemDict()->GetNameByCode(fillType);
        // Agent and month are read once, so both statements below look at the same rows.
        const int32_t agent = framework::GlobalVarsKJYWRID();
        const std::string month = TUlv_YKYJ_TaxItemManager::CurrentSDYF();

        // Rows changed since their last calculation (GXBZ 1).
        std::vector<dbgate::DBParam> params{agent, month, 1};
        // The category's values come last because its condition stands at the end of the
        // statement. For labor that makes 3 + 4 = 7 parameters, for royalties 3 + 1 = 4 and for
        // wages 3.
        params.insert(params.end(), rows.Params.begin(), rows.Params.end());
        std::vector<std::string> ids;
        if (!ReadIds(std::string("SELECT DISTINCT A.NSRID FROM ") + rows.Table +
                         " A WHERE A.KJYWRID = ? AND A.SDYF = ? AND A.GXBZ = ?" + rows.Condition,
                     params, ids)) {
            return false;
        }
        // Returning here also keeps ids empty for the second statement, which appends to the same
        // list.
        if (!ids.empty()) {
            FLastError->SetError(
                1, rtl::Format("以下人员%s未计算税款：", {fillName}) + CheckerLineBreak + NsrLines(ids));
            return false;
        }

        // Persons without a registration number of the tax authority: never submitted. A person
        // stored before submission has no number at all, so NULL counts as empty.
        params = {agent, month, std::string()};
        params.insert(params.end(), rows.Params.begin(), rows.Params.end());
        if (!ReadIds(std::string("SELECT A.NSRID FROM ") + rows.Table +
                         " A, NSRJCXXZB B ON A.KJYWRID = B.KJYWRID AND A.NSRID = B.NSRID WHERE "
                         "A.KJYWRID = ? AND A.SDYF = ? AND (B.ZZRDJXH = ? OR B.ZZRDJXH IS NULL)" +
                         rows.Condition,
                     params, ids)) {
            return false;
        }
        if (!ids.empty()) {
            FLastError->SetError(1, rtl::Format("以下人员未报送，无法申报【%s】：", {fillName}) +
                                        CheckerLineBreak + NsrLines(ids));
            return false;
        }
        // Reached when neither statement gave a person, which includes a month without rows in the
        // category.
        return true;
    });
}

bool TYKYJDeclareDataChecker::DoCheckWYID() {
    return framework::RunGuardedBool(FLastError.Get(), CheckerOp("DoCheckWYID"), [&] {
        // The tags straight from the table, oldest rows first: loading the whole month into row
        // objects only to look at the first 50 would cost a large company seconds.
        const std::string sql = std::string("SELECT WYID FROM ") + GZXJTableName +
                                " WHERE KJYWRID = ? AND SDYF = ? ORDER BY rowid LIMIT ?";
        auto query = framework::GlobalVarsMainDB(CheckerDBFailedText)->NewQuery();
        if (!query) throw rtl::Exception(CheckerDBFailedText);
        query->SetSQL(sql);
        // The three values follow the question marks: agent, month and, for LIMIT, the number of
        // rows to inspect.
        query->SetParam(0, framework::GlobalVarsKJYWRID());
        query->SetParam(1, TUlv_YKYJ_TaxItemManager::CurrentSDYF());
        query->SetParam(2, WYIDCheckedRows);
        if (!query->Open()) {
            FLastError->SetError(1, CheckerDBFailedText);
            framework::DebugLogFailedSQL(rtl::Format("%s 执行SQL异常，原因：%s。",
                                                     {CheckerOp("DoCheckWYID"), query->GetLastError()}),
                                         sql);
            return false;
        }
        auto funcs = framework::GetBaseFuncs();
        if (!funcs) throw rtl::Exception("创建公共函数接口失败！");
        // Fetched once before the loop, as the same value serves all the rows.
        const std::string salt = WYIDSalt();
        for (; !query->Eof(); query->Next()) {
            // The first tag that does not match ends the check, and the message does not say which
            // row it was. A month without rows passes, because the loop then has nothing to look
            // at.
            if (!funcs->CheckRowTag(query->GetRecord()->Field(0)->AsString(), salt)) {
                FLastError->SetError(1, "数据非法修改，不能申报！");
                return false;
            }
        }
        return true;
    });
}

}  // namespace

// Each call makes a new checker with its own last error, so two callers do not overwrite each
// other's texts.
rtl::Ref<IYKYJDeclareDataChecker> NewDeclareDataChecker() {
    return rtl::MakeRef<TYKYJDeclareDataChecker>();
}

}  // namespace withholdcore
