// File-based exchanges with the local tax server over HTTPS on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NetTestEnv.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "rtl/Text.h"
#include "taxsim/SilentListener.h"

namespace framework::nettest {
namespace {

using taxsim::TFileAnswer;
using taxsim::TFileProtocol;
using taxsim::TFiles;

class NetExchangeTest : public NetTest {
protected:
    void SetUp() override {
        FManager = NewManager();
        ASSERT_EQ(FManager->Init(""), 0) << FManager->GetErrorInfo()->GetErrorMsg();
    }

    // Sends and answers the result with the error record's text.
    std::pair<int32_t, std::string> Post(INetInfo& info) {
        const int32_t result = FManager->HttpPost(&info);
        return {result, FManager->GetErrorInfo()->GetErrorMsg()};
    }
    // Sends and requires success.
    void PostOk(INetInfo& info) {
        const auto [result, text] = Post(info);
        ASSERT_EQ(result, 0) << text;
    }
    std::vector<taxsim::TRequest> Requests() const { return FServer.Requests(); }
    // The request files of the files left in the work folder whose names begin with `prefix`.
    int WorkFilesStartingWith(std::string_view prefix) const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(WorkDir())) {
            n += entry.path().filename().string().rfind(prefix, 0) == 0;
        }
        return n;
    }

    rtl::Ref<TNetManager> FManager;
};

// The second one lies in a folder of the archive; the answer list names files without folder.
const TFiles BusinessFiles = {{"fk1.xml", "<FK>反馈一</FK>"}, {"sub/fk2.xml", "<FK>二</FK>"}};
const TFiles AnsweredFiles = {{"fk1.xml", "<FK>反馈一</FK>"}, {"fk2.xml", "<FK>二</FK>"}};

TEST_F(NetExchangeTest, ASynchronousRequestIsEncryptedZippedAndAnsweredWithItsFiles) {
    TFileAnswer answer;
    answer.Files = BusinessFiles;
    answer.CryptType = "0011";
    FProtocol.SetAnswer("6022", answer);
    const TFiles sent = {{"a.xml", "<a>申报</a>"}, {"b.xml", "<b/>"}};
    auto info = NewRequest(*FManager, "6022", sent);
    info->GetRequestHead()->SetWYSBH("W123");

    ASSERT_NO_FATAL_FAILURE(PostOk(*info));
    auto received = FProtocol.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Error, "");
    EXPECT_EQ(received[0].Value("IS_CRYPT"), "1");
    EXPECT_EQ(received[0].Files, sent);
    EXPECT_EQ(AnswerFiles(*info), AnsweredFiles);
    auto head = info->GetResponseHead();
    EXPECT_EQ(head->GetACTION_CODE(), "6022");
    EXPECT_EQ(head->GetSENDER(), AgentCode);
    EXPECT_EQ(head->GetWYSBH(), "W123");
    EXPECT_EQ(head->GetSJJMFS(), "0011");
    // The bodies of both sides are gone; the unpacked answer stays for the caller.
    EXPECT_EQ(WorkFilesStartingWith("Request_"), 0);
    EXPECT_EQ(WorkFilesStartingWith("Response_"), 0);
    // The client's log of the exchange lies in the request's log folder.
    const std::string month = GetGlobalVars()->GetSystemBusinessInfo()->GetSDYF();
    EXPECT_TRUE(fs::is_regular_file(ClientDir() / "log/NetworkInteraction" / month / AgentCode /
                                    "6022" / "HttpClient.log"));
}

