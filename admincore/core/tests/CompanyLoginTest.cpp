// The login flow by table: the normal login at the computer, the registration wizard, the host's
// switch to another company, the portal ticket and each refusal with its text; then the
// registration-number update and what a login leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CompanyFlowEnv.h"
#include "admincore/core/f_DKDJLoginMarker.h"
#include "admincore/core/f_DKDJPreLoginImpl.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"

namespace admincore {
namespace {

using framework::IKjywrInfo;
using testenv::TCompanyFlowEnv;

// The registration wizard: registers the request's company and logs it in, as the entry views
// do.
class TWizard : public rtl::TInterfacedObject<IDKDJRegisteView> {
public:
    explicit TWizard(std::string nsrsbh) : FNsrsbh(std::move(nsrsbh)) {}
    std::string ClassName() const override { return "TWizard"; }
    int32_t ShowRegiste(IDKDJRegisteInfo* request, rtl::Ref<IKjywrInfo>& company) override {
        auto manager = GetDKDJCompanyManager();
        request->SetKJYWRBM(FNsrsbh);
        manager->RegisteCompany(request, nullptr, company);
        if (!company || !manager->Login(company.Get(), nullptr)) return -1;
        ++Logins;
        return 0;
    }
    int Logins = 0;

private:
    std::string FNsrsbh;
};

// Starts the client as the host does for a third party: the start text holds the ticket.
void StartWithTicket(TCompanyFlowEnv& f, const std::string& ticket, const std::string& extra = "") {
    f.Env.Platform().CurrentXZQHDM = "1100";
    f.Env.Platform().StartParams = "TICKET=" + ticket + ";" + extra;
    f.Env.Platform().StartParamValues["ticket"] = ticket;
}

struct TLoginCase {
    const char* Name;
    // Settings of the system configuration, stored before anything reads it.
    std::vector<std::pair<std::string, std::string>> Settings;
    // Companies registered before the start.
    std::vector<std::string> Registered;
    std::function<void(TCompanyFlowEnv&)> Setup;
    // The company logged in, or empty with the error text.
    std::string LoggedIn;
    std::string Error;
};

TEST(CompanyLoginTest, LoginFlowsByTable) {
    const std::string a = TCompanyFlowEnv::NsrsbhA, b = TCompanyFlowEnv::NsrsbhB;
    const TLoginCase cases[] = {
        {"one company at the computer", {}, {a}, nullptr, a, ""},
        {"two companies: the smaller id", {}, {b, a}, nullptr, b, ""},
        {"no company: the wizard registers and logs in once",
         {},
         {},
         [](TCompanyFlowEnv& f) {
             f.Manager().SetRegisteView(rtl::MakeRef<TWizard>(TCompanyFlowEnv::NsrsbhB));
         },
         b,
         ""},
        {"the host switches to a company",
         {},
         {a, b},
         [&](TCompanyFlowEnv& f) { StartWithTicket(f, CompanySwitchTicket, "SwitchKjywrbm=" + b); },
         b,
         ""},
        {"the host switches by NSRSBH when SwitchKjywrbm is empty",
         {},
         {a, b},
         [&](TCompanyFlowEnv& f) { StartWithTicket(f, CompanySwitchTicket, "NSRSBH=" + b); },
         b,
         ""},
        {"a portal ticket registers its company",
         {},
         {a},
         [&](TCompanyFlowEnv& f) {
             f.Registry.AddTicket("T-1", b, "TOKEN-B");
             StartWithTicket(f, "T-1");
         },
         b,
         ""},
        {"a third party names its company outside Beijing",
         {},
         {a, b},
         [&](TCompanyFlowEnv& f) {
             f.Env.Platform().StartParams = "TICKET=x;";
             f.Env.Platform().StartParamValues["nsrsbh"] = b;
         },
         b,
         ""},
        {"the portal's company",
         {{"IsLogInByMorvel", "1"}},
         {a, b},
         [&](TCompanyFlowEnv& f) { f.Env.Platform().CurrentKJYWRBM = a; },
         a,
         ""},
        // The verified person's list of companies does not restrict the company entered.
        {"a verified person enters a company its list does not name",
         {},
         {a},
         [](TCompanyFlowEnv& f) { f.VerifyPersonOfB(); },
         a,
         ""},
        // --- refusals
        {"no company and no wizard", {}, {}, nullptr, "", "系统错误，请联系服务提供商。"},
        {"the portal names no company",
         {{"IsLogInByMorvel", "1"}},
         {a},
         nullptr,
         "",
         "扣缴义务人编码不能为空。"},
        {"a ticket the tax server did not issue",
         {},
         {a},
         [](TCompanyFlowEnv& f) { StartWithTicket(f, "T-unknown"); },
         "",
         taxsim::TCompanyRegistry::TicketRefused},
        {"the registration number cannot be updated",
         {{"IsDJXHGX", "1"}},
         {a},
         [](TCompanyFlowEnv& f) {
             f.Server.QueueAnswer(
                 taxsim::TRouteKey::ByAction("J116"),
                 f.Json.BuildAnswer(taxsim::TJsonAnswer::Failure("10009", "服务暂不可用。")));
         },
         "",
         "单位登记信息更新失败，请检查网络并重新登录系统进行重试。"},
        {"no assessed configuration can be had",
         {},
         {a},
         [](TCompanyFlowEnv& f) { f.Hdxx->Result = -1; },
         "",
         "核定信息下载失败。"},
        {"the business modules do not start",
         {},
         {a},
         [](TCompanyFlowEnv&) {
             testsupport::TFakeYKYJCategoryManager::From(withholdcore::Ulv_YKYJ_CategoryManager())
                 ->Result = -1;
         },
         "",
         "初始化综合所得预扣预缴失败。"},
    };
    for (const TLoginCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCompanyFlowEnv f;
        for (const auto& [key, value] : c.Settings) f.SysConfig(key, value);
        for (const std::string& nsrsbh : c.Registered) ASSERT_TRUE(f.Registe(nsrsbh)) << f.Error();
        if (c.Setup) c.Setup(f);
        const bool loggedIn = f.Manager().SystemLogin(nullptr);
        EXPECT_EQ(loggedIn, !c.LoggedIn.empty()) << f.Error();
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        if (loggedIn) {
            EXPECT_EQ(agent->GetKJYWRBM(), c.LoggedIn);
            ASSERT_TRUE(f.Manager().LoginedCompany());
            EXPECT_EQ(f.Manager().LoginedCompany()->GetKJYWRBM(), c.LoggedIn);
            EXPECT_EQ(f.Portal->Switched.back(), c.LoggedIn);
            // Each login updates the company once and leaves no marker behind.
            EXPECT_EQ(f.Hdxx->Downloads, 1);
            EXPECT_EQ(LoginMarker(), "");
        } else {
            EXPECT_EQ(f.Error(), c.Error);
            EXPECT_FALSE(f.Manager().LoginedCompany());
        }
    }
}

TEST(CompanyLoginTest, LoginRefusesWhatIsNotOneOfTheValidCompanies) {
    TCompanyFlowEnv f;
    auto a = f.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << f.Error();
    auto& manager = f.Manager();
    EXPECT_FALSE(manager.Login(nullptr, nullptr));
    EXPECT_EQ(f.Error(), "登录时未指定扣缴义务人信息。");
    // Equal values are not enough: the record must be the manager's own.
    auto copy = framework::GetGlobalVars()->NewKjywrInfo();
    copy->CopyFrom(a.Get());
    EXPECT_FALSE(manager.Login(copy.Get(), nullptr));
    EXPECT_EQ(f.Error(), "指定纳税人信息不存在。");
    EXPECT_TRUE(f.Env.Logged("登录时传入的扣缴义务人实例在内存中不存在。"));
    EXPECT_TRUE(manager.Login(a.Get(), nullptr)) << f.Error();
}

TEST(CompanyLoginTest, TheBusinessStartFailingTellsTheUserAndReturns) {
    TCompanyFlowEnv f;
    auto a = f.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << f.Error();
    testsupport::TFakeYKYJCategoryManager::From(withholdcore::Ulv_YKYJ_CategoryManager())->Result =
        -1;
    EXPECT_FALSE(f.Manager().Login(a.Get(), nullptr));
    EXPECT_EQ(f.Error(), "初始化综合所得预扣预缴失败。");
    const auto& shown = f.UI->Records();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().Text, "系统异常，请联系服务商。");
}

TEST(CompanyLoginTest, TheMarkerCountsOnlyForTheCompanyItNames) {
    TCompanyFlowEnv f;
    auto a = f.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << f.Error();
    // A marker left for another company does not spare this one its login.
    ASSERT_TRUE(SetLoginMarker(TCompanyFlowEnv::NsrsbhB));
    EXPECT_TRUE(f.Manager().SystemLogin(nullptr)) << f.Error();
    EXPECT_EQ(f.Hdxx->Downloads, 1);
    EXPECT_EQ(LoginMarker(), "");
    // The marker of the company found: the view has logged it in, nothing happens again.
    ASSERT_TRUE(SetLoginMarker(TCompanyFlowEnv::NsrsbhA));
    EXPECT_TRUE(f.Manager().SystemLogin(nullptr)) << f.Error();
    EXPECT_EQ(f.Hdxx->Downloads, 1);
    EXPECT_EQ(LoginMarker(), "");
}

TEST(CompanyLoginTest, TheRegistrationNumberIsUpdatedOnce) {
    TCompanyFlowEnv f;
    f.SysConfig("IsDJXHGX", "1");
    auto a = f.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << f.Error();
    f.Registry.SetNewDjxh(TCompanyFlowEnv::DjxhA, "20013101000000000001");
    ASSERT_TRUE(f.Manager().Login(a.Get(), nullptr)) << f.Error();
    EXPECT_EQ(a->GetDJXH(), "20013101000000000001");
    EXPECT_EQ(f.Env.Text("SELECT DJXH || '/' || DJXHGXBZ FROM KJYWRXXB WHERE KJYWRID = 0"),
              "20013101000000000001/1");
    const auto asked = f.Registry.Requests("J116");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Member("djxh"), TCompanyFlowEnv::DjxhA);
    EXPECT_TRUE(f.Env.Logged("登记序号更新成功"));
    // Updated once: the next login does not ask again.
    ASSERT_TRUE(f.Manager().Login(a.Get(), nullptr)) << f.Error();
    EXPECT_EQ(f.Registry.Requests("J116").size(), 1u);
}

