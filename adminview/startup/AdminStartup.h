#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The start-up and frame actions of the earlier layout: InitSubApp with its own service world,
// the login through the company module, the main window's login check, the channel answers and
// clicks, and the shutdown, over the world they reach (IAdminWorld). The plug-in binds the world
// to its service library copy, the earlier layout's services, the host's platform manager and
// hostlib; tests bind a recording fake.
namespace adminview {

inline constexpr const char* ProfileName = "ZEDUR";
inline constexpr int StartBufferSize = 4096;
inline constexpr const char* ServiceConfigName = "ServiceConfig.app";
inline constexpr const char* ServiceLibraryName = "libsvclib.so";
inline constexpr const char* CompanyModuleName = "libCastorel.so";
inline constexpr const char* IpcLibraryName = "libFerrat.so";
inline constexpr const char* ManualName = "Tavrel用户手册.docx";
// The registration type codes of the business-income channel.
inline constexpr const char* BusinessIncomeCodes =
    "421、422、423、522、172, 412、410、411、413, 171、523";
inline constexpr uint32_t MsgChannel = 1360;
inline constexpr const char* ChannelReplyKey = "ChannelCanVisible";
// The folder of the online installer below "AppModules".
inline constexpr const char* InstallToolFolder = "OnlineInstall";

inline constexpr const char* TextConfigMissing = "初始化服务组件出错，请检查安装环境是否完整。";
inline constexpr const char* TextConfigBroken = "初始化服务组件出错，解析服务配置文件出错。";
inline constexpr const char* TextSvclibFailed =
    "初始化服务组件失败，请检查代扣代缴系统是否正确安装！";
inline constexpr const char* TextUpgrading = "正在进行数据库升级，请耐心等待";
inline constexpr const char* TextCompanyModuleMissing = "系统关键文件缺失，请联系服务提供商。";
inline constexpr const char* TextCompanyModuleLoadFailed = "加载企业管理模块失败，请联系服务提供商。";
inline constexpr const char* TextCompanyModuleBroken = "企业管理模块异常，请联系服务提供商。";
inline constexpr const char* TextDateFormat =
    "初始化企业信息失败，系统暂不支持当前电脑自定义日期格式，请修改。";
inline constexpr const char* TextManualMissing = "系统文件丢失，请联系服务提供商：";

// How loading the company module went.
enum class TModuleLoad { Loaded, LoadFailed, ExportMissing };

struct IAdminWorld {
    // --- the service world
    virtual bool HasFactoryGetter() = 0;
    // The plug-in's own folder, with a trailing "/".
    virtual std::string SubAppFolder() = 0;
    // The whole file; false when it is missing or unreadable.
    virtual bool ReadWholeFile(const std::string& path, std::string& bytes) = 0;
    // The packaged configuration's plain text; 0 when its digest matches and it decrypts.
    virtual int DecryptConfig(std::string_view packaged, std::string& plain) = 0;
    virtual bool Loadsvclib(const std::string& file) = 0;
    virtual bool LoadConfigText(const std::string& folder, const std::string& text) = 0;
    virtual std::string FactoryLastError() = 0;
    virtual void SelectProfile(std::string_view name) = 0;

    // --- the earlier layout's services
    virtual bool IsLogInByMorvel() = 0;
    virtual bool SFNSGLRJ() = 0;
    virtual bool SelfInitFunc() = 0;
    virtual std::string DUDIPath() = 0;
    virtual std::string HelpPath() = 0;
    virtual std::string ReadUserConfig(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) = 0;
    virtual void ShowUpgradeNotice(const std::string& file) = 0;
    virtual void RecordTiming(std::string_view step, int64_t milliseconds) = 0;
    virtual void ExecuteDBUpgrade() = 0;
    // A start-up repair by name; the repairs themselves belong to their own unit.
    virtual void RunRepair(std::string_view name) = 0;
    virtual void AfterStart(bool value) = 0;
    virtual void AfterStartIdle() = 0;
    virtual void RegisterOnlineAccountCallback() = 0;
    virtual int32_t LoginCheck() = 0;
    virtual std::string ManagerErrorMsg() = 0;
    virtual int64_t CurrentCompanyId() = 0;
    virtual std::string CompanyDJZCLX() = 0;
    // The factory's shared list: "PreKjywrID" removed, then set.
    virtual void SetSharedValue(std::string_view name, const std::string& value) = 0;
    virtual void ResetMainDatabase() = 0;
    virtual void UnloadManager() = 0;
    virtual int32_t LearningCentre(const std::string& params) = 0;
    virtual void OpenHelp(std::string_view key) = 0;

