#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetJsonTestEnv.h"
#include "framework/ca/f_CAManagerChecks.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "host/core/HostPlatformManager.h"
#include "rtl/TaxMLNamespace.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "taxsim/AccountChecks.h"
#include "vendors/cryptlib/TestKeys.h"
#include "vendors/cryptlib/VendorCrypto.h"
#include "winapi/TempDir.h"

namespace framework::nettest {
namespace {

using nlohmann::json;
using taxsim::TAccountChecks;
using taxsim::TAnswer;
using taxsim::TFileAnswer;
using taxsim::TJsonAnswer;
using taxsim::TRouteKey;

constexpr auto npos = std::string::npos;
// The declaration password; 10 GBK bytes, whose MD5 is SbmmMd5.
constexpr const char* Sbmm = "申报Mm2024";
constexpr const char* SbmmMd5 = "0e6b9cfdeb8cf13b9be818822ed016b9";
constexpr const char* NewSbmm = "New#2025x";
constexpr const char* RegionalPassword = "Jswt#7788";
constexpr const char* RegionalUser = "zs<&>";
constexpr const char* RegionalUserPassword = "p&'\"<>1";
constexpr const char* RegionalNsrsbh = "91320000MA1XY0003Z";
constexpr const char* CaNumber = "999999999";  // the configuration's number without a key
constexpr const char* OtherDjxh = "10013101000000099999";

// Every file below `folder`, read whole.
std::string AllFilesText(const fs::path& folder) {
    std::string text;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) text += ReadFile(it->path());
    }
    return text;
}

// The certificate manager of the root against the local tax server, which knows the agent of
// the network test installation with its passwords and key, and one user of the regional
// account check.
class CAChecksTest : public JsonNetTest {
protected:
    CAChecksTest() : FChecks(FJson, FProtocol, {Pem(vendors::TTestKey::ServerPrivate)}) {
        FChecks.Attach(FServer);
        FChecks.AddAccount({.Djxh = Djxh,
                            .Nsrsbh = AgentCode,
                            .Dzbszhh = "310000123",
                            .Password = Sbmm,
                            .RegionalPassword = RegionalPassword,
                            .CaNumber = CaNumber});
        FChecks.AddAccount({.Djxh = OtherDjxh, .Nsrsbh = "X"});
        FChecks.AddRegionalUser({RegionalUser, RegionalUserPassword, RegionalNsrsbh});
        // The types the host encrypts for beside the shipped ones.
        const fs::path config = ClientDir() / "AppComs/crypt/cryptConfig.xml";
        std::string text = ReadFile(config);
        std::string extra;
        for (const char* type : {"0004", "0013", "0020", "0023"}) {
            extra += std::string("<CRYPT><NAME>") + type +
                     "</NAME><LIBPATH>libulvcrypt.so</LIBPATH></CRYPT>";
        }
        text.insert(text.find("</CRYPTCONFIG>"), extra);
        WriteFile(config, text);

        JsonClient();
        EXPECT_EQ(GetGlobalVars()->GetNetManagerJson()->Init(""), 0);
        CA()->SetToken("");
    }

    static rtl::Ref<ICAManager> CA() { return GetGlobalVars()->GetCAManager(); }
    static rtl::Ref<IKjywrInfo> Agent() { return GetGlobalVars()->GetKjywrInfo(); }
    static std::string TempPath() { return GetGlobalVars()->GetDUDIAppInfo()->GetTempPath(); }
    // The body of the last JSON request the server got.
    json LastBody() {
        const auto requests = FChecks.JsonRequests();
        if (requests.empty()) return {};
        return json::parse(requests.back().Raw.Body, nullptr, false);
    }
    size_t JsonRequestCount() { return FChecks.JsonRequests().size(); }
    void QueueJson(const char* action, const TJsonAnswer& answer) {
        FServer.QueueAnswer(TRouteKey::ByAction(action), FJson.BuildAnswer(answer));
    }
    void QueueFile(const char* action, const TFileAnswer& answer) {
        FServer.QueueAnswer(TRouteKey::ByAction(action), FProtocol.BuildAnswer(answer));
    }
    void SetSysConfig(const char* key, const char* value) {
        ASSERT_TRUE(GetGlobalVars()->GetDUDIAppInfo()->WriteSysConfigDat("SysConfig", key, value));
    }
    // The text as the host encrypts it for the tax authority, in lines of 64 characters.
    static std::string HostRsa(const std::string& text) {
        std::string sealed, error;
        EXPECT_TRUE(
            vendors::EncryptForServer(text, Pem(vendors::TTestKey::ServerPublic), sealed, error))
            << error;
        const std::string base64 = GetBaseFuncs()->Base64Encode(sealed);
        std::string lines;
        for (size_t i = 0; i < base64.size(); i += 64) lines += base64.substr(i, 64) + "\n";
        return lines;
    }
    // The plain text of a file sealed for the tax authority, given in Base64.
    static std::string OpenedAtServer(const std::string& base64) {
        std::string plain, error;
        EXPECT_TRUE(vendors::DecryptAtServer(GetBaseFuncs()->Base64Decode(base64),
                                             Pem(vendors::TTestKey::ServerPrivate), plain, error))
            << error;
        return plain;
    }

