/*
 * Supplies the parts of an income-item manager that do not depend on the item: start-up, page
 * size, column list, the cached declaration summary and the conversion between stored values and
 * display text. Init fills the column list first and then joins the full and page lists through
 * FPageInfo; the text methods look columns up in that list and find nothing before it is filled.
 * Display text comes out through DoGetTextByColumn, and edited or imported text goes in through
 * DoSetTextByColumn. Integer operations run inside a guard that reports into FLastError, while the
 * setters of cell text let a refusal reach the caller as an exception. The summary getters share
 * one cached row, which FSummaryStale marks for fetching again.
 */
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "withholdcore/api/f_YKYJIncomeMonthIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

#include <algorithm>

#include <exception>
#include <filesystem>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_CommonImpl.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemsImpl.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxQueryCondition.h"
#include "withholdcore/core/f_YKYJAccessors.h"

namespace withholdcore {

// --- TYKYJSQL

TYKYJSQL& TYKYJSQL::Add(std::string_view sql, std::initializer_list<dbgate::DBParam> params) {
    // Text and values grow together: the n-th "?" in SQL belongs to the n-th entry of Params. Each
    // call must therefore pass exactly as many values as its text has marks, in the same order, or
    // every later fragment binds to the wrong mark.
    SQL += sql;
    Params.insert(Params.end(), params.begin(), params.end());
    return *this;
}

// Appends a whole fragment with its values, keeping the positions aligned. The fragment must be a
// different object, because a vector may not insert a range of its own elements into itself.
TYKYJSQL& TYKYJSQL::Add(const TYKYJSQL& other) {
    SQL += other.SQL;
    Params.insert(Params.end(), other.Params.begin(), other.Params.end());
    return *this;
}

// Positions count from 0. Earlier parameters are cleared first, so a query object used again with
// fewer values keeps none of the old ones.
void TYKYJSQL::BindTo(dbgate::IDBQuery& query) const {
    query.ClearParams();
    for (size_t i = 0; i < Params.size(); ++i) query.SetParam(static_cast<int32_t>(i), Params[i]);
}

void TYKYJSQL::BindTo(dbgate::IDBCommand& command) const {
    command.ClearParams();
    for (size_t i = 0; i < Params.size(); ++i) {
        command.SetParam(static_cast<int32_t>(i), Params[i]);
    }
}

// --- construction

TUlv_YKYJ_TaxItemManager::TUlv_YKYJ_TaxItemManager()
    : FColumnInfos(rtl::MakeRef<framework::TColumnInfos>()),
      FPageInfo(rtl::MakeRef<framework::TPageInfo>()),
      FLastError(framework::CreateErrorInfo()) {
    // One guard covers the three parts, so a throw leaves the later ones null: when the person
    // manager is missing, only FNsrItems stays empty. This is why Init tests these members before
    // using them.
    framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.Create", [&] {
        // A virtual call inside a constructor reaches this class's own version, so a derived
        // override of NewQueryCondition has no effect here.
        FQueryCondition = NewQueryCondition();
        // The table is not known before the derived constructor has run: Init names it.
        FPageTaxItems = rtl::MakeRef<TUlv_YKYJ_TaxItems>();
        FNsrItems = NsrManager()->NewNsrItems();
    });
}

// Defined here because the header only forward-declares IUlv_YKYJ_SBCBItem, and releasing
// FSummaryRow needs the full type.
TUlv_YKYJ_TaxItemManager::~TUlv_YKYJ_TaxItemManager() = default;

// --- helpers

std::string TUlv_YKYJ_TaxItemManager::CurrentSDYF() { return YKYJIncomeMonth()->GetIncomeMonth(); }

rtl::Ref<framework::IKjywrInfo> TUlv_YKYJ_TaxItemManager::CurrentKjywr() {
    return framework::GetGlobalVars()->GetKjywrInfo();
}

rtl::Ref<payeecore::ITaxNsrManager> TUlv_YKYJ_TaxItemManager::NsrManager() {
    // The guarded accessor answers nothing when no plug-in provides the persons; every caller
    // runs inside a guard, which reports this instead of a null call.
    auto manager = payeecore::TaxNsrManager();
    if (!manager) throw rtl::Exception("创建纳税人管理接口失败！");
    return manager;
}

rtl::Ref<dbgate::IDBMechanism> TUlv_YKYJ_TaxItemManager::MainDB() {
    return framework::GetGlobalVars()->GetMainDB();
}

