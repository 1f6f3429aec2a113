/*
 * Tests the company register through HTTP requests to a local server, so that lookup, answer
 * layout and request recording are checked together. The fixture attaches the register, starts the
 * server and then adds three companies, two of which share a taxpayer number. Tests change the
 * register directly, post a JSON body with Ask and compare the parsed answer. The register also
 * keeps the requests it received, which some tests read back.
 */
#include "taxsim/CompanyRegistry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "svclib/HttpClient.h"

namespace taxsim {
namespace {

class CompanyRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry.Attach(server);
        ASSERT_TRUE(server.Start()) << server.LastError();
        client->SetCAFile(TestCertFile());
        TRegisteredCompany a;
        a.Nsrsbh = "91310101MA1FL0001X";
        a.Djxh = "10013101000000000001";
        a.Nsrmc = "甲公司";
        registry.AddCompany(a);
        // A copy of the first company, so it keeps the same Nsrsbh and differs in Djxh and name.
        // One taxpayer number therefore has to list two companies.
        TRegisteredCompany branch = a;
        branch.Djxh = "10013101000000000002";
        branch.Nsrmc = "甲公司分部";
        registry.AddCompany(branch);
        TRegisteredCompany b;
        b.Nsrsbh = "310101000000002";
        b.Shxydm = "91310101MA1FL0002Y";
        b.Djxh = "10013101000000000003";
        b.Nsrmc = "乙公司";
        registry.AddCompany(b);
    }

    // The action is the last segment of the URL, not a field of the body. Parsing runs with
    // exceptions off, so a body that is no JSON comes back as a discarded value.
    nlohmann::json Ask(const std::string& action, const nlohmann::json& body) {
        client->SetServer(0, server.BaseUrl() + "/dudi/service/" + action, server.Port(), 5, 0, 0);
        auto request = client->GetRequestParams();
        request->Clear();
        request->SetBody(body.dump());
        auto response = client->GetResponseParams();
        EXPECT_TRUE(client->PostRequest(request.Get(), response.Get(), 0));
        return nlohmann::json::parse(response->GetBody(), nullptr, false);
    }
    // "nsrmc" of each listed company, in order.
    static std::vector<std::string> Names(const nlohmann::json& answer) {
        std::vector<std::string> names;
        // The answer must hold "data" and "qylist": operator[] on a const json does not add a
        // missing key.
        for (const auto& company : answer["data"]["qylist"])
            names.push_back(company["jcxx"]["nsrmc"].get<std::string>());
        return names;
    }

    TTaxServer server;
    TJsonProtocol json;
    TCompanyRegistry registry{json};
    rtl::Ref<svclib::THttpClient> client = rtl::MakeRef<svclib::THttpClient>();
};

TEST_F(CompanyRegistryTest, ListsTheCompaniesOfATaxpayerNumberTicketOrAccount) {
    auto byNumber = Ask("J034", {{"nsrsbh", "91310101MA1FL0001X"}, {"djxh", ""}, {"hqkzxx", "Y"}});
    EXPECT_EQ(byNumber["type"], "SUCCESS");
    EXPECT_EQ(Names(byNumber), (std::vector<std::string>{"甲公司", "甲公司分部"}));
    EXPECT_EQ(byNumber["data"]["qylist"][1]["jcxx"]["djxh"], "10013101000000000002");
    EXPECT_EQ(byNumber["data"]["qylist"][0]["kzxx"]["fbmsbbabz"], "0");
    // No maker is set here, so an unknown number gives an empty list.
    EXPECT_TRUE(Names(Ask("J034", {{"nsrsbh", "000"}})).empty());

    // The ticket stands for a taxpayer number and a token; the request leaves "nsrsbh" empty, so
    // the company can only come from the ticket.
    registry.AddTicket("T-1", "310101000000002", "TOKEN-B");
    auto byTicket = Ask("J035", {{"nsrsbh", ""}, {"ticket", "T-1"}});
    EXPECT_EQ(Names(byTicket), (std::vector<std::string>{"乙公司"}));
    EXPECT_EQ(byTicket["data"]["qylist"][0]["jcxx"]["shxydm"], "91310101MA1FL0002Y");
    EXPECT_EQ(byTicket["data"]["token"], "TOKEN-B");

    // The account names the numbers in the opposite order to the register. The answer is expected
    // in the order the companies were added, not in the account's.
    registry.AddAccount("user", "pw", {"310101000000002", "91310101MA1FL0001X"});
    EXPECT_EQ(Names(Ask("J036", {{"name", "user"}, {"password", "pw"}, {"mobile", ""}})),
              (std::vector<std::string>{"甲公司", "甲公司分部", "乙公司"}));

    // Two J034, one J035 and one J036; without an action, Requests counts them together.
    ASSERT_EQ(registry.Requests().size(), 4u);
    EXPECT_EQ(registry.Requests("J035").at(0).Member("ticket"), "T-1");
}

