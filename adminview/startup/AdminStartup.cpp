/*
 * Runs the start-up, the frame actions and the shutdown of the plug-in, reaching everything
 * outside through the one IAdminWorld reference it keeps. InitSubApp has to come first: it brings
 * up the service library, then upgrades the database, passes the login module and runs the named
 * repairs around SelfInitFunc. ShowFrmView and the channel and click actions rely on that state,
 * and FreeDLLProc takes it down again. The exported actions open a trace and run their body in
 * Guarded, so that what the body throws becomes a log line and a plain failure value.
 */
#include "adminview/startup/AdminStartup.h"

#include <algorithm>
#include <exception>

#include "hostlib/ParamString.h"
#include "rtl/Text.h"
#include "viewlib/views/f_ChannelRules.h"

namespace adminview {

namespace {

// Enter and leave traces around one export.
class TTrace {
public:
    // The name is kept as a view, not copied, so it must outlive the trace; the callers pass
    // string literals.
    TTrace(IAdminWorld& world, std::string_view name) : FWorld(world), FName(name) {
        FWorld.Enter(FName);
    }
    // Runs after Guarded has returned, so the leave line follows an error line of the same action,
    // on early returns too.
    ~TTrace() { FWorld.Leave(FName); }
    // A copy would write a second leave line for one enter line.
    TTrace(const TTrace&) = delete;
    TTrace& operator=(const TTrace&) = delete;

private:
    IAdminWorld& FWorld;
    std::string_view FName;
};

// Runs `body`; what it raises is logged as "[name]" + text and gives `failed`.
template <class R, class F>
R Guarded(IAdminWorld& world, std::string_view name, R failed, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        world.LogError("[" + std::string(name) + "]" + e.what());
    } catch (...) {
        world.LogError("[" + std::string(name) + "]");
    }
    return failed;
}

// The caller's string is both question and answer. The callers work out `visible` before this
// runs, so when that throws, `params` stays as it came in.
void Reply(std::string& params, bool visible) {
    params = shellview::SetParamValue(params, ChannelReplyKey, visible ? "1" : "0");
}

// A file name without any folder part.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

bool IsWebAddress(const std::string& url) {
    const std::string lower = rtl::LowerCase(url);
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

bool TAdminStartup::InitSubApp() {
    TTrace trace(FWorld, "InitSubApp");
    // Taken outside the guarded body, so the first recorded step also covers closing the splash,
    // selecting the profile and the upgrade notice.
    const int64_t begin = FWorld.TickCount();
    return Guarded(FWorld, "InitSubApp", false, [&] { return RunInitSubApp(begin); });
}

bool TAdminStartup::RunInitSubApp(int64_t begin) {
    FWorld.CloseSplash();
    // Has to come before the profile and the later steps, which work through the services it
    // loads. It reports its own failures, so nothing is shown here.
    if (!InitServiceLib()) return false;
    FWorld.Log("*************Start InitSubApp*************");
    FWorld.SelectProfile(ProfileName);
    // The default "0" makes a user without this entry count as one who has not seen the notice.
    // This step only reads the flag.
    if (FWorld.ReadUserConfig("StartUpgrade", "NSGLHasShowed", "0") == "0")
        FWorld.ShowUpgradeNotice(FWorld.SubAppFolder() +
                                 "Startup/UpgradePlate/UpdatePlateConfig_DUDI.xml");
    FWorld.RecordTiming("InitServiceLib", FWorld.TickCount() - begin);

    const int64_t upgradeBegin = FWorld.TickCount();
    FWorld.SplashStatus(TextUpgrading);
    FWorld.ExecuteDBUpgrade();
    FWorld.RecordTiming("ExecuteDBUpgrade", FWorld.TickCount() - upgradeBegin);
    FWorld.CloseSplash();

    const int64_t extraBegin = FWorld.TickCount();
    const std::string ipc = FWorld.SubAppFolder() + IpcLibraryName;
    // The IPC library is optional: when the file is absent the start goes on without a message.
    if (FWorld.FileExists(ipc)) FWorld.StartIpc(ipc);
    FWorld.Log("*************Middle InitSubApp*************");
    // This repair runs ahead of the login; the others wait until the login step has let the start
    // through.
    FWorld.RunRepair("AmendKJYWRID");
    std::string error;
    // False with an empty `error` means a refused login or an exception that was already logged.
    // The timing is still recorded on this way out, so an aborted start leaves its duration
    // behind.
    if (!LoadLoginView(error)) {
        // A refused login has no text of its own: the host says the layout did not start.
        if (!error.empty()) FWorld.ShowMessage(error);
        FWorld.RecordTiming("InitSubAppExtra", FWorld.TickCount() - extraBegin);
        return false;
    }
    for (const char* repair :
         {"ModifyCryptType_JS", "ModifyCryptType_HLJ", "SetNsrItemsBaiMingDan", "RepairDeclareInfos"})
        FWorld.RunRepair(repair);
    // The result is only kept here. A false does not cut the start short: the remaining repairs,
    // the date check and both after-start calls still run, and the value is returned at the end.
    const bool result = FWorld.SelfInitFunc();
    for (const char* repair : {"DeleteSXUpdateTools", "TransferSBMMtoDB", "ModifyDBBackupConfig",
                               "ClearNsrjcxxInUserConfig"})
        FWorld.RunRepair(repair);
    CheckIsDefaultDateFormat();
    FWorld.AfterStart(true);
    // Without this inner try the exception would reach Guarded in InitSubApp, which would answer
    // false and lose `result`.
    try {
        FWorld.AfterStartIdle();
    } catch (...) {
        // Its failures do not stop the start.
    }
    FWorld.Log("*************End InitSubApp*************");
    FWorld.RecordTiming("InitSubAppExtra", FWorld.TickCount() - extraBegin);
    return result;
}

// Works in the order read, decrypt, load library, apply configuration, so a missing or broken
// configuration stops it before the library is loaded. Expected failures show a message box;
// exceptions go to the debug output only. Once the factory getter is there, a further call returns
// true at once.
bool TAdminStartup::InitServiceLib() {
    try {
        if (FWorld.HasFactoryGetter()) return true;
        const std::string folder = FWorld.SubAppFolder();
        std::string packaged;
        if (!FWorld.ReadWholeFile(folder + ServiceConfigName, packaged)) {
            FWorld.InfoMsgBox(TextConfigMissing);
            return false;
        }
        std::string config;
        // Zero means success here, unlike the bool results of the calls around it.
        if (FWorld.DecryptConfig(packaged, config) != 0) {
            FWorld.InfoMsgBox(TextConfigBroken);
            return false;
        }
        if (!FWorld.Loadsvclib(folder + ServiceLibraryName)) {
            FWorld.InfoMsgBox(TextSvclibFailed);
            return false;
        }
        if (FWorld.LoadConfigText(folder, config)) return true;
        // Reached only when LoadConfigText answered false; the reason is then the factory's own
        // text.
        FWorld.InfoMsgBox(FWorld.FactoryLastError());
    } catch (const std::exception& e) {
        FWorld.DebugOutput(std::string("[InitServiceLib]") + e.what());
    } catch (...) {
        FWorld.DebugOutput("[InitServiceLib]");
    }
    return false;
}

bool TAdminStartup::LoadLoginView(std::string& error) {
    // Cleared before anything can fail, so that an old text of the caller is not shown for a
    // refused login.
    error.clear();
    return Guarded(FWorld, "LoadLoginView", false, [&] {
        // When neither flag is set the company module is not needed, and the start continues
        // without looking for the file.
        if (!FWorld.IsLogInByMorvel() && !FWorld.SFNSGLRJ()) return true;
        const std::string file = FWorld.DUDIPath() + "AppModules/ZEDUR/" + CompanyModuleName;
        if (!FWorld.FileExists(file)) {
            error = TextCompanyModuleMissing;
            FWorld.Log("LoadLoginView 企业管理动态库丢失，提示：" + error);
            return false;
        }
        std::string systemError;
        switch (FWorld.LoadCompanyModule(file, systemError)) {
            case TModuleLoad::LoadFailed:
                error = TextCompanyModuleLoadFailed;
                break;
            case TModuleLoad::ExportMissing:
                error = TextCompanyModuleBroken;
                break;
            case TModuleLoad::Loaded: {
                const std::string reply = FWorld.CallCompanyModule("ExecuteType=1;");
                // Only the exact text "True" lets the start go on. An empty reply or "true" in
                // small letters counts as a refusal, with `error` still empty.
                return shellview::GetParamValue(reply, "ExecuteRet") == "True";
            }
        }
        // Only the two failure cases get here, since Loaded returns inside the switch. The
        // system's detail goes to the log alone; the user sees the fixed text in `error`.
        FWorld.Log("LoadLoginView 加载Castorel.dll失败，详情：" + systemError + "，提示：" + error);
        return false;
    });
}

bool TAdminStartup::ShowFrmView(intptr_t parent, const std::string& params) {
    TTrace trace(FWorld, "ShowFrmView");
    return Guarded(FWorld, "ShowFrmView", false, [&] {
        FWorld.Log("*************Start ShowFrmView*************");
        // Must precede LoginCheck, because the manager may call back during that check.
        FWorld.RegisterOnlineAccountCallback();
        if (FWorld.LoginCheck() != 0) {
            FWorld.ShowMessage(FWorld.ManagerErrorMsg());
            return false;
        }
        if (!FWorld.ShowMainWindow(parent, params)) return false;
        FWorld.Log("*************End ShowFrmView*************");
        return true;
    });
}

int32_t TAdminStartup::ShowOnlineHelps(const std::string& params) {
    TTrace trace(FWorld, "ShowOnlineHelps");
    // The explicit int32_t makes Guarded return an integer; both returns in the body have to match
    // it.
    return Guarded(FWorld, "ShowOnlineHelps", int32_t{0}, [&] {
        // The word is looked for anywhere in the text, without regard to case: "Type=3" goes to
        // the learning centre, and so does a value that merely contains "type". Ordinary help
        // answers 0, the same as a failure.
        if (rtl::LowerCase(params).find("type") != std::string::npos)
            return FWorld.LearningCentre(params);
        FWorld.OpenHelp("1");
        return int32_t{0};
    });
}

bool TAdminStartup::DudiInitSCJY(const std::string& params) {
    TTrace trace(FWorld, "DudiInitSCJY");
    return Guarded(FWorld, "DudiInitSCJY", false, [&] {
        using shellview::GetParamValue;
        // Compares only the first four characters: "v3.0.12" becomes "V3.0" and matches, "V3.1.0"
        // does not. An empty or shorter version simply fails to match.
        if (rtl::UpperCase(FWorld.PlatformVersion().substr(0, 4)) == "V3.0") {
            const std::string product = GetParamValue(params, "downloadProductCode");
            const std::vector<std::string> installed = FWorld.ProductCodes();
            if (std::find(installed.begin(), installed.end(), product) == installed.end())
                InstallChannelProduct(product, GetParamValue(params, "downloadUrl"),
                                      GetParamValue(params, "LocalFile"));
        }
        // Sent whether or not an installer was just started. The installer is not waited for, so
        // true does not mean that the product is installed.
        return ClickChannel(GetParamValue(params, "AppCode"), GetParamValue(params, "MenuCaption"),
                            GetParamValue(params, "childViewID"),
                            GetParamValue(params, "switchmode"));
    });
}

bool TAdminStartup::ClickChannel(const std::string& appCode, const std::string& caption,
                                 const std::string& childViewID, const std::string& switchMode) {
    return Guarded(FWorld, "ClickChannel", false, [&] {
        using shellview::SetParamValue;
        // ChannelMessage reads AppCode back out of this string to choose what the host opens, so
        // the key must keep this spelling.
        std::string p = SetParamValue("", "AppCode", appCode);
        p = SetParamValue(p, "isshowview", "1");
        p = SetParamValue(p, "MenuCaption", caption);
        p = SetParamValue(p, "childViewID", childViewID);
        p = SetParamValue(p, "emView", "1");
        p = SetParamValue(p, "switchmode", switchMode);
        p = SetParamValue(p, "MenuSelect", "1");
        FWorld.ChannelMessage(MsgChannel, p);
        return true;
    });
}

void TAdminStartup::InstallChannelProduct(const std::string& productCode, const std::string& url,
                                          const std::string& localFile) {
    // The local file becomes part of a path: only a plain file name is taken.
    if (!PlainFileName(localFile)) {
        FWorld.LogError("[InstallChannelProduct]LocalFile=" + localFile);
        return;
    }
    std::string app = FWorld.AppFolder();
    while (!app.empty() && app.back() == '/') app.pop_back();
    // The trailing slashes were removed above so that exactly one joins the parts: "/opt/app//"
    // gives "/opt/app/AppModules/OnlineInstall/RavelinTool/".
    const std::string tool = app + "/AppModules/" + InstallToolFolder + "/RavelinTool/";
    constexpr std::string_view Code = "02";
    // The tool receives its input through this configuration file and gets only the file's path as
    // argument. All values must therefore be stored before StartProgram, under the same Code that
    // names the file.
    FWorld.SetCommonUserConfig(Code, "Params", "IsRunOnHvk", FWorld.IsRunOnHvk() ? "1" : "0");
    FWorld.SetCommonUserConfig(Code, "Params", "cpbm", productCode);
    FWorld.SetCommonUserConfig(Code, "Params", "Downurl", url);
    FWorld.SetCommonUserConfig(Code, "Params", "LocalFile", tool + localFile);
    FWorld.SetCommonUserConfig(Code, "Params", "ZrPath", FWorld.AppFolder());
    FWorld.SetCommonUserConfig(Code, "Params", "FrameCode", FWorld.FrameAppCode());
    // One argument of a program from the installation: no shell reads it.
    FWorld.StartProgram(tool + "Ravelin.exe",
                        {"NewProParamFile=" + FWorld.CommonUserConfigFile(Code)});
}

bool TAdminStartup::FreeDLLProc() {
    TTrace trace(FWorld, "FreeDLLProc");
    return Guarded(FWorld, "FreeDLLProc_DUDI", false, [&] {
        FWorld.Log("*************Start FreeDLLProc*************");
        // The order matters: IPC stops first, and the company id is read while the manager that
        // supplies it is still there. An exception in one step skips the ones after it and gives
        // false.
        FWorld.StopIpc();
        FWorld.SetSharedValue("PreKjywrID", std::to_string(FWorld.CurrentCompanyId()));
        FWorld.ResetMainDatabase();
        FWorld.UnloadManager();
        FWorld.Log("*************End FreeDLLProc*************");
        return true;
    });
}

bool TAdminStartup::LeftBottomImageClick() {
    TTrace trace(FWorld, "LeftBottomImageClick");
    return Guarded(FWorld, "LeftBottomImageClick", false, [&] {
        // Trimmed so that an entry of blanks counts as not set, which ends quietly without a log
        // line.
        const std::string url = rtl::Trim(FWorld.ReadPluginSysConfig("SysConfig", "LeftImageUrl"));
        if (url.empty()) return false;
        // Only a web address goes to the browser.
        if (!IsWebAddress(url)) {
            FWorld.LogError("[LeftBottomImageClick]" + url);
            return false;
        }
        return FWorld.OpenUrl(url);
    });
}

void TAdminStartup::ShowSCJY_CL(std::string& params) {
    TTrace trace(FWorld, "ShowSCJY_CL");
    // The bool only satisfies the template and is dropped; the caller learns the answer from
    // `params`.
    Guarded(FWorld, "ShowSCYJ_CL", false, [&] {
        Reply(params, viewlib::IsListedCode(BusinessIncomeCodes, FWorld.CompanyDJZCLX()));
        return true;
    });
}

void TAdminStartup::CanSwitchVersionVisible(std::string& params) {
    TTrace trace(FWorld, "CanSwitchVersionVisible");
    Guarded(FWorld, "CanSwitchVersionVisible", false, [&] {
        Reply(params, viewlib::SubAppFolderExists(FWorld.InstallRoot(), "UlvKHD"));
        return true;
    });
}

void TAdminStartup::OperationClick() {
    TTrace trace(FWorld, "OperationClick");
    Guarded(FWorld, "OperationClick", false, [&] {
        const std::string manual = FWorld.HelpPath() + ManualName;
        if (!FWorld.FileExists(manual)) {
            FWorld.ShowMessage(TextManualMissing + manual);
            return false;
        }
        const std::string name = std::filesystem::path(manual).filename().string();
        const std::string ext = std::filesystem::path(manual).extension().string();
        // With a manual ending in ".docx" the filter reads "(*.docx)|*.docx". An empty target
        // means the dialog was cancelled, and nothing is copied.
        const std::string target =
            FWorld.SaveFileName("保存", name, ext, "(*" + ext + ")|*" + ext);
        // An existing file of that name stays as it is.
        if (!target.empty()) FWorld.CopyNewFile(manual, target);
        return true;
    });
}

void TAdminStartup::SwitchVersion() {
    TTrace trace(FWorld, "SwitchVersion");
    Guarded(FWorld, "SwitchVersion", false, [&] { return FWorld.SwitchSubApp("M9"); });
}

void TAdminStartup::CheckIsDefaultDateFormat() {
    Guarded(FWorld, "CheckIsDefaultDateFormat", false, [&] {
        // This system code is exempt from the check, whatever the date format is.
        if (FWorld.CurrentSystemCode() == "97") return true;
        const std::string format = FWorld.ShortDateFormat();
        // A backslash is the only thing tested: "yyyy/MM/dd" passes, "yyyy\MM\dd" is reported and
        // ends the client.
        if (format.find('\\') == std::string::npos) return true;
        FWorld.ShowMessage(TextDateFormat);
        FWorld.Log("系统暂不支持当前电脑自定义日期格式: " + format);
        // Comes last so that the user has seen the reason and the log holds the format before the
        // client goes.
        FWorld.EndProcess(-1);
        return false;
    });
}

}  // namespace adminview
