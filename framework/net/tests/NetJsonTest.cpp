#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "NetJsonTestEnv.h"
#include "dbgate/DBService.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_VarConstImpl.h"
#include "framework/net/f_NetManagerJson.h"
#include "taxsim/JsonProtocol.h"

namespace framework::nettest {
namespace {

using std::chrono::milliseconds;
using taxsim::TJsonAnswer;
using taxsim::TJsonRequest;
using taxsim::TRouteKey;

constexpr auto npos = std::string::npos;

std::string RaisedText(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Every file below `folder`, read whole, for checks that something never appears.
std::string AllFilesText(const fs::path& folder) {
    std::string text;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) text += ReadFile(it->path());
    }
    return text;
}

TEST_F(JsonNetTest, ARequestCarriesTheCompanysValuesAndTheCredentialsOnlyForItsOwnPost) {
    SharedParams()->Add("token", "earlier-token");
    auto manager = NewJsonManager();
    FJson.SetAnswer("J030", {"SUCCESS", "", "", "", R"({"data":{"xm":"张三","zt":"正常"}})"});
    const std::string text = R"({"sfzjhm":"110101199001011234","xm":"张三"})";
    auto info = NewJsonRequest(*manager, "J030", text);
    ASSERT_EQ(manager->HttpPost(info.Get()), 0) << ErrorText(*manager);

    const auto received = FJson.Received();
    ASSERT_EQ(received.size(), 1u);
    const TJsonRequest& request = received[0];
    EXPECT_EQ(request.Kind, TJsonRequest::Sync);
    EXPECT_EQ(request.Raw.Path, "/dudi/service/J030");
    EXPECT_EQ(request.Raw.Body, text);
    EXPECT_EQ(info->GetRequestText(), text);
    const std::pair<const char*, std::string> headers[] = {
        {"DJXH", Djxh},
        {"NSRSBH", Nsrsbh},
        {"VERSION", info->GetRequestHead()->GetVERSION()},
        {"REQSOURCE", "Nolwex"},
        {"token", Token},
        {"TaxId", "06"},
    };
    for (const auto& [name, value] : headers) {
        EXPECT_TRUE(request.Raw.HasHeader(name)) << name;
        EXPECT_EQ(request.Raw.Header(name), value) << name;
    }

    EXPECT_EQ(
        info->GetResponseText(),
        FJson.BuildAnswer({"SUCCESS", "", "", "", R"({"data":{"xm":"张三","zt":"正常"}})"}).Body);
    EXPECT_EQ(info->GetErrorCode(), "");
    // The credentials leave the shared list with the post; what another exchange left is back.
    EXPECT_EQ(Shared("token"), "earlier-token");
    EXPECT_EQ(Shared("DJXH"), "<none>");
    EXPECT_EQ(Shared("NSRSBH"), "<none>");
    EXPECT_EQ(Shared("REQSOURCE"), "Nolwex");
    EXPECT_EQ(Shared("VERSION"), info->GetRequestHead()->GetVERSION());

    const std::string month = GetGlobalVars()->GetSystemBusinessInfo()->GetSDYF();
    EXPECT_TRUE(fs::is_directory(ClientDir() / "log/NetworkInteraction" / month / "J030"));
    EXPECT_TRUE(Logged("请求ID：J030"));
    EXPECT_TRUE(Logged("JSon请求URL：/dudi/service/J030"));
    EXPECT_TRUE(Logged(std::string("扣缴义务人编码：") + AgentCode));
}

struct TAnswerCase {
    const char* Name;
    taxsim::TAnswer Answer;
    std::string Error;
    std::string Code, Message, Reason;
    bool KeepsText;
    std::string Log;
};

TEST_F(JsonNetTest, FailedAndUnreadableAnswers) {
    auto manager = NewJsonManager();
    const taxsim::TAnswer failure =
        FJson.BuildAnswer(TJsonAnswer::Failure("E1001", "纳税人识别号不存在", "未办理登记"));
    const TAnswerCase cases[] = {
        {"failure", failure, "纳税人识别号不存在", "E1001", "纳税人识别号不存在", "未办理登记",
         true, ""},
        {"numeric code, null reason",
         taxsim::TAnswer::Json(R"({"type":"ERROR","errorCode":20001,"errorMessage":"参数错误",)"
                               R"("reason":null})"),
         "参数错误", "20001", "参数错误", "", true, ""},
        {"not JSON", taxsim::TAnswer::Text(200, "<html>网关错误</html>"), "局端返回信息有误。", "",
         "", "", false, "局端返回信息有误:<html>网关错误</html>"},
        {"JSON but no object", taxsim::TAnswer::Json("[1,2]"), "局端返回信息有误。", "", "", "",
         false, "局端返回信息有误:[1,2]"},
        // Refused before it is built: copying so deep a document overflowed the stack.
        {"nested too deep",
         taxsim::TAnswer::Json(R"({"type":"SUCCESS","data":)" + std::string(5000, '[') +
                               std::string(5000, ']') + "}"),
         "局端返回信息有误。", "", "", "", false, R"(局端返回信息有误:{"type":"SUCCESS","data":[[[)"},
        {"not posted", taxsim::TAnswer::Text(502, "bad gateway"), "服务器返回错误状态：502", "",
         "", "", false, "POST请求失败:https://127.0.0.1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FServer.QueueAnswer(TRouteKey::ByAction("J030"), c.Answer);
        auto info = NewJsonRequest(*manager, "J030", R"({"a":1})");
        EXPECT_EQ(manager->HttpPost(info.Get()), -1);
        EXPECT_EQ(manager->GetErrorInfo()->GetErrorCode(), 1);
        EXPECT_EQ(ErrorText(*manager), c.Error);
        EXPECT_EQ(info->GetErrorCode(), c.Code);
        EXPECT_EQ(info->GetErrorMessage(), c.Message);
        EXPECT_EQ(info->GetReason(), c.Reason);
        EXPECT_EQ(info->GetResponseText(), c.KeepsText ? c.Answer.Body : "");
        if (!c.Log.empty()) {
            EXPECT_TRUE(Logged(c.Log));
        }
    }
}

struct TUnsentCase {
    const char* Action;
    const char* Text;
    const char* Error;
};

// What went wrong on the way reaches the clerk, not only the log.
TEST_F(JsonNetTest, ATransportFailureSaysWhatHappened) {
    auto manager = NewJsonManager();
    FPlatform->HttpServer.Timeout = 1;
    taxsim::TAnswer late = FJson.BuildAnswer(TJsonAnswer::Failure("E1", "迟到", ""));
    late.Delay = std::chrono::seconds(30);
    FServer.QueueAnswer(TRouteKey::ByAction("J030"), late);
    auto info = NewJsonRequest(*manager, "J030", R"({"a":1})");
    EXPECT_EQ(manager->HttpPost(info.Get()), -1);
    EXPECT_EQ(ErrorText(*manager), "网络通信失败：服务器应答超时");

    FServer.Stop();
    info = NewJsonRequest(*manager, "J030", R"({"a":1})");
    EXPECT_EQ(manager->HttpPost(info.Get()), -1);
    EXPECT_EQ(ErrorText(*manager), "网络通信失败：无法连接服务器");
}

// 超时时间 saved in the network settings applies from the next request, without a new Init.
TEST_F(JsonNetTest, ASavedTimeOutAppliesFromTheNextRequest) {
    auto manager = NewJsonManager();
    const struct {
        int32_t Timeout;
        std::chrono::seconds Delay;
        const char* Error;
    } cases[] = {
        {1, std::chrono::seconds(4), "网络通信失败：服务器应答超时"},
        {30, std::chrono::seconds(2), "迟到"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Timeout);
        FPlatform->HttpServer.Timeout = c.Timeout;
        taxsim::TAnswer late = FJson.BuildAnswer(TJsonAnswer::Failure("E1", "迟到", ""));
        late.Delay = c.Delay;
        FServer.QueueAnswer(TRouteKey::ByAction("J030"), late);
        auto info = NewJsonRequest(*manager, "J030", R"({"a":1})");
        EXPECT_EQ(manager->HttpPost(info.Get()), -1);
        EXPECT_EQ(ErrorText(*manager), c.Error);
    }
}

// An envelope's answer bound holds for its own post: an answer over it is refused, stated length
// or chunks, and the next request has the client's bound again.
TEST_F(JsonNetTest, AnEnvelopesAnswerBoundHoldsForItsPostOnly) {
    auto manager = NewJsonManager();
    const std::string big = R"({"type":"SUCCESS","data":")" + std::string(300000, 'x') + R"("})";
    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked);
        taxsim::TAnswer answer = taxsim::TAnswer::Json(big);
        answer.Chunked = chunked;
        FServer.QueueAnswer(TRouteKey::ByAction("J030"), answer);
        auto info = NewJsonRequest(*manager, "J030", R"({"a":1})");
        info->SetMaxAnswerBytes(100000);
        EXPECT_EQ(manager->HttpPost(info.Get()), -1);
        EXPECT_EQ(ErrorText(*manager), "服务器返回的数据超过上限。");
        EXPECT_EQ(info->GetResponseText(), "");

        FServer.QueueAnswer(TRouteKey::ByAction("J030"), answer);
        info = NewJsonRequest(*manager, "J030", R"({"a":1})");
        EXPECT_EQ(manager->HttpPost(info.Get()), 0) << ErrorText(*manager);
        EXPECT_EQ(info->GetResponseText(), big);
    }
    EXPECT_EQ(JsonClient().GetMaxAnswerSize(), svclib::THttpClient::DefaultMaxAnswerSize);
}