void TUlv_YKYJ_TaxItemManager::SetLastError(int32_t code, std::string_view message) {
    FLastError->SetError(code, message);
}

void TUlv_YKYJ_TaxItemManager::SetLastErrorFmt(int32_t code, std::string_view fmt,
                                               std::initializer_list<rtl::FormatArg> args) {
    FLastError->SetErrorFmt(code, fmt, args);
}

// A failed Init leaves FInited false, so the next operation that needs the manager tries again
// instead of failing for good.
int32_t TUlv_YKYJ_TaxItemManager::EnsureInited() { return FInited ? 0 : Init(); }

// Has no guard of its own: an exception from the month service passes to the caller, which must
// run this inside its own guard. A return of -1 means the reason is already in the last error.
int32_t TUlv_YKYJ_TaxItemManager::RefuseDeclaredMonth() {
    if (!YKYJIncomeMonth()->IsIncomeMonthDeclared()) return 0;
    SetLastErrorFmt(2002004, "发放月份[%s]的数据已经正常申报，不能再重新生成数据！",
                    {CurrentSDYF()});
    return -1;
}

// Gives callers a view they can report to without testing for null.
rtl::Ref<svclib::IProgressView> TUlv_YKYJ_TaxItemManager::ProgressOrDefault(
    svclib::IProgressView* progress) {
    if (progress) return rtl::Ref<svclib::IProgressView>(progress);
    return rtl::MakeRef<framework::TDefaultProgressView>();
}

// Built on first use and then kept. The result refers to the field itself, so it must not outlive
// the manager; a caller that wants to change the tag has to copy it.
const std::string& TUlv_YKYJ_TaxItemManager::DefaultRowTag() {
    if (FDefaultRowTag.empty()) {
        auto funcs = framework::GetBaseFuncs();
        funcs->SetParamValue(FDefaultRowTag, "STATE", "1");
        funcs->SetParamValue(FDefaultRowTag, "EDITSTATE", "0");
    }
    return FDefaultRowTag;
}

// --- lifecycle

int32_t TUlv_YKYJ_TaxItemManager::Init() {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.Init", [&] {
        FLastError->Clear();
        // Reset before any step that can fail, and set again only at the end. A repeated Init that
        // stops halfway thus leaves the manager marked as not ready, even if it was ready before.
        FInited = false;
        if (DoInitColumnInfos() != 0) return -1;
        // Made once and kept, so a later Init works on the same list object that callers may
        // already hold.
        if (!FAllTaxItems) FAllTaxItems = NewTaxItems();
        if (FPageTaxItems) FPageTaxItems->SetTableName(GetTableName());
        auto root = framework::GetGlobalVars();
        // A configured page size that is no number fails Init (code 1000001); the user's own
        // wins when it is a number other than 0.
        int32_t pageSize = root->GetSysConfig()->GetPageSize();
        // The default covers a missing or unreadable user value: "abc" becomes 0, which means no
        // choice of the user's own, and the configured size stands.
        const int32_t own = rtl::StrToIntDef(
            root->GetDUDIAppInfo()->ReadUserConfig("SysConfig", "PageSize", "0"), 0);
        // A negative number of the user's also replaces the configured size and is then caught by
        // the limit below.
        if (own != 0) pageSize = own;
        // A page is never larger than the views can show nor empty.
        pageSize = pageSize < 1 ? 1000 : std::min<int32_t>(pageSize, 10000);
        if (FPageInfo->Init(rtl::Ref<framework::IItems>(FAllTaxItems),
                            rtl::Ref<framework::IItems>(FPageTaxItems), pageSize) != 0) {
            // The page info keeps its own error object, so its reason is copied to where callers
            // of the manager look for it.
            FLastError->Assign(FPageInfo->GetErrorInfo().Get());
            return -1;
        }
        // Values held from before are dropped: the next summary getter fetches its row again, and
        // the person list starts empty.
        FSummaryStale = true;
        if (FNsrItems) FNsrItems->Clear();
        FInited = true;
        return 0;
    });
}

void TUlv_YKYJ_TaxItemManager::Clear() { ResetQuery(); }

