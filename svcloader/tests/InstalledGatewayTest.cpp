// The gateway of a laid-out installation, as outside programs use it: the installation is laid
// out from this build into a temporary folder and moved, not laid out again, and a C program and
// a Python program, each written from the gateway's header and README only, run every request
// through it from another folder and end their process without unloading it (or, the C program,
// unloading it).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/cipher/f_VornDESCryptFile.h"
#include "framework/config/f_InstallSettings.h"
#include "host/install/BuiltParts.h"
#include "host/install/DefaultInstall.h"
#include "host/install/HostInstall.h"
#include "host/install/VendorInstall.h"
#include "host/shell/EmbeddedServer.h"
#include "buildpaths/BuildPaths.h"
#include "dbgate/DBService.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "svclib/BaseFuncs.h"
#include "svcloader/include/ulvkhd_gateway.h"
#include "taxsim/PassThroughEcho.h"
#include "taxsim/TaxServer.h"
#include "winapi/Process.h"
#include "winapi/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* PassThroughPath = "/api/send/data";
constexpr const char* SlowPath = "/api/send/slow";

// A resident identity number with its check character: 900 numbers for each birth date from
// 1990-01-01 on.
std::string ResidentId(int n) {
    const int day = n / 900;
    char date[16];
    std::snprintf(date, sizeof date, "1990%02d%02d", 1 + day / 28 % 12, 1 + day % 28);
    const std::string first17 = "110101" + std::string(date) + std::to_string(100 + n % 900);
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (first17[i] - '0') * weights[i];
    return first17 + "10X98765432"[sum % 11];
}

// A person as the README's example of khdId 3 gives one.
json Person(int n, const std::string& name) {
    return {{"name", name},
            {"identificationType", "201"},
            {"identificationNo", ResidentId(n)},
            {"nation", "156"},
            {"entranceTime", "2020-01-01"},
            {"employStatus", "1"},
            {"hired", "1"},
            {"mobile", "1380000000" + std::to_string(n % 10)}};
}

// The persons of a query's reply; null when it has none.
json Persons(const json& reply) {
    return reply.value("data", json::object()).value("employeeList", json());
}

struct TReply {
    bool Ok = false;
    json Value;
};

struct TRun {
    int Status = -1;
    std::vector<TReply> Replies;
    std::vector<std::string> Loaded;
    std::vector<std::string> Other;
};

class InstalledGatewayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Temp = winapi::NewTempFolder("gateway");
        // The tax server of the pass-through.
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        setenv("ULV_USER_DATA_DIR", (Temp / "userdata").c_str(), 1);
        unsetenv("ULV_INSTALL_DIR");
        Elsewhere = Temp / "elsewhere";
        fs::create_directories(Elsewhere);
        // The far end of a slow pass-through: it answers after the delay its body names.
        Server.Handle(taxsim::TRouteKey::ByPath(SlowPath), [](const taxsim::TRequest& request) {
            const json body = json::parse(request.Body, nullptr, false);
            taxsim::TAnswer answer = taxsim::TAnswer::Json(R"({"slow":true})");
            if (body.is_object())
                answer.Delay = std::chrono::milliseconds(body.value("delayMs", 0));
            return answer;
        });
    }
    void TearDown() override {
        Server.Stop();
        std::error_code ec;
        fs::remove_all(Temp, ec);
    }

    // A new installation laid out under `name`, with the pass-through's server and the
    // authority that signs it, then moved: nothing may lead back to where it was laid out. With
    // `olderConnectionFile` its connection file names the database by the absolute path where it
    // was laid out, as installations laid out by earlier versions have it.
    void LayOut(const std::string& name, bool olderConnectionFile = false) {
        Laid = Temp / name / "laid";
        ASSERT_FALSE(host::LayOutDefaultInstall(Laid, host::BuiltPartsOfThisProgram()));
        ASSERT_TRUE(fs::is_regular_file(Laid / host::ClientEntry / "libsvcloader.so"));
        const fs::path defaults = Laid / host::ClientEntry / "AppComs" / "Difference" / "default";
        fs::create_directories(defaults);
        std::ofstream(defaults / "MainCommunication.ncc")
            << "<ROOT><COMMUNICATIONS><COMMUNICATION><NAME>GRSDSFSJSCOMMUNICATION</NAME>"
               "<SERVERS><SERVER><SERVERIP>https://127.0.0.1</SERVERIP><PORT>"
            << Server.Port()
            << "</PORT></SERVER></SERVERS></COMMUNICATION></COMMUNICATIONS></ROOT>";
        fs::copy_file(taxsim::TestCertFile(), Laid / "Common" / "TrustedCA.pem");
        if (olderConnectionFile)
            host::WriteConnectionFile(Laid,
                                      host::ConnectionXml((Laid / host::DatabaseEntry).string()));
        Root = Temp / name / "moved";
        fs::rename(Laid, Root);
        ASSERT_FALSE(fs::exists(Laid));
        Key = host::InstallKey(Root, framework::ConfigFileKeyName);
    }

    // A protected member: the DES cipher of `plain` under the installation's ConfigFileKey, in
    // Base64.
    std::string Protect(const std::string& plain) const {
        auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
        return funcs->Base64Encode(shellview::DESCipherBytes(plain, Key, true));
    }

    std::string SlowPassThrough(int delayMs) const {
        return json{{"khdId", 20},
                    {"url", SlowPath},
                    {"header", Protect(R"({"encryption":false})")},
                    {"body", Protect(json{{"delayMs", delayMs}}.dump())},
                    {"nsrsbh", host::DefaultCompanyCode},
                    {"sdyf", "202612"}}
            .dump();
    }

    // Every request the README gives an example of, in the order a payroll program sends them.
    std::vector<std::string> Requests() const {
        const json company = {{"nsrsbh", host::DefaultCompanyCode}, {"sdyf", "202612"}};
        auto full = [&](json request) {
            request.update(company);
            return "D " + request.dump();
        };
        const json degree = {{"RXSJ", "2023-09"}, {"BYSJ", "2027-06"}, {"JYJD", "大学本科"}};
        json second = Person(2, "李二");
        second["mobile"] = "13911112222";
        return {
            full({{"khdId", 1}}),
            full({{"khdId", 4}, {"employeeList", json::array({Person(1, "张一")})}}),
            full({{"khdId", 3},
                  {"employeeList", json::array({Person(1, "张一"), Person(2, "李二")})}}),
            full({{"khdId", 2}, {"employeeList", json::array({second})}}),
            full({{"khdId", 1}}),
            full({{"khdId", 5},
                  {"zxfjkcList", json::array({json{{"identificationType", "201"},
                                                   {"identificationNo", ResidentId(1)},
                                                   {"year", "2026"},
                                                   {"kind", "JXJY"},
                                                   {"rows", json::array({degree})}}})}}),
            "N " + json{{"khdId", 20},
                        {"url", PassThroughPath},
                        {"header", Protect(R"({"encryption":false})")},
                        {"body", Protect(R"({"sbxx":{"bz":"外部程序"}})")},
                        {"token", Protect("token-of-this-caller")},
                        {"djxh", "101"},
                        {"nsrsbh", host::DefaultCompanyCode},
                        {"sdyf", "202612"}}
                      .dump(),
        };
    }

    // Runs `program` with `args` from the other folder, with `lines` as its requests (those of
    // Requests() when empty); the replies and what it listed.
    TRun Run(const fs::path& program, std::vector<std::string> args,
             std::vector<std::string> lines = {}) {
        const fs::path requests = Temp / "requests.txt";
        const fs::path replies = Temp / "replies.txt";
        if (lines.empty()) lines = Requests();
        {
            std::ofstream out(requests, std::ios::binary);
            for (const std::string& line : lines) out << line << "\n";
        }
        fs::remove(replies);
        for (std::string& arg : args) {
            if (arg == "@requests") arg = requests.string();
            if (arg == "@replies") arg = replies.string();
        }
        TRun run;
        const fs::path here = fs::current_path();
        fs::current_path(Elsewhere);
        // A sanitizer-built gateway needs its runtime in the interpreter, loaded first. What a
        // caller keeps at its exit is no leak of the gateway's.
        const std::string runtime = ULV_SANITIZER_RUNTIME;
        if (!runtime.empty() && program == fs::path(ULV_PYTHON))
            setenv("LD_PRELOAD", runtime.c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        const pid_t pid = winapi::SpawnProgram(program, args);
        unsetenv("LD_PRELOAD");
        fs::current_path(here);
        if (pid <= 0) return run;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return run;
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream in(replies, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("loaded ", 0) == 0) {
                run.Loaded.push_back(line.substr(7));
            } else if (line.size() > 2 && (line[0] == '0' || line[0] == '1') && line[1] == ' ') {
                run.Replies.push_back({line[0] == '1', json::parse(line.substr(2), nullptr, false)});
            } else {
                run.Other.push_back(line);
            }
        }
        return run;
    }

    fs::path Library() const { return Root / host::ClientEntry / "libsvcloader.so"; }

    // What every client must have seen.
    void Check(const TRun& run, const std::string& client, bool unloaded = false) {
        SCOPED_TRACE(client);
        EXPECT_EQ(run.Status, 0) << "the process did not end cleanly";
        EXPECT_TRUE(run.Other.empty()) << run.Other.front();
        ASSERT_EQ(run.Replies.size(), Requests().size());
        for (const TReply& reply : run.Replies) ASSERT_TRUE(reply.Value.is_object());
        const auto& r = run.Replies;
        // The query of the empty company, the check, the add, the update.
        EXPECT_TRUE(r[0].Ok) << r[0].Value;
        EXPECT_EQ(Persons(r[0].Value), json::array()) << r[0].Value;
        EXPECT_TRUE(r[1].Ok) << r[1].Value;
        EXPECT_EQ(r[1].Value, json({{"success", true}}));
        EXPECT_TRUE(r[2].Ok) << r[2].Value;
        EXPECT_EQ(r[2].Value, json({{"success", true}}));
        EXPECT_TRUE(r[3].Ok) << r[3].Value;
        EXPECT_EQ(r[3].Value, json({{"success", true}}));
        // Both persons, the second with the new number.
        ASSERT_EQ(Persons(r[4].Value).size(), 2u) << r[4].Value;
        for (const json& person : Persons(r[4].Value))
            if (person["identificationNo"] == ResidentId(2))
                EXPECT_EQ(person["mobile"], "13911112222");
        EXPECT_TRUE(r[5].Ok) << r[5].Value;
        EXPECT_EQ(r[5].Value, json({{"success", true}}));
        // The pass-through, with its own token.
        EXPECT_TRUE(r[6].Ok) << r[6].Value;
        EXPECT_EQ(r[6].Value.value("data", json()),
                  json::parse(taxsim::TPassThroughEcho::EchoOf(R"({"sbxx":{"bz":"外部程序"}})")));
        const auto received = Echo.Last();
        ASSERT_TRUE(received);
        EXPECT_EQ(received->Token, "token-of-this-caller");
        // Every library of the process came from the moved installation or the system.
        EXPECT_FALSE(run.Loaded.empty());
        const std::string build = buildpaths::BuildDir().string();
        const std::string laid = Laid.string();
        for (const std::string& path : run.Loaded) {
            EXPECT_EQ(path.rfind(build, 0), std::string::npos) << path;
            EXPECT_EQ(path.find(laid), std::string::npos) << path;
        }
        bool gateway = false, rendezvous = false;
        for (const std::string& path : run.Loaded) {
            gateway = gateway || path == Library().string();
            rendezvous = rendezvous || path == (Root / host::ClientEntry / "libwinrendezvous.so").string();
        }
        // Found beside the gateway, not through a path into the build.
        if (!unloaded) EXPECT_TRUE(gateway && rendezvous);
        if (unloaded) EXPECT_FALSE(gateway);
    }

    fs::path Temp;
    fs::path Laid;
    fs::path Root;
    fs::path Elsewhere;
    std::string Key;
    taxsim::TTaxServer Server;
    taxsim::TPassThroughEcho Echo{Server, PassThroughPath};
};

