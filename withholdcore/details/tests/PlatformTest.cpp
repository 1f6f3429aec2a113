// The insurance platform's pieces: the credential request bodies per certificate kind, the
// credential's storage, the policies of the platform's answers stored and listed with their
// deduction state, and the pension limit of a month.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PensionTestEnv.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/net/f_NetInfoImpl.h"
#include "withholdcore/declare/f_Ulv_YKYJ_CategoryImpl.h"
#include "withholdcore/details/f_YKYJPlatformCredential.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"
#include <nlohmann/json.hpp>

namespace withholdcore::details {
namespace {

TEST(PensionMonthLimitTest, SixPercentOfIncomeCappedAtOneThousandAndTheRemainder) {
    struct Row {
        const char* Income;
        const char* Remaining;
        const char* Expected;
    };
    const Row rows[] = {{"10000", "1000", "600"},       {"20000", "800", "800"},
                        {"20000", "5000", "1000"},      {"0", "1000", "0"},
                        {"12345.67", "2000", "740.74"}, {"10000", "-5", "0"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.Income) + " " + r.Remaining);
        EXPECT_EQ(
            PensionMonthLimit(rtl::Currency::Parse(r.Income), rtl::Currency::Parse(r.Remaining)),
            rtl::Currency::Parse(r.Expected));
    }
}

// Answers each action with its scripted text, or fails the post; keeps what was sent.
class TScriptedNet : public rtl::TInterfacedObject<framework::INetManager> {
public:
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FError; }
    int32_t Init(std::string_view) override { return 0; }
    int32_t ResetClient() override { return 0; }
    rtl::Ref<framework::INetInfo> NewNetInfo(std::string_view action) override {
        auto info = rtl::MakeRef<framework::TNetInfo>();
        info->GetRequestHead()->SetACTION_CODE(action);
        return rtl::Ref<framework::INetInfo>(info.Get());
    }
    int32_t HttpPost(framework::INetInfo* info) override {
        const std::string action = info->GetRequestHead()->GetACTION_CODE();
        Sent.push_back(action + " " + info->GetRequestHead()->Getsfpz() + " " +
                       info->GetRequestText());
        if (Fail) {
            FError->SetError(9, "网络不通");
            return -1;
        }
        info->SetResponseText(Answers[action]);
        return 0;
    }
    std::map<std::string, std::string> Answers;
    std::vector<std::string> Sent;
    bool Fail = false;

private:
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

TEST(ShareCappedTest, SharesAddUpToTheCappedSum) {
    struct Row {
        std::vector<const char*> Asked;
        const char* Cap;
        std::vector<const char*> Shares;
    };
    const Row rows[] = {{{"400", "300"}, "1000", {"400", "300"}},
                        {{"800", "800"}, "1000", {"800", "200"}},
                        {{"800", "800"}, "600", {"600", "0"}},
                        {{"500"}, "0", {"0"}},
                        {{}, "1000", {}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Cap);
        std::vector<rtl::Currency> asked, expected;
        for (const char* a : r.Asked) asked.push_back(rtl::Currency::Parse(a));
        for (const char* e : r.Shares) expected.push_back(rtl::Currency::Parse(e));
        EXPECT_EQ(ShareCapped(asked, rtl::Currency::Parse(r.Cap)), expected);
    }
}

class PlatformTest : public ::testing::Test {
protected:
    int32_t Count(const std::string& sql) {
        auto query = Env.Env.DB().NewQuery();
        EXPECT_TRUE(query->OpenSQL(sql)) << query->GetLastError();
        return query->Eof() ? 0 : query->GetRecord()->Field(0)->AsInteger();
    }
    rtl::Ref<framework::IErrorInfo> Error = framework::CreateErrorInfo();
    testenv::TPensionEnv Env;
};

TEST_F(PlatformTest, CredentialBodiesFollowTheCertificateKind) {
    const std::string djxh64 = framework::GlobalVarsBaseFuncs()->Base64Encode("D100");
    const std::string file64 = framework::GlobalVarsBaseFuncs()->Base64Encode("ENC");
    struct Row {
        const char* Kind;
        int Encryptions;
        // The members after yblsh, djxh and nsrsbh, as "name=value", value "F" for the encrypted
        // file's Base64 and "D" for the registration number's.
        std::vector<std::string> Members;
    };
    const Row rows[] = {
        {"0006", 0, {"rzfs=0001", "sbmm=MD5HEX", "data=D"}},
        {"0017", 1, {"rzfs=0032", "data=D"}},
        {"0020", 1, {"rzfs=0032", "data=D"}},
        {"0013", 1, {"rzfs=0013", "data=F", "caxlh=SN1"}},
        {"0023", 1, {"rzfs=0023", "data=F"}},
        {"0014", 1, {"rzfs=0014", "cafile=F", "data=D"}},
        {"4402", 1, {"rzfs=4402", "cafile=F", "data=D"}},
        {"0004", 0, {"data=D"}},
        {"", 0, {"data=D"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Kind);
        int encryptions = 0;
        const auto body = CredentialBody({"S1", "D100", "91110000X", r.Kind, "MD5HEX", "SN1"},
                                         [&]() -> std::optional<std::string> {
                                             ++encryptions;
                                             return std::string("ENC");
                                         });
        ASSERT_TRUE(body);
        EXPECT_EQ(encryptions, r.Encryptions);
        const auto json = nlohmann::ordered_json::parse(*body);
        std::vector<std::string> members;
        for (auto it = json.begin(); it != json.end(); ++it) {
            std::string value = it.value().get<std::string>();
            if (value == file64) value = "F";
            if (value == djxh64) value = "D";
            members.push_back(it.key() + "=" + value);
        }
        std::vector<std::string> expected{"yblsh=S1", "djxh=D100", "nsrsbh=91110000X"};
        expected.insert(expected.end(), r.Members.begin(), r.Members.end());
        EXPECT_EQ(members, expected);
    }
    // A failed encryption gives no body.
    EXPECT_FALSE(CredentialBody({"S1", "D100", "N", "0014", "", ""},
                                [] { return std::optional<std::string>(); }));
}

TEST_F(PlatformTest, CredentialIsStoredEncryptedOncePerMonthAndKind) {
    // None stored: a request is refused here, before anything is sent.
    std::string sfpz;
    EXPECT_FALSE(RequireCredential(*Error, 7, "201903", CredentialHealth, sfpz));
    EXPECT_EQ(Error->GetErrorMsg(), NoCredentialText);

    struct Step {
        int32_t Kind;
        const char* Credential;
    };
    for (const Step& s : {Step{CredentialHealth, "PZ-OLD"}, Step{CredentialHealth, "PZ-HEALTH"},
                          Step{CredentialPension, "PZ-PENSION"}}) {
        TCredential credential;
        credential.KJYWRID = 7;
        credential.SDYF = "201903";
        credential.PZLX = s.Kind;
        credential.SFPZ = s.Credential;
        ASSERT_EQ(SaveCredential(*Error, credential), 0) << Error->GetErrorMsg();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Ulv_YKYJ_ZBXSFPZXXB"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Ulv_YKYJ_ZBXSFPZXXB WHERE SFPZ LIKE '%PZ-%'"), 0);
    ASSERT_TRUE(RequireCredential(*Error, 7, "201903", CredentialHealth, sfpz));
    EXPECT_EQ(sfpz, "PZ-HEALTH");
    ASSERT_TRUE(RequireCredential(*Error, 7, "201903", CredentialPension, sfpz));
    EXPECT_EQ(sfpz, "PZ-PENSION");
    // Another month or company has none.
    EXPECT_FALSE(RequireCredential(*Error, 7, "201904", CredentialHealth, sfpz));
    EXPECT_FALSE(RequireCredential(*Error, 8, "201903", CredentialHealth, sfpz));

    // A failing insert keeps the stored credential.
    Env.Env.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON Ulv_YKYJ_ZBXSFPZXXB "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    TCredential next;
    next.KJYWRID = 7;
    next.SDYF = "201903";
    next.SFPZ = "PZ-NEW";
    EXPECT_EQ(SaveCredential(*Error, next), -1);
    EXPECT_EQ(Error->GetErrorMsg(), "执行数据库操作失败，请联系服务商。");
    ASSERT_TRUE(RequireCredential(*Error, 7, "201903", CredentialHealth, sfpz));
    EXPECT_EQ(sfpz, "PZ-HEALTH");

    // The credential answer.
    std::string text, error;
    EXPECT_TRUE(ParseCredentialAnswer(R"({"data":"PZ1"})", text, error));
    EXPECT_EQ(text, "PZ1");
    EXPECT_TRUE(ParseCredentialAnswer(R"({"code":"00"})", text, error));
    EXPECT_EQ(text, "");
    for (const std::string& bad :
         {std::string("[1]"), std::string("not json"),
          std::string(200, '[') + std::string(200, ']'),
          "{\"data\":\"" + std::string(MaxCredentialAnswer, 'x') + "\"}"}) {
        EXPECT_FALSE(ParseCredentialAnswer(bad, text, error)) << bad.substr(0, 20);
    }
}

TEST_F(PlatformTest, PoliciesOfTheAnswersAreStoredAndListedWithTheirDeductionState) {
    // P1 has the insurance amounts on a wage row, P2 on a labour row; P3 nothing.
    Env.Env.Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SYJKBX, "
        "SYYLBX) VALUES (7, 'P1', '201903', '0101', 'a', 'a', 200, 300)");
    Env.Env.Exec(
        "INSERT INTO Ulv_YKYJ_FGZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SYJKBX, "
        "SYYLBX) VALUES (7, 'P2', '201903', '0401', 'b', 'b', 100, 0)");
    const std::string health = R"({"data":[
        {"sxclsjid":"H1","xm":"人员P1","zjlx":"201","zjhm":"110101198501010011","ssyhm":"S1",
         "ndbf":"2400","ydbf":"200","ndkdkbf":"2400","ydkdkbf":"200.5","bdsxrq":"2019-01-01"},
        {"sxclsjid":"H2","xm":"人员P1","zjlx":"201","zjhm":"110101198501010011","ssyhm":"S2",
         "ndbf":"abc","ydkdkbf":"100"},
        {"sxclsjid":"H3","xm":"人员P2","zjlx":"201","zjhm":"110101198501010012","ssyhm":"S3"},
        {"sxclsjid":"H4","xm":"外人","zjlx":"201","zjhm":"999","ssyhm":"S4"}]})";
    const std::string pension = R"({"data":[
        {"sxclsjid":"Y1","xm":"人员P2","zjlx":"201","zjhm":"110101198501010012",
         "syylzhbh":"ZH1","bsjym":"AB12","ndbf":"12000","ydbf":"1000","jfqq":"2019-01-01",
         "jfzq":"2019-12-31","sbkcyf":"201903","ydpjbf":"1000"},
        {"sxclsjid":"Y2","xm":"人员P1","zjlx":"201","zjhm":"110101198501010011",
         "syylzhbh":"ZH2"}]})";
    struct Row {
        TPolicyKind Kind;
        const std::string* Answer;
        // "LSID NSRID GH BQKCJE NDBF DKZT" of each listed policy.
        std::vector<std::string> Listed;
    };
    const Row rows[] = {
        {TPolicyKind::Health,
         &health,
         {"H1 P1  200.50 2400.00 1", "H2 P1  100.00 0.00 1", "H3 P2  0.00 0.00 1",
          "H4   0.00 0.00 0"}},
        {TPolicyKind::Pension, &pension, {"Y1 P2  0.00 12000.00 0", "Y2 P1  0.00 0.00 1"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Listed.front());
        std::vector<TPlatformPolicy> policies;
        std::string error;
        ASSERT_TRUE(ParsePolicies(r.Kind, *r.Answer, policies, error)) << error;
        LinkPersons(policies);
        // Stored twice: the second download replaces the first.
        ASSERT_EQ(SavePolicies(*Error, r.Kind, 7, "201903", policies), 0) << Error->GetErrorMsg();
        ASSERT_EQ(SavePolicies(*Error, r.Kind, 7, "201903", policies), 0) << Error->GetErrorMsg();
        std::vector<TPlatformPolicy> listed;
        ASSERT_EQ(LoadPolicies(*Error, r.Kind, 7, "201903", "00", listed), 0)
            << Error->GetErrorMsg();
        std::vector<std::string> seen;
        for (const auto& p : listed) {
            EXPECT_EQ(p.BDZT, "01");
            seen.push_back(p.LSID + " " + p.NSRID + " " + p.GH + " " + p.BQKCJE.ToString() + " " +
                           p.NDBF.ToString() + " " + p.DKZT);
        }
        EXPECT_EQ(seen, r.Listed);
        EXPECT_EQ(LoadPolicies(*Error, r.Kind, 7, "201903", "02", listed), 0);
        EXPECT_TRUE(listed.empty());
        // An empty answer empties the month.
        ASSERT_TRUE(ParsePolicies(r.Kind, R"({"data":[]})", policies, error));
        ASSERT_EQ(SavePolicies(*Error, r.Kind, 7, "201903", policies), 0);
        ASSERT_EQ(LoadPolicies(*Error, r.Kind, 7, "201903", "", listed), 0);
        EXPECT_TRUE(listed.empty());
    }
    EXPECT_EQ(BDZTCaption("03"), "终止");
    EXPECT_EQ(BDZTCaption("04"), "");
    EXPECT_EQ(DKZTCaption("1"), "已抵扣");
    EXPECT_EQ(DKZTCaption("已扣"), "");

    // Answers refused before anything is read into policies.
    std::vector<TPlatformPolicy> policies;
    std::string error;
    for (const std::string& bad :
         {std::string(R"({"code":"00"})"), std::string(R"({"data":{}})"),
          std::string(R"({"data":[1]})"), std::string("<xml/>"),
          R"({"data":[{"xm":")" + std::string(MaxPolicyText + 1, 'x') + "\"}]}",
          std::string(300, '[') + std::string(300, ']')}) {
        EXPECT_FALSE(ParsePolicies(TPolicyKind::Health, bad, policies, error)) << bad.substr(0, 30);
        EXPECT_TRUE(policies.empty());
    }
}

