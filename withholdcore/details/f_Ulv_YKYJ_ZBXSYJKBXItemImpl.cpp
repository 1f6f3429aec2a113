/*
 * Checks a downloaded health policy against a month's income rows and turns its state codes into
 * captions. The captions keep no table here: they go through the manager fetched anew for each
 * read. The check first searches the rows for the policy's person and tries the deduction on them,
 * then tests the policy's own code, start date and premiums. It stops at the first failure, naming
 * the field and the reason for the caller.
 */
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXItemImpl.h"

#include <exception>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "rtl/Format.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXItemImpl.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"

namespace withholdcore {

namespace {

rtl::Ref<IUlv_YKYJ_ZBXSYJKBXManager> PolicyManager() {
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXManager> manager;
    if (auto category = GetYKYJCategoryManager()) category->GetZBXSYJKBXManager(manager);
    return manager;
}

}  // namespace

std::string TUlv_YKYK_ZBXSYJKBXItem::GetBDZTCaption() {
    auto manager = PolicyManager();
    return manager ? manager->BDZTCodeToCaption(std::string(FBDZT)) : std::string();
}

std::string TUlv_YKYK_ZBXSYJKBXItem::GetDKZTCaption() {
    auto manager = PolicyManager();
    return manager ? manager->DKZTCodeToCaption(std::string(FDKZT)) : std::string();
}

bool TUlv_YKYK_ZBXSYJKBXItem::CheckSYSBMRule() { return IsValidSYSBM(std::string(FSYSBM)); }

int32_t TUlv_YKYK_ZBXSYJKBXItem::Verify(IUlv_YKYJ_TaxItems* rows, std::string& fieldName,
                                        std::string_view param, std::string& message) {
    framework::TDebugScope scope("TUlv_YKYK_ZBXSYJKBXItem.Verify");
    try {
        // The item's name serves the messages alone; it decides nothing in the check.
        const std::string itemName =
            details::ItemNameOf(framework::GetBaseFuncs()->GetParamValue(param, "SDXM"));
        bool found = false;
        // Nil rows count as zero, so the policy is refused further down as having no row for its
        // person.
        const int32_t count = rows ? rows->GetCount() : 0;
        for (int32_t i = 0; i < count; ++i) {
            auto row = rows->GetTaxItem(i);
            // Certificate type and number identify the person, not the name. The scan goes on
            // after a match, so further rows of the same person are checked too.
            if (!row || row->GetZZLX() != GetZZLX() || row->GetZZHM() != GetZZHM()) continue;
            found = true;
            auto other = details::OtherDeductionsOf(*row);
            if (!other) continue;
            const rtl::Currency already = other->GetSYJKBX();
            // A row already carrying, say, 200.00 is refused; zero goes on to the trial below.
            if (already > rtl::Currency()) {
                fieldName = "SYJKBX";
                message = rtl::Format(
                    "已在[%s]中税前扣除[商业健康保险]%.2f，无需进行商业健康险税优抵扣。",
                    {itemName, already});
                return -1;
            }
            // The amount has to be in the row before RowAccepts runs, as the row is judged with
            // this deduction included.
            other->SetSYJKBX(FBQKCJE);
            std::string errors;
            if (!details::RowAccepts(*row, "", errors)) {
                fieldName = "SYJKBX";
                message = errors;
                return -1;
            }
        }
        if (!found) {
            fieldName = "SYJKBX";
            message = rtl::Format("未填写[%s]，无需进行商业健康险税优抵扣。", {itemName});
            return -1;
        }
        // CheckSYSBMRule is the schedule's code rule, checked in the schedule's order.
        if (!CheckSYSBM(GetSYSBM(), fieldName, message)) return -1;
        if (GetBDSXRQ().empty()) {
            fieldName = "BDSXRQ";
            message = "保单生效日期不能为空，请补充。";
            return -1;
        }
        // The platform's amounts may come negative: refused as well.
        return CheckPremiums(FNDBF, FYDBF, FBQKCJE, true, fieldName, message) ? 0 : -1;
    } catch (const std::exception& e) {
        // An exception reaches only the log and the result -1; no message is written here.
        framework::DebugLogError(std::string("[TUlv_YKYK_ZBXSYJKBXItem.Verify]") + e.what());
        return -1;
    }
}

}  // namespace withholdcore