TEST_F(JsonNetTest, RequestsWithoutAddressOrWithoutJsonAreNotSent) {
    auto manager = NewJsonManager();
    const TUnsentCase cases[] = {
        {"J999", R"({"a":1})", TNetManagerJson::NoUrlText},
        {"J902", R"({"a":1})", TNetManagerJson::NoUrlText},
        {"J030", R"({"a":)", TNetManagerJson::BadRequestText},
        {"J030", "", TNetManagerJson::BadRequestText},
        {"J900", "not json", TNetManagerJson::BadRequestText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Action) + " " + c.Text);
        auto info = NewJsonRequest(*manager, c.Action, c.Text);
        EXPECT_EQ(manager->HttpPost(info.Get()), -1);
        EXPECT_EQ(manager->GetErrorInfo()->GetErrorCode(), 1);
        EXPECT_EQ(ErrorText(*manager), c.Error);
    }
    EXPECT_EQ(FServer.RequestCount(), 0u);
    EXPECT_EQ(FClock.Elapsed(), milliseconds(0));
}

TEST_F(JsonNetTest, APendingFeedbackIsPolledUntilAnswered) {
    auto manager = NewJsonManager();
    const TJsonAnswer ready{"SUCCESS", "", "", "", R"({"data":{"sbzt":"已受理"}})"};
    FJson.SetFeedbackPolls("J900", 2);
    FJson.SetAnswer("J900", ready);
    FProgress->Start("申报", 100, "");
    auto info = NewJsonRequest(*manager, "J900", R"({"skssq":"202401"})");
    const std::string serial = info->GetRequestHead()->GetYBLSH();
    ASSERT_FALSE(serial.empty());
    ASSERT_EQ(manager->HttpPost(info.Get()), 0) << ErrorText(*manager);

    const auto received = FJson.Received();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].Kind, TJsonRequest::First);
    EXPECT_EQ(received[0].Raw.Path, "/dudi/service/J900");
    EXPECT_EQ(received[0].Member("skssq"), "202401");
    EXPECT_EQ(received[0].Member("yblsh"), serial);
    for (size_t i = 1; i < received.size(); ++i) {
        EXPECT_EQ(received[i].Kind, TJsonRequest::Feedback) << i;
        EXPECT_EQ(received[i].Raw.Path, "/dudi/service/synfk") << i;
        EXPECT_EQ(received[i].Raw.Body, R"({"yblsh":")" + serial + R"("})") << i;
        EXPECT_EQ(received[i].Raw.Header("token"), Token) << i;
    }
    // Three waits of YBFKSJ seconds on the fake clock, none of them slept.
    EXPECT_EQ(FClock.Elapsed(), milliseconds(15000));
    EXPECT_GT(FClock.Pumps, 0);
    EXPECT_FALSE(FProgress->Positions.empty());

    EXPECT_EQ(info->GetResponseText(), FJson.BuildAnswer(ready).Body);
    EXPECT_EQ(info->GetErrorCode(), "");
    // The pending rounds stored their message; the answer cleared it.
    EXPECT_TRUE(Logged(std::string("[TNetManager.HttpPost]异步请求反馈正在处理中：") +
                       taxsim::TJsonProtocol::PendingText));
    EXPECT_EQ(ErrorText(*manager), "");
}

