/*
 * Tests the link that keeps the client's company in step with the host's portal. The fixture holds
 * a fake portal, one company and the settings the link reads; the fake notes its calls as text, so
 * a test can compare both the calls and their order. A test puts the portal into a state and then
 * runs an operation such as making the company known, writing its records, removing it or changing
 * its tax number. Whether the portal lists the company not at all, equally or in other letter case
 * decides which calls follow.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "admincore/core/f_DKDJPelmarReact.h"
#include "admincore/core/f_DKDJPortalSync.h"
#include "framework/config/f_KjywrInfoImpl.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakePlatformPortal.h"
#include "testing/FakeServiceFactory.h"

namespace admincore {
namespace {

using testsupport::TFakePlatformPortal;

// The common functions keep the parameter strings.
rtl::Ref<svclib::TBaseFuncs> Funcs() {
    static auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    return funcs;
}
using Calls = std::vector<std::string>;

constexpr const char* TaxNumber = "91440300MA5DEF123X";  // eighteen characters

// A portal, the settings the synchronisation reads and one company.
struct TPortalFixture {
    rtl::Ref<TFakePlatformPortal> Portal = rtl::MakeRef<TFakePlatformPortal>();
    rtl::Ref<framework::TKjywrInfo> Company = rtl::MakeRef<framework::TKjywrInfo>(true);
    std::string Region = "4403";
    std::string Edition = "M9";
    bool Morvel = false;
    bool SFSS = true;
    std::vector<std::string> Messages;

    // The id 77 is the fake's answer to GetCompanyId and comes back in the expected DeleteCompany
    // calls.
    TPortalFixture() {
        Company->SetKJYWRBM(TaxNumber);
        Company->SetKJYWRMC("深圳公司");
        Company->SetKJYWRID(12);
        Portal->CompanyIds = "77";
    }
    // The settings callbacks read the fixture's fields at the time of the call, so the fixture
    // must outlive the link. SetParam changes the parameter string in place.
    rtl::Ref<TPelmarReact> Make() {
        TPortalSyncEnv env;
        env.RegionCode = [this] { return Region; };
        env.EditionCode = [this] { return Edition; };
        env.TaxManagementSoftware = [] { return false; };
        env.LogInByMorvel = [this] { return Morvel; };
        env.AgentSFSS = [this] { return SFSS; };
        env.WithholdingMonth = [] { return std::string("202611"); };
        env.ParamValue = [](std::string_view params, std::string_view name) {
            return Funcs()->GetParamValue(params, name);
        };
        env.SetParam = [](std::string& params, std::string_view name, std::string_view value) {
            Funcs()->SetParamValue(params, name, value);
        };
        env.ShowMessage = [this](std::string_view text) { Messages.emplace_back(text); };
        auto sync = NewPortalSync(rtl::Ref<host::IPlatformPortal>(Portal.Get()), std::move(env));
        // The cast is unchecked and relies on NewPortalSync building a TPelmarReact. The new
        // reference keeps the object alive after sync goes out of scope.
        return rtl::Ref<TPelmarReact>(static_cast<TPelmarReact*>(sync.Get()));
    }
    // The form of one entry in the portal's company list, from which the link reads the tax
    // number.
    static std::string Listed(const std::string& taxNumber) { return "QYSBH=" + taxNumber + ";"; }
};

// The status decides the path: -1 when the list cannot be read, 0 for an absent company, 1 for an
// equal tax number and 2 for one that differs only in letter case. Status 1 succeeds without a
// recorded call. Status 2 deletes the old entry and then goes on as for an absent company.
TEST(PortalSyncTest, CompanyIsMadeKnownToThePortalByStatus) {
    const std::string lower = rtl::LowerCase(TaxNumber);
    // EF123X is the last six characters of the tax number.
    const std::string add =
        std::string("AddCompany|0||") + TaxNumber + "|深圳公司|EF123X|XZQHDM=4403;";
    const std::string addUnder =
        std::string("AddCompany|0|bsy01|") + TaxNumber + "|深圳公司|EF123X|XZQHDM=4403;";
    const std::string sw = std::string("SwitchCompanyContext|") + TaxNumber;
    struct TCase {
        const char* Name;
        std::function<void(TPortalFixture&)> Setup;
        bool Result;
        Calls Expected;
        const char* Error;  // empty: none expected
    };
    // The steps build on each other, so the expected calls end at the first refusal: when the
    // officer is refused, the company has been added but no switch follows. In multi-company mode
    // the officer comes before the company, and no switch is expected.
    const TCase cases[] = {
        {"list unreadable (-1)",
         [](TPortalFixture& f) { f.Portal->CompanyListResult = false; },
         false,
         {},
         "获取门户注册企业列表失败。"},
        {"absent (0), single company", [](TPortalFixture&) {}, true, {add, sw}, ""},
        {"absent, multi-company, officer added first",
         [](TPortalFixture& f) {
             f.Portal->MultiCompanyMode = true;
             f.Portal->BsyResult = 1;
         },
         true,
         {"AddBsy|18888888888|0|SyncType=2|0|admin|超级管理员", addUnder},
         ""},
        {"absent, declaring online: the account too",
         [](TPortalFixture& f) { f.Company->SetSBMS(1); },
         true,
         {add, sw, std::string("SetNetDeclareAccount||") + TaxNumber + "|EF123X|XZQHDM=4403;|0"},
         ""},
        {"same tax number (1)",
         [](TPortalFixture& f) {
             // The match is the second entry, so the search must go past the first.
             f.Portal->Companies = {f.Listed("X1"), f.Listed(TaxNumber)};
         },
         true,
         {},
         ""},
        {"other letter case (2): deleted and added again",
         [&](TPortalFixture& f) { f.Portal->Companies = {f.Listed(lower)}; },
         true,
         {"GetCompanyId|" + lower, "DeleteCompany|77|0|bsy01", add, sw},
         ""},
        {"other letter case, no portal id",
         [&](TPortalFixture& f) {
             f.Portal->Companies = {f.Listed(lower)};
             // Without an id neither the delete nor the new entry is tried.
             f.Portal->CompanyIds.clear();
         },
         false,
         {"GetCompanyId|" + lower},
         "获取企业ID失败。"},
        {"no region code",
         [](TPortalFixture& f) { f.Region.clear(); },
         false,
         {},
         "获取行政区划代码失败。"},
        {"portal refuses the company",
         [](TPortalFixture& f) { f.Portal->AddCompanyResult = 3; },
         false,
         {add},
         "新增企业信息失败。"},
        {"portal refuses the officer",
         [](TPortalFixture& f) {
             f.Portal->BsyResult = 1;
             f.Portal->AddBsyResult = 1;
         },
         false,
         {add, "AddBsy|18888888888|0|SyncType=2|0|admin|超级管理员"},
         "新增办税员信息失败。"},
        {"portal login: current company by registration number, other case",
         [&](TPortalFixture& f) {
             // At a portal login the registration number of the portal's current company is
             // compared. Here it is equal, so the current company's tax number in other letter
             // case leads to delete and add, although the company list is empty.
             f.Morvel = true;
             f.Company->SetDJXH("10114403000012345678");
             f.Portal->VOParamValue = "10114403000012345678";
             f.Portal->CurrentCompanyKey = lower;
         },
         true,
         {"GetCurrentVOParam|QYDJXH", "GetCompanyId|" + lower, "DeleteCompany|77|0|bsy01", add, sw},
         ""},
        {"portal login: another current company",
         [](TPortalFixture& f) {
             // The registration numbers 1 and 2 differ, so the company counts as absent and is
             // added.
             f.Morvel = true;
             f.Company->SetDJXH("1");
             f.Portal->VOParamValue = "2";
             f.Portal->CurrentCompanyKey = "OTHER";
         },
         true,
         {"GetCurrentVOParam|QYDJXH", add, sw},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPortalFixture f;
        c.Setup(f);
        auto sync = f.Make();
        EXPECT_EQ(sync->BaseInfoPerfection(f.Company.Get()), c.Result);
        EXPECT_EQ(f.Portal->Calls, c.Expected);
        if (*c.Error) {
            EXPECT_EQ(sync->GetErrorInfo()->GetErrorCode(), 1);
            EXPECT_EQ(sync->GetErrorInfo()->GetErrorMsg(), c.Error);
        }
    }
}

// Blanks around the number are cut off. A12 has fewer than six characters, so the whole number
// takes the place of its last six.
TEST(PortalSyncTest, ShortTaxNumberIsPassedWhole) {
    TPortalFixture f;
    f.Company->SetKJYWRBM(" A12 ");
    auto sync = f.Make();
    ASSERT_TRUE(sync->BaseInfoPerfection(f.Company.Get()));
    EXPECT_EQ(f.Portal->Calls.front(), "AddCompany|0||A12|深圳公司|A12|XZQHDM=4403;");
}

// The link switches to the company, then writes record 1 with the basic data and record 2 with the
// tax data, both under the portal's current company id. A refusal at one step leaves out the later
// ones.
TEST(PortalSyncTest, UpdateWritesBothRecordsExceptInTheSiblingEdition) {
    TPortalFixture f;
    f.Portal->CurrentCompanyId = "Q9";
    // The raw value counts ten-thousandths: 1234500 / 10000 gives the 123.45 expected below.
    f.Company->SetGSGBZE(rtl::Currency::FromRaw(1234500));
    f.Company->SetGXSJ(rtl::EncodeDateTime(2026, 11, 5, 8, 9, 10, 0));
    f.Company->SetFRDB("张三");
    auto sync = f.Make();
    ASSERT_TRUE(sync->UpdateCompanyInfo(f.Company.Get()));
    EXPECT_EQ(f.Portal->Calls, (Calls{std::string("SwitchCompanyContext|") + TaxNumber,
                                      "WriteCompanyData|Q9|1", "WriteCompanyData|Q9|2"}));
    ASSERT_EQ(f.Portal->Written.size(), 2u);
    const auto basic = nlohmann::json::parse(f.Portal->Written[0]);
    // Each value repeats its member's name in front, as NAME=value.
    EXPECT_EQ(basic["QYMC"], "QYMC=深圳公司");
    EXPECT_EQ(basic["FDDBRMC"], "FDDBRMC=张三");
    // The registration number is left out while it is empty; once it is set further down,
    // RecordJCXX includes it.
    EXPECT_FALSE(basic.contains("QYDJXH"));
    // The exact count makes the test fail when a member is added or lost.
    EXPECT_EQ(basic.size(), 9u);
    const auto tax = nlohmann::json::parse(f.Portal->Written[1]);
    EXPECT_EQ(tax["QYID"], "QYID=Q9");
    EXPECT_EQ(tax["KJYWRBM"], std::string("KJYWRBM=") + TaxNumber);
    EXPECT_EQ(tax["SBYF"], "SBYF=202611");
    EXPECT_EQ(tax["GSGBZE"], "GSGBZE=123.45");
    EXPECT_EQ(tax["GXSJ"], "GXSJ=2026-11-05 08:09:10");
    EXPECT_EQ(tax["GXBZ"], "GXBZ=0");
    EXPECT_EQ(tax["SFSS"], "SFSS=0");
    EXPECT_EQ(tax.size(), 21u);

    f.Company->SetDJXH("10114403000012345678");
    EXPECT_EQ(nlohmann::json::parse(sync->RecordJCXX(f.Company.Get()))["QYDJXH"],
              "QYDJXH=10114403000012345678");

    struct TCase {
        const char* Name;
        std::function<void(TPortalFixture&)> Setup;
        bool Result;
        size_t Writes;
        const char* Error;
    };
    // Edition hvk2 succeeds after the switch without writing. In the refused write the fake still
    // keeps the text it was given, so one entry in Written means that the second record was not
    // tried.
    const TCase cases[] = {
        {"sibling edition: switched, nothing written",
         [](TPortalFixture& g) { g.Edition = "hvk2"; }, true, 0, ""},
        {"switch refused", [](TPortalFixture& g) { g.Portal->SwitchResult = 1; }, false, 0,
         "切换企业失败。"},
        {"write refused: the portal's text kept",
         [](TPortalFixture& g) {
             g.Portal->WriteResult = false;
             g.Portal->FailMessage = "门户拒绝";
         },
         false, 1, "门户拒绝"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPortalFixture g;
        c.Setup(g);
        auto s = g.Make();
        EXPECT_EQ(s->UpdateCompanyInfo(g.Company.Get()), c.Result);
        EXPECT_EQ(g.Portal->Written.size(), c.Writes);
        if (*c.Error) {
            EXPECT_EQ(s->GetErrorInfo()->GetErrorMsg(), c.Error);
        }
    }
}

// Removing an absent company succeeds without a call. Otherwise the id is asked for under the tax
// number as the portal spells it, and the delete uses that id. A refused delete makes the same
// calls but returns false.
TEST(PortalSyncTest, RemovalByStatus) {
    const std::string lower = rtl::LowerCase(TaxNumber);
    struct TCase {
        const char* Name;
        std::function<void(TPortalFixture&)> Setup;
        bool Result;
        Calls Expected;
    };
    const TCase cases[] = {
        {"absent: nothing", [](TPortalFixture&) {}, true, {}},
        {"same tax number",
         [](TPortalFixture& f) { f.Portal->Companies = {f.Listed(TaxNumber)}; },
         true,
         {std::string("GetCompanyId|") + TaxNumber, "DeleteCompany|77|0|bsy01"}},
        {"other letter case: by the portal's number",
         [&](TPortalFixture& f) { f.Portal->Companies = {f.Listed(lower)}; },
         true,
         {"GetCompanyId|" + lower, "DeleteCompany|77|0|bsy01"}},
        {"portal refuses",
         [](TPortalFixture& f) {
             f.Portal->Companies = {f.Listed(TaxNumber)};
             f.Portal->DeleteCompanyResult = 1;
         },
         false,
         {std::string("GetCompanyId|") + TaxNumber, "DeleteCompany|77|0|bsy01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPortalFixture f;
        c.Setup(f);
        auto sync = f.Make();
        EXPECT_EQ(sync->DeletePelmarCompany(f.Company.Get()), c.Result);
        EXPECT_EQ(f.Portal->Calls, c.Expected);
    }
}

// The caption is the company name with an identifier in brackets. A branch adds its department
// name after the company name and its department number after the tax number. Region 3100 shows
// the account SH001 in place of the tax number, while region 4403 ignores it.
TEST(PortalSyncTest, FrameCaption) {
    struct TCase {
        const char* Name;
        std::function<void(TPortalFixture&)> Setup;
        std::string Caption;
    };
    const TCase cases[] = {
        {"plain", [](TPortalFixture&) {}, std::string("深圳公司[") + TaxNumber + "]"},
        {"branches",
         [](TPortalFixture& f) {
             f.Company->SetFBMSBSFQY(true);
             f.Company->SetBMMC("一部");
             f.Company->SetBMBH("001");
         },
         std::string("深圳公司-一部[") + TaxNumber + "-001]"},
        {"Shanghai with its own account",
         [](TPortalFixture& f) {
             f.Region = "3100";
             f.Company->SetDZBSZH("SH001");
         },
         "深圳公司[SH001]"},
        {"elsewhere the account is not shown",
         [](TPortalFixture& f) { f.Company->SetDZBSZH("SH001"); },
         std::string("深圳公司[") + TaxNumber + "]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPortalFixture f;
        c.Setup(f);
        // The link is a temporary and gone after this line; its effect is read from the portal's
        // call list.
        f.Make()->RefreshFrameCompanyInfo(f.Company.Get());
        EXPECT_EQ(f.Portal->Calls, Calls{"SetFrameCaption|" + c.Caption + "|1"});
    }
    // A null company must leave the portal without any call.
    TPortalFixture f;
    f.Make()->RefreshFrameCompanyInfo(nullptr);
    EXPECT_TRUE(f.Portal->Calls.empty());
}

// Numbers that differ only in letter case are no change, so the tool is not started. A real change
// starts it with the old and the new number, and its answer picks the message for the clerk. An
// empty new number ends before the tool and leaves an error text.
TEST(PortalSyncTest, TaxNumberChangeStartsThePortalsToolOrSaysItCannot) {
    TPortalFixture f;
    auto sync = f.Make();
    auto changed = rtl::MakeRef<framework::TKjywrInfo>(true);
    changed->SetKJYWRBM(rtl::LowerCase(TaxNumber));
    sync->ChangeKJYWRBM(f.Company.Get(), changed.Get());
    EXPECT_TRUE(f.Portal->Calls.empty());

    changed->SetKJYWRBM("91440300MA5NEW999Y");
    const std::string change = std::string("由") + TaxNumber + "变更为91440300MA5NEW999Y";
    // A tool that changes the number closes the client: the clerk is told so. One that cannot
    // (the host's) leaves everything as it was: the clerk is told that, and what to do.
    const struct {
        const char* Case;
        std::string Answer;
        std::string Said;
        std::string NotSaid;
    } cases[] = {
        {"the tool changes it", "", "纳税人识别号更换过程中软件将会自动关闭，请完成后重启软件。",
         "本软件不能在此更换"},
        {"the tool cannot", "result=-1;message=该功能暂未提供。;",
         std::string("本软件不能在此更换纳税人识别号：企业信息和业务数据仍保存在原纳税人识别号") +
             TaxNumber + "下，软件不会关闭。",
         "软件将会自动关闭"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        f.Portal->Calls.clear();
        f.Messages.clear();
        // An empty answer counts as success, result=-1 in the parameter string as a refusal.
        f.Portal->ChangeTaxNumberAnswer = c.Answer;
        sync->ChangeKJYWRBM(f.Company.Get(), changed.Get());
        EXPECT_EQ(f.Portal->Calls, (Calls{std::string("ChangeTaxNumber|") + TaxNumber +
                                          "|91440300MA5NEW999Y|ignoreNgHzErr=1;"}));
        ASSERT_EQ(f.Messages.size(), 1u);
        EXPECT_EQ(f.Messages[0].rfind("尊敬的纳税人：\r\n        系统检测到您的纳税人识别号由", 0),
                  0u);
        EXPECT_NE(f.Messages[0].find(change), std::string::npos);
        EXPECT_NE(f.Messages[0].find(c.Said), std::string::npos) << f.Messages[0];
        // Looking for the other outcome's text as well makes sure that the two messages are not
        // mixed.
        EXPECT_EQ(f.Messages[0].find(c.NotSaid), std::string::npos) << f.Messages[0];
    }

    changed->SetKJYWRBM("");
    f.Portal->Calls.clear();
    sync->ChangeKJYWRBM(f.Company.Get(), changed.Get());
    EXPECT_TRUE(f.Portal->Calls.empty());
    EXPECT_EQ(sync->GetErrorInfo()->GetErrorMsg(), "执行换证失败。");
}

// The link gets its portal through the platform manager registered with the factory. The portal is
// set to fail its company list, so success before it is offered shows that it was not used, and
// the failure afterwards shows that it was.
TEST(PortalSyncTest, TheCompanyManagersLinkUsesTheHostsPortalWhenOffered) {
    testsupport::TFakeFactoryScope scope;
    auto platform = rtl::MakeRef<testsupport::TFakePlatformManager>();
    platform->RegisterWith(scope.Factory());
    TPortalFixture f;
    f.Portal->CompanyListResult = false;
    // Without a portal every step succeeds.
    EXPECT_TRUE(NewPelmarReact()->BaseInfoPerfection(f.Company.Get()));
    platform->Portal = rtl::Ref<host::IPlatformPortal>(f.Portal.Get());
    // Built after the portal is set, so the test does not depend on an existing link noticing the
    // change.
    auto link = NewPelmarReact();
    EXPECT_FALSE(link->BaseInfoPerfection(f.Company.Get()));
    EXPECT_EQ(link->GetErrorInfo()->GetErrorMsg(), "获取门户注册企业列表失败。");
}

}  // namespace
}  // namespace admincore
