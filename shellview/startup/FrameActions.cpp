#include "shellview/startup/FrameActions.h"

#include <exception>

#include "hostlib/HostMessages.h"
#include "hostlib/ParamString.h"
#include "shellview/startup/Wrenox.h"
#include "viewlib/views/f_ChannelRules.h"

namespace shellview {

namespace fs = std::filesystem;

namespace {

void Reply(std::string& params, bool visible) {
    params = SetParamValue(params, ChannelReplyKey, visible ? "1" : "0");
}

}  // namespace

void TFrameActions::ShowSCJY_CL(std::string& params) {
    Reply(params, viewlib::IsListedCode(BusinessIncomeCodes, FWorld.JJLX()));
}

void TFrameActions::StartInstallNotice(const std::string& args) {
    // One argument: the notice program reads it whole; no shell sees it.
    const fs::path program = InstallNoticeProgram(FWorld.ClientPath());
    FWorld.StartProgram(program, {args}, program.parent_path());
}

void TFrameActions::InitWrenox() {
    try {
        StartInstallNotice("Areacode=" + AreaCode4(FWorld.RegionCode()) +
                           ";nsrsbh=" + FWorld.KJYWRBM());
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[InitWrenox]") + e.what());
    }
}

void TFrameActions::IsShowWrenox_CL(std::string& params) {
    try {
        InitWrenox();
        const TWrenoxStatus status = ReadWrenoxStatus(FWorld.ClientPath(), FWorld.KJYWRBM());
        Reply(params, status.Enable == "1");
        RefreshWrenoxIcon(!InstalledAddOn(FWorld.ClientPath(), status.Filename).empty());
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[IsShowWrenox_CL]") + e.what());
    }
}

void TFrameActions::DoWrenoxClick() {
    try {
        InitWrenox();
        const std::string area = AreaCode4(FWorld.RegionCode());
        const TWrenoxStatus status = ReadWrenoxStatus(FWorld.ClientPath(), FWorld.KJYWRBM());
        // Only a program of the channel's own folder runs; anything else counts as not
        // installed.
        const fs::path addOn = InstalledAddOn(FWorld.ClientPath(), status.Filename);
        RefreshWrenoxIcon(!addOn.empty());
        if (!addOn.empty())
            FWorld.StartProgram(addOn, {"Areacode=" + area}, addOn.parent_path());
        else
            StartInstallNotice("Areacode=" + area + ";Action=notice;nsrsbh=" + FWorld.KJYWRBM());
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[DoWrenoxClick]") + e.what());
    }
}

std::vector<std::string> TFrameActions::WrenoxIcons(bool installed) {
    const std::string folder = FWorld.AppFolder() + "Images/Navbar/" +
                               (installed ? "WrenoxInstalled/" : "WrenoxNotInstall/");
    return {folder + "btn_Wrenox1.png", folder + "btn_Wrenox2.png", folder + "btn_Wrenox3.png"};
}

void TFrameActions::RefreshWrenoxIcon(bool installed) {
    try {
        const std::vector<std::string> icons = WrenoxIcons(installed);
        std::string style = SetParamValue("", "AppCode", FWorld.ClientCode());
        style = SetParamValue(style, "NormalIcoImg", icons[0]);
        style = SetParamValue(style, "FocusIcoImg", icons[1]);
        style = SetParamValue(style, "SelectedIcoImg", icons[2]);
        if (!FWorld.SetCustomNavMenuStyle(WrenoxNavCode, style))
            FWorld.Log("[RefreshWrenoxIcon]SetCustomNavMenuStyle");
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[RefreshWrenoxIcon]") + e.what());
    }
}

void TFrameActions::ShowMutilCompanyViewer() {
    FWorld.SendFrameCopyData(hostlib::CopyFrameFunction, "");
    if (!FWorld.CompanySelectorReady()) {
        FWorld.ShowMessage(TextSystemError);
        FWorld.LogError(std::string("ShowMutilCompanyViewer DUDICompanyManager = nil) or "
                                    "(DUDICompanyManager.MutilSelector = nil，提示：") +
                        TextSystemError);
        return;
    }
    FWorld.ClearCompanyError();
    const std::string before = FWorld.KJYWRBM();
    if (FWorld.SelectCompany()) {
        // The open pages show the company left: they close before another one is entered, so
        // that nothing they still hold is saved under it. A page that keeps an edit it can't
        // end (it has told the clerk why) keeps the company too.
        if (!FWorld.ClosePages()) {
            FWorld.Log("ShowMutilCompanyViewer 页面未能关闭，未切换企业。");
            return;
        }
        if (!FWorld.LoginChosenCompany()) {
            FWorld.ShowMessage(FWorld.CompanyErrorMessage());
            return;
        }
        // A company entered for the first time has no security type yet: without one nothing
        // can be sent for it, so it is asked as at the first company's registration.
        FWorld.CheckCertType();
        return;
    }
    // A company added in the manager was entered at once.
    if (FWorld.KJYWRBM() != before) {
        FWorld.ClosePages();
        FWorld.CheckCertType();
    }
    // The selector leaves its reason; after a plain cancel there is none.
    const std::string reason = FWorld.CompanyErrorMessage();
    if (!reason.empty()) FWorld.ShowMessage(reason);
}

void TFrameActions::OperationClick() {
    const std::string url = FWorld.ManualUrl();
    // Only an https address goes to the browser.
    if (url.rfind("https://", 0) != 0) {
        FWorld.LogError("[OperationClick]" + url);
        FWorld.ShowMessage(ManualAddressInvalidText);
        return;
    }
    // Without a browser the clerk still learns where the manual is.
    if (!FWorld.OpenUrl(url)) FWorld.ShowMessage(ManualNotOpenedText + url);
}

void TFrameActions::CanSwitchVersionVisible(std::string& params) {
    Reply(params, viewlib::SubAppFolderExists(FWorld.InstallRoot(), "ZEDUR"));
}

void TFrameActions::SwitchVersion() { FWorld.SwitchSubApp("93", FWorld.KJYWRBM()); }

void TFrameActions::IsShowMutiCompany(std::string& params) {
    Reply(params, FWorld.AppVerTypeCode() != "10");
}

}  // namespace shellview
