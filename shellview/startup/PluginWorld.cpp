/*
 * Carries the start-up steps and the frame actions into the running host by forwarding them to the
 * service factory, the company manager, the global variables, the platform manager and hostlib.
 * The start-up half depends on order: InitServiceLib starts the factory, whose configuration and
 * profile come next, and the company manager is used after that. CreateViews then fills the
 * company manager's slots with objects and callbacks of this plug-in, and ReleaseViews empties
 * them again. The frame half keeps one piece of state, the company picked by SelectCompany, until
 * LoginChosenCompany uses it or ClosePages drops it.
 */
#include "shellview/startup/PluginWorld.h"

#include <filesystem>
#include <memory>
#include <vector>

#include <QDesktopServices>
#include <QUrl>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_Exports.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "host/InstallLayout.h"
#include "hostlib/HostLib.h"
#include "shellview/company/CompanyMgrServices.h"
#include "shellview/company/f_FrmCompanyMgrView.h"
#include "shellview/company/f_SetBMBH.h"
#include "shellview/home/HomeWorld.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "viewlib/baseforms/SelectCA.h"
#include "viewlib/settings/SettingsEnv.h"
#include "viewlib/settings/f_FrmSbmm.h"
#include "viewlib/controls/CaDialogs.h"
#include "shellview/login/EntryViews.h"
#include "shellview/registration/RegisteServices.h"
#include "shellview/registration/f_FrmRegisterCompany.h"
#include "viewlib/baseforms/FrameMessaging.h"
#include "shellview/transfer/f_DataBaseTransfer.h"
#include "svclib/IServiceConfig.h"
#include "svclib/IUIService.h"
#include "winapi/Module.h"
#include "winapi/Process.h"