    TAccountChecks FChecks;
};

// --- the password rule

TEST(SbmmRule, CountsTheGbkBytesAndTheirClasses) {
    struct TCase {
        const char* Password;
        bool Passes;
    };
    const TCase cases[] = {
        {"abcdefgh", false},               // one class
        {"abcdefg1", true},                // letters and a digit
        {"1234567", false},                // too short
        {"12345678", false},               // digits only
        {"abcdefghij1234567890", true},    // 20 bytes
        {"abcdefghij1234567890x", false},  // 21 bytes
        {"密码1234", true},                // 4 bytes of "other" and 4 digits
        {"密码密码", false},               // 8 bytes, "other" only
        {"ab!@#$%^", true},                // letters and other bytes
        {"密码密码密码密123456", true},    // 20 GBK bytes, 27 of UTF-8
        {"密码密码密码密码12345", false},  // 21 GBK bytes
        {"", false},
        {"\xFF\xFE"
         "abcdef12",
         false},  // no UTF-8
    };
    for (const TCase& c : cases) EXPECT_EQ(MeetsSbmmRule(c.Password), c.Passes) << c.Password;
}

TEST_F(CAChecksTest, CheckSBMMRuleSaysTheRule) {
    std::string message = "earlier";
    EXPECT_EQ(CA()->CheckSBMMRule("abcdefgh", message), -1);
    EXPECT_EQ(message, "密码8-20位，由字母、数字和符号中的至少两种组成。");
    EXPECT_EQ(CA()->CheckSBMMRule(Sbmm, message), 0);
    EXPECT_EQ(message, "");
}

// --- verifying the declaration password

TEST_F(CAChecksTest, VerifySbmmGetsAToken) {
    std::string message;
    EXPECT_EQ(CA()->VerifySbmm(Sbmm, message), 0) << message;
    EXPECT_FALSE(CA()->GetToken().empty());
    EXPECT_EQ(CA()->GetToken(), FChecks.TokenOf(Djxh));
    const json body = LastBody();
    EXPECT_EQ(FChecks.JsonRequests().back().Action, "J118");
    EXPECT_EQ(body["sbmm"], SbmmMd5);  // the MD5 of the GBK bytes
    EXPECT_EQ(body["djxh"], Djxh);
    EXPECT_EQ(body["yblsh"].get<std::string>().size(), 32u);

    // A token held passes without a request.
    EXPECT_EQ(CA()->VerifySbmm("anything", message), 0);
    EXPECT_EQ(JsonRequestCount(), 1u);
}

TEST_F(CAChecksTest, VerifySbmmFailsOnEverythingButSuccess) {
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        const char* Password;
        const char* Message;
    };
    const TCase cases[] = {
        {"wrong password", [] {}, "Wrong#123", "申报密码错误。"},
        {"server down",
         [&] { FServer.QueueAnswer(TRouteKey::ByAction("J118"), TAnswer::Text(500, "busy")); },
         Sbmm, nullptr},
        {"unknown code",
         [&] {
             QueueJson("J118",
                       {"SUCCESS", "10099", "未知的结果。", "", R"({"data":{"token":"t"}})"});
         },
         Sbmm, "未知的结果。"},
    };
    for (const TCase& c : cases) {
        c.Arrange();
        std::string message;
        EXPECT_EQ(CA()->VerifySbmm(c.Password, message), -1) << c.Name;
        if (c.Message) {
            EXPECT_EQ(message, c.Message) << c.Name;
        }
        EXPECT_FALSE(message.empty()) << c.Name;
        EXPECT_EQ(CA()->GetToken(), "") << c.Name;
    }
}

