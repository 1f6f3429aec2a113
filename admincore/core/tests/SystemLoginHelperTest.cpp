// The system-login helpers: which company each finds, with which windows, and what it says when
// it finds none; the login marker they leave for the login.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompanyTestEnv.h"
#include "FakeCZYManager.h"
#include "admincore/core/f_DKDJAccessors.h"
#include "admincore/core/f_DKDJCompanyManager.h"
#include "admincore/core/f_DKDJLoginMarker.h"
#include "admincore/core/f_DKDJPelmarReact.h"
#include "admincore/core/f_DKDJSystemLoginHelper.h"

namespace admincore {
namespace {

using framework::IKjywrInfo;
using testenv::TCompanyDBEnv;

using testenv::TFakeCZYManager;

class TFakeLoginView : public rtl::TInterfacedObject<IDKDJLoginView> {
public:
    std::string ClassName() const override { return "TFakeLoginView"; }
    bool ShowLongin(std::string&) override {
        ++Shown;
        return Answer;
    }
    bool Answer = true;
    int Shown = 0;
};

// The wizard registers company N (id 9) into the manager's list.
class TFakeRegisteView : public rtl::TInterfacedObject<IDKDJRegisteView> {
public:
    std::string ClassName() const override { return "TFakeRegisteView"; }
    int32_t ShowRegiste(IDKDJRegisteInfo*, rtl::Ref<IKjywrInfo>& company) override {
        company = framework::GetGlobalVars()->NewKjywrInfo();
        company->SetKJYWRID(9);
        company->SetKJYWRBM("N");
        return Result;
    }
    int32_t Result = 0;
};

class TFakeWelcomeView : public rtl::TInterfacedObject<IDKDJWelcomeView> {
public:
    std::string ClassName() const override { return "TFakeWelcomeView"; }
    void ShowWelcome() override { ++Shown; }
    int Shown = 0;
};

struct TCommonCase {
    const char* Name;
    // Valid companies as (id, code) pairs.
    std::vector<std::pair<int, const char*>> Companies;
    const char* SwitchTo;
    bool LocalPassword;
    bool HasLoginView;
    bool LoginAnswer;
    bool HasRegisteView;
    const char* Found;
    const char* Error;
    int LoginShown;
};

class SystemLoginHelperTest : public ::testing::Test {
protected:
    void AddCompanies(const std::vector<std::pair<int, const char*>>& companies) {
        for (const auto& [id, code] : companies) {
            auto cmd = Env.DB().NewCommand();
            cmd->SetParam(0, dbgate::DBParam(id));
            cmd->SetParam(1, dbgate::DBParam(code));
            ASSERT_TRUE(cmd->ExecuteSQL(
                "INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, YXBZ) VALUES (?, ?, 1)"))
                << cmd->GetLastError();
        }
    }
    rtl::Ref<TFakeCZYManager> UseOperator(bool localPassword) {
        auto operators = rtl::MakeRef<TFakeCZYManager>();
        operators->SFQY = localPassword;
        Env.Factory().RegisterService(ICZYManager::IID, rtl::Query<rtl::IInterface>(operators));
        return operators;
    }
    rtl::Ref<IDKDJRegisteInfo> Request(const char* nsrsbh = "", uint8_t kind = 0) {
        auto request = GetDKDJCompanyManager()->NewRegisteInfo();
        request->SetKJYWRBM(nsrsbh);
        request->SetRegisteType(kind);
        return request;
    }
    std::string Code(const rtl::Ref<IKjywrInfo>& company) {
        return company ? company->GetKJYWRBM() : "<none>";
    }

