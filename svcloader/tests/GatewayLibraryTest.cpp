// The gateway library as an outside program uses it, from a fixture installation.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GatewayClient.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/cipher/f_VornDESCryptFile.h"
#include "svclib/BaseFuncs.h"
#include "svcloader/core/f_PlatformProxyImpl.h"
#include "buildpaths/BuildPaths.h"
#include "svcloader/include/ulvkhd_gateway.h"
#include "testing/FixtureInstall.h"
#include "taxsim/PassThroughEcho.h"
#include "taxsim/TaxServer.h"
#include "winapi/Module.h"
#include "winapi/Rendezvous.h"

namespace {

class GatewayLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Library = Install.Root() /
                  Install.AddFile(buildpaths::BuildPath(ULV_SVCLOADER_SO), host::ClientEntry);
    }

    // The installation's service library, its key, the local tax server over HTTPS (its
    // authority trusted) as the default server of the pass-through, with an echo at `path`.
    void AddTaxServer(const std::string& key, const std::string& path) {
        namespace fs = std::filesystem;
        Key = key;
        Install.AddFile(buildpaths::BuildPath(ULV_SVCLIB_SO));
        framework::WriteInstallKey(Install.Root(), framework::ConfigFileKeyName, key);
        fs::copy_file(taxsim::TestCertFile(),
                      Install.Root() / svcloader::TPlatformProxyManager::TrustedCAEntry);
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        Echo = std::make_unique<taxsim::TPassThroughEcho>(Server, path);
        const fs::path defaults = Install.ClientDir() / "AppComs" / "Difference" / "default";
        fs::create_directories(defaults);
        std::ofstream(defaults / "MainCommunication.ncc")
            << "<ROOT><COMMUNICATIONS><COMMUNICATION><NAME>GRSDSFSJSCOMMUNICATION</NAME><SERVERS>"
               "<SERVER><SERVERIP>https://127.0.0.1</SERVERIP><PORT>"
            << Server.Port()
            << "</PORT></SERVER></SERVERS></COMMUNICATION></COMMUNICATIONS></ROOT>";
    }
    // A protected member under the installation's key.
    std::string Protect(const std::string& plain) const {
        auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
        return funcs->Base64Encode(shellview::DESCipherBytes(plain, Key, true));
    }

    static nlohmann::json Parsed(const char* reply) {
        nlohmann::json back = nlohmann::json::parse(reply, nullptr, false);
        EXPECT_FALSE(back.is_discarded()) << reply;
        return back;
    }

    testsupport::TFixtureInstall Install;
    std::filesystem::path Library;
    std::string Key;
    taxsim::TTaxServer Server;
    std::unique_ptr<taxsim::TPassThroughEcho> Echo;
};

TEST_F(GatewayLibraryTest, ACProgramRunsTheWholeCycleTwice) {
    TGatewayClientRun run;
    RunGatewayClient(Library.c_str(), R"({"khdId":3})", R"({"khdId":"3","nsrsbh":"91X"})", &run);
    ASSERT_EQ(run.FailedStep, 0) << run.Note;

    const nlohmann::json refused = Parsed(run.NoDataBaseReply);
    EXPECT_EQ(refused["success"], false);
    EXPECT_EQ(refused["messageCode"], "10000001");
    EXPECT_EQ(refused["data"], nlohmann::json::object());
    // The Chinese text crosses as escapes only.
    EXPECT_NE(std::string(run.NoDataBaseReply).find(R"(\u5f53\u524d)"), std::string::npos);

    // No service library in this installation: the full environment does not start.
    EXPECT_EQ(Parsed(run.WithDataBaseReply)["messageCode"], "10000101");
    EXPECT_EQ(Parsed(run.SecondCycleReply)["messageCode"], "10000001");
}