TEST_F(CAChecksTest, VerifySbmmByFileFollowsTheServersCode) {
    CA()->SetJsonMode(false);
    std::string message;
    EXPECT_EQ(CA()->VerifySbmm("Wrong#123", message), 2);
    EXPECT_NE(message.find("[1]申报密码错误。"), npos) << message;
    EXPECT_TRUE(CA()->GetNeedVerify());
    // Neither a transport failure nor a code the client does not know verifies anything.
    FServer.QueueAnswer(TRouteKey::ByAction("6028"), TAnswer::Text(500, "busy"));
    EXPECT_EQ(CA()->VerifySbmm(Sbmm, message), -1);
    EXPECT_FALSE(message.empty());
    QueueFile("6028", TFileAnswer::Error("7777", "其他结果"));
    EXPECT_EQ(CA()->VerifySbmm(Sbmm, message), -1);
    EXPECT_NE(message.find("其他结果"), npos) << message;
    EXPECT_TRUE(CA()->GetNeedVerify());

    EXPECT_EQ(CA()->VerifySbmm(Sbmm, message), 0) << message;
    EXPECT_FALSE(CA()->GetNeedVerify());
    EXPECT_EQ(FProtocol.Received().size(), 0u);  // served by the account checks
    EXPECT_EQ(CA()->GetToken(), "");

    Agent()->SetDJXH(OtherDjxh);  // a company without a password
    EXPECT_EQ(CA()->VerifySbmm(Sbmm, message), 3);
    EXPECT_NE(message.find("尚未设置申报密码。"), npos) << message;
}

TEST_F(CAChecksTest, TheFileRequestCarriesTheDigest) {
    CA()->SetJsonMode(false);
    std::string seen;
    FServer.Handle(TRouteKey::ByAction("6028"), [&](const taxsim::TRequest& request) {
        seen = FProtocol.Open(request).Value("SBMM");
        return FProtocol.BuildAnswer({});
    });
    std::string message;
    EXPECT_EQ(CA()->VerifySbmm(Sbmm, message), 0);
    EXPECT_EQ(seen, SbmmMd5);
}

// --- whether one is set, and changing it

TEST_F(CAChecksTest, CheckSFSZSBMM) {
    bool isSet = false;
    std::string message;
    EXPECT_EQ(CA()->CheckSFSZSBMM(isSet, message, nullptr), 0) << message;
    EXPECT_TRUE(isSet);
    EXPECT_EQ(LastBody().dump(), json({{"djxh", Djxh}, {"yblsh", LastBody()["yblsh"]}}).dump());

    Agent()->SetDJXH(OtherDjxh);
    EXPECT_EQ(CA()->CheckSFSZSBMM(isSet, message, nullptr), 0);
    EXPECT_FALSE(isSet);

    Agent()->SetDJXH("10013101000000000000");  // unknown to the server
    isSet = true;
    EXPECT_EQ(CA()->CheckSFSZSBMM(isSet, message, nullptr), -1);
    EXPECT_FALSE(isSet);
    EXPECT_EQ(message, "未找到该纳税人的登记信息。");
}

TEST_F(CAChecksTest, ChangeSBMM) {
    std::string message;
    EXPECT_EQ(CA()->ChangeSBMM("Wrong#123", NewSbmm, message, nullptr), -1);
    EXPECT_EQ(message, "原申报密码错误。");
    EXPECT_EQ(FChecks.PasswordDigest(Djxh), SbmmMd5);

    QueueJson("J031", {"SUCCESS", "10099", "未知的结果。", "", ""});
    EXPECT_EQ(CA()->ChangeSBMM(Sbmm, NewSbmm, message, nullptr), -1);
    EXPECT_EQ(message, "未知的结果。");
    FServer.QueueAnswer(TRouteKey::ByAction("J031"), TAnswer::Text(500, "busy"));
    EXPECT_EQ(CA()->ChangeSBMM(Sbmm, NewSbmm, message, nullptr), -1);
    EXPECT_FALSE(message.empty());

    EXPECT_EQ(CA()->ChangeSBMM(Sbmm, NewSbmm, message, nullptr), 0) << message;
    const json body = LastBody();
    EXPECT_EQ(body["oldsbmm"], SbmmMd5);
    EXPECT_EQ(body["newsbmm"], "683acf03c68c62cd6940ec766e41a680");
    EXPECT_EQ(FChecks.PasswordDigest(Djxh), "683acf03c68c62cd6940ec766e41a680");
    EXPECT_EQ(CA()->VerifySbmm(NewSbmm, message), 0) << message;
}

