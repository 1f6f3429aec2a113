/*
 * Answers the registration code's questions by forwarding them to the host's services, which are
 * looked up on each call; nothing is kept between calls. Null services, result codes and output
 * parameters are turned into the plain values and exceptions that the routes work with. The
 * company and operator managers and the key check raise when their service is missing, whereas the
 * portal, the shared parameters, the saving of the key password and its error text fall back to a
 * default. Errors are fetched separately, after the call that failed.
 */
#include "shellview/registration/RegisteServices.h"

#include <filesystem>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "host/IPlatformPortal.h"
#include "host/InstallLayout.h"
#include "hostlib/HostLib.h"
#include "rtl/Exceptions.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IUIService.h"
#include "viewlib/controls/ViewAccessors.h"

namespace shellview::registration {

namespace {

rtl::Ref<framework::ISysConfig> SysConfig() { return framework::GetGlobalVars()->GetSysConfig(); }

rtl::Ref<svclib::IProgressView> Progress() { return framework::GetUIService()->GetProgressView(); }

rtl::Ref<host::IPlatformPortal> Portal() {
    // The portal is a further interface of the platform manager and may be absent; each caller
    // tests the result before using it.
    return rtl::Query<host::IPlatformPortal>(framework::GetPlatformManager());
}

std::string Money(rtl::Currency value) { return value.ToString(2); }

}  // namespace

rtl::Ref<admincore::IDKDJCompanyManager> CompanyManager() {
    auto manager =
        framework::AccessService<admincore::IDKDJCompanyManager, framework::TAccessorKind::Guarded>(
            "创建代扣代缴系统管理接口失败！", "[DUDICompanyManager]");
    // Callers chain straight onto the returned reference, so a missing manager has to raise here
    // and not come back empty.
    if (!manager) throw rtl::Exception("创建代扣代缴系统管理接口失败！");
    return manager;
}

// These settings are asked of the system configuration on every call; no copy is held here that
// could go stale.
bool TRegisteServices::IsLogInByMorvel() { return SysConfig()->GetIsLogInByMorvel(); }
bool TRegisteServices::IsRegCheckSBMM() { return SysConfig()->GetIsRegCheckSBMM(); }
bool TRegisteServices::SFQYZDBF() { return SysConfig()->GetSFQYZDBF(); }
int32_t TRegisteServices::ZCMS() { return SysConfig()->GetZCMS(); }
bool TRegisteServices::CheckZFGJJSX() { return SysConfig()->GetCheckZFGJJSX(); }

void TRegisteServices::WriteUserConfig(std::string_view section, std::string_view key,
                                       std::string_view value) {
    framework::GetGlobalVars()->GetUserConfig()->WriteValue(section, key, value);
}

std::string TRegisteServices::RegionCode() {
    return framework::GetPlatformManager()->GetCurrentXZQHDM();
}
std::vector<std::string> TRegisteServices::HostCodeList() {
    return hostlib::GetALLProductCodeList();
}
std::string TRegisteServices::CurrentSystemCode() {
    return framework::GetPlatformManager()->GetCurrentSystemCode();
}
std::string TRegisteServices::SubAppName(std::string_view code) {
    return framework::GetPlatformManager()->GetSubAppName(code);
}
void TRegisteServices::ShowNetConfig() { framework::GetPlatformManager()->ShowNetConfig(); }
void TRegisteServices::CloseSplash() { hostlib::CloseSplash(); }
std::string TRegisteServices::ImagesPath() {
    return framework::GetGlobalVars()->GetDUDIAppInfo()->GetImagesPath();
}

void TRegisteServices::CheckUpgrade() {
    bool available = false;
    std::string message;
    // The call needs both outputs, but they are dropped: the caller learns neither whether an
    // upgrade exists nor the message.
    framework::GetPlatformManager()->CheckUpgrade(available, message);
}

void TRegisteServices::SetCryptType(std::string_view type) {
    // Set for this application's code, not for a company. The per-company value is the one
    // TRegisteRouteSH writes through WriteUserConfig.
    framework::GetPlatformManager()->SetSubAppCryptType(
        framework::GetGlobalVars()->GetDUDIAppInfo()->GetCode(), type);
}

std::string TRegisteServices::HostVersion() {
    return framework::GetPlatformManager()->GetHostVersion();
}

bool TRegisteServices::SetAutoDBSaveRestoreEx(std::string& params) {
    // The host takes the settings without an answer; a refusal stays inside the host.
    hostlib::SetAutoDBSaveRestoreEx(params);
    // True says only that the settings were handed over.
    return true;
}

bool TRegisteServices::GetBsyUser(TPortalClerk& clerk) {
    auto portal = Portal();
    // False means that there is no portal at all.
    if (!portal) return false;
    host::TBsyUser user;
    // A portal that answers with an error still gives true, and the clerk keeps what the caller
    // put in. Callers have to look at the clerk's fields to see whether one was found.
    if (portal->GetBsyUser(user) != 0) return true;
    clerk = {user.User, user.Name, user.Mobile, user.Kind, user.Extra};
    return true;
}

// The unnamed parameters are not used: only the mobile, the name and the settings go to the
// portal. Whatever ends up in the local user and message is dropped.
int32_t TRegisteServices::UpdateBsyUser(const std::string&, const std::string& mobile,
                                        const std::string& name, const std::string&,
                                        const std::string& params) {
    auto portal = Portal();
    if (!portal) return 0;
    // The portal replaces the clerk it keeps when one is added again.
    std::string text = params, user, message;
    return portal->AddBsy(mobile, 0, text, user, message, 0, "admin", name);
}

int32_t TRegisteServices::AddBsyUser(const std::string& mobile, const std::string& name,
                                     const std::string&, const std::string&, std::string& user,
                                     const std::string& params) {
    auto portal = Portal();
    // Without a portal there is no clerk to keep there.
    if (!portal) return 0;
    std::string text = params, message;
    // Here the caller's own user string is passed on, so a value the portal puts there reaches the
    // caller. Without a portal it stays as it was and the result is 0.
    return portal->AddBsy(mobile, 0, text, user, message, 0, "admin", name);
}

std::string TRegisteServices::BackupFolder() {
    auto platform = framework::GetPlatformManager();
    // No platform manager means no install root, hence an empty path. Otherwise the folder is only
    // named, not created.
    if (!platform) return {};
    return (std::filesystem::path(platform->GetInstallRoot()) / host::BackupFolderEntry).string();
}

rtl::Ref<admincore::IDKDJRegisteInfo> TRegisteServices::NewRegisteInfo() {
    return CompanyManager()->NewRegisteInfo();
}

rtl::Ref<framework::IKjywrInfo> TRegisteServices::RegisteCompany(
    admincore::IDKDJRegisteInfo* request) {
    rtl::Ref<framework::IKjywrInfo> company;
    // The company stays empty unless the manager fills it in; RegisterOnly takes that as the
    // failure and then asks CompanyError. The temporary progress reference lives to the end of the
    // statement, so the raw pointer holds for the whole call.
    CompanyManager()->RegisteCompany(request, Progress().Get(), company);
    return company;
}

bool TRegisteServices::Login(framework::IKjywrInfo* company) {
    return CompanyManager()->Login(company, Progress().Get());
}

// Ask directly after the call that failed: the text is read from the manager at this moment, and a
// later call may have changed it.
std::string TRegisteServices::CompanyError() {
    return CompanyManager()->GetErrorInfo()->GetErrorMsg();
}

void TRegisteServices::MakeCurrent(framework::IKjywrInfo* company) {
    // Copies into the existing global object instead of exchanging it, so code already holding
    // that object sees the new company. CurrentKJYWRID reads the same object and follows from here
    // on.
    framework::GetGlobalVars()->GetKjywrInfo()->CopyFrom(company);
}

rtl::Ref<framework::IKjywrInfo> TRegisteServices::NewKjywrInfo() {
    return framework::GetGlobalVars()->NewKjywrInfo();
}

int32_t TRegisteServices::CurrentKJYWRID() {
    return framework::GetGlobalVars()->GetKjywrInfo()->GetKJYWRID();
}

bool TRegisteServices::HasSharedParam(std::string_view name) {
    auto factory = framework::GetServiceFactory();
    // Index 0 is a hit as well, hence the comparison with >= 0. Without a factory the parameter
    // counts as absent.
    return factory && factory->GetParams()->IndexOf(name) >= 0;
}

void TRegisteServices::SetSharedParam(std::string_view name, std::string_view value) {
    // Adds without looking for an existing entry, so callers ask HasSharedParam first, as
    // TRegisteRouteSH::BeforeLogin does. Without a factory the value is dropped.
    if (auto factory = framework::GetServiceFactory()) factory->GetParams()->Add(name, value);
}

int32_t TRegisteServices::SecurityCheckWhenRegiste(framework::IKjywrInfo* agent,
                                                   std::string_view pin) {
    auto key = framework::SHCAManager();
    // Raises instead of returning a code: for a nonzero code the SH route would show KeyError,
    // which has no text to give without a key manager.
    if (!key) throw rtl::Exception("创建证书管理接口失败！");
    return key->SecurityCheckWhenRegiste(agent, pin, Progress().Get());
}

int32_t TRegisteServices::SaveKeyPassWord() {
    auto key = framework::SHCAManager();
    // -1 stands for a missing key manager; unlike the check above, this doesn't raise, so a
    // company already registered goes on to its next steps.
    return key ? key->SavePassWord() : -1;
}

std::string TRegisteServices::KeyError() {
    auto key = framework::SHCAManager();
    return key ? key->GetErrorInfo()->GetErrorMsg() : std::string();
}

// Raises like CompanyManager, so the result can be used without a test.
rtl::Ref<admincore::ICZYManager> TRegisteServices::Operators() {
    auto operators =
        framework::AccessService<admincore::ICZYManager, framework::TAccessorKind::Guarded>(
            "创建操作员管理接口失败！", "[CZYManager]");
    if (!operators) throw rtl::Exception("创建操作员管理接口失败！");
    return operators;
}

TTaxInfoValues TRegisteServices::TaxInfo() {
    TTaxInfoValues v;
    auto service = viewlib::CodeDictService();
    // The region code brought to four characters.
    std::string code = RegionCode().substr(0, 4);
    // Longer codes were cut above and shorter ones are filled with zeros: "330100" gives "3301",
    // "33" gives "3300". An empty code stays empty instead of becoming "0000", and the name lookup
    // is then skipped.
    if (!code.empty()) code.resize(4, '0');
    if (!code.empty()) v.RegionName = service->GetXZQHDMCodeDict()->GetNameByCode(code);
    auto zhcs = service->GetZHCSCodeDict();
    v.AnnualWage = Money(zhcs->GetDDZGPJGZ_YEAR());
    v.MonthlyWage = Money(zhcs->GetDDZGPJGZ());
    v.FundLimit = Money(zhcs->GetZYKCGJJ());
    // The amounts above are read without a month, while both validity dates are looked up for this
    // one, so the two calls must be given the same value.
    const std::string month = framework::GetGlobalVars()->GetSystemBusinessInfo()->GetSDYF();
    zhcs->GetDDZGPJGZ_YXQQ(month, v.ValidFrom);
    zhcs->GetDDZGPJGZ_YXQZ(month, v.ValidTo);
    return v;
}

// Judges the text as it comes; the routes trim what the user typed before they ask.
bool TRegisteServices::IsDigitsAndLetters(std::string_view text) {
    return framework::GetBaseFuncs()->IsDigitsAndLetters(text);
}
bool TRegisteServices::CheckMobile(std::string_view text) {
    return framework::GetBaseFuncs()->CheckMobile(text);
}

void TRegisteServices::ShowMessage(std::string_view text) {
    framework::GetUIService()->ShowMessage(text, "提示", svclib::mkInfo);
}

bool TRegisteServices::Confirm(std::string_view text) {
    // Only an explicit yes counts; any other way of closing the question is a no.
    return framework::GetUIService()->Confirm(text, "提示") == svclib::mrYes;
}

std::string TRegisteServices::SelectFolder(std::string_view caption, std::string_view initial) {
    return framework::GetUIService()->SelectFolder(caption, initial);
}

void TRegisteServices::ClearClipboard() { framework::GetUIService()->SetClipboardText(""); }
void TRegisteServices::Enter(std::string_view name) { framework::DebugEnter(name); }
void TRegisteServices::Leave(std::string_view name) { framework::DebugLeave(name); }
// Exceptions caught in SaveInfo and in the dialogs' btnSaveClick end here: they go to the log and
// are not shown to the user.
void TRegisteServices::LogError(std::string_view text) { framework::DebugLogError(text); }

}  // namespace shellview::registration