TEST_F(InstalledGatewayTest, ACProgramRunsEveryRequestAndEndsWithoutUnloading) {
    for (const char* mode : {"keep", "release"}) {
        LayOut(std::string("c-") + mode);
        Check(Run(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT),
                  {Library().string(), "@requests", "@replies", mode}),
              std::string("C, ") + mode);
    }
}

TEST_F(InstalledGatewayTest, AMovedInstallationOfAnEarlierVersionReachesItsDatabase) {
    LayOut("c-earlier", true);
    Check(Run(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT),
              {Library().string(), "@requests", "@replies", "keep"}),
          "C, earlier connection file");
}

TEST_F(InstalledGatewayTest, ACProgramThatUnloadsTheGatewayEndsCleanly) {
    LayOut("c-unload");
    const TRun run = Run(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT),
                         {Library().string(), "@requests", "@replies", "unload"});
    Check(run, "C, unload", true);
}

// A program whose first request is a pass-through: the services that request starts serve the
// requests over the database after it as well.
TEST_F(InstalledGatewayTest, APassThroughFirstLeavesTheRequestsOverTheDatabaseServed) {
    LayOut("c-passthrough-first");
    std::vector<std::string> lines = Requests();
    std::rotate(lines.begin(), lines.end() - 1, lines.end());
    const TRun run = Run(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT),
                         {Library().string(), "@requests", "@replies", "keep"}, lines);
    EXPECT_EQ(run.Status, 0);
    ASSERT_EQ(run.Replies.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(run.Replies[i].Ok) << lines[i].substr(0, 40) << ": " << run.Replies[i].Value;
}

TEST_F(InstalledGatewayTest, AProgramMayEndWhileAnotherThreadIsInsideARequest) {
    LayOut("c-exit");
    const json company = {{"nsrsbh", host::DefaultCompanyCode}, {"sdyf", "202612"}};
    json query = {{"khdId", 1}};
    query.update(company);
    // A check of many persons keeps the other thread inside the services while the program ends.
    json check = {{"khdId", 4}, {"employeeList", json::array()}};
    check.update(company);
    for (int n = 1; n <= 300; ++n) check["employeeList"].push_back(Person(n, "张三"));
    for (int run = 0; run < 6; ++run) {
        const TRun ended = Run(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT),
                               {Library().string(), "@requests", "@replies", "exit-during"},
                               {"D " + query.dump(), "D " + check.dump()});
        EXPECT_EQ(ended.Status, 0) << "run " << run;
        ASSERT_EQ(ended.Replies.size(), 1u) << "run " << run;
        EXPECT_TRUE(ended.Replies[0].Ok) << ended.Replies[0].Value;
    }
}

TEST_F(InstalledGatewayTest, APythonProgramRunsEveryRequestAndEndsWithoutUnloading) {
    if (std::string(ULV_PYTHON_SKIP).size() > 0) GTEST_SKIP() << ULV_PYTHON_SKIP;
    for (const char* mode : {"keep", "release"}) {
        LayOut(std::string("python-") + mode);
        Check(Run(ULV_PYTHON, {buildpaths::SourcePath("svcloader/tests/gateway_client.py").string(),
                               "--requests", Library().string(), "@requests", "@replies", mode}),
              std::string("Python, ") + mode);
    }
}

// A program that names no folder in its environment finds the client's log in the installation's
// log folder: the day's log of the services and the network exchanges' folder, none of it in the
// user's folder.
TEST_F(InstalledGatewayTest, TheLogGoesToTheInstallationsLogFolder) {
    LayOut("c-log");
    const fs::path home = Temp / "home";
    fs::create_directories(home);
    struct TEnvironment {
        std::map<std::string, std::string> Before;
        explicit TEnvironment(const fs::path& home) {
            for (const char* name :
                 {"ULV_USER_DATA_DIR", "ULV_INSTALL_DIR", "XDG_DATA_HOME", "HOME"})
                if (const char* value = std::getenv(name)) Before[name] = value;
            unsetenv("ULV_USER_DATA_DIR");
            unsetenv("ULV_INSTALL_DIR");
            unsetenv("XDG_DATA_HOME");
            setenv("HOME", home.c_str(), 1);
        }
        ~TEnvironment() {
            for (const char* name :
                 {"ULV_USER_DATA_DIR", "ULV_INSTALL_DIR", "XDG_DATA_HOME", "HOME"})
                unsetenv(name);
            for (const auto& [name, value] : Before) setenv(name.c_str(), value.c_str(), 1);
        }
    } environment(home);
    const std::vector<std::string> lines = Requests();
    const TRun run =
        Run(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT),
            {Library().string(), "@requests", "@replies", "keep"}, {lines.front(), lines.back()});
    EXPECT_EQ(run.Status, 0);
    ASSERT_EQ(run.Replies.size(), 2u);
    for (const TReply& reply : run.Replies) EXPECT_TRUE(reply.Ok) << reply.Value;
    bool dayLog = false;
    std::error_code ec;
    for (fs::directory_iterator it(Root / "log", ec), end; !ec && it != end; it.increment(ec))
        dayLog = dayLog || it->path().extension() == ".log";
    EXPECT_TRUE(dayLog) << "no log in " << (Root / "log");
    EXPECT_TRUE(fs::is_directory(Root / "log" / "NetworkInteraction"));
    EXPECT_FALSE(fs::exists(home / ".local" / "share" / "ulvkhd" / "log"))
        << "the log went to the user's folder";
}

