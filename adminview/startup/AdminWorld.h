#pragma once

#include "adminview/startup/AdminStartup.h"
#include "host/IPlatformManager.h"
#include "svclib/IServiceFactory.h"
#include "outside/zedur/IDudiGlobalVars.h"
#include "svclib/IUIService.h"

// The start-up's world inside the host: the copy of the service library in the layout's folder
// (its own service world), the earlier layout's services, the company and IPC modules, the
// host's platform manager and hostlib.
namespace adminview {

class TServiceLibGlue;

// The host's service factory (its world), which this module's accessors never reach; empty when
// the host has published none.
rtl::Ref<svclib::IServiceFactory> HostServiceFactory();
// A service the host holds in its own world, which this module's accessors never reach; empty
// when the host's world does not hold it. `create`: one the host's world can make but has not
// made yet is made there and kept.
rtl::Ref<rtl::IInterface> HostWorldService(const rtl::Guid& iid, bool create = false);
// The layout's own global variables: its world holds them under the framework's GUID. Throws
// rtl::Exception when they are not there.
rtl::Ref<zedur::IDudiGlobalVars> LayoutVars();
// The host's platform manager; throws rtl::Exception when the host's world does not hold it.
rtl::Ref<host::IPlatformManager> HostPlatform();
// The host's dialogs (the layout's own world holds only the logging ones); the layout's when the
// host's world holds none.
rtl::Ref<svclib::IUIService> HostUIService();

// A step of the plug-in's end (its ServicesFinal), before the objects it holds are ended: deletes
// the main window when no host page took and ended it.
void EndMainWindow();

class TAdminPluginWorld : public IAdminWorld {
public:
    explicit TAdminPluginWorld(TServiceLibGlue& glue) : FGlue(glue) {}

    bool HasFactoryGetter() override;
    std::string SubAppFolder() override;
    bool ReadWholeFile(const std::string& path, std::string& bytes) override;
    int DecryptConfig(std::string_view packaged, std::string& plain) override;
    bool Loadsvclib(const std::string& file) override;
    bool LoadConfigText(const std::string& folder, const std::string& text) override;
    std::string FactoryLastError() override;
    void SelectProfile(std::string_view name) override;
    bool IsLogInByMorvel() override;
    bool SFNSGLRJ() override;
    bool SelfInitFunc() override;
    std::string DUDIPath() override;
    std::string HelpPath() override;
    std::string ReadUserConfig(std::string_view section, std::string_view key,
                               std::string_view defaultValue) override;
    void ShowUpgradeNotice(const std::string& file) override;
    void RecordTiming(std::string_view step, int64_t milliseconds) override;
    void ExecuteDBUpgrade() override;
    void RunRepair(std::string_view name) override;
    void AfterStart(bool value) override;
    void AfterStartIdle() override;
    void RegisterOnlineAccountCallback() override;
    int32_t LoginCheck() override;
    std::string ManagerErrorMsg() override;
    int64_t CurrentCompanyId() override;
    std::string CompanyDJZCLX() override;
    void SetSharedValue(std::string_view name, const std::string& value) override;
    void ResetMainDatabase() override;
    void UnloadManager() override;
    int32_t LearningCentre(const std::string& params) override;
    void OpenHelp(std::string_view key) override;
    bool FileExists(const std::string& path) override;
    void StartIpc(const std::string& path) override;
    void StopIpc() override;
    TModuleLoad LoadCompanyModule(const std::string& path, std::string& systemError) override;
    std::string CallCompanyModule(const std::string& params) override;
    std::string InstallRoot() override;
    std::string AppFolder() override;
    std::string PlatformVersion() override;
    std::string CurrentSystemCode() override;
    bool IsRunOnHvk() override;
    std::vector<std::string> ProductCodes() override;
    std::string FrameAppCode() override;
    std::string CommonUserConfigFile(std::string_view code) override;
    void SetCommonUserConfig(std::string_view code, std::string_view section, std::string_view key,
                             std::string_view value) override;
    bool ChannelMessage(uint32_t msg, const std::string& params) override;
    bool SwitchSubApp(std::string_view code) override;
    bool ShowMainWindow(intptr_t parent, const std::string& params) override;
    std::string ReadPluginSysConfig(std::string_view section, std::string_view key) override;
    bool OpenUrl(const std::string& url) override;
    bool StartProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& args) override;
    std::string SaveFileName(std::string_view title, std::string_view fileName,
                             std::string_view extension, std::string_view filter) override;
    bool CopyNewFile(const std::string& from, const std::string& to) override;
    std::string ShortDateFormat() override;
    void EndProcess(int code) override;
    int64_t TickCount() override;
    void InfoMsgBox(std::string_view text) override;
    void ShowMessage(std::string_view text) override;
    void SplashStatus(std::string_view text) override;
    void CloseSplash() override;
    void Enter(std::string_view name) override;
    void Leave(std::string_view name) override;
    void Log(std::string_view text) override;
    void LogError(std::string_view text) override;
    void DebugOutput(std::string_view text) override;

private:
    TServiceLibGlue& FGlue;
};

}  // namespace adminview
