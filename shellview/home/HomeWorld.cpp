/*
 * Answers the home page's questions and carries out its requests by passing them to the framework,
 * the host platform and the services. THomeWorld keeps no service between calls but asks for it
 * each time, so a change of company takes effect at the next call. Where a company, manager or
 * dictionary may be absent, the methods return a neutral value or do nothing. SetShowSetBMBH
 * stores the dialog that ShowSetBMBH runs later, and BindCellEnv gives the function cells the same
 * access through a set of callbacks.
 */
#include "shellview/home/HomeWorld.h"

#include <unistd.h>

#include <QDate>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "admincore/api/f_MenuMgrIntf.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "hostlib/HostLib.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/PluginOwned.h"
#include "viewlib/baseforms/SelectCA.h"
#include "viewlib/cells/f_MainViewCell.h"
#include "viewlib/views/RunningMarks.h"
#include "winapi/Process.h"
#include "winapi/TempDir.h"

namespace shellview::home {

namespace fs = std::filesystem;

namespace {

rtl::Ref<framework::IGlobalVars> Globals() { return framework::GetGlobalVars(); }
rtl::Ref<framework::ISubAppInfo> Client() { return Globals()->GetDUDIAppInfo(); }
// May be empty when there is no company, so the methods that read its fields test it first.
rtl::Ref<framework::IKjywrInfo> Company() { return Globals()->GetKjywrInfo(); }
rtl::Ref<host::IPlatformManager> Platform() { return framework::GetPlatformManager(); }

// Callers test the result before use, since the service may not be obtainable.
rtl::Ref<admincore::IMenuManager> MenuManager() {
    return framework::AccessService<admincore::IMenuManager, framework::TAccessorKind::Guarded>(
        "创建菜单管理接口失败！", "[MenuManager]");
}

rtl::Ref<admincore::IDKDJCompanyManager> CompanyManager() {
    return framework::AccessService<admincore::IDKDJCompanyManager,
                                    framework::TAccessorKind::Guarded>(
        "创建代扣代缴系统管理接口失败！", "[DUDICompanyManager]");
}

// The company windows' department-number dialog, from CreateViews to ReleaseViews.
std::function<void()>& SetBMBHDialog() {
    // A function-local static is built at first use and returned by reference, so SetShowSetBMBH
    // and ShowSetBMBH work on the same slot. It starts with no dialog.
    static rtl::TPluginOwned<std::function<void()>> show;
    return show.Get();
}

}  // namespace

// Passing an empty function removes the dialog; ShowSetBMBH then only writes a log line.
void SetShowSetBMBH(std::function<void()> show) { SetBMBHDialog() = std::move(show); }

std::string THomeWorld::SDYF() { return Globals()->GetSystemBusinessInfo()->GetSDYF(); }

bool THomeWorld::SwitchSDYF(const std::string& month) {
    return Globals()->GetSystemBusinessInfo()->SwitchSDYF(
        month, framework::GetUIService()->GetProgressView());
}

std::string THomeWorld::Today() {
    // Local time, as eight digits: 14 December 2026 gives "20261214", the form from which the page
    // rules cut the month and the name of the token file.
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
}

std::string THomeWorld::KJYWRBM() {
    auto company = Company();
    // Without a company the number is empty, and UserConfig and WriteUserConfig then pass an empty
    // section name.
    return company ? company->GetKJYWRBM() : std::string();
}

int THomeWorld::SBMS() {
    auto company = Company();
    // Zero differs from the 1 that MonthChosen tests for, so without a company the history message
    // is not shown.
    return company ? company->GetSBMS() : 0;
}

bool THomeWorld::BranchNeedsBMBH() {
    auto company = Company();
    // False without a company, so AfterShow does not ask for a department number that would have
    // no owner.
    return company && company->GetFBMSBBABZ() == 1 && company->GetBMBH().empty();
}

std::string THomeWorld::RegionCode() { return Platform()->GetCurrentXZQHDM(); }
std::string THomeWorld::XTZXKYNY() { return Globals()->GetSysConfig()->GetXTZXKYNY(); }

bool THomeWorld::ShowSDYFChangeMessage() {
    return Globals()->GetSysConfig()->GetShowSDYFChangeMessage();
}

bool THomeWorld::IsShowYHDDYSZ() { return Globals()->GetSysConfig()->GetIsShowYHDDYSZ(); }

std::string THomeWorld::UserConfig(const std::string& key, const std::string& def) {
    return Client()->ReadUserConfig(KJYWRBM(), key, def);
}

void THomeWorld::WriteUserConfig(const std::string& key, const std::string& value) {
    Client()->WriteUserConfig(KJYWRBM(), key, value);
}

std::string THomeWorld::SubAppCode() { return Client()->GetCode(); }
std::string THomeWorld::ClientPath() { return Client()->GetPath(); }
std::string THomeWorld::InstallRoot() { return Platform()->GetInstallRoot(); }
fs::path THomeWorld::TempFolder() { return fs::path(Client()->GetTempPath()); }
fs::path THomeWorld::PrivateTempFolder() { return winapi::PrivateTempDir(); }

// The qualified name reaches the free function; unqualified, the call would find this method and
// recurse without end. The same holds for SetNamedEvent below.
fs::path THomeWorld::DkdjInfoFile() { return shellview::DkdjInfoFile(); }

void THomeWorld::SetMainViewHandle(QWidget* page) {
    const hostlib::THandle handle = hostlib::FindWindowByClass(page->objectName().toStdString());
    // A negative handle means no window was found and must not reach the cast, where -1 would
    // become 4294967295 and be stored as a real handle.
    if (handle >= 0) Client()->SetMainViewHandle(static_cast<uint32_t>(handle));
}

std::string THomeWorld::StartParam(std::string_view name) {
    return Platform()->GetStartParam(name);
}

std::string THomeWorld::ConfigFileKey() { return Globals()->GetConfigFileKey(); }
void THomeWorld::CheckCertTypeSetting() { forms::CheckCertTypeSetting(); }

int THomeWorld::SetMenusState() {
    auto menus = MenuManager();
    // The -1 stands for a missing menu manager; being nonzero, it makes FirstShowServices log the
    // failure.
    return menus ? menus->SetMenusState("00") : -1;
}

void THomeWorld::HideMenu(const std::string& code) {
    if (auto menus = MenuManager()) menus->HideMenu(code);
}

void THomeWorld::WarmAddressDictionary() {
    // Reading the first list makes the service fill the dictionary now rather than on first use.
    if (auto dict = framework::GetCodeDictService()->GetJZDZCodeDict())
        dict->GetProvincesCodeList();
}

void THomeWorld::ShowSetBMBH() {
    // Calling an empty std::function throws, hence the test before the call.
    if (SetBMBHDialog())
        SetBMBHDialog()();
    else
        Log("[Tfrm_UlvHomePage]部门编号未设置");
}

bool THomeWorld::OpenFunction(const std::string& code, std::string& params) {
    // `params` is passed by reference, so callers can read what the host left in it, such as
    // ExecuteMsg.
    return Platform()->OpenFunction(0, code, params);
}

void THomeWorld::PostFrameMessage(int32_t kind, int64_t value) {
    Platform()->PostFrameMessage(kind, value);
}

bool THomeWorld::SwitchSubApp(const std::string& code, const std::string& taxNumber) {
    return Platform()->SwitchSubApp(code, taxNumber);
}

void THomeWorld::PlatformNotify() { Platform()->PlatformNotify(); }

bool THomeWorld::CheckToken(std::string& token) {
    auto ca = Globals()->GetCAManager();
    std::string message;
    // On failure `token` keeps its earlier value and the manager's message is dropped, so callers
    // go by the result alone.
    if (!ca || !ca->CheckToken(nullptr, message)) return false;
    token = ca->GetToken();
    return true;
}

void THomeWorld::RefreshFrameInfo() {
    // The temporary reference from Company() lives until the end of the whole statement, so the
    // raw pointer stays valid during the call. It is null when there is no company.
    if (auto manager = CompanyManager()) manager->RefreshCustomedFrameInfo(Company().Get());
}

void THomeWorld::ReinitPersons() {
    auto persons = payeecore::TaxNsrManager();
    // Without the person manager there is nothing to reset. Otherwise UnInit has to come first, so
    // that Init starts again from a cleared state; its message is not passed on.
    if (!persons) return;
    persons->UnInit();
    std::string message;
    persons->Init(message, nullptr);
}

bool THomeWorld::CloseAllOtherForms() { return hostlib::CloseALLOtherForm(); }

rtl::Ref<notice::INoticeManager> THomeWorld::NoticeManager() {
    return framework::AccessService<notice::INoticeManager, framework::TAccessorKind::Guarded>(
        "创建消息管理接口失败！", "[NoticeManager]");
}

bool THomeWorld::StartProgram(const fs::path& program, const std::vector<std::string>& args) {
    std::error_code ec;
    // Both tests are needed: a folder can also pass the X_OK test, and a regular file need not be
    // executable. The error code keeps a missing path from throwing.
    if (!fs::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0) {
        Log("[StartProgram]未安装：" + program.filename().string());
        return false;
    }
    return winapi::StartProgramDetached(program, args);
}

void THomeWorld::SetNamedEvent(const std::string& name) { shellview::SetNamedEvent(name); }

void THomeWorld::RequestExit(int code) { hostlib::requestExit(code); }

void THomeWorld::ShowMessage(const std::string& text) {
    framework::GetUIService()->ShowMessage(text, "", svclib::mkInfo);
}

bool THomeWorld::Ask(const std::string& text) {
    // Every answer other than yes counts as no, so MonthChosen switches the layout only on a clear
    // yes.
    return framework::GetUIService()->Confirm(text, "") == svclib::mrYes;
}

void THomeWorld::Log(const std::string& text) { framework::DebugWriteLog(text); }
void THomeWorld::LogError(const std::string& text) { framework::DebugLogError(text); }

// Fills the callbacks through which the cells reach the menus, the persons and the host. The
// lambdas capture nothing and make a short-lived THomeWorld where they need one, so they depend on
// no page and can be called after the page has gone.
void BindCellEnv() {
    TCellEnv env;
    env.SubAppCode = [] { return Client()->GetCode(); };
    // A cell the host cannot serve tells the user the host's reason rather than doing nothing.
    env.OpenFunction = [](const std::string& code) {
        // Starts empty; after a refusal it is searched for the host's reason. Without a reason the
        // cell gets false and no message appears.
        std::string params;
        if (Platform()->OpenFunction(0, code, params)) return true;
        const std::string reason = framework::GetBaseFuncs()->GetParamValue(params, "ExecuteMsg");
        if (!reason.empty()) THomeWorld().ShowMessage(reason);
        return false;
    };
    env.MenuFuncCode = [](const std::string& groups) {
        auto menus = MenuManager();
        // An empty code tells the cell that no menu manager could supply one.
        return menus ? menus->GetFullFuncCode(groups) : std::string();
    };
    env.MenuListHas = [](const std::string& code) {
        auto menus = MenuManager();
        // IndexOf counts from zero, so a code in first place gives 0 and must still count as
        // found.
        return menus && menus->GetShowMenus().IndexOf(code) >= 0;
    };
    env.RealNameFailedCount = [] {
        auto persons = payeecore::TaxNsrManager();
        // A missing person manager reads as zero, the same as having no failed persons; the next
        // counter does likewise.
        return persons ? persons->GetCurSdyfRZBTGCount() : 0;
    };
    env.NotSubmittedCount = [] {
        auto persons = payeecore::TaxNsrManager();
        return persons ? persons->GetCurSdyfDBSCount() : 0;
    };
    env.UserConfig = [](const std::string& key, const std::string& def) {
        return THomeWorld().UserConfig(key, def);
    };
    env.Ask = [](const std::string& text) { return THomeWorld().Ask(text); };
    env.SwitchLayout = [](const std::string& code) {
        // The cell supplies only the layout code; the number of the current company is read at the
        // moment of the switch.
        return Platform()->SwitchSubApp(code, THomeWorld().KJYWRBM());
    };
    env.Enter = [](const std::string& name) { framework::DebugEnter(name); };
    env.Leave = [](const std::string& name) { framework::DebugLeave(name); };
    env.LogError = [](const std::string& text) { framework::DebugLogError(text); };
    // Moves the finished set out, so `env` must not be used after this line and further callbacks
    // belong above it.
    SetCellEnv(std::move(env));
}

}  // namespace shellview::home
