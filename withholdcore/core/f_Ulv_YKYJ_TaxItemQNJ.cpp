/*
 * Checks rows of the annual one-off bonus and of annuity receipts. Both Verify methods hand their
 * own checks to RunVerify as a function that gets the state of the run. The bonus row also answers
 * two questions from stored data: whether the person has wage rows, asked through the wage
 * manager, and whether another month of the year already holds a bonus, asked by a statement on
 * the bonus manager's table. Both answer 0 when the row may go on and -1 otherwise; an exception
 * is logged and gives -1 with an empty message.
 */
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemQNJ.h"

#include <algorithm>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/core/f_YKYJAccessors.h"

namespace withholdcore {

namespace {

constexpr std::string_view BonusAmountPaths[] = {
    "BQQTKC.NJ",
    "BQQTKC.SYJKBX",
    "BQQTKC.SYYLBX",
    "BQQTKC.QT",
};

const rtl::Currency ZeroAmount;

// The statement names the table itself, so the name the manager gives must be a plain
// identifier.
void RequireTableName(std::string_view table) {
    // A table name cannot be bound as a parameter, so it goes into the statement as text. T_1
    // passes, while a name with a dot, a space or a quote throws. The empty name needs its own
    // test because all_of is true for an empty range.
    const bool plain = !table.empty() && std::all_of(table.begin(), table.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
    if (!plain) throw rtl::Exception(rtl::Format("表名[%s]不正确。", {table}));
}

}  // namespace

// --- the annual one-off bonus

std::span<const std::string_view> TUlv_YKYJ_TaxItemQNJ::CopiedAmountPaths() const {
    // The span refers to a constant array that lives as long as the program, so it stays valid
    // after the call.
    return BonusAmountPaths;
}

void TUlv_YKYJ_TaxItemQNJ::Calc(std::string_view) {
    framework::TDebugScope scope("TUlv_YKYJ_TaxItemQNJ.Calc");
}

int32_t TUlv_YKYJ_TaxItemQNJ::Verify(std::string_view rowId) {
    return RunVerify("TUlv_YKYJ_TaxItemQNJ.Verify", rowId, [&](TRowVerify& run) {
        CheckOtherNotAboveSRE(run);
        CheckJCFY(run);
        CheckQTRemark(run);
    });
}

int32_t TUlv_YKYJ_TaxItemQNJ::CheckGzxjExist(std::string& message) {
    static constexpr std::string_view Name = "TUlv_YKYJ_TaxItemQNJ.CheckGzxjExist";
    framework::TDebugScope scope(Name);
    // Cleared before any work, so a text left by an earlier call cannot be taken for this call's
    // result.
    message.clear();
    try {
        rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ> manager;
        GetYKYJCategoryManager()->GetGZXJManager(manager);
        if (!manager) throw rtl::Exception("工资薪金管理接口不可用。");
        auto wageItems = framework::GetCodeDictService()->GetSDXMCodeDict();
        if (!wageItems) throw rtl::Exception("所得项目字典不可用。");
        // The new condition starts with the current income month as its month range.
        rtl::Ref<IUlv_YKYJ_TaxQueryCondition> condition = manager->NewQueryCondition();
        if (!condition) throw rtl::Exception("查询条件创建失败。");
        condition->SetNSRID(GetNSRID());
        condition->SetSDXM(wageItems->GetZCGZXJCode());
        condition->SetPreciseQuery(true);
        rtl::Ref<IUlv_YKYJ_TaxItems> rows = manager->NewTaxItems();
        // A failed load and a load that finds nothing both answer -1, and only the message tells
        // them apart. The manager's error may be missing, which leaves the message empty.
        if (manager->LoadObjects(rows, true, false, condition.Get(), nullptr, nullptr) != 0) {
            auto error = manager->GetLastError();
            message = error ? error->GetErrorMsg() : std::string();
            return -1;
        }
        if (!rows || rows->GetCount() == 0) {
            message = "检测到该人员不存在工资薪金数据，请先填写。";
            return -1;
        }
        return 0;
    } catch (...) {
        LogVerifyFailure(Name);
    }
    return -1;
}

int32_t TUlv_YKYJ_TaxItemQNJ::CheckQnjExist(std::string& message) {
    static constexpr std::string_view Name = "TUlv_YKYJ_TaxItemQNJ.CheckQnjExist";
    framework::TDebugScope scope(Name);
    message.clear();
    try {
        const std::string sdyf(FSDYF);
        // SDYF 202405 gives the year 2024 and the bounds 202401 and 202412. Year and month have
        // fixed widths, so comparing them as text follows the calendar.
        const std::string year = sdyf.substr(0, 4);
        rtl::Ref<IUlv_YKYJ_TaxItemManagerQNJ> manager;
        GetYKYJCategoryManager()->GetQNJManager(manager);
        if (!manager) throw rtl::Exception("全年一次性奖金管理接口不可用。");
        const std::string table = manager->GetTableName();
        RequireTableName(table);
        // The row's own month is left out, so a bonus already stored for that month, such as this
        // row itself, is not reported.
        const std::string sql = rtl::Format(
            "SELECT 1, SDYF FROM %s WHERE KJYWRID=? AND NSRID=? AND SDYF<>? AND SDYF>=? AND "
            "SDYF<=?",
            {table});
        framework::DebugWriteSQL(sql);
        auto query = framework::GlobalVarsMainDB("数据库连接不可用。")->NewQuery();
        query->SetSQL(sql);
        // Parameters count from 0 in the order of the question marks, so a change to the
        // conditions must change these calls too.
        query->SetParam(0, framework::GlobalVarsKJYWRID());
        query->SetParam(1, GetNSRID());
        query->SetParam(2, sdyf);
        query->SetParam(3, year + "01");
        query->SetParam(4, year + "12");
        if (!query->Open()) {
            message = "查询数据库信息失败。";
            return -1;
        }
        if (query->Eof()) return 0;
        // Fields count from 0, so field 1 is SDYF. The statement has no ORDER BY, so with several
        // matching rows the month named is that of whichever comes first.
        const std::string found = query->GetRecord()->Field(1)->AsString();
        // 202403 gives month 03. The length test keeps substr from throwing on a text shorter than
        // four characters; the message then shows an empty month.
        const std::string month = found.size() >= 6 ? found.substr(4, 2) : std::string();
        message = rtl::Format("人员在[%s]年[%s]月已填写[%s]信息。",
                              {year, month, manager->GetSDXMName()});
        return -1;
    } catch (...) {
        LogVerifyFailure(Name);
    }
    return -1;
}

// --- annuity receipts

rtl::Currency TUlv_YKYJ_TaxItemNJLQ::GetQTJE() { return FBQQTKC->GetQT(); }

// QBJFE, YWSJFE, FTYFS and SFYCXLQ keep their values too, as the income row's reset touches none
// of them.
void TUlv_YKYJ_TaxItemNJLQ::Reset() {
    // Skips the other-deductions reset of the item rows: an annuity row keeps its deductions.
    TUlv_YKYJ_TaxItemT::Reset();
}

int32_t TUlv_YKYJ_TaxItemNJLQ::Verify(std::string_view rowId) {
    return RunVerify("TUlv_YKYJ_TaxItemNJLQ.Verify", rowId, [&](TRowVerify& run) {
        // The income row's own check accepts 0 under the ordinary wage code; here 0 fails whatever
        // SDXM holds.
        if (FSRE <= ZeroAmount) Fail(run, "SRE", "年金领取收入额不能小于等于0。");
        // Equal amounts pass. With QBJFE 0 and YWSJFE 10, both this check and the next one fail.
        if (FQBJFE < FYWSJFE) Fail(run, "YWSJFE", "已完税缴费额不能大于全部缴费额。");
        if (FQBJFE <= ZeroAmount) Fail(run, "QBJFE", "全部缴费额不能小于等于0。");
        CheckSpreading(run);
        CheckOtherNotAboveSRE(run);
        CheckQTRemark(run);
    });
}

void TUlv_YKYJ_TaxItemNJLQ::CheckSpreading(TRowVerify& run) {
    // For a lump sum, 1 passes silently, 12 passes with a warning and 3 fails, with the same text
    // for both cases.
    if (FSFYCXLQ) {
        static constexpr std::string_view LumpSum =
            "当选择一次性领取余额时，分摊月份数只能填写1或者12。“分摊月份数”为12仅适用于个人出国"
            "定居或死亡后继承的情形。";
        // 12 months are allowed only in the cases the text names, so the row only warns.
        if (FFTYFS != 1 && FFTYFS != 12) Fail(run, "FTYFS", LumpSum);
        if (FFTYFS == 12) Warn(run, "FTYFS", LumpSum, false);
    } else if (FFTYFS < 1 || FFTYFS > 12) {
        // Without a lump sum, 1 to 12 pass, while 0 and 13 fail.
        Fail(run, "FTYFS", "分摊月份数只能填1至12的数字。");
    }
}

}  // namespace withholdcore