// A C program passes a request through to the local tax server over HTTPS: the gateway starts
// its own factory from the installation, registers its platform manager, and trusts the
// installation's own authority.
TEST_F(GatewayLibraryTest, ACProgramPassesARequestThroughToTheTaxServer) {
    namespace fs = std::filesystem;
    AddTaxServer("c-client-key", "/api/send/data");
    auto protect = [this](const std::string& plain) { return Protect(plain); };
    const std::string body = R"({"sbxx":{"bz":"pass-through"}})";
    const nlohmann::json request = {{"khdId", 20},
                                    {"url", "/api/send/data"},
                                    {"header", protect(R"({"encryption":false})")},
                                    {"body", protect(body)},
                                    {"token", protect("c-token")},
                                    {"djxh", "101"},
                                    {"nsrsbh", "91X"},
                                    {"sdyf", "202612"}};

    TGatewayClientRun run;
    RunGatewayClient(Library.c_str(), request.dump().c_str(), R"({"khdId":3})", &run);
    ASSERT_EQ(run.FailedStep, 0) << run.Note;
    for (const char* reply : {run.NoDataBaseReply, run.SecondCycleReply}) {
        const nlohmann::json back = Parsed(reply);
        EXPECT_EQ(back["success"], true) << reply;
        EXPECT_EQ(back["data"], nlohmann::json::parse(taxsim::TPassThroughEcho::EchoOf(body)));
    }
    EXPECT_EQ(Echo->Count(), 2);
    const auto received = Echo->Last();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->Body, body);
    EXPECT_EQ(received->TaxId, "06");
    EXPECT_EQ(received->DJXH, "101");
    EXPECT_EQ(received->NSRSBH, "91X");
    EXPECT_EQ(received->REQSOURCE, "Nolwex.Harvk2");
    EXPECT_EQ(received->Token, "c-token");
    EXPECT_FALSE(fs::exists(Install.ClientDir() / "temp"));
}

// Three callers one after the other through the C interface: the second sends no token, the
// third sends one too large for the server; none gets another's token, and the request after
// the large one still goes.
TEST_F(GatewayLibraryTest, EachPassThroughRequestSendsOnlyItsOwnToken) {
    AddTaxServer("token-key", "/api/send/data");
    auto protect = [this](const std::string& plain) { return Protect(plain); };
    auto request = [&](const std::string& token) {
        nlohmann::json r = {{"khdId", 20},
                            {"url", "/api/send/data"},
                            {"header", protect(R"({"encryption":false})")},
                            {"body", protect(R"({"a":1})")}};
        if (!token.empty()) r["token"] = protect(token);
        return r.dump();
    };

    winapi::TLibrary library;
    ASSERT_TRUE(library.Load(Library)) << library.LastError();
    auto init = library.Proc<TUlvKHD_InitServiceFactory>("InitServiceFactory");
    auto procs = library.Proc<TUlvKHD_GetKHDManagerProcs>("GetKHDManagerProcs")();
    auto freeText = library.Proc<TUlvKHD_FreeText>("UlvKHD_FreeText");
    ASSERT_TRUE(init && procs && freeText && init());
    IUlv_KHD_Manager* manager = nullptr;
    procs->GetManager(&manager);
    ASSERT_NE(manager, nullptr);
    auto ask = [&](const std::string& text) {
        char* reply = nullptr;
        manager->lpVtbl->DUDIEventNoDataBase(manager, text.c_str(), &reply);
        const nlohmann::json back = Parsed(reply);
        freeText(reply);
        return back;
    };

    EXPECT_EQ(ask(request("first-callers-secret"))["success"], true);
    ASSERT_TRUE(Echo->Last());
    EXPECT_EQ(Echo->Last()->Token, "first-callers-secret");
    EXPECT_EQ(ask(request(""))["success"], true);
    EXPECT_FALSE(Echo->Last()->HasToken) << Echo->Last()->Token;
    ask(request(std::string(64 * 1024, 't')));
    const nlohmann::json after = ask(request(""));
    EXPECT_EQ(after["success"], true) << after;
    EXPECT_FALSE(Echo->Last()->HasToken);

    manager->lpVtbl->Release(manager);
    procs->ReleaseManager();
    library.Proc<TUlvKHD_UnServiceFactory>("UnServiceFactory")();
}

// The loads whose probe ended, in order (see OwnedProbe.cpp).
std::vector<int>& ProbesEnded() {
    static std::vector<int> ended;
    return ended;
}
void ProbeEnded(int load) { ProbesEnded().push_back(load); }