    TCompanyDBEnv Env;
};

class CommonHelperTest : public SystemLoginHelperTest,
                         public ::testing::WithParamInterface<TCommonCase> {};

TEST_P(CommonHelperTest, FindsTheCompany) {
    const TCommonCase& c = GetParam();
    AddCompanies(c.Companies);
    UseOperator(c.LocalPassword);
    Env.Platform().StartParams = std::string("SwitchKjywrbm=") + c.SwitchTo + ";";
    auto manager = GetDKDJCompanyManager();
    auto login = rtl::MakeRef<TFakeLoginView>();
    login->Answer = c.LoginAnswer;
    if (c.HasLoginView) manager->SetLoginView(login);
    if (c.HasRegisteView) manager->SetRegisteView(rtl::MakeRef<TFakeRegisteView>());
    auto welcome = rtl::MakeRef<TFakeWelcomeView>();
    manager->SetWelcomeView(welcome);

    auto helper = rtl::MakeRef<TDKDJSystemLoginHelperCommon>();
    rtl::Ref<IKjywrInfo> company;
    helper->Process(Request().Get(), nullptr, company);
    EXPECT_EQ(Code(company), c.Found);
    EXPECT_EQ(helper->GetErrorInfo()->GetErrorMsg(), c.Error);
    EXPECT_EQ(login->Shown, c.LoginShown);
    EXPECT_EQ(welcome->Shown, company ? 1 : 0);
    // Only the wizard has logged its company in already.
    EXPECT_EQ(LoginMarker(), std::string(c.Found) == "N" ? "N" : "");
}

const TCommonCase CommonCases[] = {
    {"NoCompanyAndNoWizard",
     {},
     "",
     false,
     true,
     true,
     false,
     "<none>",
     "系统错误，请联系服务提供商。",
     0},
    {"TheWizardRegisters", {}, "", false, true, true, true, "N", "", 0},
    {"OneCompany", {{4, "A"}}, "", false, true, true, false, "A", "", 0},
    {"TheSmallestId", {{5, "E"}, {3, "C"}, {7, "G"}}, "", false, true, true, false, "C", "", 0},
    {"TheSwitchIgnoresCase", {{5, "E"}, {3, "C"}}, "e", false, true, true, false, "E", "", 0},
    {"AnUnknownSwitchFallsBack", {{5, "E"}, {3, "C"}}, "X", false, true, true, false, "C", "", 0},
    // The host's switch chooses the company, never past the local password.
    {"TheSwitchStillAsksThePassword",
     {{5, "E"}, {3, "C"}},
     "E",
     true,
     true,
     true,
     false,
     "E",
     "",
     1},
    {"ACancelledLoginFindsNoneAndSaysNothing",
     {{5, "E"}},
     "",
     true,
     true,
     false,
     false,
     "<none>",
     "",
     1},
    {"NoLoginView",
     {{5, "E"}},
     "",
     true,
     false,
     true,
     false,
     "<none>",
     "系统错误，请联系服务提供商。",
     0},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommonHelperTest, ::testing::ValuesIn(CommonCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The stand-in portal, in the host's multi-company mode.
class TMultiCompanyPortal : public rtl::TInterfacedObject<IDKDJPelmarReact> {
public:
    std::string ClassName() const override { return "TMultiCompanyPortal"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return F->GetErrorInfo(); }
    bool BaseInfoPerfection(IKjywrInfo* c) override { return F->BaseInfoPerfection(c); }
    bool UpdateCompanyInfo(IKjywrInfo* c) override { return F->UpdateCompanyInfo(c); }
    void ChangeKJYWRBM(IKjywrInfo* c, IKjywrInfo* n) override { F->ChangeKJYWRBM(c, n); }
    bool DeletePelmarCompany(IKjywrInfo* c) override { return F->DeletePelmarCompany(c); }
    void RefreshFrameCompanyInfo(IKjywrInfo* c) override { F->RefreshFrameCompanyInfo(c); }
    std::string GetCurrentCompanyName() override { return F->GetCurrentCompanyName(); }
    bool GetMultiCompanyMode() override { return true; }
    int32_t SwitchCompanyContext(std::string_view k) override { return F->SwitchCompanyContext(k); }
    std::string GetPortalCompanyId(std::string_view k) override { return F->GetPortalCompanyId(k); }
    void SelectPortalCompany(int32_t id, int32_t flag) override {
        F->SelectPortalCompany(id, flag);
    }

private:
    rtl::Ref<IDKDJPelmarReact> F = NewPelmarReact();
};

// Chooses the last company it is shown.
class TFakeSelector : public rtl::TInterfacedObject<IDKDJMutilSelector> {
public:
    std::string ClassName() const override { return "TFakeSelector"; }
    void Select(framework::IKjywrInfos* companies, rtl::Ref<IKjywrInfo>& company) override {
        Shown = companies->GetCount();
        company = companies->Last();
    }
    int Shown = 0;
};

TEST_F(SystemLoginHelperTest, InTheHostsMultiCompanyModeTheSelectorChooses) {
    AddCompanies({{5, "E"}, {3, "C"}});
    auto manager = GetDKDJCompanyManager();
    dynamic_cast<TDKDJCompanyManager&>(*manager->GetObject())
        .SetPelmarReact(rtl::MakeRef<TMultiCompanyPortal>());
    auto helper = rtl::MakeRef<TDKDJSystemLoginHelperCommon>();
    rtl::Ref<IKjywrInfo> company;

    helper->Process(Request().Get(), nullptr, company);
    EXPECT_FALSE(company);
    EXPECT_EQ(helper->GetErrorInfo()->GetErrorMsg(), "系统错误，请联系服务提供商。");

    auto selector = rtl::MakeRef<TFakeSelector>();
    manager->SetMutilSelector(selector);
    helper->Process(Request().Get(), nullptr, company);
    EXPECT_EQ(selector->Shown, 2);
    EXPECT_EQ(Code(company), "C");

    // A switch from the host needs no selector.
    Env.Platform().StartParams = "SwitchKjywrbm=E;";
    helper->Process(Request().Get(), nullptr, company);
    EXPECT_EQ(selector->Shown, 2);
    EXPECT_EQ(Code(company), "E");
}

TEST_F(SystemLoginHelperTest, TheWizardsCancelFindsNone) {
    auto manager = GetDKDJCompanyManager();
    auto wizard = rtl::MakeRef<TFakeRegisteView>();
    wizard->Result = 1;
    manager->SetRegisteView(wizard);
    auto helper = rtl::MakeRef<TDKDJSystemLoginHelperCommon>();
    rtl::Ref<IKjywrInfo> company;
    helper->Process(Request().Get(), nullptr, company);
    EXPECT_FALSE(company);
    EXPECT_EQ(LoginMarker(), "");
}

TEST_F(SystemLoginHelperTest, TheTaxNumberHelperFindsOneExactMatchElseRegisters) {
    AddCompanies({{1, "C"}, {2, "D"}, {3, "D"}});
    auto manager = GetDKDJCompanyManager();
    auto helper = rtl::MakeRef<TDKDJSystemLoginHelperNSRSBH>();
    rtl::Ref<IKjywrInfo> company;

    helper->Process(Request("C").Get(), nullptr, company);
    EXPECT_EQ(Code(company), "C");

    helper->Process(Request("D").Get(), nullptr, company);
    EXPECT_EQ(Code(company), "<none>");
    EXPECT_EQ(helper->GetErrorInfo()->GetErrorMsg(), "扣缴义务人信息异常，请联系服务提供商。");
    EXPECT_TRUE(Env.Logged("TDKDJSystemLoginHelperNSRSBH.DoProcess 税号【D】存在多个有效企业。"));

    // The comparison counts case: "c" is not registered, so the manager is asked to register it.
    helper->Process(Request("c").Get(), nullptr, company);
    EXPECT_EQ(Code(company), "<none>");
    EXPECT_FALSE(manager->GetErrorInfo()->GetErrorMsg().empty());
    EXPECT_EQ(helper->GetErrorInfo()->GetErrorMsg(), manager->GetErrorInfo()->GetErrorMsg());
}

TEST_F(SystemLoginHelperTest, TheTicketHelperTakesTheManagersReasonWhenNothingIsRegistered) {
    auto manager = GetDKDJCompanyManager();
    auto request = Request("", 1);
    request->SetLoginParam("ticket-1");
    auto helper = rtl::MakeRef<TDKDJSystemLoginHelperTicket>();
    rtl::Ref<IKjywrInfo> company;
    helper->Process(request.Get(), nullptr, company);
    // No tax server answers here: nothing is registered.
    EXPECT_FALSE(company);
    EXPECT_FALSE(helper->GetErrorInfo()->GetErrorMsg().empty());
    EXPECT_EQ(helper->GetErrorInfo()->GetErrorMsg(), manager->GetErrorInfo()->GetErrorMsg());
}

TEST_F(SystemLoginHelperTest, NoRequestIsRefused) {
    for (rtl::Ref<ISystemLoginHelper> helper :
         {rtl::Ref<ISystemLoginHelper>(rtl::MakeRef<TDKDJSystemLoginHelperCommon>()),
          rtl::Ref<ISystemLoginHelper>(rtl::MakeRef<TDKDJSystemLoginHelperNSRSBH>()),
          rtl::Ref<ISystemLoginHelper>(rtl::MakeRef<TDKDJSystemLoginHelperTicket>())}) {
        rtl::Ref<IKjywrInfo> company;
        helper->Process(nullptr, nullptr, company);
        EXPECT_FALSE(company);
        EXPECT_EQ(helper->GetErrorInfo()->GetErrorMsg(), "参数传入异常。");
    }
    EXPECT_TRUE(
        Env.Logged("TDKDJSystemLoginHelperBase.Process ARegInfo = nil，提示：参数传入异常。"));
}

TEST_F(SystemLoginHelperTest, FilterAndSmallestId) {
    auto list = framework::GetGlobalVars()->NewKjywrInfos();
    for (const auto& [id, code] :
         std::vector<std::pair<int, const char*>>{{4, "a"}, {2, "A"}, {2, "B"}, {7, "A"}}) {
        auto company = framework::GetGlobalVars()->NewKjywrInfo();
        company->SetKJYWRID(id);
        company->SetKJYWRBM(code);
        list->Add(company);
    }
    auto matches = FilterByKJYWRBM(list.Get(), "A");
    ASSERT_EQ(matches->GetCount(), 2);
    EXPECT_EQ(matches->GetInfo(0).Get(), list->GetInfo(1).Get());
    EXPECT_EQ(matches->GetInfo(1).Get(), list->GetInfo(3).Get());
    EXPECT_FALSE(FilterByKJYWRBM(nullptr, "A"));
    // Among equal ids the first one.
    EXPECT_EQ(SelectMinKJYWR(list.Get()).Get(), list->GetInfo(1).Get());
    EXPECT_FALSE(SelectMinKJYWR(framework::GetGlobalVars()->NewKjywrInfos().Get()));
    EXPECT_FALSE(SelectMinKJYWR(nullptr));
}

TEST_F(SystemLoginHelperTest, TheMarkerNamesTheCompanyItWasSetFor) {
    EXPECT_FALSE(SetLoginMarker(""));
    EXPECT_TRUE(SetLoginMarker("A"));
    // A marker left for another company is replaced.
    EXPECT_TRUE(SetLoginMarker("B"));
    EXPECT_EQ(LoginMarker(), "B");
    EXPECT_TRUE(SetLoginMarker("A"));
    // A marker of another company does not count and is gone afterwards.
    EXPECT_FALSE(TakeLoginMarker("C"));
    EXPECT_EQ(LoginMarker(), "");
    SetLoginMarker("A");
    EXPECT_TRUE(TakeLoginMarker("A"));
    EXPECT_FALSE(TakeLoginMarker("A"));
}

}  // namespace
}  // namespace admincore
