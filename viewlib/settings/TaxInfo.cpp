/*
 * Refreshes the agent's tax information by download or from a zip file and brings the page rows
 * and menus in line with the result. DoSave resolves the import file, takes a copy of the agent,
 * runs the refresh, and then either restores the copy or fills the rows and sets the menus.
 * Exceptions are logged and not passed on.
 */
#include "viewlib/settings/TaxInfo.h"

#include <exception>
#include <filesystem>

#include "framework/f_Debug.h"
#include "hostlib/ParamString.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace shellview::settings {

namespace fs = std::filesystem;

std::string TaxInfoTimeText(rtl::TDateTime value) {
    // A time that was never set shows as a blank cell, not as a base date.
    if (value == 0 || value <= rtl::MinDateTime) return {};
    return rtl::FormatDateTime("yyyy-MM-dd hh:nn:ss", value);
}

std::string TaxInfoCaption(const std::string& region) {
    // Tests the prefix only: "3100" matches, "1310" does not.
    return region.rfind("31", 0) == 0 ? "申报设置" : "设置中心";
}

bool TTaxInfo::CheckImportFile(const std::string& kept, std::string& used) {
    const std::string path = rtl::Trim(kept);
    std::error_code ec;
    if (path.empty()) {
        FEnv.Message(NoImportFileText);
        return false;
    }
    // With the error code passed, a path that cannot be examined counts as missing instead of
    // throwing.
    if (!fs::exists(fs::path(path), ec)) {
        FEnv.Message(ImportFileMissingText);
        return false;
    }
    // "data.ZIP" is used as it is; "data.xls" becomes "data.xls.zip", so both files must then
    // exist.
    used = rtl::LowerCase(fs::path(path).extension().string()) == ".zip" ? path : path + ".zip";
    if (!fs::exists(fs::path(used), ec)) {
        FEnv.Message(rtl::Format(ZipMissingText, {used}));
        return false;
    }
    return true;
}

bool TTaxInfo::DoSave(bool import, const std::string& kept) {
    constexpr const char* Name = "Tfrm_TaxInfoMgr.DoSave";
    framework::DebugEnter(Name);
    bool done = false, progress = false;
    try {
        std::string params;
        if (import) {
            std::string used;
            if (!CheckImportFile(kept, used)) {
                // Pairs with DebugEnter, since this return skips the common exit below.
                framework::DebugLeave(Name);
                return false;
            }
            params = shellview::SetParamValue("", "MediaFile", used);
        }
        const rtl::Ref<framework::IKjywrInfo> agent = FEnv.Agent();
        // Caught below, so a missing agent is logged and answered with false.
        if (!agent) throw std::runtime_error("no current agent");
        const rtl::Ref<framework::IKjywrInfo> kept = FEnv.NewAgent();
        // Must come before SetGXSJ(0): the copy supplies the previous time for the rows and the
        // state a refusal restores. From here `kept` is this copy, not the path.
        kept->CopyFrom(agent.Get());
        // The company manager refreshes once a day; this refresh is asked for.
        agent->SetGXSJ(0);
        std::string error;
        if (FEnv.RefreshCompany(agent.Get(), params, error) != 0) {
            agent->CopyFrom(kept.Get());
            FEnv.Message(error);
        } else {
            FEnv.ShowProgress(TaxInfoProgressText, "进度");
            progress = true;
            FillItemRows(TaxInfoTimeText(kept->GetGXSJ()), TaxInfoTimeText(agent->GetGXSJ()));
            if (kept->GetFBMSBBABZ() != agent->GetFBMSBBABZ()) FEnv.ShowLapsedNotice();
            if (FBuild.BeforeMenus) FBuild.BeforeMenus();
            RefreshMenus(*agent);
            FEnv.HideProgress();
            progress = false;
            if (!import) FEnv.Message(FBuild.DownloadedText);
            FEnv.OperationLog(import ? TaxInfoImportLog : TaxInfoDownloadLog);
            done = true;
        }
    } catch (const std::exception& e) {
        FEnv.ErrorLog(std::string("[") + Name + "]" + e.what());
    } catch (...) {
        FEnv.ErrorLog(std::string("[") + Name + "]");
    }
    // Still true only when a step threw while the progress view was up.
    if (progress) FEnv.HideProgress();
    framework::DebugLeave(Name);
    return done;
}

void TTaxInfo::FillItemRows(const std::string& previous, const std::string& latest) {
    // Rows are built on the first refresh; later ones only overwrite the times, and all rows get
    // the same pair.
    if (FRows.empty())
        for (const char* item : TaxInfoItems) FRows.push_back({item, {}, {}});
    for (TFakeRevenueItem& row : FRows) {
        row.GXSJ = previous;
        row.NewGXSJ = latest;
    }
}

void TTaxInfo::RefreshMenus(framework::IKjywrInfo& agent) {
    const std::string reduction = FEnv.MenuCode(ReductionScheduleGroups);
    // Without a ScheduleAllowed hook the reduction items alone decide.
    if (FEnv.ReductionItemsApply() && (!FBuild.ScheduleAllowed || FBuild.ScheduleAllowed())) {
        FEnv.ShowMenu(reduction);
    } else {
        FEnv.HideMenu(reduction);
    }
    // Without the automatic calculation in use its menu is left as it is.
    if (!FEnv.IsMenuUse(FEnv.MenuCode(AutoCalcFunctionGroups))) return;
    // One code is tested for use above, while another, the menu's own, is shown or hidden here.
    const std::string autoCalc = FEnv.MenuCode(AutoCalcMenuGroups);
    if (agent.GetSFZDGS()) {
        FEnv.ShowMenu(autoCalc);
    } else {
        FEnv.HideMenu(autoCalc);
    }
}

}  // namespace shellview::settings