    // --- outside modules
    virtual bool FileExists(const std::string& path) = 0;
    // Loads the IPC library and starts its service when it has the export.
    virtual void StartIpc(const std::string& path) = 0;
    virtual void StopIpc() = 0;
    virtual TModuleLoad LoadCompanyModule(const std::string& path, std::string& systemError) = 0;
    // Calls ShowInitSubApp_CM with a zeroed buffer holding `params`; the buffer's reply.
    virtual std::string CallCompanyModule(const std::string& params) = 0;

    // --- the host
    virtual std::string InstallRoot() = 0;
    virtual std::string AppFolder() = 0;
    virtual std::string PlatformVersion() = 0;
    virtual std::string CurrentSystemCode() = 0;
    virtual bool IsRunOnHvk() = 0;
    virtual std::vector<std::string> ProductCodes() = 0;
    virtual std::string FrameAppCode() = 0;
    virtual std::string CommonUserConfigFile(std::string_view code) = 0;
    virtual void SetCommonUserConfig(std::string_view code, std::string_view section,
                                     std::string_view key, std::string_view value) = 0;
    virtual bool ChannelMessage(uint32_t msg, const std::string& params) = 0;
    virtual bool SwitchSubApp(std::string_view code) = 0;
    // Creates the main window once and hands it to the host.
    virtual bool ShowMainWindow(intptr_t parent, const std::string& params) = 0;
    // "SysConfig.ini" of the plug-in's folder.
    virtual std::string ReadPluginSysConfig(std::string_view section, std::string_view key) = 0;
    virtual bool OpenUrl(const std::string& url) = 0;
    // Starts a program with its arguments and does not wait.
    virtual bool StartProgram(const std::filesystem::path& program,
                              const std::vector<std::string>& args) = 0;
    // The save dialog of the UI service; empty when cancelled.
    virtual std::string SaveFileName(std::string_view title, std::string_view fileName,
                                     std::string_view extension, std::string_view filter) = 0;
    // Copies without replacing an existing file; false when it did not copy.
    virtual bool CopyNewFile(const std::string& from, const std::string& to) = 0;
    virtual std::string ShortDateFormat() = 0;
    // Ends the client with the code.
    virtual void EndProcess(int code) = 0;
    // Milliseconds of a steady clock.
    virtual int64_t TickCount() = 0;

    virtual void InfoMsgBox(std::string_view text) = 0;
    virtual void ShowMessage(std::string_view text) = 0;
    virtual void SplashStatus(std::string_view text) = 0;
    virtual void CloseSplash() = 0;
    virtual void Enter(std::string_view name) = 0;
    virtual void Leave(std::string_view name) = 0;
    virtual void Log(std::string_view text) = 0;
    virtual void LogError(std::string_view text) = 0;
    virtual void DebugOutput(std::string_view text) = 0;

protected:
    ~IAdminWorld() = default;
};

class TAdminStartup {
public:
    explicit TAdminStartup(IAdminWorld& world) : FWorld(world) {}

    bool InitSubApp();
    bool InitServiceLib();
    // False with the text to show in `error` (empty when the login itself was refused).
    bool LoadLoginView(std::string& error);
    bool ShowFrmView(intptr_t parent, const std::string& params);
    int32_t ShowOnlineHelps(const std::string& params);
    bool DudiInitSCJY(const std::string& params);
    bool FreeDLLProc();
    bool LeftBottomImageClick();
    // Each channel query answers into `params`.
    void ShowSCJY_CL(std::string& params);
    void CanSwitchVersionVisible(std::string& params);
    void OperationClick();
    void SwitchVersion();
    void CheckIsDefaultDateFormat();

private:
    bool RunInitSubApp(int64_t begin);
    bool ClickChannel(const std::string& appCode, const std::string& caption,
                      const std::string& childViewID, const std::string& switchMode);
    void InstallChannelProduct(const std::string& productCode, const std::string& url,
                               const std::string& localFile);

    IAdminWorld& FWorld;
};

}  // namespace adminview