// The demo server's side of the first password and of the change by file ("6029", both digests
// in the header): 2 a wrong old password, 1 a company without one; success replaces it.
TEST_F(CAChecksTest, FirstPasswordAndChangeByFile) {
    std::string message;
    Agent()->SetDJXH(OtherDjxh);
    EXPECT_EQ(CA()->ChangeSBMM("", Sbmm, message, nullptr), 0) << message;
    EXPECT_EQ(FChecks.PasswordDigest(OtherDjxh), SbmmMd5);

    auto net = GetGlobalVars()->GetNetManager2();
    auto change = [&](const char* oldPassword, const char* newPassword) {
        auto info = net->NewNetInfo("6029");
        EXPECT_TRUE(info);
        if (!info) return -100;
        info->GetRequestHead()->SetSBMM(SbmmDigest(oldPassword));
        info->GetRequestHead()->SetNEWSBMM(SbmmDigest(newPassword));
        return net->HttpPost(info.Get());
    };
    Agent()->SetDJXH(Djxh);
    EXPECT_EQ(change("Wrong#123", NewSbmm), 2);
    EXPECT_EQ(FChecks.PasswordDigest(Djxh), SbmmMd5);
    EXPECT_EQ(change(Sbmm, NewSbmm), 0);
    EXPECT_EQ(FChecks.PasswordDigest(Djxh), "683acf03c68c62cd6940ec766e41a680");
    FChecks.AddAccount({.Djxh = "10013101000000000009", .Nsrsbh = "Y"});
    Agent()->SetDJXH("10013101000000000009");
    EXPECT_EQ(change(Sbmm, NewSbmm), 1);
}

// --- the regional checks

TEST_F(CAChecksTest, VerifyJswt) {
    std::string message;
    EXPECT_EQ(CA()->Verify_JSWT("Wrong#1", message), -1);
    EXPECT_EQ(message, "用户名或密码错误。");
    EXPECT_TRUE(CA()->GetNeedVerify());
    EXPECT_EQ(CA()->Verify_JSWT(RegionalPassword, message), 0) << message;
    EXPECT_FALSE(CA()->GetNeedVerify());
    EXPECT_EQ(LastBody()["password"], GetBaseFuncs()->EncodePassWord(RegionalPassword));
    // Not UTF-8: the exception's text is the message.
    EXPECT_EQ(CA()->Verify_JSWT("\xFF", message), -1);
    EXPECT_FALSE(message.empty());
}

TEST(ZjwsyhRequest, TheLayoutByteForByte) {
    EXPECT_EQ(ZjwsyhRequestFileName(), "TaxMLBw_ZJDS_JY_6071_Request_V1.0.xml");
    EXPECT_EQ(ZjwsyhRequestText("张三<&>", "p&'\"1"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<taxML xsi:type=\"yhdlxxcx11111request\" bbh=\"String\" xmlbh=\"String\" "
              "xmlmc=\"String\" xsi:schemaLocation=\"\r\n" +
                  std::string(rtl::TaxMLNamespace) +
                  " TaxMLBw_ZJDS_JY_11111_Request_V1.0.xsd\" "
                  "xmlns=\"" +
                  rtl::TaxMLNamespace +
                  "\"\r\n"
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
                  "<name>张三&lt;&amp;&gt;</name><password>p&amp;&apos;&quot;1</password>"
                  "<mobile></mobile>\r\n"
                  "</taxML>\r\n");
}

TEST_F(CAChecksTest, VerifyZjwsyhSendsThePackedRequestAndLeavesNoPlainFile) {
    std::string message;
    EXPECT_EQ(CA()->Verify_ZJWSYH(RegionalUser, RegionalUserPassword, message), 0) << message;
    EXPECT_EQ(GetBaseFuncs()->GetParamValue(message, "NSRSBH"), RegionalNsrsbh);
    EXPECT_FALSE(CA()->GetNeedVerify());

    const auto requests = FChecks.RegionalRequests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].size(), 1u);
    EXPECT_EQ(requests[0][0].first, "TaxMLBw_ZJDS_JY_6071_Request_V1.0.xml");
    EXPECT_EQ(requests[0][0].second, ZjwsyhRequestText(RegionalUser, RegionalUserPassword));

    // The password as typed is nowhere on disk and nowhere in the log.
    const std::string escaped = "p&amp;&apos;&quot;&lt;&gt;1";
    for (const fs::path& folder : {ClientDir(), winapi::PrivateTempDir()}) {
        const std::string text = AllFilesText(folder);
        EXPECT_EQ(text.find(escaped), npos) << folder;
        EXPECT_EQ(text.find(RegionalUserPassword), npos) << folder;
    }
    EXPECT_EQ(AllLogText().find(escaped), npos);
    EXPECT_EQ(AllLogText().find(RegionalUserPassword), npos);
}

