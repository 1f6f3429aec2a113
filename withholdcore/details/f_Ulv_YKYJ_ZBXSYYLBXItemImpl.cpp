/*
 * Judges whether a downloaded pension policy can be deducted from the month's income rows, and
 * finds the caption of its deduction state. Verify tries the amount on the rows of the policy's
 * person and then checks the policy's own fields. It writes into the rows it is given, so the
 * manager's VerifyObjects restores the person's earlier amounts before each policy, and
 * ImportToSDXMMX later replaces the trial amounts with shares.
 */
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXItemImpl.h"

#include <algorithm>
#include <exception>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXItemImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"

namespace withholdcore {

namespace {

constexpr const char* AlreadyFormat =
    "已在[%s]项目中税前扣除[税延养老保险]%.2f，无需进行税延养老险税优抵扣。";
// The cap shown with six decimals, as C's "%f" writes it.
constexpr const char* PolicyOverCapFormat =
    "【月度保费】或【月度平均保费】超过税延养老保险费的扣除上限【%.6f】，系统已为您按照允许扣除的"
    "上限扣除，请注意。";
constexpr const char* NoRowFormat = "未填写[%s]，无需进行税延养老险税优抵扣。";

}  // namespace

std::string TUlv_YKYJ_ZBXSYYLBXItem::GetDKZTCaption() {
    try {
        // A missing manager or an exception gives an empty caption; the caller sees no error.
        rtl::Ref<IUlv_YKYJ_ZBXSYYLBXManager> manager;
        GetYKYJCategoryManager()->GetZBXSYYLBXManager(manager);
        return manager ? manager->DKZTCodeToCaption(FDKZT.View()) : std::string();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TUlv_YKYJ_ZBXSYYLBXItem.GetDKZTCaption]") +
                                 e.what());
        return {};
    }
}

int32_t TUlv_YKYJ_ZBXSYYLBXItem::Verify(IUlv_YKYJ_TaxItems* rows, std::string& fieldName,
                                        std::string_view param, std::string& message) {
    try {
        fieldName.clear();
        message.clear();
        const std::string sdxm = framework::GlobalVarsBaseFuncs()->GetParamValue(param, "SDXM");
        const std::string itemName = details::ItemNameOf(sdxm);
        bool found = false;
        const int32_t count = rows ? rows->GetCount() : 0;
        for (int32_t i = 0; i < count; ++i) {
            auto row = rows->GetTaxItem(i);
            auto person = row ? row->GetNsrItem() : rtl::Ref<payeecore::INsrItem>();
            if (!person || person->GetZZLX() != FZZLX.View() || person->GetZZHM() != FZZHM.View())
                continue;
            found = true;
            auto other = details::OtherDeductionsOf(*row);
            if (!other) throw rtl::Exception("所得项目不含税延养老保险。");
            const rtl::Currency already = other->GetSYYLBX();
            // VerifyObjects puts the earlier amount back first, so an amount found here was in the
            // row before the take-over; otherwise a person's second policy would be refused
            // because of the first.
            if (already > rtl::Currency()) {
                fieldName = "SYYLBX";
                message = rtl::Format(AlreadyFormat, {itemName, already});
                return -1;
            }
            const rtl::Currency cap = details::PensionMonthLimit(row->GetSRE(), SyylbxMonthlyCap);
            // Going over the limit is a notice, not a refusal: with a row limit of 300.00 and a
            // policy of 500.00 the row gets 300.00 and the method can still return 0.
            // VerifyObjects therefore reports by message, not by result.
            if (FBQKCJE > cap) {
                fieldName = "YDBF";
                message = rtl::Format(PolicyOverCapFormat, {cap});
            }
            other->SetSYYLBX(std::min(cap, FBQKCJE));
            if (!details::RowAccepts(*row, "0", message)) {
                fieldName = "SYYLBX";
                return -1;
            }
        }
        // A null or empty list of rows ends here too, as does a policy whose certificate type and
        // number match no row's person.
        if (!found) {
            fieldName = "SYYLBX";
            message = rtl::Format(NoRowFormat, {itemName});
            return -1;
        }
        if (!CheckPensionAccount(GetSYYLZHBH(), fieldName, message)) return -1;
        if (FSBKCYF.View().empty()) {
            fieldName = "SBKCYF";
            message = "【申报扣除月份】不能为空。";
            return -1;
        }
        if (!CheckPensionCheckCode(GetBSJYM(), fieldName, message)) return -1;
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TUlv_YKYJ_ZBXSYYLBXItem.Verify]") + e.what());
        return -1;
    }
}

}  // namespace withholdcore