TEST_F(PlatformTest, DownloadsUseTheMonthsCredentialAndKeepTheStoredDataOnFailure) {
    auto net = rtl::MakeRef<TScriptedNet>();
    net->Answers["J059"] = R"({"data":"PZ-H"})";
    net->Answers["J024"] = R"({"data":[{"sxclsjid":"H1","zjlx":"201",
        "zjhm":"110101198501010011","ydkdkbf":"200"}]})";
    net->Answers["J060"] = R"({"data":[{"sxclsjid":"Y1","zjlx":"201",
        "zjhm":"110101198501010012","ydbf":"1000"}]})";
    std::vector<TPlatformPolicy> policies;
    const auto noEncryption = [] { return std::optional<std::string>(); };

    // Without the month's credential nothing is sent.
    EXPECT_EQ(DownloadPolicies(*Error, *net, TPolicyKind::Health, 7, "201902", policies), -1);
    EXPECT_EQ(Error->GetErrorMsg(), NoCredentialText);
    EXPECT_TRUE(net->Sent.empty());

    ASSERT_EQ(DownloadCredential(*Error, *net, {"S1", "D1", "N1", "0006", "MD5", ""}, noEncryption,
                                 7, "201902", CredentialHealth),
              0)
        << Error->GetErrorMsg();
    ASSERT_EQ(DownloadPolicies(*Error, *net, TPolicyKind::Health, 7, "201902", policies), 0)
        << Error->GetErrorMsg();
    ASSERT_EQ(policies.size(), 1u);
    EXPECT_EQ(policies[0].NSRID, "P1");
    ASSERT_EQ(net->Sent.size(), 2u);
    EXPECT_EQ(net->Sent[1], R"(J024 PZ-H {"skssqq":"2019-02-01","skssqz":"2019-02-28"})");
    // The pension kind has its own credential.
    EXPECT_EQ(DownloadPolicies(*Error, *net, TPolicyKind::Pension, 7, "201902", policies), -1);
    net->Answers["J059"] = R"({"data":"PZ-Y"})";
    ASSERT_EQ(DownloadCredential(*Error, *net, {"S2", "D1", "N1", "0006", "MD5", ""}, noEncryption,
                                 7, "201902", CredentialPension),
              0);
    ASSERT_EQ(DownloadPolicies(*Error, *net, TPolicyKind::Pension, 7, "201902", policies), 0)
        << Error->GetErrorMsg();
    EXPECT_EQ(net->Sent.back(), R"(J060 PZ-Y {"skssqq":"2019-02-01","skssqz":"2019-02-28"})");

    // Failures: the network's error, a bad answer, an empty credential answer; the stored
    // policies and credential stay.
    struct Row {
        const char* Action;
        const char* Answer;
        bool Fail;
        const char* Message;
    };
    const Row rows[] = {{"J024", "", true, "网络不通"},
                        {"J024", "<html>", false, "反馈报文不合法"},
                        {"J059", "", false, "网络异常，未收到局端反馈信息，请稍后重试。"},
                        // A failed post that brought nothing back says so.
                        {"J059", "", true, "网络异常，未收到局端反馈信息，请稍后重试。"},
                        {"J059", "[]", false, "身份凭证反馈报文不合法。"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.Action) + " " + r.Answer);
        net->Answers[r.Action] = r.Answer;
        net->Fail = r.Fail;
        const int32_t result =
            std::string_view(r.Action) == "J024"
                ? DownloadPolicies(*Error, *net, TPolicyKind::Health, 7, "201902", policies)
                : DownloadCredential(*Error, *net, {"S3", "D1", "N1", "0006", "MD5", ""},
                                     noEncryption, 7, "201902", CredentialHealth);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(Error->GetErrorMsg(), r.Message);
        net->Fail = false;
        std::vector<TPlatformPolicy> listed;
        ASSERT_EQ(LoadPolicies(*Error, TPolicyKind::Health, 7, "201902", "00", listed), 0);
        EXPECT_EQ(listed.size(), 1u);
        std::string sfpz;
        ASSERT_TRUE(RequireCredential(*Error, 7, "201902", CredentialHealth, sfpz));
        EXPECT_EQ(sfpz, "PZ-H");
    }
    // A kind that needs the encrypted identity file fails when it cannot be made.
    EXPECT_EQ(DownloadCredential(*Error, *net, {"S4", "D1", "N1", "0014", "", ""}, noEncryption, 7,
                                 "201902", CredentialHealth),
              -1);
    EXPECT_EQ(Error->GetErrorMsg(), "系统异常，加密失败。");
}

