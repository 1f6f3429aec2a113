/*
 * Supplies what is particular to health policies to the shared platform policy manager: stored and
 * printed columns, factories, the reading of a downloaded element and the listing's statement. The
 * shared parts reach these through specialized members of the record traits. A policy read from
 * the answer starts in state "01", which is also the state a new query condition asks for, so a
 * default listing looks for such policies. The class is registered under its interface's IID when
 * the module's static objects are built.
 */
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.h"

#include <utility>
#include <vector>

#include "framework/f_ServiceFramework.h"
#include "rtl/PluginOwned.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"

namespace withholdcore {

namespace {

// A key absent from the answer reads as empty text, so callers can't tell it from an empty value.
// The search uses find because operator[] would need a map it may insert into.
std::string Member(const details::TAnswerMembers& members, const char* key) {
    const auto found = members.find(key);
    return found == members.end() ? std::string() : found->second;
}

ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXSYJKBXManager);

void RegisterZBXSYJKBXManager() {
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXSYJKBXManager::IID,
                                    &TUlv_YKYJ_ZBXSYJKBXManager_Class);
}

void UnRegisterZBXSYJKBXManager() {
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXSYJKBXManager::IID);
}

// Pairs the two functions above, which must name the same IID so that what is registered is also
// what gets removed.
const framework::TUnitRegistration HealthPolicyRegistration(RegisterZBXSYJKBXManager,
                                                UnRegisterZBXSYJKBXManager);

}  // namespace

// --- the stored columns of a policy, from the field table

#define ULV_ZBXSYJKBX_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_YKYJ_ZBXSYJKBXItem, __VA_ARGS__)
// The columns come from the field macro, so a stored field is added there and not here. Fields
// marked None in it, such as DKZT and GH, have no column in the table.
template <>
const std::vector<TFieldColumn<IUlv_YKYJ_ZBXSYJKBXItem>>& THealthPolicyRecord::Columns() {
    static rtl::TPluginOwned<const std::vector<TFieldColumn<IUlv_YKYJ_ZBXSYJKBXItem>>> columns;
    return columns.Get([] {
        return details::PolicyColumns<IUlv_YKYJ_ZBXSYJKBXItem>(
            {ULV_ZBXSYJKBX_ITEM_FIELDS(ULV_ZBXSYJKBX_COLUMN)});
    });
}
#undef ULV_ZBXSYJKBX_COLUMN

// The columns of the export and the print, in their order.
template <>
const std::vector<details::TPolicyColumn>& THealthPolicyRecord::OutputColumns() {
    using details::TPolicyValue;
    static rtl::TPluginOwned<const std::vector<details::TPolicyColumn>> columns;
    return columns.Get([] {
        // Export and print share this list, so a change here alters both. DKZT goes out as a
        // caption although the policy holds a code.
        return std::vector<details::TPolicyColumn>{
            {"GH", TPolicyValue::Text, 80},      {"XM", TPolicyValue::Text, 100},
            {"GJ", TPolicyValue::Country, 100},  {"ZZLX", TPolicyValue::CertificateName, 100},
            {"ZZHM", TPolicyValue::Text, 100},   {"SYSBM", TPolicyValue::Text, 140},
            {"NDBF", TPolicyValue::Amount, 0},   {"NDKDKBF", TPolicyValue::Amount, 0},
            {"YDBF", TPolicyValue::Amount, 0},   {"YDKDKBF", TPolicyValue::Amount, 0},
            {"BDSXRQ", TPolicyValue::Text, 140}, {"DKZT", TPolicyValue::DKZTCaption, 140},
            {"SJXGSJ", TPolicyValue::Text, 140}};
    });
}

// Must stay ahead of PolicyOf, which calls it: C++ requires an explicit specialization to be
// declared before a use that would instantiate the general template.
template <>
rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> THealthPolicyRecord::NewItem() {
    // The new Ref is built from the raw pointer while the temporary one still holds the object, so
    // the policy is never without an owner.
    return rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem>(rtl::MakeRef<TUlv_YKYK_ZBXSYJKBXItem>().Get());
}

template <>
rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> THealthPolicyRecord::NewItems() {
    return rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>(rtl::MakeRef<TUlv_YKYK_ZBXSYJKBXItems>().Get());
}