// A caller that unloads the gateway and loads it again in the same process: each unload ends
// what that load made to hold until its unload, after the services it started are gone; nothing
// is left for the leak check, and the next load makes its own.
TEST_F(GatewayLibraryTest, EachUnloadEndsWhatThatLoadHeldUntilItsUnload) {
    namespace fs = std::filesystem;
    AddTaxServer("probe-key", "/api/send/data");
    const fs::path probe =
        Install.Root() /
        Install.AddFile(buildpaths::BuildPath(ULV_SVCLOADER_OWNED_PROBE_SO), host::ClientEntry);
    const nlohmann::json request = {{"khdId", 20},
                                    {"url", "/api/send/data"},
                                    {"header", Protect(R"({"encryption":false})")},
                                    {"body", Protect(R"({"a":1})")}};
    ProbesEnded().clear();
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        void* library = dlopen(probe.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto init =
            reinterpret_cast<TUlvKHD_InitServiceFactory>(dlsym(library, "InitServiceFactory"));
        auto uninit =
            reinterpret_cast<TUlvKHD_UnServiceFactory>(dlsym(library, "UnServiceFactory"));
        auto procs =
            reinterpret_cast<TUlvKHD_GetKHDManagerProcs>(dlsym(library, "GetKHDManagerProcs"));
        auto freeText = reinterpret_cast<TUlvKHD_FreeText>(dlsym(library, "UlvKHD_FreeText"));
        auto make =
            reinterpret_cast<void (*)(void (*)(int), int)>(dlsym(library, "OwnedProbe_Make"));
        ASSERT_TRUE(init && uninit && procs && freeText && make);
        ASSERT_TRUE(init());
        IUlv_KHD_Manager* manager = nullptr;
        procs()->GetManager(&manager);
        ASSERT_NE(manager, nullptr);
        // A request that starts the gateway's own services, then the probe.
        char* reply = nullptr;
        manager->lpVtbl->DUDIEventNoDataBase(manager, request.dump().c_str(), &reply);
        EXPECT_EQ(Parsed(reply)["success"], true) << reply;
        freeText(reply);
        make(&ProbeEnded, load);
        // A second use finds the first object.
        make(&ProbeEnded, -load);
        manager->lpVtbl->Release(manager);
        procs()->ReleaseManager();
        EXPECT_TRUE(uninit());
        // Withdrawing the record ends nothing: the library is still loaded.
        EXPECT_EQ(ProbesEnded().size(), static_cast<size_t>(load - 1));

        ASSERT_EQ(dlclose(library), 0);
        EXPECT_EQ(dlopen(probe.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
        std::vector<int> expected;
        for (int i = 1; i <= load; ++i) expected.push_back(i);
        EXPECT_EQ(ProbesEnded(), expected);
    }
}

TEST_F(GatewayLibraryTest, TheLibraryLiesInTheClientsFolder) {
    EXPECT_EQ(Library.parent_path(), Install.ClientDir());
    EXPECT_TRUE(std::filesystem::is_regular_file(Library));
}

TEST_F(GatewayLibraryTest, ANameAnotherModulePublishedStaysAndTheManagerIsMadeAllTheSame) {
    static const int OtherRecord = 0;
    ASSERT_TRUE(WinRegisterClass(ULVKHD_GATEWAY_CLASS_NAME, &OtherRecord, &OtherRecord));
    {
        winapi::TLibrary library;
        ASSERT_TRUE(library.Load(Library)) << library.LastError();
        auto init = library.Proc<TUlvKHD_InitServiceFactory>("InitServiceFactory");
        auto uninit = library.Proc<TUlvKHD_UnServiceFactory>("UnServiceFactory");
        auto procs = library.Proc<TUlvKHD_GetKHDManagerProcs>("GetKHDManagerProcs")();
        ASSERT_TRUE(init && uninit && procs);
        EXPECT_TRUE(init());
        EXPECT_EQ(WinLookupClass(ULVKHD_GATEWAY_CLASS_NAME), &OtherRecord);

        // The same manager each time.
        IUlv_KHD_Manager* first = nullptr;
        IUlv_KHD_Manager* second = nullptr;
        procs->GetManager(&first);
        procs->GetManager(&second);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        first->lpVtbl->Release(first);
        second->lpVtbl->Release(second);
        procs->ReleaseManager();

        // Not its own to withdraw.
        EXPECT_FALSE(uninit());
        EXPECT_EQ(WinLookupClass(ULVKHD_GATEWAY_CLASS_NAME), &OtherRecord);
    }
    EXPECT_EQ(WinLookupClass(ULVKHD_GATEWAY_CLASS_NAME), &OtherRecord);
    EXPECT_TRUE(WinUnregisterClass(ULVKHD_GATEWAY_CLASS_NAME, &OtherRecord));
}

}  // namespace
