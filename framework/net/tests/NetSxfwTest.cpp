/*
 * Runs TNetManagerSxfw against a second local HTTPS server that plays the tax-risk platform,
 * beside the tax server of the base fixture. The fixture starts that server and writes its port
 * into the client's address file; a test then makes a manager, which applies that file, and posts
 * or resets the client. The checks compare what reached the server, the error fields of the
 * manager and the request, the log, and the calls that the HTTP client recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "NetJsonTestEnv.h"
#include "framework/net/f_NetManagerSxfw.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"
#include "buildpaths/BuildPaths.h"

namespace framework::nettest {
namespace {

using taxsim::TJsonAnswer;
using taxsim::TRouteKey;
using TCalls = std::vector<std::string>;

constexpr auto NotFound = std::string::npos;

// Puts the three values in as they are, without trimming or escaping, so that a test can write
// blanks around the address or a time-out such as "30s".
std::string AddressXml(const std::string& address, const std::string& port,
                       const std::string& timeOut) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SxfwCommunication><SERVERIP>" + address +
           "</SERVERIP><PORT>" + port + "</PORT><TIMEOUT>" + timeOut +
           "</TIMEOUT></SxfwCommunication>\n";
}

// The tax-risk platform as a second local server, named by the client's address file.
class SxfwNetTest : public JsonNetTest {
protected:
    // The base fixture is complete at this point, so its client folder exists. The server has to
    // start first, since its port goes into the address file.
    SxfwNetTest() : FRiskJson(taxsim::TJsonDialect::Risk) {
        EXPECT_TRUE(FRisk.Start()) << FRisk.LastError();
        FRiskJson.Attach(FRisk, "J910", "/sxfw/api/J910");
        // Actions of the test's own: a section of the shipped "Action.ini" comes first and would
        // win over an appended one.
        AddActions("[J910]\nJSONUrl=/sxfw/api/J910\n[J911]\n");
        WriteAddressFile(AddressXml("https://127.0.0.1", std::to_string(FRisk.Port()), "10"));
    }
    // FRiskJson is destroyed before FRisk, being declared after it; stopping here ends the serving
    // while the attached protocol still exists.
    ~SxfwNetTest() override { FRisk.Stop(); }

    fs::path AddressFile() const { return ClientDir() / TNetManagerSxfw::AddressFileEntry; }
    void WriteAddressFile(const std::string& text) const {
        fs::create_directories(AddressFile().parent_path());
        WriteFile(AddressFile(), text);
    }
    TSpyHttpClient& SxfwClient() { return Spy(GetGlobalVars()->GetSxfwHttpClient()); }
    rtl::Ref<TNetManagerSxfw> NewSxfwManager() {
        SxfwClient();
        auto manager = rtl::MakeRef<TNetManagerSxfw>();
        EXPECT_EQ(manager->Init(""), 0) << manager->GetErrorInfo()->GetErrorMsg();
        return manager;
    }
    int32_t Post(INetManager& manager, const std::string& text = R"({"skssqq":"2024-01-01"})") {
        // The request is a temporary that lives until HttpPost returns, so a caller of Post gets
        // the return code but cannot look at the answer.
        return manager.HttpPost(NewJsonRequest(manager, "J910", text).Get());
    }

    taxsim::TTaxServer FRisk;
    taxsim::TJsonProtocol FRiskJson;
};

TEST_F(SxfwNetTest, ThePlatformGetsItsOwnValuesButNeverTheTaxServersCredentials) {
    // A JSON request to the tax server before, and credentials that another exchange left.
    auto json = NewJsonManager();
    ASSERT_EQ(json->HttpPost(NewJsonRequest(*json, "J030", "{}").Get()), 0) << ErrorText(*json);
    SharedParams()->Add("token", "left-token");
    SharedParams()->Add("DJXH", "left-djxh");

    auto manager = NewSxfwManager();
    const TJsonAnswer ready{"SUCCESS", "0", "查询成功", "", R"({"data":[{"fxlx":"A01"}]})"};
    FRiskJson.SetAnswer("J910", ready);
    const std::string text = R"({"skssqq":"2024-01-01","skssqz":"2024-01-31"})";
    auto info = NewJsonRequest(*manager, "J910", text);
    info->GetRequestHead()->Setsfpz("Y");
    ASSERT_EQ(manager->HttpPost(info.Get()), 0) << ErrorText(*manager);

    const auto received = FRiskJson.Received();
    ASSERT_EQ(received.size(), 1u);
    const taxsim::TRequest& request = received[0].Raw;
    EXPECT_EQ(request.Path, "/sxfw/api/J910");
    EXPECT_EQ(request.Body, text);
    const std::pair<const char*, const char*> values[] = {
        {"sfpz", "Y"}, {"qydjxh", Djxh}, {"nsrsbh", Nsrsbh}, {"nsrmc", Nsrmc}, {"zgswjg", Zgswjg},
    };
    for (const auto& [name, value] : values) EXPECT_EQ(request.Header(name), value) << name;
    for (const char* name : {"token", "DJXH", "TaxId"}) {
        EXPECT_FALSE(request.HasHeader(name)) << name;
    }
    const TCalls names = request.HeaderNames();
    // Comparing a single header value would not show a name sent twice, so the names are counted,
    // without regard to case as in HTTP.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return rtl::SameText(n, "nsrsbh"); }),
              1);

    // Nothing stored but the answer text.
    EXPECT_EQ(info->GetResponseText(), FRiskJson.BuildAnswer(ready).Body);
    // The answer carried the code "0" and the message "查询成功", so the empty fields show that a
    // success is not copied into them.
    EXPECT_EQ(info->GetErrorCode(), "");
    EXPECT_EQ(info->GetErrorMessage(), "");
    EXPECT_EQ(info->GetReason(), "");
    // The hidden values are back; the platform's own stay.
    EXPECT_EQ(Shared("token"), "left-token");
    EXPECT_EQ(Shared("DJXH"), "left-djxh");
    EXPECT_EQ(Shared("sfpz"), "Y");
    EXPECT_EQ(Shared("nsrmc"), Nsrmc);
    // The one request is the J030 post from the start; it would be 2 if the platform's post had
    // gone to the tax server.
    EXPECT_EQ(FServer.RequestCount(), 1u);

    EXPECT_TRUE(Logged("连接税险服务器成功..."));
    EXPECT_TRUE(Logged("JSon请求URL：/sxfw/api/J910"));
    EXPECT_EQ(AllLogText().find(Token), NotFound);
    EXPECT_EQ(AllLogText().find("left-token"), NotFound);
}

// One answer and what must follow from it: Error is the manager's text, while Code, Message and
// Reason are read from the request. An empty Log leaves the log unchecked.
struct TSxfwAnswerCase {
    const char* Name;
    taxsim::TAnswer Answer;
    std::string Error;
    std::string Code, Message, Reason;
    std::string Log;
};

// A well-formed failure fills the request's fields, and its message becomes the manager's text.
// Text that is no JSON and an HTTP status of 500 leave those fields empty. In each case the post
// returns -1 with the error code 1.
TEST_F(SxfwNetTest, FailedAndUnreadableAnswers) {
    auto manager = NewSxfwManager();
    const TSxfwAnswerCase cases[] = {
        {"failure", FRiskJson.BuildAnswer(TJsonAnswer::Failure("F01", "企业无风险信息", "无数据")),
         "企业无风险信息", "F01", "企业无风险信息", "无数据", ""},
        {"not JSON", taxsim::TAnswer::Text(200, "Service Unavailable"), "税险系统返回信息有误。",
         "", "", "", "税险系统返回信息有误:Service Unavailable"},
        {"not posted", taxsim::TAnswer::Text(500, ""), "服务器返回错误状态：500", "", "", "",
         "POST请求失败:https://127.0.0.1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FRisk.QueueAnswer(TRouteKey::ByAction("J910"), c.Answer);
        // A new request for each case, because the first one ends with "F01" in its fields and the
        // later cases expect them empty. The manager stays the same, so its error text has to be
        // replaced.
        auto info = NewJsonRequest(*manager, "J910", "{}");
        EXPECT_EQ(manager->HttpPost(info.Get()), -1);
        EXPECT_EQ(manager->GetErrorInfo()->GetErrorCode(), 1);
        EXPECT_EQ(ErrorText(*manager), c.Error);
        EXPECT_EQ(info->GetErrorCode(), c.Code);
        EXPECT_EQ(info->GetErrorMessage(), c.Message);
        EXPECT_EQ(info->GetReason(), c.Reason);
        if (!c.Log.empty()) {
            EXPECT_TRUE(Logged(c.Log));
        }
    }
}

TEST_F(SxfwNetTest, RequestsWithoutAddressOrWithoutJsonAreNotSent) {
    auto manager = NewSxfwManager();
    const std::pair<const char*, const char*> cases[] = {
        {"J911", TNetManagerSxfw::NoUrlText},
        {"J910", TNetManagerSxfw::BadRequestText},
    };
    for (const auto& [action, error] : cases) {
        // The text is broken JSON for both actions, yet J911, whose section has no JSONUrl, must
        // report NoUrlText: the address is checked before the text.
        auto info = NewJsonRequest(*manager, action, "{\"a\"");
        EXPECT_EQ(manager->HttpPost(info.Get()), -1) << action;
        EXPECT_EQ(ErrorText(*manager), error) << action;
    }
    EXPECT_EQ(FRisk.RequestCount(), 0u);
}

// Servers lists the exact SetServer calls, so an empty list means that the client keeps its
// address. Ssl false expects no SetUseSSL call at all, not one with 0. A null Log leaves the log
// unchecked.
struct TAddressCase {
    const char* Name;
    const char* File;  // nullptr: no file
    TCalls Servers;
    bool Ssl;
    const char* Log;
};

TEST_F(SxfwNetTest, TheAddressFileIsAppliedBeforeEveryRequest) {
    auto manager = NewSxfwManager();
    auto& client = SxfwClient();
    // The blanks around the address are dropped, but the port stays text: a number would turn
    // "08443" into 8443.
    const std::string https = AddressXml(" https://127.0.0.1 ", "08443", "30");
    const std::string plain = AddressXml("http://127.0.0.1", "8080", "30");
    // An unreadable time-out must keep the whole file from being applied, so its correct address
    // is not set either.
    const std::string badTimeOut = AddressXml("https://127.0.0.1", "8443", "30s");
    const std::string noPort =
        "<SxfwCommunication><SERVERIP>https://127.0.0.1</SERVERIP><TIMEOUT>30</TIMEOUT>"
        "</SxfwCommunication>";
    const TAddressCase cases[] = {
        {"https, the port text as written",
         https.c_str(),
         {"SetServer https://127.0.0.1:08443"},
         true,
         nullptr},
        {"plain http leaves SSL alone",
         plain.c_str(),
         {"SetServer http://127.0.0.1:8080"},
         false,
         nullptr},
        {"a time-out that is no number",
         badTimeOut.c_str(),
         {},
         false,
         "[TNetManagerSXFW.SetNetParam]"},
        {"no PORT", noPort.c_str(), {}, false, "[TNetManagerSXFW.SetNetParam]"},
        {"not XML",
         "garbage",
         {},
         false,
         "[TNetManagerSXFW.SetNetParam] 解析税险服务网络配置文件失败！"},
        {"no file",
         nullptr,
         {},
         false,
         "[TNetManagerSXFW.SetNetParam] 税险服务网络配置文件不存在！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.File) {
            WriteAddressFile(c.File);
        } else {
            fs::remove(AddressFile());
        }
        // Init has already recorded a SetServer, and calls and log lines pile up from case to
        // case; clearing both ties the checks to the one ResetClient below.
        client.Calls.clear();
        FScope.Debugger().Clear();
        manager->ResetClient();
        EXPECT_EQ(client.CallsOf("SetServer"), c.Servers);
        EXPECT_EQ(client.CallsOf("SetUseSSL"), c.Ssl ? TCalls{"SetUseSSL 1"} : TCalls{});
        EXPECT_EQ(client.CallsOf("SetSSLVersion").size(), c.Ssl ? 1u : 0u);
        if (c.Log) {
            EXPECT_TRUE(Logged(c.Log));
        }
    }

    // The host's proxy goes to this client too.
    auto proxy = rtl::MakeRef<TProxy>();
    FPlatform->Proxy = proxy;
    WriteAddressFile(plain);
    client.Calls.clear();
    manager->ResetClient();
    EXPECT_EQ(client.CallsOf("SetProxy"), TCalls{"SetProxy 5 proxy.example 1080 120 user secret"});
}

TEST_F(SxfwNetTest, WithoutTheAddressFileTheClientKeepsWhatItHad) {
    auto manager = NewSxfwManager();
    ASSERT_EQ(Post(*manager), 0) << ErrorText(*manager);
    // With the file gone, the second post must still reach the server at the address that the
    // first one set in the client.
    fs::remove(AddressFile());
    EXPECT_EQ(Post(*manager), 0) << ErrorText(*manager);
    EXPECT_EQ(FRisk.RequestCount(), 2u);

    // A changed file counts at once: an address the client refuses ends before posting.
    WriteAddressFile(AddressXml("ftp://127.0.0.1", "21", "10"));
    EXPECT_EQ(Post(*manager), -1);
    EXPECT_EQ(ErrorText(*manager), TNetManagerSxfw::ConnectFailedText);
    // Still 2: the manager must not fall back to the last good address.
    EXPECT_EQ(FRisk.RequestCount(), 2u);
}

TEST_F(SxfwNetTest, InitReadiesThePlatformsClientWithoutTheTaxServersHeaders) {
    auto& client = SxfwClient();
    // Has to be set before Init, which passes it to the client: "FALSE" arrives there as 0.
    SharedParams()->Add("DeleteNetFile", "FALSE");
    auto manager = rtl::MakeRef<TNetManagerSxfw>();
    ASSERT_EQ(manager->Init(""), 0) << ErrorText(*manager);
    EXPECT_EQ(client.CallsOf("SetServer"),
              TCalls{"SetServer https://127.0.0.1:" + std::to_string(FRisk.Port())});
    EXPECT_EQ(client.CallsOf("SetDeleteNetFile"), TCalls{"SetDeleteNetFile 0"});
    EXPECT_TRUE(client.CallsOf("SetExtraHeaders").empty());
    // The tax server's client is not touched.
    EXPECT_TRUE(JsonClient().Calls.empty());

    client.FailInitialize = true;
    auto failing = rtl::MakeRef<TNetManagerSxfw>();
    // The spy's Initialize now returns false without reaching the real client, and Init must turn
    // that into -1 with some error text.
    EXPECT_EQ(failing->Init(""), -1);
    EXPECT_FALSE(ErrorText(*failing).empty());
}

TEST_F(SxfwNetTest, TheShippedAddressFileReads) {
    // The constructor has already written an address file, so without overwrite_existing the copy
    // would fail.
    fs::copy_file(buildpaths::SourcePath("data/SxfwCommunication.ncc"), AddressFile(),
                  fs::copy_options::overwrite_existing);
    auto& client = SxfwClient();
    auto manager = rtl::MakeRef<TNetManagerSxfw>();
    ASSERT_EQ(manager->Init(""), 0) << ErrorText(*manager);
    EXPECT_EQ(client.CallsOf("SetServer"), TCalls{"SetServer https://127.0.0.1:8443"});
    EXPECT_EQ(client.CallsOf("SetUseSSL"), TCalls{"SetUseSSL 1"});
}

}  // namespace
}  // namespace framework::nettest
