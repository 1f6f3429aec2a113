// The company manager: the registration request, the company lists, the view slots and the
// business start after a login.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompanyTestEnv.h"
#include "admincore/core/f_DKDJAccessors.h"
#include "admincore/core/f_DKDJCompanyManager.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_NeighbourIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "testing/FakeNeighbours.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"

namespace admincore {
namespace {

using testenv::TCompanyDBEnv;

// Exercises the registration request on its own, then the company manager over a client
// environment with a database, a service factory, a platform and a captured log. The request tests
// need none of that environment. The manager tests first put their rows, edition code or fake
// services into Env and only then let the manager work, so what it loads and calls comes from that
// setup. Results are read back through returned objects, the manager's error info, logged lines
// and the call records kept by the fakes.
TEST(RegisteInfoTest, DefaultsAndClear) {
    auto request = rtl::MakeRef<TDKDJRegisteInfo>();
    EXPECT_EQ(request->GetSBMS(), 1);
    EXPECT_EQ(request->GetRegisteType(), 0);
    request->SetKJYWRBM("A");
    request->SetKJYWRMC("B");
    request->SetPassWord("C");
    request->SetLoginParam("D");
    // Both numbers are moved off their defaults. SBMS goes to 0 because its default is 1, so a
    // Clear that merely zeroed the fields would fail below.
    request->SetSBMS(0);
    request->SetRegisteType(2);
    request->Clear();
    // Joining the four strings lets one comparison show that each of them is empty.
    EXPECT_EQ(request->GetKJYWRBM() + request->GetKJYWRMC() + request->GetPassWord() +
                  request->GetLoginParam(),
              "");
    EXPECT_EQ(request->GetSBMS(), 1);
    EXPECT_EQ(request->GetRegisteType(), 0);
}

TEST(RegisteInfoTest, VerifyByKind) {
    struct TCase {
        uint8_t Kind;
        const char* KJYWRBM;
        const char* LoginParam;
        const char* PassWord;
        const char* Message;
    };
    // The kind decides which fields are required. Kind 0 needs only the code, kind 1 only the
    // start parameter, kind 2 a user name in LoginParam and then a password, kind 3 the code and a
    // password. With kind 2 and both fields empty, the user name is the one reported. Kind 7 has
    // no rule of its own and passes with everything empty.
    const TCase cases[] = {
        {0, "", "x", "x", "扣缴义务人编码不能为空。"},
        {0, "A", "", "", ""},
        {1, "A", "", "x", "启动参数不能为空。"},
        {1, "", "ticket", "", ""},
        {2, "A", "", "", "网税系统用户名不能为空。"},
        {2, "", "user", "", "网税系统用户密码不能为空。"},
        {2, "", "user", "pw", ""},
        {3, "", "", "pw", "扣缴义务人编码不能为空。"},
        {3, "A", "", "", "申报密码不能为空。"},
        {3, "A", "", "pw", ""},
        {7, "", "", "", ""},
    };
    for (const TCase& c : cases) {
        auto request = rtl::MakeRef<TDKDJRegisteInfo>();
        request->SetRegisteType(c.Kind);
        request->SetKJYWRBM(c.KJYWRBM);
        request->SetLoginParam(c.LoginParam);
        request->SetPassWord(c.PassWord);
        // Starts non-empty so that a successful Verify must also clear the message; a value left
        // untouched would fail the rows that expect "".
        std::string message = "stale";
        // A row with an empty message is one that must pass, so the expected return value is
        // derived from the message.
        EXPECT_EQ(request->Verify(message), std::string(c.Message).empty()) << int(c.Kind);
        EXPECT_EQ(message, c.Message) << int(c.Kind);
    }
}

class CompanyManagerTest : public ::testing::Test {
protected:
    // Companies A (id 0), B (id 1, removed) and C (id 2).
    void AddCompanies() {
        // YXBZ 0 marks B as removed, and both tables carry the same flag. Tests call this before
        // asking the manager for its list, since later calls hand back the list object already
        // built.
        Env.Exec(
            "INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM, YXBZ, KJYWRMC) VALUES (0, 'A', 1, '甲'), "
            "(1, 'B', 0, '乙'), (2, 'C', 1, '丙');"
            "INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, YXBZ) VALUES (0, 'A', 1), (1, 'B', 0), "
            "(2, 'C', 1)");
    }
    // Joins the codes in list order, so one string checks both content and order. A null list also
    // gives "", so a test that must tell null from empty has to check the reference itself.
    std::string Codes(framework::IKjywrInfos* list) {
        std::string codes;
        for (int32_t i = 0; list && i < list->GetCount(); ++i)
            codes += list->GetInfo(i)->GetKJYWRBM();
        return codes;
    }

