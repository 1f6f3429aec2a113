/*
 * Runs the company download and the assessed configuration download against a simulated tax
 * server, and checks the result code, the error text, the requests sent and what was kept. The
 * registry or the configuration object is prepared first, then DoDownLoad fetches the reply, maps
 * it onto company records and, for the configuration, stores one row per rule kind in PZB_NEW. In
 * these tests 0 means data came, 1 an empty list, 2 a failed transport and -1 a refusal or an
 * unusable reply. The second fixture builds on the first and adds a company and a settable clock.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "CompanyFlowEnv.h"
#include "admincore/core/f_DKDJDownLoaders.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "taxsim/AssessedConfig.h"
#include "taxsim/StreamingServer.h"
#include "testing/RefusedCharacters.h"

// The company download and the assessed configuration download against the local tax server.
namespace admincore::testenv {
namespace {

class DownLoadersTest : public ::testing::Test {
protected:
    DownLoadersTest() {
        Config.Attach(F.Server);
        F.Manager();
    }

    // The meaning of param follows the kind: the ticket for kind 1 and the account name for kind
    // 2, where the password goes with it. Kind 0 asks by company number alone.
    rtl::Ref<IDKDJRegisteInfo> Request(uint8_t kind, const std::string& kjywrbm,
                                       const std::string& param = "",
                                       const std::string& password = "") {
        auto request = F.Manager().NewRegisteInfo();
        request->SetRegisteType(kind);
        request->SetKJYWRBM(kjywrbm);
        request->SetLoginParam(param);
        request->SetPassWord(password);
        return request;
    }

    // Reads from the global main database, where the download stores its rows. A missing row gives
    // empty text, so tests that need to tell the two apart count rows.
    std::string Scalar(const std::string& sql) {
        auto query = framework::GlobalVarsMainDB()->NewQuery();
        EXPECT_TRUE(query->OpenSQL(sql)) << query->GetLastError();
        return query->Eof() ? std::string() : query->GetRecord()->Field(0)->AsString();
    }
    void Exec(const std::string& sql) {
        auto command = framework::GlobalVarsMainDB()->NewCommand();
        command->SetSQL(sql);
        ASSERT_TRUE(command->Execute()) << command->GetLastError();
    }

    TCompanyFlowEnv F;
    // Built from F.Json, so F has to be declared before it; members are initialized in the order
    // of declaration.
    taxsim::TAssessedConfig Config{F.Json};
    // One downloader serves all cases of a test, so ticket tokens from earlier downloads are still
    // there in later ones.
    TDKDJCompanyDownLoader Download;
};

// The three kinds use three different actions. Kind 2 can return several companies: the account
// below is linked to two.
TEST_F(DownLoadersTest, DownloadsByEachKindAndMapsTheCompany) {
    // Two tickets for one company with different tokens, so that the check after the loop can tell
    // which token was kept.
    F.Registry.AddTicket("T-1", TCompanyFlowEnv::NsrsbhB, "tok-1");
    F.Registry.AddTicket("T-2", TCompanyFlowEnv::NsrsbhB, "tok-2");
    F.Registry.AddAccount("user", "pw", {TCompanyFlowEnv::NsrsbhA, TCompanyFlowEnv::NsrsbhB});
    struct Case {
        uint8_t Kind;
        std::string Kjywrbm, Param, Password, Action;
        std::vector<std::string> Names;
        // A member of the request body and the value it must have.
        std::string Member, Value;
    };
    const Case cases[] = {
        {0, TCompanyFlowEnv::NsrsbhA, "", "", "J034", {"甲公司"}, "hqkzxx", "Y"},
        {1, TCompanyFlowEnv::NsrsbhB, "T-1", "", "J035", {"乙公司"}, "ticket", "T-1"},
        {2, "", "user", "pw", "J036", {"甲公司", "乙公司"}, "password", "pw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        rtl::Ref<framework::IKjywrInfos> list;
        auto request = Request(c.Kind, c.Kjywrbm, c.Param, c.Password);
        request->SetSBMS(1);
        ASSERT_EQ(Download.DoDownLoad(request.Get(), list, nullptr), 0)
            << Download.GetErrorInfo()->GetErrorMsg();
        ASSERT_EQ(list->GetCount(), static_cast<int32_t>(c.Names.size()));
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            auto company = list->GetInfo(i);
            EXPECT_EQ(company->GetKJYWRMC(), c.Names[i]);
            // Both number properties of a record carry the same company number.
            EXPECT_EQ(company->GetSWDJZH(), company->GetKJYWRBM());
            EXPECT_EQ(company->GetXJHZBZ(), "Y");
            EXPECT_EQ(company->GetGXBZ(), 1);
            // SBMS comes out as set on the request, not as a property default to be filled in
            // later.
            EXPECT_EQ(company->GetSBMS(), 1);
            EXPECT_EQ(company->GetNJBABZ(), 1);
            EXPECT_EQ(company->GetNJLQBABZ(), 1);
            EXPECT_EQ(company->GetXZQH(), "310101");
            EXPECT_EQ(company->GetNSRZTMC(), "正常");
        }
        const auto sent = F.Registry.Requests(c.Action);
        // Exactly one request per action, so neither a retry nor a second query is made.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].Member(c.Member), c.Value);
    }
    // The first ticket's token stays; a second ticket download does not replace it.
    rtl::Ref<framework::IKjywrInfos> list;
    ASSERT_EQ(Download.DoDownLoad(Request(1, TCompanyFlowEnv::NsrsbhB, "T-2").Get(), list,
                                  nullptr),
              0);
    EXPECT_EQ(Download.GetTicketToken(TCompanyFlowEnv::NsrsbhB), "tok-1");
    // The other company was downloaded by number and by account, which leaves no ticket token.
    EXPECT_EQ(Download.GetTicketToken(TCompanyFlowEnv::NsrsbhA), "");
    EXPECT_EQ(framework::GetGlobalVars()->GetUserConfig()->ReadValue("CurrentNsrsbh_BJ",
                                                                     "CurrentNsrsbh", ""),
              TCompanyFlowEnv::NsrsbhB);
}

// An unknown company number is no error: the download gives 1 and an empty list. A refused ticket,
// a wrong password and an unsupported kind give -1 with a text.
TEST_F(DownLoadersTest, RefusalsAndEmptyLists) {
    struct Case {
        uint8_t Kind;
        std::string Kjywrbm, Param, Password;
        int32_t Result;
        std::string Text;
    };
    const Case cases[] = {
        {0, "000", "", "", 1, ""},
        {1, "", "no-such-ticket", "", -1, taxsim::TCompanyRegistry::TicketRefused},
        {2, "", "user", "wrong", -1, taxsim::TCompanyRegistry::AccountRefused},
        {3, TCompanyFlowEnv::NsrsbhA, "", "", -1, "注册失败，不支持的注册类型。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        rtl::Ref<framework::IKjywrInfos> list;
        EXPECT_EQ(Download.DoDownLoad(Request(c.Kind, c.Kjywrbm, c.Param, c.Password).Get(),
                                      list, nullptr),
                  c.Result);
        // The list is looked at for result 1 alone; for -1 the test makes no demand on it.
        if (c.Result == 1) {
            EXPECT_EQ(list->GetCount(), 0);
        }
        if (!c.Text.empty()) {
            // A part of the message is enough here, since the server's text may be surrounded by
            // the downloader's own.
            EXPECT_NE(Download.GetErrorInfo()->GetErrorMsg().find(c.Text), std::string::npos)
                << Download.GetErrorInfo()->GetErrorMsg();
        }
    }
    // Kind 3 is no download: nothing was sent for it.
    EXPECT_EQ(F.Registry.Requests().size(), 3u);
}

// Nothing came back: the clerk learns what happened on the way, not only that nothing came.
TEST_F(DownLoadersTest, AFailedTransportIsToldByItsReason) {
    // For the "cut off" case: the reply is framed by its length, but the connection ends before
    // the body is complete.
    taxsim::TStreamingServer cut({R"({"type":"SUCCESS","data":{)", 100000, ' ', "}}",
                                  taxsim::TStreamingServer::TFraming::Length, true});
    ASSERT_TRUE(cut.Start());
    auto& platform = F.Env.Platform();
    // A copy taken before the first case changes the settings, so the loop can put them back.
    const auto served = platform.HttpServer;
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        std::string Text;
    };
    // The order matters: the last case stops the server, and the loop does not start it again.
    const Case cases[] = {
        {"time-out",
         [&] {
             // The limit of 1 runs out before the answer delayed by four seconds. That answer
             // carries a failure text of its own, which would appear in the message if the
             // download had waited for it.
             platform.HttpServer.Timeout = 1;
             taxsim::TAnswer late =
                 F.Json.BuildAnswer(taxsim::TJsonAnswer::Failure("E1", "迟到", ""));
             late.Delay = std::chrono::seconds(4);
             F.Server.QueueAnswer(taxsim::TRouteKey::ByAction("J034"), late);
         },
         "网络通信失败：服务器应答超时"},
        {"untrusted certificate", [&] { platform.TrustedCAFile = taxsim::StrangerCertFile(); },
         "网络通信失败：服务器证书不受信任"},
        {"cut off",
         [&] {
             // Replaces the whole address with plain HTTP on the other server's port, so no
             // certificate is involved in this case.
             platform.HttpServer = {"http://127.0.0.1", "", cut.Port(), 10};
         },
         "网络通信失败：连接被服务器重置"},
        {"refused", [&] { F.Server.Stop(); }, "网络通信失败：无法连接服务器"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both settings are restored first; otherwise a case would still run under the short
        // time-out or the foreign certificate of an earlier one.
        platform.HttpServer = served;
        platform.TrustedCAFile = taxsim::TestCertFile();
        c.Arrange();
        rtl::Ref<framework::IKjywrInfos> list;
        auto request = Request(0, TCompanyFlowEnv::NsrsbhA);
        request->SetSBMS(1);
        EXPECT_EQ(Download.DoDownLoad(request.Get(), list, nullptr), 2);
        // Compared in full: the reason is the whole message, with nothing added about an empty
        // result.
        EXPECT_EQ(Download.GetErrorInfo()->GetErrorMsg(), c.Text);
    }
}

// The request header is filled from the current agent: the company asked about stands in for it
// during the request only. The reply's token goes to the certificate manager, except from an
// empty list.
TEST_F(DownLoadersTest, TheCurrentAgentKeepsItsNumbersAndTheTokenIsHandedOn) {
    auto globals = framework::GetGlobalVars();
    auto agent = globals->NewKjywrInfo();
    agent->SetSWDJZH("S0");
    agent->SetKJYWRBM("K0");
    globals->SetKjywrInfo(agent);
    F.Registry.AddTicket("T-1", TCompanyFlowEnv::NsrsbhB, "tok-1");
    struct Case {
        uint8_t Kind;
        std::string Kjywrbm, Param;
        int32_t Result;
        std::string Token;
    };
    // The order is part of the test, because the token is carried from case to case. The first
    // reply sets tok-1, the empty list and the refusal leave it, and the last reply brings
    // companies without a token and so clears it.
    const Case cases[] = {
        {1, TCompanyFlowEnv::NsrsbhB, "T-1", 0, "tok-1"},
        {0, "000", "", 1, "tok-1"},
        {1, TCompanyFlowEnv::NsrsbhB, "expired", -1, "tok-1"},
        {0, TCompanyFlowEnv::NsrsbhA, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Param + c.Kjywrbm);
        rtl::Ref<framework::IKjywrInfos> list;
        EXPECT_EQ(Download.DoDownLoad(Request(c.Kind, c.Kjywrbm, c.Param).Get(), list, nullptr),
                  c.Result);
        EXPECT_EQ(globals->GetCAManager()->GetToken(), c.Token);
        // Checked after the refusal too: the agent's own numbers must come back on the failing
        // path as well.
        EXPECT_EQ(agent->GetSWDJZH(), "S0");
        EXPECT_EQ(agent->GetKJYWRBM(), "K0");
    }
}

// Calls the mapping directly with odd values. An empty shxydm gives way to nsrsbh, an unreadable
// date becomes the minimum date, a JSON number is taken as text, and "x" in a numeric flag counts
// as 0.
TEST_F(DownLoadersTest, MapsTheReplyMembersByTheirRules) {
    const auto company = nlohmann::json::parse(R"({
        "jcxx": {"shxydm": "", "nsrsbh": "N1", "djrq": "not a date", "nsrmc": "丙",
                 "zgswj_dm": "13101", "hy_dm": 5},
        "kzxx": {"sftdhy": "1", "sfzdgs": "0", "fbmsbbabz": "x", "istfdw": "2",
                 "kznjba": "1", "njbabz": "0", "njlqbabz": "3",
                 "btfdwlist": [{"djxh": "a"}, {"djxh": "b"}, {"djxh": "c"}]}})");
    auto record = framework::GetGlobalVars()->NewKjywrInfo();
    PhraseQyxx(company, *record);
    EXPECT_EQ(record->GetKJYWRBM(), "N1");
    EXPECT_EQ(record->GetSWDJZH(), "N1");
    EXPECT_EQ(record->GetXJHZBZ(), "N");
    EXPECT_EQ(record->GetDJRQ(), rtl::MinDateTime);
    EXPECT_EQ(record->GetHYDM(), "5");
    EXPECT_TRUE(record->GetSFTDHY());
    EXPECT_FALSE(record->GetSFZDGS());
    EXPECT_EQ(record->GetFBMSBBABZ(), 0);
    EXPECT_EQ(record->GetSFTFDW(), 2);
    // Stays 0 although kznjba is "1": njbabz decides.
    EXPECT_EQ(record->GetNJBABZ(), 0);
    EXPECT_EQ(record->GetNJLQBABZ(), 3);
    // The djxh values are joined with commas. The mapping also writes the same text to a global
    // parameter, a side effect beyond the record.
    EXPECT_EQ(record->GetBTFDWList(), "a,b,c");
    EXPECT_EQ(framework::GetServiceFactory()->GetParams()->GetValueByName("BTFDWDJXHLIST"),
              "a,b,c");
    // A reply without kzxx throws instead of leaving a half-filled record unnoticed, so callers
    // have to be ready for an exception.
    EXPECT_THROW(PhraseQyxx(nlohmann::json::parse(R"({"jcxx":{}})"), *record), std::exception);
}

// A company text the declaration carries is taken only as the person texts are: one holding a
// character a reader cannot see or GBK cannot write refuses the download, the character named;
// no company is handed on.
TEST_F(DownLoadersTest, CompanyTextsPassTheCharacterRule) {
    // Gives each refused character a company of its own. The first gets a number ending in 101X,
    // 18 characters long, and a registration number ending in 1001, 20 digits long.
    int n = 0;
    for (const testsupport::TRefusedCharacter& c : testsupport::RefusedCharacters) {
        SCOPED_TRACE(c.What);
        taxsim::TRegisteredCompany hostile;
        hostile.Nsrsbh = "91310101MA1FL1" + std::to_string(100 + ++n) + "X";
        hostile.Djxh = "1001310100000000" + std::to_string(1000 + n);
        hostile.Nsrmc = std::string("丙") + c.Text + "公司";
        F.Registry.AddCompany(hostile);
        rtl::Ref<framework::IKjywrInfos> list;
        EXPECT_EQ(Download.DoDownLoad(Request(0, hostile.Nsrsbh).Get(), list, nullptr), -1);
        // The 2 is the position counted from one: the refused character follows a single visible
        // one.
        EXPECT_EQ(Download.GetErrorInfo()->GetErrorMsg(),
                  "企业信息[纳税人名称]含有不能显示的字符。" + testsupport::RefusalNote(c, 2));
        // Either form is accepted, an empty reference or an empty list; what matters is that no
        // company comes through.
        EXPECT_TRUE(!list || list->GetCount() == 0);
    }
}

// --- the assessed configuration

nlohmann::json AllRules(const std::string& md5) {
    nlohmann::json rules = nlohmann::json::object();
    // The extra pair of braces makes gzLb an array with one object. With one pair fewer, the JSON
    // library would read the name and value pairs as a single object, and the test's index [0]
    // would not fit.
    for (const char* kind : HdxxRuleKinds)
        rules[kind] = {{"md5", md5}, {"gzLb", {{{"dm", "mc"}, {"nr", "中文规则"}}}}};
    return rules;
}

// Company has identifier 7, under which the rows are stored and counted. Its database rows come
// from the download alone, so a count of 0 means that nothing was kept.
class HdxxDownLoadTest : public DownLoadersTest {
protected:
    HdxxDownLoadTest() {
        Company = framework::GetGlobalVars()->NewKjywrInfo();
        Company->SetKJYWRID(7);
        Company->SetKJYWRBM(TCompanyFlowEnv::NsrsbhA);
        Company->SetDJXH(TCompanyFlowEnv::DjxhA);
        Company->SetZGSWJG("13101000000");
        Company->SetSBMS(2);
    }
    // Replaces what the server returns for this company. The name differs from the one a test may
    // have set, so a refresh can be seen, and kzxx is an explicit empty object because a reply
    // without it is refused.
    void Answer(const nlohmann::json& rules) {
        nlohmann::json qyxx = {{"jcxx", {{"nsrsbh", TCompanyFlowEnv::NsrsbhA},
                                         {"djxh", TCompanyFlowEnv::DjxhA},
                                         {"nsrmc", "甲公司新名"}}},
                               {"kzxx", nlohmann::json::object()}};
        Config.SetData(TCompanyFlowEnv::DjxhA, nlohmann::json{{"qyxx", qyxx}, {"gzwj", rules}}.dump());
    }
    int32_t Run() { return Hdxx.DoDownLoad(Company.Get(), nullptr); }
    std::string Rows() { return Scalar("SELECT COUNT(*) FROM PZB_NEW WHERE KJYWRID=7"); }

    rtl::Ref<framework::IKjywrInfo> Company;
    int Tick = 0;
    // The clock reads Tick on each call and uses it as the seconds, so setting Tick to 5 makes the
    // next download store 08:00:05.
    TDKDJHdxxDownLoader Hdxx{[this] { return rtl::EncodeDateTime(2026, 1, 1, 8, 0, Tick, 0); }};
};

TEST_F(HdxxDownLoadTest, StoresEveryKindAndRefreshesTheCompany) {
    Answer(AllRules("m1"));
    ASSERT_EQ(Run(), 0) << Hdxx.GetErrorInfo()->GetErrorMsg();
    // One row for each of the 27 kinds that AllRules puts into the reply.
    EXPECT_EQ(Rows(), "27");
    EXPECT_EQ(Company->GetKJYWRMC(), "甲公司新名");
    // The refresh changes the name but leaves SBMS as the caller set it.
    EXPECT_EQ(Company->GetSBMS(), 2);
    const auto sent = Config.Requests();
    ASSERT_EQ(sent.size(), 1u);
    // The tax office code is sent from the company's ZGSWJG.
    EXPECT_EQ(sent[0].Member("swjgdm"), "13101000000");
    EXPECT_EQ(sent[0].Member("hqkzxx"), "Y");
    // Stored as UTF-8 JSON, read back as it was sent.
    const auto stored = nlohmann::json::parse(
        Scalar("SELECT GZXX FROM PZB_NEW WHERE KJYWRID=7 AND LXID='xtcsGz'"));
    EXPECT_EQ(stored["gzLb"][0]["nr"], "中文规则");
    EXPECT_EQ(Scalar("SELECT MD5BM FROM PZB_NEW WHERE KJYWRID=7 AND LXID='jxjylxGz'"), "m1");

    // A second download updates the same rows and moves their time forward; a kind the reply
    // lacks keeps its row.
    auto some = AllRules("m2");
    some.erase("sdxxGz");
    Answer(some);
    Tick = 5;
    ASSERT_EQ(Run(), 0) << Hdxx.GetErrorInfo()->GetErrorMsg();
    // Still 27: the 26 kinds in the reply were updated in place, and sdxxGz, which was left out,
    // was not deleted. Its m1 below shows that it was not touched either.
    EXPECT_EQ(Rows(), "27");
    EXPECT_EQ(Scalar("SELECT MD5BM FROM PZB_NEW WHERE KJYWRID=7 AND LXID='sdxxGz'"), "m1");
    EXPECT_EQ(Scalar("SELECT MD5BM FROM PZB_NEW WHERE KJYWRID=7 AND LXID='ssxdGz'"), "m2");
    EXPECT_EQ(Scalar("SELECT GXSJ FROM PZB_NEW WHERE KJYWRID=7 AND LXID='ssxdGz'"),
              "2026-01-01 08:00:05");
}

TEST_F(HdxxDownLoadTest, AFailedSaveLeavesNoRowOfTheDownload) {
    // Refuses the insert of a single kind. In SQLite, ABORT undoes just the failing statement and
    // keeps the transaction open, so the rows of other kinds disappear only if the download rolls
    // back.
    Exec("CREATE TRIGGER refuse_20th BEFORE INSERT ON PZB_NEW WHEN NEW.LXID='zxkcdmGz' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Answer(AllRules("m1"));
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Hdxx.GetErrorInfo()->GetErrorCode(), 1000002);
    EXPECT_EQ(Hdxx.GetErrorInfo()->GetErrorMsg(), "执行数据库操作失败，请联系服务商。");
    EXPECT_EQ(Rows(), "0");
}

TEST_F(HdxxDownLoadTest, RefusesRepliesWithoutTheirParts) {
    // No assessment at all: the answer has no "data".
    EXPECT_EQ(Run(), -1);
    // Has the company part but no gzwj, the rules.
    Config.SetData(TCompanyFlowEnv::DjxhA, R"({"qyxx":{"jcxx":{},"kzxx":{}}})");
    EXPECT_EQ(Run(), -1);
    // Has the rules, though empty, but its company part lacks kzxx. This fails in the mapping and
    // gives the parsing message checked below.
    Config.SetData(TCompanyFlowEnv::DjxhA, R"({"qyxx":{"jcxx":{}},"gzwj":{}})");
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Hdxx.GetErrorInfo()->GetErrorMsg(), "解析企业信息报文出错。");
    EXPECT_EQ(Rows(), "0");
}

// The clerk's and the company's names of the answer pass the character rule before anything of
// it is stored or taken onto the company.
TEST_F(HdxxDownLoadTest, RefusesTextsThatBreakTheCharacterRule) {
    // Known names are set beforehand, so that one taken over from a refused reply would be
    // noticed.
    Company->SetKJYWRMC("甲公司");
    Company->SetBSRXM("王五");
    for (const testsupport::TRefusedCharacter& c : testsupport::RefusedCharacters) {
        for (const auto& [member, label] :
             {std::pair{"nsrmc", "纳税人名称"}, std::pair{"bsrxm", "办税人员"}}) {
            SCOPED_TRACE(std::string(c.What) + " " + member);
            nlohmann::json qyxx = {{"jcxx",
                                    {{"nsrsbh", TCompanyFlowEnv::NsrsbhA},
                                     {"djxh", TCompanyFlowEnv::DjxhA},
                                     {"nsrmc", "甲公司新名"},
                                     {"bsrxm", "赵六"}}},
                                   {"kzxx", nlohmann::json::object()}};
            // Spoils one member per round while the other keeps a normal name, so the label in the
            // message shows which one was refused. The character stands second, hence the 2 passed
            // to RefusalNote.
            qyxx["jcxx"][member] = std::string("王") + c.Text + "五";
            // The rules are complete, so nothing but the refused name can keep the row count at 0.
            Config.SetData(TCompanyFlowEnv::DjxhA,
                           nlohmann::json{{"qyxx", qyxx}, {"gzwj", AllRules("m1")}}.dump());
            EXPECT_EQ(Run(), -1);
            EXPECT_EQ(Hdxx.GetErrorInfo()->GetErrorMsg(), std::string("企业信息[") + label +
                                                              "]含有不能显示的字符。" +
                                                              testsupport::RefusalNote(c, 2));
            EXPECT_EQ(Rows(), "0");
            EXPECT_EQ(Company->GetKJYWRMC(), "甲公司");
            EXPECT_EQ(Company->GetBSRXM(), "王五");
        }
    }
}

TEST_F(HdxxDownLoadTest, TheCurrentAgentKeepsItsNumbers) {
    auto globals = framework::GetGlobalVars();
    auto agent = globals->NewKjywrInfo();
    agent->SetSWDJZH("S0");
    agent->SetKJYWRBM("K0");
    globals->SetKjywrInfo(agent);
    // No answer has been set yet, so this run fails. The agent's numbers are checked after a
    // failed and a successful download in a row.
    EXPECT_EQ(Run(), -1);
    Answer(AllRules("m1"));
    EXPECT_EQ(Run(), 0) << Hdxx.GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(agent->GetSWDJZH(), "S0");
    EXPECT_EQ(agent->GetKJYWRBM(), "K0");
}

TEST_F(HdxxDownLoadTest, MediaImportChangesNothing) {
    // The path does not exist, and still the result is 0: the import reports success without
    // needing the file, and no row appears.
    EXPECT_EQ(Hdxx.DoImportMedia(Company.Get(), "/no/such/file.dat", nullptr), 0);
    EXPECT_EQ(Rows(), "0");
}

}  // namespace
}  // namespace admincore::testenv
