// Declaring a fixture month end to end: the real report files and envelope, the global network
// manager and the local tax server, which opens the request, checks the report and keeps what
// was declared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using testenv::TItemMgrEnv;

// Declares March 2019 through the real report generator, envelope and network code to a tax server
// running in the test, then compares both ends: what the server kept and what the record shows.
// The fixture registers the client class, writes the action settings, starts the server and passes
// its port to the platform settings before a test declares anything. On the server side,
// Declarations opens requests with Files and keeps accepted months, from which Previous answers
// for the following month.
constexpr const char* Djxh = "10111000000000001";
constexpr const char* Wysbh = "SB0701_7_201903_01";

// Owns both sides of the exchange and fills the tables with two persons, whose figures the tests
// find again in the record and on the server.
class DeclareTaxSimTest : public ::testing::Test {
protected:
    DeclareTaxSimTest() {
        auto& env = Env.Env;
        // Registered under the interface id of the http client, so the network code gets the
        // simulation's client when it asks for one.
        env.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                            &taxsim::TrustingClientClass);
        // The declaration is taken at once and its result polled without waiting; the body
        // goes under the file cipher the declaration asks for.
        const fs::path client = env.Platform().SubApps.front().RootPath;
        // The section name is the action code a declaration is sent under. The stream is a
        // temporary, so the file is written and closed when this statement ends. With IsCrypt at
        // 0, the cipher found later comes from the request's own option.
        std::ofstream(client / "Action.ini", std::ios::trunc)
            << "[6012]\nHasBody=1\nIsCompress=1\nIsCrypt=0\nYBFK=1\nYBFKSJ=0\nYBQQCS=3\n";
        // Attached before the start, so the server can answer declarations from its first request
        // on.
        Declarations.Attach(Server);
        EXPECT_TRUE(Server.Start()) << Server.LastError();
        env.Platform().HasHttpServer = true;
        // Filled in after the start, because the port is taken from the running server.
        env.Platform().HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(), 10};

        auto agent = framework::GlobalVarsKjywrInfo();
        agent->SetKJYWRBM("91110000TEST00001X");
        // The ampersand here and the characters in the name of P2 below must survive being written
        // to XML and read back.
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
        // This row holds 10000, not the 30000 above. The record's total is built with the 30000,
        // while the answer for April shows the 10000.
        env.Exec(
            "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, JCFY) "
            "VALUES (7, 'P1', '201903', '0101', '2019-03-01', '2019-03-31', 10000, 5000)");
        // For P2, 1600 at 20 percent gives 320. Together with the 320 of P1 this is the 640 the
        // record must show.
        env.Exec(
            "INSERT INTO Ulv_YKYJ_FGZXJJSB (KJYWRID, SDYF, NSRID, SDXM, JCFY, YNSSDE, SL, "
            "YNSE, YINGKJSE, YBTSE) VALUES (7, '201903', 'P2', '0400', 400, 1600, 20, 320, "
            "320, 320)");
        // The income of P2 stands only in this row; the half unit shows whether decimals survive.
        env.Exec(
            "INSERT INTO Ulv_YKYJ_FGZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, FY) "
            "VALUES (7, 'P2', '201903', '0400', '2019-03-01', '2019-03-31', 2000.5, 400)");
        TItemMgrEnv::Person("P2")->SetXM("张&<三");
    }
    // Stops the server while the members are still alive: Declarations, which is attached to it,
    // is destroyed before Server.
    ~DeclareTaxSimTest() override { Server.Stop(); }

    // Leaves the declaration type unset; the server is expected to receive it as 0.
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

    // Must come first, since Files below reads the config file key from the global variables while
    // it is built.
    TItemMgrEnv Env;
    taxsim::TTaxServer Server;
    // The order down to Declarations matters: Previous is built from Json, and Declarations from
    // Files and Previous.
    taxsim::TJsonProtocol Json;
    taxsim::TPreviousPeriod Previous{Json};
    taxsim::TFileProtocol Files{{"", "", framework::GetGlobalVars()->GetConfigFileKey()}};
    taxsim::TDeclarations Declarations{Files, Previous};
    // A fixed time in April, the month after the one declared.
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
    // The escaped characters arrive as they were entered, in the row of the second person.
    EXPECT_EQ(kept->Rows[1].Value("nsrxm"), "张&<三");
    // Looks a kept value up by its exact name. The marker text tells a value that was never sent
    // from one that was sent empty.
    const auto value = [&](const char* name) {
        for (const auto& [n, v] : kept->Values) {
            if (n == name) return v;
        }
        return std::string("<absent>");
    };
    EXPECT_EQ(value("WYSBH"), Wysbh);
    EXPECT_EQ(value("ZIPFILENAME"), std::string(Wysbh) + ".zip");
    // A search from position 0 that must match at 0 checks only the beginning, so the server may
    // have kept more after these parameters.
    EXPECT_EQ(value("TAG").rfind("QSRQ=20190301;ZZRQ=20190331;BBLB=SB0603;sblxDm=0;", 0), 0u)
        << value("TAG");
    // Under the file cipher, and the shared list has no trace of it afterwards.
    EXPECT_EQ(value("SJJMFS"), "0004");
    // A negative index means the list has no such entry.
    EXPECT_LT(framework::GetServiceFactory()->GetParams()->IndexOf("Force_Crypt"), 0);

    // The record is being processed and holds the month's totals.
    auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetSBBZ(), 2);
    EXPECT_EQ(stored->GetSBFKBZ(), 5);
    // 30000 of P1 plus 2000.5 of P2.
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
    // Set before the declaration, so the server turns it down with this code and text.
    Declarations.Refuse("8001", "申报表校验不通过");
    auto info = Record();
    EXPECT_EQ(Manager->Declare(info.Get(), nullptr), -1);
    // The network manager's error: the server's code and text.
    EXPECT_NE(Error().find("[8001]申报表校验不通过"), std::string::npos) << Error();
    // A refused month is not kept, so it cannot turn up in a later answer.
    EXPECT_TRUE(Declarations.All().empty());
    auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetSBBZ(), 1);
    EXPECT_EQ(stored->GetSBFKBZ(), 0);
    EXPECT_TRUE(stored->GetDeclareActions().Contains(TDeclareAction::daDeclare));

    // Declared again once the server takes it.
    Declarations.Refuse("", "");
    // Uses the row as it was read back, which shows that the stored state alone is enough to
    // declare again.
    EXPECT_EQ(Manager->Declare(stored.Get(), nullptr), 0) << Error();
    EXPECT_EQ(Declarations.All().size(), 1u);
    EXPECT_EQ(Stored()->GetSBBZ(), 2);
}

