/*
 * Extends a TFakeAdminSettings by setting further callbacks in F.Env. Tests choose the answers
 * through plain members, which are read at the moment of the call. Refresh parameters go to
 * Refreshes, operation log texts to Logs, and the steps whose order matters share the one list
 * Calls. Building a page already adds to Calls, so a test that looks at a later action clears it
 * first. The callbacks hold this object's address, so it must outlive its pages.
 */
#pragma once

// The earlier layout's settings environment with what the tax-office information page reaches:
// the refresh answers like the company manager's "J042", the menus, notices, progress and the
// layout's tax-office list are recorded as calls.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeAdminSettings.h"
#include "rtl/DateTime.h"

namespace adminview::settings::testing {

using Texts = std::vector<std::string>;

// The refresh answers like the company manager's "J042": the agent's new update time and
// filing flag, or a refusal after a partial change.
class TTaxInfoWorld {
public:
    TTaxInfoWorld() {
        // Not zero, so a page that resets the time for a refresh, or restores it after a refusal,
        // can be told from one that left it alone.
        F.Agent->SetGXSJ(rtl::EncodeDateTime(2026, 12, 1, 8, 0, 0));
        TAdminSettingsEnv& e = F.Env;
        e.RegionCode = [] { return std::string("4401"); };
        e.NewAgent = [] {
            return rtl::Ref<framework::IKjywrInfo>(rtl::MakeRef<framework::TKjywrInfo>().Get());
        };
        e.SelectRevenueFile = [this](std::string& path, std::string& name, std::string& message) {
            path = Chosen;
            name = std::filesystem::path(Chosen).filename().string();
            message.clear();
            // An empty Chosen acts like a cancelled choice.
            return !Chosen.empty();
        };
        e.RefreshCompany = [this](framework::IKjywrInfo* agent, const std::string& params,
                                  std::string& error) -> int32_t {
            Refreshes.push_back(params);
            // Taken before the next line overwrites it, so the list shows the time the page passed
            // in.
            GXSJSeen.push_back(agent->GetGXSJ());
            agent->SetGXSJ(NextGXSJ);
            agent->SetFBMSBBABZ(NextFBMSBBABZ);
            // The agent is already changed at this point, so a refusal returns -1 with the new
            // time and flag in place, which the page has to undo.
            if (Refused.empty()) return 0;
            error = Refused;
            return -1;
        };
        e.ShowProgress = [this](const std::string& text, const std::string&) {
            Calls.push_back("Progress " + text);
        };
        e.HideProgress = [this] { Calls.push_back("Hide"); };
        e.MenuCode = [](const std::string& groups) { return "93" + groups; };
        e.ShowMenu = [this](const std::string& code) { Calls.push_back("ShowMenu " + code); };
        e.HideMenu = [this](const std::string& code) { Calls.push_back("HideMenu " + code); };
        e.IsMenuUse = [this](const std::string&) { return AutoCalcInUse; };
        e.ReductionItemsApply = [this] { return ReductionApplies; };
        e.ShowLapsedNotice = [this] { Calls.push_back("LapsedNotice"); };
        e.OperationLog = [this](const std::string& text) { Logs.push_back(text); };
        e.PeriodCount = [this] { return PeriodCount; };
        e.RefreshFillModes = [this] { Calls.push_back("FillModes"); };
        e.FetchTaxOffices = [this](int32_t mode, const std::string& params,
                                   framework::IErrorInfo& result) -> int32_t {
            // Recorded before the throw, so a failed fetch also leaves its entry.
            Calls.push_back("Fetch " + std::to_string(mode) + " '" + params + "'");
            if (FetchThrows) throw std::runtime_error("网络中断");
            result.SetErrorMsg(FetchText);
            return FetchCount;
        };
        e.ShowResult = [this](const std::string& title, framework::IErrorInfo* result,
                              const std::string& button) {
            Calls.push_back("Result " + title + " " + result->GetErrorMsg() + " " + button);
        };
    }

    std::filesystem::path Touch(const char* name) {
        const auto path = F.Dir / name;
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return. Its two characters are no real archive; the refresh above never opens it.
        std::ofstream(path) << "PK";
        return path;
    }

    // The calls but the progress view's.
    Texts Steps() const {
        Texts steps;
        for (const std::string& c : Calls)
            if (c.rfind("Progress", 0) != 0 && c != "Hide") steps.push_back(c);
        return steps;
    }

    TFakeAdminSettings F;
    // An empty Refused means that the refresh is accepted.
    std::string Chosen, Refused, FetchText = "已获取税务局信息。";
    rtl::TDateTime NextGXSJ = rtl::EncodeDateTime(2026, 12, 15, 9, 30, 5);
    int32_t NextFBMSBBABZ = 1, PeriodCount = 0, FetchCount = 9;
    bool ReductionApplies = true, AutoCalcInUse = false, FetchThrows = false;
    Texts Refreshes, Calls, Logs;
    std::vector<rtl::TDateTime> GXSJSeen;
};

}  // namespace adminview::settings::testing
