/*
 * Runs the token rule of the account checks end to end: a real HTTP client posts to a started
 * local server whose two guarded actions are replaced by a counting handler. Setup registers the
 * accounts, attaches the checks, registers the handlers and then names the actions that require a
 * token, all before the server starts. The test reads the outcome from the answer's body, where
 * "taken" means the handler was reached, and from the shared counter, which stays still when a
 * request is turned away.
 */
#include "taxsim/AccountChecks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <vector>

#include "svclib/HttpClient.h"

namespace taxsim {
namespace {

// A company with a declaration password submits and declares only with the token its password
// got; a company without one needs none.
class TokenRequirementTest : public ::testing::Test {
protected:
    void SetUp() override {
        TAccount guarded;
        guarded.Djxh = GuardedDjxh;
        guarded.Password = "First#2026";
        Checks.AddAccount(guarded);
        TAccount open;
        open.Djxh = OpenDjxh;
        Checks.AddAccount(open);
        Checks.Attach(Server);
        for (const char* action : {"J063", "6012"})
            Server.Handle(
                TRouteKey::ByAction(action),
                [this](const TRequest&) {
                    // Runs while the server answers requests and is read by the test, hence the
                    // atomic counter.
                    ++Taken;
                    return TAnswer::Json("taken");
                },
                TEffect::Changes);
        // The tests send the company's number as DJXH with J063 and as ZZDJXH with 6012, so both
        // lists need a case.
        Checks.RequireTokens(Server, {"J063"}, {"6012"});
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        Client->SetCAFile(TestCertFile());
    }

    // Returns the answer's body, or "failed" if the exchange itself did not succeed. The request
    // is cleared first so that a token from an earlier call does not reach the next one.
    std::string Post(const std::vector<std::pair<std::string, std::string>>& values,
                     const std::string& body = "{}") {
        Client->SetServer(0, Server.BaseUrl() + "/", Server.Port(), 5, 0, 0);
        auto request = Client->GetRequestParams();
        request->Clear();
        for (const auto& [name, value] : values) request->SetValue(name, value);
        request->SetBody(body);
        auto response = Client->GetResponseParams();
        if (!Client->PostRequest(request.Get(), response.Get(), 0)) return "failed";
        return response->GetBody();
    }

    static constexpr const char* GuardedDjxh = "10000000000000000001";
    static constexpr const char* OpenDjxh = "10000000000000000002";
    TJsonProtocol Json;
    TFileProtocol Files{TFileProtocolOptions{"", "", "test-key"}};
    // Built from Json and Files, so it has to be declared after them.
    TAccountChecks Checks{Json, Files, TAccountCheckOptions{}};
    TTaxServer Server;
    rtl::Ref<svclib::THttpClient> Client = rtl::MakeRef<svclib::THttpClient>();
    std::atomic<int> Taken{0};
};

TEST_F(TokenRequirementTest, OnlyTheIssuedTokenPassesForACompanyWithAPassword) {
    // Without a token the answer is a JSON error instead of the handler's body; parse throws if it
    // is not JSON.
    const std::string refused =
        nlohmann::json::parse(Post({{"ACTION_CODE", "J063"}, {"DJXH", GuardedDjxh}}))
            .value("errorCode", "");
    EXPECT_EQ(refused, TAccountChecks::NoTokenCode);
    EXPECT_NE(Post({{"ACTION_CODE", "J063"}, {"DJXH", GuardedDjxh}, {"token", "forged"}}), "taken");
    EXPECT_NE(Post({{"ACTION_CODE", "6012"}, {"ZZDJXH", GuardedDjxh}}), "taken");
    // The missing token, the forged one and the 6012 request all stopped before the handler.
    EXPECT_EQ(Taken, 0);

    // The password's MD5 gets the token ("J118"); with it both go through.
    const auto verified = nlohmann::json::parse(Post(
        {{"ACTION_CODE", "J118"}},
        nlohmann::json{
            {"yblsh", "1"}, {"djxh", GuardedDjxh}, {"sbmm", Checks.PasswordDigest(GuardedDjxh)}}
            .dump()));
    const std::string token = verified["data"].value("token", "");
    ASSERT_FALSE(token.empty()) << verified.dump();
    EXPECT_EQ(Post({{"ACTION_CODE", "J063"}, {"DJXH", GuardedDjxh}, {"token", token}}), "taken");
    EXPECT_EQ(Post({{"ACTION_CODE", "6012"}, {"ZZDJXH", GuardedDjxh}, {"token", token}}), "taken");
    // A company without a password needs no token.
    EXPECT_EQ(Post({{"ACTION_CODE", "J063"}, {"DJXH", OpenDjxh}}), "taken");
    // Two requests with the token and one from the open company.
    EXPECT_EQ(Taken, 3);
}

}  // namespace
}  // namespace taxsim
