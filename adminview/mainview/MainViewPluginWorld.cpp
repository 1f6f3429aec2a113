/*
 * Answers the main window's questions and requests from the running host: settings come from ini
 * files in FFolder, the layout's own services through AccessService, the managers of other
 * plug-ins through the host's world, and the rest from the platform. Services are fetched anew on
 * each call; only the certificate notice is kept. A host manager that is not there is logged and
 * answered with a neutral value such as 0, false or an empty text. BindCells hands the function
 * cells callbacks into this object, so it has to run before they are built and the object must
 * outlive their use.
 */
#include "adminview/mainview/MainViewPluginWorld.h"

#include <filesystem>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "admincore/api/f_MenuMgrIntf.h"
#include "admincore/api/f_OnlineHelpMgrIntf.h"
#include "adminview/mainview/MainViewCells.h"
#include "adminview/mainview/MainViewStart.h"
#include "adminview/mainview/AddWSBPluginWorld.h"
#include "adminview/mainview/NoticeDlgs.h"
#include "adminview/mainview/UpgradePluginWorld.h"
#include "adminview/startup/AdminWorld.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "hostlib/ParamString.h"
#include "outside/zedur/IHealthScanManager.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "viewlib/baseforms/FrameMessaging.h"
#include "viewlib/baseforms/JSTip.h"
#include "viewlib/baseforms/SelectCA.h"
#include "viewlib/views/RunningMarks.h"
#include "hostlib/HostLib.h"
#include "hostlib/HostMessages.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "viewlib/cells/f_MainViewCell.h"
#include "viewlib/views/KTDKDJHint.h"
#include "viewlib/views/f_ChannelRules.h"
#include "winapi/Process.h"

#include <QDesktopServices>
#include <QUrl>

namespace adminview {

namespace fs = std::filesystem;

namespace {

using framework::AccessService;
using framework::TAccessorKind;

// A service of the host's world; empty, and logged, when no loaded plug-in provides it.
// `create`: one the host's world can make but has not made yet is made there.
template <class T>
rtl::Ref<T> FromHost(const char* what, bool create = false) {
    // The result can be empty, so callers test it before use; `what` is only the name put into the
    // log.
    auto service = rtl::Query<T>(HostWorldService(T::IID, create).Get());
    if (!service) framework::DebugWriteLog(std::string("[Tfrm_MainViewer]主程序中没有") + what + "。");
    return service;
}

rtl::Ref<admincore::IMenuManager> HostMenus() {
    return FromHost<admincore::IMenuManager>("菜单管理");
}

rtl::Ref<payeecore::ITaxNsrManager> HostPersons() {
    return FromHost<payeecore::ITaxNsrManager>("人员管理");
}

// Shows or hides one menu of the host; the menu stays as the host shows it without a manager.
void SetMenuVisible(std::string (admincore::IMenuManager::*code)(), bool visible) {
    auto menus = HostMenus();
    if (!menus) return;
    // The getter for the code runs inside the try as well, so a failure to name the menu is logged
    // like a failure to show or hide it, and the caller goes on.
    try {
        const std::string function = ((*menus).*code)();
        visible ? menus->ShowMenu(function) : menus->HideMenu(function);
    } catch (const std::exception& e) {
        framework::DebugWriteLog(std::string("[MenuMgr]") + e.what());
    }
}

}  // namespace

// Services fetched as Plain are used in this class without a test for empty, those fetched as
// Guarded are tested first. Changing the kind of one means changing its callers too.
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
    // A missing dictionary is an exception here and not an empty reference, so callers may use the
    // result directly.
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

// `agent` may be read only after true; the certificate type functions below use its Code as a
// section name of UserConfig.ini.
bool TMainViewPluginWorld::Agent(zedur::TZedurAgent& agent) {
    return AccessService<zedur::IZedurMainData, TAccessorKind::Plain>("创建全局访问接口失败！")
        ->CurrentAgent(agent);
}

rtl::Ref<svclib::IBaseFuncs> TMainViewPluginWorld::BaseFuncs() { return framework::GetBaseFuncs(); }

// The file is opened on each call, so a changed setting counts from the next call on. FFolder is
// joined without a separator and therefore has to end with one. A missing key reads as an empty
// text.
std::string TMainViewPluginWorld::SysConfig(std::string_view key) {
    return rtl::TIniFile(FFolder + "SysConfig.ini").ReadString("SysConfig", key, "");
}

std::string TMainViewPluginWorld::UserConfig(std::string_view section, std::string_view key,
                                             std::string_view defaultValue) {
    return rtl::TIniFile(FFolder + "UserConfig.ini").ReadString(section, key, defaultValue);
}

// Saving is part of the try, so a file that cannot be written also gives false and a log entry
// instead of an exception.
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
    // The same rule as the layout's switch channel: the current layout's folder is installed.
    return viewlib::SubAppFolderExists(HostPlatform()->GetInstallRoot(), "UlvKHD");
}

