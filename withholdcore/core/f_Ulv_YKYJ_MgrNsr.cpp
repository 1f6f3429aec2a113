/*
 * Creates income rows for the manager, finds the person behind a row and checks that person's
 * state in a month. NewTaxItem, UpdateNsrInfo and QueryNsrInfos run their Do counterparts through
 * RunGuarded, and the codes and texts of failures travel in the shared FLastError. UpdateNsrInfo
 * and the person query both judge a person with DoFilterNsr, which stores its reason for a refusal
 * there: the first copies that reason to the row, the second clears it. GetNsrItems uses the same
 * query to fill the list kept in FNsrItems.
 */
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

#include <exception>
#include <string>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_MessagePump.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

// Creating income rows and matching them to persons.
namespace withholdcore {

namespace {

constexpr const char* NotFoundText = "当前企业没有证照号码为[%s]的人员信息，请检查。";
constexpr const char* BadKeyText = "证照类型[或证照号码]不符合校验规则，请检查。";

}  // namespace

int32_t TUlv_YKYJ_TaxItemManager::NewTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>& item,
                                             std::string_view sdxm) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.NewTaxItem",
                                 [&] { return DoNewTaxItem(item, sdxm); });
}

// The out reference is emptied first and assigned only after the last setter has run, so a refused
// or throwing call leaves null and not a half-filled row.
int32_t TUlv_YKYJ_TaxItemManager::DoNewTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>& item,
                                               std::string_view sdxm) {
    FLastError->Clear();
    item = nullptr;
    // An unsupported SDXM is an ordinary refusal with code 1 and -1, while a missing row class is
    // a setup error and is thrown.
    if (!SupportsSDXM(sdxm)) {
        SetLastErrorFmt(1, "不支持的所得项目类型[%s]！", {sdxm});
        return -1;
    }
    if (!FItemClass) throw rtl::Exception("所得项目管理未设置明细类型。");
    rtl::Ref<IUlv_YKYJ_TaxItem> row = FItemClass();
    if (!row) throw rtl::Exception("所得项目管理未设置明细类型。");
    // The month is read once, so that SDYF, QSRQ and ZZRQ of the row are derived from the same
    // value.
    const std::string sdyf = CurrentSDYF();
    auto root = framework::GetGlobalVars();
    auto funcs = framework::GetBaseFuncs();
    row->SetKJYWRID(root->GetKjywrInfo()->GetKJYWRID());
    row->SetSDXM(sdxm);
    row->SetSDYF(sdyf);
    row->SetKJYF(root->GetSystemBusinessInfo()->GetKJYF());
    // No person is attached here; the row receives the function with which it can fetch one later
    // by NSRID.
    row->SetNsrLookup(&TUlv_YKYJ_TaxItemManager::LookupNsr);
    row->SetQSRQ(funcs->FirstDayOfMonth(sdyf));
    row->SetZZRQ(funcs->LastDayOfMonth(sdyf));
    row->SetTag(DefaultRowTag());
    row->SetGXBZ(1);
    item = std::move(row);
    return 0;
}

// Called by a row that needs its person: it never raises, a failure leaves the row without one.
rtl::Ref<payeecore::INsrItem> TUlv_YKYJ_TaxItemManager::LookupNsr(std::string_view nsrid) {
    try {
        auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();
        // Builds a new person item for a reserved key instead of searching for one. It carries the
        // requested nsrid, so that row and person agree on the key.
        auto group = [&](const std::string& number, const std::string& name) {
            auto person = NsrManager()->NewNsrItem();
            person->SetZZLX(zzlx->GetTSZJCode());
            person->SetZZHM(number);
            person->SetXM(name);
            person->SetNSRID(nsrid);
            return person;
        };
        // This key counts only while SFSS is set for the current KJYWR; otherwise the id goes on
        // to the checks below and finally to the list search.
        if (CurrentKjywr()->GetSFSS() && rtl::SameText(nsrid, zzlx->GetXXPersonKey())) {
            return group(zzlx->GetXXNumber(), zzlx->GetSSGSGDZName());
        }
        if (rtl::SameText(nsrid, zzlx->GetNCXYSPersonKey())) {
            return group(zzlx->GetNCXYSNumber(), zzlx->GetNCXYSName());
        }
        if (rtl::SameText(nsrid, zzlx->GetHZSBPersonKey())) {
            return group(zzlx->GetHZSBNumber(), "");
        }
        // An ordinary id is searched in GetNsrItems, not in GetAllNsrItems as DoUpdateNsrInfo
        // does. A missing list and an unknown id both end as an empty reference.
        auto persons = NsrManager()->GetNsrItems();
        if (!persons) return {};
        const int32_t index = persons->IndexOfNsrID(nsrid);
        return index < 0 ? nullptr : persons->GetNsrItem(index);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TUlv_YKYJ_TaxItemManager.LookupNsr]") + e.what());
        return {};
    }
}