namespace shellview {

namespace {

constexpr const char* AuxiliaryProgram = "secUlv.exe";
// Used twice: handed to the accessor, and given back as the message of ExecuteDBUpgrade and
// SystemLogin when there is no manager.
constexpr const char* CompanyManagerFailure = "创建代扣代缴系统管理接口失败！";

// The result can be empty, so each caller tests it before use. The reference is fetched anew for
// every operation and not kept in a field, so neither world holds the company manager between
// calls.
rtl::Ref<admincore::IDKDJCompanyManager> GetDUDICompanyManager() {
    return framework::AccessService<admincore::IDKDJCompanyManager,
                                    framework::TAccessorKind::Guarded>(CompanyManagerFailure,
                                                                       "[DUDICompanyManager]");
}

// The configuration is a second interface of the factory object, reached by a query. It can come
// back empty, which LoadServiceConfig reports as a failure and SelectProfile passes over.
rtl::Ref<svclib::IServiceConfig> FactoryConfig() {
    return rtl::Query<svclib::IServiceConfig>(framework::GetServiceFactory().Get());
}

}  // namespace

bool TPluginWorld::InitServiceLib() {
    winapi::TLibrary& library = FServiceLibrary;
    // A repeated call ends here, so the factory's start function is not run a second time on a
    // loaded library.
    if (library.Loaded()) return true;
    // The installation's own service library, the one the host started: the path comes from the
    // installation layout, never from outside input.
    const std::string root = hostlib::GetAppPath();
    // The empty root is ruled out before the path is joined: without a folder in front, the entry
    // name alone would no longer point into the installation.
    if (root.empty() || !library.Load(std::filesystem::path(root) / host::ServiceLibraryEntry)) {
        LogError("[InitServiceLib]" + library.LastError());
        return false;
    }
    using TInit = bool (*)(char*);
    // The export is found by its name and cast to TInit without any check by the compiler, so
    // TInit must match the library's real signature: one writable character buffer in, a bool out.
    auto init = library.Proc<TInit>("InitServiceFactory");
    if (!init) {
        LogError("[InitServiceLib]" + library.LastError());
        // Unloading makes Loaded() false again. A later call then retries the whole load instead
        // of returning true at the top with no factory started.
        library.Unload();
        return false;
    }
    // The export takes a non-const char*, so the product code goes into a zero-filled buffer of
    // StartBufferSize bytes and the constant itself is never exposed to writing.
    std::vector<char> buffer(StartBufferSize, '\0');
    framework::CopyToBuffer(ProductCode, buffer.data(), StartBufferSize);
    return init(buffer.data());
}

std::string TPluginWorld::ModuleFolder() {
    // The address of this object tells which module it lies in. It has to be static: a local on
    // the stack belongs to no module's image, and the lookup would not find the plug-in.
    static const int marker = 0;
    const std::filesystem::path self = winapi::ModulePathOf(&marker);
    // The closing "/" is part of the contract, since RunInitSubApp appends the file name directly:
    // a plug-in at /opt/app/x.so gives "/opt/app/", then "/opt/app/ServiceConfig.app".
    return self.parent_path().string() + "/";
}

bool TPluginWorld::LoadServiceConfig(const std::string& path) {
    auto config = FactoryConfig();
    return config && config->LoadConfigFile(path, 0);
}

std::string TPluginWorld::FactoryLastError() {
    auto factory = framework::GetServiceFactory();
    return factory ? factory->GetLastError() : std::string();
}

void TPluginWorld::SelectProfile(std::string_view name) {
    if (auto config = FactoryConfig()) config->SelectProfile(name);
}

// The message is written on failure alone and left as it was on success. It holds either the fixed
// text for a missing manager or the manager's own error text.
bool TPluginWorld::ExecuteDBUpgrade(std::string& message) {
    auto manager = GetDUDICompanyManager();
    if (!manager) {
        message = CompanyManagerFailure;
        return false;
    }
    if (manager->ExecuteDBUpgrade()) return true;
    message = manager->GetErrorInfo()->GetErrorMsg();
    return false;
}

void TPluginWorld::PlatformNotify() { framework::GetPlatformManager()->PlatformNotify(); }

std::string TPluginWorld::CurrentSystemCode() {
    return framework::GetPlatformManager()->GetCurrentSystemCode();
}

// The old child is stopped before anything is looked up. If the folder or the program turns out to
// be missing, the call therefore ends with no auxiliary process, not with the earlier one still
// running.
void TPluginWorld::RestartAuxiliary() {
    // Failures of the outside process are ignored.
    FAuxiliary.Stop();
    const std::string folder = hostlib::GetSubAppPath("M9");
    if (folder.empty()) return;
    const std::filesystem::path program = std::filesystem::path(folder) / AuxiliaryProgram;
    std::error_code ec;
    // With the error_code overload a path that cannot be examined counts as not installed and
    // throws nothing, so it cannot break off the start.
    if (std::filesystem::is_regular_file(program, ec)) FAuxiliary.Start(program);
}

void TPluginWorld::RunDataTransfer() {
    // The transfer from the older client decides itself whether it runs.
    transfer::DataTransfe();
}

bool TPluginWorld::IsLogInByMorvel() {
    return framework::GetGlobalVars()->GetSysConfig()->GetIsLogInByMorvel();
}

// Must run before SystemLogin, which works with the slots filled here. Whatever is set here needs
// its counterpart in ReleaseViews, or the company manager, the home page or a CA manager would
// keep pointing into this plug-in.
void TPluginWorld::CreateViews() {
    auto manager = GetDUDICompanyManager();
    if (!manager) return;
    // The login, registration and company windows join as their views are built; the company
    // manager runs its flow with the slots it has.
    login::InstallEntryViews(*manager);
    manager->SetRegisteView(rtl::MakeRef<registration::TRegisteViewIntf>(
        std::make_unique<registration::TRegisteServices>()));
    manager->SetMutilSelector(rtl::MakeRef<company::TCompanyMgrSelector>(
        std::make_unique<company::TCompanyMgrServices>()));
    // The callback captures this world by pointer, so it must be cleared before the world ends. A
    // temporary TStartup is enough, because OnLoginedEvent uses only the world reference and no
    // state from the earlier start.
    manager->SetOnLogined([this](std::string&) { return TStartup(*this).OnLoginedEvent(); });
    // The key's PIN is asked by this plug-in's dialog; the home page asks for a missing
    // department number with its own.
    if (auto ca = framework::SHCAManager()) viewlib::RegisterPinViewer(*ca);
    // The declaration password's token is asked for while a request is sealed.
    if (auto ca = framework::GlobalVarsCAManager())
        shellview::settings::AttachSbmmStep(*ca, shellview::settings::CommonSettingsEnv());
    home::SetShowSetBMBH([] { company::ShowSetBMBH(); });
}

// Undoes CreateViews slot by slot. It has to run while the plug-in is still loaded, because
// letting go of the views and callbacks can run their destructors, whose code is here.
void TPluginWorld::ReleaseViews() {
    auto manager = GetDUDICompanyManager();
    if (!manager) return;
    login::FreeEntryViews(*manager);
    manager->SetRegisteView(nullptr);
    manager->SetMutilSelector(nullptr);
    // The callback's code lives in this plug-in too: a later entry plug-in replaces it.
    manager->SetOnLogined(nullptr);
    home::SetShowSetBMBH(nullptr);
    if (auto ca = framework::SHCAManager()) viewlib::UnregisterPinViewer(*ca);
    if (auto ca = framework::GlobalVarsCAManager()) shellview::settings::DetachSbmmStep(*ca);
}

// An empty message on failure has a meaning of its own: RunExtraInit takes it as a login ended by
// the user and shows no box. Putting a default text in its place would change the reply to the
// host.
bool TPluginWorld::SystemLogin(std::string& message) {
    auto manager = GetDUDICompanyManager();
    if (!manager) {
        message = CompanyManagerFailure;
        return false;
    }
    // The local reference keeps the progress view alive while the manager works with the raw
    // pointer.
    auto progress = framework::GetUIService()->GetProgressView();
    if (manager->SystemLogin(progress.Get())) return true;
    message = manager->GetErrorInfo()->GetErrorMsg();
    return false;
}

// True makes RunExtraInit stop before any view is built or login tried. If the tool cannot be
// started the answer is false, and the normal login goes on.
bool TPluginWorld::CheckVersionSwitch() {
    auto client = framework::GetGlobalVars()->GetDUDIAppInfo();
    const std::string dudiPath = client->GetDUDIPath();
    const TVersionSwitch pending = ReadVersionSwitch(client->GetPath(), dudiPath);
    if (!pending.IniExists) return false;
    Log("启动2.1升级切换工具");
    // The INI alone is not enough. With both files present and a recorded ShiftFinishDUDI of "1",
    // ShouldStart compares "1" with "0" and the tool stays off.
    if (!pending.ShouldStart()) return false;
    // The INI's value is one argument of the tool from the installation: no shell reads it.
    return winapi::StartProgramDetached(std::filesystem::path(dudiPath) / "Pivlan.exe",
                                        {pending.Args});
}

// A handle of 0 stands for no main view, and the message is then dropped. Posting does not wait
// for the window to handle it.
void TPluginWorld::PostToMainView(uint32_t msg) {
    const uint32_t view = framework::GetGlobalVars()->GetDUDIAppInfo()->GetMainViewHandle();
    if (view != 0) hostlib::PostMessageTo(static_cast<hostlib::THandle>(view), msg, 0, 0);
}

// Goes through hostlib and not the UI service, so RunInitSubApp can report a failure at a point
// where the services are not up yet. ShowMessage below needs them.
void TPluginWorld::InfoMsgBox(std::string_view text) { hostlib::InfoMsgBox(text, 0); }

void TPluginWorld::ShowMessage(std::string_view text) {
    framework::GetUIService()->ShowMessage(text, "", svclib::mkInfo);
}

void TPluginWorld::SplashStatus(std::string_view text) { hostlib::SplashStatus(text); }
void TPluginWorld::CloseSplash() { hostlib::CloseSplash(); }
void TPluginWorld::Enter(std::string_view name) { framework::DebugEnter(name); }
void TPluginWorld::Leave(std::string_view name) { framework::DebugLeave(name); }
void TPluginWorld::Log(std::string_view text) { framework::DebugWriteLog(text); }
void TPluginWorld::LogError(std::string_view text) { framework::DebugLogError(text); }

// --- the frame actions' world

namespace {

rtl::Ref<framework::ISubAppInfo> Client() { return framework::GetGlobalVars()->GetDUDIAppInfo(); }

// Empty when no company is current; JJLX and KJYWRBM then answer with an empty string.
rtl::Ref<framework::IKjywrInfo> CurrentCompany() {
    return framework::GetGlobalVars()->GetKjywrInfo();
}

// The user manual on the maker's download server, unless the system configuration names
// another address.
constexpr const char* DefaultManualUrl =
    "https://download.kelmora.com/uploads/Tavrelin用户操作手册.doc";

}  // namespace

std::string TPluginFrameWorld::JJLX() {
    auto company = CurrentCompany();
    return company ? company->GetJJLX() : std::string();
}

std::string TPluginFrameWorld::KJYWRBM() {
    auto company = CurrentCompany();
    return company ? company->GetKJYWRBM() : std::string();
}

std::string TPluginFrameWorld::ClientPath() { return Client()->GetPath(); }
std::string TPluginFrameWorld::ClientCode() { return Client()->GetCode(); }
std::string TPluginFrameWorld::AppFolder() { return hostlib::GetAppPath(); }

std::string TPluginFrameWorld::InstallRoot() {
    return framework::GetPlatformManager()->GetInstallRoot();
}

std::string TPluginFrameWorld::RegionCode() {
    return framework::GetPlatformManager()->GetCurrentXZQHDM();
}

std::string TPluginFrameWorld::AppVerTypeCode() { return hostlib::ktAppVerTypeCode(); }

// A missing program is logged by its file name and refused before any process is created.
bool TPluginFrameWorld::StartProgram(const std::filesystem::path& program,
                                     const std::vector<std::string>& args,
                                     const std::filesystem::path&) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(program, ec)) {
        Log("[StartProgram]未安装：" + program.filename().string());
        return false;
    }
    // Runs in the program's own folder.
    return winapi::StartProgramDetached(program, args);
}

