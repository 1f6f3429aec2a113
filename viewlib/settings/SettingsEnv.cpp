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
#include "host/IPlatformPortal.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "hostlib/HostLib.h"
#include "rtl/Text.h"
#include "viewlib/views/f_TaxServerChecks.h"

namespace shellview::settings {

namespace {

std::string ErrorText(const rtl::Ref<framework::IErrorInfo>& error) {
    return error ? error->GetErrorMsg() : std::string();
}

rtl::Ref<admincore::IDKDJCompanyManager> Companies() {
    return framework::AccessService<admincore::IDKDJCompanyManager,
                                    framework::TAccessorKind::Guarded>(
        "创建代扣代缴系统管理接口失败！", "[DUDICompanyManager]");
}

rtl::Ref<admincore::IMenuManager> Menus() {
    return framework::AccessService<admincore::IMenuManager, framework::TAccessorKind::Guarded>(
        "创建菜单管理接口失败！", "[MenuManager]");
}

rtl::Ref<framework::IUserDBConfig> UserDB() {
    return framework::GetGlobalVars()->GetUserDBConfig();
}

}  // namespace

std::string AgentTaxNumber(const TSettingsEnv& env) {
    const rtl::Ref<framework::IKjywrInfo> agent = env.Agent ? env.Agent() : nullptr;
    return agent ? agent->GetKJYWRBM() : std::string();
}

std::string AccountPrefix(const std::string& account) {
    const size_t dash = account.find('-');
    return dash == std::string::npos ? account : account.substr(0, dash);
}

bool IsCertRegion(const std::string& region) { return region == "31" || region == "3100"; }

TSettingsEnv CommonSettingsEnv() {
    TSettingsEnv env;
    env.Message = [](const std::string& text) {
        framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
    };
    env.AskText = [](const std::string& caption, std::string& text) {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(nullptr, QString::fromStdString(caption),
                                  QString::fromStdString(caption), QLineEdit::Normal,
                                  QString::fromStdString(text), &ok);
        if (ok) text = answer.toStdString();
        return ok;
    };
    env.Progress = [] { return framework::GlobalVarsUIService()->GetProgressView(); };
    env.ShowProgress = [](const std::string& text, const std::string& title) {
        if (auto view = framework::GlobalVarsUIService()->GetProgressView())
            view->Start(text, 100, title);
    };
    env.HideProgress = [] {
        if (auto view = framework::GlobalVarsUIService()->GetProgressView()) view->Finish();
    };
    env.Splash = [](const std::string& text) { hostlib::SplashStatus(text); };
    env.CloseSplash = [] { hostlib::CloseSplash(); };

    env.RegionCode = [] { return framework::GlobalVarsPlatformManager()->GetCurrentXZQHDM(); };
    env.SubAppCode = [] { return framework::GlobalVarsSubAppInfo()->GetCode(); };
    env.ClientPath = [] { return framework::GlobalVarsSubAppInfo()->GetPath(); };
    env.CurrentSubApp = [] {
        return framework::GlobalVarsPlatformManager()->GetCurrentSubAppCode();
    };
    env.GetCryptType = [](const std::string& subApp) {
        return framework::GlobalVarsPlatformManager()->GetSubAppCryptType(subApp);
    };
    env.SetCryptType = [](const std::string& subApp, const std::string& type) {
        framework::GlobalVarsPlatformManager()->SetSubAppCryptType(subApp, type);
    };
    env.Encode = [](std::string_view text, std::string& stored) {
        return framework::GlobalVarsPlatformManager()->EncodeStoredText(text, stored);
    };
    env.Decode = [](std::string_view stored, std::string& text) {
        return framework::GlobalVarsPlatformManager()->DecodeStoredText(stored, text);
    };
    env.OpenFunction = [](const std::string& code, std::string& params) {
        return framework::GlobalVarsPlatformManager()->OpenFunction(0, code, params);
    };
    env.HasTokenStart = [] {
        const QStringList args = QCoreApplication::arguments();
        return args.size() > 1 && args.at(1).contains(QStringLiteral("Token="));
    };

    env.CheckSBMM = [] { return framework::GlobalVarsSysConfig()->GetCheckSBMM(); };
    env.NeedDZBSZH = [] { return framework::GlobalVarsSysConfig()->GetNeedDZBSZH(); };
    env.IsShowYHDDYSZ = [] { return framework::GlobalVarsSysConfig()->GetIsShowYHDDYSZ(); };
    env.PayType = [] { return framework::GlobalVarsSysConfig()->GetPayType(); };
    env.ReadUser = [](const std::string& section, const std::string& key, const std::string& def) {
        return framework::GlobalVarsSubAppInfo()->ReadUserConfig(section, key, def);
    };
    env.WriteUser = [](const std::string& section, const std::string& key,
                       const std::string& value) {
        framework::GlobalVarsSubAppInfo()->WriteUserConfig(section, key, value);
    };
    env.GetSFSZSBMM = [] { return UserDB()->GetSFSZSBMM(); };
    env.SetSFSZSBMM = [](bool value) { UserDB()->SetSFSZSBMM(value); };
    env.SetSBMMPWD = [](const std::string& password) { UserDB()->SetSBMMPWD(password); };

    env.CheckSBMMRule = [](const std::string& password, std::string& message) {
        return framework::GlobalVarsCAManager()->CheckSBMMRule(password, message);
    };
    env.CheckSFSZSBMM = [](bool& isSet, std::string& message) {
        return framework::GlobalVarsCAManager()->CheckSFSZSBMM(isSet, message, nullptr);
    };
    env.ChangeSBMM = [](const std::string& oldPassword, const std::string& newPassword,
                        std::string& message) {
        return framework::GlobalVarsCAManager()->ChangeSBMM(oldPassword, newPassword, message,
                                                            nullptr);
    };
    env.CurrentCryptType = [] { return framework::GlobalVarsCAManager()->GetCryptType(); };
    env.SbmmDigest = [](const std::string& password) { return framework::SbmmDigest(password); };
    env.PostSbmmChange = [](const std::string& oldDigest, const std::string& newDigest,
                            std::string& message) -> int32_t {
        auto net = framework::GetGlobalVars()->GetNetManager2();
        auto info = net->NewNetInfo("6029");
        if (!info) {
            message = ErrorText(net->GetErrorInfo());
            return -1;
        }
        info->GetRequestHead()->SetSBMM(oldDigest);
        info->GetRequestHead()->SetNEWSBMM(newDigest);
        const int32_t result = net->HttpPost(info.Get());
        message = ErrorText(net->GetErrorInfo());
        return result;
    };
    env.SecurityCheck = [](framework::IKjywrInfo* agent, std::string& error) -> int32_t {
        auto keys = framework::SHCAManager();
        if (!keys) {
            error = "创建CA管理接口失败！";
            return -1;
        }
        const int32_t result =
            keys->SecurityCheck(agent, framework::GlobalVarsUIService()->GetProgressView().Get());
        if (result == -1) error = ErrorText(keys->GetErrorInfo());
        return result;
    };
    env.CaVerify = [] { return withholdview::calctax::TaxServerChecks().CaVerify(); };

    env.Agent = [] { return framework::GlobalVarsKjywrInfo(); };
    env.NewAgent = [] { return framework::GetGlobalVars()->NewKjywrInfo(); };
    env.UpdateCompanyInfo = [](framework::IKjywrInfo* agent, std::string& error) -> int32_t {
        auto companies = Companies();
        if (!companies) {
            error = "创建代扣代缴系统管理接口失败！";
            return -1;
        }
        const int32_t result = companies->UpdateCompanyInfo(
            agent, "", framework::GlobalVarsUIService()->GetProgressView().Get());
        if (result == -1) error = ErrorText(companies->GetErrorInfo());
        return result;
    };
    env.LoginPasswordOn = [] {
        auto operators = framework::AccessService<admincore::ICZYManager,
                                                  framework::TAccessorKind::Guarded>(
            "创建操作员信息管理单元出错。", "[CZYManager]");
        return operators && operators->GetSFQY();
    };
    env.MenuCode = [](const std::string& groups) {
        auto menus = Menus();
        return menus ? menus->GetFullFuncCode(groups) : std::string();
    };
    env.ShowMenu = [](const std::string& code) {
        if (auto menus = Menus()) menus->ShowMenu(code);
    };
    env.HideMenu = [](const std::string& code) {
        if (auto menus = Menus()) menus->HideMenu(code);
    };
    env.OperationLog = [](const std::string& text) { framework::DebugWriteLog(text); };
    env.Confirm = [](const std::string& text) {
        return framework::GlobalVarsUIService()->Confirm(text, "提示") == svclib::mrYes;
    };
    env.ErrorLog = [](const std::string& text) { framework::DebugLogError(text); };
    env.RefreshCompany = [](framework::IKjywrInfo* agent, const std::string& params,
                            std::string& error) -> int32_t {
        auto companies = Companies();
        if (!companies) {
            error = "创建代扣代缴系统管理接口失败！";
            return -1;
        }
        const int32_t result = companies->UpdateCompanyInfo(
            agent, params, framework::GlobalVarsUIService()->GetProgressView().Get());
        if (result != 0) error = ErrorText(companies->GetErrorInfo());
        return result;
    };
    env.SaveCompany = [](framework::IKjywrInfo* agent, const std::string& values,
                         std::string& error) -> int32_t {
        auto companies = Companies();
        if (!companies) {
            error = "创建代扣代缴系统管理接口失败！";
            return -1;
        }
        const int32_t result = companies->SaveCompany(agent, values);
        if (result != 0) error = ErrorText(companies->GetErrorInfo());
        return result;
    };
    env.SelectRevenueFile = [](std::string& path, std::string& name, std::string& message) {
        return framework::GlobalVarsCAManager()->SelectRevenueFile(path, name, message);
    };
    env.IsMenuUse = [](const std::string& code) {
        auto menus = Menus();
        return menus && menus->IsMenuUse("funccode=" + code + ";");
    };
    env.ReductionItemsApply = [] {
        auto dict = framework::GetCodeDictService()->GetJMXXYHCodeDict();
        return dict && (!dict->GetJMSXDMList(0, "").empty() || !dict->GetJMSXDMList(1, "").empty());
    };
    env.Operators = [] {
        return framework::AccessService<admincore::ICZYManager, framework::TAccessorKind::Guarded>(
            "创建操作员信息管理单元出错。", "[CZYManager]");
    };
    env.MainDB = [] { return framework::GlobalVarsMainDB(); };
    env.SendClerk = [](const std::string& name, const std::string& mobile,
                       const std::string& address) {
        auto portal = rtl::Query<host::IPlatformPortal>(framework::GetPlatformManager());
        if (!portal) return;
        host::TBsyUser clerk;
        portal->GetBsyUser(clerk);
        // The portal keeps no address of its clerk: name and mobile travel.
        (void)address;
        std::string params = "SyncType=2;VerifyMobile=2";
        std::string user = clerk.User, message;
        portal->AddBsy(mobile, 0, params, user, message, 0, clerk.User, name);
    };
    env.BaseFuncs = [] { return framework::GetBaseFuncs(); };
    env.Now = [] { return rtl::Now(); };
    return env;
}

}  // namespace shellview::settings