// The gateway's own threads block every signal, so that a signal the program handles reaches one
// of the program's threads: every other thread of the process, watched while the requests run
// (the database's reader of persons and its log copier, the pass-through's transfer among them),
// blocks each signal the program's watcher can block.
TEST_F(InstalledGatewayTest, EveryThreadOfTheGatewayBlocksEverySignal) {
    LayOut("c-threads");
    std::vector<std::string> lines = Requests();
    // A pass-through that waits for its server keeps the transfer's thread there to be seen.
    lines.push_back("N " + SlowPassThrough(500));
    // Persons enough that the adds' commits leave the log to the copier's thread.
    for (int group = 0; group < 2; ++group) {
        json add = {{"khdId", 3},
                    {"nsrsbh", host::DefaultCompanyCode},
                    {"sdyf", "202612"},
                    {"employeeList", json::array()}};
        for (int n = 0; n < 4000; ++n)
            add["employeeList"].push_back(Person(5000 + group * 4000 + n, "王五"));
        lines.push_back("D " + add.dump());
    }
    lines.push_back(
        "D " + json{{"khdId", 1}, {"nsrsbh", host::DefaultCompanyCode}, {"sdyf", "202612"}}.dump());
    const TRun run = Run(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT),
                         {Library().string(), "@requests", "@replies", "threads"}, lines);
    EXPECT_EQ(run.Status, 0);
    ASSERT_EQ(run.Replies.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(run.Replies[i].Ok) << lines[i].substr(0, 40) << ": " << run.Replies[i].Value;
    int seen = 0;
    for (const std::string& line : run.Other) {
        std::istringstream words(line);
        std::string word, mask, name;
        int id = 0, blocked = 0;
        if (!(words >> word >> id >> blocked >> mask) || word != "thread") {
            ADD_FAILURE() << "not a thread: " << line;
            continue;
        }
        std::getline(words, name);
        ++seen;
        EXPECT_EQ(blocked, 1) << "thread " << id << " (" << name
                              << ") takes signals; its blocked signals: " << mask;
    }
    EXPECT_GT(seen, 0) << "no thread of the gateway was seen";
}

// The exit handlers of a run of the C program, as the preloaded log wrote them.
struct TExitHandler {
    int Index = 0;
    std::string Kind;
    std::string Handle;
    std::string Function;
    std::string Module;
    std::string Text() const {
        return "#" + std::to_string(Index) + " " + Kind + " " + Function + " of " + Module;
    }
};

struct TExitLog {
    std::vector<TExitHandler> Registered;
    // Indexes into Registered, in the order the handlers ran.
    std::vector<int> Ran;
};

TExitLog ReadExitLog(const fs::path& file) {
    TExitLog log;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag;
        TExitHandler handler;
        words >> tag >> handler.Index;
        if (tag == "X") {
            log.Ran.push_back(handler.Index);
        } else if (tag == "R" && words >> handler.Kind >> handler.Handle >> handler.Function) {
            std::getline(words >> std::ws, handler.Module);
            if (handler.Index == static_cast<int>(log.Registered.size()))
                log.Registered.push_back(handler);
        }
    }
    return log;
}

