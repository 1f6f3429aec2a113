#include "adminview/mainview/MainViewPluginWorld.h"

#include <filesystem>

#include "admincore/api/f_MenuMgrIntf.h"
#include "adminview/mainview/AddWSBPluginWorld.h"
#include "adminview/mainview/NoticeDlgs.h"
#include "adminview/mainview/UpgradePluginWorld.h"
#include "adminview/startup/AdminWorld.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "hostlib/HostLib.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "viewlib/cells/f_MainViewCell.h"
#include "viewlib/views/KTDKDJHint.h"
#include "winapi/Process.h"

#include <QDesktopServices>
#include <QUrl>

namespace adminview {

namespace fs = std::filesystem;

namespace {

using framework::AccessService;
using framework::TAccessorKind;

}  // namespace

rtl::Ref<zedur::ISBInfo> TMainViewPluginWorld::SBInfo() {
    return AccessService<zedur::ISBInfo, TAccessorKind::Plain>("创建属期信息接口失败！");
}

rtl::Ref<zedur::IDatabaseAccessService> TMainViewPluginWorld::DeclareData() {
    return AccessService<zedur::IDatabaseAccessService, TAccessorKind::Plain>(
        "创建申报数据访问接口失败！");
}

rtl::Ref<zedur::IZedurCodeDict> TMainViewPluginWorld::CodeDict() {
    // The layout registers its dictionary under the code dictionary's GUID.
    auto dict = rtl::Query<zedur::IZedurCodeDict>(
        framework::GetServiceFactory()->GetService(codedict::ICodeDictService::IID).Get());
    if (!dict) throw rtl::Exception("创建代码字典接口失败！");
    return dict;
}

rtl::Ref<zedur::IDKDJManager> TMainViewPluginWorld::Manager() {
    return AccessService<zedur::IDKDJManager, TAccessorKind::Plain>(
        "创建打扣代缴系统管理接口失败！");
}

rtl::Ref<zedur::IReportManageService> TMainViewPluginWorld::ReportManage() {
    return AccessService<zedur::IReportManageService, TAccessorKind::Plain>(
        "创建报表管理接口失败！");
}

rtl::Ref<zedur::IRDCJManager> TMainViewPluginWorld::HotSpot() {
    return AccessService<zedur::IRDCJManager, TAccessorKind::Plain>("创建热点采集管理接口失败！");
}

rtl::Ref<dbgate::IDBMechanism> TMainViewPluginWorld::MainConnection() {
    return AccessService<zedur::IZedurMainData, TAccessorKind::Plain>("创建全局访问接口失败！")
        ->MainConnection();
}

bool TMainViewPluginWorld::Agent(zedur::TZedurAgent& agent) {
    return AccessService<zedur::IZedurMainData, TAccessorKind::Plain>("创建全局访问接口失败！")
        ->CurrentAgent(agent);
}

rtl::Ref<svclib::IBaseFuncs> TMainViewPluginWorld::BaseFuncs() { return framework::GetBaseFuncs(); }

std::string TMainViewPluginWorld::SysConfig(std::string_view key) {
    return rtl::TIniFile(FFolder + "SysConfig.ini").ReadString("SysConfig", key, "");
}

std::string TMainViewPluginWorld::UserConfig(std::string_view section, std::string_view key,
                                             std::string_view defaultValue) {
    return rtl::TIniFile(FFolder + "UserConfig.ini").ReadString(section, key, defaultValue);
}

bool TMainViewPluginWorld::WriteUserConfig(std::string_view section, std::string_view key,
                                           std::string_view value) {
    try {
        rtl::TIniFile file(FFolder + "UserConfig.ini");
        file.WriteString(section, key, value);
        file.UpdateFile();
        return true;
    } catch (const std::exception& e) {
        Log(std::string("[WriteUserConfig]") + e.what());
        return false;
    }
}

bool TMainViewPluginWorld::NewLayoutInstalled() {
    std::error_code ec;
    return fs::is_regular_file(
        fs::path(HostPlatform()->GetInstallRoot()) / "AppComs/Main/UlvKHDAppComs.app", ec);
}

std::string TMainViewPluginWorld::RegionCode() { return HostPlatform()->GetCurrentXZQHDM(); }
std::string TMainViewPluginWorld::SubAppCode() { return HostPlatform()->GetCurrentSubAppCode(); }

bool TMainViewPluginWorld::OpenFunction(std::string_view code, std::string& params) {
    return HostPlatform()->OpenFunction(0, code, params);
}

bool TMainViewPluginWorld::SwitchSubApp(std::string_view code) {
    return HostPlatform()->SwitchSubApp(code, hostlib::GetCompanyInfoVO().Code);
}

void TMainViewPluginWorld::AfterNumberMixUp(std::string_view wysbh) {
    HostPlatform()->AfterNumberMixUp(wysbh);
}

int64_t TMainViewPluginWorld::AppHandle() { return framework::GetAppHandle(); }

void TMainViewPluginWorld::SetMenu101_02_01_15Visible(bool visible) {
    // The layout's world may hold no menu manager: the menu then stays as the host shows it.
    auto menus = AccessService<admincore::IMenuManager, TAccessorKind::Guarded>(
        "创建菜单管理接口失败！", "[MenuMgr]");
    if (!menus) return;
    try {
        const std::string code = menus->GetFuncCode_101_02_01_15_00();
        visible ? menus->ShowMenu(code) : menus->HideMenu(code);
    } catch (const std::exception& e) {
        Log(std::string("[MenuMgr]") + e.what());
    }
}

void TMainViewPluginWorld::ShowMessage(std::string_view text) {
    HostUIService()->ShowMessage(text, "", svclib::mkInfo);
}

bool TMainViewPluginWorld::Ask(std::string_view text) {
    return HostUIService()->Confirm(text, "") == svclib::mrYes;
}

int TMainViewPluginWorld::ShowResultWindow(std::string_view fileOrText, std::string_view buttons,
                                           std::string_view title) {
    return HostUIService()->ShowResultWindow(fileOrText, buttons, title);
}

bool TMainViewPluginWorld::ShowAddWSBDialog(std::string_view sdyf) {
    return ShowAddWSBInLayout(FFolder, sdyf);
}

void TMainViewPluginWorld::UseCustomHint(bool enable) { shellview::forms::UseCustomHint(enable); }

rtl::Ref<svclib::IProgressView> TMainViewPluginWorld::ProgressView() {
    return HostUIService()->GetProgressView();
}

void TMainViewPluginWorld::DeleteFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

void TMainViewPluginWorld::BindCells() {
    shellview::home::TCellEnv env;
    env.SubAppCode = [this] { return SubAppCode(); };
    env.OpenFunction = [this](const std::string& code) {
        std::string params;
        if (OpenFunction(code, params)) return true;
        Log("[TFlowGridCell.OpenFunction]" + code + " " + params);
        return false;
    };
    auto menus = [] {
        return AccessService<admincore::IMenuManager, TAccessorKind::Guarded>(
            "创建菜单管理接口失败！", "[MenuMgr]");
    };
    env.MenuFuncCode = [menus](const std::string& groups) {
        auto m = menus();
        return m ? m->GetFullFuncCode(groups) : std::string();
    };
    env.MenuListHas = [menus](const std::string& code) {
        auto m = menus();
        return m && m->GetShowMenus().IndexOf(code) >= 0;
    };
    env.Ask = [this](const std::string& text) { return Ask(text); };
    env.SwitchLayout = [this](const std::string& code) { return SwitchSubApp(code); };
    env.Enter = [](const std::string& name) { framework::DebugEnter(name); };
    env.Leave = [](const std::string& name) { framework::DebugLeave(name); };
    env.LogError = [](const std::string& text) { framework::DebugLogError(text); };
    shellview::home::SetCellEnv(std::move(env));
}

void TMainViewPluginWorld::CloseSplash() { hostlib::CloseSplash(); }
void TMainViewPluginWorld::SetSplashStatus(std::string_view text) { hostlib::SplashStatus(text); }
std::string TMainViewPluginWorld::CurFuncCode() { return hostlib::GetCurFuncCode(); }
void TMainViewPluginWorld::CloseOtherForms() { hostlib::CloseALLOtherForm(); }
void TMainViewPluginWorld::RequestExit() { hostlib::requestExit(0); }

bool TMainViewPluginWorld::OpenUrl(std::string_view url) {
    const QUrl address(QString::fromStdString(std::string(url)));
    if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(address);
}

rtl::TDateTime TMainViewPluginWorld::Now() { return rtl::Now(); }

bool TMainViewPluginWorld::StartMindle(const std::vector<std::string>& args) {
    // Only the installation's own copy is started, never through a shell.
    const fs::path tool = fs::path(HostPlatform()->GetInstallRoot()) / "APP/IITHarvk/Mindle";
    std::error_code ec;
    if (!fs::is_regular_file(tool, ec)) {
        Log("[Tfrm_MainViewer.CheckStartMindle] Not Exists：" + tool.string());
        return false;
    }
    return winapi::StartProgramDetached(tool, args);
}

void TMainViewPluginWorld::CheckUpgrade() { CheckUpgradeYKYJInLayout(); }

TCertificateNotice& TMainViewPluginWorld::Certificate() {
    if (!FCertificate) {
        TCertificateNoticeEnv env;
        // The key was checked at the host's login: its manager is the host's.
        env.Keys = [] {
            return rtl::Query<framework::ISHCAManager>(
                HostWorldService(framework::ISHCAManager::IID).Get());
        };
        env.Show = [folder = FFolder](const QString& day) {
            ShowSHCAOverdue(day, ReadCAVendorLinks(folder + "SysConfig.ini"));
        };
        env.Log = [this](std::string_view text) { Log(text); };
        FCertificate.emplace(std::move(env));
    }
    return *FCertificate;
}

bool TMainViewPluginWorld::IdentityCheckPassed() { return Certificate().IdentityCheckPassed(); }
bool TMainViewPluginWorld::CertificateExpired() { return Certificate().CertificateExpired(); }
void TMainViewPluginWorld::ShowCertificateOverdue() { Certificate().ShowOverdue(); }

void TMainViewPluginWorld::Enter(std::string_view name) { framework::DebugEnter(name); }
void TMainViewPluginWorld::Leave(std::string_view name) { framework::DebugLeave(name); }
void TMainViewPluginWorld::Log(std::string_view text) { framework::DebugWriteLog(text); }

}  // namespace adminview
