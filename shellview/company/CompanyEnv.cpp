/*
 * Fills a TCompanyEnv with lambdas that fetch services from the framework or pass calls on to
 * hostlib and the debug log. No service is looked up while the environment is being built: each
 * lookup runs when a dialog calls the member. The lambdas capture nothing, so copies of the
 * environment behave alike and a single member can be replaced. ShowText uses only the environment
 * it is given.
 */
#include "shellview/company/CompanyEnv.h"

#include <charconv>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "hostlib/HostLib.h"
#include "rtl/Text.h"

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
    env.KindNames = [] {
        std::vector<std::string> names;
        // The dictionary gives all names as one text, a name per line. Lines that are blank after
        // trimming are dropped, so a trailing newline adds no empty kind.
        for (const std::string& line :
             rtl::Split(framework::GetCodeDictService()->GetZZLXCodeDict()->GetNamesText(), "\n"))
            if (!rtl::Trim(line).empty()) names.push_back(rtl::Trim(line));
        return names;
    };
    env.KindCode = [](const std::string& name) -> int32_t {
        const std::string code =
            framework::GetCodeDictService()->GetZZLXCodeDict()->GetCodeByName(name);
        // A code that is no number counts as none.
        int32_t value = 0;
        // The end check demands that the whole code was read: "12" gives 12, while "12a" stops
        // after two characters and gives 0. An empty code or one beyond int32_t sets ec and gives
        // 0 too.
        const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
        return ec == std::errc() && end == code.data() + code.size() ? value : 0;
    };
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
    // Calling an unset std::function would throw, so an environment without UI is tested before
    // the service itself.
    if (!env.UI) return;
    if (auto ui = env.UI()) ui->ShowMessage(text, "", svclib::mkInfo);
}

}  // namespace shellview::company