// Exit handlers run newest first. The gateway's end waits for the requests in flight (or cuts
// the process off), so a handler of the client's libraries that the process registers after the
// end's would run under a request, and on the thread whose signal handler called exit inside a
// request it could wait for a lock or the allocator held there. So at every moment the newest
// handler of the installation's libraries is the end's: after the end's first registration (as
// the gateway loads), the services' start and the requests register none of theirs (the
// plug-ins loaded then among them), and none registers a thread's end, which runs first.
TEST_F(InstalledGatewayTest, NoExitHandlerOfTheClientRunsBeforeTheGatewaysEnd) {
    LayOut("c-exit-handlers");
    // Beside nothing of the build: the C program checks where its libraries come from.
    const fs::path logger = Temp / "preload" / "libexit_handler_log.so";
    fs::create_directories(logger.parent_path());
    fs::copy_file(buildpaths::BuildPath(ULV_EXIT_HANDLER_LOG), logger);
    const fs::path logFile = Temp / "exit-handlers.log";
    setenv("ULV_EXIT_LOG", logFile.c_str(), 1);
    setenv("LD_PRELOAD", logger.c_str(), 1);
    const TRun run = Run(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT),
                         {Library().string(), "@requests", "@replies", "keep"});
    unsetenv("ULV_EXIT_LOG");
    Check(run, "C, exit handlers logged");
    // The services started in the run: their library and plug-ins came from the installation.
    const std::string ours = Root.string() + "/";
    const auto fromInstallation = [&](const std::string& path) {
        return path.rfind(ours, 0) == 0 && path != Library().string() &&
               path.find("libwinrendezvous.so") == std::string::npos;
    };
    EXPECT_GE(std::count_if(run.Loaded.begin(), run.Loaded.end(), fromInstallation), 3);

    const TExitLog log = ReadExitLog(logFile);
    const auto isOurs = [&](const TExitHandler& handler) {
        return handler.Module.rfind(ours, 0) == 0;
    };
    // The end's handler: the gateway's last registration, repeated after the first requests.
    const TExitHandler* end = nullptr;
    for (const TExitHandler& handler : log.Registered)
        if (handler.Module == Library().string()) end = &handler;
    ASSERT_NE(end, nullptr) << "the gateway registered no exit handler; handlers logged: "
                            << log.Registered.size();
    const auto isEnd = [&](const TExitHandler& handler) {
        return handler.Module == end->Module && handler.Function == end->Function &&
               handler.Handle == end->Handle;
    };
    const int first = std::find_if(log.Registered.begin(), log.Registered.end(), isEnd)->Index;
    std::ostringstream faults;
    for (const TExitHandler& handler : log.Registered) {
        if (!isOurs(handler) || isEnd(handler)) continue;
        if (handler.Kind == "thread")
            faults << "\n  " << handler.Text() << ": runs at a thread's end, before the end's";
        else if (handler.Index > first)
            faults << "\n  " << handler.Text() << ": registered after the end's first (#" << first
                   << "), so it runs before the end's";
    }
    // As they ran (the program's own left out): the end's first of the installation's.
    std::ostringstream ran;
    int firstOursRan = -1;
    for (int index : log.Ran) {
        if (index < 0 || index >= static_cast<int>(log.Registered.size())) continue;
        const TExitHandler& handler = log.Registered[index];
        if (handler.Module == buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT).string()) continue;
        ran << "\n  " << handler.Text();
        if (firstOursRan < 0 && isOurs(handler)) firstOursRan = index;
    }
    EXPECT_TRUE(faults.str().empty())
        << "exit handlers of the installation's libraries that run "
           "before the gateway's end:"
        << faults.str() << "\nthe exit handlers as they ran:" << ran.str();
    ASSERT_GE(firstOursRan, 0) << "no exit handler of the installation ran";
    EXPECT_TRUE(isEnd(log.Registered[firstOursRan]))
        << log.Registered[firstOursRan].Text()
        << " ran first\nthe exit handlers as they ran:" << ran.str();
}

// --- the end of a program while its threads are inside requests

// One run of the end client: who loads the gateway, who ends the program, how and when.
struct TEndRun {
    int Loader = 4;
    int Ender = 4;
    bool Return = false;
    int AfterMs = 0;
    bool MainAsks = false;
    // The pass-through's only request outlasts the end's bound.
    bool Long = false;
    // The end counted from the load: it may come while the loader's first requests run.
    bool DuringFirst = false;
    // The end counted from the load of the client's service library: it comes while the first
    // request starts the services.
    bool FromServices = false;
    // The end by a signal whose handler calls exit, to this thread of the process (by id);
    // -1: by exit or a return.
    int SignalTarget = -1;

    std::string How() const {
        if (SignalTarget >= 0) return "signal" + std::to_string(SignalTarget);
        return Return ? "return" : "exit";
    }
    std::string When() const { return FromServices ? "services" : DuringFirst ? "first" : "after"; }

    std::string Text() const {
        std::ostringstream out;
        out << "loader " << Loader << ", ender " << Ender << " by " << How() << " after " << AfterMs
            << " ms"
            << (FromServices  ? " from the services' start"
                : DuringFirst ? " from the load"
                              : "")
            << ", main " << (MainAsks ? "asks" : "does not ask")
            << (Long ? ", a long pass-through" : "");
        return out.str();
    }
};

// What the end client logged of one request.
struct TLogged {
    bool Started = false;
    bool Done = false;
    bool Ok = false;
    json Reply;
};

// The runs in five parts of 25, each over an installation of its own.
class GatewayEndTest : public InstalledGatewayTest, public ::testing::WithParamInterface<int> {
public:
    // The fifth part ends every run by a signal while the first request starts the services.
    static constexpr int ServicesPart = 4;

protected:
    // The span after the services' library is loaded in which the end is timed: about the first
    // request's rest on this build.
    static constexpr int ServicesStartMs = 3000;
    // Runs whose end met a first request in flight (it printed at the end).
    int EndsInFirst = 0;
    static constexpr int Groups = 8;
    static constexpr int GroupSize = 3;
    static constexpr int AddsPerRun = 3;
    rtl::Ref<dbgate::IDBMechanism> Db;

    static std::string Name(const char* family, int k) {
        static const char* const given[] = {"甲", "乙", "丙", "丁", "戊"};
        return std::string(family) + given[k % 5];
    }
    static int GroupPerson(int group, int k) { return 2000 + group * GroupSize + k; }
    static int AddedPerson(int run, int add, int k) {
        return 3000 + (run * (AddsPerRun + 1) + add) * GroupSize + k;
    }
    static std::string Mobile(int run, int update) {
        char text[16];
        std::snprintf(text, sizeof text, "139%08d", run * 10 + update);
        return text;
    }

    json Company(json request) const {
        request["nsrsbh"] = host::DefaultCompanyCode;
        request["sdyf"] = "202612";
        return request;
    }

