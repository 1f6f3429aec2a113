// The gateway of a laid-out installation, as outside programs use it: the installation is laid
// out from this build into a temporary folder and moved, not laid out again, and a C program and
// a Python program, each written from the gateway's header and README only, run every request
// through it from another folder and end their process without unloading it (or, the C program,
// unloading it).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/cipher/f_VornDESCryptFile.h"
#include "framework/config/f_InstallSettings.h"
#include "host/install/BuiltParts.h"
#include "host/install/DefaultInstall.h"
#include "host/install/HostInstall.h"
#include "host/install/VendorInstall.h"
#include "host/shell/EmbeddedServer.h"
#include "svclib/BaseFuncs.h"
#include "buildpaths/BuildPaths.h"
#include "taxsim/PassThroughEcho.h"
#include "taxsim/TaxServer.h"
#include "winapi/Process.h"
#include "winapi/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* PassThroughPath = "/api/send/data";

// A resident identity number with its check character.
std::string ResidentId(int n) {
    const std::string first17 = "11010119900101" + std::to_string(100 + n);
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
    for (const char* mode : {"keep", "release"}) {
        LayOut(std::string("python-") + mode);
        Check(Run(ULV_PYTHON, {buildpaths::SourcePath("svcloader/tests/gateway_client.py").string(),
                               "--requests", Library().string(), "@requests", "@replies", mode}),
              std::string("Python, ") + mode);
    }
}

// The README's demo of the pass-through, run as it stands there: its command line, with the
// installation and the port of the host's demo server over that installation (what `scripts/run`
// prints), must end with the demo server's answer.
TEST_F(InstalledGatewayTest, TheReadmesDemoRecipeReachesTheDemoServer) {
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