TEST_F(PlatformTest, DeductionsAreReportedBackAndTheCredentialMarkedUsed) {
    auto net = rtl::MakeRef<TScriptedNet>();
    // Without a credential nothing is sent.
    EXPECT_EQ(ReportDeductions(*Error, *net, TPolicyKind::Health, 7, "201903",
                               "2019-04-01 10:00:00", "2019-04-01 10:00:05"),
              -1);
    EXPECT_EQ(Error->GetErrorMsg(), NoCredentialText);
    for (int32_t kind : {CredentialHealth, CredentialPension}) {
        TCredential credential;
        credential.KJYWRID = 7;
        credential.SDYF = "201903";
        credential.PZLX = kind;
        credential.SFPZ = kind == CredentialHealth ? "PZ-H" : "PZ-Y";
        ASSERT_EQ(SaveCredential(*Error, credential), 0);
    }
    // No details: nothing to report.
    EXPECT_EQ(ReportDeductions(*Error, *net, TPolicyKind::Health, 7, "201903", "t", "n"), 0);
    EXPECT_TRUE(net->Sent.empty());

    Env.Env.Exec(
        "INSERT INTO Ulv_YKYJ_SYJKBXMXB (KJYWRID, SYSBM, SDYF, NSRID, QSRQ, ZZRQ, BZ, NDBF, YDBF, "
        "BQKCJE, BDSXRQ, SJLY, LSID) VALUES (7, 'S1', '201903', 'P1', '2019-03-01', "
        "'2019-03-31', '', 2400, 200.5, 200.5, '2019-01-05', 0, 'H1'), (7, 'S2', '201903', "
        "'P2', '2019-03-01', '2019-03-31', '', 0, -1, 0, '2019-01-05', 0, 'H2')");
    Env.Env.Exec(
        "INSERT INTO Ulv_YKYJ_SYYLBXMXB (KJYWRID, NSRID, SDYF, SYYLZHBH, SBKCYF_Q, "
        "SBKCYF_Z, BSJYM, NDBF, YDBF, BQKCJE) VALUES (7, 'P2', '201903', 'ZH1', "
        "'201901', '201902', 'AB12', 12000, 1000, 600)");
    auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();
    const std::string code = zzlx ? zzlx->GetNewCodeByCode("201") : std::string();
    struct Row {
        TPolicyKind Kind;
        int32_t CredentialKind;
        std::string Sent;
    };
    const Row rows[] = {
        {TPolicyKind::Health, CredentialHealth,
         R"(J025 PZ-H {"pzzldm":"BDA0610135","skssqq":"2019-03-01","skssqz":"2019-03-31",)"
         R"("fbscsj":"2019-04-01 10:00:00","mxsjx":[{"xm":"人员P1","gj":"156","zjlx":")" +
             code +
             R"(","zjhm":"110101198501010011","ssyhm":"S1","bdsxrq":"2019-01-05",)"
             R"("ndbf":"2400","ydbf":"200.5","bqkcje":"200.5"}]})"},
        {TPolicyKind::Pension, CredentialPension,
         R"(J061 PZ-Y {"pzzldm":"BDA0610135","tbrsf":"扣缴义务人","skssqq":"2019-03-01",)"
         R"("skssqz":"2019-03-31","fbscsj":"2019-04-01 10:00:00","mxsjx":[{"xm":"人员P2",)"
         R"("gj":"156","zjlx":")" +
             code +
             R"(","zjhm":"110101198501010012","syylzhbh":"ZH1","bsjym":"AB12",)"
             R"("sbkcyfq":"2019-01-01","sbkcyfz":"2019-02-28","ndbf":"12000","ydbf":"1000",)"
             R"("bqkcje":"600"}]})"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Sent.substr(0, 4));
        ASSERT_EQ(ReportDeductions(*Error, *net, r.Kind, 7, "201903", "2019-04-01 10:00:00",
                                   "2019-04-01 10:00:05"),
                  0)
            << Error->GetErrorMsg();
        EXPECT_EQ(net->Sent.back(), r.Sent);
        TCredential stored;
        ASSERT_EQ(LoadCredential(*Error, 7, "201903", r.CredentialKind, stored), 0);
        EXPECT_EQ(stored.SFSC, 1);
        EXPECT_EQ(stored.SCSJ, "2019-04-01 10:00:05");
    }
    // A failed post leaves the credential as it was.
    Env.Env.Exec("UPDATE Ulv_YKYJ_ZBXSFPZXXB SET SFSC = 0, SCSJ = ''");
    net->Fail = true;
    EXPECT_EQ(ReportDeductions(*Error, *net, TPolicyKind::Health, 7, "201903", "t", "n"), -1);
    EXPECT_EQ(Error->GetErrorMsg(), "网络不通");
    TCredential stored;
    ASSERT_EQ(LoadCredential(*Error, 7, "201903", CredentialHealth, stored), 0);
    EXPECT_EQ(stored.SFSC, 0);
}

