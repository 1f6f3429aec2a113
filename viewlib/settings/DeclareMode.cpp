/*
 * Switches the current agent between media and network declaration and stores the result through
 * the company manager. The new mode is set on the agent record itself before the network checks
 * and the update run, so a copy taken beforehand puts the record back when a step fails. A
 * successful save also shows or hides the pay-tax menu.
 */
#include "viewlib/settings/DeclareMode.h"

#include <exception>

#include "framework/f_Debug.h"
#include "rtl/Format.h"
#include "viewlib/settings/DeclareSecurity.h"

namespace shellview::settings {

// rfind from position 0 can match only at the start: "3101" passes, "1310" does not.
bool ShowsCertRegionHint(const std::string& region) { return region.rfind("31", 0) == 0; }

std::optional<bool> TDeclareMode::DoSave(bool netTicked, bool& saved) {
    constexpr const char* Name = "Tfrm_DeclareModeSet.DoSave";
    framework::DebugEnter(Name);
    saved = false;
    bool toNet = false, toMedia = false;
    rtl::Ref<framework::IKjywrInfo> agent, kept;
    try {
        agent = FEnv.Agent();
        if (!agent) throw std::runtime_error("no current agent");
        // Both flags stay false when the radio matches the stored mode; the record is then still
        // saved, but without the network checks.
        toNet = netTicked && agent->GetSBMS() == 0;
        toMedia = !netTicked && agent->GetSBMS() == 1;
        kept = FEnv.NewAgent();
        kept->CopyFrom(agent.Get());
        bool failed = false;
        if (toNet) {
            agent->SetSBMS(1);
            // These checks come after SetSBMS(1), so SecurityCheck is given the record already in
            // network mode.
            if (!FEnv.LoginPasswordOn() && IsCertRegion(FEnv.RegionCode())) {
                std::string error;
                if (FEnv.NeedDZBSZH() && !AskOnlineAccount(FEnv, *agent, ModeSwitchFailedText)) {
                    failed = true;
                } else if (FEnv.SecurityCheck(agent.Get(), error) == -1) {
                    FEnv.Message(error);
                    failed = true;
                }
            }
        }
        if (toMedia) agent->SetSBMS(0);
        if (!failed) {
            std::string error;
            agent->SetGXSJ(0);
            if (FEnv.UpdateCompanyInfo(agent.Get(), error) == -1) {
                FEnv.Message(error);
                failed = true;
            }
        }
        if (!failed) {
            FEnv.Message(ModeSavedText);
            RefreshPayTaxMenu();
            saved = true;
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + Name + "]" + e.what());
    } catch (...) {
        framework::DebugLogError(std::string("[") + Name + "]");
    }
    std::optional<bool> radios;
    if (!saved) {
        if (agent && kept) agent->CopyFrom(kept.Get());
        // The radios return to the mode before the switch: a failed change from 0 to 1 gives
        // false. Without a switch `radios` stays empty.
        if (toMedia) radios = true;
        if (toNet) radios = false;
    } else {
        FEnv.OperationLog(rtl::Format("设置用户的申报模式为[%d]", {agent->GetSBMS()}));
    }
    framework::DebugLeave(Name);
    return radios;
}

void TDeclareMode::RefreshPayTaxMenu() {
    const std::string code = FEnv.MenuCode(PayTaxMenuGroups);
    const bool show = FEnv.PayType() == 3 ||
                      FEnv.ReadUser(AgentTaxNumber(FEnv), "PayTaxModel", "YHD") == "SFXY";
    if (show) {
        FEnv.ShowMenu(code);
    } else {
        FEnv.HideMenu(code);
    }
}

}  // namespace shellview::settings