TEST_F(CompanyRegistryTest, RefusesUnknownTicketsAndWrongAccounts) {
    // The account exists, so the table can tell a wrong password from an unknown name; both must
    // give the same code and message.
    registry.AddAccount("user", "pw", {"310101000000002"});
    struct TCase {
        const char* Action;
        nlohmann::json Body;
        const char* Code;
        const char* Message;
    } cases[] = {
        {"J035",
         {{"nsrsbh", ""}, {"ticket", "T-unknown"}},
         TCompanyRegistry::TicketRefusedCode,
         TCompanyRegistry::TicketRefused},
        {"J036",
         {{"name", "user"}, {"password", "wrong"}},
         TCompanyRegistry::AccountRefusedCode,
         TCompanyRegistry::AccountRefused},
        {"J036",
         {{"name", "nobody"}, {"password", "pw"}},
         TCompanyRegistry::AccountRefusedCode,
         TCompanyRegistry::AccountRefused},
    };
    for (const auto& c : cases) {
        auto answer = Ask(c.Action, c.Body);
        EXPECT_EQ(answer["errorCode"], c.Code) << c.Body.dump();
        EXPECT_EQ(answer["errorMessage"], c.Message) << c.Body.dump();
        // A refusal carries no "data" at all, not an empty one.
        EXPECT_FALSE(answer.contains("data")) << c.Body.dump();
    }
}

TEST_F(CompanyRegistryTest, AnswersTheMergedRegistrationNumber) {
    registry.SetNewDjxh("10013101000000000001", "20013101000000000001");
    // "null" is an ordinary string here and must come back as it was set, unlike the company with
    // no new number, which gets an empty string.
    registry.SetNewDjxh("10013101000000000003", "null");
    EXPECT_EQ(Ask("J116", {{"djxh", "10013101000000000001"}})["data"], "20013101000000000001");
    EXPECT_EQ(Ask("J116", {{"djxh", "10013101000000000003"}})["data"], "null");
    EXPECT_EQ(Ask("J116", {{"djxh", "10013101000000000002"}})["data"], "");
}

TEST_F(CompanyRegistryTest, RecordsTheUpgradeReport) {
    const nlohmann::json body = {
        {"qyxxList", {{{"djxh", "10013101000000000001"}, {"nsrsbh", "91310101MA1FL0001X"}}}}};
    EXPECT_EQ(Ask("J117", body)["data"], "");
    const auto requests = registry.Requests("J117");
    ASSERT_EQ(requests.size(), 1u);
    // Member gives the array as text, so it is parsed again and compared as JSON, where spacing
    // and key order do not matter.
    EXPECT_EQ(nlohmann::json::parse(requests[0].Member("qyxxList")), body["qyxxList"]);
}

}  // namespace
}  // namespace taxsim

namespace taxsim {
namespace {

TEST_F(CompanyRegistryTest, UnknownNumberAsksTheMakerAndKeepsWhatItGives) {
    int asked = 0;
    // The maker holds a reference to the local counter, so no request may arrive after the test
    // body ends.
    registry.SetUnknownNumberMaker([&](const std::string& nsrsbh) -> std::optional<TRegisteredCompany> {
        ++asked;
        // "91110108MA0000000X" has 18 characters and gets a company; "123" has 3 and gets none.
        if (nsrsbh.size() != 18) return std::nullopt;
        TRegisteredCompany c;
        c.Nsrsbh = nsrsbh;
        c.Djxh = "10000000000000000099";
        c.Nsrmc = "演示企业";
        return c;
    });
    EXPECT_EQ(Names(Ask("J034", {{"nsrsbh", "91110108MA0000000X"}})),
              std::vector<std::string>{"演示企业"});
    // Kept: the second request finds it without asking again.
    EXPECT_EQ(Names(Ask("J034", {{"nsrsbh", "91110108MA0000000X"}})),
              std::vector<std::string>{"演示企业"});
    EXPECT_TRUE(Names(Ask("J034", {{"nsrsbh", "123"}})).empty());
    // A number the register holds never reaches the maker.
    EXPECT_EQ(Names(Ask("J034", {{"nsrsbh", "91310101MA1FL0001X"}})).size(), 2u);
    // One call for the first request with the new number and one for "123"; the repeated and the
    // registered number add none.
    EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace taxsim