// A manager without a column file of its own keeps an empty list.
int32_t TUlv_YKYJ_TaxItemManager::DoInitColumnInfos() {
    // Emptied first so that a repeated Init does not list each column twice. Columns added through
    // AddColumnInfo are dropped here as well and have to be added again afterwards.
    FColumnInfos->Clear();
    const std::string name = GetColumnFileName();
    if (name.empty()) return 0;
    auto root = framework::GetGlobalVars();
    // The name is appended directly, so the configured path has to end with its separator.
    const std::string path = root->GetDUDIAppInfo()->GetColumnInfoPath() + name + ".dat";
    if (!std::filesystem::exists(path)) {
        SetLastErrorFmt(1000003, "[%s]的列信息配置不存在，请检查系统环境是否完整。",
                        {GetSDXMName()});
        return -1;
    }
    // This Init answers true on success, unlike the manager's own, which answers 0.
    if (!FColumnInfos->Init(path)) {
        SetLastErrorFmt(1000003, "[%s]的列信息配置初始化出错。", {GetSDXMName()});
        return -1;
    }
    // When the system setting rules SYYLBX out, its column stays in the list and is still shown,
    // but is locked against editing. Only the list in memory changes, not the column file.
    if (!root->GetSysConfig()->GetCanSyylbxUse()) {
        for (int32_t i = 0; i < FColumnInfos->GetCount(); ++i) {
            auto column = FColumnInfos->GetItem(i);
            if (column && column->GetFieldName() == "SYYLBX") column->SetEditable(false);
        }
    }
    return 0;
}

// --- accessors and value objects

rtl::Ref<IUlv_YKYJ_TaxItems> TUlv_YKYJ_TaxItemManager::GetAllTaxItems() {
    // Asks the page info for its current list rather than returning FAllTaxItems, so callers see
    // the list that the paging works on.
    return rtl::Query<IUlv_YKYJ_TaxItems>(FPageInfo->GetItems());
}

rtl::Ref<IUlv_YKYJ_TaxItems> TUlv_YKYJ_TaxItemManager::GetPageTaxItems() {
    return rtl::Query<IUlv_YKYJ_TaxItems>(FPageInfo->GetPageItems());
}

void TUlv_YKYJ_TaxItemManager::AddColumnInfo(rtl::Ref<framework::IColumnInfo> column) {
    FColumnInfos->Add(std::move(column));
}

// Names the table at once, so every list made here carries the derived manager's table.
// GetTableName is pure virtual in this class, so this must not be called from the base
// constructor.
rtl::Ref<IUlv_YKYJ_TaxItems> TUlv_YKYJ_TaxItemManager::NewTaxItems() {
    rtl::Ref<IUlv_YKYJ_TaxItems> items = rtl::MakeRef<TUlv_YKYJ_TaxItems>();
    items->SetTableName(GetTableName());
    return items;
}

rtl::Ref<framework::IExportInfo> TUlv_YKYJ_TaxItemManager::NewExportInfo() {
    auto info = rtl::MakeRef<framework::TExportInfo>();
    rtl::Ref<framework::IExportInfo> result(info.Get());
    // The export info starts with an empty list of its own; filling it does not touch the
    // manager's lists.
    result->SetItems(rtl::Ref<framework::IItems>(NewTaxItems()));
    return result;
}

rtl::Ref<IUlv_YKYJ_TaxQueryCondition> TUlv_YKYJ_TaxItemManager::NewQueryCondition() {
    // The condition's own defaults are the ones asked for: the current income month, empty
    // dates and no income item.
    return rtl::MakeRef<TUlv_YKYJ_TaxQueryCondition>();
}

bool TUlv_YKYJ_TaxItemManager::SupportsSDXM(std::string_view /*sdxm*/) { return false; }

int32_t TUlv_YKYJ_TaxItemManager::SaveObject(IUlv_YKYJ_TaxItem* /*item*/,
                                             std::string_view /*params*/) {
    return 0;
}

void TUlv_YKYJ_TaxItemManager::PrepareImportItem(IUlv_YKYJ_TaxItem* /*item*/) {}

// The name is built from FItemName, so the template file in the help folder must carry exactly the
// item name the derived manager sets.
std::string TUlv_YKYJ_TaxItemManager::GetTempletFileName() {
    return framework::GetGlobalVars()->GetDUDIAppInfo()->GetHelpPath() + "zy/综合所得预扣预缴-" +
           FItemName + ".xls";
}

// --- declaration summary