// A company text stored before the downloads checked it is refused before the month is locked:
// the clerk is told the field, the character and where to mend it; nothing is made, locked or
// sent, and once mended the month declares.
TEST_F(DeclareTaxSimTest, ACompanyTextTheCharacterRuleRefusesStopsTheDeclarationBeforeTheLock) {
    using TAgent = framework::IKjywrInfo;
    constexpr const char* Downloaded = "请通过【系统设置-税务信息】重新下载企业信息后再申报。";
    // Each case carries pointers to a setter and its getter, so one loop can spoil one field at a
    // time. Positions in the messages count characters, not bytes: the hidden character after 测试
    // is number 3, although six bytes of UTF-8 stand before it. The department case ends with a
    // different hint, because that name is mended on another settings page.
    const struct {
        const char* What;
        void (TAgent::*Set)(std::string_view);
        std::string (TAgent::*Get)();
        const char* Text;
        std::string Said;
    } cases[] = {
        {"a name with a zero-width space", &TAgent::SetKJYWRMC, &TAgent::GetKJYWRMC,
         "测试\u200B公司",
         std::string("申报表不能生成：企业信息[纳税人名称]含有不能显示的字符。第3个字符U+200B"
                     "看不见，请删除。") +
             Downloaded},
        {"a clerk with an emoji", &TAgent::SetBSRXM, &TAgent::GetBSRXM, "王\U0001F600",
         std::string("申报表不能生成：企业信息[办税人员]含有不能显示的字符。第2个字符U+1F600"
                     "不能写入申报文件（GBK编码），请删除或改用其他字符。") +
             Downloaded},
        {"a representative with a private-use character", &TAgent::SetFRDB, &TAgent::GetFRDB,
         "李\uE000",
         std::string("申报表不能生成：企业信息[法定代表人]含有不能显示的字符。第2个字符"
                     "U+E000不是标准字符，请删除。") +
             Downloaded},
        {"a department with a line separator", &TAgent::SetBMMC, &TAgent::GetBMMC, "财务\u2028部",
         "申报表不能生成：部门设置[部门名称]含有不能显示的字符。第3个字符U+2028看不见，请删除。"
         "请通过【系统设置-部门设置】修改后再申报。"},
    };
    auto info = Record();
    // Read from the table, so the comparison in the loop is between two stored states.
    const auto before = Stored();
    ASSERT_TRUE(before);
    // The business file the generator would write; its absence shows that the making stopped
    // early.
    const fs::path report =
        fs::path(framework::GlobalVarsSubAppInfo()->GetTempPath()) / "TaxMLBd_A061005019.xml";
    auto agent = framework::GlobalVarsKjywrInfo();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Put back at the end of the round. Otherwise the next case would still meet this bad text
        // and could report the wrong field.
        const std::string kept = (agent.Get()->*c.Get)();
        (agent.Get()->*c.Set)(c.Text);
        // Clears away a file from earlier, so that the check below speaks for this round alone. A
        // missing file is no error here.
        fs::remove(report);

        EXPECT_EQ(Manager->Declare(info.Get(), nullptr), -1);
        // The whole message is compared, so field, position, code point and hint must all be
        // right.
        EXPECT_EQ(Error(), c.Said);
        EXPECT_TRUE(Declarations.All().empty());
        auto stored = Stored();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->GetSBBZ(), before->GetSBBZ());
        EXPECT_EQ(stored->GetSBFKBZ(), before->GetSBFKBZ());
        EXPECT_EQ(stored->GetSBSJ(), before->GetSBSJ());
        EXPECT_TRUE(stored->GetDeclareActions().Contains(TDeclareAction::daDeclare));

        // The making itself refuses, whoever asks for it.
        TReportFileGenerator generator;
        std::vector<std::string> files;
        std::string summary;
        EXPECT_FALSE(generator.GenerateReportFile(info.Get(), files, summary, 0, nullptr));
        EXPECT_EQ(generator.GetLastError()->GetErrorMsg(), c.Said);
        EXPECT_FALSE(fs::exists(report));

        (agent.Get()->*c.Set)(kept);
    }
    // With all fields restored, the very object refused in each round is accepted, and the server
    // holds exactly one declaration.
    ASSERT_EQ(Manager->Declare(info.Get(), nullptr), 0) << Error();
    EXPECT_EQ(Declarations.All().size(), 1u);
}

}  // namespace
}  // namespace withholdcore
