/*
 * Connects the settings pages to the host's services by filling a TSettingsEnv with callbacks.
 * Each callback that needs a service asks a TServiceWorld for it when called, so building the
 * environment touches none of them. TServiceWorld finds a registered service or creates and
 * registers one, and most other interfaces are reached from the global variables it returns. A
 * service got by Acquire fails with an exception, one got by AcquireGuarded with a log line and an
 * empty reference, which the callbacks then turn into false, an empty text or -1.
 */
#include "viewlib/settings/SettingsEnv.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QStringList>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "admincore/api/f_MenuMgrIntf.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/IDBMechanism.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "host/IPlatformManager.h"
#include "host/IPlatformPortal.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "hostlib/HostLib.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "viewlib/views/f_TaxServerChecks.h"

namespace shellview::settings {

namespace {

std::string ErrorText(const rtl::Ref<framework::IErrorInfo>& error) {
    // A manager without error information gives an empty text rather than a null access.
    return error ? error->GetErrorMsg() : std::string();
}

// The interface `iid` of `obj`, as a counted reference.
rtl::Ref<rtl::IInterface> QueryRaw(const rtl::Ref<rtl::IInterface>& obj, const rtl::Guid& iid) {
    void* out = nullptr;
    if (!obj || obj->QueryInterface(iid, &out) != rtl::S_OK || !out) return {};
    // QueryInterface has already counted this reference, so it is adopted; counting it again would
    // keep the object alive for good.
    return rtl::Ref<rtl::IInterface>::Adopt(static_cast<rtl::IInterface*>(out));
}

constexpr const char* CompaniesFailure = "创建代扣代缴系统管理接口失败！";

rtl::Ref<admincore::IDKDJCompanyManager> Companies(const TServiceWorld& world) {
    // The guarded form: callers get an empty reference when the service cannot be made and must
    // test it.
    return world.Guarded<admincore::IDKDJCompanyManager>(CompaniesFailure, "[DUDICompanyManager]");
}

rtl::Ref<admincore::IMenuManager> Menus(const TServiceWorld& world) {
    return world.Guarded<admincore::IMenuManager>("创建菜单管理接口失败！", "[MenuManager]");
}

rtl::Ref<admincore::ICZYManager> Operators(const TServiceWorld& world) {
    return world.Guarded<admincore::ICZYManager>("创建操作员信息管理单元出错。", "[CZYManager]");
}

}  // namespace

TServiceWorld TServiceWorld::Own() { return TServiceWorld(&framework::GetServiceFactory); }

// Looks for a registered service first and creates one only when there is none that answers `iid`.
// `named` must select the same kind of lookup, creation and registration, or the next call would
// not find what this one registered.
rtl::Ref<rtl::IInterface> TServiceWorld::Acquire(const rtl::Guid& iid, bool named,
                                                 const char* failureText) const {
    const rtl::Ref<svclib::IServiceFactory> factory = FFactory ? FFactory() : nullptr;
    if (!factory) throw rtl::Exception(failureText);
    const char* name = framework::DefaultServiceName;
    // An object that is registered but does not support `iid` counts as not found, and a new one
    // is created.
    if (auto found =
            QueryRaw(named ? factory->GetNamedService(iid, name) : factory->GetService(iid), iid))
        return found;
    rtl::Ref<rtl::IInterface> created;
    const std::string guidText = iid.ToString();
    const bool ok = named ? factory->CreateNamedService(guidText, iid, created, name)
                          : factory->CreateService(guidText, iid, created);
    auto service = ok ? QueryRaw(created, iid) : nullptr;
    // Checked before the registration, so an object lacking the interface is never registered and
    // the next call tries again.
    if (!service) throw rtl::Exception(failureText);
    if (named) {
        // The created object itself is registered, not the queried interface; later lookups query
        // it again.
        factory->RegisterNamedService(iid, name, created);
    } else {
        factory->RegisterService(iid, created);
    }
    return service;
}

rtl::Ref<rtl::IInterface> TServiceWorld::AcquireGuarded(const rtl::Guid& iid,
                                                        const char* failureText,
                                                        const char* logTag) const {
    // Nothing thrown by Acquire leaves this method: the reason is logged after `logTag` and the
    // caller receives an empty reference. The lookup is always the unnamed one.
    try {
        return Acquire(iid, false, failureText);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string(logTag) + e.what());
    } catch (...) {
        framework::DebugLogError(logTag);
    }
    return {};
}

rtl::Ref<framework::IGlobalVars> TServiceWorld::Vars() const {
    return Get<framework::IGlobalVars>(false, "创建全局访问接口失败！");
}

