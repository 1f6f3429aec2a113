/*
 * Supplies the pension side of the shared policy manager: how a policy is built from the
 * platform's answer, which fields are stored and output, and how the month's stored policies are
 * selected. The base, TPlatformPolicyManager, takes the record parts through the traits class, and
 * the registration ties the manager's class to its interface id. The deduction set here is a first
 * figure that the take-over may lower.
 */
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXMgrImpl.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "framework/f_ServiceFramework.h"
#include "rtl/PluginOwned.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"

namespace withholdcore {

namespace {

// "YYYYMM" of a platform month text such as "2019-03", "201903" or "2019-03-01"; the text as it
// is when it holds no month.
std::string DeclaredMonth(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    // "2019-03-01" gives the digits 20190301 and so 201903; "2019-3" has five digits and comes
    // back unchanged.
    if (digits.size() < 6) return text;
    const std::string month = digits.substr(0, 6);
    try {
        // Called for its exception alone: six digits that form no month, such as 201913, make it
        // throw, and the platform's text is kept.
        details::MonthDays(month);
        return month;
    } catch (const std::exception&) {
        return text;
    }
}

ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXSYYLBXManager);

void RegisterZBXSYYLBXManager() {
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXSYYLBXManager::IID,
                                    &TUlv_YKYJ_ZBXSYYLBXManager_Class);
}

void UnRegisterZBXSYYLBXManager() {
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXSYYLBXManager::IID);
}

const framework::TUnitRegistration PensionPolicyRegistration(RegisterZBXSYYLBXManager,
                                                UnRegisterZBXSYYLBXManager);

}  // namespace

// --- the stored columns of a policy, from the field table

#define ULV_ZBXSYYLBX_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_YKYJ_ZBXSYYLBXItem, __VA_ARGS__)
template <>
const std::vector<TFieldColumn<IUlv_YKYJ_ZBXSYYLBXItem>>& TPensionPolicyRecord::Columns() {
    // Static because the returned reference must outlive the call. DKZT, DKZTCaption and GH have
    // no table in the field list and so no stored column.
    static rtl::TPluginOwned<const std::vector<TFieldColumn<IUlv_YKYJ_ZBXSYYLBXItem>>> columns;
    return columns.Get([] {
        return details::PolicyColumns<IUlv_YKYJ_ZBXSYYLBXItem>(
            {ULV_ZBXSYYLBX_ITEM_FIELDS(ULV_ZBXSYYLBX_COLUMN)});
    });
}
#undef ULV_ZBXSYYLBX_COLUMN

// The columns of the export and of the print, in their order, from the policy's properties.
template <>
const std::vector<details::TPolicyColumn>& TPensionPolicyRecord::OutputColumns() {
    using V = details::TPolicyValue;
    static rtl::TPluginOwned<const std::vector<details::TPolicyColumn>> columns;
    return columns.Get([] {
        // GH and DKZT are not stored with the policy, so they must be set on it before output;
        // DKZT appears as its caption.
        return std::vector<details::TPolicyColumn>{
            {"GH", V::Text, 80},      {"XM", V::Text, 100},
            {"GJ", V::Country, 100},  {"ZZLX", V::CertificateName, 100},
            {"ZZHM", V::Text, 100},   {"SYYLZHBH", V::Text, 140},
            {"BSJYM", V::Text, 100},  {"YDBF", V::Amount, 0},
            {"NDBF", V::Amount, 0},   {"YDPJBF", V::Amount, 0},
            {"JFQQ", V::Text, 100},   {"JFQZ", V::Text, 100},
            {"SBKCYF", V::Text, 100}, {"DKZT", V::DKZTCaption, 100},
            {"SJXGSJ", V::Text, 140}};
    });
}

template <>
rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> TPensionPolicyRecord::NewItem() {
    return rtl::Query<IUlv_YKYJ_ZBXSYYLBXItem>(rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXItem>());
}

template <>
rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> TPensionPolicyRecord::NewItems() {
    return rtl::Query<IUlv_YKYJ_ZBXSYYLBXItems>(rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXItems>());
}

// A new policy from one element of the "J060" answer.
template <>
rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> TPensionPolicyRecord::PolicyOf(
    const details::TAnswerMembers& members, const std::string& sdyf) {
    const auto text = [&](const char* key) {
        const auto found = members.find(key);
        return found == members.end() ? std::string() : found->second;
    };
    auto policy = NewItem();
    policy->SetPushtotaxID(text("sxclsjid"));
    policy->SetGJ(text("gj"));
    policy->SetXM(text("xm"));
    policy->SetZZHM(text("zjhm"));
    policy->SetSYYLZHBH(text("syylzhbh"));
    policy->SetBSJYM(text("bsjym"));
    policy->SetSJXGSJ(text("sjxgsj"));
    // The take-over matches policies to rows by exact certificate type and number, so the
    // platform's code must become the local one here; GenerateData converts back for the report.
    policy->SetZZLX(details::LocalZZLX(text("zjlx")));
    policy->SetNDBF(details::PlatformAmount(text("ndbf")));
    policy->SetYDBF(details::PlatformAmount(text("ydbf")));
    policy->SetYDPJBF(details::PlatformAmount(text("ydpjbf")));
    policy->SetJFQQ(text("jfqq"));
    policy->SetJFQZ(text("jfzq"));
    const std::string declared = text("sbkcyf");
    // An absent month falls back to the month passed in, as Verify refuses a policy without one.
    policy->SetSBKCYF(declared.empty() ? sdyf : DeclaredMonth(declared));
    // Must follow the setters above, as it reads both premiums back: 300.00 and 150.00 ask for
    // 450.00, or for the monthly cap if that is lower. The limit from a row's income is applied
    // later, in Verify and ImportToSDXMMX.
    policy->SetBQKCJE(std::min(policy->GetYDBF() + policy->GetYDPJBF(), SyylbxMonthlyCap));
    policy->SetBDZT("01");
    return policy;
}

bool TUlv_YKYJ_ZBXSYYLBXManager::MakeUpQuerySQL(IUlv_YKYJ_ZBXSYYLBXQueryCondition* condition,
                                                TYKYJSQL& statement) {
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("MakeUpQuerySQL"), [&] {
        if (!BeginQuerySQL(statement, "A.SDYF = ?",
                           {details::CurrentAgent(), details::CurrentMonth()}))
            return false;
        // A null condition lists the whole month. The condition's DKZT is not used here, as the
        // policy table has no such column.
        if (condition) {
            details::AddLikeFilter(statement, "A.XM", condition->GetXM());
            details::AddLikeFilter(statement, "A.SYYLZHBH", condition->GetSYYLZHBH());
            details::AddLikeFilter(statement, "A.BSJYM", condition->GetBSJYM());
        }
        // Has to come after the filters, since SQL takes no further conditions behind ORDER BY.
        statement.Add(" ORDER BY A.rowid");
        return true;
    });
}

rtl::Ref<IUlv_YKYJ_ZBXSYYLBXQueryCondition> TUlv_YKYJ_ZBXSYYLBXManager::NewQueryCondition() {
    return rtl::Query<IUlv_YKYJ_ZBXSYYLBXQueryCondition>(
        rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXQueryCondition>());
}

// VerifyObjects gets its list of passed policies from here when the caller brings none.
rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> TUlv_YKYJ_ZBXSYYLBXManager::NewZBXSYYLBXItems() {
    return TZBXSYYLBXTraits::NewItems();
}

rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> TUlv_YKYJ_ZBXSYYLBXManager::NewZBXSYYLBXItem() {
    return TZBXSYYLBXTraits::NewItem();
}

}  // namespace withholdcore
