/*
 * Checks how TTaxServer chooses and records its answers, by posting to a real server on the
 * loopback address. Tests register handlers by action or path, then compare the text that Post
 * returns. For one route a guard comes first, and pending polls come before queued answers and
 * these before the handler. Effects, the observer and replay are checked on the same routes.
 */
#include "taxsim/TaxServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "svclib/HttpClient.h"

namespace taxsim {
namespace {

// Posts with the service library's client, trusting the test certificate.
class TaxServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start()) << server.LastError();
        client->SetCAFile(TestCertFile());
    }

    // Posts `body` to `path` with ACTION_CODE `action` (none when empty); the answer's body, or
    // "status N" when the answer is not a success.
    std::string Post(const std::string& path, const std::string& action,
                     const std::string& body = "{}") {
        client->SetServer(0, server.BaseUrl() + path, server.Port(), 5, 0, 0);
        auto request = client->GetRequestParams();
        // The parameters belong to the shared client, so without this an ACTION_CODE from an
        // earlier post could remain when action is empty.
        request->Clear();
        if (!action.empty()) request->SetValue("ACTION_CODE", action);
        auto response = client->GetResponseParams();
        request->SetBody(body);
        if (!client->PostRequest(request.Get(), response.Get(), 0)) {
            return "status " + std::to_string(client->GetLastErrorCode());
        }
        return response->GetBody();
    }

    TTaxServer server;
    rtl::Ref<svclib::THttpClient> client = rtl::MakeRef<svclib::THttpClient>();
};

// The text is captured by value, since the handler runs long after this call has returned.
THandler Says(std::string text) {
    return [text](const TRequest&) { return TAnswer::Json(text); };
}

TEST_F(TaxServerTest, StartsOnAFreeLoopbackPortAndStopsTwice) {
    EXPECT_GT(server.Port(), 0);
    EXPECT_EQ(server.BaseUrl(), "https://127.0.0.1:" + std::to_string(server.Port()));
    server.Stop();
    server.Stop();
    // Only the prefix is compared, because the code of a failed connection does not matter here.
    EXPECT_EQ(Post("/a", "").rfind("status ", 0), 0u);
}

TEST_F(TaxServerTest, AMissingCertificateIsReported) {
    TServerOptions options;
    options.CertFile = "/nonexistent/cert.pem";
    // A server of its own, as the fixture's is already running with the default options.
    TTaxServer broken(options);
    EXPECT_FALSE(broken.Start());
    EXPECT_NE(broken.LastError().find("/nonexistent/cert.pem"), std::string::npos);
}

TEST_F(TaxServerTest, TheActionRoutesComeBeforeThePathRoutes) {
    // The path route is registered first and still loses to the action, so the order of
    // registration does not decide.
    server.Handle(TRouteKey::ByPath("/sb"), Says("path"));
    server.Handle(TRouteKey::ByAction("6012"), Says("6012"));
    struct Case {
        std::string Path, Action, Expected;
    } cases[] = {
        {"/sb", "6012", "6012"},    {"/sb", "6022", "path"},          {"/sb", "", "path"},
        {"/other", "6012", "6012"}, {"/other", "6022", "status 404"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Post(c.Path, c.Action), c.Expected) << c.Path << " " << c.Action;
    }
}

TEST_F(TaxServerTest, PendingPollsThenQueuedAnswersThenTheHandler) {
    const TRouteKey key = TRouteKey::ByAction("6012");
    server.Handle(key, Says("handler"));
    server.QueueAnswer(key, TAnswer::Json("first"));
    server.QueueAnswer(key, TAnswer::Json("second"));
    // Set after the queue was filled, yet served before it. Six posts give two pending answers,
    // the two queued ones in their order, then the handler's text as often as it is asked.
    server.SetPendingPolls(key, 2, TAnswer::Json("pending"));
    EXPECT_EQ(server.PendingPolls(key), 2);

    for (const char* expected : {"pending", "pending", "first", "second", "handler", "handler"}) {
        EXPECT_EQ(Post("/sb", "6012"), expected);
    }
    EXPECT_EQ(server.PendingPolls(key), 0);
    // A key that was never registered reads as zero.
    EXPECT_EQ(server.PendingPolls(TRouteKey::ByAction("unknown")), 0);
}