std::string TMainViewPluginWorld::RegionCode() { return HostPlatform()->GetCurrentXZQHDM(); }
std::string TMainViewPluginWorld::SubAppCode() { return HostPlatform()->GetCurrentSubAppCode(); }

// `params` goes both ways: after a refusal BindCells reads the host's reason from it.
bool TMainViewPluginWorld::OpenFunction(std::string_view code, std::string& params) {
    return HostPlatform()->OpenFunction(0, code, params);
}

// The code of the current company goes along with the request to switch.
bool TMainViewPluginWorld::SwitchSubApp(std::string_view code) {
    return HostPlatform()->SwitchSubApp(code, hostlib::GetCompanyInfoVO().Code);
}

void TMainViewPluginWorld::AfterNumberMixUp(std::string_view wysbh) {
    HostPlatform()->AfterNumberMixUp(wysbh);
}

int64_t TMainViewPluginWorld::AppHandle() { return framework::GetAppHandle(); }

void TMainViewPluginWorld::SetMenu101_02_01_15Visible(bool visible) {
    SetMenuVisible(&admincore::IMenuManager::GetFuncCode_101_02_01_15_00, visible);
}

void TMainViewPluginWorld::SetMenu101_02_05_02Visible(bool visible) {
    SetMenuVisible(&admincore::IMenuManager::GetFuncCode_101_02_05_02_00, visible);
}

// -1 stands for a missing menu manager.
int TMainViewPluginWorld::SetMenusState() {
    auto menus = HostMenus();
    return menus ? menus->SetMenusState("00") : -1;
}

void TMainViewPluginWorld::RefreshReportFillMode() {
    if (auto modes = AccessService<zedur::IReportFillModeManager, TAccessorKind::Guarded>(
            "创建填报方式管理接口失败！", "[ReportFillModeMgr]"))
        modes->Refresh();
}

// Lets the caller tell a missing key from an empty one by choosing the default, which SysConfig
// cannot do.
std::string TMainViewPluginWorld::SysConfigOr(std::string_view key, std::string_view defaultValue) {
    return rtl::TIniFile(FFolder + "SysConfig.ini").ReadString("SysConfig", key, defaultValue);
}

void TMainViewPluginWorld::SetMainViewHandle(const QWidget& window) {
    // The window is searched by its object name, so that name must be set before this call. A
    // negative handle means not found, and the handle stored earlier then stays.
    const hostlib::THandle handle = hostlib::FindWindowByClass(window.objectName().toStdString());
    if (handle >= 0) LayoutVars()->SetMainViewHandle(handle);
}

void TMainViewPluginWorld::SignalRunning() { shellview::SetNamedEvent(shellview::RunEventName); }

void TMainViewPluginWorld::WritePID() {
    // A failure to write the process entry is only logged, so it does not stop the start of the
    // window.
    try {
        shellview::WriteRunningPID(shellview::DkdjInfoFile(), RunningVersion);
    } catch (const std::exception& e) {
        Log(std::string("[Tfrm_MainViewer.WritePID]") + e.what());
    }
}

std::string TMainViewPluginWorld::CertType() {
    auto ca = FromHost<framework::ICAManager>("证书管理");
    return ca ? ca->GetCryptType() : std::string();
}

