#include "shellview/company/CompanyEnv.h"

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "hostlib/HostLib.h"

namespace shellview::company {

TCompanyEnv DefaultCompanyEnv() {
    TCompanyEnv env;
    env.Operator = [] {
        return framework::AccessService<admincore::ICZYManager, framework::TAccessorKind::Guarded>(
            "创建操作员信息管理单元出错。", "[CZYManager]");
    };
    env.Identity = [] {
        return framework::AccessService<admincore::IIdentityManager,
                                        framework::TAccessorKind::Guarded>(
            "创建身份验证管理接口失败！", "[IdentityManager]");
    };
    env.Companies = [] {
        return framework::AccessService<admincore::IDKDJCompanyManager,
                                        framework::TAccessorKind::Guarded>(
            "创建代扣代缴系统管理接口失败！", "[DUDICompanyManager]");
    };
    env.UI = [] { return framework::GlobalVarsUIService(); };
    env.BaseFuncs = [] { return framework::GlobalVarsBaseFuncs(); };
    env.ZZLX = [] { return framework::GetCodeDictService()->GetZZLXCodeDict(); };
    env.MainDB = [] { return framework::GlobalVarsMainDB(); };
    env.CurrentCompany = [] { return framework::GlobalVarsKjywrInfo(); };
    env.SplashStatus = [](std::string_view text) { hostlib::SplashStatus(text); };
    env.StopSplashStatus = [] { hostlib::StopSplashStatus(); };
    env.SwitchCompanyContext = [](const std::string& kjywrbm, const std::string&) {
        hostlib::TCompanyInfo company;
        company.Code = kjywrbm;
        hostlib::SwitchCompanyContext(company);
    };
    env.Log = [](std::string_view text) { framework::DebugWriteLog(text); };
    env.LogError = [](std::string_view text) { framework::DebugLogError(text); };
    return env;
}

void ShowText(const TCompanyEnv& env, std::string_view text) {
    if (!env.UI) return;
    if (auto ui = env.UI()) ui->ShowMessage(text, "", svclib::mkInfo);
}

}  // namespace shellview::company