int32_t TUlv_YKYJ_TaxItemManager::UpdateNsrInfo(std::string_view key, IUlv_YKYJ_TaxItem* item,
                                                bool byNsrid, int32_t reserved, int32_t rowNo) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.UpdateNsrInfo", [&] {
        FLastError->Clear();
        return DoUpdateNsrInfo(key, item, byNsrid, reserved, rowNo);
    });
}

// The key is an NSRID when byNsrid is set, otherwise a ZZLX code and a ZZHM number joined by an
// underscore. The result is 0 only if a person was found and DoFilterNsr accepts it for the row's
// month; other outcomes put the error on the row as well as in FLastError.
int32_t TUlv_YKYJ_TaxItemManager::DoUpdateNsrInfo(std::string_view key, IUlv_YKYJ_TaxItem* item,
                                                  bool byNsrid, int32_t /*reserved*/,
                                                  int32_t rowNo) {
    if (!item) throw rtl::Exception("参数不正确");
    const std::string rowId = rtl::IntToStr(rowNo);
    // The row's earlier entries are replaced, so that it carries exactly the one of this match.
    auto fail = [&](std::string_view prop, std::string_view message) {
        item->SetErrorMsg("");
        item->AddError(prop, message, rowId, false);
        return -1;
    };
    auto all = NsrManager()->GetAllNsrItems();
    std::string number;
    int32_t index = -1;
    if (byNsrid) {
        index = all ? all->IndexOfNsrID(key) : -1;
    } else {
        // Only the first underscore separates: "1_AB_2" gives code "1" and number "AB_2". Both
        // parts are required, or the key is refused with 2002046 before any search.
        const size_t split = key.find('_');
        const std::string_view code = split == std::string_view::npos ? key : key.substr(0, split);
        number = split == std::string_view::npos ? "" : std::string(key.substr(split + 1));
        if (code.empty() || number.empty()) {
            SetLastError(2002046, BadKeyText);
            return fail("ZZLX", BadKeyText);
        }
        index = all ? all->IndexOfZZLXZZHM(code, number) : -1;
    }
    // A missing list has already produced index -1 above, so the list is dereferenced only when it
    // exists.
    rtl::Ref<payeecore::INsrItem> person = index < 0 ? nullptr : all->GetNsrItem(index);
    if (!person) {
        SetLastErrorFmt(2002022, NotFoundText, {number});
        // The formatted text is read back from FLastError, so that the row and the caller show the
        // same message.
        return fail("ZZHM", FLastError->GetErrorMsg());
    }
    // The person is attached before its state is checked, so a row refused below still has its
    // person.
    item->SetNsrItem(person);
    std::string field;
    if (DoFilterNsr(person.Get(), field, item->GetSDYF()) == 0) return 0;
    return fail("XM", FLastError->GetErrorMsg());
}

// Returns 0 when the person has an entry for the month with NSRZT 0, and -1 with the reason in
// FLastError otherwise. A success does not clear an older reason, and fieldName is written only
// when the state is refused, not when the month has no entry.
int32_t TUlv_YKYJ_TaxItemManager::DoFilterNsr(payeecore::INsrItem* person, std::string& fieldName,
                                              std::string_view sdyf) {
    if (!person) throw rtl::Exception("参数不正确");
    const std::string month = sdyf.empty() ? CurrentSDYF() : std::string(sdyf);
    auto changes = person->GetNsrBDItems();
    auto change = changes ? changes->GetNsrBDItemBySDYF(month) : nullptr;
    if (!change) {
        SetLastErrorFmt(2002050, "纳税人[%s]在[%s]月份不存在。", {person->GetXM(), month});
        return -1;
    }
    if (change->GetNSRZT() == 0) return 0;
    fieldName = "NSRZT";
    SetLastErrorFmt(2002023, "纳税人[%s]证照号码[%s]状态不能为[非正常]。",
                    {person->GetXM(), person->GetZZHM()});
    return -1;
}

int32_t TUlv_YKYJ_TaxItemManager::QueryNsrInfos(std::string_view params,
                                                rtl::Ref<payeecore::INsrItems>& nsrs) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.QueryNsrInfos",
                                 [&] { return DoQueryNsrInfos(params, nsrs, false); });
}

