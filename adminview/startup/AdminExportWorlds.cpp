/*
 * Passes the calls of the startup repairs and of the exported functions on to the host platform,
 * the layout's variables, the tax services and the debug log. Services and variables are fetched
 * again for each call; the main database is the one reference that is kept. Settings writes and
 * deletes that report false are turned into exceptions carrying the last error, so a caller need
 * not check them. Lists are copied into plain vectors, which leaves the callers free of service
 * references.
 */
#include "adminview/startup/AdminExportWorlds.h"

#include <vector>

#include <QCoreApplication>
#include <QStringList>

#include "adminview/startup/AdminWorld.h"
#include "dbgate/IDBMechanism.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "hostlib/HostLib.h"
#include "hostlib/HostMessages.h"
#include "outside/zedur/IDeclareInfo.h"
#include "outside/zedur/IDudiGlobalVars.h"
#include "outside/zedur/IZedurServices.h"
#include "rtl/Exceptions.h"

namespace adminview {

// --- repairs

namespace {

rtl::Ref<zedur::IKjywrInfoManager> AgentManager() {
    // The text is the error for a service that cannot be had, so callers use the result without a
    // check of their own.
    return framework::AccessService<zedur::IKjywrInfoManager, framework::TAccessorKind::Plain>(
        "创建纳税人信息管理接口失败！");
}

}  // namespace

// Constructor and destructor are defined here because FDB's reference type needs the complete
// IDBMechanism, which the header only declares.
TAdminRepairWorld::TAdminRepairWorld() = default;
TAdminRepairWorld::~TAdminRepairWorld() = default;

std::string TAdminRepairWorld::RegionCode() { return HostPlatform()->GetCurrentXZQHDM(); }

std::string TAdminRepairWorld::ReadUserConfigValue(std::string_view section, std::string_view key,
                                                   std::string_view defaultValue) {
    return LayoutVars()->ReadUserConfigValue(section, key, defaultValue);
}

void TAdminRepairWorld::WriteUserConfigValue(std::string_view section, std::string_view key,
                                             std::string_view value) {
    // One reference serves both the write and LastError, so the text thrown belongs to this very
    // call.
    auto vars = LayoutVars();
    if (!vars->WriteUserConfigValue(section, key, value)) throw rtl::Exception(vars->LastError());
}

void TAdminRepairWorld::DeleteUserConfigValue(std::string_view section, std::string_view key) {
    auto vars = LayoutVars();
    if (!vars->DeleteUserConfigValue(section, key)) throw rtl::Exception(vars->LastError());
}

std::string TAdminRepairWorld::SubAppPath() { return LayoutVars()->Path(); }
std::string TAdminRepairWorld::DUDIPath() { return LayoutVars()->DUDIPath(); }
std::string TAdminRepairWorld::UserDataPath() { return LayoutVars()->UserDataPath(); }

dbgate::IDBMechanism* TAdminRepairWorld::MainDB() {
    // Fetched at first use and then kept; an empty result is not remembered, so the next call asks
    // again. The pointer returned is borrowed from FDB, and the caller must not release it.
    if (!FDB) FDB = LayoutVars()->MainDB();
    return FDB.Get();
}

int32_t TAdminRepairWorld::AgentList(std::vector<TRepairAgent>& agents) {
    // Cleared first, so entries from an earlier call cannot remain when the service delivers
    // nothing.
    agents.clear();
    std::vector<zedur::TKjywrKey> list;
    const int32_t result = AgentManager()->LoadList(0, 1, list);
    // Entries are taken over whatever the result is, so the caller has to judge the returned value
    // as well as the list.
    for (const zedur::TKjywrKey& agent : list)
        agents.push_back({static_cast<int32_t>(agent.KJYWRID), agent.DJXH, agent.NSRSBH});
    return result;
}

// Failure is returned as false here, unlike the settings writes, which throw.
bool TAdminRepairWorld::SaveSBMM() { return LayoutVars()->SaveSBMM(); }

bool TAdminRepairWorld::DecodeStoredText(std::string_view stored, std::string& text) {
    return HostPlatform()->DecodeStoredText(stored, text);
}

void TAdminRepairWorld::SetConfigParam(int32_t kjywrid, std::string_view pzmc, std::string_view,
                                       std::string_view, std::string_view value) {
    // The layout's settings table keeps name and value only.
    auto vars = LayoutVars();
    // The two unnamed parameters are dropped, so a description or type passed in has no effect in
    // this layout.
    if (!vars->SetConfigParam(kjywrid, pzmc, value)) throw rtl::Exception(vars->LastError());
}

void TAdminRepairWorld::SetSBMMPWD(int32_t kjywrid, std::string_view password) {
    // The form the user settings keep it in, for an agent other than the current one.
    SetConfigParam(kjywrid, "SBMMPWD", "申报密码", "2", framework::EncryptInstallSecret(password));
}

void TAdminRepairWorld::Enter(std::string_view name) { framework::DebugEnter(name); }
void TAdminRepairWorld::Leave(std::string_view name) { framework::DebugLeave(name); }
void TAdminRepairWorld::Trace(std::string_view text) { framework::DebugWriteLog(text); }
void TAdminRepairWorld::LogError(std::string_view text) { framework::DebugLogError(text); }

// --- exports

void TAdminExportWorld::SetAppHandle(intptr_t handle) {
    // A caller without a handle must not take away the one the plug-in was given.
    if (handle != 0) framework::SetAppHandle(handle);
}

void TAdminExportWorld::SendMainFrameCopyData(int32_t msg, std::string_view text) {
    // A frame handle of zero or below means there is no main window to tell; the text is then
    // dropped without an error.
    const hostlib::THandle frame = hostlib::GetMainFrameHandle();
    if (frame <= 0) return;
    // A string_view need not end in a zero and gives no writable pointer, so the text is copied.
    // With the terminator added, "ab" is sent with a size of 3.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    hostlib::TCopyData data{static_cast<uintptr_t>(msg), static_cast<uint32_t>(copy.size()),
                            copy.data()};
    // The data lives in this function's buffer, and WM_COPYDATA lends it only for the duration of
    // the call, so a receiver that wants to keep the text must copy it.
    hostlib::SendMessageTo(frame, hostlib::WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
}

// The layout's world holds no framework global state: what it needs comes from the host's platform.
std::string TAdminExportWorld::SubAppCode() { return HostPlatform()->GetCurrentSubAppCode(); }
std::string TAdminExportWorld::RegionCode() { return HostPlatform()->GetCurrentXZQHDM(); }
std::string TAdminExportWorld::TicketFlag() {
    return framework::TicketFlagOf(HostPlatform()->GetStartParams());
}

std::string TAdminExportWorld::FirstCommandLineParam() {
    const QStringList args = QCoreApplication::arguments();
    // The first entry is the program itself, so a start without parameters has a size of 1 and
    // gives an empty text.
    return args.size() > 1 ? args[1].toStdString() : std::string();
}

std::string TAdminExportWorld::CurrentSubAppCode() {
    // The same platform call as in SubAppCode, so a change to one of the two should be weighed for
    // the other.
    return HostPlatform()->GetCurrentSubAppCode();
}

bool TAdminExportWorld::OpenFunction(int32_t flag, std::string_view code, std::string& params) {
    // The parameters travel by reference, so the caller's text may be different after the call.
    return HostPlatform()->OpenFunction(flag, code, params);
}

std::string TAdminExportWorld::SystemMonth() {
    return framework::AccessService<zedur::ISBInfo, framework::TAccessorKind::Plain>(
               "创建申报信息接口失败！")
        ->SystemMonth();
}

std::vector<std::string> TAdminExportWorld::DeclareMonths() {
    auto all = framework::AccessService<zedur::ISBInfo, framework::TAccessorKind::Plain>(
                   "创建申报信息接口失败！")
                   ->AllDeclares();
    std::vector<std::string> months;
    // A missing collection counts as empty.
    const int32_t count = all ? all->Count() : 0;
    // Empty items are skipped, so the result can be shorter than Count: three declares with an
    // empty one in the middle give two months. Positions therefore need not match the
    // collection's; order and duplicates are kept.
    for (int32_t i = 0; i < count; ++i)
        if (auto info = all->Item(i)) months.push_back(info->SDYF());
    return months;
}

void TAdminExportWorld::Enter(std::string_view name) { framework::DebugEnter(name); }
void TAdminExportWorld::Leave(std::string_view name) { framework::DebugLeave(name); }
void TAdminExportWorld::LogError(std::string_view text) { framework::DebugLogError(text); }

}  // namespace adminview