TEST_F(PlatformTest, PoliciesArePrintedThroughTheReportPrinter) {
    TPlatformPolicy health;
    health.GH = "G1";
    health.XM = "人员P1";
    health.ZZLX = "201";
    health.SYSBM = "S1";
    health.YDBF = rtl::Currency::Parse("200.5");
    health.DKZT = "1";
    TPlatformPolicy pension;
    pension.SYYLZHBH = "ZH1";
    pension.YDPJBF = rtl::Currency::FromInt(1000);
    pension.DKZT = "0";
    const std::string folder = framework::GetGlobalVars()->GetDUDIAppInfo()->GetReportsPath();
    std::filesystem::create_directories(folder);
    struct Row {
        TPolicyKind Kind;
        TPlatformPolicy Policy;
        const char* Config;
        // "name=value" of the fields the row checks, amounts with two decimals.
        std::vector<std::string> Values;
    };
    const Row rows[] = {
        {TPolicyKind::Health,
         health,
         "rpt_zbxsyjkbx.xml",
         {"SYSBM=S1", "YDBF=200.50", "DKZT=已抵扣"}},
        {TPolicyKind::Pension,
         pension,
         "rpt_zbxsyylbx.xml",
         {"SYYLZHBH=ZH1", "YDPJBF=1000.00", "DKZT=未抵扣"}},
    };
    auto& platform = Env.Env.Platform();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Config);
        // Without its configuration nothing is printed.
        EXPECT_EQ(PrintPolicies(*Error, r.Kind, {r.Policy}), -1);
        EXPECT_EQ(Error->GetErrorMsg(), std::string("没有找到相应的配置文件[") + r.Config + "]！");
        std::ofstream(folder + r.Config) << "<config/>";
        const size_t before = platform.Prints.size();
        ASSERT_EQ(PrintPolicies(*Error, r.Kind, {r.Policy}), 0) << Error->GetErrorMsg();
        ASSERT_EQ(platform.Prints.size(), before + 1);
        EXPECT_EQ(platform.Prints.back().TemplateFile, folder + "nsrjcxxNJXX.rav");
        EXPECT_EQ(platform.Prints.back().ConfigFile, folder + r.Config);
        EXPECT_EQ(platform.Prints.back().PrinterSettings, folder + "PrinterSet.xml");
        const host::TReportData data = PolicyPrintData(r.Kind, {r.Policy});
        ASSERT_EQ(data.Records.size(), 1u);
        for (const std::string& expected : r.Values) {
            const std::string name = expected.substr(0, expected.find('='));
            std::string seen;
            for (size_t f = 0; f < data.Fields.size(); ++f) {
                if (data.Fields[f].Name != name) continue;
                const auto& value = data.Records[0][f];
                seen = data.Fields[f].Kind == host::TReportFieldKind::Float
                           ? rtl::Currency::FromDouble(value.Number).ToString()
                           : value.Text;
            }
            EXPECT_EQ(name + "=" + seen, expected);
        }
    }
    // A failing print carries the printer's text.
    platform.PrintResult = false;
    platform.PrintError = "打印机不可用";
    EXPECT_EQ(PrintPolicies(*Error, TPolicyKind::Health, {health}), -1);
    EXPECT_EQ(Error->GetErrorMsg(), "打印机不可用");
}

