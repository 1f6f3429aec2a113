/*
 * Carries out the calls of the start-up logic against two service worlds: the layout's own,
 * reached through FGlue and the framework accessors, and the host's, reached through a factory
 * record registered in the process. Managers are fetched anew for each call, and the helpers
 * either return an empty reference that the caller tests or throw for the start-up guards to
 * catch. The loaded outside modules, the main window's pointer and the window's world are the
 * state that lasts between calls. They are held as plug-in-owned objects, so their order of
 * creation and of ending matters. The online-account callback and EndMainWindow are entered from
 * outside the world's own methods.
 */
#include "adminview/startup/AdminWorld.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include <QDesktopServices>
#include <QLocale>
#include <QPointer>
#include <QUrl>

#include "adminview/mainview/AddWSBDlgs.h"
#include "adminview/mainview/MainViewPluginWorld.h"
#include "adminview/mainview/f_MainViewer.h"
#include "adminview/startup/AdminExportWorlds.h"
#include "adminview/startup/ServiceLibGlue.h"
#include "admincore/api/f_OnlineHelpMgrIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/cipher/f_VornDESCryptFile.h"
#include "framework/f_CommonImpl.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "host/IPlatformManager.h"
#include "host/InstallLayout.h"
#include "hostlib/HostLib.h"
#include "hostlib/ParamString.h"
#include "outside/zedur/IDKDJManager.h"
#include "outside/zedur/IDudiGlobalVars.h"
#include "outside/zedur/IDudiSystemInfo.h"
#include "framework/f_VarConstIntf.h"
#include "outside/zedur/IHealthScanManager.h"
#include "outside/zedur/IRDCJManager.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "rtl/PluginOwned.h"
#include "svclib/IServiceConfig.h"
#include "svclib/IUIService.h"
#include "winapi/Module.h"
#include "winapi/Process.h"
#include "viewlib/controls/ViewHelpers.h"
#include "winapi/Rendezvous.h"