TEST_F(NetExchangeTest, TheHeaderValuesGoOutInTheirOrder) {
    AddActions("[7101]\nYBFK=2\n");
    FProtocol.Attach(FServer, "7101");
    auto info = NewRequest(*FManager, "7101");
    auto head = info->GetRequestHead();
    head->SetZFPCH("Z1");
    head->SetTAG("a=1");
    head->SetZIPFILENAME("W123.zip");
    ASSERT_NO_FATAL_FAILURE(PostOk(*info));

    const std::vector<std::string> protocol = {
        "HAS_BODY", "IS_CRYPT", "SJJMFS",      "IS_COMPRESS", "ACTION_CODE",  "SENDER",
        "XJHZBZ",   "ZZDJXH",   "CREATE_DATE", "CPBM",        "RESERVE",      "SBMM",
        "NEWSBMM",  "WYSBH",    "ZYXX",        "RESUME",      "RESUME_BEGIN", "SBPCH",
        "SWJGDM",   "DZBSZHH",  "CAXLH",       "ZFPCH",       "TAG",          "DJXHHZBZ",
        "YBFK",     "YBLSH",    "VERSION",     "token",       "DATA",         "ZIPFILENAME",
        "TaxId"};
    std::vector<std::string> sent;
    for (const auto& name : Requests().at(0).HeaderNames()) {
        if (std::find(protocol.begin(), protocol.end(), name) != protocol.end()) {
            sent.push_back(name);
        }
    }
    // SBPCH and CAXLH are empty and stay out.
    std::vector<std::string> expected = protocol;
    std::erase(expected, "SBPCH");
    std::erase(expected, "CAXLH");
    EXPECT_EQ(sent, expected);

    const auto request = Requests().at(0);
    EXPECT_EQ(request.Header("SJJMFS"), "0004");
    EXPECT_EQ(request.Header("YBFK"), "N");
    EXPECT_EQ(request.Header("YBLSH"), head->GetYBLSH());
    EXPECT_EQ(request.Header("TAG"), "a=1;reqsource=Nolwex;");
    EXPECT_EQ(request.Header("ZIPFILENAME"), "W123.zip");
    EXPECT_EQ(request.Header("TaxId"), "06");
    EXPECT_TRUE(request.Header("DATA").rfind("Request_7101_", 0) == 0);
}

TEST_F(NetExchangeTest, TheTagAlwaysCarriesTheRequestSource) {
    struct Case {
        const char* Tag;
        const char* Sent;
    } cases[] = {
        {"", "reqsource=Nolwex;"},
        {"a=1", "a=1;reqsource=Nolwex;"},
        {"a=1;", "a=1;reqsource=Nolwex;"},
        {"reqsource=X", "reqsource=X;"},
    };
    for (const auto& c : cases) {
        FServer.ClearRequests();
        auto info = NewRequest(*FManager, "6022");
        info->GetRequestHead()->SetTAG(c.Tag);
        ASSERT_EQ(Post(*info).first, 0) << c.Tag;
        EXPECT_EQ(Requests().at(0).Header("TAG"), c.Sent) << c.Tag;
    }
}

TEST_F(NetExchangeTest, WithoutBodyTheLastBodyIsNotSentAgain) {
    ASSERT_EQ(Post(*NewRequest(*FManager, "6022")).first, 0);
    auto info = NewRequest(*FManager, "6028", {});
    info->GetRequestHead()->SetZIPFILENAME("none.zip");
    ASSERT_NO_FATAL_FAILURE(PostOk(*info));
    const auto request = Requests().at(1);
    EXPECT_EQ(request.Header("HAS_BODY"), "0");
    EXPECT_FALSE(request.HasHeader("DATA"));
    EXPECT_EQ(request.Header("ZIPFILENAME"), "none.zip");
    EXPECT_EQ(request.Body, "");
}

TEST_F(NetExchangeTest, ARequestCarriesNoValueOfAnEarlierOne) {
    AddActions("[7101]\nYBFK=2\n");
    FProtocol.Attach(FServer, "7101");
    auto first = NewRequest(*FManager, "7101");
    first->GetRequestHead()->SetSBPCH("P1");
    first->GetRequestHead()->SetZFPCH("Z1");
    ASSERT_NO_FATAL_FAILURE(PostOk(*first));
    ASSERT_EQ(Requests().at(0).Header("SBPCH"), "P1");
    ASSERT_TRUE(Requests().at(0).HasHeader("YBFK"));

    ASSERT_NO_FATAL_FAILURE(PostOk(*NewRequest(*FManager, "6022")));
    const auto second = Requests().back();
    EXPECT_EQ(second.Header("ACTION_CODE"), "6022");
    for (const char* name : {"SBPCH", "ZFPCH", "YBFK", "YBLSH"})
        EXPECT_FALSE(second.HasHeader(name)) << name;
}