// The progress view's cancel ends a request the server holds (while it still holds it) and the
// wait between feedback polls; nothing more is sent. A request that an event of the wait asks for
// is refused before anything of it begins. Afterwards requests go out as before.
TEST_F(JsonNetTest, ACancelEndsTheRequestOrTheWaitAndARequestAskedForMeanwhileIsRefused) {
    auto manager = NewJsonManager();
    FJson.SetAnswer("J030", {"SUCCESS", "", "", "", R"({"data":{}})"});
    FServer.StallAnswers(TRouteKey::ByAction("J030"), 1, std::chrono::seconds(30));
    int32_t nested = 0;
    std::string nestedText;
    FProgress->CancelWhen = [&] {
        if (FServer.HeldAnswers() == 0) return false;
        if (nestedText.empty()) {
            auto other = NewJsonRequest(*manager, "J062", "{}");
            nested = manager->HttpPost(other.Get());
            nestedText = ErrorText(*manager);
        }
        return true;
    };
    auto info = NewJsonRequest(*manager, "J030", R"({"a":1})");
    EXPECT_EQ(manager->HttpPost(info.Get()), -1);
    EXPECT_EQ(ErrorText(*manager), svclib::CancelledText);
    EXPECT_EQ(FServer.HeldAnswers(), 1);
    EXPECT_EQ(nested, -1);
    EXPECT_EQ(nestedText, TransferBusyText);
    // The held request arrived; the server never took it.
    ASSERT_EQ(FServer.RequestCount(), 1u);
    EXPECT_EQ(FServer.Requests()[0].Path, "/dudi/service/J030");
    EXPECT_TRUE(FJson.Received().empty());

    // Cancelled in the first wait between polls: the first request only.
    FJson.SetFeedbackPolls("J900", 2);
    const int pumps = FClock.Pumps;
    FProgress->CancelWhen = [&] { return FClock.Pumps > pumps; };
    info = NewJsonRequest(*manager, "J900", "{}");
    EXPECT_EQ(manager->HttpPost(info.Get()), -1);
    EXPECT_EQ(ErrorText(*manager), svclib::CancelledText);
    EXPECT_EQ(FJson.Received().size(), 1u);
    EXPECT_EQ(FClock.Elapsed(), milliseconds(250));

    FProgress->CancelWhen = {};
    info = NewJsonRequest(*manager, "J030", R"({"a":2})");
    EXPECT_EQ(manager->HttpPost(info.Get()), 0) << ErrorText(*manager);
    EXPECT_EQ(FJson.Received().size(), 2u);
}