TEST_F(CAChecksTest, VerifyZjwsyhPassesOnlyOnSuccess) {
    const auto answer = [](const std::string& body) {
        TFileAnswer a;
        a.Files = {{" JYJG.XML",
                    "<?xml version=\"1.0\"?><taxML><yhdlxxcx>" + body + "</yhdlxxcx></taxML>"}};
        return a;
    };
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
        const char* Message;  // nullptr: any text
    };
    const TCase cases[] = {
        {"refused", [] {}, TAccountChecks::RegionalRefusedText},
        {"unknown code",
         [&] { QueueFile("6071", answer("<rtncode>2</rtncode><rtnmesg>其他</rtnmesg>")); }, "其他"},
        {"unknown code without text", [&] { QueueFile("6071", answer("<rtncode>2</rtncode>")); },
         "局端返回结果代码【2】。"},
        {"no number",
         [&] { QueueFile("6071", answer("<rtncode>0</rtncode><rtnmesg>成功</rtnmesg>")); },
         "局端反馈文件中缺少节点：yhxxlb"},
        {"no answer file", [&] { QueueFile("6071", TFileAnswer{}); }, "局端反馈文件缺失。"},
        {"server code", [&] { QueueFile("6071", TFileAnswer::Error("9001", "系统忙")); }, nullptr},
        {"server down",
         [&] { FServer.QueueAnswer(TRouteKey::ByAction("6071"), TAnswer::Text(500, "busy")); },
         nullptr},
    };
    for (const TCase& c : cases) {
        c.Arrange();
        std::string message;
        EXPECT_EQ(CA()->Verify_ZJWSYH(RegionalUser, "Wrong#1", message), -1) << c.Name;
        if (c.Message) {
            EXPECT_EQ(message, c.Message) << c.Name;
        }
        EXPECT_FALSE(message.empty()) << c.Name;
        EXPECT_TRUE(CA()->GetNeedVerify()) << c.Name;
    }
    // The answer file's name is found whatever its case and leading blanks.
    QueueFile("6071", answer("<rtncode> 0 </rtncode><rtnmesg/><yhxxlb><yhxx><nsrsbh>N1</nsrsbh>"
                             "</yhxx></yhxxlb>"));
    std::string message;
    EXPECT_EQ(CA()->Verify_ZJWSYH(RegionalUser, "Wrong#1", message), 0) << message;
    EXPECT_EQ(message, "NSRSBH=N1;");
}

// --- the token

TEST_F(CAChecksTest, CheckTokenWithTheCertificateFile) {
    std::string message;
    EXPECT_TRUE(CA()->CheckToken(nullptr, message)) << message;  // type "0011"
    EXPECT_EQ(CA()->GetToken(), FChecks.TokenOf(Djxh));
    const json body = LastBody();
    EXPECT_EQ(body["rzfs"], "0011");
    EXPECT_EQ(body["data"], Djxh);
    EXPECT_EQ(OpenedAtServer(body["cafile"]), Djxh);
    EXPECT_FALSE(body.contains("caxlh"));
    EXPECT_TRUE(FPlatform->RsaTexts.empty());

    // A token held: no request.
    EXPECT_TRUE(CA()->CheckToken(nullptr, message));
    EXPECT_EQ(JsonRequestCount(), 1u);
}