    // The requests of one run: thread 0 adds, 1 updates, 2 and the main thread query, 3 passes
    // through; the loader's first requests (thread 5) add and update too.
    std::vector<std::string> Lines(int run, const TEndRun& end, std::mt19937& random) const {
        std::vector<std::string> lines;
        auto line = [&](int thread, const std::string& request) {
            lines.push_back(std::to_string(thread) + " " + request);
        };
        auto adding = [&](int a) {
            json persons = json::array();
            for (int k = 0; k < GroupSize; ++k)
                persons.push_back(Person(AddedPerson(run, a, k), Name("末", k)));
            return "D " + Company({{"khdId", 3}, {"employeeList", persons}}).dump();
        };
        auto updating = [&](int u) {
            json persons = json::array();
            for (int k = 0; k < GroupSize; ++k) {
                json person = Person(GroupPerson(UpdatedGroup(run, u), k), Name("组", k));
                person["mobile"] = Mobile(run, u);
                persons.push_back(person);
            }
            return "D " + Company({{"khdId", 2}, {"employeeList", persons}}).dump();
        };
        // Persons who have left: none, a short reply.
        const std::string query = "D " + Company({{"khdId", 1}, {"employStatus", "2"}}).dump();
        // The loader's first request of each kind, before the end is timed: the end does not
        // meet the process's first request of a kind, which the gateway does not cover
        // (svcloader/README.md).
        // With the end from the services' start, the query over the database is the first: it
        // starts the services and the full environment in one request.
        if (end.FromServices) line(5, query);
        line(5, "N " + SlowPassThrough(0));
        if (end.Long) {
            line(3, "N " + SlowPassThrough(20000 + static_cast<int>(random() % 10000)));
            return lines;
        }
        if (!end.FromServices) line(5, query);
        line(5, adding(AddsPerRun));
        line(5, updating(Groups / 2));
        for (int a = 0; a < AddsPerRun; ++a) line(0, adding(a));
        for (int u = 0; u < Groups / 2; ++u) line(1, updating(u));
        for (int q = 0; q < 2; ++q) {
            line(2, query);
            line(4, query);
        }
        for (int p = 0; p < 2; ++p)
            line(3, "N " + SlowPassThrough(static_cast<int>(random() % 1500)));
        return lines;
    }
    static int UpdatedGroup(int run, int update) { return (run * (Groups / 2) + update) % Groups; }

