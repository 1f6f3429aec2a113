/*
 * Checks TInsurancePlatform over HTTPS with two in-process servers, one for tax paths and one for
 * platform paths. The test stores a policy list, obtains a credential from the tax server, then
 * sends platform requests with that credential, none or an unknown one. The credential issued on
 * one server must be accepted by the other, as the platform object is attached to both.
 */
#include "taxsim/InsurancePlatform.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "svclib/HttpClient.h"

namespace taxsim {
namespace {

class InsurancePlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.Attach(taxServer, riskServer);
        ASSERT_TRUE(taxServer.Start()) << taxServer.LastError();
        ASSERT_TRUE(riskServer.Start()) << riskServer.LastError();
        client->SetCAFile(TestCertFile());
    }

    // The tax server's paths start with "/dudi", the platform's with "/zbx".
    nlohmann::json Ask(const std::string& path, const nlohmann::json& body,
                       const std::string& sfpz = "") {
        // rfind from position 0 can match only at the start, so this is a prefix test; a path with
        // any other start goes to riskServer.
        TTaxServer& server = path.rfind("/dudi", 0) == 0 ? taxServer : riskServer;
        client->SetServer(0, server.BaseUrl() + path, server.Port(), 5, 0, 0);
        // The client serves all calls of a test, so the headers are set even without a credential;
        // otherwise an earlier sfpz could go out again.
        client->SetExtraHeaders(sfpz.empty() ? std::string() : "sfpz=" + sfpz);
        auto request = client->GetRequestParams();
        request->Clear();
        request->SetBody(body.dump());
        auto response = client->GetResponseParams();
        EXPECT_TRUE(client->PostRequest(request.Get(), response.Get(), 0));
        // With exceptions off, a body that is no JSON becomes a discarded value, on which
        // contains() is false.
        return nlohmann::json::parse(response->GetBody(), nullptr, false);
    }

    TTaxServer taxServer;
    TTaxServer riskServer;
    TJsonProtocol tax;
    TJsonProtocol risk{TJsonDialect::Risk};
    // Built from tax and risk, so it must stay declared below them.
    TInsurancePlatform platform{tax, risk};
    rtl::Ref<svclib::THttpClient> client = rtl::MakeRef<svclib::THttpClient>();
};

TEST_F(InsurancePlatformTest, PoliciesAndReportsNeedAnIssuedCredential) {
    platform.SetPolicies("J024", R"([{"sxclsjid":"H1","ydkdkbf":"200"}])");
    const auto issued = Ask("/dudi/service/J059", {{"yblsh", "1"}, {"djxh", "D1"}});
    ASSERT_TRUE(issued.contains("data")) << issued.dump();
    const std::string sfpz = issued["data"].get<std::string>();
    EXPECT_EQ(platform.Issued(), std::vector<std::string>{sfpz});

    struct Row {
        const char* Action;
        std::string Credential;
        bool Accepted;
        size_t Policies;
    };
    // Only J024 was given a policy, so J060 is accepted with an empty list.
    const Row rows[] = {{"J024", sfpz, true, 1}, {"J060", sfpz, true, 0},
                        {"J024", "", false, 0},  {"J024", "FORGED", false, 0},
                        {"J025", sfpz, true, 0}, {"J061", "FORGED", false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.Action) + " " + r.Credential);
        const auto answer = Ask(std::string("/zbx/") + r.Action,
                                {{"skssqq", "2019-03-01"}, {"skssqz", "2019-03-31"}}, r.Credential);
        EXPECT_EQ(answer.value("type", ""), r.Accepted ? "SUCCESS" : "FAIL") << answer.dump();
        const bool policies = r.Action == std::string("J024") || r.Action == std::string("J060");
        if (r.Accepted && policies) {
            EXPECT_EQ(answer.value("data", nlohmann::json::array()).size(), r.Policies);
            // The size check above also passes for a missing list when 0 is expected, so the
            // member itself must be there.
            EXPECT_TRUE(answer.contains("data"));
        }
    }
    EXPECT_EQ(platform.Reports("J025").size(), 1u);
    EXPECT_TRUE(platform.Reports("J061").empty());
    // A credential request without a registration number is refused.
    EXPECT_NE(Ask("/dudi/service/J059", {{"yblsh", "2"}}).value("type", ""), "SUCCESS");
}

}  // namespace
}  // namespace taxsim