rtl::Ref<svclib::IUIService> TServiceWorld::UI() const {
    auto ui = Vars()->GetUIService();
    // The text tells the user which part is missing, where a null reference would fail later
    // without a reason.
    if (!ui) throw rtl::Exception("创建通用界面管理接口失败！");
    return ui;
}

rtl::Ref<host::IPlatformManager> TServiceWorld::Platform() const {
    auto platform = Vars()->GetPlatformManager();
    if (!platform) throw rtl::Exception("创建门户代理平台组件接口失败！");
    return platform;
}

rtl::Ref<framework::IKjywrInfo> TServiceWorld::Agent() const {
    // Callers test the agent for nil rather than catching.
    try {
        return Vars()->GetKjywrInfo();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[GlobalVarsKjywrInfo]") + e.what());
        return {};
    }
}

std::string AgentTaxNumber(const TSettingsEnv& env) {
    // Both a missing callback and a missing agent lead to an empty number, so this can be used
    // with a partly filled environment.
    const rtl::Ref<framework::IKjywrInfo> agent = env.Agent ? env.Agent() : nullptr;
    return agent ? agent->GetKJYWRBM() : std::string();
}

std::string AccountPrefix(const std::string& account) {
    // "1234-5" gives "1234", "1234" stays whole, and "-5" gives an empty text. Only the first dash
    // counts.
    const size_t dash = account.find('-');
    return dash == std::string::npos ? account : account.substr(0, dash);
}

// Matches the two spellings exactly; a longer code that merely starts with 31, such as "3101", is
// not accepted.
bool IsCertRegion(const std::string& region) { return region == "31" || region == "3100"; }

