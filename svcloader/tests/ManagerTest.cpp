/*
 * Drives TUlv_KHD_Manager through its entry points with and without the database, using recording
 * environments that write their calls into a shared TCallLog instead of reaching a database or a
 * server. The fixture gives the manager factories for those environments; a test sends JSON
 * requests, checks the reply, then takes the log and compares it with the calls it expects, so the
 * order of start, company entry and operation is tested too. Taking the log empties it, so a
 * comparison covers what ran since the previous one. The death test at the end lets a child
 * process exit while one of its threads is inside a request and judges the outcome by the exit
 * status.
 */
#include "svcloader/core/f_UlvKHD_ManagerImpl.h"
#include "svcloader/include/ulvkhd_gateway.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svcloader {
namespace {

// What the recording environments saw, in order: "Init", "Enter", "Add:<khdId text>", ...
struct TCallLog {
    // Guards Calls, which request threads append to. InitResult is read without it, so a test
    // changes that flag only between requests.
    std::mutex Lock;
    std::vector<std::string> Calls;
    bool InitResult = true;

    void Add(std::string call) {
        std::lock_guard lock(Lock);
        Calls.push_back(std::move(call));
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(Lock);
        // Moves the calls out and leaves an empty list under one lock, so a call logged meanwhile
        // by another thread lands either in this result or in the next one, never in both.
        return std::exchange(Calls, {});
    }
};

// Shares ownership of the log with the fixture, so the calls can still be read after the manager
// has let this environment go; the "Final" entry is checked that way.
class TRecordingDataBase : public IDataBaseOptions {
public:
    explicit TRecordingDataBase(std::shared_ptr<TCallLog> log) : FLog(std::move(log)) {}
    bool InitDUDIEnvironment(const TJson& request, std::string& reply) override {
        FLog->Add("Init:" + RequestText(request, "nsrsbh"));
        // The call is logged before its result is decided, so a failed start still leaves its
        // "Init:" entry. The reply is written only on failure, since a successful start is
        // followed by an operation that writes its own.
        if (!FLog->InitResult) reply = FailureReply(StartFailedCode, "启动失败");
        return FLog->InitResult;
    }
    bool EnterCompany(const TJson& request, std::string&) override {
        FLog->Add("Enter:" + RequestText(request, "nsrsbh"));
        return true;
    }
    bool QueryPersonInfos(const TJson& r, std::string& reply) override { return Op("Query", r, reply); }
    bool UpdatePersonInfos(const TJson& r, std::string& reply) override { return Op("Update", r, reply); }
    bool AddPersonInfos(const TJson& r, std::string& reply) override { return Op("Add", r, reply); }
    bool VerifyPersonInfos(const TJson& r, std::string& reply) override { return Op("Verify", r, reply); }
    bool AddZXFJKCInfos(const TJson& r, std::string& reply) override { return Op("ZXFJKC", r, reply); }
    void FinalDUDIEnvironment() override { FLog->Add("Final"); }

private:
    // Records the operation and echoes the request's "n" back, which ties a reply to its request:
    // khdId 3 with n "b" logs "Add:b" and answers with op "Add" and n "b" under data.
    bool Op(const char* name, const TJson& request, std::string& reply) {
        FLog->Add(std::string(name) + ":" + RequestText(request, "n"));
        reply = WriteReplyText(SuccessEnvelope({{"op", name}, {"n", RequestText(request, "n")}}));
        return true;
    }
    std::shared_ptr<TCallLog> FLog;
};

class TRecordingNoDataBase : public INoDataBaseOptions {
public:
    explicit TRecordingNoDataBase(std::shared_ptr<TCallLog> log) : FLog(std::move(log)) {}
    bool HttpPost(const TJson& request, std::string& reply) override {
        FLog->Add("HttpPost:" + RequestText(request, "n"));
        reply = WriteReplyText(SuccessEnvelope({{"op", "HttpPost"}, {"n", RequestText(request, "n")}}));
        return true;
    }

private:
    std::shared_ptr<TCallLog> FLog;
};

class ManagerTest : public ::testing::Test {
protected:
    rtl::Ref<TUlv_KHD_Manager> NewManager() {
        TManagerOptions options;
        // Captures a copy of the shared pointer rather than the fixture, so an environment made
        // later, on whichever thread, writes to the same log and keeps it alive.
        options.NewDataBaseOptions = [log = Log] { return std::make_unique<TRecordingDataBase>(log); };
        options.NewNoDataBaseOptions = [log = Log] { return std::make_unique<TRecordingNoDataBase>(log); };
        return rtl::MakeRef<TUlv_KHD_Manager>(std::move(options));
    }