TEST(CompanyLoginTest, ATicketLoginHandsOnTheTokenOfItsCompanyAndASwitchForgetsThePerson) {
    TCompanyFlowEnv f;
    auto a = f.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << f.Error();
    f.Registry.AddTicket("T-1", TCompanyFlowEnv::NsrsbhB, "TOKEN-B");
    StartWithTicket(f, "T-1");
    ASSERT_TRUE(f.Manager().SystemLogin(nullptr)) << f.Error();
    auto ca = framework::GetGlobalVars()->GetCAManager();
    EXPECT_EQ(ca->GetToken(), "TOKEN-B");
    EXPECT_EQ(f.Registry.Requests("J035").at(0).Member("ticket"), "T-1");

    // Entering the other company: its token is not the ticket's, and the person verified for
    // the first one is forgotten before the new company is checked.
    f.VerifyPersonOfB();
    ASSERT_TRUE(f.Manager().Login(a.Get(), nullptr)) << f.Error();
    EXPECT_EQ(ca->GetToken(), "");
    auto identity = GetIdentityManager();
    EXPECT_FALSE(identity->GetVerified());
    EXPECT_TRUE(identity->GetCompanyList().empty());
}

TEST(CompanyLoginTest, TheSecurityCheckRunsOnlyInShanghaiForNetworkCompaniesWithAKey) {
    struct TCase {
        const char* Name;
        const char* Region;
        int32_t SBMS;
        const char* CryptType;
        bool LocalPassword;
        bool KeyChecked;
    } cases[] = {
        {"outside Shanghai", "4403", 1, "", false, false},
        {"declaring without the network", "3100", 0, "", false, false},
        {"the certificate type without a key", "31", 1, "0006", false, false},
        {"the operator's local password", "3100", 1, "", true, false},
        {"a network company with a key", "3100", 1, "0001", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCompanyFlowEnv f;
        auto operators = rtl::MakeRef<testenv::TFakeCZYManager>();
        operators->SFQY = c.LocalPassword;
        f.Env.Factory().RegisterService(ICZYManager::IID, rtl::Query<rtl::IInterface>(operators));
        auto a = f.Registe(TCompanyFlowEnv::NsrsbhA);
        ASSERT_TRUE(a) << f.Error();
        f.Env.Platform().CurrentXZQHDM = c.Region;
        a->SetSBMS(c.SBMS);
        framework::GetGlobalVars()->GetUserConfig()->WriteValue(TCompanyFlowEnv::NsrsbhA,
                                                                "cryptType", c.CryptType);
        auto key = framework::SHCAManager();
        key->GetErrorInfo()->SetError(0, "");
        const bool loggedIn = f.Manager().Login(a.Get(), nullptr);
        // Without a PIN the key manager passes the identity but not the key (1), which does
        // not stop the login; only the network company in Shanghai is put to it.
        const std::string keyError = key->GetErrorInfo()->GetErrorMsg();
        EXPECT_EQ(keyError, c.KeyChecked ? "CA密码为空。" : "");
        EXPECT_TRUE(loggedIn) << f.Error();
    }
}

TEST(CompanyLoginTest, LaterLoginsSelectThePortalCompanyWhenTheUserWorksInTwoSubApplications) {
    TCompanyFlowEnv f;
    taxsim::TRegisteredCompany b;
    b.Nsrsbh = TCompanyFlowEnv::NsrsbhB;
    b.Djxh = TCompanyFlowEnv::DjxhB;
    b.Nsrmc = "乙公司";
    b.Djzclxdm = "410";  // a registration type that also works in a second sub-application
    f.Registry.AddCompany(b);
    auto a = f.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << f.Error();
    int notices = 0;
    f.Manager().SetOnLogined([&](std::string& text) {
        EXPECT_EQ(text, "");
        return ++notices;
    });

    // The first login notifies the entry views; one sub-application and no company of the
    // listed types select nothing later.
    ASSERT_TRUE(f.Manager().Login(a.Get(), nullptr)) << f.Error();
    ASSERT_TRUE(f.Manager().Login(a.Get(), nullptr)) << f.Error();
    EXPECT_TRUE(f.Portal->Selected.empty());
    EXPECT_EQ(notices, 2);

    // A company of such a type counts as a second sub-application.
    auto second = f.Registe(TCompanyFlowEnv::NsrsbhB);
    ASSERT_TRUE(second) << f.Error();
    ASSERT_TRUE(f.Manager().Login(second.Get(), nullptr)) << f.Error();
    EXPECT_EQ(f.Portal->Selected, (std::vector<std::pair<int32_t, int32_t>>{{-1, 0}}));
    EXPECT_EQ(notices, 3);
}

TEST(CompanyLoginTest, TheFirstLoginOfTheDesktopEditionIsNotAnnounced) {
    TCompanyFlowEnv f;
    f.Env.Platform().EditionCode = "M9";
    auto a = f.Registe(TCompanyFlowEnv::NsrsbhA);
    ASSERT_TRUE(a) << f.Error();
    int notices = 0;
    f.Manager().SetOnLogined([&](std::string&) { return ++notices; });
    ASSERT_TRUE(f.Manager().Login(a.Get(), nullptr)) << f.Error();
    EXPECT_EQ(notices, 0);
    ASSERT_TRUE(f.Manager().Login(a.Get(), nullptr)) << f.Error();
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace admincore
