#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXItemImpl.h"

#include <exception>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "rtl/Format.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"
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

// The check of one amount: above 0 and within the largest amount a row holds; false with field
// and message set.
bool CheckAmount(rtl::Currency value, const char* field, const char* label, std::string& fieldName,
                 std::string& message) {
    if (value <= rtl::Currency()) {
        fieldName = field;
        message = rtl::Format("项目[%s]不能小于等于0！", {label});
        return false;
    }
    if (MaxTaxAmount < value) {
        fieldName = field;
        message = rtl::Format("项目[%s]数据超过了最大范围，请检查！", {label});
        return false;
    }
    return true;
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
        const std::string itemName =
            details::ItemNameOf(framework::GetBaseFuncs()->GetParamValue(param, "SDXM"));
        bool found = false;
        const int32_t count = rows ? rows->GetCount() : 0;
        for (int32_t i = 0; i < count; ++i) {
            auto row = rows->GetTaxItem(i);
            if (!row || row->GetZZLX() != GetZZLX() || row->GetZZHM() != GetZZHM()) continue;
            found = true;
            auto other = details::OtherDeductionsOf(*row);
            if (!other) continue;
            const rtl::Currency already = other->GetSYJKBX();
            if (already > rtl::Currency()) {
                fieldName = "SYJKBX";
                message = rtl::Format(
                    "已在[%s]中税前扣除[商业健康保险]%.2f，无需进行商业健康险税优抵扣。",
                    {itemName, already});
                return -1;
            }
            other->SetSYJKBX(FBQKCJE);
            row->Calc("");
            row->Verify("");
            if (row->HasError()) {
                fieldName = "SYJKBX";
                message = details::RowErrorsText(*row);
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
        if (!CheckAmount(FNDBF, "NDBF", "年度保费", fieldName, message) ||
            !CheckAmount(FYDBF, "YDBF", "月度保费", fieldName, message) ||
            !CheckAmount(FBQKCJE, "BQKCJE", "本期扣除金额", fieldName, message))
            return -1;
        if (FNDBF < FYDBF) {
            fieldName = "YDBF";
            message = "月度保费不能大于年度保费，请修改。";
            return -1;
        }
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TUlv_YKYK_ZBXSYJKBXItem.Verify]") + e.what());
        return -1;
    }
}

}  // namespace withholdcore