    static TJson Parsed(const std::string& reply) { return TJson::parse(reply); }
    // The ASSERT inside ends just this helper, not the calling test. It still keeps an empty reply
    // from reaching the parser, which would throw; the trace names the case in a failure.
    static void ExpectRefused(const std::string& reply, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(reply.empty());
        const TJson back = Parsed(reply);
        EXPECT_EQ(back["success"], false);
        EXPECT_EQ(back["messageCode"], SystemParamCode);
        EXPECT_EQ(back["message"], SystemParamText);
        EXPECT_EQ(back["data"], TJson::object());
        // Why, for the program: the message asks a user to restart.
        EXPECT_FALSE(back.value("reason", "").empty());
    }

    // Must stay above Manager: members are initialized in order of declaration, and NewManager
    // copies this pointer into the factories. The other way round they would capture a null log.
    std::shared_ptr<TCallLog> Log = std::make_shared<TCallLog>();
    rtl::Ref<TUlv_KHD_Manager> Manager = NewManager();
};

TEST_F(ManagerTest, TheFirstRequestOverTheDatabaseStartsAndEntersThenRunsItsOperation) {
    struct Case {
        const char* Request;
        bool Served;
        std::vector<std::string> Calls;
    };
    // The cases share one manager and build on each other, so their order matters. The first
    // leaves the environment started for A1; the second names B2, yet expects no second Init or
    // Enter, just its own operation.
    const Case cases[] = {
        // The first one starts the environment with its own company, even for an id not served.
        {R"({"khdId":9,"nsrsbh":"A1","n":"a"})", false, {"Init:A1", "Enter:A1"}},
        {R"({"khdId":"3","nsrsbh":"B2","n":"b"})", true, {"Add:b"}},
        {R"({"khdId":1,"n":"c"})", true, {"Query:c"}},
        {R"({"khdId":2,"n":"d"})", true, {"Update:d"}},
        {R"({"khdId":4,"n":"e"})", true, {"Verify:e"}},
        {R"({"khdId":5,"n":"f"})", true, {"ZXFJKC:f"}},
        {R"({"khdId":20,"n":"g"})", false, {}},
        {R"({"n":"h"})", false, {}},
        {R"({"khdId":"x"})", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Request);
        std::string reply;
        EXPECT_EQ(Manager->WithDataBase(c.Request, reply), c.Served);
        EXPECT_EQ(Log->Take(), c.Calls);
        if (c.Served) {
            EXPECT_EQ(Parsed(reply)["success"], true);
        } else {
            ExpectRefused(reply, c.Request);
        }
    }
    // Dropping the fixture's reference ends the environment, and the log then holds a single
    // "Final" to match the single start. Without this step the end would come after the test's
    // last check.
    Manager = nullptr;
    EXPECT_EQ(Log->Take(), std::vector<std::string>{"Final"});
}

// The failed start logs Init alone: no company is entered and no query runs. The second request
// therefore has to start again, and does so with its own company A2 rather than the A1 of the
// failed attempt.
TEST_F(ManagerTest, AFailedStartIsNotKeptTheNextRequestStartsAgain) {
    Log->InitResult = false;
    std::string reply;
    EXPECT_FALSE(Manager->WithDataBase(R"({"khdId":1,"nsrsbh":"A1"})", reply));
    EXPECT_EQ(Parsed(reply)["messageCode"], StartFailedCode);
    EXPECT_EQ(Log->Take(), std::vector<std::string>{"Init:A1"});
    Log->InitResult = true;
    EXPECT_TRUE(Manager->WithDataBase(R"({"khdId":1,"nsrsbh":"A2","n":"x"})", reply));
    EXPECT_EQ(Log->Take(), (std::vector<std::string>{"Init:A2", "Enter:A2", "Query:x"}));
}

TEST_F(ManagerTest, OnlyThePassThroughRunsWithoutTheDatabase) {
    // The id is accepted as a number or as text, so 20 and "20" both run. Ids that the database
    // path serves, such as 1, 3 and 5, are refused here, as is a request without an id.
    const std::pair<const char*, bool> cases[] = {
        {R"({"khdId":20,"n":"a"})", true}, {R"({"khdId":"20","n":"b"})", true},
        {R"({"khdId":1})", false},         {R"({"khdId":3})", false},
        {R"({"khdId":5})", false},         {R"({})", false},
    };
    for (const auto& [request, served] : cases) {
        std::string reply;
        EXPECT_EQ(Manager->NoDataBase(request, reply), served) << request;
        if (!served) ExpectRefused(reply, request);
    }
    // Two entries for six requests: the four refused ones never reached the environment.
    EXPECT_EQ(Log->Take(), (std::vector<std::string>{"HttpPost:a", "HttpPost:b"}));
}

TEST_F(ManagerTest, BadRequestsAnswerTheSystemParameterCodeInAFullEnvelope) {
    // Adds 39 nested arrays to the enclosing object, which makes 40 levels. The text is
    // well-formed JSON with a served id, so the depth alone is the reason for refusing it.
    const std::string deep = "{\"khdId\":20,\"a\":" + std::string(39, '[') + std::string(39, ']') + "}";
    const std::string large = "{\"khdId\":20,\"a\":\"" + std::string(9 * 1024 * 1024, 'x') + "\"}";
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "khdId=20"},   {"empty", ""},           {"array", R"([{"khdId":20}])"},
        {"number", "20"},           {"depth 40", deep},      {"9 MiB", large},
        {"cut off", R"({"khdId":20)"},
    };
    for (const auto& [name, request] : cases) {
        for (bool withDataBase : {false, true}) {
            std::string reply;
            const bool ok = withDataBase ? Manager->WithDataBase(request, reply)
                                         : Manager->NoDataBase(request, reply);
            EXPECT_FALSE(ok) << name;
            ExpectRefused(reply, name);
        }
    }
    // Refused before anything started.
    EXPECT_TRUE(Log->Take().empty());
}