namespace adminview {

namespace fs = std::filesystem;

namespace {

using framework::AccessService;
using framework::TAccessorKind;

// Can come back empty, so each use tests it first and chooses its own fallback: a fixed message,
// -1, 0 or doing nothing.
rtl::Ref<zedur::IDKDJManager> DUDIManager() {
    return AccessService<zedur::IDKDJManager, TAccessorKind::Guarded>(
        "创建打扣代缴系统管理接口失败！", "[DUDIManager]");
}

rtl::Ref<zedur::IRDCJManager> RDCJManager() {
    return AccessService<zedur::IRDCJManager, TAccessorKind::Guarded>("创建热点采集管理接口失败！",
                                                                      "[RDCJManager]");
}

rtl::Ref<zedur::IHealthScanManager> HealthScanManager() {
    return AccessService<zedur::IHealthScanManager, TAccessorKind::Guarded>(
        "创建健康扫描管理接口失败！", "[HealthScanManager]");
}

// Throws rtl::Exception when the earlier layout's module is not there.
rtl::Ref<zedur::IDudiSystemInfo> SystemInfo() {
    return AccessService<zedur::IDudiSystemInfo, TAccessorKind::Plain>("创建全局访问接口失败！");
}

rtl::Ref<admincore::IOnlineHelpManager> OnlineHelpManager() {
    // The layout's own world holds none: the host's serves the help of both layouts.
    if (auto host = rtl::Query<admincore::IOnlineHelpManager>(
            HostWorldService(admincore::IOnlineHelpManager::IID, true).Get()))
        return host;
    // Reached only when the host could neither supply nor make a help manager.
    return AccessService<admincore::IOnlineHelpManager, TAccessorKind::Guarded>(
        "创建在线帮助管理接口失败！", "[OnlineHelpMgr]");
}

}  // namespace

rtl::Ref<svclib::IServiceFactory> HostServiceFactory() {
    // The record is found by name and cast without a check, so the host and this plug-in must
    // agree on the layout of FactoryRecord.
    auto* record =
        static_cast<const svclib::FactoryRecord*>(WinLookupClass(svclib::FactoryClassName));
    // Stays null when no record is registered or it has no getter; the result is then empty, and
    // HostWorldService tests for that.
    svclib::IServiceFactory* raw = nullptr;
    if (record && record->GetFactory) record->GetFactory(&raw);
    return rtl::Ref<svclib::IServiceFactory>::Adopt(raw);
}

// Searches the default named service first, then the plain one of the same interface, and makes
// one only when `create` is set. An empty result means the host has no factory, holds no such
// service, or could not make it.
rtl::Ref<rtl::IInterface> HostWorldService(const rtl::Guid& iid, bool create) {
    auto factory = HostServiceFactory();
    if (!factory) return {};
    auto named = factory->GetNamedService(iid, framework::DefaultServiceName);
    if (named) return named;
    auto service = factory->GetService(iid);
    if (service || !create) return service;
    // Made and kept as the host's own accessors make a service on its first use.
    rtl::Ref<rtl::IInterface> created;
    // Both the return value and the reference are tested, so a reported success without an object
    // is not registered.
    if (!factory->CreateService(iid.ToString(), iid, created) || !created) return {};
    // Registering lets the next lookup find this object instead of making a second one.
    factory->RegisterService(iid, created);
    return created;
}

rtl::Ref<zedur::IDudiGlobalVars> LayoutVars() {
    auto factory = framework::GetServiceFactory();
    // The service is asked for under the base interface's id and then queried for the wider
    // interface, so a world holding only the plain global variables ends in the exception below.
    auto vars = factory ? rtl::Query<zedur::IDudiGlobalVars>(
                              factory->GetService(framework::IGlobalVars::IID).Get())
                        : nullptr;
    if (!vars) throw rtl::Exception("创建全局访问接口失败！");
    return vars;
}

rtl::Ref<host::IPlatformManager> HostPlatform() {
    auto platform =
        rtl::Query<host::IPlatformManager>(HostWorldService(host::IPlatformManager::IID).Get());
    // Throwing instead of returning empty is what lets the one-line host calls further down
    // dereference the result directly.
    if (!platform) throw rtl::Exception("创建门户代理平台组件接口失败！");
    return platform;
}

rtl::Ref<svclib::IUIService> HostUIService() {
    auto ui = rtl::Query<svclib::IUIService>(HostWorldService(svclib::IUIService::IID).Get());
    // Without a host service the layout's own UI service takes over. The callers use the result
    // without a test.
    return ui ? ui : framework::GetUIService();
}

namespace {

rtl::Ref<svclib::IServiceConfig> Config(TServiceLibGlue& glue) {
    // The configuration is another interface of the factory object itself, so there is none until
    // the service library supplies a factory; both users test for that.
    return rtl::Query<svclib::IServiceConfig>(glue.Factory().Get());
}

// The outside modules stay loaded while this plug-in is.
struct TModules {
    winapi::TLibrary Ipc;
    // Points into Ipc and is worthless once that library is unloaded, so StopIpc clears it first.
    void (*StopIpc)() = nullptr;
    winapi::TLibrary Company;
    // Points into Company. Null until LoadCompanyModule has found the export, which
    // CallCompanyModule relies on.
    void (*ShowInitSubApp)(intptr_t, intptr_t, char**) = nullptr;
};

// Ended by the plug-in's free: the outside modules are unloaded before the service world goes.
TModules& Modules() {
    static rtl::TPluginOwned<TModules> modules;
    return modules.Get();
}

// The main window a host page holds; the page ends it, or EndMainWindow at the plug-in's end.
QPointer<Tfrm_MainViewer>& MainViewer() {
    // A QPointer turns null by itself when the host page destroys the window, which is how
    // ShowMainWindow knows that it needs a new one.
    static rtl::TPluginOwned<QPointer<Tfrm_MainViewer>> viewer;
    return viewer.Get();
}

// The main window's world; made after the window's pointer, it is ended before it.
TMainViewPluginWorld& MainViewWorld(const std::string& folder) {
    static rtl::TPluginOwned<TMainViewPluginWorld> world;
    return world.Get([&] { return TMainViewPluginWorld(folder); });
}

}  // namespace

namespace {

// The online-account dialog over the agent the business manager handed over.
class TEditWSBSPluginWorld : public IEditWSBSWorld {
public:
    // The account is copied at the start because SetAgentDZBSZH overwrites it in the agent;
    // CurrentDZBSZH keeps answering the old one after an edit. The agent is held by reference, so
    // this object must not outlive the callback that received it.
    explicit TEditWSBSPluginWorld(zedur::IZedurAgentInfo& agent)
        : FAgent(agent), FOldAccount(agent.DZBSZH()) {}