    // The groups of persons the runs update, added before the first run.
    void AddGroups() {
        json persons = json::array();
        for (int g = 0; g < Groups; ++g)
            for (int k = 0; k < GroupSize; ++k) {
                json person = Person(GroupPerson(g, k), Name("组", k));
                // One number for the whole group: an update changes all of them or none.
                person["mobile"] = "13800000000";
                persons.push_back(person);
            }
        const TRun run = Run(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT),
                             {Library().string(), "@requests", "@replies", "keep"},
                             {"D " + Company({{"khdId", 3}, {"employeeList", persons}}).dump()});
        ASSERT_EQ(run.Status, 0);
        ASSERT_EQ(run.Replies.size(), 1u);
        ASSERT_TRUE(run.Replies[0].Ok) << run.Replies[0].Value;
    }

    // Runs the end client, its error output into a file; the status as Run() gives it, or -1
    // when it has not ended within the bound (it is killed then).
    int RunEndClient(const std::vector<std::string>& args, const fs::path& errors) {
        std::vector<std::string> all = {buildpaths::BuildPath(ULV_GATEWAY_END_CLIENT).string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The end leaves requests and their memory behind on purpose.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // Its signal's handler calls exit on purpose: ThreadSanitizer would report each call of
        // the exit handlers as unsafe in a handler. Every other report stays on.
        const char* tsanGiven = std::getenv("TSAN_OPTIONS");
        std::string tsanOptions = tsanGiven ? tsanGiven : "";
        if (tsanOptions.find("report_signal_unsafe") == std::string::npos) {
            if (!tsanOptions.empty()) tsanOptions += ":";
            setenv("TSAN_OPTIONS", (tsanOptions + "report_signal_unsafe=0").c_str(), 1);
        }
        const std::string folder = Elsewhere.string(), errorFile = errors.string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, 2) < 0 || chdir(folder.c_str()) != 0) _exit(120);
            execv(argv[0], argv.data());
            _exit(121);
        }
        if (pid < 0) return -1;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        for (;;) {
            int status = 0;
            const pid_t ended = waitpid(pid, &status, WNOHANG);
            if (ended == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (ended < 0) return -1;
            if (std::chrono::steady_clock::now() > bound) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The log of a run by thread and index.
    static std::map<std::pair<int, int>, TLogged> ReadLog(const fs::path& log) {
        std::map<std::pair<int, int>, TLogged> logged;
        std::ifstream in(log, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string what;
            int thread = -1, index = -1, ok = 0;
            words >> what >> thread >> index;
            // When the ender saw the services' library: the end's timing, no request.
            if (what == "services") continue;
            TLogged& entry = logged[{thread, index}];
            if (what == "start") {
                entry.Started = true;
            } else if (what == "done") {
                words >> ok;
                std::string reply;
                std::getline(words, reply);
                entry.Done = true;
                entry.Ok = ok == 1;
                entry.Reply = json::parse(reply, nullptr, false);
            } else {
                ADD_FAILURE() << "a line of the log that is neither: " << line;
            }
        }
        return logged;
    }

    // The first field of the first row, over the connection of the check that runs now.
    std::string Text(const std::string& sql) {
        if (!Db)
            Db =
                dbgate::MakeDBService()->OpenSQLite("Check", (Root / host::DatabaseEntry).string());
        if (!Db) return "no database";
        auto query = Db->NewQuery();
        if (!query->OpenSQL(sql) || query->Eof()) return "no answer: " + query->GetLastError();
        return query->GetRecord()->Field(0)->AsString();
    }

    std::string PersonsOf(const std::vector<int>& persons) {
        std::string in;
        for (int n : persons) in += (in.empty() ? "'" : ",'") + ResidentId(n) + "'";
        return "FROM NSRJCXXZB WHERE ZZHM IN (" + in + ")";
    }

    // The store after a run: whole, each request's persons stored all or not at all, each
    // request that answered success stored, each that failed stored nothing.
    void CheckStore(int run, const TEndRun& end,
                    const std::map<std::pair<int, int>, TLogged>& logged) {
        // Closed before the next run writes.
        struct TClose {
            rtl::Ref<dbgate::IDBMechanism>& Db;
            ~TClose() { Db = nullptr; }
        } close{Db};
        EXPECT_EQ(Text("PRAGMA integrity_check"), "ok");
        if (end.Long) return;
        auto entry = [&](int thread, int index) {
            const auto it = logged.find({thread, index});
            return it == logged.end() ? TLogged() : it->second;
        };
        const std::string whole = std::to_string(GroupSize);
        for (int a = 0; a <= AddsPerRun; ++a) {
            std::vector<int> persons;
            for (int k = 0; k < GroupSize; ++k) persons.push_back(AddedPerson(run, a, k));
            const std::string stored = Text("SELECT COUNT(*) " + PersonsOf(persons));
            const TLogged add = a < AddsPerRun ? entry(0, a) : entry(5, 2);
            SCOPED_TRACE("add " + std::to_string(a));
            if (add.Done) {
                EXPECT_EQ(stored, add.Ok ? whole : "0") << add.Reply;
            } else if (!add.Started) {
                EXPECT_EQ(stored, "0");
            } else {
                EXPECT_TRUE(stored == "0" || stored == whole) << stored;
            }
        }
        for (int u = 0; u <= Groups / 2; ++u) {
            std::vector<int> persons;
            for (int k = 0; k < GroupSize; ++k)
                persons.push_back(GroupPerson(UpdatedGroup(run, u), k));
            SCOPED_TRACE("update " + std::to_string(u));
            EXPECT_EQ(Text("SELECT COUNT(DISTINCT LXDH) " + PersonsOf(persons)), "1");
            const TLogged update = u < Groups / 2 ? entry(1, u) : entry(5, 3);
            const std::string mobile = Text("SELECT MAX(LXDH) " + PersonsOf(persons));
            if (update.Done && update.Ok) EXPECT_EQ(mobile, Mobile(run, u)) << update.Reply;
            if (update.Done && !update.Ok) EXPECT_NE(mobile, Mobile(run, u)) << update.Reply;
            if (!update.Started) EXPECT_NE(mobile, Mobile(run, u));
        }
    }
};

TEST_P(GatewayEndTest, AProgramEndsWhileItsThreadsAreInsideRequests) {
    LayOut("c-end");
    AddGroups();
    // ULV_GATEWAY_END_RUNS runs each part more often than the 25 a test run takes.
    const char* runsText = std::getenv("ULV_GATEWAY_END_RUNS");
    const int Runs = runsText && std::atoi(runsText) > 0 ? std::atoi(runsText) : 25;
    std::mt19937 random(20261217 + GetParam());
    for (int run = GetParam() * Runs; run < (GetParam() + 1) * Runs; ++run) {
        TEndRun end;
        end.Long = run % 33 == 5;
        end.Loader = static_cast<int>(random() % 5);
        end.MainAsks = run % 2 == 0;
        if (end.Long) {
            // The pass-through is in flight when the program ends, and outlasts the end's bound.
            end.Loader = 3;
            end.Ender = static_cast<int>(random() % 3);
            end.AfterMs = 1000;
            end.MainAsks = false;
        } else {
            end.Ender = static_cast<int>(random() % 5);
            end.AfterMs = static_cast<int>(random() % 1000);
            // Often the main thread loads the gateway and ends the program itself.
            if (run % 4 == 1) end.Loader = end.Ender = 4;
        }
        end.Return = end.Ender == 4 && random() % 2 == 0;
        if (!end.Long && run % 4 == 2) {
            // The main thread never loads the gateway; a worker makes the first request of each
            // kind while the main thread ends the program.
            end.Loader = static_cast<int>(random() % 4);
            end.Ender = 4;
            end.MainAsks = false;
            end.DuringFirst = true;
            end.AfterMs = static_cast<int>(random() % 1500);
        }
        if (!end.Long && !end.Return && run % 4 == 3) {
            // A signal whose handler calls exit, to each thread of the process in turn (the
            // gateway's own included), also during the first requests.
            end.SignalTarget = run / 4 % 8;
            end.DuringFirst = run % 8 == 7;
        }
        if (GetParam() == ServicesPart) {
            // The part of the services' start: a signal whose handler calls exit, while the
            // loader's first request starts the services, every other time to the loader itself
            // (inside that request), else to each thread of the process in turn.
            end = TEndRun();
            end.Loader = static_cast<int>(random() % 5);
            end.Ender = (end.Loader + 1 + static_cast<int>(random() % 4)) % 5;
            end.DuringFirst = end.FromServices = true;
            end.AfterMs = static_cast<int>(random() % ServicesStartMs);
            // The threads in the order of their ids: the main thread, then the workers 0 to 3.
            const int loaderIndex = end.Loader == 4 ? 0 : end.Loader + 1;
            end.SignalTarget = run % 2 == 0 ? loaderIndex : run / 2 % 12;
        }
        SCOPED_TRACE("run " + std::to_string(run) + ": " + end.Text());

        const fs::path requests = Temp / "end-requests.txt", log = Temp / "end-log.txt",
                       errors = Temp / "end-errors.txt";
        {
            std::ofstream out(requests, std::ios::binary);
            for (const std::string& line : Lines(run, end, random)) out << line << "\n";
        }
        const int status =
            RunEndClient({Library().string(), requests.string(), log.string(),
                          std::to_string(end.Loader), std::to_string(end.Ender), end.How(),
                          std::to_string(end.AfterMs), end.MainAsks ? "1" : "0", end.When()},
                         errors);
        std::ifstream errorText(errors);
        const std::string error((std::istreambuf_iterator<char>(errorText)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(error.find("Sanitizer"), std::string::npos) << error;
        EXPECT_EQ(error.find("runtime error"), std::string::npos) << error;
        const auto logged = ReadLog(log);
        // A request cut off at the end's bound ends the process with the header's status, and so
        // does an end by a signal on the thread inside the request (it cannot wait for itself);
        // either needs a request in flight. A first request (the services' start) may outlast the
        // bound on a loaded machine.
        if (end.Long) {
            ASSERT_EQ(status, ULVKHD_CUT_OFF_STATUS) << error;
        } else if (status == ULVKHD_CUT_OFF_STATUS && (end.SignalTarget >= 0 || end.DuringFirst)) {
            EXPECT_NE(error.find("[TUlv_KHD_Manager.End]"), std::string::npos) << error;
            EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const auto& entry) {
                return entry.second.Started && !entry.second.Done;
            })) << "cut off without a request in flight";
        } else {
            ASSERT_NE(status, -1) << "the program did not end: killed after the bound";
            ASSERT_EQ(status, 23) << error;
        }

        for (const auto& [request, entry] : logged)
            if (entry.Done)
                EXPECT_TRUE(entry.Reply.is_object()) << request.first << " " << request.second;
        // A first request the end met keeps working: answered, it answers success (the services
        // it started and their temporary folder stay until the end has waited for it).
        for (int index = 0; index < 4; ++index) {
            const auto first = logged.find({5, index});
            if (first == logged.end()) continue;
            if (first->second.Done)
                EXPECT_TRUE(first->second.Ok)
                    << "first request " << index << ": " << first->second.Reply;
            if (first->second.Started && !first->second.Done) ++EndsInFirst;
        }
        if (end.Long) {
            // Cut off at the end's bound, long before the server answered.
            const auto pass = logged.find({3, 0});
            ASSERT_NE(pass, logged.end());
            EXPECT_TRUE(pass->second.Started);
            EXPECT_FALSE(pass->second.Done) << pass->second.Reply;
        }
        CheckStore(run, end, logged);
        if (HasFailure()) break;
    }
    std::printf("ends that met a first request in flight: %d of %d runs\n", EndsInFirst, Runs);
    // The store still serves requests.
    const TRun after = Run(buildpaths::BuildPath(ULV_GATEWAY_C_CLIENT),
                           {Library().string(), "@requests", "@replies", "keep"},
                           {"D " + Company({{"khdId", 1}}).dump()});
    ASSERT_EQ(after.Replies.size(), 1u);
    EXPECT_TRUE(after.Replies[0].Ok) << after.Replies[0].Value;
    EXPECT_EQ(Persons(after.Replies[0].Value).size(),
              static_cast<size_t>(std::stoi(Text("SELECT COUNT(*) FROM NSRJCXXZB"))));
}