TEST_F(CAChecksTest, CheckTokenByType) {
    SetSysConfig("UseCA", "False");
    struct TCase {
        const char* Type;
        const char* Rzfs;
        bool Rsa;
        bool DataIsCafile;
    };
    const TCase cases[] = {
        {"0004", "9999", false, false}, {"0018", "0018", true, false},
        {"0020", "0032", true, false},  {"0013", "0013", true, true},
        {"0023", "0023", true, true},
    };
    for (const TCase& c : cases) {
        CA()->SetToken("");
        FPlatform->CryptType = c.Type;
        FPlatform->RsaText = HostRsa(Djxh);
        FProgress->Positions.clear();
        std::string message;
        EXPECT_TRUE(CA()->CheckToken(FProgress.Get(), message)) << c.Type << " " << message;
        EXPECT_EQ(CA()->GetToken(), FChecks.TokenOf(Djxh)) << c.Type;
        const json body = LastBody();
        EXPECT_EQ(body["rzfs"], c.Rzfs) << c.Type;
        const std::string data = c.Rsa ? rtl::ReplaceAll(FPlatform->RsaText, "\n", "") : Djxh;
        EXPECT_EQ(OpenedAtServer(body["cafile"]), data) << c.Type;
        EXPECT_EQ(body["data"], c.DataIsCafile ? body["cafile"] : json(data)) << c.Type;
        EXPECT_EQ(body.contains("caxlh"), std::string(c.Type) == "0013") << c.Type;
        if (body.contains("caxlh")) {
            EXPECT_EQ(body["caxlh"], CaNumber);
        }
        if (c.Rsa) {
            ASSERT_FALSE(FProgress->Positions.empty()) << c.Type;
            EXPECT_GE(FProgress->Positions.front(), 10);
            EXPECT_LE(FProgress->Positions.front(), 39);
        }
    }
}

// The number RSA-encrypted by the host's own platform manager with the installation's server
// key, as the tax server reads it.
TEST_F(CAChecksTest, CheckTokenWithTheHostsRsaText) {
    SetSysConfig("UseCA", "False");
    auto host = rtl::MakeRef<host::THostPlatformManager>(FInstall.Root());
    struct TCase {
        const char* Number;
        bool Token;
    };
    const TCase cases[] = {{Djxh, true}, {OtherDjxh, false}};
    for (const TCase& c : cases) {
        CA()->SetToken("");
        FPlatform->CryptType = "0018";
        std::string text;
        ASSERT_TRUE(host->RsaEncryptText(c.Number, text));
        FPlatform->RsaText = text;
        std::string message;
        EXPECT_EQ(CA()->CheckToken(nullptr, message), c.Token) << c.Number << " " << message;
        EXPECT_EQ(LastBody()["data"], rtl::ReplaceAll(text, "\n", "")) << c.Number;
    }
}

TEST_F(CAChecksTest, CheckTokenFailures) {
    std::string message;
    // The host cannot encrypt the number: nothing is sent, and the caller is told why.
    FPlatform->CryptType = "0018";
    FPlatform->RsaResult = false;
    EXPECT_FALSE(CA()->CheckToken(nullptr, message));
    EXPECT_EQ(message, "安全验证数据加密失败，请检查客户端的安全密钥后重试。");
    EXPECT_EQ(JsonRequestCount(), 0u);

    // A type the vendor configuration does not know cannot encrypt.
    FPlatform->CryptType = "0099";
    EXPECT_FALSE(CA()->CheckToken(nullptr, message));
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(Logged("TCAManager.CheckToken 调用CAManager.Encrypt失败："));

    // The server refuses an agent it does not know, or answers no token.
    FPlatform->CryptType = "0011";
    Agent()->SetDJXH("10013101000000000000");
    EXPECT_FALSE(CA()->CheckToken(nullptr, message));
    EXPECT_EQ(message, "未找到该纳税人的登记信息。");
    Agent()->SetDJXH(Djxh);
    QueueJson("J119", {});
    EXPECT_FALSE(CA()->CheckToken(nullptr, message));
    EXPECT_EQ(CA()->GetToken(), "");
    EXPECT_EQ(FServer.RequestCount(), 2u);
}