TEST_F(NetExchangeTest, WithoutCompressionExactlyOneFileIsSent) {
    AddActions("[7301]\nIsCompress=0\n");
    auto two = NewRequest(*FManager, "7301", {{"a.xml", "1"}, {"b.xml", "2"}});
    EXPECT_EQ(Post(*two), std::make_pair(-1, std::string("系统异常，请求报文必须进行压缩！")));
    auto none = NewRequest(*FManager, "7301", {});
    EXPECT_EQ(Post(*none).first, -1);
    EXPECT_EQ(FServer.RequestCount(), 0u);

    FProtocol.Attach(FServer, "7301");
    auto one = NewRequest(*FManager, "7301", {{"only.xml", "<x>一</x>"}});
    ASSERT_NO_FATAL_FAILURE(PostOk(*one));
    const auto received = FProtocol.Received().at(0);
    EXPECT_EQ(received.Value("IS_COMPRESS"), "0");
    ASSERT_EQ(received.Files.size(), 1u);
    EXPECT_EQ(received.Files[0].second, "<x>一</x>");
}

TEST_F(NetExchangeTest, AFeedbackRequestIsSentPlainOrWithTheFileCipherUnderForceCrypt) {
    AddActions("[7302]\nYBFK=3\n");
    FProtocol.Attach(FServer, "7302");
    auto params = FScope.Factory().GetParams();
    // Plain; the request's own option; the flag in the shared list.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const bool force = mode != 0;
        if (mode == 2) params->Add("Force_Crypt", "");
        auto info = NewRequest(*FManager, "7302");
        info->SetForceCrypt(mode == 1);
        info->GetRequestHead()->SetYBLSH("SERIAL1");
        ASSERT_NO_FATAL_FAILURE(PostOk(*info));
        const auto received = FProtocol.Received().back();
        EXPECT_EQ(received.Error, "") << force;
        EXPECT_EQ(received.Value("IS_CRYPT"), "0") << force;
        EXPECT_EQ(received.Value("YBFK"), "Y");
        EXPECT_EQ(received.Value("YBLSH"), "SERIAL1");
        EXPECT_EQ(received.Value("SJJMFS"), "0004");
        EXPECT_EQ(received.Files, (TFiles{{"a.xml", "<a>申报</a>"}})) << force;
        const std::string body = Requests().back().Body;
        EXPECT_EQ(body.rfind("ULVE", 0) == 0, force) << "file cipher";
    }
}

TEST_F(NetExchangeTest, AnAsynchronousRequestIsAnsweredAfterTheConfiguredPolls) {
    TFileAnswer final;
    final.Files = BusinessFiles;
    FProtocol.SetAnswer("6012", final);
    FProtocol.SetFeedbackPolls("6012", 1);
    auto info = NewRequest(*FManager, "6012");
    ASSERT_NO_FATAL_FAILURE(PostOk(*info));

    // Taken, one pending poll five seconds later, the answer five seconds after that.
    std::vector<std::string> modes;
    for (const auto& r : FProtocol.Received()) modes.push_back(r.Feedback);
    EXPECT_EQ(modes, (std::vector<std::string>{"N", "Y", "Y"}));
    for (const auto& r : FProtocol.Received())
        EXPECT_EQ(r.Serial, info->GetRequestHead()->GetYBLSH());
    EXPECT_EQ(FClock.Elapsed(), std::chrono::seconds(10));
    EXPECT_EQ(AnswerFiles(*info), AnsweredFiles);
}