TEST_F(JsonNetTest, AFeedbackStillPendingAfterTheLastRoundFails) {
    auto manager = NewJsonManager();
    FJson.SetFeedbackPolls("J900", 10);
    auto info = NewJsonRequest(*manager, "J900", "{}");
    EXPECT_EQ(manager->HttpPost(info.Get()), -1);
    // YBQQCS 4: the first request and three polls, three waits.
    EXPECT_EQ(FJson.Received().size(), 4u);
    EXPECT_EQ(FClock.Elapsed(), milliseconds(15000));
    EXPECT_EQ(info->GetErrorCode(), taxsim::TJsonProtocol::PendingCode);
    EXPECT_EQ(ErrorText(*manager), taxsim::TJsonProtocol::PendingText);
}

struct TFeedbackCase {
    TJsonAnswer Answer;
    std::string Error;
    std::string Log;
};

TEST_F(JsonNetTest, AFeedbackErrorEndsTheExchangeAtOnce) {
    auto manager = NewJsonManager();
    const TFeedbackCase cases[] = {
        {{"SUCCESS", "19009", "", "", ""}, "错误代码【19009】，令牌失效。", ""},
        {{"SUCCESS", "19008", "令牌已过期，请重新登录。", "", ""}, "令牌已过期，请重新登录。", ""},
        {{"SUCCESS", "E500", "反馈处理失败", "", ""},
         "反馈处理失败",
         "[TNetManager.HttpPost]异步请求反馈错误：反馈处理失败"},
        {TJsonAnswer::Failure("E501", "服务异常", "库表锁定"), "服务异常", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        FJson.SetAnswer("J900", c.Answer);
        const size_t before = FJson.Received().size();
        const auto started = FClock.Elapsed();
        auto info = NewJsonRequest(*manager, "J900", "{}");
        EXPECT_EQ(manager->HttpPost(info.Get()), -1);
        EXPECT_EQ(ErrorText(*manager), c.Error);
        EXPECT_EQ(info->GetErrorCode(), c.Answer.Code);
        // The first request and one poll after one wait, though YBQQCS allows four.
        EXPECT_EQ(FJson.Received().size(), before + 2);
        EXPECT_EQ(FClock.Elapsed() - started, milliseconds(5000));
        if (!c.Log.empty()) {
            EXPECT_TRUE(Logged(c.Log));
        }
    }
}

TEST_F(JsonNetTest, OneRequestWhenTheExchangeAllowsOnlyOne) {
    auto manager = NewJsonManager();
    FJson.SetFeedbackPolls("J901", 3);
    auto info = NewJsonRequest(*manager, "J901", "{}");
    EXPECT_EQ(manager->HttpPost(info.Get()), 0) << ErrorText(*manager);
    const auto received = FJson.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Kind, TJsonRequest::First);
    EXPECT_EQ(FClock.Elapsed(), milliseconds(0));
}