    std::string CurrentDZBSZH() override { return FOldAccount; }
    std::string AgentKJYWRBM() override { return FAgent.KJYWRBM(); }
    std::string AgentDZBSZH() override { return FAgent.DZBSZH(); }
    void SetAgentDZBSZH(std::string_view account) override { FAgent.SetDZBSZH(account); }
    bool VerifyAgent() override {
        auto manager = DUDIManager();
        // A missing manager counts as a failed verification, and ShowVerifyFailure then supplies a
        // text for that case.
        return manager && manager->VerifyAgent(FAgent);
    }
    void ShowVerifyFailure() override {
        auto manager = DUDIManager();
        // Held in a local reference so that the error object lives until the dialog call has
        // returned.
        auto info = rtl::MakeRef<framework::TErrorInfo>();
        info->SetError(
            1, manager ? manager->GetErrorMsg() : std::string("创建打扣代缴系统管理接口失败！"));
        // The layout's world holds no global variables of this system: the host's dialogs show it.
        viewlib::ShowResultInfo("验证失败", info.Get(), "关闭", HostUIService());
    }
    void SetSHCAFlag() override {
        // The layout's world may hold no USB-key manager: then there is no key to mark, which
        // is said once as a trace line.
        if (auto shca = AccessService<framework::ISHCAManager, TAccessorKind::Optional>(
                "创建上海CA管理接口失败！", "[SHCAManager]"))
            shca->SetIdentityVerified(true);
    }
    void ShowMessage(const QString& text) override {
        HostUIService()->ShowMessage(text.toStdString(), "", svclib::mkInfo);
    }
    bool Confirm(const QString& text) override {
        // Only an explicit yes confirms; any other answer of the dialog is a no.
        return HostUIService()->Confirm(text.toStdString(), "") == svclib::mrYes;
    }

private:
    zedur::IZedurAgentInfo& FAgent;
    const std::string FOldAccount;
};

// The business manager calls it at the login check when the agent's taxpayer number changed.
int32_t OnlineAccountCallback(zedur::IZedurAgentInfo* agent) {
    framework::DebugEnter("ShowFrmEditWSBS");
    // The answer for a null agent and for a caught exception; otherwise the dialog's own result
    // replaces it.
    int32_t result = -1;
    // The caller is the manager in another module, so a standard exception is logged here instead
    // of travelling back through its code. The leave line below is then still written.
    try {
        if (agent) {
            TEditWSBSPluginWorld world(*agent);
            result = ShowFrmEditWSBS(world);
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowFrmEditWSBS]") + e.what());
    }
    framework::DebugLeave("ShowFrmEditWSBS");
    return result;
}

}  // namespace

void TAdminPluginWorld::RegisterOnlineAccountCallback() {
    // Hands over a bare function address inside this plug-in, so it has to be withdrawn again
    // before the plug-in goes; UnloadManager does that.
    if (auto manager = DUDIManager()) manager->SetOnlineAccountCallback(&OnlineAccountCallback);
}

bool TAdminPluginWorld::HasFactoryGetter() { return FGlue.HasGetter(); }

std::string TAdminPluginWorld::SubAppFolder() {
    // The address of this static lies inside the plug-in's own binary, and that is how the module
    // is identified. A stack address would not belong to any module. For
    // "/opt/app/AppModules/ZEDUR/libX.so" the result is "/opt/app/AppModules/ZEDUR/".
    static const int marker = 0;
    return winapi::ModulePathOf(&marker).parent_path().string() + "/";
}

bool TAdminPluginWorld::ReadWholeFile(const std::string& path, std::string& bytes) {
    return shellview::ReadFileToString(path, bytes);
}

int TAdminPluginWorld::DecryptConfig(std::string_view packaged, std::string& plain) {
    // The layout lies in <root>/AppModules/ZEDUR: the key is the installation's.
    const fs::path root = fs::path(SubAppFolder()).parent_path().parent_path().parent_path();
    const std::string key = framework::ReadInstallKeyFrom(
        root, framework::DBConfigKeyName, framework::DefaultInstallKey(framework::DBConfigKeyName));
    return shellview::DecryptDigestText(packaged, key, plain);
}

bool TAdminPluginWorld::Loadsvclib(const std::string& file) { return FGlue.Loadsvclib(file); }

bool TAdminPluginWorld::LoadConfigText(const std::string& folder, const std::string& text) {
    auto config = Config(FGlue);
    // False without a configuration service as well as for a refused text; InitServiceLib then
    // asks FactoryLastError for the reason, which is empty if there is no factory.
    return config && config->LoadConfigText(folder, text, "");
}

std::string TAdminPluginWorld::FactoryLastError() {
    auto factory = FGlue.Factory();
    return factory ? factory->GetLastError() : std::string();
}

void TAdminPluginWorld::SelectProfile(std::string_view name) {
    // Without a configuration service the selection is skipped silently.
    if (auto config = Config(FGlue)) config->SelectProfile(name);
}

// These calls dereference without a test because SystemInfo throws when the service is missing.
// During the start that exception ends in a guard and makes the start fail.
bool TAdminPluginWorld::IsLogInByMorvel() { return SystemInfo()->IsLogInByMorvel(); }
bool TAdminPluginWorld::SFNSGLRJ() { return SystemInfo()->SFNSGLRJ(); }
bool TAdminPluginWorld::SelfInitFunc() { return SystemInfo()->SelfInitFunc(); }
std::string TAdminPluginWorld::DUDIPath() { return SystemInfo()->DUDIPath(); }
std::string TAdminPluginWorld::HelpPath() { return SystemInfo()->HelpPath(); }

std::string TAdminPluginWorld::ReadUserConfig(std::string_view section, std::string_view key,
                                              std::string_view defaultValue) {
    return SystemInfo()->ReadUserConfig(section, key, defaultValue);
}

void TAdminPluginWorld::ShowUpgradeNotice(const std::string& file) {
    // The notice is a courtesy: without the manager it is left out and the start goes on.
    if (auto manager = HealthScanManager()) manager->ShowUpgradeNotice(file);
}

void TAdminPluginWorld::RecordTiming(std::string_view step, int64_t milliseconds) {
    if (auto manager = RDCJManager()) manager->RecordTiming(step, std::to_string(milliseconds), 1);
}

void TAdminPluginWorld::ExecuteDBUpgrade() {
    auto manager = DUDIManager();
    // A failed upgrade is only logged. Nothing is returned, so the start continues with the
    // database as it is.
    if (manager && !manager->ExecuteDBUpgrade())
        LogError("[ExecuteDBUpgrade]" + manager->GetErrorMsg());
}

void TAdminPluginWorld::RunRepair(std::string_view name) {
    // A new world and runner for each repair, so these objects carry nothing from one repair to
    // the next.
    TAdminRepairWorld world;
    TStartupRepairs(world).Run(name);
}

void TAdminPluginWorld::AfterStart(bool value) {
    if (auto manager = DUDIManager()) manager->AfterStart(value);
}

void TAdminPluginWorld::AfterStartIdle() {
    if (auto manager = DUDIManager()) manager->AfterStartIdle();
}

int32_t TAdminPluginWorld::LoginCheck() {
    auto manager = DUDIManager();
    // Any value but 0 is a refusal to ShowFrmView, which then shows ManagerErrorMsg; that has a
    // fixed text for this same case.
    if (!manager) return -1;
    // Kept in a local so that the progress view lives for the whole check, while the manager gets
    // only a bare pointer.
    auto progress = framework::GetUIService()->GetProgressView();
    return manager->LoginCheck(progress.Get());
}

std::string TAdminPluginWorld::ManagerErrorMsg() {
    auto manager = DUDIManager();
    return manager ? manager->GetErrorMsg() : std::string("创建打扣代缴系统管理接口失败！");
}

int64_t TAdminPluginWorld::CurrentCompanyId() {
    auto manager = DUDIManager();
    // With no manager the shutdown stores "0" as the previous company.
    return manager ? manager->CurrentCompanyId() : 0;
}

std::string TAdminPluginWorld::CompanyDJZCLX() {
    auto manager = DUDIManager();
    return manager ? manager->CurrentDJZCLX() : std::string();
}

void TAdminPluginWorld::SetSharedValue(std::string_view name, const std::string& value) {
    auto factory = FGlue.Factory();
    if (!factory) return;
    auto params = factory->GetParams();
    // An entry already under the name is deleted before the new one is added, because Add alone
    // could leave the old value beside it. A negative index means there is none.
    const int32_t index = params->IndexOf(name);
    if (index >= 0) params->Delete(index);
    params->Add(name, value);
}

void TAdminPluginWorld::ResetMainDatabase() { SystemInfo()->ResetMainDatabase(""); }

void TAdminPluginWorld::UnloadManager() {
    if (auto manager = DUDIManager()) {
        // The callback lives in this plug-in, which may unload before the manager.
        manager->SetOnlineAccountCallback(nullptr);
        manager->Unload();
    }
}

int32_t TAdminPluginWorld::LearningCentre(const std::string& params) {
    auto manager = OnlineHelpManager();
    // 1 only when a manager exists and it opened the page; a missing manager and a refusal both
    // give 0.
    return manager && manager->OpenClassroomByParam(params) ? 1 : 0;
}

void TAdminPluginWorld::OpenHelp(std::string_view key) {
    // The call needs a variable to refer to; its content is not used afterwards.
    std::string reference;
    if (auto manager = OnlineHelpManager()) manager->ShowOnlineHelps(key, reference);
}

bool TAdminPluginWorld::FileExists(const std::string& path) {
    std::error_code ec;
    // The overload with an error code does not throw for an unreadable path but answers false. A
    // folder of that name is not a file either.
    return fs::is_regular_file(path, ec);
}

void TAdminPluginWorld::StartIpc(const std::string& path) {
    TModules& m = Modules();
    // A library that does not load costs only a log line; the start goes on without IPC.
    if (!m.Ipc.Load(path)) {
        LogError("[StartIPCService]" + m.Ipc.LastError());
        return;
    }
    auto start = m.Ipc.Proc<void (*)()>("StartIPCService");
    // Looked up now and kept for the shutdown, even if the start export is absent.
    m.StopIpc = m.Ipc.Proc<void (*)()>("StopIPCService");
    if (start) start();
}

void TAdminPluginWorld::StopIpc() {
    TModules& m = Modules();
    // The stop function is code of the library, so it runs before the unload. Clearing the pointer
    // afterwards keeps a second StopIpc from calling into unloaded code.
    if (m.StopIpc) m.StopIpc();
    m.StopIpc = nullptr;
    m.Ipc.Unload();
}

TModuleLoad TAdminPluginWorld::LoadCompanyModule(const std::string& path,
                                                 std::string& systemError) {
    TModules& m = Modules();
    // A module loaded earlier is used again, and `path` then plays no part. It stays loaded after
    // a failed lookup too, until the module record ends with the plug-in.
    if (!m.Company.Loaded() && !m.Company.Load(path)) {
        systemError = m.Company.LastError();
        return TModuleLoad::LoadFailed;
    }
    m.ShowInitSubApp = m.Company.Proc<void (*)(intptr_t, intptr_t, char**)>("ShowInitSubApp_CM");
    // Kept apart from a load failure so that LoadLoginView can show a different text: the file is
    // there but does not offer the entry point.
    if (!m.ShowInitSubApp) {
        systemError = m.Company.LastError();
        return TModuleLoad::ExportMissing;
    }
    return TModuleLoad::Loaded;
}

std::string TAdminPluginWorld::CallCompanyModule(const std::string& params) {
    TModules& m = Modules();
    // An empty reply has no "True" in it, so LoadLoginView takes it as a refused login.
    if (!m.ShowInitSubApp) return {};
    std::vector<char> buffer(StartBufferSize, '\0');
    // At most 4095 of the 4096 bytes are copied, so the last one stays zero and the module gets
    // terminated text. "ExecuteType=1;" takes 14 bytes; a longer text than the limit would be cut.
    std::memcpy(buffer.data(), params.data(), std::min(params.size(), buffer.size() - 1));
    // The export wants the address of a pointer. The reply is read from `buffer`, not through this
    // pointer, so the module has to write it in place.
    char* address = buffer.data();
    m.ShowInitSubApp(framework::GetAppHandle(), 0, &address);
    // The length search is bounded by the buffer, so a reply that fills all 4096 bytes without a
    // terminator is still read within it.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

std::string TAdminPluginWorld::InstallRoot() { return HostPlatform()->GetInstallRoot(); }
std::string TAdminPluginWorld::AppFolder() { return hostlib::GetAppPath(); }
std::string TAdminPluginWorld::PlatformVersion() { return HostPlatform()->GetHostVersion(); }
std::string TAdminPluginWorld::CurrentSystemCode() {
    return HostPlatform()->GetCurrentSystemCode();
}
bool TAdminPluginWorld::IsRunOnHvk() { return HostPlatform()->GetHostFlag(); }
std::vector<std::string> TAdminPluginWorld::ProductCodes() {
    return hostlib::GetALLProductCodeList();
}
std::string TAdminPluginWorld::FrameAppCode() { return host::ProductCode; }

std::string TAdminPluginWorld::CommonUserConfigFile(std::string_view code) {
    return hostlib::GetSubAppCommonUserConfigFile(code);
}

void TAdminPluginWorld::SetCommonUserConfig(std::string_view code, std::string_view section,
                                            std::string_view key, std::string_view value) {
    hostlib::SetSubAppCommonUserConfigParam(code, section, key, value);
}

// The number `msg` goes only into the log; the function to open is chosen by AppCode. OpenFunction
// gets a copy because `params` is const, and what it leaves there is dropped.
bool TAdminPluginWorld::ChannelMessage(uint32_t msg, const std::string& params) {
    // The host opens a channel as a function of its code.
    std::string reply = params;
    Log("ChannelMessage " + std::to_string(msg) + "：" + params);
    return HostPlatform()->OpenFunction(0, shellview::GetParamValue(params, "AppCode"), reply);
}

bool TAdminPluginWorld::SwitchSubApp(std::string_view code) {
    // The current company's code goes along with the switch.
    return HostPlatform()->SwitchSubApp(code, hostlib::GetCompanyInfoVO().Code);
}

bool TAdminPluginWorld::ShowMainWindow(intptr_t parent, const std::string& params) {
    // Fetched before MainViewWorld is called: the order in which these two are first made decides
    // the order in which they end.
    QPointer<Tfrm_MainViewer>& viewer = MainViewer();
    // Made without a parent widget. A window still alive is used again; one that a closed page
    // destroyed has left the pointer null and is made anew.
    if (!viewer) viewer = new Tfrm_MainViewer(nullptr, &MainViewWorld(SubAppFolder()));
    const hostlib::TCompanyInfo company = hostlib::GetCompanyInfoVO();
    // Set on every call, not just at creation, so a window used again shows the company that is
    // current now.
    viewer->SetCompany(QString::fromStdString(company.Name), QString::fromStdString(company.Code));
    return hostlib::ModuleFormShowProc(static_cast<hostlib::THandle>(parent), viewer.data(),
                                       params);
}

void EndMainWindow() {
    // A window no page took; the world it reads through and the services go after it.
    QPointer<Tfrm_MainViewer>& viewer = MainViewer();
    // Does nothing when the page has already destroyed the window, since the pointer is null then.
    // Otherwise the window must go here, while the world it holds a pointer to still exists.
    delete viewer.data();
    viewer = nullptr;
}

std::string TAdminPluginWorld::ReadPluginSysConfig(std::string_view section, std::string_view key) {
    // The file is opened afresh for each read, and a missing entry gives an empty text, which
    // LeftBottomImageClick takes as not set.
    return rtl::TIniFile(SubAppFolder() + "SysConfig.ini").ReadString(section, key, "");
}

bool TAdminPluginWorld::OpenUrl(const std::string& url) {
    // Strict parsing leaves a malformed address invalid instead of correcting it, and Qt then
    // answers false without opening anything.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

bool TAdminPluginWorld::StartProgram(const fs::path& program,
                                     const std::vector<std::string>& args) {
    std::error_code ec;
    // A tool that is not there is an expected case: it is logged by file name and answered with
    // false before any start is tried.
    if (!fs::is_regular_file(program, ec)) {
        Log("[StartProgram]未安装：" + program.filename().string());
        return false;
    }
    return winapi::StartProgramDetached(program, args);
}

// The extension has no name here because the filter already contains it. Note the changed order
// below: the service takes the filter before the file name.
std::string TAdminPluginWorld::SaveFileName(std::string_view title, std::string_view fileName,
                                            std::string_view, std::string_view filter) {
    // The host's dialogs: the layout's own service world has no window to show them in.
    return HostUIService()->SelectSaveFile(title, filter, fileName);
}

bool TAdminPluginWorld::CopyNewFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // With skip_existing an existing target is not an error: copy_file answers false and leaves
    // `ec` clear. False therefore covers both a file that was kept and a copy that failed.
    return fs::copy_file(from, to, fs::copy_options::skip_existing, ec) && !ec;
}

std::string TAdminPluginWorld::ShortDateFormat() {
    // The format of the system's locale, not of the application's default one, as a Qt pattern
    // such as "yyyy/M/d".
    return QLocale::system().dateFormat(QLocale::ShortFormat).toStdString();
}

void TAdminPluginWorld::EndProcess(int code) { hostlib::requestExit(code); }

int64_t TAdminPluginWorld::TickCount() {
    // The clock's starting point is arbitrary, so only differences between two calls mean
    // anything; changing the system time does not disturb them.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Goes through hostlib and not through a UI service, since InitServiceLib uses it while the
// layout's service library may not be loaded yet.
void TAdminPluginWorld::InfoMsgBox(std::string_view text) { hostlib::InfoMsgBox(text, 0); }

void TAdminPluginWorld::ShowMessage(std::string_view text) {
    HostUIService()->ShowMessage(text, "", svclib::mkInfo);
}

void TAdminPluginWorld::SplashStatus(std::string_view text) { hostlib::SplashStatus(text); }
void TAdminPluginWorld::CloseSplash() { hostlib::CloseSplash(); }
void TAdminPluginWorld::Enter(std::string_view name) { framework::DebugEnter(name); }
void TAdminPluginWorld::Leave(std::string_view name) { framework::DebugLeave(name); }
void TAdminPluginWorld::Log(std::string_view text) { framework::DebugWriteLog(text); }
void TAdminPluginWorld::LogError(std::string_view text) { framework::DebugLogError(text); }
// Lands in the same error log as LogError, so failures of InitServiceLib are found there.
void TAdminPluginWorld::DebugOutput(std::string_view text) { framework::DebugLogError(text); }

}  // namespace adminview