TEST_F(NetExchangeTest, PollsEndWithTheLastAnswerWhenTheFeedbackStaysPending) {
    FProtocol.SetFeedbackPolls("6012", 5);
    auto info = NewRequest(*FManager, "6012");
    const auto [result, text] = Post(*info);
    EXPECT_EQ(result, 1000);
    EXPECT_EQ(text, std::string("局端服务器处理结果如下：\r\n[1000]") + TFileProtocol::PendingText);
    // YBQQCS 3 as shipped: the first request and two polls.
    EXPECT_EQ(FProtocol.Received().size(), 3u);
    EXPECT_EQ(FClock.Elapsed(), std::chrono::seconds(10));
}

// The server took the declaration with its first answer; whatever then befalls the polls, the
// caller must learn that it was sent, never that it was not.
TEST_F(NetExchangeTest, ATakenRequestWhosePollsFailIsReportedAsSentWithoutItsAnswer) {
    using taxsim::TAnswer;
    const auto failPolls = [&](TAnswer fault) {
        FServer.Guard(taxsim::TRouteKey::ByAction("6012"),
                      [fault](const taxsim::TRequest& r) -> std::optional<TAnswer> {
                          if (r.Header("YBFK") != "Y") return std::nullopt;
                          return fault;
                      });
    };
    TAnswer stall = TAnswer::Text(200, "");
    stall.Delay = std::chrono::seconds(5);
    TAnswer reset;
    reset.Reset = true;
    struct Case {
        const char* Name;
        std::function<void()> Break;
        const char* Reason;
    } cases[] = {
        {"stall",
         [&] {
             FPlatform->HttpServer.Timeout = 1;
             failPolls(stall);
         },
         "服务器应答超时"},
        {"reset", [&] { failPolls(reset); }, "网络通信失败"},
        {"server error", [&] { failPolls(TAnswer::Text(500, "boom")); }, "发送请求失败"},
        {"final code",
         [&] { failPolls(FProtocol.BuildAnswer(TFileAnswer::Error("9999", "系统繁忙"))); },
         "[9999]系统繁忙"},
        {"cancel between the posts",
         [&] { FProgress->CancelWhen = [&] { return FClock.Pumps > 0; }; }, svclib::CancelledText},
    };
    for (const auto& c : cases) {
        FServer.ClearRequests();
        FClock = {};
        c.Break();
        TFileAnswer final;
        final.Files = BusinessFiles;
        FProtocol.SetAnswer("6012", final);
        auto info = NewRequest(*FManager, "6012");
        const auto [result, text] = Post(*info);
        EXPECT_EQ(result, NetTakenNoAnswer) << c.Name << ": " << text;
        EXPECT_EQ(text.rfind("申报表已送达税务局受理服务器，但未能及时取得申报结果（", 0), 0u)
            << c.Name << ": " << text;
        EXPECT_NE(text.find(c.Reason), std::string::npos) << c.Name << ": " << text;
        EXPECT_NE(text.find("请不要重复申报"), std::string::npos) << c.Name;
        // The first answer's files are not taken for the result.
        EXPECT_EQ(info->GetResponseFiles()->GetCount(), 0) << c.Name;
        EXPECT_EQ(Requests().at(0).Header("YBFK"), "N") << c.Name;
        FServer.Guard(taxsim::TRouteKey::ByAction("6012"), {});
        FProgress->CancelWhen = {};
        FPlatform->HttpServer.Timeout = 10;
    }
}

