/*
 * Runs the start-up sequence over IStartupWorld and answers the host. InitSubApp brings up
 * services and database; the login follows in ExtraInit, which the host calls itself or, in
 * self-start mode, InitSubApp calls with a flag. The public methods trace the call and turn
 * exceptions from the steps into log entries and results, while the private Run methods hold the
 * steps. Requests and replies of ExtraInit share one buffer of name=value pairs.
 */
#include "shellview/startup/Startup.h"

#include <cstring>
#include <exception>
#include <vector>

#include <filesystem>

#include "framework/f_Exports.h"
#include "rtl/IniFile.h"
#include "hostlib/ParamString.h"

namespace shellview {

namespace {

// Enter and leave traces around one export.
class TTrace {
public:
    // The name is kept as a view, so it must outlive the trace; the callers pass literals. The
    // destructor writes the leave entry on every return path, also after a caught exception.
    TTrace(IStartupWorld& world, std::string_view name) : FWorld(world), FName(name) {
        FWorld.Enter(FName);
    }
    ~TTrace() { FWorld.Leave(FName); }
    // A copy would write a second leave entry for one enter.
    TTrace(const TTrace&) = delete;
    TTrace& operator=(const TTrace&) = delete;

private:
    IStartupWorld& FWorld;
    std::string_view FName;
};

}  // namespace

bool TStartup::InitSubApp() {
    TTrace trace(FWorld, "InitSubApp");
    try {
        return RunInitSubApp();
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[InitSubApp]") + e.what());
    } catch (...) {
        FWorld.LogError("[InitSubApp]");
    }
    return false;
}

// The order matters: the configuration needs the started factory, and the upgrade creates the
// company manager and global variables that SelfStart reads further down. The first failing step
// shows its message and ends the start.
bool TStartup::RunInitSubApp() {
    if (!FWorld.InitServiceLib()) {
        FWorld.InfoMsgBox(TextServiceLibFailed);
        return false;
    }
    if (!FWorld.LoadServiceConfig(FWorld.ModuleFolder() + "ServiceConfig.app")) {
        FWorld.InfoMsgBox(FWorld.FactoryLastError());
        return false;
    }
    FWorld.SelectProfile(ProductCode);
    std::string message;
    if (!FWorld.ExecuteDBUpgrade(message)) {
        FWorld.ShowMessage(message);
        return false;
    }
    FWorld.PlatformNotify();
    FWorld.RestartAuxiliary();
    if (FWorld.CurrentSystemCode() == "M9") FWorld.RunDataTransfer();
    // Outside self-start mode the work ends here, and the login waits for the host's own ExtraInit
    // call.
    if (!SelfStart()) return true;

    // Self-start: this call does the work of ExtraInit and answers for it.
    std::vector<char> buffer(StartBufferSize, '\0');
    // This pair is the flag RunExtraInit looks for. ExtraInit writes "ExecuteRet" into the same
    // buffer, and anything but "True" there, a missing pair included, makes InitSubApp fail.
    const std::string params = "ExecuteType=1;";
    framework::CopyToBuffer(params, buffer.data(), StartBufferSize);
    ExtraInit(buffer.data(), StartBufferSize);
    return GetParamValue(buffer.data(), "ExecuteRet") == "True";
}

void TStartup::ExtraInit(char* buffer, int size) {
    TTrace trace(FWorld, "ExtraInit");
    std::string params;
    bool result = false;
    std::string failure;
    // Reset for each call, so an exception before the login is answered with "returncode" "1" and
    // not with a "0" left from an earlier cancelled login.
    FLoginEnded = false;
    try {
        FWorld.SplashStatus(TextInitializing);
        // strnlen keeps the read within size even if the caller's text has no terminating zero; a
        // null buffer counts as an empty request.
        params = buffer ? std::string(buffer, strnlen(buffer, static_cast<size_t>(size)))
                        : std::string();
        FWorld.Log("ExtraInit 参数：" + params);
        result = RunExtraInit(params);
    } catch (const std::exception& e) {
        failure = std::string("[ExtraInit]") + e.what();
    } catch (...) {
        failure = "[ExtraInit]";
    }
    // The reply keeps every pair of the request.
    std::string reply = SetParamValue(params, "ExecuteRet", result ? "True" : "False");
    // A login the user ended (closed, cancelled) ends the start without a fault.
    if (!result) reply = SetParamValue(reply, "returncode", FLoginEnded ? "0" : "1");
    framework::CopyToBuffer(reply, buffer, size);
    FWorld.CloseSplash();
    // Logged last, once the reply is written and the splash is closed.
    if (!failure.empty()) FWorld.LogError(failure);
}

bool TStartup::RunExtraInit(const std::string& params) {
    // In the self-start mode only the call InitSubApp makes does the work.
    if (SelfStart() && GetParamValue(params, "ExecuteType") != "1") {
        FWorld.Log(TextNoFlag);
        return true;
    }
    // The tool takes over: no views, no login, and the host is told "True".
    if (FWorld.CheckVersionSwitch()) return true;
    FWorld.CreateViews();
    std::string message;
    if (FWorld.SystemLogin(message)) return true;
    // Without a message the user ended the login (or was told why already): no empty box.
    FLoginEnded = message.empty();
    if (!FLoginEnded) FWorld.ShowMessage(message);
    // A failed login still counts as a start only when both flags are set; with either one false,
    // the failure stands.
    return FWorld.IsLogInByMorvel() && FWorld.SFNSGLRJ();
}

// Answers true even when stopping the child throws; the error is only logged.
bool TStartup::FreeDLLProc() {
    TTrace trace(FWorld, "FreeDLLProc");
    try {
        FWorld.StopAuxiliary();
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[FreeDLLProc]") + e.what());
    } catch (...) {
        FWorld.LogError("[FreeDLLProc]");
    }
    return true;
}

int32_t TStartup::OnLoginedEvent() {
    TTrace trace(FWorld, "OnLoginedEvent");
    try {
        FWorld.PostToMainView(MsgLogined);
        return 0;
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[OnLoginedEvent]") + e.what());
    } catch (...) {
        FWorld.LogError("[OnLoginedEvent]");
    }
    return -1;
}

}  // namespace shellview

namespace shellview {

TVersionSwitch ReadVersionSwitch(const std::string& clientPath, const std::string& dudiPath) {
    TVersionSwitch s;
    std::error_code ec;
    s.IniExists = std::filesystem::is_regular_file(clientPath + "Pivlar.ini", ec);
    s.ToolExists = std::filesystem::is_regular_file(dudiPath + "Pivlan.exe", ec);
    // Args and Done stay empty here, which ShouldStart also takes as no.
    if (!s.IniExists || !s.ToolExists) return s;
    s.Args = rtl::TIniFile(clientPath + "Pivlar.ini").ReadString("Run", "app", "pivlar_dir=Pivlan");
    // A missing record reads as "0", so a switch never recorded as finished is still pending.
    s.Done = rtl::TIniFile(dudiPath + "Pivlan/ShiftTool.cfg")
                 .ReadString("Record", "ShiftFinishDUDI", "0");
    return s;
}

}  // namespace shellview
