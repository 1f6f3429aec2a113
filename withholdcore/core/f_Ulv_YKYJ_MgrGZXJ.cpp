/*
 * Builds, checks and saves the wage rows of an income month and answers queries about them.
 * SaveObject wraps one row in a list and goes through SaveObjects, whose salt state DoGetSQL uses
 * through SaltOfSave when it tags an insert. After a deletion DoAfterSaveObjects passes the
 * person-months concerned to UpdateGXBZByNSR, so the rows left there are marked for calculation.
 * Failures found here are answered with -1, with code and text in the shared FLastError.
 */
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"

#include <set>
#include <tuple>

#include "framework/config/f_InstallSettings.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/core/f_AutoCalcZXFJKC.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemGZXJ.h"
#include "withholdcore/core/f_YKYJAccessors.h"

namespace withholdcore {

namespace {

constexpr const char* WageManagerClass = "TUlv_YKYJ_TaxItemManagerGZXJ";
constexpr const char* DefaultWageCode = "0101";
constexpr const char* DefaultWageName = "正常工资薪金";

// The operation name for trace and error lines: "DoGetSQL" gives
// "TUlv_YKYJ_TaxItemManagerGZXJ.DoGetSQL".
std::string WageMethod(std::string_view method) {
    return std::string(WageManagerClass) + "." + std::string(method);
}

}  // namespace

// Reads the setting at every call; SaltOfSave is what limits this to one reading per save.
std::string WYIDSalt() { return framework::ReadInstallKey(framework::WYIDSaltName); }

TUlv_YKYJ_TaxItemManagerGZXJ::TUlv_YKYJ_TaxItemManagerGZXJ() {
    // Rows from this factory are wage rows, the kind DoGetSQL insists on when it queries a row for
    // the wage interface.
    FItemClass = [] { return rtl::Ref<IUlv_YKYJ_TaxItem>(rtl::MakeRef<TUlv_YKYJ_TaxItemGZXJ>()); };
    std::string code = DefaultWageCode;
    std::string name = DefaultWageName;
    try {
        if (auto dict = framework::GetCodeDictService()->GetSDXMCodeDict()) {
            // A dictionary not loaded yet knows neither: the built-in values stand.
            if (std::string loaded = dict->GetZCGZXJCode(); !loaded.empty()) code = loaded;
            // The name is looked up with the code as just replaced, so this must follow the code
            // lookup; an empty answer keeps the built-in name.
            if (std::string loaded = dict->GetNameByCode(code); !loaded.empty()) name = loaded;
        }
    } catch (const std::exception& e) {
        // Code and name keep what they held when the exception came: if only the name lookup
        // throws, the dictionary's code stands beside the built-in name.
        framework::ReportGuardedError(FLastError.Get(), WageMethod("Create"), e.what());
    }
    // The list and FSDXM must hold the same code: SupportsSDXM looks in the list, while
    // GetSDXMCondition and the import compare with FSDXM.
    FSDXMCodeList = {code};
    FSDXM = code;
    // The built-in name lacks the ending and becomes "正常工资薪金所得"; a name that already has "所得"
    // anywhere in it stays as it is.
    FItemName = name.find("所得") == std::string::npos ? name + "所得" : name;
}

TUlv_YKYJ_TaxItemManagerGZXJ::~TUlv_YKYJ_TaxItemManagerGZXJ() = default;

std::string TUlv_YKYJ_TaxItemManagerGZXJ::GetTableName() { return GZXJTableName; }

std::string TUlv_YKYJ_TaxItemManagerGZXJ::GetBBGTableName() { return GZXJBBGTableName; }

bool TUlv_YKYJ_TaxItemManagerGZXJ::SupportsSDXM(std::string_view sdxm) {
    for (const auto& code : FSDXMCodeList) {
        if (rtl::SameText(code, sdxm)) return true;
    }
    return false;
}

TYKYJSQL TUlv_YKYJ_TaxItemManagerGZXJ::GetSDXMCondition() {
    // With several codes the condition is empty and rows are not narrowed by SDXM. With one code
    // the text starts with " AND", so it has to follow an existing condition.
    if (FSDXMCodeList.size() > 1) return {};
    return TYKYJSQL(" AND SDXM=?", {FSDXM});
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::DoFilterNsr(payeecore::INsrItem* person,
                                                  std::string& fieldName, std::string_view sdyf) {
    return framework::RunGuarded(FLastError.Get(), WageMethod("DoFilterNsr"), [&]() -> int32_t {
        // The month is settled first so that the base check, the change row lookup and the message
        // all speak of the same one.
        const std::string month = sdyf.empty() ? CurrentSDYF() : std::string(sdyf);
        if (TUlv_YKYJ_TaxItemManager::DoFilterNsr(person, fieldName, month) != 0) return -1;
        // A null person or a person without change rows ends in the same refusal as a month
        // without a valid change row, with an empty name in the text when the person is null.
        auto changes = person ? person->GetNsrBDItems() : nullptr;
        auto change = changes ? changes->GetNsrBDItemBySDYF(month) : nullptr;
        if (!change) {
            SetLastErrorFmt(2002050, "纳税人[%s]在[%s]月份不存在。",
                            {person ? person->GetXM() : std::string(), month});
            return -1;
        }
        // SFGY is taken from the change row found for the month, not from the person itself, so
        // the answer depends on the month asked about.
        if (!change->GetSFGY()) {
            fieldName = "SFGY";
            SetLastError(2002027, "纳税人需为[雇员]。");
            return -1;
        }
        return 0;
    });
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::DoGetSQL(TYKYJSQL& statement, IUlv_YKYJ_TaxItem* item) {
    return framework::RunGuarded(FLastError.Get(), WageMethod("DoGetSQL"), [&]() -> int32_t {
        // Cleared before anything can fail, so that a refused row or an unknown SAVETYPE does not
        // leave the caller with the statement of the row before.
        statement = {};
        auto row = rtl::Query<IUlv_YKYJ_TaxItemGZXJ>(item);
        if (!row) {
            SetLastError(1, "传入的税收对象不支持工资薪金接口。");
            return -1;
        }
        const std::string type = item->GetTagValue("SAVETYPE");
        if (rtl::SameText(type, "INSERT")) {
            // Only the insert tags the row; an update keeps the tag of its insertion.
            item->SetWYID(framework::GetBaseFuncs()->NewRowTag(SaltOfSave()));
            // Built after SetWYID because the statement takes its values from the row; the other
            // way round the new tag would miss the insert.
            statement = IncomeInsertSQL(TIncomeTable::GZXJ, *item);
        } else if (rtl::SameText(type, "UPDATE")) {
            statement = IncomeUpdateSQL(TIncomeTable::GZXJ, *item);
        } else if (rtl::SameText(type, "DELETE")) {
            statement = IncomeDeleteSQL(TIncomeTable::GZXJ, *item);
        }
        return 0;
    });
}

void TUlv_YKYJ_TaxItemManagerGZXJ::DoSetFieldValue(std::string_view fieldName,
                                                   dbgate::IDBValue& field,
                                                   IUlv_YKYJ_TaxItem& item) {
    ReadIncomeField(TIncomeTable::GZXJ, fieldName, field, item);
}

const std::string& TUlv_YKYJ_TaxItemManagerGZXJ::SaltOfSave() {
    // Outside a save every call reads the salt again; within one, only the first call does. The
    // reference returned points into FSaveSalt and is good only until the next reset or reading.
    if (!FSaving || !FSaveSalt) FSaveSalt = WYIDSalt();
    return *FSaveSalt;
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::SaveObjects(IUlv_YKYJ_TaxItems* items,
                                                  std::string_view params,
                                                  svclib::IProgressView* progress) {
    // The salt is the installation's: read once for the save, not from its file for every row
    // (a save inside a save keeps the outer one's).
    const bool outer = !FSaving;
    FSaving = true;
    // A DoGetSQL call outside a save leaves its salt behind in FSaveSalt; the outermost save drops
    // it so that its own first insert reads the current one.
    if (outer) FSaveSalt.reset();
    // Ends the save state on every way out, exceptions included. An inner save carries a null
    // Manager and touches nothing, so the flag and the salt last until the outer save is over.
    struct TEnd {
        TUlv_YKYJ_TaxItemManagerGZXJ* Manager;
        ~TEnd() {
            if (!Manager) return;
            Manager->FSaving = false;
            Manager->FSaveSalt.reset();
        }
    } end{outer ? this : nullptr};
    return TUlv_YKYJ_TaxItemManager::SaveObjects(items, params, progress);
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) {
    return framework::RunGuarded(FLastError.Get(), WageMethod("SaveObject"), [&]() -> int32_t {
        auto items = NewTaxItems();
        if (!items) throw rtl::Exception("no row list can be made");
        // A null item leaves the list empty, and the result is then whatever SaveObjects answers
        // for an empty list.
        if (item) items->AddTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>(item));
        auto progress = rtl::MakeRef<framework::TDefaultProgressView>();
        return SaveObjects(items.Get(), params, progress.Get());
    });
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::DoBeforeSaveObjects(std::string_view saveType,
                                                          IUlv_YKYJ_TaxItems* items,
                                                          std::string_view params,
                                                          svclib::IProgressView* progress) {
    // Only -1 stops the save; any other answer of the base becomes 0, so the caller sees just
    // these two values.
    return TUlv_YKYJ_TaxItemManager::DoBeforeSaveObjects(saveType, items, params, progress) == -1
               ? -1
               : 0;
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::DoAfterSaveObjects(IUlv_YKYJ_TaxItems* items,
                                                         std::string_view params,
                                                         svclib::IProgressView* /*progress*/) {
    return framework::RunGuarded(
        FLastError.Get(), WageMethod("DoAfterSaveObjects"), [&]() -> int32_t {
            // Only a deletion tags its rows "DELETE" (DoBeforeSaveObjects): the rows of any
            // other save need not be read again.
            if (!items ||
                framework::GetBaseFuncs()->GetParamValue(params, "SAVETYPE") != "DELETE") {
                return 0;
            }
            // Person-months already handled. Three deleted rows of one person in one month lead to
            // one UPDATE; a further row in another month adds a second.
            std::set<std::tuple<int32_t, std::string, std::string>> seen;
            for (int32_t i = 0; i < items->GetCount(); ++i) {
                auto row = items->GetTaxItem(i);
                if (!row || !rtl::SameText(row->GetTagValue("SAVETYPE"), "DELETE")) continue;
                auto key = std::make_tuple(row->GetKJYWRID(), row->GetNSRID(), row->GetSDYF());
                if (!seen.insert(key).second) continue;
                const TYKYJSQL condition("WHERE KJYWRID=? AND NSRID=? AND SDYF=?",
                                         {std::get<0>(key), std::get<1>(key), std::get<2>(key)});
                // The first failed mark ends the work with -1, and the error set by
                // UpdateGXBZByNSR stays as the reason.
                if (UpdateGXBZByNSR(condition) != 0) return -1;
            }
            return 0;
        });
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::UpdateGXBZByNSR(const TYKYJSQL& condition) {
    return framework::RunGuarded(FLastError.Get(), WageMethod("UpdateGXBZByNSR"), [&]() -> int32_t {
        // The 1 is the first value because its placeholder comes first; the condition's values
        // follow in their own order. The condition must bring its own WHERE, since without one the
        // update would reach every row of the table.
        TYKYJSQL statement("UPDATE " + GetTableName() + " SET GXBZ = ? ", {1});
        statement.Add(condition);
        auto db = MainDB();
        if (!db) throw rtl::Exception("no database connection");
        auto command = db->NewCommand();
        command->SetSQL(statement.SQL);
        statement.BindTo(*command);
        if (!command->Execute()) {
            SetLastError(1, "数据执行出错。");
            framework::DebugLogFailedSQL(
                WageMethod("UpdateGXBZByNSR") + "报错：" + command->GetLastError(), statement.SQL);
            return -1;
        }
        return 0;
    });
}

void TUlv_YKYJ_TaxItemManagerGZXJ::PrepareImportItem(IUlv_YKYJ_TaxItem* item) {
    TUlv_YKYJ_TaxItemManager::PrepareImportItem(item);
    // Only rows of the manager's own code whose person has SFCJLSGL set go further; the others
    // keep JMSE as the base left it.
    if (!item || !rtl::SameText(item->GetSDXM(), FSDXM)) return;
    auto person = item->GetNsrItem();
    if (!person || !person->GetSFCJLSGL()) return;
    auto config = framework::GlobalVarsSysConfig();
    // The configured amount replaces the JMSE of the imported row; it is not added to it.
    if (config && config->GetNeedSetJMSE()) item->SetJMSE(config->GetCJLSGLJMSE());
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::DoLoadNsrZeroData(rtl::Ref<payeecore::INsrItems>& nsrs,
                                                        bool clear, std::string_view sdyf,
                                                        svclib::IProgressView* progress,
                                                        IUlv_YKYJ_TaxItems* items) {
    return framework::RunGuarded(FLastError.Get(), WageMethod("DoLoadNsrZeroData"), [&] {
        return LoadNsrList(0, nsrs, clear, sdyf, progress, items, FSDXM);
    });
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::GetHistorySBYFList(std::string& months) {
    return framework::RunGuarded(
        FLastError.Get(), WageMethod("GetHistorySBYFList"), [&]() -> int32_t {
            months.clear();
            // An error left by an earlier call must not be mistaken for one of this query.
            FLastError->Clear();
            auto db = MainDB();
            if (!db) throw rtl::Exception("no database connection");
            // Six-character months sort as text in the order of time ("202312" before "202401"),
            // so < and DESC give the earlier months, newest first. The current month itself is
            // excluded.
            const TYKYJSQL select("SELECT DISTINCT SDYF FROM " + GetTableName() +
                                      " WHERE KJYWRID=? AND SDYF<? ORDER BY SDYF DESC",
                                  {framework::GlobalVarsKJYWRID(), CurrentSDYF()});
            auto query = db->NewQuery();
            query->SetSQL(select.SQL);
            select.BindTo(*query);
            if (!query->Open()) {
                SetLastError(1, "数据查询出错。");
                framework::DebugLogFailedSQL(
                    WageMethod("GetHistorySBYFList") + "报错：" + query->GetLastError(), select.SQL);
                return -1;
            }
            auto funcs = framework::GetBaseFuncs();
            for (; !query->Eof(); query->Next()) {
                const std::string month = query->GetRecord()->Field(0)->AsString();
                // A stored month that is not six characters long is skipped without an error.
                // "202401" is listed as "2024年01月".
                if (month.size() != 6) continue;
                // The break goes before every month but the first, so the text does not end in an
                // empty line.
                if (!months.empty()) months += "\r\n";
                months += funcs->FormatMonth(month, "yyyy年mm月");
            }
            query->Close();
            return 0;
        });
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::AutoFillZXFJKC(payeecore::INsrItems* nsrs,
                                                     std::string_view params,
                                                     svclib::IProgressView* progress) {
    return framework::RunGuarded(FLastError.Get(), WageMethod("AutoFillZXFJKC"), [&]() -> int32_t {
        auto funcs = framework::GetBaseFuncs();
        // Only FG=1 selects AutoDeduct; any other value, or none, selects AutoDeductNoCover.
        const bool cover = funcs->GetParamValue(params, "FG") == "1";
        TAutoCalcZXFJKC fill(CurrentSDYF(), progress, rtl::Ref<payeecore::INsrItems>(nsrs), FSDXM);
        fill.SetOption1(cover);
        // The option is on unless FW is exactly "2", so a missing FW counts as on.
        fill.SetOption2(funcs->GetParamValue(params, "FW") != "2");
        const int32_t result = cover ? fill.AutoDeduct() : fill.AutoDeductNoCover();
        // Success too leaves its message (code 1), which the view shows.
        FLastError->Assign(fill.GetLastError().Get());
        return result;
    });
}

}  // namespace withholdcore
