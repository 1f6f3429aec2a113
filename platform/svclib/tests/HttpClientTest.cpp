/*
 * Drives THttpClient against servers run inside the test process and checks both ends of each
 * exchange. Request parameters go out as encoded headers with a file as the body; the answer's
 * headers and body come back through the response parameters or a string. The fixture shares one
 * TLS server and one client, set up before each test. Table tests replace the client for each case
 * but keep the server, so an answer it still holds is carried into later cases. Small socket
 * servers supply what the tax server does not: resets, refused tunnels, silence and endless
 * bodies.
 */
#include "svclib/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "rtl/Text.h"
#include "svclib/IServiceFactory.h"
#include "svclib/ServiceHost.h"
#include "taxsim/SilentListener.h"
#include "taxsim/StreamingServer.h"
#include "taxsim/TaxServer.h"
#include "winapi/TempDir.h"

namespace svclib {
namespace {

using taxsim::TAnswer;
using taxsim::TRequest;
using taxsim::TRouteKey;

// Reads in binary so that bytes such as NUL compare unchanged. A file that cannot be opened gives
// an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path WriteTempFile(const std::string& content) {
    auto path = winapi::NewTempFile("body", ".dat");
    // The stream is a temporary: it is closed at the end of this statement, so the content is on
    // disk before the path is handed to a client.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// The positions of `names` in the header list; each must be present once.
std::vector<size_t> Positions(const TRequest& request, const std::vector<std::string>& names) {
    std::vector<size_t> positions;
    auto all = request.HeaderNames();
    for (const auto& name : names) {
        // Names are compared with their exact case. An absent name fails the test but does not end
        // it: its position becomes the size of the list, and the remaining names are still looked
        // up.
        auto it = std::find(all.begin(), all.end(), name);
        EXPECT_NE(it, all.end()) << name;
        EXPECT_EQ(std::count(all.begin(), all.end(), name), 1) << name;
        positions.push_back(static_cast<size_t>(it - all.begin()));
    }
    return positions;
}

// --- the parameter sets and the header value codec

TEST(HttpParamsTest, ValuesKeepTheirFirstPlaceAndTheFileNamesItself) {
    auto params = rtl::MakeRef<THttpParams>();
    params->SetValue("HAS_BODY", "1");
    params->SetValue("ACTION_CODE", "6012");
    params->SetFile("DATA", "/tmp/work/Request_6012.dat");
    // The name differs from the first one only in case, so it must replace that value. The count
    // stays 3, not 4, and index 0 keeps both its place and its first spelling.
    params->SetValue("has_body", "0");

    ASSERT_EQ(params->GetCount(), 3);
    EXPECT_EQ(params->GetName(0), "HAS_BODY");
    EXPECT_EQ(params->GetName(2), "DATA");
    EXPECT_EQ(params->GetName(3), "");
    EXPECT_EQ(params->GetValue("HAS_BODY"), "0");
    // A file entry holds two things: its value, sent as a header, is the bare file name, while the
    // full path is kept apart for reading the body.
    EXPECT_EQ(params->GetValue("data"), "Request_6012.dat");
    EXPECT_EQ(params->GetFilePath(), "/tmp/work/Request_6012.dat");
    EXPECT_EQ(params->GetValue("ABSENT"), "");

    // An empty path takes the whole DATA entry away, so the count falls from 3 to 2 instead of
    // leaving an entry with an empty value.
    params->SetFile("DATA", "");
    EXPECT_EQ(params->GetCount(), 2);
    EXPECT_EQ(params->GetFilePath(), "");

    // The length is given because the text holds a NUL; built from the literal alone it would end
    // after "a".
    params->SetBody(std::string("a\0b", 3));
    auto file = winapi::NewTempFile("answer", ".dat");
    ASSERT_TRUE(params->SaveToFile(file.string()));
    EXPECT_EQ(ReadFile(file), std::string("a\0b", 3));
    // The parent of this path is a regular file, so it cannot be opened for writing; the failure
    // comes back as false, not as an exception.
    EXPECT_FALSE(params->SaveToFile((file / "below-a-file").string()));

    params->Clear();
    EXPECT_EQ(params->GetCount(), 0);
    EXPECT_EQ(params->GetBody(), "");
}

TEST(HeaderValueTest, EncodesEveryByteOutsidePrintableAsciiAndThePercent) {
    // Each pair is checked in both directions. Encoding works on UTF-8 bytes, so the three bytes
    // of one Chinese character become three escapes. Encoding CR and LF keeps a value from
    // starting a header line of its own, and encoding the percent sign keeps "100%" from being
    // misread when decoded.
    struct Case {
        std::string Plain, Wire;
    } cases[] = {
        {"", ""},
        {"6012", "6012"},
        {"2024-01-31 12:00:00", "2024-01-31%2012:00:00"},
        {"a=1;reqsource=Nolwex;", "a=1;reqsource=Nolwex;"},
        {"100%", "100%25"},
        {" x ", "%20x%20"},
        {"line\r\nInjected: yes", "line%0D%0AInjected:%20yes"},
        {"单位", "%E5%8D%95%E4%BD%8D"},
        {std::string("\0\x7f", 2), "%00%7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeHeaderValue(c.Plain), c.Wire) << c.Plain;
        EXPECT_EQ(DecodeHeaderValue(c.Wire), c.Plain) << c.Wire;
    }
    // A stray percent is kept as it is.
    EXPECT_EQ(DecodeHeaderValue("%zz%4"), "%zz%4");
    // Decoding takes lower-case hex digits too, although the encoder writes upper-case ones.
    EXPECT_EQ(DecodeHeaderValue("%e5%8d%95"), "单");
}

TEST(HttpClientSettingsTest, BaseUrlTakesTheSchemeFromTheSslSettingAndAddsAMissingPort) {
    struct Case {
        std::string Address;
        int32_t Port;
        bool UseSSL;
        std::string Expected;
    } cases[] = {
        {"", 443, true, ""},
        {" 10.1.2.3 ", 8443, true, "https://10.1.2.3:8443"},
        {"10.1.2.3", 80, false, "http://10.1.2.3:80"},
        {"https://tax.example:9443/dudi/service", 9443, false,
         "https://tax.example:9443/dudi/service"},
        {"https://tax.example/dudi/service", 9443, false, "https://tax.example:9443/dudi/service"},
        {"http://[::1]:81", 82, true, "http://[::1]:81"},
        {"http://user@tax.example", 0, true, "http://user@tax.example"},
    };
    for (const auto& c : cases) {
        auto client = rtl::MakeRef<THttpClient>();
        client->SetUseSSL(c.UseSSL);
        client->SetServer(0, c.Address, c.Port, 30, 0, 0);
        EXPECT_EQ(client->GetBaseUrl(), c.Expected) << c.Address;
    }
}

TEST(HttpClientSettingsTest, ResetReportsWhetherARequestCanBeTried) {
    auto client = rtl::MakeRef<THttpClient>();
    // Initialize succeeds with no server set; it is Reset that reports the missing address.
    EXPECT_TRUE(client->Initialize(false));
    client->Reset();
    EXPECT_EQ(client->GetLastErrorCode(), hceNoServer);
    EXPECT_EQ(client->GetLastErrorText(), "未设置服务器地址。");

    client->SetServer(0, "ftp://127.0.0.1", 21, 30, 0, 0);
    client->Reset();
    EXPECT_EQ(client->GetLastErrorCode(), hceBadAddress);

    // The address is now acceptable, so the next check, the CA file, is the one that fails. Each
    // step mends the fault before it, and each Reset must replace the code of the last one.
    client->SetServer(0, "https://127.0.0.1:1", 1, 30, 0, 0);
    client->SetCAFile("/nonexistent/ca.pem");
    client->Reset();
    EXPECT_EQ(client->GetLastErrorCode(), hceCAFile);

    // Success here needs no listener: the address names port 1, and Reset still reports no error,
    // so it judges the settings and not whether the server can be reached.
    client->SetCAFile(taxsim::TestCertFile());
    client->Reset();
    EXPECT_EQ(client->GetLastErrorCode(), 0);
    EXPECT_EQ(client->GetLastErrorText(), "");
}

TEST(HttpClientSettingsTest, LogPathIsReportedWithSlashesAndATrailingSlash) {
    auto client = rtl::MakeRef<THttpClient>();
    client->SetLogPath("/data\\Logs\\NetworkInteraction\\202401\\6012");
    EXPECT_EQ(client->GetLogPath(), "/data/Logs/NetworkInteraction/202401/6012/");
    client->SetLogPath("");
    EXPECT_EQ(client->GetLogPath(), "");
}

// --- exchanges with the local tax server over HTTPS

// Accepts connections on loopback and resets each once the client has spoken.
class TResettingServer {
public:
    TResettingServer() {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system for a free one.
        // getsockname then reads the chosen port back, before the constructor returns and Port is
        // used.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&addr), &len);
        FPort = ntohs(addr.sin_port);
        listen(FSocket, 4);
        FThread = std::thread([this] {
            for (;;) {
                const int peer = accept(FSocket, nullptr, nullptr);
                if (peer < 0) return;
                pollfd wait{peer, POLLIN, 0};
                // Waits up to 5 seconds for the client's first bytes. Closing straight after
                // accept could break the connection before the TLS handshake had begun, and the
                // client might then report another failure than the one tested.
                poll(&wait, 1, 5000);
                // Closing with unread data and no linger sends a reset.
                linger reset{1, 0};
                setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                close(peer);
            }
        });
    }
    ~TResettingServer() {
        // On Linux the shutdown wakes the thread blocked in accept, which then fails and ends the
        // loop. The join comes last because it would wait forever on a thread still in accept.
        shutdown(FSocket, SHUT_RDWR);
        close(FSocket);
        FThread.join();
    }
    int Port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
    std::thread FThread;
};

// Members are public: the failure cases below reach them from lambdas.
class HttpClientTest : public ::testing::Test {
public:
    void SetUp() override {
        // The server must run first, since its address and port are known only after it has
        // started. The client then trusts the server's test certificate, which gives the working
        // state that the failure cases depart from.
        ASSERT_TRUE(server.Start()) << server.LastError();
        client->SetCAFile(taxsim::TestCertFile());
        client->SetServer(0, server.BaseUrl() + "/dudi/service/sb", server.Port(), 10, 0, 0);
        ASSERT_TRUE(client->Initialize(false));
    }

    std::string Url(const std::string& path) { return server.BaseUrl() + path; }

    taxsim::TTaxServer server;
    rtl::Ref<THttpClient> client = rtl::MakeRef<THttpClient>();
    // Empty until a case needs it. It is a member so that the server outlives the lambda that
    // creates it and is still there when the post is made.
    std::unique_ptr<TResettingServer> resetter;
};

TEST_F(HttpClientTest, PostRequestSendsTheValuesInOrderAndTheFileAndReadsTheAnswer) {
    const char rawAnswer[] = "PK\x03\x04\0\x01 answer";
    // The size comes from the array, less its closing NUL, because the bytes hold a NUL of their
    // own at which a plain C string would stop.
    const std::string answerBody(rawAnswer, sizeof rawAnswer - 1);
    server.Handle(TRouteKey::ByAction("6012"), [&](const TRequest&) {
        TAnswer answer;
        answer.SetHeader("ACTION_CODE", "6012").SetHeader("HAS_BODY", "1");
        answer.SetHeader("ZYXX", "申报成功 100%").SetHeader("DATA", "Response_6012.dat");
        answer.Body = answerBody;
        return answer;
    });
    const std::string requestBody("zip\0bytes", 9);
    auto file = WriteTempFile(requestBody);
    // Two extra header lines in the form name=value. The second has an empty value and must still
    // be sent as a header.
    client->SetExtraHeaders("TaxId=06\r\nVersion=");

    auto request = client->GetRequestParams();
    auto response = client->GetResponseParams();
    request->SetValue("HAS_BODY", "1");
    request->SetValue("ACTION_CODE", "6012");
    request->SetValue("CREATE_DATE", "2024-01-31 12:00:00");
    // Blanks at the ends and a percent sign are what a raw header value would lose or confuse. The
    // check further down expects the value unchanged once the server has decoded it.
    request->SetValue("SBMM", " p@ss%word ");
    request->SetValue("RESERVE", "");
    request->SetValue("NSRMC", "示例单位");
    request->SetFile("DATA", file.string());
    request->SetValue("ZIPFILENAME", "a.zip");
    ASSERT_TRUE(client->PostRequest(request.Get(), response.Get(), 0))
        << client->GetLastErrorText();
    EXPECT_EQ(client->GetLastErrorCode(), 0);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const TRequest& sent = requests[0];
    EXPECT_EQ(sent.Method, "POST");
    EXPECT_EQ(sent.Path, "/dudi/service/sb");
    EXPECT_EQ(sent.Body, requestBody);
    EXPECT_EQ(sent.Header("Content-Type"), "application/octet-stream");
    // Request values must come in the order they were set, with the file's name in its place among
    // them, and the extra headers after them. Sorted positions allow other headers in between.
    auto positions = Positions(sent, {"HAS_BODY", "ACTION_CODE", "CREATE_DATE", "SBMM", "RESERVE",
                                      "NSRMC", "DATA", "ZIPFILENAME", "TaxId", "Version"});
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(sent.Header("CREATE_DATE"), "2024-01-31 12:00:00");
    EXPECT_EQ(sent.Header("SBMM"), " p@ss%word ");
    EXPECT_EQ(sent.Header("NSRMC"), "示例单位");
    EXPECT_EQ(sent.Header("DATA"), file.filename().string());
    EXPECT_EQ(sent.Header("TaxId"), "06");
    EXPECT_TRUE(sent.HasHeader("RESERVE"));
    // Header gives an empty text both for an empty value and for an absent header, so presence is
    // checked apart. libcurl drops a custom header written as a name and a colon with nothing
    // behind it, so an empty one needs a form of its own.
    EXPECT_TRUE(sent.HasHeader("Version"));
    EXPECT_EQ(sent.Header("Version"), "");
    EXPECT_FALSE(sent.HasHeader("Expect"));

    EXPECT_EQ(response->GetValue("ACTION_CODE"), "6012");
    EXPECT_EQ(response->GetValue("zyxx"), "申报成功 100%");
    EXPECT_EQ(response->GetValue("DATA"), "Response_6012.dat");
    EXPECT_EQ(response->GetValue("IS_CRYPT"), "");
    auto saved = winapi::NewTempFile("answer", ".dat");
    ASSERT_TRUE(response->SaveToFile(saved.string()));
    EXPECT_EQ(ReadFile(saved), answerBody);
    EXPECT_TRUE(std::filesystem::exists(file)) << "files are kept unless deletion is on";
}

TEST_F(HttpClientTest, PostStreamAndPostDataSendJsonToTheGivenAddress) {
    server.Handle(TRouteKey::ByPath("/dudi/service/J062"), [](const TRequest& request) {
        return TAnswer::Json(R"({"type":"SUCCESS","echo":)" + request.Body + "}");
    });
    const std::string body = R"({"yblsh":"A1","xm":"张三"})";
    // The old content shows that the answer replaces the string and is not appended to it.
    std::string answer = "stale";
    ASSERT_TRUE(client->PostStream(Url("/dudi/service/J062"), body, answer, 0))
        << client->GetLastErrorText();
    EXPECT_EQ(answer, R"({"type":"SUCCESS","echo":)" + body + "}");
    ASSERT_TRUE(client->PostData(Url("/dudi/service/J062"), "{}", answer));
    EXPECT_EQ(answer, R"({"type":"SUCCESS","echo":{}})");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Body, body);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(requests[1].Body, "{}");
}

// A cancel set by another thread ends a stalled exchange while the server still holds its
// answer, keeps nothing of it, and fails every later exchange at once until the flag goes.
TEST_F(HttpClientTest, TheCancelFlagEndsAStalledExchangeAndTheNextOnesUntilItIsRemoved) {
    const auto key = TRouteKey::ByPath("/dudi/service/J133");
    server.Handle(key, [](const TRequest&) { return TAnswer::Json(R"({"type":"SUCCESS"})"); });
    // Thirty seconds is far longer than the cancel needs, so an exchange that simply waited for
    // its answer would end with the stall over and fail the check on HeldAnswers below.
    server.StallAnswers(key, 1, std::chrono::seconds(30));
    std::atomic<bool> cancel{false};
    client->SetCancelFlag(&cancel);
    // The flag is raised only once the server holds an answer, which means that the request has
    // arrived. The cancel therefore hits the wait for the answer and not the connecting.
    std::thread canceller([&] {
        while (server.HeldAnswers() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel = true;
    });
    std::string answer = "stale";
    const bool posted = client->PostStream(Url("/dudi/service/J133"), "{}", answer, 0);
    canceller.join();
    EXPECT_FALSE(posted);
    EXPECT_EQ(client->GetLastErrorCode(), svclib::hceCancelled);
    EXPECT_EQ(client->GetLastErrorText(), "网络通信已取消。");
    EXPECT_EQ(answer, "");
    // Ended before the stall did.
    EXPECT_EQ(server.HeldAnswers(), 1);

    auto request = client->GetRequestParams();
    auto response = client->GetResponseParams();
    request->SetBody("x");
    EXPECT_FALSE(client->PostRequest(request.Get(), response.Get(), 0));
    EXPECT_EQ(client->GetLastErrorCode(), svclib::hceCancelled);
    // Still one: the PostRequest under the raised flag failed without reaching the server.
    EXPECT_EQ(server.RequestCount(), 1u);

    // The flag is a local variable and the client a fixture member that outlives it, so the
    // pointer has to be taken back before the test returns.
    client->SetCancelFlag(nullptr);
    ASSERT_TRUE(client->PostStream(Url("/dudi/service/J133"), "{}", answer, 0))
        << client->GetLastErrorText();
    EXPECT_EQ(answer, R"({"type":"SUCCESS"})");
}

TEST_F(HttpClientTest, AnAnswerThatIsNotASuccessFailsWithItsStatusAndKeepsItsBody) {
    // A queued answer serves one request. The success queued further down is therefore what the
    // second post receives.
    server.QueueAnswer(TRouteKey::ByPath("/x"), TAnswer::Text(503, "busy"));
    std::string answer;
    EXPECT_FALSE(client->PostStream(Url("/x"), "{}", answer, 0));
    EXPECT_EQ(client->GetLastErrorCode(), 503);
    EXPECT_EQ(client->GetLastErrorText(), "服务器返回错误状态：503");
    EXPECT_EQ(answer, "busy");

    // The next success clears the error.
    server.QueueAnswer(TRouteKey::ByPath("/x"), TAnswer::Json("{}"));
    EXPECT_TRUE(client->PostStream(Url("/x"), "{}", answer, 0));
    EXPECT_EQ(client->GetLastErrorCode(), 0);
    EXPECT_EQ(client->GetLastErrorText(), "");
}

// The time-out runs on the client's clock, which here stands still until the server holds the
// request and then shows the time it is given: past the time-out, the exchange ends as timed out
// while the server still holds the answer it would send (a client on the real clock would get
// that answer after the minute's stall); short of it, the answer is waited for.
TEST_F(HttpClientTest, AnExchangeTimesOutWhenItsClockShowsTheTimeOutPassed) {
    using namespace std::chrono_literals;
    // The client's time-out is set to 120 seconds. With 119 shown it is not yet reached and the
    // answer, held for 100 ms of real time, is taken; with 120 shown it counts as passed, so the
    // limit itself is already too late.
    struct Case {
        std::chrono::seconds Shown;
        std::chrono::milliseconds Stall;
        bool Posted;
    } cases[] = {
        {119s, 100ms, true},
        {120s, 60s, false},
    };
    const auto key = TRouteKey::ByPath("/slow");
    server.Handle(key, [](const TRequest&) { return TAnswer::Json(R"({"type":"SUCCESS"})"); });
    // The short stall comes first on purpose. Its answer has been released by the time the second
    // case starts, so the clock shows zero again when the new deadline is set; the other way
    // round, a 60-second stall would still be held.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shown.count());
        client = rtl::MakeRef<THttpClient>();
        client->SetCAFile(taxsim::TestCertFile());
        client->SetServer(0, server.BaseUrl(), server.Port(), 120, 0, 0);
        const std::chrono::steady_clock::time_point start{};
        // The clock is tied to the server's state and not to real time: it stays at the start
        // until an answer is held, then jumps to the time of the case. The deadline is thus set at
        // zero however slow the machine is.
        client->SetClock([&] { return start + (server.HeldAnswers() > 0 ? c.Shown : 0s); });
        server.StallAnswers(key, 1, c.Stall);
        std::string answer;
        EXPECT_EQ(client->PostStream(Url("/slow"), "{}", answer, 0), c.Posted)
            << client->GetLastErrorText();
        if (c.Posted) {
            EXPECT_EQ(answer, R"({"type":"SUCCESS"})");
            continue;
        }
        EXPECT_EQ(client->GetLastErrorCode(), CURLE_OPERATION_TIMEDOUT);
        // The connection was made: it is the answer that did not come.
        EXPECT_EQ(client->GetLastErrorText(), "网络通信失败：服务器应答超时");
        EXPECT_EQ(answer, "");
        // Ended before the stall did.
        EXPECT_EQ(server.HeldAnswers(), 1);
    }
}

// Each case changes the client or the server from the working set-up of the fixture and posts
// once; the post must fail with the code given.
TEST_F(HttpClientTest, FailuresOfTrustTimeSizeAndPlaceAreReportedWithTheirCodes) {
    // Arrange runs after a new client has been given the test CA file, so a case states only what
    // it changes. The address it returns is posted to once.
    struct Case {
        const char* Name;
        std::function<std::string(HttpClientTest&)> Arrange;  // gives the address
        int32_t Code;
        // The text a clerk reads; empty where the code says enough.
        const char* Text = "";
    } cases[] = {
        {"certificate not trusted without the CA file",
         [](HttpClientTest& t) {
             // Without a CA file the system's certificates decide, and the test authority is not
             // expected among them.
             t.client->SetCAFile("");
             return t.Url("/a");
         },
         CURLE_PEER_FAILED_VERIFICATION, "网络通信失败：服务器证书不受信任"},
        {"certificate of another key",
         [](HttpClientTest& t) {
             // This file can be read, unlike the missing one below, but it does not vouch for the
             // server's key. The failure therefore comes from the handshake and not from the check
             // of the setting.
             t.client->SetCAFile(taxsim::StrangerCertFile());
             return t.Url("/a");
         },
         CURLE_PEER_FAILED_VERIFICATION, "网络通信失败：服务器证书不受信任"},
        {"host name not in the certificate",
         [](HttpClientTest& t) {
             // The same server under another name: the connection succeeds and the chain is
             // trusted, and the name alone makes the check fail.
             return "https://localhost:" + std::to_string(t.server.Port()) + "/a";
         },
         CURLE_PEER_FAILED_VERIFICATION},
        {"CA file missing",
         [](HttpClientTest& t) {
             t.client->SetCAFile("/nonexistent/ca.pem");
             return t.Url("/a");
         },
         hceCAFile},
        {"answer with a length over the bound",
         [](HttpClientTest& t) {
             // The answer states a length of 5000 against a bound of 1000, so it can be refused
             // from its headers.
             t.client->SetMaxAnswerSize(1000);
             t.server.QueueAnswer(TRouteKey::ByPath("/big"), TAnswer::Json(std::string(5000, 'x')));
             return t.Url("/big");
         },
         hceAnswerTooLarge},
        {"chunked answer over the bound",
         [](HttpClientTest& t) {
             // A chunked answer states no length, so the bound can be noticed only by counting
             // what arrives: 300000 bytes against 100000.
             t.client->SetMaxAnswerSize(100000);
             TAnswer big = TAnswer::Json(std::string(300000, 'x'));
             big.Chunked = true;
             t.server.QueueAnswer(TRouteKey::ByPath("/big"), big);
             return t.Url("/big");
         },
         hceAnswerTooLarge},
        {"answer of 100 MiB, more than any request of the client needs, with the default bound",
         [](HttpClientTest& t) {
             // 100 shifted left by 20 is 104,857,600 bytes. No bound is set in this case, so the
             // one the client starts with has to refuse it.
             TAnswer big = TAnswer::Json(std::string(size_t{100} << 20, 'x'));
             big.Chunked = true;
             t.server.QueueAnswer(TRouteKey::ByPath("/big"), big);
             return t.Url("/big");
         },
         hceAnswerTooLarge, "服务器返回的数据超过上限。"},
        {"redirect to another host",
         [](HttpClientTest& t) {
             // "localhost" leads to the same machine and port, yet it counts as another host: the
             // names are compared, not the addresses they resolve to.
             TAnswer moved = TAnswer::Text(302, "");
             moved.Headers.emplace_back(
                 "Location", "https://localhost:" + std::to_string(t.server.Port()) + "/b");
             t.server.QueueAnswer(TRouteKey::ByPath("/a"), moved);
             return t.Url("/a");
         },
         hceRedirect},
        {"redirect to plain HTTP on the same host",
         [](HttpClientTest& t) {
             // A 307 asks for the same body to be sent again. Following it here would send in the
             // clear what was posted over TLS, so the change of scheme alone must stop it.
             TAnswer moved = TAnswer::Text(307, "");
             moved.Headers.emplace_back(
                 "Location", "http://127.0.0.1:" + std::to_string(t.server.Port()) + "/b");
             t.server.QueueAnswer(TRouteKey::ByPath("/a"), moved);
             return t.Url("/a");
         },
         hceRedirect},
        {"redirect loop",
         [](HttpClientTest& t) {
             // A standing handler, not a queued answer, because the address must redirect again
             // each time it is asked. The client has to end the chain by itself.
             t.server.Handle(TRouteKey::ByPath("/loop"), [](const TRequest&) {
                 TAnswer moved = TAnswer::Text(307, "");
                 moved.Headers.emplace_back("Location", "/loop");
                 return moved;
             });
             return t.Url("/loop");
         },
         hceRedirect},
        {"not an http address", [](HttpClientTest&) { return std::string("ftp://127.0.0.1/a"); },
         hceBadAddress},
        {"nothing listening", [](HttpClientTest&) { return std::string("https://127.0.0.1:1/a"); },
         CURLE_COULDNT_CONNECT, "网络通信失败：无法连接服务器"},
        {"connection reset during the handshake",
         [](HttpClientTest& t) {
             // Kept in the fixture, since the post happens after this lambda has returned.
             t.resetter = std::make_unique<TResettingServer>();
             return "https://127.0.0.1:" + std::to_string(t.resetter->Port()) + "/a";
         },
         CURLE_SSL_CONNECT_ERROR, "网络通信失败：连接被服务器重置"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        client = rtl::MakeRef<THttpClient>();
        client->SetCAFile(taxsim::TestCertFile());
        std::string address = c.Arrange(*this);
        std::string answer;
        EXPECT_FALSE(client->PostStream(address, "{}", answer, 0));
        EXPECT_EQ(client->GetLastErrorCode(), c.Code) << client->GetLastErrorText();
        EXPECT_FALSE(client->GetLastErrorText().empty());
        // Tests the first character, so an empty text skips the comparison and leaves only the
        // earlier check that some text is given.
        if (*c.Text) EXPECT_EQ(client->GetLastErrorText(), c.Text);
    }
}

// Whether a failed request may have reached the server decides whether its sender may count
// it as unsent: only a failure before any byte of it went out may say no. Each case posts once
// from a client with the fixture's trust and the clock standing still unless it says otherwise.
TEST_F(HttpClientTest, AFailureSaysWhetherTheRequestMayHaveReachedTheServer) {
    using namespace std::chrono_literals;
    struct Case {
        const char* Name;
        // Gives the address; may change the client, the server or the cancel flag.
        std::function<std::string(HttpClientTest&)> Arrange;
        bool Posted;
        bool MayHaveArrived;
    };
    // The flag, the servers and the thread are declared before the table because its lambdas hold
    // references to them and are called from the loop below.
    std::atomic<bool> cancel{false};
    const std::chrono::steady_clock::time_point start{};
    // The clock shows the time-out passed from its second reading on: the first sets the
    // deadline.
    auto jumpingClock = [start, readings = std::make_shared<int>(0)] {
        return start + (++*readings > 1 ? 1h : 0s);
    };
    taxsim::TSilentListener silent;
    ASSERT_GT(silent.Port(), 0);
    std::unique_ptr<taxsim::TStreamingServer> streaming;
    std::thread canceller;
    const Case cases[] = {
        {"answered", [](HttpClientTest& t) { return t.Url("/ok"); }, true, true},
        {"answered with an error status",
         [](HttpClientTest& t) {
             t.server.QueueAnswer(TRouteKey::ByPath("/a"), TAnswer::Text(500, "boom"));
             return t.Url("/a");
         },
         false, true},
        {"read whole, then the answer stalls past the time-out",
         [start](HttpClientTest& t) {
             // An answer stalled by another case may still be held, so the clock jumps only when
             // the number rises above the one seen here. Testing for more than zero could make it
             // jump before this request was read.
             const int held = t.server.HeldAnswers();
             t.server.StallAnswers(TRouteKey::ByPath("/ok"), 1, 60s);
             t.client->SetClock(
                 [&t, start, held] { return start + (t.server.HeldAnswers() > held ? 1h : 0s); });
             return t.Url("/ok");
         },
         false, true},
        {"read whole, then reset",
         [](HttpClientTest& t) {
             TAnswer reset;
             reset.Reset = true;
             t.server.QueueAnswer(TRouteKey::ByPath("/a"), reset);
             return t.Url("/a");
         },
         false, true},
        {"read whole, then the answer is cut short",
         [](HttpClientTest& t) {
             TAnswer cut = TAnswer::Json(std::string(4000, 'x'));
             // The client has the start of an answer here, which proves arrival, but the post must
             // still fail because the body is incomplete.
             cut.Truncated = true;
             t.server.QueueAnswer(TRouteKey::ByPath("/a"), cut);
             return t.Url("/a");
         },
         false, true},
        {"answered with what is no HTTP",
         [&streaming](HttpClientTest&) {
             taxsim::TStreamingServer::TBody body;
             body.Head = "\x16\x03garbage that is no answer\r\n\r\n";
             body.Framing = taxsim::TStreamingServer::TFraming::Close;
             body.Bare = true;
             // The pointer lives outside the table, so the server keeps running after this lambda
             // has returned its address.
             streaming = std::make_unique<taxsim::TStreamingServer>(body);
             EXPECT_TRUE(streaming->Start());
             return streaming->BaseUrl() + "/a";
         },
         false, true},
        {"cancelled while the server holds the answer",
         [&](HttpClientTest& t) {
             // The stall of an earlier case may still hold its answer.
             const int held = t.server.HeldAnswers();
             t.server.StallAnswers(TRouteKey::ByPath("/ok"), 1, 60s);
             t.client->SetCancelFlag(&cancel);
             // Waits for the held count to rise before cancelling, so the request has certainly
             // been read and the expected result is "may have arrived". The handshake case further
             // down cancels after a fixed delay instead.
             canceller = std::thread([&t, &cancel, held] {
                 while (t.server.HeldAnswers() <= held) std::this_thread::sleep_for(5ms);
                 cancel = true;
             });
             return t.Url("/ok");
         },
         false, true},
        {"nothing listening", [](HttpClientTest&) { return std::string("https://127.0.0.1:1/a"); },
         false, false},
        {"certificate not trusted",
         [](HttpClientTest& t) {
             // The client refuses the certificate during the handshake, so no byte of the HTTP
             // request has gone out, although a connection was made.
             t.client->SetCAFile(taxsim::StrangerCertFile());
             return t.Url("/ok");
         },
         false, false},
        {"reset during the handshake",
         [](HttpClientTest& t) {
             t.resetter = std::make_unique<TResettingServer>();
             return "https://127.0.0.1:" + std::to_string(t.resetter->Port()) + "/a";
         },
         false, false},
        {"time-out during the handshake",
         [&](HttpClientTest& t) {
             t.client->SetClock(jumpingClock);
             return silent.BaseUrl() + "/a";
         },
         false, false},
        {"cancelled during the handshake",
         [&](HttpClientTest& t) {
             t.client->SetCancelFlag(&cancel);
             canceller = std::thread([&cancel] {
                 // The silent listener never answers the handshake, so there is no event to wait
                 // for. A short delay lets the post begin, and the flag then ends it while it is
                 // still in the handshake.
                 std::this_thread::sleep_for(100ms);
                 cancel = true;
             });
             return silent.BaseUrl() + "/a";
         },
         false, false},
        {"cancelled before",
         [&cancel](HttpClientTest& t) {
             // Raised here and not in the declaration, because the loop lowers the flag before
             // each case.
             cancel = true;
             t.client->SetCancelFlag(&cancel);
             return t.Url("/ok");
         },
         false, false},
        {"not an http address", [](HttpClientTest&) { return std::string("ftp://127.0.0.1/a"); },
         false, false},
    };
    // A standing handler, since "/ok" serves several cases and also the follow-up post made after
    // each of them.
    server.Handle(TRouteKey::ByPath("/ok"), [](const TRequest&) { return TAnswer::Json("{}"); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Lowered before Arrange, which may raise it or start the thread that does.
        cancel = false;
        client = rtl::MakeRef<THttpClient>();
        client->SetCAFile(taxsim::TestCertFile());
        client->SetServer(0, server.BaseUrl(), server.Port(), 60, 0, 0);
        const std::string address = c.Arrange(*this);
        std::string answer;
        EXPECT_EQ(client->PostStream(address, "{\"a\":1}", answer, 0), c.Posted)
            << client->GetLastErrorText();
        EXPECT_EQ(client->GetRequestMayHaveArrived(), c.MayHaveArrived)
            << client->GetLastErrorText();
        // Joined before the next round, for two reasons: the thread writes to the shared flag, and
        // assigning a new thread to one that is still joinable ends the process.
        if (canceller.joinable()) canceller.join();
        // The answer to a post is the post's own, whatever the earlier one said.
        client->SetCancelFlag(nullptr);
        // The follow-up post needs a client without the case's disturbances. A clock that has
        // jumped or a flag still raised would make it fail as well, so clock, flag and CA file are
        // all put back.
        client->SetClock({});
        client->SetCAFile(taxsim::TestCertFile());
        EXPECT_TRUE(client->PostStream(Url("/ok"), "{}", answer, 0)) << client->GetLastErrorText();
        EXPECT_TRUE(client->GetRequestMayHaveArrived());
    }

    // A body file that cannot be read stops the request before it goes out.
    auto request = client->GetRequestParams();
    request->SetFile("DATA", "/nonexistent/Request_6012.dat");
    EXPECT_FALSE(client->PostRequest(request.Get(), client->GetResponseParams().Get(), 0));
    // The last follow-up post left this answer at true, so false here shows that the failed
    // attempt set it anew and did not leave the old value standing.
    EXPECT_FALSE(client->GetRequestMayHaveArrived());
}

TEST(NetFailureKindTest, EachFailureIsNamedInWordsAClerkReads) {
    // The libcurl code picks the wording, and the system error number refines it for some codes:
    // CURLE_SSL_CONNECT_ERROR alone is a failed secure connection, but with ECONNRESET it is a
    // reset by the server. A code with no wording of its own gives a general text that carries the
    // number, as code 1 does before a connection exists.
    struct Case {
        int32_t Code;
        long Errno;
        const char* Kind;
        // Tells a failure to connect from one after connecting. The same time-out code is worded
        // as a connection time-out without it and as an answer time-out with it.
        bool Connected = false;
    } cases[] = {
        {CURLE_PEER_FAILED_VERIFICATION, 0, "服务器证书不受信任"},
        {CURLE_SSL_CACERT_BADFILE, 0, "服务器证书不受信任"},
        {CURLE_OPERATION_TIMEDOUT, 0, "连接服务器超时"},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, "无法连接服务器"},
        {CURLE_COULDNT_RESOLVE_HOST, 0, "无法解析服务器地址"},
        {CURLE_COULDNT_RESOLVE_PROXY, 0, "无法解析代理服务器地址"},
        {CURLE_SSL_CONNECT_ERROR, 0, "建立安全连接失败"},
        {CURLE_SSL_CONNECT_ERROR, ECONNRESET, "连接被服务器重置"},
        {CURLE_RECV_ERROR, ECONNRESET, "连接被服务器重置"},
        {CURLE_RECV_ERROR, 0, "网络连接中断"},
        {CURLE_GOT_NOTHING, 0, "服务器未返回数据"},
        // A stale number from an earlier call does not make a certificate a reset.
        {CURLE_PEER_FAILED_VERIFICATION, ECONNRESET, "服务器证书不受信任"},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, "网络通信异常（代码1）"},
        // Once connected, the wait was for the answer, and an unknown protocol is its garbage.
        {CURLE_OPERATION_TIMEDOUT, 0, "服务器应答超时", true},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, "服务器返回的数据无法识别", true},
        {CURLE_WEIRD_SERVER_REPLY, 0, "服务器返回的数据无法识别", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetFailureKind(c.Code, c.Errno, c.Connected), c.Kind)
            << c.Code << " " << c.Errno << " " << c.Connected;
}

// --- the answer's bound holds while the answer arrives

// An answer over the bound is refused as its bytes come in, whether its length is stated, it
// comes in chunks or it ends when the server closes: no more of it is read than the bound and
// what the sockets hold. One within the bound arrives whole in each form.
TEST(HttpClientBoundTest, AnAnswerOverTheBoundIsRefusedWhileItArrives) {
    using TFraming = taxsim::TStreamingServer::TFraming;
    // 1 MiB, or 1,048,576 bytes.
    constexpr int64_t bound = int64_t{1} << 20;
    // Far more than loopback's socket buffers hold, so that an answer read whole tells.
    constexpr uint64_t huge = uint64_t{256} << 20;
    // Room for bytes the server has written but the client has not read, because they lie in
    // socket buffers. A refused answer may have sent less than 1 MiB plus 32 MiB, or 34,603,008
    // bytes, which is still far below the 256 MiB of a whole one.
    constexpr uint64_t slack = uint64_t{32} << 20;
    const struct {
        const char* Name;
        TFraming Framing;
        uint64_t Fill;
    } cases[] = {
        {"stated length", TFraming::Length, huge},
        {"chunks", TFraming::Chunked, huge},
        {"until closed", TFraming::Close, huge},
        {"stated length within the bound", TFraming::Length, 100000},
        {"chunks within the bound", TFraming::Chunked, 100000},
        {"until closed within the bound", TFraming::Close, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The body is the opening JSON text, Fill times the letter x, and the closing text. It is
        // therefore somewhat longer than Fill, and the checks below compare with BodySize.
        taxsim::TStreamingServer server(
            {R"({"type":"SUCCESS","data":")", c.Fill, 'x', R"("})", c.Framing});
        ASSERT_TRUE(server.Start());
        auto client = rtl::MakeRef<THttpClient>();
        client->SetServer(0, server.BaseUrl(), server.Port(), 60, 0, 0);
        client->SetMaxAnswerSize(bound);
        EXPECT_EQ(client->GetMaxAnswerSize(), bound);
        std::string answer;
        const bool taken = client->PostStream(server.BaseUrl() + "/big", "{}", answer, 0);
        // Asked after the post has ended, so that it tells how far the server came. A missing
        // value fails the test at once and is not taken for zero bytes sent.
        const std::optional<uint64_t> sent = server.SentBody();
        ASSERT_TRUE(sent.has_value());
        // Splits the table: a fill of 100000 lies within the bound and must arrive complete in
        // each framing; the huge ones go on to the checks for refusal.
        if (c.Fill < static_cast<uint64_t>(bound)) {
            EXPECT_TRUE(taken) << client->GetLastErrorText();
            EXPECT_EQ(answer.size(), server.BodySize());
            EXPECT_EQ(*sent, server.BodySize());
            continue;
        }
        EXPECT_FALSE(taken);
        EXPECT_EQ(client->GetLastErrorCode(), hceAnswerTooLarge);
        EXPECT_EQ(client->GetLastErrorText(), "服务器返回的数据超过上限。");
        // Part of the answer may have been kept by then, but never more than the bound.
        EXPECT_LE(answer.size(), static_cast<size_t>(bound));
        EXPECT_LT(*sent, bound + slack);
    }
}

// An answer that is no HTTP at all is named as data the client cannot read, not as a fault of
// the network.
TEST(HttpClientGarbageTest, AnAnswerThatIsNoHttpIsToldAsUnreadable) {
    taxsim::TStreamingServer::TBody body;
    body.Head = "\x16\x03garbage that is no answer\r\n\r\n";
    body.Framing = taxsim::TStreamingServer::TFraming::Close;
    body.Bare = true;
    taxsim::TStreamingServer server(body);
    ASSERT_TRUE(server.Start());
    auto client = rtl::MakeRef<THttpClient>();
    client->SetServer(0, server.BaseUrl(), server.Port(), 60, 0, 0);
    std::string answer;
    EXPECT_FALSE(client->PostStream(server.BaseUrl() + "/a", "{}", answer, 0));
    // The text is a fixed opening followed by the wording that NetFailureKind gives for a
    // connection already made; its own test above holds the second half to the same words.
    EXPECT_EQ(client->GetLastErrorText(), "网络通信失败：服务器返回的数据无法识别")
        << client->GetLastErrorCode();
}

// --- trust: a CA file is the only anchor

// An authority of its own for 127.0.0.1, its name unlike the test CA's (a store that finds an
// authority of the same name in the CA file looks no further): the certificate and key as PEM
// files in `folder`, and the OpenSSL name a certificate folder keeps it under.
struct TOutsideAuthority {
    std::filesystem::path Cert, Key;
    // Filled in as the last step, so an empty name tells the caller that something before it
    // failed. The two paths are set from the start and say nothing about success.
    std::string HashedName;
};
TOutsideAuthority MakeOutsideAuthority(const std::filesystem::path& folder) {
    TOutsideAuthority out{folder / "outside.pem", folder / "outside-key.pem", {}};
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) return out;
    // X.509 counts versions from zero, so 2 means version 3, the one that may carry the extensions
    // added below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 74);
    // Valid from an hour ago, which allows for small clock differences, until 30 days from now:
    // 3600 * 24 * 30 is 2,592,000 seconds.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 30);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Outside Root"), -1, -1, 0);
    // Issuer and subject are the same name, and the certificate is later signed with its own key,
    // so it is its own root and serves directly as the server's certificate.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    // No configuration database is needed, because both extension values are written out in full.
    // Subject and issuer in the context are the same certificate.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_subject_alt_name, "IP:127.0.0.1"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // X509_add_ext stores a copy, so the extension made here still has to be freed. The -1
        // appends it at the end.
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes after all fields and extensions are set, since the signature covers them; a
    // later change would make it invalid.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return out;
    std::unique_ptr<BIO, decltype(&BIO_free)> certOut(BIO_new_file(out.Cert.c_str(), "w"),
                                                      BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyOut(BIO_new_file(out.Key.c_str(), "w"), BIO_free);
    if (!certOut || !keyOut || PEM_write_bio_X509(certOut.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1)
        return out;
    char hashed[16];
    // OpenSSL finds an authority in a certificate folder by a file named after the hash of its
    // subject: eight hex digits and ".0" for the first with that hash. That is 10 characters and a
    // closing NUL, which fit in the 16 bytes.
    std::snprintf(hashed, sizeof hashed, "%08lx.0", X509_subject_name_hash(cert.get()));
    out.HashedName = hashed;
    return out;
}

// In a child process with a mount namespace of its own, `store` stands over the system's
// certificate folder; a server of the outside authority (which the store holds) is asked once
// without a CA file and once with the test CA file. Answers a bit set of what went wrong, or
// SkipCode when the namespace cannot be had.
constexpr int SkipCode = 77;
int TrustInOwnStore(const std::filesystem::path& store, const TOutsideAuthority& outside) {
    if (unshare(CLONE_NEWNS) != 0) {
        // Read before the new user namespace exists, because inside it the process shows unmapped
        // ids until the maps are written. A user 1000 gives the line "0 1000 1": root inside
        // stands for that one user outside.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        // The way for a process without the right to make a mount namespace: a user namespace of
        // its own grants that right within it. Linux refuses this to a process with several
        // threads, so it has to come before the server starts any.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return SkipCode;
        auto write = [](const char* file, const std::string& text) { std::ofstream(file) << text; };
        // An ordinary user may write gid_map only after setgroups has been denied, so this line
        // has to stay before the map of groups.
        write("/proc/self/setgroups", "deny");
        write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Nothing mounted here may reach the parent's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return SkipCode;
    if (mount(store.c_str(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) != 0) return SkipCode;

    taxsim::TServerOptions options;
    options.CertFile = outside.Cert.string();
    options.KeyFile = outside.Key.string();
    taxsim::TTaxServer server(options);
    // A value apart from bits 1 and 2, so the parent can tell a server that did not start from a
    // wrong decision about trust.
    if (!server.Start()) return 8;
    // Each call uses a new client, so neither settings nor an open connection from the first post
    // can influence the second. It gives 0 for success and the client's error code otherwise.
    auto post = [&](const std::string& caFile) {
        server.QueueAnswer(TRouteKey::ByPath("/a"), TAnswer::Json("{}"));
        auto client = rtl::MakeRef<THttpClient>();
        client->SetCAFile(caFile);
        std::string answer;
        return client->PostStream(server.BaseUrl() + "/a", "{}", answer, 0)
                   ? 0
                   : client->GetLastErrorCode();
    };
    int wrong = 0;
    // The control for the next check: if the outside authority were not trusted even here, its
    // refusal with the CA file set would prove nothing.
    if (post("") != 0) wrong |= 1;  // the stand-in system store is not in use
    if (post(taxsim::TestCertFile()) != CURLE_PEER_FAILED_VERIFICATION) wrong |= 2;
    return wrong;
}

TEST(HttpClientTrustTest, WithACAFileTheSystemsCertificatesAreNotTrusted) {
    if (!std::filesystem::is_directory("/etc/ssl/certs"))
        GTEST_SKIP() << "no system certificate folder";
    const auto keys = winapi::NewTempFolder("outside");
    winapi::TRemoveGuard keysGuard(keys);
    const TOutsideAuthority outside = MakeOutsideAuthority(keys);
    ASSERT_FALSE(outside.HashedName.empty());
    const auto store = winapi::NewTempFolder("castore");
    winapi::TRemoveGuard guard(store);
    const std::string pem = ReadFile(outside.Cert);
    // The authority is stored both as one bundle and under its hashed name, because libcurl may be
    // built to look in either place.
    std::ofstream(store / "ca-certificates.crt") << pem;
    std::ofstream(store / outside.HashedName) << pem;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that it does not run the exit handlers or flush the output
    // buffers it has inherited from the test program. Its result travels as the exit status.
    if (child == 0) _exit(TrustInOwnStore(store, outside));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const int wrong = WEXITSTATUS(status);
    // Checked before the bits, because 77 is 64 + 8 + 4 + 1 and would otherwise be read as several
    // failures.
    if (wrong == SkipCode) GTEST_SKIP() << "no mount namespace for the test";
    EXPECT_EQ(wrong & 1, 0) << "without a CA file the system's store serves";
    EXPECT_EQ(wrong & 2, 0) << "with a CA file an authority outside it was trusted";
    // Catches what the two named bits do not cover, such as the 8 for a server that did not start.
    EXPECT_EQ(wrong & ~3, 0) << wrong;
}

TEST_F(HttpClientTest, ARedirectOnTheSameServerIsFollowedWithTheSameBody) {
    // Status 307 keeps the method and the body, whereas clients commonly turn a POST into a GET
    // after a 302. The second recorded request must therefore carry the same JSON.
    TAnswer moved = TAnswer::Text(307, "");
    moved.Headers.emplace_back("Location", "/new");
    server.QueueAnswer(TRouteKey::ByPath("/old"), moved);
    server.Handle(TRouteKey::ByPath("/new"), [](const TRequest&) { return TAnswer::Json("ok"); });

    std::string answer;
    ASSERT_TRUE(client->PostStream(Url("/old"), "{\"a\":1}", answer, 0))
        << client->GetLastErrorText();
    EXPECT_EQ(answer, "ok");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Path, "/new");
    EXPECT_EQ(requests[1].Body, "{\"a\":1}");
}

TEST_F(HttpClientTest, TheBodyFileIsDeletedAfterSendingOnlyWhenAsked) {
    server.Handle(TRouteKey::ByPath("/dudi/service/sb"), [](const TRequest&) { return TAnswer(); });
    // A new file is written in each round, since the second round removes its own. The setting is
    // changed on the same client and must take effect at the next post.
    for (bool deleteFiles : {false, true}) {
        SCOPED_TRACE(deleteFiles);
        client->SetDeleteNetFile(deleteFiles);
        auto file = WriteTempFile("body");
        auto request = client->GetRequestParams();
        request->SetFile("DATA", file.string());
        ASSERT_TRUE(client->PostRequest(request.Get(), client->GetResponseParams().Get(), 0));
        EXPECT_EQ(std::filesystem::exists(file), !deleteFiles);
    }
}

TEST_F(HttpClientTest, AMissingBodyFileFailsBeforeAnythingIsSent) {
    auto request = client->GetRequestParams();
    request->SetValue("ACTION_CODE", "6012");
    request->SetFile("DATA", "/nonexistent/Request_6012.dat");
    EXPECT_FALSE(client->PostRequest(request.Get(), client->GetResponseParams().Get(), 0));
    EXPECT_EQ(client->GetLastErrorCode(), hceFile);
    // No request has been counted, so the file is opened before anything goes to the server and
    // not while the body is being sent.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, TheLogTellsWhereEachRequestWentButNoValue) {
    server.Handle(TRouteKey::ByPath("/dudi/service/sb"), [](const TRequest&) { return TAnswer(); });
    auto folder = winapi::NewTempFolder("logs");
    client->SetLogPath(folder.string());
    client->SetCurrentSerial("SERIAL-1");
    auto request = client->GetRequestParams();
    request->SetValue("SBMM", "secret-password");
    ASSERT_TRUE(client->PostRequest(request.Get(), client->GetResponseParams().Get(), 0));
    std::string answer;
    // This path has neither a handler nor a queued answer, so the server gives 404. The query
    // carries a marked value, and the log may name the path but must leave the query out.
    EXPECT_FALSE(client->PostStream(Url("/missing?token=secret-token"), "{}", answer, 0));

    std::string log = ReadFile(folder / "HttpClient.log");
    EXPECT_NE(log.find("[SERIAL-1] POST https://127.0.0.1:" + std::to_string(server.Port()) +
                       "/dudi/service/sb -> 200"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("/missing -> error 404"), std::string::npos) << log;
    // One search covers both the header value and the query, since each was given a text that
    // contains this word.
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

TEST_F(HttpClientTest, PlainHttpIsUsedWhenTheServerHasNoTls) {
    taxsim::TServerOptions options;
    options.Tls = false;
    taxsim::TTaxServer plain(options);
    ASSERT_TRUE(plain.Start()) << plain.LastError();
    plain.Handle(TRouteKey::ByPath("/"), [](const TRequest&) { return TAnswer::Json("plain"); });
    client->SetUseSSL(false);
    client->SetServer(0, "127.0.0.1", plain.Port(), 5, 0, 0);
    std::string answer;
    ASSERT_TRUE(client->PostStream(client->GetBaseUrl() + "/", "{}", answer, 0))
        << client->GetLastErrorText();
    EXPECT_EQ(answer, "plain");
}

// A proxy on loopback that records the head of the first request and refuses the tunnel.
class TRefusingProxy {
public:
    TRefusingProxy() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // Port is set only when all three calls have succeeded, so 0 tells the test that the proxy
        // is not usable.
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
            ::listen(FSocket, 1) == 0 &&
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            Port = ntohs(addr.sin_port);
        }
        // Started in the constructor's body, when all members exist, including FHead, which is
        // declared after the thread and written by it.
        FThread = std::thread([this] { Serve(); });
    }
    ~TRefusingProxy() {
        // The thread uses the listening socket, so it has to end before that socket is closed. Its
        // waits have time limits, so the join does not hang when no client comes.
        Join();
        ::close(FSocket);
    }
    // The head it saw; waits until it has answered (3 s at most).
    std::string Head() {
        // Joining also makes FHead readable without a lock, because the thread that writes it has
        // ended.
        Join();
        return FHead;
    }

    int Port = 0;

private:
    void Join() {
        if (FThread.joinable()) FThread.join();
    }
    void Serve() {
        pollfd wait{FSocket, POLLIN, 0};
        // Three seconds without a client end the thread and leave the head empty.
        if (::poll(&wait, 1, 3000) <= 0) return;
        int peer = ::accept(FSocket, nullptr, nullptr);
        if (peer < 0) return;
        timeval timeout{3, 0};
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[4096];
        // A head may arrive in several pieces, so reading goes on until the blank line that ends
        // it, a closed connection, a time-out, or 64 KiB.
        while (FHead.find("\r\n\r\n") == std::string::npos && FHead.size() < 65536) {
            ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            FHead.append(buffer, static_cast<size_t>(n));
        }
        const char refusal[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
        ::send(peer, refusal, sizeof refusal - 1, MSG_NOSIGNAL);
        ::close(peer);
    }

    int FSocket = -1;
    std::thread FThread;
    std::string FHead;
};

TEST_F(HttpClientTest, TheProxySettingSendsTheRequestThroughTheProxyAndAnEmptyHostTurnsItOff) {
    TRefusingProxy proxy;
    ASSERT_GT(proxy.Port, 0);
    client->SetProxy(0, "127.0.0.1", proxy.Port, 5, "user", "secret");
    std::string answer;
    EXPECT_FALSE(client->PostStream(Url("/a"), "{}", answer, 0));
    std::string head = proxy.Head();
    // Searching backwards from position 0 can match only at the beginning, so this tests that the
    // head starts with the CONNECT line. An HTTPS address is reached through a tunnel, so the
    // proxy sees the host and port but not the path.
    EXPECT_EQ(head.rfind("CONNECT 127.0.0.1:" + std::to_string(server.Port()) + " HTTP/1.1\r\n", 0),
              0u)
        << head;
    // Basic credentials are the Base64 form of the user name, a colon and the password, as handed
    // to SetProxy above.
    EXPECT_NE(head.find("Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos)
        << head;
    // A refused tunnel must not make the client turn to the server directly.
    EXPECT_EQ(server.RequestCount(), 0u);

    server.QueueAnswer(TRouteKey::ByPath("/a"), TAnswer::Json("direct"));
    client->SetProxy(0, "", 0, 0, "", "");
    ASSERT_TRUE(client->PostStream(Url("/a"), "{}", answer, 0)) << client->GetLastErrorText();
    EXPECT_EQ(answer, "direct");
}

// The client as the service library hands it out, with the factory's shared parameters.
TEST_F(HttpClientTest, TheFactoryCreatesTheClientAndItSendsTheSharedParameters) {
    TServiceHost& host = TServiceHost::Instance();
    std::string error;
    ASSERT_TRUE(host.Start("UlvKHD", winapi::NewTempFolder("install"), error)) << error;
    // Stops the host also when an assertion leaves the test early. It is declared before the
    // factory and the references, so it is destroyed after them and they are released while the
    // host still runs.
    struct TStop {
        ~TStop() { TServiceHost::Instance().Stop(); }
    } stop;
    auto factory = host.Factory();
    rtl::Ref<rtl::IInterface> created;
    ASSERT_TRUE(factory->CreateNamedService(IHttpClient::IID.ToString(), IHttpClient::IID, created,
                                            "Default"))
        << factory->GetLastError();
    // The factory hands out a plain interface, so the HTTP client is queried from it before use.
    auto shared = rtl::Query<IHttpClient>(created);
    ASSERT_TRUE(shared);

    // The shared values are picked to collide: ACTION_CODE with the request's own value, VERSION
    // with the extra header Version in another case, Content-Length with a header that frames the
    // message, and a name with blanks that is not valid in HTTP.
    auto params = factory->GetParams();
    params->Add("DJXH", "10011");
    params->Add("nsrmc", "示例单位");
    params->Add("VERSION", "2.0.1");
    params->Add("ACTION_CODE", "shared");
    params->Add("Content-Length", "999");
    params->Add("not a name", "x");

    server.Handle(TRouteKey::ByPath("/dudi/service/sb"), [](const TRequest&) { return TAnswer(); });
    shared->SetCAFile(taxsim::TestCertFile());
    shared->SetServer(0, server.BaseUrl() + "/dudi/service/sb", server.Port(), 10, 0, 0);
    shared->SetExtraHeaders("TaxId=06\nVersion=");
    auto request = shared->GetRequestParams();
    request->SetValue("ACTION_CODE", "6012");
    ASSERT_TRUE(shared->PostRequest(request.Get(), shared->GetResponseParams().Get(), 0))
        << shared->GetLastErrorText();

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const TRequest& sent = requests[0];
    // Expected order: the request's values, then the shared ones as they were added, then the
    // extra header that collides with nothing.
    auto positions = Positions(sent, {"ACTION_CODE", "DJXH", "nsrmc", "VERSION", "TaxId"});
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(sent.Header("ACTION_CODE"), "6012");
    EXPECT_EQ(sent.Header("nsrmc"), "示例单位");
    // One header of each name: the request's value over the shared one, the shared one over
    // the extra line; names that frame the message are never taken from the parameters.
    auto names = sent.HeaderNames();
    auto count = [&](std::string_view name) {
        // Header names are equal whatever their case, so VERSION and Version count as one.
        // Positions compares exactly and would not notice the second.
        return std::count_if(names.begin(), names.end(),
                             [&](const std::string& n) { return rtl::SameText(n, name); });
    };
    EXPECT_EQ(count("version"), 1);
    EXPECT_EQ(sent.Header("Version"), "2.0.1");
    EXPECT_EQ(count("content-length"), 1);
    // The request has no body, so the true length is 0. The 999 from the shared parameters would
    // make the server wait for bytes that never come.
    EXPECT_EQ(sent.Header("Content-Length"), "0");
    EXPECT_EQ(count("not a name"), 0);
}

}  // namespace
}  // namespace svclib
