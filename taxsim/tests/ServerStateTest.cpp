/*
 * Checks that a server state, its companies and recorded requests, survives being written as text
 * and parsed again, and that ParseServerState refuses malformed or oversized texts. Sample
 * supplies the state for the round trip and also the old content that a refused parse must clear.
 */
#include <gtest/gtest.h>

#include <string>

#include "taxsim/ServerState.h"

namespace taxsim {
namespace {

TServerState Sample() {
    TServerState state;
    state.Companies = {"91440300MA5G8QK21X", "91110105MA01RST07K"};
    TRequest r;
    r.Method = "POST";
    r.Target = "/dudi/service/6012?x=1";
    r.Path = "/dudi/service/6012";
    r.Action = "6012";
    r.Headers = {{"ACTION_CODE", "6012"}, {"Content-Type", "application/octet-stream"}};
    // The body holds a zero byte and a byte that is not valid UTF-8. Its length is passed
    // explicitly, less the closing zero, because a string built from the pointer alone would end
    // after four bytes.
    static const char bytes[] = "PK\x03\x04\0\xff binary";
    r.Body = std::string(bytes, sizeof bytes - 1);
    state.Requests = {r, r};
    // The second request differs only in its empty body, so that this case is written and read
    // back too.
    state.Requests[1].Body.clear();
    return state;
}

TEST(ServerStateTest, WrittenAndReadBack) {
    const TServerState state = Sample();
    TServerState read;
    std::string error;
    ASSERT_TRUE(ParseServerState(ServerStateText(state), read, error)) << error;
    EXPECT_EQ(read.Companies, state.Companies);
    ASSERT_EQ(read.Requests.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.Requests[i].Method, state.Requests[i].Method);
        EXPECT_EQ(read.Requests[i].Target, state.Requests[i].Target);
        EXPECT_EQ(read.Requests[i].Path, state.Requests[i].Path);
        EXPECT_EQ(read.Requests[i].Action, state.Requests[i].Action);
        EXPECT_EQ(read.Requests[i].Headers, state.Requests[i].Headers);
        EXPECT_EQ(read.Requests[i].Body, state.Requests[i].Body);
    }
}

TEST(ServerStateTest, RefusesWhatIsNoStateOrBreaksABound) {
    // The limits are small enough for short texts to break them: two companies or two requests are
    // already too many.
    TServerStateLimits small;
    small.MaxRequests = 1;
    small.MaxCompanies = 1;
    small.MaxBytes = 4000;
    const std::string request =
        R"({"method":"POST","target":"/","path":"/","action":"J063","headers":[],"body":"e30="})";
    const struct {
        const char* Name;
        // Most texts are a valid state with one thing wrong. The last is valid JSON even with its
        // 5000 leading spaces, so only the limit of 4000 bytes refuses it.
        std::string Text;
    } cases[] = {
        {"empty", ""},
        {"no JSON", "state"},
        {"an array", "[]"},
        {"another version", R"({"version":2,"companies":[],"requests":[]})"},
        {"no request list", R"({"version":1,"companies":[]})"},
        {"a number as company", R"({"version":1,"companies":[5],"requests":[]})"},
        {"too many companies", R"({"version":1,"companies":["a","b"],"requests":[]})"},
        {"too many requests",
         R"({"version":1,"companies":[],"requests":[)" + request + "," + request + "]}"},
        {"a request without body",
         R"({"version":1,"companies":[],"requests":[{"method":"POST","target":"/","path":"/","action":"","headers":[]}]})"},
        {"a header not a pair",
         R"({"version":1,"companies":[],"requests":[{"method":"POST","target":"/","path":"/","action":"","headers":[["a"]],"body":""}]})"},
        {"a body not Base64",
         R"({"version":1,"companies":[],"requests":[{"method":"POST","target":"/","path":"/","action":"","headers":[],"body":"%%%"}]})"},
        {"nested too deeply", R"({"version":1,"companies":[[[[[["x"]]]]]],"requests":[]})"},
        {"unbalanced", R"({"version":1,"companies":[]]],"requests":[]})"},
        {"too large", std::string(5000, ' ') + R"({"version":1,"companies":[],"requests":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts filled, so the check for empty lists below shows that a refusal clears the old
        // content.
        TServerState read = Sample();
        std::string error;
        EXPECT_FALSE(ParseServerState(c.Text, read, error, small));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(read.Companies.empty() && read.Requests.empty());
    }
    TServerState read;
    std::string error;
    // One company and one request are exactly at the limits, which are therefore inclusive. It
    // also proves the request text used above well formed.
    EXPECT_TRUE(ParseServerState(R"({"version":1,"companies":["a"],"requests":[)" + request + "]}",
                                 read, error, small))
        << error;
}

}  // namespace
}  // namespace taxsim