// The type is recorded twice: at the platform for the sub-application, and in UserConfig.ini under
// the current agent's code, where CheckCertTypeSetting reads it back. Without a current agent only
// the first record is made.
void TMainViewPluginWorld::SetSubAppCertType(std::string_view type) {
    HostPlatform()->SetSubAppCryptType(SubAppCode(), type);
    zedur::TZedurAgent agent;
    if (Agent(agent)) WriteUserConfig(agent.Code, "cryptType", type);
}

void TMainViewPluginWorld::CheckCertTypeSetting() {
    // The layout's own list of certificate types; without one there is nothing to choose.
    std::error_code ec;
    // With the error code argument, a missing or unreadable path answers false instead of
    // throwing.
    if (!fs::is_regular_file(fs::path(FFolder) / shellview::forms::CryptConfigEntry, ec)) {
        Log("Tfrm_MainViewer.CheckCertTypeSetting 早期版面没有证书类型配置，无需选择证书类型。");
        return;
    }
    shellview::forms::TCertTypeEnv env;
    env.ClientPath = [this] { return FFolder; };
    env.SubAppCode = [this] { return SubAppCode(); };
    env.SetSubAppCryptType = [](const std::string& subApp, const std::string& type) {
        HostPlatform()->SetSubAppCryptType(subApp, type);
    };
    env.CurrentCryptType = [this] { return CertType(); };
    // Reads the same section and key that SetSubAppCertType writes; the two must stay alike, or
    // the recorded choice is not found again. Without a current agent nothing counts as recorded.
    env.RecordedCryptType = [this] {
        zedur::TZedurAgent agent;
        return Agent(agent) ? UserConfig(agent.Code, "cryptType", "") : std::string();
    };
    env.RegionCode = [this] { return RegionCode(); };
    env.UI = HostUIService();
    env.ShowJSTip = [] { shellview::forms::ShowJSTip(); };
    shellview::forms::CheckCertTypeSetting(std::move(env));
}

void TMainViewPluginWorld::InitPersons() {
    auto persons = HostPersons();
    if (!persons) return;
    std::string message;
    // Init answers 0 for success; any other result is logged with the message it filled in, and
    // the caller is not told.
    if (persons->Init(message, ProgressView().Get()) != 0)
        Log("[Tfrm_MainViewer.InitPersons]" + message);
}

// The sum of two separate counts, so 12 and 3 give 15; without a person manager it is 0, the same
// as an empty register.
int TMainViewPluginWorld::PersonCount() {
    auto persons = HostPersons();
    return persons ? persons->GetCurSdyfNsrCount() + persons->GetCurSdyfFGYCount() : 0;
}

int TMainViewPluginWorld::HealthScanState() {
    auto scan = AccessService<zedur::IHealthScanManager, TAccessorKind::Guarded>(
        "创建健康扫描管理接口失败！", "[HealthScanManager]");
    if (!scan) return 0;
    // The scan has to come before the state is read, which makes each call of this method a new
    // scan and not a mere look at a stored value.
    scan->Scan(0);
    return scan->State();
}

std::string TMainViewPluginWorld::StartFunctionCode() {
    // The menu manager names no start function for the layout: its getter answers empty.
    auto menus = HostMenus();
    return menus ? menus->GetFuncCode_Empty() : std::string();
}

void TMainViewPluginWorld::RefreshFrameInfo() {
    auto companies = FromHost<admincore::IDKDJCompanyManager>("企业管理");
    auto globals = FromHost<framework::IGlobalVars>("全局变量");
    // Both managers are fetched before this test, so if both are missing both are logged. Without
    // a current company nothing is refreshed either.
    if (!companies || !globals) return;
    if (auto company = globals->GetKjywrInfo()) companies->RefreshCustomedFrameInfo(company.Get());
}

// 0 means either no entries or no manager; RiskPushUrl likewise answers with an empty text when
// the manager is missing.
int TMainViewPluginWorld::RiskPushCount() {
    auto risks = AccessService<zedur::IFXTSManager, TAccessorKind::Guarded>(
        "创建风险推送管理接口失败！", "[FXTSManager]");
    return risks ? static_cast<int>(risks->Entries().size()) : 0;
}