TEST_F(TaxServerTest, RecordsEveryRequestAndTheFinderMayReadTheBody) {
    // The finder's result stands in place of the ACTION_CODE header: both posts send 6012, but the
    // first is routed as J062 and the second, with an empty result, has no action at all.
    server.SetActionFinder([](const TRequest& request) {
        return request.Body.find("\"J062\"") != std::string::npos ? "J062" : "";
    });
    server.Handle(TRouteKey::ByAction("J062"), Says("json action"));
    EXPECT_EQ(Post("/json", "6012", R"({"code":"J062"})"), "json action");
    EXPECT_EQ(Post("/json", "6012", R"({"code":"J001"})"), "status 404");

    auto requests = server.Requests();
    // The request answered with 404 is recorded as well.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Action, "J062");
    EXPECT_EQ(requests[0].Path, "/json");
    // The header was sent as ACTION_CODE, so the lookup ignores case.
    EXPECT_EQ(requests[0].Header("action_code"), "6012");
    EXPECT_EQ(requests[1].Action, "");
    server.ClearRequests();
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(TaxServerTest, AHandlerThatThrowsAnswers500) {
    // The return type must be spelled out: a body that only throws would be deduced as void and
    // not fit a handler.
    server.Handle(TRouteKey::ByPath("/boom"),
                  [](const TRequest&) -> TAnswer { throw std::runtime_error("boom"); });
    EXPECT_EQ(Post("/boom", ""), "status 500");
}

// A handler says what it does to the server's state; a request is judged by the handler that
// would answer it.
TEST_F(TaxServerTest, HandlersSayWhatTheyChange) {
    server.Handle(TRouteKey::ByAction("6029"), Says("changed"), TEffect::Changes);
    server.Handle(TRouteKey::ByAction("J118"), Says("token"), TEffect::Session);
    server.Handle(TRouteKey::ByPath("/read"), Says("read"), TEffect::Reads);
    server.Handle(TRouteKey::ByPath("/loose"), Says("loose"));
    server.QueueAnswer(TRouteKey::ByAction("J999"), TAnswer::Json("queued"));
    const auto handlers = server.Handlers();
    // The queued answer for J999 does not count as a handler.
    EXPECT_EQ(handlers.size(), 4u);
    auto request = [](std::string action, std::string path) {
        TRequest r;
        r.Action = std::move(action);
        r.Path = std::move(path);
        return r;
    };
    // An action's handler is judged before the path's, so J118 on "/read" is Session. J999 has
    // only a queued answer, so the path's handler decides, and with none on "/x" the effect is
    // Undeclared, as it is for a handler registered without one.
    const struct {
        TRequest Request;
        TEffect Effect;
    } cases[] = {
        {request("6029", "/any"), TEffect::Changes},  {request("J118", "/read"), TEffect::Session},
        {request("", "/read"), TEffect::Reads},       {request("J999", "/read"), TEffect::Reads},
        {request("", "/loose"), TEffect::Undeclared}, {request("J999", "/x"), TEffect::Undeclared},
    };
    for (const auto& c : cases)
        EXPECT_EQ(server.EffectOf(c.Request), c.Effect) << c.Request.Action << c.Request.Path;
}

// A guard turns a request away before anything else answers it; the observer never hears of it
// and a replay passes it by.
TEST_F(TaxServerTest, AGuardTurnsAwayWhatItRefusesAndReplayPassesIt) {
    const TRouteKey key = TRouteKey::ByAction("6012");
    server.Handle(key, Says("taken"), TEffect::Changes);
    server.Guard(key, [](const TRequest& r) -> std::optional<TAnswer> {
        // An empty optional lets the request go on to the handler; an answer ends it here.
        if (r.Body == "ok") return std::nullopt;
        return TAnswer::Json("refused");
    });
    std::vector<std::string> observed;
    server.SetAnsweredObserver(
        [&](const TRequest& r, int) { observed.push_back(r.Body); });
    EXPECT_EQ(Post("/sb", "6012", "bad"), "refused");
    EXPECT_EQ(Post("/sb", "6012", "ok"), "taken");
    EXPECT_EQ(observed, std::vector<std::string>{"ok"});
    TRequest replayed;
    replayed.Action = "6012";
    replayed.Body = "bad";
    EXPECT_EQ(server.Replay(replayed).Body, "taken");
    // Both posts are recorded, the refused one included, while the replay adds nothing.
    EXPECT_EQ(server.RequestCount(), 2u);
}

}  // namespace
}  // namespace taxsim