// Each getter of the real category manager hands one registered manager, the same for every
// request and every category manager, until the library's managers are dropped.
TEST_F(PlatformTest, CategoryManagerHandsOutTheRegisteredPlatformManagers) {
    struct Row {
        const char* Class;
        rtl::Ref<framework::IBusinessObject> (*Get)(IUlv_YKYJ_CategoryManager&);
    };
    const Row rows[] = {
        {"TUlv_YKYJ_ZBXZDDKManager",
         [](IUlv_YKYJ_CategoryManager& c) -> rtl::Ref<framework::IBusinessObject> {
             rtl::Ref<IUlv_YKYJ_ZBXZDDKManager> m;
             c.GetZBXZDDKManager(m);
             return rtl::Query<framework::IBusinessObject>(m);
         }},
        {"TUlv_YKYJ_ZBXSYJKBXManager",
         [](IUlv_YKYJ_CategoryManager& c) -> rtl::Ref<framework::IBusinessObject> {
             rtl::Ref<IUlv_YKYJ_ZBXSYJKBXManager> m;
             c.GetZBXSYJKBXManager(m);
             return rtl::Query<framework::IBusinessObject>(m);
         }},
        {"TUlv_YKYJ_ZBXSYYLBXManager",
         [](IUlv_YKYJ_CategoryManager& c) -> rtl::Ref<framework::IBusinessObject> {
             rtl::Ref<IUlv_YKYJ_ZBXSYYLBXManager> m;
             c.GetZBXSYYLBXManager(m);
             return rtl::Query<framework::IBusinessObject>(m);
         }},
    };
    TUlv_YKYJ_CategoryManager first, second;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Class);
        const rtl::Ref<framework::IBusinessObject> manager = r.Get(first);
        ASSERT_TRUE(manager);
        EXPECT_EQ(manager->GetObject()->ClassName(), r.Class);
        EXPECT_EQ(r.Get(first).Get(), manager.Get());
        EXPECT_EQ(r.Get(second).Get(), manager.Get());
    }
    YKYJManagers().Release();
}

}  // namespace
}  // namespace withholdcore::details