std::string TMainViewPluginWorld::RiskPushUrl() {
    auto risks = AccessService<zedur::IFXTSManager, TAccessorKind::Guarded>(
        "创建风险推送管理接口失败！", "[FXTSManager]");
    return risks ? risks->Address() : std::string();
}

std::vector<zedur::TKjywrEntry> TMainViewPluginWorld::Companies() {
    auto agents = AccessService<zedur::IKjywrInfoManager, TAccessorKind::Guarded>(
        "创建扣缴义务人管理接口失败！", "[KjywrInfoManager]");
    return agents ? agents->CompanyList() : std::vector<zedur::TKjywrEntry>();
}

std::string TMainViewPluginWorld::StartParameter(std::string_view name) {
    return HostPlatform()->GetStartParam(name);
}

std::string TMainViewPluginWorld::UserDataPath() { return LayoutVars()->UserDataPath(); }

// The second argument is not used. An address that OpenUrl refuses is only logged.
void TMainViewPluginWorld::OpenInHostBrowser(std::string_view url, std::string_view) {
    // The host has no browser of its own: the page opens in the desktop's, https only.
    if (!OpenUrl(url)) Log("[Tfrm_MainViewer.ShowFXTSPage]无法打开风险提示网页：" + std::string(url));
}

void TMainViewPluginWorld::SendEnableToFrame() {
    std::string params = "enable=1";
    shellview::SendInnerMessage(hostlib::CopyInnerEnable, params);
}

// The persons are released before they are initialised again, and a failure there is logged
// without holding up the rest: the reports are reset and the period information is reloaded all
// the same.
void TMainViewPluginWorld::ResetServices() {
    if (auto persons = HostPersons()) {
        persons->UnInit();
        std::string message;
        // No progress view is passed here, unlike in InitPersons.
        if (persons->Init(message, nullptr) != 0) Log("[Tfrm_MainViewer.Reset]" + message);
    }
    ReportManage()->Reset();
    SBInfo()->Reload();
}

void TMainViewPluginWorld::ShowHelps(std::string_view code) {
    if (auto helps = FromHost<admincore::IOnlineHelpManager>("在线帮助管理")) {
        std::string reference;
        helps->ShowOnlineHelps(code, reference);
    }
}

void TMainViewPluginWorld::ShowMessage(std::string_view text) {
    HostUIService()->ShowMessage(text, "", svclib::mkInfo);
}

bool TMainViewPluginWorld::Ask(std::string_view text) {
    // Only an explicit yes counts; any other way of ending the question is a no.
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
    // The error code is dropped on purpose of the call: a file that is already gone or cannot be
    // removed raises no exception.
    fs::remove(path, ec);
}

// Gives the cells their way to the host. The callbacks fetch the managers when they are called, so
// a manager that is loaded later is found, and several of them hold `this`.
void TMainViewPluginWorld::BindCells() {
    shellview::home::TCellEnv env;
    env.SubAppCode = [this] { return SubAppCode(); };
    // A cell the host cannot serve tells the user the host's reason.
    env.OpenFunction = [this](const std::string& code) {
        // Decided before the host is asked: a code ending in the person register's
        // "300-02-01-00-00" goes on, while one ending in the payment's "300-07-01-00-00" gets the
        // explanation and is not opened.
        if (!EarlierLayoutOffers(code)) {
            ShowMessage(NotOfferedInEarlierLayoutText);
            return false;
        }
        std::string params;
        if (OpenFunction(code, params)) return true;
        Log("[TFlowGridCell.OpenFunction]" + code + " " + params);
        // The full answer is always logged, but the user sees a message only if the host gave a
        // reason under this name.
        const std::string reason = shellview::GetParamValue(params, "ExecuteMsg");
        if (!reason.empty()) ShowMessage(reason);
        return false;
    };
    // An empty answer tells InitFunctionCells to skip this code and try its second one.
    env.MenuFuncCode = [](const std::string& groups) {
        auto m = HostMenus();
        return m ? m->GetFullFuncCode(groups) : std::string();
    };
    env.MenuListHas = [](const std::string& code) {
        auto m = HostMenus();
        // The index counts from 0, so the first menu in the list is a hit too.
        return m && m->GetShowMenus().IndexOf(code) >= 0;
    };
    // Without a person manager both counts are 0, as if there were nothing to warn about.
    env.RealNameFailedCount = [] {
        auto persons = HostPersons();
        return persons ? persons->GetCurSdyfRZBTGCount() : 0;
    };
    env.NotSubmittedCount = [] {
        auto persons = HostPersons();
        return persons ? persons->GetCurSdyfDBSCount() : 0;
    };
    env.Ask = [this](const std::string& text) { return Ask(text); };
    env.SwitchLayout = [this](const std::string& code) { return SwitchSubApp(code); };
    env.Enter = [](const std::string& name) { framework::DebugEnter(name); };
    env.Leave = [](const std::string& name) { framework::DebugLeave(name); };
    env.LogError = [](const std::string& text) { framework::DebugLogError(text); };
    // The environment is handed over only when complete, so no cell meets a half-filled one.
    shellview::home::SetCellEnv(std::move(env));
}

