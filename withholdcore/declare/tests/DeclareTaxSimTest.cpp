// Declaring a fixture month end to end: the real report files and envelope, the global network
// manager and the local tax server, which opens the request, checks the report and keeps what
// was declared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "svclib/IServiceFactory.h"
#include "taxsim/Declarations.h"
#include "taxsim/FileProtocol.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/PreviousPeriod.h"
#include "taxsim/TaxServer.h"
#include "taxsim/TrustingClient.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using testenv::TItemMgrEnv;

constexpr const char* Djxh = "10111000000000001";
constexpr const char* Wysbh = "SB0701_7_201903_01";

class DeclareTaxSimTest : public ::testing::Test {
protected:
    DeclareTaxSimTest() {
        auto& env = Env.Env;
        env.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                            &taxsim::TrustingClientClass);
        // The declaration is taken at once and its result polled without waiting; the body
        // goes under the file cipher the declaration asks for.
        const fs::path client = env.Platform().SubApps.front().RootPath;
        std::ofstream(client / "Action.ini", std::ios::trunc)
            << "[6012]\nHasBody=1\nIsCompress=1\nIsCrypt=0\nYBFK=1\nYBFKSJ=0\nYBQQCS=3\n";
        Declarations.Attach(Server);
        EXPECT_TRUE(Server.Start()) << Server.LastError();
        env.Platform().HasHttpServer = true;
        env.Platform().HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(), 10};

        auto agent = framework::GlobalVarsKjywrInfo();
        agent->SetKJYWRBM("91110000TEST00001X");
        agent->SetKJYWRMC("测试公司 A&B");
        agent->SetDJXH(Djxh);
        agent->SetBSRXM("");
        fs::create_directories(framework::GlobalVarsSubAppInfo()->GetTempPath());
        Env.Category->JMXX = rtl::MakeRef<TUlv_YKYJ_JMXXManager>();
        Env.Category->SYJKBX = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
        Env.Category->SYYLBX = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();

        // P1 wages and P2 labour income of March 2019.
        env.Exec(
            "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, MSSR, ZXKC, "
            "QTKC, JCFY, YNSSDE, SL, SSKCS, YNSE, JMSE, YINGKJSE, YKJSE, YBTSE, SBSJBZ, "
            "ZYKCDJZE) VALUES (7, '201903', 'P1', '0101', 30000, 0, 1000, 0, 15000, 14000, "
            "3, 0, 420, 0, 420, 100, 320, 0, 0)");
        env.Exec(
            "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, JCFY) "
            "VALUES (7, 'P1', '201903', '0101', '2019-03-01', '2019-03-31', 10000, 5000)");
        env.Exec(
            "INSERT INTO Ulv_YKYJ_FGZXJJSB (KJYWRID, SDYF, NSRID, SDXM, JCFY, YNSSDE, SL, "
            "YNSE, YINGKJSE, YBTSE) VALUES (7, '201903', 'P2', '0400', 400, 1600, 20, 320, "
            "320, 320)");
        env.Exec(
            "INSERT INTO Ulv_YKYJ_FGZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, FY) "
            "VALUES (7, 'P2', '201903', '0400', '2019-03-01', '2019-03-31', 2000.5, 400)");
        TItemMgrEnv::Person("P2")->SetXM("张&<三");
    }
    ~DeclareTaxSimTest() override { Server.Stop(); }

    rtl::Ref<IYKYJDeclareInfo> Record() {
        rtl::Ref<IYKYJDeclareInfo> info;
        Manager->NewDeclareInfo(info);
        info->SetKJYWRID(7);
        info->SetSDYF("201903");
        info->SetSBCS(1);
        info->SetWYSBH(Wysbh);
        EXPECT_EQ(Manager->SaveDeclareInfo(info.Get()), 0);
        return info;
    }
    rtl::Ref<IYKYJDeclareInfo> Stored() {
        rtl::Ref<IYKYJDeclareInfo> info;
        Manager->LoadData("201903", info);
        return info;
    }
    std::string Error() { return Manager->GetLastError()->GetErrorMsg(); }

    TItemMgrEnv Env;
    taxsim::TTaxServer Server;
    taxsim::TJsonProtocol Json;
    taxsim::TPreviousPeriod Previous{Json};
    taxsim::TFileProtocol Files{{"", "", framework::GetGlobalVars()->GetConfigFileKey()}};
    taxsim::TDeclarations Declarations{Files, Previous};
    rtl::Ref<TYKYJDeclareManager> Manager = rtl::MakeRef<TYKYJDeclareManager>(
        [] { return rtl::EncodeDateTime(2019, 4, 10, 8, 30, 15, 123); });
};