TEST_F(ManagerTest, ChineseTextsTravelEscaped) {
    std::string reply;
    Manager->NoDataBase("{}", reply);
    // The raw string keeps its backslashes, so the search is for the escape sequences themselves
    // as they stand in the reply, not for the characters they denote.
    EXPECT_NE(reply.find(R"(\u5f53\u524d\u7cfb\u7edf\u53c2\u6570\u5f02\u5e38)"), std::string::npos)
        << reply;
    // Reads the bytes as unsigned; as signed chars, bytes from 0x80 up would be negative and pass
    // the comparison.
    for (unsigned char c : reply) EXPECT_LT(c, 0x80);
}

TEST_F(ManagerTest, TheCInterfaceHandsRepliesTheCallerFrees) {
    IUlv_KHD_Manager* intf = Manager.Get();
    // Starts as an address that is no buffer, so the call must overwrite the pointer without
    // reading or freeing what it held.
    char* reply = reinterpret_cast<char*>(1);
    EXPECT_TRUE(intf->DUDIEventNoDataBase(R"({"khdId":20,"n":"c"})", &reply));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(Parsed(reply)["data"]["n"], "c");
    FreeReplyText(reply);

    reply = nullptr;
    // A null request is refused with a full reply, so the caller has a buffer to free after a
    // failure too.
    EXPECT_FALSE(intf->DUDIEventWithDataBase(nullptr, &reply));
    ASSERT_NE(reply, nullptr);
    ExpectRefused(reply, "null request");
    FreeReplyText(reply);

    // With nowhere to put the reply the call returns false, and the log below holds only the
    // earlier "HttpPost:c", so the operation was not run for an answer nobody could receive.
    EXPECT_FALSE(intf->DUDIEventNoDataBase(R"({"khdId":20})", nullptr));
    EXPECT_EQ(Log->Take(), std::vector<std::string>{"HttpPost:c"});
}