void TMainViewPluginWorld::CloseSplash() { hostlib::CloseSplash(); }
void TMainViewPluginWorld::SetSplashStatus(std::string_view text) { hostlib::SplashStatus(text); }
std::string TMainViewPluginWorld::CurFuncCode() { return hostlib::GetCurFuncCode(); }
void TMainViewPluginWorld::CloseOtherForms() { hostlib::CloseALLOtherForm(); }
void TMainViewPluginWorld::RequestExit() { hostlib::requestExit(0); }

// Refuses an address before the desktop is asked if it is malformed, has another scheme such as
// http or file, or names no host. QUrl keeps the scheme in lower case, so an upper-case HTTPS
// passes the comparison. After that the result is whether the desktop accepted the address.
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
    // A missing tool is an ordinary case: it is logged and answered with false, and no exception
    // leaves this check.
    if (!fs::is_regular_file(tool, ec)) {
        Log("[Tfrm_MainViewer.CheckStartMindle] Not Exists：" + tool.string());
        return false;
    }
    return winapi::StartProgramDetached(tool, args);
}

void TMainViewPluginWorld::CheckUpgrade() { CheckUpgradeYKYJInLayout(); }

// Made at the first call and kept for the life of this object, so the three certificate methods
// below work on the same instance. The returned reference is valid only as long as this object.
TCertificateNotice& TMainViewPluginWorld::Certificate() {
    if (!FCertificate) {
        TCertificateNoticeEnv env;
        // The key was checked at the host's login: its manager is the host's.
        env.Keys = [] {
            return rtl::Query<framework::ISHCAManager>(
                HostWorldService(framework::ISHCAManager::IID).Get());
        };
        // The folder is copied into the callback, and the vendor links are read from SysConfig.ini
        // each time the notice is shown.
        env.Show = [folder = FFolder](const QString& day) {
            ShowSHCAOverdue(day, ReadCAVendorLinks(folder + "SysConfig.ini"));
        };
        env.Log = [this](std::string_view text) { Log(text); };
        FCertificate.emplace(std::move(env));
    }
    return *FCertificate;
}

bool TMainViewPluginWorld::OperatorLoginEnabled() {
    // The operator logged in through the host: its record says whether the local login is on.
    auto operators = FromHost<admincore::ICZYManager>("操作员管理", true);
    return operators && operators->GetSFQY();
}

bool TMainViewPluginWorld::IdentityCheckPassed() { return Certificate().IdentityCheckPassed(); }
bool TMainViewPluginWorld::CertificateExpired() { return Certificate().CertificateExpired(); }
void TMainViewPluginWorld::ShowCertificateOverdue() { Certificate().ShowOverdue(); }

void TMainViewPluginWorld::Enter(std::string_view name) { framework::DebugEnter(name); }
void TMainViewPluginWorld::Leave(std::string_view name) { framework::DebugLeave(name); }
void TMainViewPluginWorld::Log(std::string_view text) { framework::DebugWriteLog(text); }

}  // namespace adminview