// Reuses the caller's list or creates one, empties it, loads by condition and then drops the
// persons that DoFilterNsr refuses for the current month. A failed load returns -1 before that
// check.
int32_t TUlv_YKYJ_TaxItemManager::DoQueryNsrInfos(std::string_view params,
                                                  rtl::Ref<payeecore::INsrItems>& nsrs,
                                                  bool pumpMessages) {
    FLastError->Clear();
    auto manager = NsrManager();
    if (!nsrs) nsrs = manager->NewNsrItems();
    nsrs->Clear();
    auto funcs = framework::GetBaseFuncs();
    auto condition = manager->NewQueryCondition();
    // A load failure is recorded by the person manager, so its error is copied into FLastError,
    // where callers of this class look.
    auto load = [&] {
        if (manager->LoadObjects(nsrs.Get(), true, condition.Get(), nullptr) == 0) return 0;
        FLastError->Assign(manager->GetErrorInfo().Get());
        return -1;
    };
    const std::string zzlx = funcs->GetParamValue(params, "ZZLX");
    const std::string special = framework::GetCodeDictService()->GetZZLXCodeDict()->GetTSZJCode();
    // The shareholder group of a listed company: every normal person of the special kind, with
    // no month check.
    if (CurrentKjywr()->GetSFSS() && !zzlx.empty() && zzlx == special) {
        condition->SetZZLX(zzlx);
        condition->SetNSRZT(0);
        // Returns before the other parameters are read, so filters such as XM or GH have no effect
        // on this group.
        return load();
    }
    condition->SetPreciseQuery(funcs->GetParamValue(params, "QUERYMATCH") == "PRECISE");
    // Without the parameter the condition keeps its own default; with it, only the exact text
    // "TRUE" switches the option on.
    if (funcs->HasParam(params, "ADVANCE")) {
        condition->SetHasAdvOption(funcs->GetParamValue(params, "ADVANCE") == "TRUE");
    }
    framework::DebugWriteLogFmt("纳税人过滤条件:%s", {params});
    // Copies a text filter only if the parameter is present, so an absent one leaves the
    // condition's default untouched.
    auto text = [&](std::string_view name,
                    void (payeecore::INsrQueryCondition::*set)(std::string_view)) {
        if (funcs->HasParam(params, name)) {
            ((*condition).*set)(funcs->GetParamValue(params, name));
        }
    };
    text("GH", &payeecore::INsrQueryCondition::SetGH);
    text("XM", &payeecore::INsrQueryCondition::SetXM);
    text("ZZLX", &payeecore::INsrQueryCondition::SetZZLX);
    text("ZZHM", &payeecore::INsrQueryCondition::SetZZHM);
    text("GJ", &payeecore::INsrQueryCondition::SetGJ);
    // Unlike the other filters this one is set in either case: an absent NSRZT means 0, the state
    // that DoFilterNsr accepts.
    condition->SetNSRZT(funcs->HasParam(params, "NSRZT")
                            ? rtl::StrToInt(funcs->GetParamValue(params, "NSRZT"))
                            : 0);
    // The number is narrowed to one byte, so values must lie between 0 and 255; 256 would arrive
    // as 0.
    auto option = [&](std::string_view name, void (payeecore::INsrQueryCondition::*set)(uint8_t)) {
        if (funcs->HasParam(params, name)) {
            ((*condition).*
             set)(static_cast<uint8_t>(rtl::StrToInt(funcs->GetParamValue(params, name))));
        }
    };
    option("SFCJLSGL", &payeecore::INsrQueryCondition::SetOption1);
    option("SFGDTZZ", &payeecore::INsrQueryCondition::SetOption2);
    option("SFGY", &payeecore::INsrQueryCondition::SetOption3);
    option("SFWJR", &payeecore::INsrQueryCondition::SetOption5);
    if (load() != 0) return -1;
    const std::string month = CurrentSDYF();
    std::string field;
    // Runs backwards because Delete shifts the later entries down. With three persons, removing
    // index 1 moves the former index 2, which is already checked, and index 0 is still reached.
    for (int32_t i = nsrs->GetCount() - 1; i >= 0; --i) {
        if (pumpMessages) framework::ProcessMessages();
        if (DoFilterNsr(nsrs->GetNsrItem(i).Get(), field, month) != 0) nsrs->Delete(i);
    }
    // The month check leaves its reason behind; the query itself succeeded.
    FLastError->Clear();
    return 0;
}

// Fills the list on demand: an empty FNsrItems is queried again on the next call, a filled one is
// returned as it is. Failures are logged or reported but not raised, so callers must expect an
// empty list, and null if FNsrItems was not set.
rtl::Ref<payeecore::INsrItems> TUlv_YKYJ_TaxItemManager::GetNsrItems() {
    try {
        if (FNsrItems && FNsrItems->GetCount() == 0 && DoQueryNsrInfos("", FNsrItems, true) != 0) {
            framework::DebugLogError("[QueryNsrInfos]" + FLastError->GetErrorMsg());
        }
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.GetNsrItems",
                                      e.what());
    }
    return FNsrItems;
}

}  // namespace withholdcore