// A new policy from one element of the "J024" answer.
template <>
rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> THealthPolicyRecord::PolicyOf(const details::TAnswerMembers& m,
                                                                const std::string&) {
    // NsrID, GH and DKZT are not filled from the element and stay at their defaults here.
    auto policy = NewItem();
    policy->SetPushtotaxID(Member(m, "sxclsjid"));
    policy->SetGJ(Member(m, "gj"));
    policy->SetXM(Member(m, "xm"));
    // The platform's certificate type is translated to the local code, which Verify later compares
    // with the income rows' type.
    policy->SetZZLX(details::LocalZZLX(Member(m, "zjlx")));
    policy->SetZZHM(Member(m, "zjhm"));
    policy->SetSYSBM(Member(m, "ssyhm"));
    policy->SetNDBF(details::PlatformAmount(Member(m, "ndbf")));
    policy->SetYDBF(details::PlatformAmount(Member(m, "ydbf")));
    policy->SetNDKDKBF(details::PlatformAmount(Member(m, "ndkdkbf")));
    policy->SetYDKDKBF(details::PlatformAmount(Member(m, "ydkdkbf")));
    // The deduction starts as the monthly deductible premium, so this must follow SetYDKDKBF: with
    // 200.00 there, BQKCJE is 200.00 as well.
    policy->SetBQKCJE(policy->GetYDKDKBF());
    policy->SetBDSXRQ(Member(m, "bdsxrq"));
    policy->SetSJXGSJ(Member(m, "sjxgsj"));
    policy->SetBDZT("01");
    return policy;
}

bool TUlv_YKYJ_ZBXSYJKBXManager::MakeUpQuerySQL(IUlv_YKYJ_ZBXSYJKBXQueryCondition* condition,
                                                TYKYJSQL& sql) {
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("MakeUpQuerySQL"), [&] {
        // Read once, so that the date limit and the SDYF filter speak of the same month.
        const std::string sdyf = details::CurrentMonth();
        // The values are bound by position. The agent has no mark in this text and comes first, so
        // its mark has to stand earlier, in what BeginQuerySQL writes itself.
        if (!BeginQuerySQL(sql, "date(A.BDSXRQ) <= ? AND A.SDYF = ?",
                           {details::CurrentAgent(), details::MonthDays(sdyf).first, sdyf}))
            return false;
        // A nil condition lists the month without further filters. The condition's DKZT is not
        // used here, as it is no stored column.
        if (condition) {
            details::AddLikeFilter(sql, "A.XM", condition->GetXM());
            const std::string bdzt = condition->GetBDZT();
            // Both an empty state and "00" leave the listing open to all states.
            if (!bdzt.empty() && bdzt != "00") sql.Add(" AND A.BDZT = ?", {bdzt});
            details::AddLikeFilter(sql, "A.SYSBM", condition->GetSYSBM());
        }
        // Has to be added last, since the filters above extend the WHERE clause.
        sql.Add(" ORDER BY A.rowid");
        return true;
    });
}

std::string TUlv_YKYJ_ZBXSYJKBXManager::BDZTCodeToCaption(std::string_view code) {
    return details::BDZTCaption(code);
}

std::string TUlv_YKYJ_ZBXSYJKBXManager::BDZTCaptionToCode(std::string_view caption) {
    return details::BDZTCode(caption);
}

// One text with the captions parted by line breaks; the first stands for all states.
std::string TUlv_YKYJ_ZBXSYJKBXManager::GetBDZTCaptions() { return "全部\r\n有效\r\n中止\r\n终止"; }

rtl::Ref<IUlv_YKYJ_ZBXSYJKBXQueryCondition> TUlv_YKYJ_ZBXSYJKBXManager::NewQueryCondition() {
    auto condition = rtl::MakeRef<TUlv_YKYJ_ZBXSYJKBXQueryCondition>();
    condition->SetBDZT("01");
    return rtl::Ref<IUlv_YKYJ_ZBXSYJKBXQueryCondition>(condition.Get());
}

rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> TUlv_YKYJ_ZBXSYJKBXManager::NewZBXSYJKBXItems() {
    return TZBXSYJKBXTraits::NewItems();
}

rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> TUlv_YKYJ_ZBXSYJKBXManager::NewZBXSYJKBXItem() {
    return TZBXSYJKBXTraits::NewItem();
}

}  // namespace withholdcore