// The first post of a declaration reached the server, which took it, and its answer was lost:
// the caller must learn that it may have been sent, and no poll follows. A first post that
// failed before any byte of it went out is the only one told as not sent, in the network's
// words.
TEST_F(NetExchangeTest, AFirstRequestThatMayHaveReachedTheServerIsNeverToldAsUnsent) {
    using namespace std::chrono_literals;
    using taxsim::TAnswer;
    std::atomic<bool> taken{false};
    // The server takes the first post as it would, then breaks its answer.
    const auto breakTheAnswer = [&](std::function<void(TAnswer&)> fault) {
        FServer.Guard(taxsim::TRouteKey::ByAction("6012"),
                      [this, &taken, fault](const taxsim::TRequest& r) -> std::optional<TAnswer> {
                          if (r.Header("YBFK") != "N") return std::nullopt;
                          TAnswer answer = FServer.Replay(r);
                          fault(answer);
                          taken = true;
                          return answer;
                      });
    };
    taxsim::TSilentListener silent;
    ASSERT_GT(silent.Port(), 0);
    struct Case {
        const char* Name;
        std::function<void()> Break;
        bool MayHaveArrived;
        const char* Reason;
    } cases[] = {
        {"stall",
         [&] {
             // The client's clock shows its time-out passed once the server holds the answer.
             FClient->SetClock(
                 [&taken] { return std::chrono::steady_clock::time_point{} + (taken ? 1h : 0s); });
             breakTheAnswer([](TAnswer& a) { a.Delay = 60s; });
         },
         true, "网络通信失败：服务器应答超时"},
        {"reset", [&] { breakTheAnswer([](TAnswer& a) { a.Reset = true; }); }, true,
         "网络通信失败："},
        {"cut short",
         [&] {
             breakTheAnswer([](TAnswer& a) {
                 a.Body += std::string(4000, 'x');
                 a.Truncated = true;
             });
         },
         true, "网络通信失败："},
        {"garbage",
         [&] {
             breakTheAnswer([](TAnswer& a) {
                 a = TAnswer::Text(200, "no archive");
                 a.SetHeader("ACTION_CODE", "6012").SetHeader("HAS_BODY", "1");
                 a.SetHeader("IS_COMPRESS", "1");
             });
         },
         true, "系统异常，解压缩失败！"},
        {"server error",
         [&] { breakTheAnswer([](TAnswer& a) { a = TAnswer::Text(500, "boom"); }); }, true,
         "服务器返回错误状态：500"},
        {"cancel once taken",
         [&] {
             FProgress->CancelWhen = [&taken] { return taken.load(); };
             breakTheAnswer([](TAnswer& a) { a.Delay = 60s; });
         },
         true, svclib::CancelledText},
        {"connection refused", [&] { FPlatform->HttpServer.Port = 1; }, false,
         "向税务局受理服务器发送请求失败：网络通信失败：无法连接服务器"},
        {"certificate not trusted", [&] { FClient->SetCAFile(taxsim::StrangerCertFile()); }, false,
         "向税务局受理服务器发送请求失败：网络通信失败：服务器证书不受信任"},
        {"cancel during the handshake",
         [&] {
             FPlatform->HttpServer.Port = silent.Port();
             FProgress->CancelWhen = [] { return true; };
         },
         false, "向税务局受理服务器发送请求失败：网络通信已取消。"},
    };
    const int port = FPlatform->HttpServer.Port;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FServer.ClearRequests();
        FClock = {};
        taken = false;
        const size_t before = FProtocol.Received().size();
        c.Break();
        auto info = NewRequest(*FManager, "6012");
        const auto [result, text] = Post(*info);
        if (c.MayHaveArrived) {
            EXPECT_EQ(result, NetTakenNoAnswer) << text;
            EXPECT_EQ(text.rfind("申报表可能已送达税务局受理服务器，但未能取得应答（", 0), 0u)
                << text;
            EXPECT_NE(text.find(c.Reason), std::string::npos) << text;
            EXPECT_EQ(text.find("发送请求失败"), std::string::npos) << text;
            EXPECT_NE(text.find("请不要重复申报"), std::string::npos) << text;
            EXPECT_EQ(FProtocol.Received().size(), before + 1) << "taken once, no poll";
            EXPECT_EQ(Requests().size(), 1u);
            EXPECT_EQ(info->GetResponseFiles()->GetCount(), 0);
        } else {
            EXPECT_EQ(result, -1) << text;
            EXPECT_EQ(text, c.Reason);
            EXPECT_EQ(FProtocol.Received().size(), before);
        }
        FServer.Guard(taxsim::TRouteKey::ByAction("6012"), {});
        FClient->SetClock({});
        FClient->SetCAFile(taxsim::TestCertFile());
        FProgress->CancelWhen = {};
        FPlatform->HttpServer.Port = port;
    }
}