    TCompanyDBEnv Env;
};

TEST_F(CompanyManagerTest, AnEmptyDatabaseGivesEmptyListsAndLogsTheTableOnce) {
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    auto all = manager->GetAllCompanies();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->GetCount(), 0);
    EXPECT_EQ(manager->GetValidCompanies()->GetCount(), 0);
    // The second request returns the same list object. Together with the single log line below,
    // this shows that neither the repeat nor the valid list in between logs the table again.
    EXPECT_EQ(manager->GetAllCompanies().Get(), all.Get());
    EXPECT_EQ(Env.CountLogged("当前数据库企业信息列表："), 1);
}

TEST_F(CompanyManagerTest, TheValidListLeavesOutRemovedCompanies) {
    AddCompanies();
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    auto all = manager->GetAllCompanies();
    EXPECT_EQ(Codes(all.Get()), "ABC");
    auto valid = manager->GetValidCompanies();
    EXPECT_EQ(Codes(valid.Get()), "AC");
    // The valid list is new; its entries are the manager's own records.
    EXPECT_NE(valid.Get(), all.Get());
    // C sits at index 1 of the valid list but at index 2 of the full one, because B is left out.
    // Comparing pointers shows that the record is shared, so a change made through one list is
    // seen through the other.
    EXPECT_EQ(valid->GetInfo(1).Get(), all->GetInfo(2).Get());
    EXPECT_EQ(manager->GetAllCompanies().Get(), all.Get());
    // Each entry is the code, an underscore, the id and a bar. The removed B is logged too.
    EXPECT_TRUE(Env.Logged("当前数据库企业信息列表：A_0|B_1|C_2|"));
}

TEST_F(CompanyManagerTest, WithoutARecordStoreThereIsNoList) {
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    // The helper is taken away before the first list is requested, so no list from an earlier call
    // can be returned.
    manager->SetManageHelper(nullptr);
    // The result is a null reference and not an empty list, so callers have to test it before use.
    EXPECT_FALSE(manager->GetAllCompanies());
    EXPECT_FALSE(manager->GetValidCompanies());
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "系统错误，请联系服务提供商。");
}

// The smallest view that can fill the login slot. The slot test only compares and replaces
// instances and never shows one.
class TLoginView : public rtl::TInterfacedObject<IDKDJLoginView> {
public:
    std::string ClassName() const override { return "TLoginView"; }
    bool ShowLongin(std::string&) override { return true; }
};

TEST_F(CompanyManagerTest, SettingASlotTwiceSaysItWasReplaced) {
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    manager->SetLoginView(rtl::MakeRef<TLoginView>());
    // Holding the first view keeps it alive, so the second cannot be created at the same address
    // and the inequality below is meaningful.
    auto first = manager->GetLoginView();
    manager->SetLoginView(rtl::MakeRef<TLoginView>());
    EXPECT_NE(manager->GetLoginView().Get(), first.Get());
    EXPECT_TRUE(Env.Logged("DUDICompanyManager.LoginView 登录界面初始化。"));
    EXPECT_TRUE(Env.Logged("DUDICompanyManager.LoginView 登录界面被重置。"));
    // The first assignment to a slot is logged as initialisation even when the value is null.
    manager->SetOperatorCollector(nullptr);
    EXPECT_TRUE(Env.Logged("DUDICompanyManager.OperatorCollector 操作员采集界面初始化。"));
}

// A category manager of another sub-application that counts its resets.
class TOtherCategories : public rtl::TInterfacedObject<framework::ICategoryManager> {
public:
    std::string ClassName() const override { return "TOtherCategories"; }
    // Counts the call before returning the result the test has chosen; the manager treats -1 as a
    // failed start.
    int32_t ReSet() override {
        ++Calls;
        return Result;
    }
    int Calls = 0;
    int32_t Result = 0;
};