IUlv_YKYJ_SBCBItem* TUlv_YKYJ_TaxItemManager::SummaryRow() {
    if (!FSummaryRow || FSummaryStale) {
        auto manager = GetYKYJSBCBManager();
        if (!manager) return nullptr;
        rtl::Ref<IUlv_YKYJ_SBCBItem> row;
        if (manager->GetSBCBItem(row, CurrentSDYF(), FSDXM) != 0 || !row) {
            // On failure the stale mark stays set and null is returned, so an outdated row is
            // never handed out and the next getter tries the fetch again.
            FLastError->Assign(manager->GetLastError().Get());
            return nullptr;
        }
        FSummaryRow = std::move(row);
        FSummaryStale = false;
    }
    return FSummaryRow.Get();
}

namespace {

// One column of the summary row; 0 when there is none.
template <class R>
R SummaryValue(IUlv_YKYJ_SBCBItem* row, R (IUlv_YKYJ_SBCBItem::*get)()) {
    // R{} is the zero of either result type, which lets one helper serve the integer counts and
    // the currency sums.
    return row ? (row->*get)() : R{};
}

}  // namespace

// Returns 0 both for a true zero and when the row cannot be fetched or an exception is caught, so
// a caller that must tell these apart has to look at the last error. The other summary getters
// work the same way, and one fetch serves them all until the row is marked stale.
int32_t TUlv_YKYJ_TaxItemManager::GetSummarySBRS() {
    return framework::RunGuardedAs<int32_t>(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManager.GetSummarySBRS", 0,
        [&] { return SummaryValue(SummaryRow(), &IUlv_YKYJ_SBCBItem::GetSBRS); });
}

int32_t TUlv_YKYJ_TaxItemManager::GetSummarySBRC() {
    return framework::RunGuardedAs<int32_t>(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManager.GetSummarySBRC", 0,
        [&] { return SummaryValue(SummaryRow(), &IUlv_YKYJ_SBCBItem::GetSBRC); });
}

rtl::Currency TUlv_YKYJ_TaxItemManager::GetSummarySRE() {
    return framework::RunGuardedAs<rtl::Currency>(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManager.GetSummarySRE", {},
        [&] { return SummaryValue(SummaryRow(), &IUlv_YKYJ_SBCBItem::GetSRE); });
}

rtl::Currency TUlv_YKYJ_TaxItemManager::GetSummaryMSSD() {
    return framework::RunGuardedAs<rtl::Currency>(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManager.GetSummaryMSSD", {},
        [&] { return SummaryValue(SummaryRow(), &IUlv_YKYJ_SBCBItem::GetMSSD); });
}

rtl::Currency TUlv_YKYJ_TaxItemManager::GetSummaryKCJJCHJ() {
    return framework::RunGuardedAs<rtl::Currency>(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManager.GetSummaryKCJJCHJ", {},
        [&] { return SummaryValue(SummaryRow(), &IUlv_YKYJ_SBCBItem::GetKCJJCHJ); });
}

// --- column texts

namespace {

// "YYYYMM" as "YYYY年MM月"; any other text as it is.
std::string MonthText(std::string_view month) {
    // "201901" gives "2019年01月". The length is counted in bytes, so a text already in the long
    // form is left alone.
    if (month.size() != 6) return std::string(month);
    return std::string(month.substr(0, 4)) + "年" + std::string(month.substr(4, 2)) + "月";
}

// Whether the text, wrapped in bars (inner bars doubled), occurs in the bar-separated words.
bool InWordList(std::string_view text, std::string_view words) {
    // The bars force a match on whole words: "T" becomes "|T|" and cannot match inside "|TRUE|".
    // Doubling an inner bar keeps a text such as "1|TRUE" from matching across two neighbouring
    // words, and an empty text becomes "||", which the lists used here do not contain.
    std::string wrapped = "|";
    for (char c : text) {
        wrapped += c;
        if (c == '|') wrapped += '|';
    }
    wrapped += '|';
    return words.find(wrapped) != std::string_view::npos;
}

}  // namespace

// Finds the column by its caption and leaves the rest to GetTextByColumn. A null row, an empty
// caption or an unknown one gives an empty text, not an error.
std::string TUlv_YKYJ_TaxItemManager::GetTextByColumnCaption(IUlv_YKYJ_TaxItem* item,
                                                             std::string_view caption) {
    if (!item || caption.empty()) return {};
    const int32_t index = FColumnInfos->IndexOfCaption(caption);
    if (index < 0) return {};
    return GetTextByColumn(item, index);
}