TEST_F(DeclareTaxSimTest, TheServerAcceptsTheMonthAndKeepsItsFigures) {
    auto info = Record();
    ASSERT_EQ(Manager->Declare(info.Get(), nullptr), 0) << Error();

    // Taken after its report passed the server's checks.
    EXPECT_EQ(Declarations.LastError(), "");
    const auto kept = Declarations.Find(Djxh, "201903");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->Wysbh, Wysbh);
    EXPECT_EQ(kept->Sblx, "0");
    ASSERT_EQ(kept->Rows.size(), 2u);
    EXPECT_EQ(kept->Rows[1].Value("nsrxm"), "张&<三");
    const auto value = [&](const char* name) {
        for (const auto& [n, v] : kept->Values) {
            if (n == name) return v;
        }
        return std::string("<absent>");
    };
    EXPECT_EQ(value("WYSBH"), Wysbh);
    EXPECT_EQ(value("ZIPFILENAME"), std::string(Wysbh) + ".zip");
    EXPECT_EQ(value("TAG").rfind("QSRQ=20190301;ZZRQ=20190331;BBLB=SB0603;sblxDm=0;", 0), 0u)
        << value("TAG");
    // Under the file cipher, and the shared list has no trace of it afterwards.
    EXPECT_EQ(value("SJJMFS"), "0004");
    EXPECT_LT(framework::GetServiceFactory()->GetParams()->IndexOf("Force_Crypt"), 0);

    // The record is being processed and holds the month's totals.
    auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetSBBZ(), 2);
    EXPECT_EQ(stored->GetSBFKBZ(), 5);
    EXPECT_EQ(stored->GetSRE(), rtl::Currency::Parse("32000.5"));
    EXPECT_EQ(stored->GetYBTSE(), rtl::Currency::Parse("640"));

    // The copy kept for viewing the declared report.
    std::string copy;
    ASSERT_TRUE(Manager->GenerateQueryFile(stored.Get(), copy)) << Error();
    EXPECT_EQ(copy, framework::GlobalVarsSubAppInfo()->GetQueryDataPath() + Wysbh + ".dat");
    EXPECT_TRUE(fs::exists(copy));

    // April's previous-period answer comes from what March declared.
    const std::string april = Previous.RowsDocument(Djxh, "201904");
    EXPECT_NE(april.find("<sfzjhm>110101198501010011</sfzjhm><sdxmDm>0101</sdxmDm>"
                         "<ljsre>10000.00</ljsre>"),
              std::string::npos)
        << april;
}

TEST_F(DeclareTaxSimTest, ARefusedDeclarationLeavesTheRecordDeclarable) {
    Declarations.Refuse("8001", "申报表校验不通过");
    auto info = Record();
    EXPECT_EQ(Manager->Declare(info.Get(), nullptr), -1);
    // The network manager's error: the server's code and text.
    EXPECT_NE(Error().find("[8001]申报表校验不通过"), std::string::npos) << Error();
    EXPECT_TRUE(Declarations.All().empty());
    auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetSBBZ(), 1);
    EXPECT_EQ(stored->GetSBFKBZ(), 0);
    EXPECT_TRUE(stored->GetDeclareActions().Contains(TDeclareAction::daDeclare));

    // Declared again once the server takes it.
    Declarations.Refuse("", "");
    EXPECT_EQ(Manager->Declare(stored.Get(), nullptr), 0) << Error();
    EXPECT_EQ(Declarations.All().size(), 1u);
    EXPECT_EQ(Stored()->GetSBBZ(), 2);
}

}  // namespace
}  // namespace withholdcore