TEST_F(CompanyManagerTest, TheBusinessStartStopsAtTheFirstFailingModule) {
    testsupport::RegisterNeighbourFakes();
    auto other = rtl::MakeRef<TOtherCategories>();
    Env.Factory().RegisterService(framework::ICategoryManager::IID,
                                  rtl::Query<rtl::IInterface>(other));
    // This edition starts the root with type "1": the person manager is the host's business.
    Env.Platform().EditionCode = "Hvk2";
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    // The expectations below hold for this start type only, so the test stops here if the edition
    // code did not lead to it.
    ASSERT_EQ(framework::GetGlobalVars()->GetStartType(), "1");
    // Fetched through the accessor, so its counter and result belong to the instance the manager
    // is expected to reset.
    auto withholding =
        testsupport::TFakeYKYJCategoryManager::From(withholdcore::Ulv_YKYJ_CategoryManager());

    EXPECT_TRUE(manager->InitDUDIBusinessInfo(nullptr));
    EXPECT_EQ(withholding->ReSetCalls, 1);
    EXPECT_EQ(other->Calls, 1);

    withholding->Result = -1;
    EXPECT_FALSE(manager->InitDUDIBusinessInfo(nullptr));
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "初始化综合所得预扣预缴失败。");
    // Still 1 from the successful start: withholding is reset first, and its failure ends the run
    // before this module is reached.
    EXPECT_EQ(other->Calls, 1);

    // Withholding has to succeed again, otherwise the run would stop there and never reach the
    // second module's failure.
    withholding->Result = 0;
    other->Result = -1;
    EXPECT_FALSE(manager->InitDUDIBusinessInfo(nullptr));
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "初始化分类所得代扣代缴失败。");
}

// A person manager that records its starts and month moves; its list of the month is empty.
class TPersonsProbe : public testsupport::TNullTaxNsrManager {
public:
    // FailInit is both the switch and the reason: empty means success, any other text is stored as
    // the error and -1 is returned. The call is recorded in either case.
    int32_t Init(std::string&, svclib::IProgressView*) override {
        Calls.push_back("Init");
        if (FailInit.empty()) return 0;
        FError->SetError(1, FailInit);
        return -1;
    }
    void UnInit() override { Calls.push_back("UnInit"); }
    int32_t ChangeBLSDYF(std::string_view month) override {
        // The month becomes part of the entry, so one vector comparison checks the order of the
        // calls and the argument.
        Calls.push_back("ChangeBLSDYF " + std::string(month));
        return 0;
    }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FError; }

    std::vector<std::string> Calls;
    std::string FailInit;

private:
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

TEST_F(CompanyManagerTest, UnderStartTypeZeroTheCompanyIsLoggedAndThePersonsAreRestarted) {
    testsupport::RegisterNeighbourFakes();
    auto persons = rtl::MakeRef<TPersonsProbe>();
    Env.Factory().RegisterService(payeecore::ITaxNsrManager::IID,
                                  rtl::Query<rtl::IInterface>(persons));
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    auto globals = framework::GetGlobalVars();
    // No edition code is set in this test, and the person manager is restarted under this type, so
    // the call list below depends on it.
    ASSERT_EQ(globals->GetStartType(), "0");
    auto agent = globals->GetKjywrInfo();
    agent->SetKJYWRID(3);
    agent->SetKJYWRBM("91440300X");
    agent->SetKJYWRMC("丙公司");
    // The month is stored as "201903"; the log shows it as 2019年03月, while the person manager
    // receives the stored form.
    globals->GetSystemBusinessInfo()->SetSDYF("201903");

    EXPECT_TRUE(manager->InitDUDIBusinessInfo(nullptr)) << manager->GetErrorInfo()->GetErrorMsg();
    for (const char* line : {"当前企业信息:", "扣缴义务人名称：丙公司", "扣缴义务人编码：91440300X",
                             "企业ID：3", "是否上市：False", "所得月份：2019年03月"})
        EXPECT_TRUE(Env.Logged(line)) << line;
    // No person in the month: the persons move to the month and start again.
    EXPECT_EQ(persons->Calls, (std::vector<std::string>{"UnInit", "Init", "ChangeBLSDYF 201903",
                                                        "UnInit", "Init"}));
    EXPECT_EQ(testsupport::TFakeYKYJCategoryManager::From(withholdcore::Ulv_YKYJ_CategoryManager())
                  ->ReSetCalls,
              1);

    // A failing start of the persons stops the business start with their reason.
    persons->FailInit = "人员初始化失败。";
    // The probe's reason reaches the manager's own error info unchanged.
    EXPECT_FALSE(manager->InitDUDIBusinessInfo(nullptr));
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "人员初始化失败。");
    // The count stays at 1 from the first start, which shows that the persons are started before
    // the categories are reset.
    EXPECT_EQ(testsupport::TFakeYKYJCategoryManager::From(withholdcore::Ulv_YKYJ_CategoryManager())
                  ->ReSetCalls,
              1);
}

TEST_F(CompanyManagerTest, IsRegisteredByThePlugInAndReachedByItsAccessor) {
    auto manager = GetDKDJCompanyManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->GetObject()->ClassName(), "TDKDJCompanyManager");
    // A second call gives the same object, so code using the accessor shares one manager and its
    // state.
    EXPECT_EQ(GetDKDJCompanyManager().Get(), manager.Get());
}

}  // namespace
}  // namespace admincore