TEST_F(CAChecksTest, TheTokenRequestsFilesLiveInAPrivateFolderOnlyWhileItRuns) {
    // The check's files below a folder, by name.
    const auto checkFiles = [](const fs::path& folder) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.ends_with("_Source.xml") || name.ends_with("_Target.dat"))
                files.push_back(it->path());
        }
        return files;
    };
    std::vector<fs::path> during;
    std::string sourceText;
    fs::perms folderPerms{};
    CA()->SetOnBeforeEncrypt([&](rtl::TObject*) {
        during = checkFiles(winapi::PrivateTempDir());
        if (during.empty()) return;
        sourceText = ReadFile(during.front());
        folderPerms = fs::status(during.front().parent_path()).permissions() & fs::perms::all;
    });
    const struct {
        const char* Type;
        bool Token;
    } cases[] = {{"0011", true}, {"0099", false}};  // "0099": a type nobody can encrypt
    for (const auto& c : cases) {
        CA()->SetToken("");
        FPlatform->CryptType = c.Type;
        during.clear();
        folderPerms = {};
        std::string message;
        EXPECT_EQ(CA()->CheckToken(nullptr, message), c.Token) << c.Type << " " << message;
        ASSERT_EQ(during.size(), 1u) << c.Type;
        EXPECT_EQ(sourceText, Djxh) << c.Type;
        EXPECT_EQ(folderPerms, fs::perms::owner_all) << c.Type;
        EXPECT_TRUE(checkFiles(winapi::PrivateTempDir()).empty()) << c.Type;
        EXPECT_TRUE(checkFiles(TempPath()).empty()) << c.Type;
    }
    CA()->SetOnBeforeEncrypt(nullptr);
}

TEST_F(CAChecksTest, TypesWhoseEncryptionSetsTheToken) {
    FPlatform->RsaText = HostRsa(Djxh);
    std::string message;
    // Without a token from the encryption nothing is sent, and the message names the type, so
    // a refused submission or declaration never shows an empty box.
    for (const char* type : {"0006", "0016", "0017"}) {
        FPlatform->CryptType = type;
        message.clear();
        EXPECT_FALSE(CA()->CheckToken(nullptr, message)) << type;
        EXPECT_EQ(message, std::string("未取得安全令牌：申报安全类型[") + type +
                               "]的令牌须由证书程序在加密时提供，本系统不支持，请在“申报安全设置”中"
                               "选择其他申报安全类型。");
    }
    EXPECT_EQ(JsonRequestCount(), 0u);

    FPlatform->CryptType = "0017";

    int before = 0;
    CA()->SetOnBeforeEncrypt([&](rtl::TObject*) { ++before; });
    CA()->SetOnAfterEncrypt([](rtl::TObject*) { CA()->SetToken("set-by-host"); });
    EXPECT_TRUE(CA()->CheckToken(nullptr, message));
    EXPECT_EQ(CA()->GetToken(), "set-by-host");
    EXPECT_EQ(before, 1);
    EXPECT_EQ(JsonRequestCount(), 0u);
    CA()->SetOnBeforeEncrypt(nullptr);

    // The declaration password's step gets the token with "J118" while the request is sealed;
    // when the operator cancels it, nothing is sent and there is nothing to tell.
    FPlatform->CryptType = "0006";
    bool cancel = true;
    CA()->SetOnAfterEncrypt([&](rtl::TObject*) {
        std::string verified;
        if (!cancel) CA()->VerifySbmm(Sbmm, verified);
    });
    CA()->SetToken("");
    message = "stale";
    EXPECT_FALSE(CA()->CheckToken(nullptr, message));
    EXPECT_EQ(message, "");
    EXPECT_EQ(JsonRequestCount(), 0u);
    cancel = false;
    EXPECT_TRUE(CA()->CheckToken(nullptr, message)) << message;
    EXPECT_FALSE(CA()->GetToken().empty());
    ASSERT_EQ(JsonRequestCount(), 1u);
    EXPECT_EQ(FChecks.JsonRequests().back().Action, "J118");
    // Another type without a token stays unserved, and says so, with the step attached.
    FPlatform->CryptType = "0016";
    CA()->SetToken("");
    cancel = true;
    EXPECT_FALSE(CA()->CheckToken(nullptr, message));
    EXPECT_NE(message.find("[0016]"), std::string::npos) << message;
    CA()->SetOnAfterEncrypt(nullptr);
}

// --- the identity block