// The record tells of the last post only: a success after a failure carries no failure text.
TEST_F(NetExchangeTest, APostThatSucceedsAfterAFailedOneSaysNothingOfTheFailure) {
    FServer.QueueAnswer(taxsim::TRouteKey::ByAction("6022"), taxsim::TAnswer::Text(500, "boom"));
    auto failed = NewRequest(*FManager, "6022");
    ASSERT_EQ(Post(*failed).first, -1);
    auto info = NewRequest(*FManager, "6022");
    EXPECT_EQ(Post(*info), std::make_pair(0, std::string()));
}

TEST_F(NetExchangeTest, OneRequestAtMostMeansNoWait) {
    AddActions("[7401]\nYBFK=1\nYBQQCS=1\n");
    FProtocol.Attach(FServer, "7401");
    auto info = NewRequest(*FManager, "7401");
    EXPECT_EQ(Post(*info).first, 0);
    EXPECT_EQ(FServer.RequestCount(), 1u);
    EXPECT_EQ(FClock.Pumps, 0);
}

TEST_F(NetExchangeTest, FinalCodesOfTheFirstRequestEndTheExchange) {
    for (const char* code : {"8001", "9001", "9002", "9999"}) {
        FServer.ClearRequests();
        FProtocol.SetFirstAnswer("6012", TFileAnswer::Error(code, "申报密码错误"));
        auto info = NewRequest(*FManager, "6012");
        const auto [result, text] = Post(*info);
        EXPECT_EQ(result, rtl::StrToInt(code));
        EXPECT_EQ(text, std::string("局端服务器处理结果如下：\r\n[") + code + "]申报密码错误");
        EXPECT_EQ(FServer.RequestCount(), 1u) << code;
        EXPECT_TRUE(Logged(std::string("[TNetManager.HttpPost]第一次请求反馈错误：") + code));
    }
    EXPECT_EQ(FClock.Pumps, 0);
}