TEST_F(JsonNetTest, TheDeclarationFeedbackLeavesTheProgressViewAlone) {
    auto manager = NewJsonManager();
    FJson.SetFeedbackPolls("J062", 1);
    FProgress->Start("申报", 100, "");
    auto info = NewJsonRequest(*manager, "J062", "{}");
    EXPECT_EQ(manager->HttpPost(info.Get()), 0) << ErrorText(*manager);
    EXPECT_EQ(FJson.Received().size(), 3u);
    EXPECT_EQ(FClock.Elapsed(), milliseconds(6000));
    EXPECT_TRUE(FProgress->Positions.empty());
}

TEST_F(JsonNetTest, InitReadiesItsOwnClientAndResetWorksOnTheSharedOne) {
    auto& client = JsonClient();
    auto manager = rtl::MakeRef<TNetManagerJson>();
    ASSERT_EQ(manager->Init(""), 0) << ErrorText(*manager);
    const std::string base = "https://127.0.0.1:" + std::to_string(FServer.Port());
    using TCalls = std::vector<std::string>;
    EXPECT_EQ(client.CallsOf("SetServer"), TCalls{"SetServer " + base});
    EXPECT_EQ(client.CallsOf("SetUseSSL"), TCalls{"SetUseSSL 1"});
    EXPECT_EQ(client.CallsOf("SetExtraHeaders"), TCalls{"SetExtraHeaders TaxId=06\r\nVersion="});
    EXPECT_EQ(client.CallsOf("SetDeleteNetFile"), TCalls{"SetDeleteNetFile 1"});

    const size_t shared = FClient->CallsOf("SetServer").size();
    EXPECT_EQ(manager->ResetClient(), 0);
    ASSERT_EQ(FClient->CallsOf("SetServer").size(), shared + 1);
    EXPECT_EQ(FClient->CallsOf("SetServer").back(), "SetServer " + base + "/dudi/service/sb");
    EXPECT_EQ(client.CallsOf("SetServer").size(), 1u);

    client.FailInitialize = true;
    auto failing = rtl::MakeRef<TNetManagerJson>();
    EXPECT_EQ(failing->Init(""), -1);
    EXPECT_FALSE(ErrorText(*failing).empty());
}