TEST_F(ManagerTest, WithoutAnInstallationTheFullEnvironmentDoesNotStart) {
    // Built without options, so the manager uses its own default environments instead of the
    // recording ones.
    auto manager = rtl::MakeRef<TUlv_KHD_Manager>();
    for (const char* request : {R"({"khdId":1})", R"({"khdId":3})", R"({"khdId":5})"}) {
        std::string reply;
        EXPECT_FALSE(manager->WithDataBase(request, reply)) << request;
        EXPECT_EQ(Parsed(reply)["messageCode"], StartFailedCode) << request;
    }
    // The pass-through is there, but no installation surrounds this program: its light
    // environment cannot start.
    std::string reply;
    EXPECT_FALSE(manager->NoDataBase(R"({"khdId":20})", reply));
    EXPECT_EQ(Parsed(reply)["messageCode"], BusinessInfoCode);
    EXPECT_EQ(Parsed(reply)["message"], BusinessInfoText);
}

// Run under the tsan preset too: one request at a time, each reply its own.
TEST_F(ManagerTest, TwoThreadsOfRequestsGetTheirOwnReplies) {
    constexpr int Requests = 200;
    // One list per thread, so the workers need no lock for them; they are read after both joins.
    std::vector<std::string> failures[2];
    auto worker = [&](int thread) {
        for (int i = 0; i < Requests; ++i) {
            // Thread and counter make the text unique, for example "1-42", so a reply that belongs
            // to another request shows up as a mismatch.
            const std::string n = std::to_string(thread) + "-" + std::to_string(i);
            std::string reply;
            const bool withDataBase = (i % 2) == 0;
            const bool ok = withDataBase
                                ? Manager->WithDataBase(R"({"khdId":1,"n":")" + n + "\"}", reply)
                                : Manager->NoDataBase(R"({"khdId":20,"n":")" + n + "\"}", reply);
            if (!ok || TJson::parse(reply)["data"]["n"] != n) failures[thread].push_back(n);
        }
    };
    std::thread first(worker, 0), second(worker, 1);
    first.join();
    second.join();
    EXPECT_TRUE(failures[0].empty());
    EXPECT_TRUE(failures[1].empty());
    const std::vector<std::string> calls = Log->Take();
    // The requests carry no company, so the entry is the bare "Init:". One such entry means that
    // the two threads did not both start the environment.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Init:"), 1);
    // 2 threads with 200 requests make 400 operations; Init and Enter add 2, so 402 entries are
    // expected and a lost or doubled call changes the sum.
    EXPECT_EQ(calls.size(), 2u + 2 * Requests);
}

// --- the program's end while another thread is inside a request

// What an earlier request made, with its exit handler registered when it was made (as a
// function's static object is), and a later request that uses it for a while.
std::atomic<bool> MadeByARequestGone{false};
// Set by the second request once it is running. The ending thread waits for it, so the exit begins
// with a request in flight.
std::atomic<bool> UsingIt{false};
std::chrono::milliseconds UsedFor{0};

// Raises a flag instead of destroying anything, so a request that is still running can notice it
// and report it.
void DestroyWhatARequestMade() { MadeByARequestGone = true; }
// The exit handlers registered before (the services' ends) take a while.
void EndSlowly() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

