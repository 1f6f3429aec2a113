// ulvclient: the stand-in for the host shell until the shell exists. It lays out (or reuses) the
// default installation, starts the service library and the client's root of global state as the
// host does, logs in the installation's company through the company service, and reports what the
// client holds: its database level, its sub-application, the companies it holds, the company
// logged in, its income items and two calculations of the tax formula dictionary. Where the login
// asks for its login window (real-name login, login password), which a program without windows
// cannot show, the report says so and what to do after what needs no login, and ends with 2.
//
// The start type is "1": the client opens its database itself from the installation's encrypted
// connection file. A host with its own connection would start it with "0" and hand the
// connection out through its platform manager (THostPlatformManager::SetDBConnection).
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "host/core/HostPlatformManager.h"
#include "host/core/ServiceLibrary.h"
#include "host/install/BuiltParts.h"
#include "host/install/DefaultInstall.h"
#include "outside/dbupgrade/DBUpgrade.h"
#include "outside/dbupgrade/DBUpgradeService.h"
#include "rtl/Currency.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace {

constexpr const char* StartParams = "STARTTYPE=1;";

// The exit statuses the README gives.
constexpr int ExitFailed = 1;
constexpr int ExitLoginWanted = 2;

int Fail(std::string_view what) {
    std::cerr << "ulvclient: " << what << "\n";
    return ExitFailed;
}

// The program has no window: asked for the login window, it notes the request and answers as a
// user who closed it, so the company manager's login flow ends without a company.
class TNoLoginWindow : public rtl::TInterfacedObject<admincore::IDKDJLoginView> {
public:
    bool ShowLongin(std::string&) override {
        Asked = true;
        return false;
    }
    bool Asked = false;
};

// Unhooks the window on every way out, so that the manager does not outlive it holding it.
class TLoginWindowHook {
public:
    TLoginWindowHook(admincore::IDKDJCompanyManager& companies, rtl::Ref<TNoLoginWindow> window)
        : FCompanies(companies) {
        FCompanies.SetLoginView(rtl::Query<admincore::IDKDJLoginView>(window.Get()));
    }
    ~TLoginWindowHook() { FCompanies.SetLoginView(nullptr); }
    TLoginWindowHook(const TLoginWindowHook&) = delete;
    TLoginWindowHook& operator=(const TLoginWindowHook&) = delete;

private:
    admincore::IDKDJCompanyManager& FCompanies;
};

size_t CountLines(std::string_view text) {
    size_t count = 0;
    for (const std::string& line : rtl::Split(text, "\n")) count += rtl::Trim(line).empty() ? 0 : 1;
    return count;
}

// One calculation of the formula dictionary as a report line ending with the table it uses; the
// dictionary's message when it fails.
std::string TaxLine(codedict::IJSGSCodeDict& jsgs, std::string_view item, std::string_view name,
                    double amount, const std::string& month, std::string_view table) {
    rtl::Currency se, sl, sskcs;
    const rtl::Currency base = rtl::Currency::FromDouble(amount);
    const std::string head = rtl::Format("计税 / Tax %s %s %s 应纳税所得额 / taxable %s: ",
                                         {month, item, name, base.ToString(2)});
    if (jsgs.GetSeSlSskcs(item, base, se, sl, sskcs, month, "", "") != 0)
        return head + "失败 / failed: " + jsgs.GetErrorInfo()->GetErrorMsg();
    return head +
           rtl::Format("税额 / tax %s, 税率 / rate %s%%, 速算扣除数 / quick deduction %s (%s)",
                       {se.ToString(2), rtl::FloatToStr(sl.ToDouble() * 100), sskcs.ToString(2),
                        std::string(table)});
}

// The companies the installation holds, which need no login.
void CompanyLines(admincore::IDKDJCompanyManager& companies, std::ostream& out) {
    auto valid = companies.GetValidCompanies();
    const int32_t count = valid ? valid->GetCount() : 0;
    out << "登记企业 / Registered companies: " << count << "\n";
    for (int32_t i = 0; i < count; ++i) {
        auto company = valid->GetInfo(i);
        out << "  " << company->GetKJYWRBM() << " " << company->GetKJYWRMC() << "\n";
    }
}

