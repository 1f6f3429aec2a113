#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The start-up of the current layout: InitSubApp, ExtraInit, FreeDLLProc and the logged-in
// callback, over the world they reach (IStartupWorld). The plug-in binds the world to the
// service library, the services and hostlib; tests bind a recording fake.
namespace shellview {

inline constexpr const char* ProductCode = "UlvKHD";
// The size of every start-up buffer the host hands over.
inline constexpr int StartBufferSize = 4096;
inline constexpr uint32_t MsgLogined = 1044;

inline constexpr const char* TextServiceLibFailed = "初始化基础服务组件异常，请联系服务提供商。";
inline constexpr const char* TextInitializing = "正在初始化，请稍后...";
inline constexpr const char* TextNoFlag = "未获取标志位，取消ExtraInit业务逻辑的执行。";

struct IStartupWorld {
    // Loads the service library once and starts its factory with the product code.
    virtual bool InitServiceLib() = 0;
    // The folder of this plug-in's own file, with a trailing "/".
    virtual std::string ModuleFolder() = 0;
    virtual bool LoadServiceConfig(const std::string& path) = 0;
    virtual std::string FactoryLastError() = 0;
    virtual void SelectProfile(std::string_view name) = 0;
    // Creates the company manager (and with it the global variables) and upgrades the database;
    // false with the manager's message.
    virtual bool ExecuteDBUpgrade(std::string& message) = 0;
    virtual void PlatformNotify() = 0;
    virtual std::string CurrentSystemCode() = 0;
    // The auxiliary process: stopped when running (only the child this plug-in started), started
    // from the client's folder when installed.
    virtual void RestartAuxiliary() = 0;
    virtual void StopAuxiliary() = 0;
    virtual void RunDataTransfer() = 0;
    virtual bool IsLogInByMorvel() = 0;
    virtual bool SFNSGLRJ() = 0;

    // Creates the views and hands them to the company manager.
    virtual void CreateViews() = 0;
    // The company manager's SystemLogin with the shared progress view; false with its message.
    virtual bool SystemLogin(std::string& message) = 0;
    // Starts the version-switch tool when one is pending; true when it takes over.
    virtual bool CheckVersionSwitch() = 0;
    // Posts the message to the client's main view (MainViewHandle); nothing when there is none.
    virtual void PostToMainView(uint32_t msg) = 0;

    virtual void InfoMsgBox(std::string_view text) = 0;
    // The UI service's message box.
    virtual void ShowMessage(std::string_view text) = 0;
    virtual void SplashStatus(std::string_view text) = 0;
    virtual void CloseSplash() = 0;
    virtual void Enter(std::string_view name) = 0;
    virtual void Leave(std::string_view name) = 0;
    virtual void Log(std::string_view text) = 0;
    virtual void LogError(std::string_view text) = 0;

protected:
    ~IStartupWorld() = default;
};

class TStartup {
public:
    explicit TStartup(IStartupWorld& world) : FWorld(world) {}

    bool InitSubApp();
    // `buffer` holds the caller's zero-terminated parameter string; the reply is written back
    // into it, bounded to `size` bytes. A failed start answers "ExecuteRet" "False" with
    // "returncode" "1", or "0" when the user ended the login (nothing to report).
    void ExtraInit(char* buffer, int size);
    bool FreeDLLProc();
    int32_t OnLoginedEvent();

private:
    bool RunInitSubApp();
    bool RunExtraInit(const std::string& params);
    bool SelfStart() { return FWorld.IsLogInByMorvel() || FWorld.SFNSGLRJ(); }

    IStartupWorld& FWorld;
    // The last login ended without a message: the user closed or cancelled it.
    bool FLoginEnded = false;
};

// The version-switch decision: `ini` is the client's "Pivlar.ini"; the tool runs when its file
// exists and the switch is not recorded as finished. Args is the INI's [Run] app value.
struct TVersionSwitch {
    bool IniExists = false;
    bool ToolExists = false;
    std::string Args;  // [Run] app, default "pivlar_dir=Pivlan"
    std::string Done;  // [Record] ShiftFinishDUDI, default "0"
    bool ShouldStart() const { return IniExists && ToolExists && Done == "0"; }
};

}  // namespace shellview

namespace shellview {

// Reads the pending version switch: `clientPath` holds "Pivlar.ini", `dudiPath` the tool
// "Pivlan.exe" and its record "Pivlan/ShiftTool.cfg" (folders with a trailing "/").
TVersionSwitch ReadVersionSwitch(const std::string& clientPath, const std::string& dudiPath);

}  // namespace shellview