TEST_F(JsonNetTest, LogsOfTheExchangesNeverShowTheToken) {
    auto manager = NewJsonManager();
    FJson.SetFeedbackPolls("J900", 1);
    EXPECT_EQ(manager->HttpPost(NewJsonRequest(*manager, "J900", "{}").Get()), 0);
    // A bad answer that echoes the credentials is not written out.
    FServer.QueueAnswer(TRouteKey::ByAction("J030"),
                        taxsim::TAnswer::Text(200, std::string("token=") + Token));
    EXPECT_EQ(manager->HttpPost(NewJsonRequest(*manager, "J030", "{}").Get()), -1);
    EXPECT_EQ(ErrorText(*manager), "局端返回信息有误。");
    EXPECT_TRUE(Logged("局端返回信息有误:"));

    EXPECT_EQ(AllLogText().find(Token), npos);
    const std::string clientLogs = AllFilesText(ClientDir() / "log");
    EXPECT_NE(clientLogs.find("/dudi/service/synfk"), npos);
    EXPECT_EQ(clientLogs.find(Token), npos);
}

TEST_F(JsonNetTest, TheSimulatorRefusesUnknownSerialsAndBodiesThatAreNoObject) {
    auto manager = NewJsonManager();
    auto& client = JsonClient();
    const std::string base = client.GetBaseUrl();
    std::string answer;
    ASSERT_TRUE(client.PostStream(base + "/dudi/service/synfk", R"({"yblsh":"nope"})", answer, 0));
    EXPECT_NE(answer.find(taxsim::TJsonProtocol::UnknownSerialCode), npos);
    ASSERT_TRUE(client.PostStream(base + "/dudi/service/J030", "[1]", answer, 0));
    EXPECT_NE(answer.find(taxsim::TJsonProtocol::BadRequestCode), npos);
}

TEST_F(JsonNetTest, TheRootMakesEachJsonManagerAndClientOnce) {
    auto root = GetGlobalVars();
    EXPECT_EQ(root->GetNetManagerJson().Get(), root->GetNetManagerJson().Get());
    EXPECT_EQ(root->GetNetManagerSxfw().Get(), root->GetNetManagerSxfw().Get());
    EXPECT_NE(root->GetNetManagerJson().Get(), root->GetNetManagerSxfw().Get());
    auto json = root->GetNetHttpClient();
    auto sxfw = root->GetSxfwHttpClient();
    EXPECT_EQ(json.Get(), root->GetNetHttpClient().Get());
    EXPECT_EQ(sxfw.Get(), root->GetSxfwHttpClient().Get());
    EXPECT_NE(json.Get(), sxfw.Get());
    EXPECT_NE(json.Get(), root->GetHttpClient().Get());
}

// A factory that cannot make HTTP clients of its own.
class JsonNetRootTest : public JsonNetTest {
protected:
    JsonNetRootTest() : JsonNetTest(false) {}
    rtl::Ref<dbgate::IDBService> FDBService = dbgate::MakeDBService();
};

TEST_F(JsonNetRootTest, ClientsThatCannotBeMadeSaySoAndStartUpGoesOn) {
    auto root = GetGlobalVars();
    EXPECT_EQ(RaisedText([&] { root->GetNetHttpClient(); }), "创建网络通信接口失败！");
    EXPECT_EQ(RaisedText([&] { root->GetSxfwHttpClient(); }), "创建税险服务平台网络通信接口失败！");

    FInstall.CreateDatabase();
    FPlatform->Connections[TGlobalVars::MainConnectionName] =
        FDBService->OpenSQLite("Host", FInstall.DatabaseFile().string());
    ASSERT_EQ(root->Init("STARTTYPE=0;"), 0) << root->GetErrorInfo()->GetErrorMsg();
    EXPECT_TRUE(root->IsInited());
    EXPECT_EQ(root->GetErrorInfo()->GetErrorMsg(), "[TNetManagerJson.Init]创建网络通信接口失败！");
}

}  // namespace
}  // namespace framework::nettest