// The report over the started client; 0, ExitLoginWanted when the installation asks for a login
// window, ExitFailed when the client cannot start.
int Report(std::ostream& out) {
    auto globals = framework::GetGlobalVars();
    if (globals->Init(StartParams) != 0)
        return Fail("Init: " + globals->GetErrorInfo()->GetErrorMsg());
    out << "启动类型 / Start type: " << globals->GetStartType() << "\n";
    out << "数据库级别 / Database level: " << dbupgrade::SchemaLevelOf(globals->GetMainDB().Get())
        << " (程序 / program " << dbupgrade::CurrentSchemaLevel() << ")\n";
    auto client = globals->GetDUDIAppInfo();
    out << "子应用 / Sub-application: " << client->GetCode() << " " << client->GetName() << " "
        << client->GetPath() << "\n";

    // The company is logged in by the company service as the entry views do at start-up.
    auto companies =
        framework::AccessService<admincore::IDKDJCompanyManager, framework::TAccessorKind::Plain>(
            "创建代扣代缴系统管理接口失败！");
    CompanyLines(*companies, out);
    auto window = rtl::MakeRef<TNoLoginWindow>();
    bool loggedIn = false;
    {
        const TLoginWindowHook hook(*companies, window);
        loggedIn = companies->SystemLogin(nullptr);
    }
    if (!loggedIn && window->Asked) {
        // The tax authority's real-name login or the local login password asks for the window:
        // the lines of the company need the login.
        out << "登录企业 / Logged in: 无 / none: 本安装要求在登录窗口中登录（实名登录或登录密码），"
               "报告程序不能显示登录窗口；请用 scripts/run 启动客户端登录。 / The installation "
               "asks for its login window (real-name login or the login password), which the "
               "report program cannot show; start the client with scripts/run to log in.\n";
        return ExitLoginWanted;
    }
    if (!loggedIn) return Fail("SystemLogin: " + companies->GetErrorInfo()->GetErrorMsg());
    auto agent = globals->GetKjywrInfo();
    out << "登录企业 / Logged in: " << agent->GetKJYWRBM() << " " << agent->GetKJYWRMC() << " (ID "
        << agent->GetKJYWRID() << ") 经公司管理服务 / through the company manager's SystemLogin\n";

    auto dicts = framework::GetCodeDictService();
    auto sdxm = dicts->GetSDXMCodeDict();
    out << "所得项目 / Income items: " << CountLines(sdxm->GetCodesText());
    if (const std::string error = sdxm->GetErrorInfo()->GetErrorMsg(); !error.empty())
        out << " (" << error << ")";
    out << "\n";
    auto jsgs = dicts->GetJSGSCodeDict();
    const std::string month = globals->GetSystemBusinessInfo()->GetSDYF();
    // Wages go by the built-in monthly table; the other items by their formula set.
    out << TaxLine(*jsgs, sdxm->GetZCGZXJCode(), sdxm->GetZCGZXJName(), 10000.00, month,
                   "月度税率表 / monthly rate table")
        << "\n";
    out << TaxLine(*jsgs, sdxm->GetLWBCCode(), sdxm->GetLWBCName(), 30000.00, month,
                   "JSGSConfig.dat 劳务报酬所得公式 / formula set of labour remuneration")
        << "\n";
    return 0;
}

}  // namespace

int main() {
    try {
        const std::filesystem::path root = host::DefaultInstallRoot();
        const bool reused = host::LayOutDefaultInstall(root, host::BuiltPartsOfThisProgram());
        std::cout << "安装目录 / Installation: " << root.string()
                  << (reused ? " (已有 / reused)" : " (新建 / new)") << "\n";

        host::TServiceLibrary service;
        if (!service.Load(root))
            return Fail("Cannot load the service library: " + service.LastError());
        if (!service.Init()) return Fail("InitServiceFactory: " + service.Reply());
        int result = 0;
        {
            auto platform = rtl::MakeRef<host::THostPlatformManager>(root, StartParams);
            framework::GetServiceFactory()->RegisterNamedService(
                host::IPlatformManager::IID, framework::DefaultServiceName,
                rtl::Query<rtl::IInterface>(platform.Get()));
            // The outside upgrade service stands in as the numbered scripts of this build.
            framework::GetServiceFactory()->RegisterNamedService(
                dbupgrade::IDBUpgradeService::IID, framework::DefaultServiceName,
                rtl::Query<rtl::IInterface>(rtl::MakeRef<dbupgrade::TDBUpgradeService>()));
            result = Report(std::cout);
        }
        if (!service.Final()) return Fail("UnServiceFactory: " + service.Reply());
        framework::FinalizeServiceFramework();
        return result;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