TEST_F(NetExchangeTest, TheAnswersHeaderFileDecidesTheResult) {
    auto raw = [](std::string head) {
        TFileAnswer answer;
        answer.WithHead = false;
        answer.Files = {{"SB_HEAD.xml", std::move(head)}, {"fk.xml", "<FK/>"}};
        return answer;
    };
    TFileAnswer noHead;
    noHead.WithHead = false;
    noHead.Files = {{"fk.xml", "<FK/>"}};
    TFileAnswer notZipped = TFileAnswer::Error("", "");
    notZipped.Compress = false;
    const std::string gbkHead = rtl::ToGbk(
        "<?xml version=\"1.0\" encoding=\"GBK\"?><R><GGCW><GGCWDM>9001</GGCWDM>"
        "<GGCWXX>密码错误</GGCWXX></GGCW></R>");
    struct Case {
        const char* Name;
        const char* Action;
        TFileAnswer Answer;
        int32_t Result;
        std::string Text;  // "nothing" when the post leaves no text (the earlier one cleared)
        std::vector<std::string> Files;
    } cases[] = {
        {"no head", "6022", noHead, -1, "当前网络不稳定，请检查网络并稍后重试。", {"fk.xml"}},
        {"no head, declaration",
         "6012",
         noHead,
         0,
         "当前网络不稳定，请检查网络后，点击【获取反馈】按钮，获取申报结果。",
         {"fk.xml"}},
        {"not XML",
         "6022",
         raw("<R>"),
         -1,
         "局端反馈的头文件不合法，不是合法的XML文件！",
         {"SB_HEAD.xml", "fk.xml"}},
        {"no error record", "6022", raw("<R/>"), 0, "nothing", {"SB_HEAD.xml", "fk.xml"}},
        {"no error text",
         "6022",
         raw("<R><GGCW><GGCWDM>1</GGCWDM></GGCW></R>"),
         -1,
         "局端反馈的头文件不合法， 没有错误提示信息！",
         {"SB_HEAD.xml", "fk.xml"}},
        {"empty code",
         "6022",
         raw("<R><GGCW><GGCWDM> </GGCWDM><GGCWXX>x</GGCWXX></GGCW></R>"),
         0,
         "nothing",
         {"fk.xml"}},
        {"code",
         "6022",
         raw("<R><GGCW><GGCWDM>8001</GGCWDM><GGCWXX>x</GGCWXX></GGCW></R>"),
         8001,
         "局端服务器处理结果如下：\r\n[8001]x",
         {"fk.xml"}},
        {"GBK head",
         "6022",
         raw(gbkHead),
         9001,
         "局端服务器处理结果如下：\r\n[9001]密码错误",
         {"fk.xml"}},
        {"code not a number",
         "6022",
         raw("<R><GGCW><GGCWDM>E1</GGCWDM><GGCWXX>x</GGCWXX></GGCW></R>"),
         -1,
         "",
         {}},
        {"not zipped", "6022", notZipped, -1, "当前网络不稳定，请检查网络并稍后重试。", {}},
    };
    for (const auto& c : cases) {
        FProtocol.SetAnswer(c.Action, c.Answer);
        auto info = NewRequest(*FManager, c.Action);
        info->GetRequestHead()->SetYBFK("0");
        info->GetRequestHead()->SetYBLSH("");
        FManager->GetErrorInfo()->SetError(5, "before");
        const auto [result, text] = Post(*info);
        EXPECT_EQ(result, c.Result) << c.Name;
        if (c.Text == "nothing") {
            EXPECT_EQ(text, "") << c.Name;
        } else if (!c.Text.empty()) {
            EXPECT_EQ(text, c.Text) << c.Name;
        } else {
            EXPECT_EQ(text.rfind("[TNetManager.PhraseSBHeadFile]", 0), 0u) << text;
        }
        std::vector<std::string> names;
        if (!c.Text.empty()) {
            for (const auto& [name, content] : AnswerFiles(*info)) names.push_back(name);
            EXPECT_EQ(names, c.Files) << c.Name;
        }
    }
}

TEST_F(NetExchangeTest, AnArchiveEntryLeavingTheFolderIsRefused) {
    const fs::path outside = FInstall.Root() / "abs_x";
    for (const std::string& name :
         {std::string("../x"), std::string("a/../../x"), std::string("..\\x"), outside.string()}) {
        TFileAnswer answer;
        answer.Files = {{"ok.xml", "<ok/>"}, {name, "bad"}};
        FProtocol.SetAnswer("6022", answer);
        auto info = NewRequest(*FManager, "6022");
        EXPECT_EQ(Post(*info), std::make_pair(-1, std::string("系统异常，解压缩失败！"))) << name;
        EXPECT_EQ(info->GetResponseFiles()->GetCount(), 0) << name;
    }
    EXPECT_FALSE(fs::exists(WorkDir() / "x"));
    EXPECT_FALSE(fs::exists(ClientDir() / "x"));
    EXPECT_FALSE(fs::exists(outside));
    // Nothing of the refused archives was unpacked, not even the harmless entry.
    for (const auto& entry : fs::recursive_directory_iterator(WorkDir())) {
        EXPECT_NE(entry.path().filename(), "ok.xml") << entry.path();
    }
}