bool TPluginFrameWorld::SetCustomNavMenuStyle(const std::string& navCode,
                                              const std::string& params) {
    return CallHostSetCustomNavMenuStyle(navCode, params);
}

bool TPluginFrameWorld::SwitchSubApp(const std::string& code, const std::string& taxNumber) {
    return framework::GetPlatformManager()->SwitchSubApp(code, taxNumber);
}

void TPluginFrameWorld::SendFrameCopyData(uintptr_t code, const std::string& text) {
    SendMainFrameCopyData(code, text);
}

std::string TPluginFrameWorld::ManualUrl() {
    return Client()->ReadSysConfigIni("Help", "ManualUrl", DefaultManualUrl);
}

bool TPluginFrameWorld::OpenUrl(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

// The selector is there only between CreateViews and ReleaseViews, so a frame action can ask here
// before it offers the choice.
bool TPluginFrameWorld::CompanySelectorReady() {
    auto manager = GetDUDICompanyManager();
    return manager && manager->GetMutilSelector();
}

// Wipes the error text left by an earlier operation, so that a later CompanyErrorMessage does not
// return it as if it were new.
void TPluginFrameWorld::ClearCompanyError() {
    if (auto manager = GetDUDICompanyManager()) manager->GetErrorInfo()->Clear();
}

bool TPluginFrameWorld::SelectCompany() {
    // The earlier choice is dropped first. A cancelled selection, or a return on the next check,
    // then cannot leave an old company behind for LoginChosenCompany.
    FChosen = nullptr;
    auto manager = GetDUDICompanyManager();
    if (!manager || !manager->GetMutilSelector()) return false;
    auto companies = manager->GetValidCompanies();
    // The selector reports its choice by filling FChosen; if it is still empty afterwards, nothing
    // was chosen and the method returns false.
    manager->GetMutilSelector()->Select(companies.Get(), FChosen);
    return bool(FChosen);
}

// Needs a successful SelectCompany before it and uses the choice up: whether the login works or
// not, a second call returns false until a company is selected again.
bool TPluginFrameWorld::LoginChosenCompany() {
    auto manager = GetDUDICompanyManager();
    if (!manager || !FChosen) return false;
    auto progress = framework::GetUIService()->GetProgressView();
    // The company belongs to the company manager's plug-in: no reference outlives the login.
    const rtl::Ref<framework::IKjywrInfo> chosen = std::move(FChosen);
    // Empties the field explicitly, so the result does not depend on what the move leaves behind.
    FChosen = nullptr;
    return manager->Login(chosen.Get(), progress.Get());
}

// True keeps FChosen for the login that follows.
bool TPluginFrameWorld::ClosePages() {
    if (hostlib::CloseALLOtherForm()) return true;
    // No login follows: the chosen company goes back to its plug-in now.
    FChosen = nullptr;
    return false;
}

void TPluginFrameWorld::CheckCertType() { forms::CheckCertTypeSetting(); }

std::string TPluginFrameWorld::CompanyErrorMessage() {
    auto manager = GetDUDICompanyManager();
    return manager ? manager->GetErrorInfo()->GetErrorMsg() : std::string();
}

void TPluginFrameWorld::ShowMessage(const std::string& text) {
    framework::GetUIService()->ShowMessage(text, "", svclib::mkInfo);
}

void TPluginFrameWorld::Log(const std::string& text) { framework::DebugWriteLog(text); }
void TPluginFrameWorld::LogError(const std::string& text) { framework::DebugLogError(text); }

}  // namespace shellview