std::string TUlv_YKYJ_TaxItemManager::GetTextByPropName(IUlv_YKYJ_TaxItem* item,
                                                        std::string_view prop) {
    if (!item || prop.empty()) return {};
    const int32_t index = FColumnInfos->IndexOfPropName(prop);
    if (index < 0) return {};
    return GetTextByColumn(item, index);
}

// Works in two ways: a property the row has is read and formatted by DoGetTextByColumn, and any
// other column gets a substitute chosen by its name and then its type. Exceptions are written to
// the debug log and do not touch the last error, so one bad cell gives an empty text and does not
// stop a whole grid or export.
std::string TUlv_YKYJ_TaxItemManager::GetTextByColumn(IUlv_YKYJ_TaxItem* item, int32_t column) {
    std::string text;
    if (!item || column < 0 || column >= FColumnInfos->GetCount()) return text;
    try {
        auto info = FColumnInfos->GetItem(column);
        if (!info) return text;
        const std::string prop = info->GetPropName();
        // DoGetTextByColumn is virtual, so a derived manager can change the display of the columns
        // its rows publish; the substitutes below do not pass through it.
        if (item->HasProp(prop)) return DoGetTextByColumn(item->GetPropTextByName(prop), *info);
        // A column the row does not publish.
        if (prop == "KJYWRID") return rtl::IntToStr(CurrentKjywr()->GetKJYWRID());
        if (prop == "SDYF") return MonthText(item->GetSDYF());
        if (prop == "KJYF") return MonthText(item->GetKJYF());
        if (prop == "GXBZ") return "1";
        switch (info->GetColumnType()) {
            case ColumnInteger:
                return "0";
            case ColumnFloat:
            case ColumnMoney:
                return "0.00";
            case ColumnPercent:
                return item->GetPropTextByName(prop) + "%";
            case ColumnYesNo: {
                auto yesNo = framework::GetCodeDictService()->GetSIFUCodeDict();
                return item->GetPropTextByName(prop) == "1" ? yesNo->GetYesText()
                                                            : yesNo->GetNoText();
            }
            default:
                return text;
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TUlv_YKYJ_TaxItemManager.GetTextByColumn]") +
                                 e.what());
    }
    return text;
}

std::string TUlv_YKYJ_TaxItemManager::DoGetTextByColumn(std::string_view raw,
                                                        framework::IColumnInfo& column) {
    // Starts as the raw text, so a column without a case below, or a lookup that throws, still
    // shows the stored value.
    std::string text(raw);
    try {
        const std::string prop = column.GetPropName();
        auto dicts = framework::GetCodeDictService();
        if (prop == "ZZHM") {
            // A number equal to the one the ZZLX dictionary gives here is shown as empty; every
            // other number is shown unchanged.
            if (text == dicts->GetZZLXCodeDict()->GetHZSBNumber()) text.clear();
        } else if (prop == "ZZLX") {
            text = dicts->GetZZLXCodeDict()->GetNameByCode(text);
        } else if (prop == "SDYF" || prop == "KJYF") {
            text = MonthText(text);
        } else if (prop == "SDXM") {
            text = dicts->GetSDXMCodeDict()->GetNameByCode(text);
        } else if (prop == "GJ") {
            text = dicts->GetGJDQCodeDict()->GetExtByCode(text);
        } else if (column.GetColumnType() == ColumnYesNo) {
            // Upper-casing first lets "true" and "t" match the list. Any other text, the empty one
            // included, shows as "否".
            text = InWordList(rtl::UpperCase(text), "|1|TRUE|T|Y|是|对|正确|有|") ? "是" : "否";
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TUlv_YKYJ_TaxItemManager.DoGetTextByColumn]") +
                                 e.what());
    }
    return text;
}