TEST_F(NetExchangeTest, ARequestThatCannotBePostedFailsWithAText) {
    struct Case {
        const char* Name;
        std::function<void()> Break;
    } cases[] = {
        {"server error",
         [&] {
             FServer.QueueAnswer(taxsim::TRouteKey::ByAction("6022"),
                                 taxsim::TAnswer::Text(500, "boom"));
         }},
        {"server gone", [&] { FServer.Stop(); }},
    };
    for (const auto& c : cases) {
        c.Break();
        FManager->GetErrorInfo()->SetError(0, "");
        auto info = NewRequest(*FManager, "6022");
        const auto [result, text] = Post(*info);
        EXPECT_EQ(result, -1) << c.Name;
        EXPECT_EQ(text.rfind("向税务局受理服务器发送请求失败", 0), 0u) << c.Name << ": " << text;
    }
}

TEST_F(NetExchangeTest, AClientThatCannotBeResetDoesNotConnect) {
    FPlatform->HttpServer.Address = "ftp://127.0.0.1";
    auto info = NewRequest(*FManager, "6022");
    EXPECT_EQ(Post(*info), std::make_pair(-1, std::string("连接税务局受理服务器失败！")));
    EXPECT_EQ(FServer.RequestCount(), 0u);
}

TEST_F(NetExchangeTest, TheDownloadsDigestIsTheMD5OfTheAnswerBody) {
    TFileAnswer answer;
    answer.Files = {{"down.zip", "content"}};
    taxsim::TFileRequest request;
    request.Action = "6032";
    const taxsim::TAnswer wire = FProtocol.BuildAnswer(answer, request);
    FServer.QueueAnswer(taxsim::TRouteKey::ByAction("6032"), wire);
    auto info = NewRequest(*FManager, "6032");
    ASSERT_NO_FATAL_FAILURE(PostOk(*info));
    EXPECT_EQ(info->GetResponseHead()->GetZYXX(), svclib::TBaseFuncs().MD5(wire.Body));
}

TEST_F(NetExchangeTest, FailuresOfTheCertificateLeaveNoBodyBehind) {
    FPlatform->CryptType = "0099";
    auto info = NewRequest(*FManager, "6022");
    EXPECT_EQ(Post(*info).first, -1);
    EXPECT_NE(FManager->GetErrorInfo()->GetErrorMsg(), "");
    EXPECT_EQ(FServer.RequestCount(), 0u);
    EXPECT_EQ(WorkFilesStartingWith("Request_"), 0);
}

TEST_F(NetExchangeTest, AnActionCodeThatIsNoPlainNameIsRefused) {
    auto info = NewRequest(*FManager, "../6022");
    EXPECT_EQ(Post(*info).first, -1);
    EXPECT_EQ(FServer.RequestCount(), 0u);
    EXPECT_FALSE(fs::exists(ClientDir() / "6022"));
}

TEST_F(NetExchangeTest, SecretsNeverReachTheLogs) {
    GetGlobalVars()->GetCAManager()->SetToken("tok-3f9c-secret");
    auto info = NewRequest(*FManager, "6022");
    info->GetRequestHead()->SetSBMM("0a1b2c3d4e5f-secret-md5");
    ASSERT_NO_FATAL_FAILURE(PostOk(*info));
    // They do go to the server.
    EXPECT_EQ(Requests().at(0).Header("token"), "tok-3f9c-secret");
    EXPECT_EQ(Requests().at(0).Header("SBMM"), "0a1b2c3d4e5f-secret-md5");
    std::string logs = AllLogText();
    for (const auto& entry : fs::recursive_directory_iterator(ClientDir() / "log")) {
        if (entry.is_regular_file()) logs += ReadFile(entry.path());
    }
    EXPECT_EQ(logs.find("tok-3f9c-secret"), std::string::npos);
    EXPECT_EQ(logs.find("secret-md5"), std::string::npos);
    EXPECT_EQ(logs.find("-----BEGIN"), std::string::npos) << "no key material";
}

}  // namespace
}  // namespace framework::nettest
