/*
 * Saves the tax payment mode and the editable company data through the settings environment FEnv.
 * TPayTaxModel remembers the mode that Load read, and its Save compares against that, so Load has
 * to come first. TCompanyInfo has two ways to save, one for a department number and one for a few
 * company fields; both build a parameter string and end in Store, which reports the outcome to the
 * user.
 */
#include "viewlib/settings/CompanyInfo.h"

#include <exception>

#include "rtl/Format.h"
#include "rtl/Text.h"
#include "viewlib/settings/DeptRules.h"

namespace shellview::settings {

std::string TPayTaxModel::Load() {
    // Kept per agent tax number; PayBySFXY is the default when nothing is stored.
    FMode = FEnv.ReadUser(AgentTaxNumber(FEnv), PayTaxModelKey, PayBySFXY);
    return FMode;
}

bool TPayTaxModel::Save(bool sfxy) {
    // The question comes up only on a switch from PayByYHD to the other mode, and vouchers are
    // looked up only then. A refusal returns before the setting or the menus change.
    if (FMode == PayByYHD && sfxy && HasPrintedUnpaidVoucher() && !FEnv.Confirm(PrintedUnpaidText))
        return false;
    FMode = sfxy ? PayBySFXY : PayByYHD;
    FEnv.WriteUser(AgentTaxNumber(FEnv), PayTaxModelKey, FMode);
    const std::string pay = FEnv.MenuCode(FEarlier ? "104-04-01-00-00" : "300-07-01-00-00");
    const std::string online = FEnv.MenuCode("104-04-02-00-00");
    const std::string voucher = FEnv.MenuCode("104-04-03-00-00");
    // The voucher entry and the two payment entries exclude each other, so each branch sets all
    // three.
    if (sfxy) {
        FEnv.HideMenu(voucher);
        FEnv.ShowMenu(pay);
        FEnv.ShowMenu(online);
    } else {
        FEnv.HideMenu(pay);
        FEnv.HideMenu(online);
        FEnv.ShowMenu(voucher);
    }
    FEnv.Message(PayModeSavedText);
    return true;
}

std::string CapitalText(framework::IKjywrInfo& agent) {
    // Two decimals, so 1500000 becomes 1500000.00. SaveEarlierFields compares the typed amount
    // with this text.
    return rtl::Format("%.2f", {agent.GetGSGBZE().ToDouble()});
}

bool TCompanyInfo::Store(framework::IKjywrInfo& agent, const std::string& params) {
    std::string error;
    // Zero means success; otherwise the user sees the error text that the call filled in.
    if (FEnv.SaveCompany(&agent, params, error) != 0) {
        FEnv.Message(error);
        return false;
    }
    FEnv.Message(CompanySavedText);
    return true;
}

bool TCompanyInfo::SaveDeptNumber(const std::string& number) {
    constexpr const char* Name = "Tfrm_CompanyInfo.btnSaveClick";
    try {
        if (number.empty()) {
            FEnv.Message(DeptNumberMissingText);
            return false;
        }
        const rtl::Ref<svclib::IBaseFuncs> funcs = FEnv.BaseFuncs();
        const std::string trimmed = rtl::Trim(number);
        if (!funcs || !company::IsDeptNumber(*funcs, trimmed)) {
            FEnv.Message(company::TextBMBHDigits);
            return false;
        }
        const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent();
        // Caught below: the failure goes to the error log, the user gets no message and the result
        // is false.
        if (!agent) throw std::runtime_error("no current agent");
        // A department that has a name keeps it; the number stands in only for none.
        const std::string name = agent->GetBMMC().empty() ? trimmed : agent->GetBMMC();
        const std::string params =
            company::BranchParams(*funcs, trimmed, name, agent->GetFBMSBSFQY() ? "1" : "0");
        return Store(*agent, params);
    } catch (const std::exception& e) {
        FEnv.ErrorLog(std::string("[") + Name + "]" + e.what());
    }
    return false;
}

bool TCompanyInfo::SaveEarlierFields(const std::string& email, bool listed,
                                     const std::string& capital) {
    constexpr const char* Name = "Tfrm_CompanyInfo.btnSaveClick";
    try {
        const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent();
        if (!agent) throw std::runtime_error("no current agent");
        const std::string mail = rtl::Trim(email);
        const std::string amount = rtl::Trim(capital);
        // Compared as text after trimming, so 1500000 typed over 1500000.00 counts as a change.
        // With nothing changed, false comes back without a message, so false does not always mean
        // failure.
        if (mail == agent->GetDZXX() && listed == agent->GetSFSS() && amount == CapitalText(*agent))
            return false;
        const rtl::Ref<svclib::IBaseFuncs> funcs = FEnv.BaseFuncs();
        if (!funcs) throw std::runtime_error("no common functions");
        std::string params;
        funcs->SetParamValue(params, "DZXX", mail);
        funcs->SetParamValue(params, "SFSS", listed ? "True" : "False");
        funcs->SetParamValue(params, "GSGBZE", amount);
        return Store(*agent, params);
    } catch (const std::exception& e) {
        FEnv.ErrorLog(std::string("[") + Name + "]" + e.what());
    }
    return false;
}

}  // namespace shellview::settings