INSTANTIATE_TEST_SUITE_P(Parts, GatewayEndTest,
                         ::testing::Range(0, GatewayEndTest::ServicesPart + 1));

// The README's demo of the pass-through, run as it stands there: its command line, with the
// installation and the port of the host's demo server over that installation (what `scripts/run`
// prints), must end with the demo server's answer.
TEST_F(InstalledGatewayTest, TheReadmesDemoRecipeReachesTheDemoServer) {
    // The demo is a Python program that loads the gateway.
    if (std::string(ULV_PYTHON_SKIP).size() > 0) GTEST_SKIP() << ULV_PYTHON_SKIP;
    LayOut("demo");
    const host::TDemoServerTls tls = host::DemoServerTls(Root);
    host::TEmbeddedServer demo(Key, host::ShippedDemoAccount, host::ShippedDemoPassword, "", "", {},
                               tls.CertFile, tls.KeyFile);
    ASSERT_TRUE(demo.Start()) << demo.LastError();
    const std::string url = demo.BaseUrl();
    const std::string port = url.substr(url.rfind(':') + 1);

    std::ifstream readme(buildpaths::SourcePath("svcloader/README.md"));
    std::vector<std::string> args;
    for (std::string line; args.empty() && std::getline(readme, line);) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != "svcloader/demo-passthrough") continue;
        args.push_back(buildpaths::SourcePath(word).string());
        while (words >> word)
            args.push_back(word == "<root>" ? Root.string() : word == "<port>" ? port : word);
    }
    ASSERT_EQ(args.size(), 3u) << "the README shows no command line svcloader/demo-passthrough "
                                  "<root> <port>";
    const TRun run = Run(ULV_PYTHON, args);
    EXPECT_EQ(run.Status, 0) << "the demo's reply (above) was no success";
    EXPECT_EQ(Echo.Count(), 0) << "the demo went to the test's server, not the demo server";
}

}  // namespace