class TUsingWhatAnEarlierRequestMade : public INoDataBaseOptions {
public:
    bool HttpPost(const TJson& request, std::string& reply) override {
        if (RequestText(request, "n") == "make") {
            // Exit handlers run in reverse order of registration. This one is registered during a
            // request, after EndSlowly, and so runs before it.
            std::atexit(&DestroyWhatARequestMade);
        } else {
            UsingIt = true;
            const auto until = std::chrono::steady_clock::now() + UsedFor;
            while (std::chrono::steady_clock::now() < until) {
                if (MadeByARequestGone) {
                    std::fputs("a request used what the end had destroyed\n", stderr);
                    // Ends the process at once without running further exit handlers, with a
                    // status that differs from the 7 passed to exit.
                    std::_Exit(99);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        reply = WriteReplyText(SuccessEnvelope(TJson::object()));
        return true;
    }
};

// The main thread makes no request; another thread ends the program unless `endOnMainThread`.
void EndWhileAnotherThreadUsesWhatAnEarlierRequestMade(bool endOnMainThread,
                                                       std::chrono::milliseconds usedFor) {
    // An end that never comes fails instead of hanging.
    alarm(60);
    UsedFor = usedFor;
    // Registered before the first request, so it runs after the handler that request adds. Its 200
    // ms keep the process alive after the flag is up, long enough for a request polling every
    // millisecond to see it.
    std::atexit(&EndSlowly);
    TManagerOptions options;
    options.NewNoDataBaseOptions = [] {
        return std::make_unique<TUsingWhatAnEarlierRequestMade>();
    };
    auto manager = rtl::MakeRef<TUlv_KHD_Manager>(std::move(options));
    // Joined, so the exit handler of this request is registered before the next request starts.
    std::thread([&] {
        std::string reply;
        manager->NoDataBase(R"({"khdId":20,"n":"make"})", reply);
    }).join();
    // Detached because it must still be running when the program ends. It holds its own reference
    // to the manager instead of borrowing the local one.
    std::thread([manager] {
        std::string reply;
        manager->NoDataBase(R"({"khdId":20,"n":"use"})", reply);
    }).detach();
    while (!UsingIt) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (endOnMainThread) std::exit(7);
    // The exit call does not return, so the join keeps this thread waiting while the other one
    // ends the process.
    std::thread([] { std::exit(7); }).join();
}

// The end waits for the request, then the exit handlers of what earlier requests made run; a
// request that outlasts the wait is cut off with the process, which then ends with the status of
// a cut-off end (no exit handler can learn the program's).
TEST(ManagerEndDeathTest, TheEndWaitsForARequestInFlightBeforeTheExitHandlersOfEarlierRequests) {
    using namespace std::chrono_literals;
    struct Case {
        bool EndOnMainThread;
        std::chrono::milliseconds UsedFor;
        // This program's main thread made a request before it forked the one that ends: the
        // child inherits the end's exit handlers.
        bool ForkedAfterARequest;
        int Status;
    };
    // A use of 300 ms fits into the wait and ends with 7; one that is 2 s longer than MaxEndWait
    // is cut off. The forked case comes last because what its request registers stays in this
    // process and would pass to any child forked later.
    const Case cases[] = {{true, 300ms, false, 7},
                          {false, 300ms, false, 7},
                          {false, TRequestGate::MaxEndWait + 2s, false, ULVKHD_CUT_OFF_STATUS},
                          {true, 300ms, true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.EndOnMainThread ? "main thread, " : "other thread, ")
                     << c.UsedFor.count() << " ms" << (c.ForkedAfterARequest ? ", forked" : ""));
        if (c.ForkedAfterARequest) {
            TManagerOptions options;
            auto log = std::make_shared<TCallLog>();
            options.NewNoDataBaseOptions = [log] {
                return std::make_unique<TRecordingNoDataBase>(log);
            };
            std::string reply;
            ASSERT_TRUE(rtl::MakeRef<TUlv_KHD_Manager>(std::move(options))
                            ->NoDataBase(R"({"khdId":20})", reply));
        }
        // The statement runs in the child process, so the flags it sets and the handlers it
        // registers do not carry over into the next case.
        EXPECT_EXIT(EndWhileAnotherThreadUsesWhatAnEarlierRequestMade(c.EndOnMainThread, c.UsedFor),
                    ::testing::ExitedWithCode(c.Status), "");
    }
}

}  // namespace
}  // namespace svcloader