TEST_F(CAChecksTest, BuildSFPZRequest) {
    std::string text = R"({"xm":"张三"})";
    const std::string data = "<sfpz>数据</sfpz>";
    ASSERT_EQ(CA()->BuildSFPZRequest("YBLSH=abc123;", data, text), 0) << text;
    const json object = json::parse(text);
    EXPECT_EQ(object["xm"], "张三");
    EXPECT_EQ(object["yblsh"], "abc123");
    EXPECT_EQ(object["djxh"], Djxh);
    EXPECT_EQ(object["rzfs"], "9999");
    EXPECT_EQ(GetBaseFuncs()->Base64Decode(object["data"].get<std::string>()), data);
    std::string plain;
    ASSERT_TRUE(GetBaseFuncs()->DecryptBytes(
        GetBaseFuncs()->Base64Decode(object["cafile"].get<std::string>()),
        GetGlobalVars()->GetConfigFileKey(), plain));
    EXPECT_EQ(plain, data);
    EXPECT_FALSE(object.contains("caxlh"));
    // The identity data stays in no file, neither in the client's temporary folder nor in the
    // private one.
    EXPECT_EQ(AllFilesText(TempPath()).find(data), npos);
    EXPECT_EQ(AllFilesText(winapi::PrivateTempDir()).find(data), npos);

    SetSysConfig("UseCA", "False");
    FPlatform->CryptType = "0013";
    text.clear();
    ASSERT_EQ(CA()->BuildSFPZRequest("", data, text), 0) << text;
    EXPECT_EQ(json::parse(text)["caxlh"], CaNumber);

    text = "[1]";
    EXPECT_EQ(CA()->BuildSFPZRequest("", data, text), -1);
}

TEST_F(CAChecksTest, WithoutAUsbKeyManagerTheKeysTypeFailsCleanly) {
    // No loaded library registers the USB-key manager.
    auto classes = FScope.Factory().GetListService()->GetNamedClassList(389);
    const int32_t index = classes->IndexOf(ISHCAManager::IID.ToString());
    ASSERT_GE(index, 0);
    const auto* registered = classes->GetClass(index);
    classes->SetClass(index, nullptr);
    SetSysConfig("UseCA", "False");
    FPlatform->CryptType = "0013";
    std::string text, message;
    EXPECT_EQ(CA()->BuildSFPZRequest("", "<sfpz/>", text), -1);
    EXPECT_FALSE(CA()->CheckToken(nullptr, message));
    EXPECT_EQ(message, "令牌验证异常，请联系服务提供商。");
    EXPECT_EQ(JsonRequestCount(), 0u);
    classes->SetClass(index, registered);
}

// --- the identity check of the USB-key manager

TEST_F(CAChecksTest, IdentifyVerifyAsksTheServer) {
    SetSysConfig("UseCA", "False");
    SetSysConfig("NeedIdentityVerify", "1");
    auto manager = SHCAManager();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->IdentifyVerify(Agent().Get(), nullptr))
        << manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_TRUE(manager->GetIdentityVerified());
    const json body = LastBody();
    EXPECT_EQ(FChecks.JsonRequests().back().Action, "J043");
    EXPECT_EQ(body["nsrsbh"], AgentCode);
    EXPECT_EQ(body["caxlh"], CaNumber);

    Agent()->SetDZBSZH("310000999");
    EXPECT_FALSE(manager->IdentifyVerify(Agent().Get(), nullptr));
    EXPECT_FALSE(manager->GetIdentityVerified());
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "身份验证未通过，证书与纳税人不符。");
}

// --- secrets

TEST_F(CAChecksTest, PasswordsAndDigestsNeverReachTheLog) {
    std::string message;
    CA()->VerifySbmm("Wrong#123", message);
    CA()->VerifySbmm(Sbmm, message);
    CA()->ChangeSBMM(Sbmm, NewSbmm, message, nullptr);
    CA()->Verify_JSWT(RegionalPassword, message);
    CA()->SetJsonMode(false);
    CA()->VerifySbmm(NewSbmm, message);
    const std::string log = AllLogText();
    for (const std::string& secret :
         {std::string(Sbmm), std::string(SbmmMd5), std::string(NewSbmm),
          std::string("683acf03c68c62cd6940ec766e41a680"), std::string(RegionalPassword),
          GetBaseFuncs()->EncodePassWord(RegionalPassword)}) {
        EXPECT_EQ(log.find(secret), npos) << secret;
    }
    EXPECT_TRUE(Logged("TfrmSbmm.VerifySbmm"));
}

}  // namespace
}  // namespace framework::nettest