// The reverse of DoGetTextByColumn: turns typed or imported text into the stored form. True means
// the value has been stored, false that the caller must store the text itself. A refusal throws
// before anything is written, so the row keeps its old value.
bool TUlv_YKYJ_TaxItemManager::DoSetTextByColumn(IUlv_YKYJ_TaxItem& item,
                                                 framework::IColumnInfo& column,
                                                 std::string_view text) {
    const std::string propName = column.GetPropName();
    // Compared as views (lengths first) and the dictionaries fetched only where they are used:
    // an import sets every mapped cell of every row through here.
    const std::string_view prop = propName;
    const auto type = column.GetColumnType();
    // This shortcut must agree with the branches below. A new conversion added here also needs its
    // column or type in IsPlainTextColumn, otherwise the shortcut returns first and the text is
    // stored unconverted.
    if (IsPlainTextColumn(prop, type)) return false;
    std::string value;
    if (prop == "ZZLX") {
        auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();
        value = zzlx->GetCodeByNameDef(text);
        // The code from GetWJRBMCode counts as no usable match, so such a text is refused and the
        // code is not stored.
        if (value == zzlx->GetWJRBMCode()) {
            throw rtl::Exception(rtl::Format("[%s]为不支持的证照类型。", {text}));
        }
    } else if (prop == "SDYF") {
        // Counted in characters: "2019年01月" gives the year and the month digits.
        const std::u32string chars = rtl::Utf8ToUtf32(text);
        if (chars.size() == 8) {
            // In "2019年01月" the characters 0 to 3 are the year, 4 is "年", 5 and 6 are the month
            // and 7 is "月", which gives "201901". Counting bytes would not work, because each
            // Chinese character takes three in UTF-8.
            value = rtl::Utf32ToUtf8(chars.substr(0, 4) + chars.substr(5, 2));
        } else if (chars.size() == 6) {
            value = text;
        } else {
            throw rtl::Exception(rtl::Format("[%s]不是正确的月份数据格式。", {text}));
        }
    } else if (prop == "SDXM") {
        value = framework::GetCodeDictService()->GetSDXMCodeDict()->GetCodeByNameDef(text);
        if (value.empty()) throw rtl::Exception(rtl::Format("[%s]为不支持的所得项目。", {text}));
    } else if (prop == "GJ") {
        value = framework::GetCodeDictService()->GetGJDQCodeDict()->GetCodeByName(text);
    } else if (type == ColumnYesNo) {
        value = InWordList(text, "|是|有|True|T|Y|1|对|正确|") ? "1" : "0";
    } else if (type == ColumnPercent) {
        value = text;
        const size_t mark = value.find('%');
        // "12.5%" is stored as "12.5"; a text without the mark is stored as it stands.
        if (mark != std::string::npos) value.erase(mark, 1);
    } else if (type == ColumnDate && text.size() == 8) {
        // "20190131" is stored as "2019-01-31".
        value = std::string(text.substr(0, 4)) + "-" + std::string(text.substr(4, 2)) + "-" +
                std::string(text.substr(6, 2));
    } else {
        // A date of any other length, such as "2019-01-31" with its 10 bytes, ends here and is
        // stored by the caller as it was given.
        return false;
    }
    item.SetPropTextByName(prop, value);
    return true;
}

void TUlv_YKYJ_TaxItemManager::SetTextByColumnCaption(IUlv_YKYJ_TaxItem* item,
                                                      std::string_view caption,
                                                      std::string_view text) {
    if (!item || caption.empty()) return;
    // An unknown caption needs no test here: its negative index is turned away by
    // SetTextByColumnIndex, and the text is dropped without an error.
    SetTextByColumnIndex(item, FColumnInfos->IndexOfCaption(caption), text);
}

void TUlv_YKYJ_TaxItemManager::SetTextByPropName(IUlv_YKYJ_TaxItem* item, std::string_view prop,
                                                 std::string_view text) {
    if (!item || prop.empty()) return;
    SetTextByColumnIndex(item, FColumnInfos->IndexOfPropName(prop), text);
}

// All setters by caption, property name or index end here. A missing row, column or property is
// passed over silently, but a text that does not convert raises an exception, which the caller has
// to catch to report the cell.
void TUlv_YKYJ_TaxItemManager::SetTextByColumnIndex(IUlv_YKYJ_TaxItem* item, int32_t column,
                                                    std::string_view text) {
    if (!item || column < 0 || column >= FColumnInfos->GetCount()) return;
    auto info = FColumnInfos->GetItem(column);
    if (!info) return;
    const std::string prop = info->GetPropName();
    if (!item->HasProp(prop)) return;
    // Only one of the two stores the value: the conversion writes it itself when it answers true,
    // and the plain text is written when it answers false.
    if (!DoSetTextByColumn(*item, *info, text)) item->SetPropTextByName(prop, text);
}

}  // namespace withholdcore