// The callbacks capture `world` by value, so the environment may outlive the argument. They hold
// no service between calls, which means that each call may throw when a service cannot be had, not
// just the first one.
TSettingsEnv CommonSettingsEnv(const TServiceWorld& world) {
    TSettingsEnv env;
    env.Message = [world](const std::string& text) {
        world.UI()->ShowMessage(text, "", svclib::mkInfo);
    };
    env.AskText = [](const std::string& caption, std::string& text) {
        bool ok = false;
        const QString answer = QInputDialog::getText(
            nullptr, QString::fromStdString(caption), QString::fromStdString(caption),
            QLineEdit::Normal, QString::fromStdString(text), &ok);
        // Cancelling leaves the caller's text as it was; `text` is also the preset answer. An
        // empty answer confirmed with OK does overwrite it.
        if (ok) text = answer.toStdString();
        return ok;
    };
    env.Progress = [world] { return world.UI()->GetProgressView(); };
    env.ShowProgress = [world](const std::string& text, const std::string& title) {
        // Without a progress view nothing is shown and the work goes on; HideProgress skips a
        // missing view in the same way.
        if (auto view = world.UI()->GetProgressView()) view->Start(text, 100, title);
    };
    env.HideProgress = [world] {
        if (auto view = world.UI()->GetProgressView()) view->Finish();
    };
    env.Splash = [](const std::string& text) { hostlib::SplashStatus(text); };
    env.CloseSplash = [] { hostlib::CloseSplash(); };

    env.RegionCode = [world] { return world.Platform()->GetCurrentXZQHDM(); };
    env.SubAppCode = [world] { return world.Vars()->GetDUDIAppInfo()->GetCode(); };
    env.ClientPath = [world] { return world.Vars()->GetDUDIAppInfo()->GetPath(); };
    env.CurrentSubApp = [world] { return world.Platform()->GetCurrentSubAppCode(); };
    env.GetCryptType = [world](const std::string& subApp) {
        return world.Platform()->GetSubAppCryptType(subApp);
    };
    env.SetCryptType = [world](const std::string& subApp, const std::string& type) {
        world.Platform()->SetSubAppCryptType(subApp, type);
    };
    env.Encode = [world](std::string_view text, std::string& stored) {
        return world.Platform()->EncodeStoredText(text, stored);
    };
    env.Decode = [world](std::string_view stored, std::string& text) {
        return world.Platform()->DecodeStoredText(stored, text);
    };
    env.OpenFunction = [world](const std::string& code, std::string& params) {
        return world.Platform()->OpenFunction(0, code, params);
    };
    env.HasTokenStart = [] {
        const QStringList args = QCoreApplication::arguments();
        // The first entry is the program itself, so this looks at the first real argument alone.
        // "Token=" may stand anywhere in it, but a token given as the second argument is not
        // noticed.
        return args.size() > 1 && args.at(1).contains(QStringLiteral("Token="));
    };

    env.CheckSBMM = [world] { return world.Vars()->GetSysConfig()->GetCheckSBMM(); };
    env.NeedDZBSZH = [world] { return world.Vars()->GetSysConfig()->GetNeedDZBSZH(); };
    env.IsShowYHDDYSZ = [world] { return world.Vars()->GetSysConfig()->GetIsShowYHDDYSZ(); };
    env.PayType = [world] { return world.Vars()->GetSysConfig()->GetPayType(); };
    env.ReadUser = [world](const std::string& section, const std::string& key,
                           const std::string& def) {
        return world.Vars()->GetDUDIAppInfo()->ReadUserConfig(section, key, def);
    };
    env.WriteUser = [world](const std::string& section, const std::string& key,
                            const std::string& value) {
        world.Vars()->GetDUDIAppInfo()->WriteUserConfig(section, key, value);
    };
    env.GetSFSZSBMM = [world] { return world.Vars()->GetUserDBConfig()->GetSFSZSBMM(); };
    env.SetSFSZSBMM = [world](bool value) { world.Vars()->GetUserDBConfig()->SetSFSZSBMM(value); };
    env.SetSBMMPWD = [world](const std::string& password) {
        world.Vars()->GetUserDBConfig()->SetSBMMPWD(password);
    };

    env.CheckSBMMRule = [world](const std::string& password, std::string& message) {
        return world.Vars()->GetCAManager()->CheckSBMMRule(password, message);
    };
    env.CheckSFSZSBMM = [world](bool& isSet, std::string& message) {
        return world.Vars()->GetCAManager()->CheckSFSZSBMM(isSet, message, nullptr);
    };
    env.ChangeSBMM = [world](const std::string& oldPassword, const std::string& newPassword,
                             std::string& message) {
        return world.Vars()->GetCAManager()->ChangeSBMM(oldPassword, newPassword, message, nullptr);
    };
    env.CurrentCryptType = [world] { return world.Vars()->GetCAManager()->GetCryptType(); };
    env.VerifySbmm = [world](const std::string& password, std::string& message) {
        return world.Vars()->GetCAManager()->VerifySbmm(password, message);
    };
    env.HasSbmmToken = [world] { return !world.Vars()->GetCAManager()->GetToken().empty(); };
    // The function set is fetched as a named service, as BaseFuncs below does; fetching it unnamed
    // would look under a different registration.
    env.SbmmDigest = [world](const std::string& password) {
        return framework::SbmmDigest(
            *world.Get<svclib::IBaseFuncs>(true, "创建公共函数集组件接口失败！"), password);
    };
    // Sends the change to the server with both digests in the request head. The values are passed
    // on as given, so the caller must supply digests and not typed passwords.
    env.PostSbmmChange = [world](const std::string& oldDigest, const std::string& newDigest,
                                 std::string& message) -> int32_t {
        auto net = world.Vars()->GetNetManager2();
        auto info = net->NewNetInfo("6029");
        // No request could be built, so nothing was sent: -1 with the manager's reason.
        if (!info) {
            message = ErrorText(net->GetErrorInfo());
            return -1;
        }
        info->GetRequestHead()->SetSBMM(oldDigest);
        info->GetRequestHead()->SetNEWSBMM(newDigest);
        const int32_t result = net->HttpPost(info.Get());
        // The message is replaced after each post, whatever its result, so success must be judged
        // by the returned number and not by an empty message.
        message = ErrorText(net->GetErrorInfo());
        return result;
    };
    // Without the key manager the answer is -1 with a fixed text. Otherwise the manager's result
    // is passed on, and `error` is filled for -1 alone; any other result leaves it as the caller
    // set it.
    env.SecurityCheck = [world](framework::IKjywrInfo* agent, std::string& error) -> int32_t {
        auto keys =
            world.Guarded<framework::ISHCAManager>("创建上海CA管理接口失败！", "[SHCAManager]");
        if (!keys) {
            error = "创建CA管理接口失败！";
            return -1;
        }
        const int32_t result = keys->SecurityCheck(agent, world.UI()->GetProgressView().Get());
        if (result == -1) error = ErrorText(keys->GetErrorInfo());
        return result;
    };
    env.CaVerify = [] { return withholdview::calctax::TaxServerChecks().CaVerify(); };

    env.Agent = [world] { return world.Agent(); };
    env.NewAgent = [world] { return world.Vars()->NewKjywrInfo(); };
    // Updates with empty parameters and fills `error` for -1 alone, while RefreshCompany and
    // SaveCompany fill it for any result but 0. A result of 2 therefore leaves `error` untouched
    // here and sets it there.
    env.UpdateCompanyInfo = [world](framework::IKjywrInfo* agent, std::string& error) -> int32_t {
        auto companies = Companies(world);
        if (!companies) {
            error = "创建代扣代缴系统管理接口失败！";
            return -1;
        }
        const int32_t result =
            companies->UpdateCompanyInfo(agent, "", world.UI()->GetProgressView().Get());
        if (result == -1) error = ErrorText(companies->GetErrorInfo());
        return result;
    };
    env.LoginPasswordOn = [world] {
        auto operators = Operators(world);
        // An operator manager that cannot be had counts as login password off; the failure is
        // already in the log.
        return operators && operators->GetSFQY();
    };
    env.MenuCode = [world](const std::string& groups) {
        auto menus = Menus(world);
        // An empty code stands for a missing menu manager; ShowMenu and HideMenu do nothing in
        // that case.
        return menus ? menus->GetFullFuncCode(groups) : std::string();
    };
    env.ShowMenu = [world](const std::string& code) {
        if (auto menus = Menus(world)) menus->ShowMenu(code);
    };
    env.HideMenu = [world](const std::string& code) {
        if (auto menus = Menus(world)) menus->HideMenu(code);
    };
    env.OperationLog = [](const std::string& text) { framework::DebugWriteLog(text); };
    env.Confirm = [world](const std::string& text) {
        // Only the yes button confirms; any other way of ending the dialog counts as no.
        return world.UI()->Confirm(text, "提示") == svclib::mrYes;
    };
    env.ErrorLog = [](const std::string& text) { framework::DebugLogError(text); };
    // Like UpdateCompanyInfo, but the caller chooses the parameters, and any result other than 0
    // brings an error text.
    env.RefreshCompany = [world](framework::IKjywrInfo* agent, const std::string& params,
                                 std::string& error) -> int32_t {
        auto companies = Companies(world);
        if (!companies) {
            error = "创建代扣代缴系统管理接口失败！";
            return -1;
        }
        const int32_t result =
            companies->UpdateCompanyInfo(agent, params, world.UI()->GetProgressView().Get());
        if (result != 0) error = ErrorText(companies->GetErrorInfo());
        return result;
    };
    env.SaveCompany = [world](framework::IKjywrInfo* agent, const std::string& values,
                              std::string& error) -> int32_t {
        auto companies = Companies(world);
        if (!companies) {
            error = "创建代扣代缴系统管理接口失败！";
            return -1;
        }
        const int32_t result = companies->SaveCompany(agent, values);
        if (result != 0) error = ErrorText(companies->GetErrorInfo());
        return result;
    };
    env.SelectRevenueFile = [world](std::string& path, std::string& name, std::string& message) {
        return world.Vars()->GetCAManager()->SelectRevenueFile(path, name, message);
    };
    env.IsMenuUse = [world](const std::string& code) {
        auto menus = Menus(world);
        // The menu manager takes a condition, not a bare code: "0101" is sent as "funccode=0101;".
        // Without a manager the menu counts as not in use.
        return menus && menus->IsMenuUse("funccode=" + code + ";");
    };
    env.ReductionItemsApply = [world] {
        auto dict = world.Get<codedict::ICodeDictService>(false, "创建编码字典访问接口失败！")
                        ->GetJMXXYHCodeDict();
        // One entry in either list is enough; the second list is read only when the first is
        // empty. A missing dictionary gives false.
        return dict && (!dict->GetJMSXDMList(0, "").empty() || !dict->GetJMSXDMList(1, "").empty());
    };
    // May return an empty reference, since Operators is guarded; the page must test it before use.
    env.Operators = [world] { return Operators(world); };
    env.MainDB = [world] { return world.Vars()->GetMainDB(); };
    env.SendClerk = [world](const std::string& name, const std::string& mobile,
                            const std::string& address) {
        auto portal = rtl::Query<host::IPlatformPortal>(
            world.Get<host::IPlatformManager>(true, "创建门户代理平台组件接口失败！"));
        // A platform that does not offer the portal interface is no error here: the clerk is
        // simply not sent.
        if (!portal) return;
        host::TBsyUser clerk;
        portal->GetBsyUser(clerk);
        // The portal keeps no address of its clerk: name and mobile travel.
        (void)address;
        std::string params = "SyncType=2;VerifyMobile=2";
        // `user` is a copy, so the clerk.User passed as a later argument stays what GetBsyUser
        // filled in, even if the call changes `user`. The message and the outcome of AddBsy are
        // not handed back to the caller.
        std::string user = clerk.User, message;
        portal->AddBsy(mobile, 0, params, user, message, 0, clerk.User, name);
    };
    env.BaseFuncs = [world] {
        return world.Get<svclib::IBaseFuncs>(true, "创建公共函数集组件接口失败！");
    };
    env.Now = [] { return rtl::Now(); };
    return env;
}

}  // namespace shellview::settings
