/*
 * Sets up what a network manager needs in order to run in a test, with the means to steer and
 * watch it. NetTest puts the HTTP client, the user interface and the platform into the factory and
 * keeps references to the same objects, so a test changes them directly and reads back what the
 * managers did. Request files are written by NewRequest and answers are read by AnswerFiles, with
 * the local server between them. Managers from NewManager wait on TFakeClock, so time-outs pass
 * without real waiting.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vendors/cryptlib/CryptConfig.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetManagerImpl.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "svclib/HttpClient.h"
#include "svclib/InstallDir.h"
#include "svclib/ScriptedUIService.h"
#include "svclib/SilentProgressView.h"
#include "taxsim/FileProtocol.h"
#include "taxsim/TaxServer.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "testing/FixtureInstall.h"
#include "vendors/cryptlib/TestKeys.h"
#include "vendors/cryptlib/VendorCrypto.h"

// The network managers over a fixture installation: the withholding client ("57") in the
// installation folder with the shipped "Action.ini", the certificate vendor's library and its
// test keys, the real common functions and HTTP client in a fake factory, and the local tax
// server on HTTPS speaking the file protocol.
namespace framework::nettest {

namespace fs = std::filesystem;

// A file that cannot be opened gives "" and no error, just like an empty one.
inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the content; the folder must exist, and a failed write goes unreported. The temporary
// stream closes at the end of the statement, so the file is complete on return.
inline void WriteFile(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

inline std::string Pem(vendors::TTestKey key) {
    std::string pem, error;
    EXPECT_TRUE(vendors::ReadKeyFile(vendors::TestKeyFile(key), pem, error)) << error;
    return pem;
}

// The host as it encrypts and decrypts by certificate type: through the vendor library.
class TVendorPlatform : public testsupport::TFakePlatformManager {
public:
    // The vendor's message is dropped, as this call has no way to return it. InstallRoot is read
    // at each call, which lets the fixture set it after construction.
    bool DecryptFileByCryptType(std::string_view configPath, std::string_view typeCode,
                                const std::string& source, const std::string& target) override {
        std::string message;
        return vendors::DecryptFileByVendor(InstallRoot, configPath, typeCode, source, target, message);
    }
    bool EncryptFileByCryptType(std::string_view configPath, std::string_view typeCode,
                                const std::string& source, const std::string& target,
                                std::string& message) override {
        return vendors::EncryptFileByVendor(InstallRoot, configPath, typeCode, source, target, message);
    }
};

class TProxy : public rtl::TInterfacedObject<host::IProxySettings> {
public:
    bool GetUseProxy() override { return UseProxy; }
    int32_t GetProxyKind() override { return 5; }
    std::string GetProxyHost() override { return "proxy.example"; }
    int32_t GetProxyPort() override { return 1080; }
    std::string GetProxyUser() override { return "user"; }
    std::string GetProxyPassword() override { return "secret"; }
    bool UseProxy = true;
};

// The shared client, recording the settings that the managers apply.
class TSpyHttpClient : public svclib::THttpClient {
public:
    // Just the address is recorded; kind, port and time-out reach the real client unseen. A port
    // shows in Calls if the manager made it part of the address text.
    void SetServer(int32_t kind, std::string_view address, int32_t port, int32_t timeOut,
                   int32_t reserved1, int32_t reserved2) override {
        Calls.push_back("SetServer " + std::string(address));
        THttpClient::SetServer(kind, address, port, timeOut, reserved1, reserved2);
    }
    void SetUseSSL(bool useSSL) override {
        Calls.push_back(std::string("SetUseSSL ") + (useSSL ? "1" : "0"));
        THttpClient::SetUseSSL(useSSL);
    }
    void SetSSLVersion(int32_t version) override {
        Calls.push_back("SetSSLVersion " + std::to_string(version));
        THttpClient::SetSSLVersion(version);
    }
    // Recorded but not passed on: the client would otherwise try to reach the local server through
    // a proxy that does not exist.
    void SetProxy(int32_t kind, std::string_view host, int32_t port, int32_t timeOut,
                  std::string_view user, std::string_view password) override {
        Calls.push_back("SetProxy " + std::to_string(kind) + " " + std::string(host) + " " +
                        std::to_string(port) + " " + std::to_string(timeOut) + " " +
                        std::string(user) + " " + std::string(password));
    }
    void SetDeleteNetFile(bool deleteFiles) override {
        Calls.push_back(std::string("SetDeleteNetFile ") + (deleteFiles ? "1" : "0"));
        THttpClient::SetDeleteNetFile(deleteFiles);
    }
    void SetExtraHeaders(std::string_view text) override {
        Calls.push_back("SetExtraHeaders " + std::string(text));
        THttpClient::SetExtraHeaders(text);
    }
    // FailInitialize is tested first, so a simulated failure leaves the real client as it was.
    bool Initialize(bool reinitialize) override {
        return !FailInitialize && THttpClient::Initialize(reinitialize);
    }
    // The recorded calls that begin with `prefix`.
    std::vector<std::string> CallsOf(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& call : Calls) {
            // rfind from position 0 can match at the start and nowhere else: "SetUseSSL" finds
            // "SetUseSSL 1", while "UseSSL" does not. An empty prefix matches each call.
            if (call.rfind(prefix, 0) == 0) out.push_back(call);
        }
        return out;
    }

    std::vector<std::string> Calls;
    bool FailInitialize = false;
};

// A shown progress view that keeps every position it is set to.
class TWatchedProgressView : public svclib::TSilentProgressView {
public:
    bool GetVisible() override { return true; }
    // The user's cancel, as the test decides it while a request waits.
    bool GetCancelled() override { return CancelWhen && CancelWhen(); }
    // Asked on each poll, so it can go by the clock or by a count. GetCancelled tests it for null
    // first, because calling an empty std::function throws.
    std::function<bool()> CancelWhen;
    void SetPosition(int32_t pos) override {
        Positions.push_back(pos);
        TSilentProgressView::SetPosition(pos);
    }
    std::vector<int32_t> Positions;
};

// A clock that moves only while the manager waits: every pump lets 250 ms pass.
struct TFakeClock {
    // Starts at the clock's epoch, so that Elapsed can take the time since the epoch as the total
    // waited.
    TNetWaitHooks::TClock::time_point Now{};
    int Pumps = 0;

    // The hooks keep a pointer to this clock, so it must outlive the managers that use them and
    // must not be moved.
    TNetWaitHooks Hooks() {
        TNetWaitHooks hooks;
        hooks.Now = [this] { return Now; };
        // Returns at once without sleeping and never goes past the limit: a wait of 1000 ms takes
        // four pumps, a limit of 100 adds 100, and a limit of 0 adds nothing.
        hooks.Pump = [this](std::chrono::milliseconds limit) {
            ++Pumps;
            Now += std::min(limit, std::chrono::milliseconds(250));
        };
        return hooks;
    }
    std::chrono::milliseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Now.time_since_epoch());
    }
};

class NetTest : public ::testing::Test {
protected:
    static constexpr const char* AgentCode = "91310000MA1FL0001X";

    // FProtocol takes the server's private and the client's public key, the server's half of the
    // exchange, and a key from FInstall, which must therefore be declared before it.
    NetTest()
        : FPlatform(rtl::MakeRef<TVendorPlatform>()),
          FClient(rtl::MakeRef<TSpyHttpClient>()),
          FUI(rtl::MakeRef<svclib::TScriptedUIService>()),
          FProgress(rtl::MakeRef<TWatchedProgressView>()),
          FProtocol({Pem(vendors::TTestKey::ServerPrivate), Pem(vendors::TTestKey::ClientPublic),
                     FInstall.InstallKey("ConfigFileKey")}) {
        // The variable belongs to the whole process, so the destructor removes it again.
        setenv(svclib::InstallDirEnv, FInstall.Root().c_str(), 1);
        auto& factory = FScope.Factory();
        factory.RegisterNamedService(
            svclib::IBaseFuncs::IID, DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        factory.RegisterNamedService(svclib::IHttpClient::IID, DefaultServiceName,
                                     rtl::Query<rtl::IInterface>(FClient));
        FUI->SetProgressView(FProgress);
        factory.RegisterNamedService(svclib::IUIService::IID, DefaultServiceName,
                                     rtl::Query<rtl::IInterface>(FUI));
        ServicesInit("");
        FPlatform->InstallRoot = FInstall.Root().string() + "/";
        // The client lives in the installation root itself, which is why ClientDir returns that
        // root.
        FPlatform->AddSubApp("57", "代扣代缴管理", FInstall.Root());
        FPlatform->CurrentSubAppCode = "57";
        FPlatform->CryptType = "0011";
        FPlatform->RegisterWith(factory);
        FInstall.AddCryptVendor({.ClientDir = FInstall.Root()});
        // A copy, so that AddActions can append to it without changing the shipped file.
        fs::copy_file(buildpaths::SourcePath("data/Action.ini"),
                      ClientDir() / TNetManager::ActionFileName);

        FClient->SetCAFile(taxsim::TestCertFile());
        // The port is read from the running server, so Start comes before HttpServer is filled.
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(FServer.Start()) << FServer.LastError();
        FPlatform->HasHttpServer = true;
        FPlatform->HttpServer = {"https://127.0.0.1", "dudi/service/sb", FServer.Port(), 10};
        // These actions get the file protocol; a test that uses another one has to attach it
        // itself.
        for (const char* action : {"6012", "6022", "6028", "6032", "6071", "7001"}) {
            FProtocol.Attach(FServer, action);
        }

        auto agent = GetGlobalVars()->GetKjywrInfo();
        agent->SetKJYWRBM(AgentCode);
        agent->SetDJXH("10013101000000012345");
        agent->SetDZBSZH("310000123");
        agent->SetZGSWJG("13101000000");
    }
    ~NetTest() override {
        // The server stops first, so no request is served while the services go down.
        // ServicesFinal still finds the factory, since FScope is destroyed after this body.
        FServer.Stop();
        ServicesFinal();
        unsetenv(svclib::InstallDirEnv);
    }

    fs::path ClientDir() const { return FInstall.Root(); }
    fs::path WorkDir() const { return FInstall.Root() / "temp"; }

    // A manager of the shared client whose waits run on the fake clock.
    rtl::Ref<TNetManager> NewManager() {
        // Init is left to the caller, who can first change what it will read.
        auto manager = rtl::MakeRef<TNetManager>();
        manager->SetWaitHooks(FClock.Hooks());
        return manager;
    }
    // Appends sections to the client's "Action.ini".
    void AddActions(std::string_view sections) {
        // The leading newline puts the first section header on a line of its own even if the file
        // ends without one.
        std::ofstream(ClientDir() / TNetManager::ActionFileName, std::ios::app) << "\n"
                                                                                << sections << "\n";
    }
    // A new envelope of `action` with request files written into the work folder.
    rtl::Ref<INetInfo> NewRequest(INetManager& manager, std::string_view action,
                                  const taxsim::TFiles& files = {{"a.xml", "<a>申报</a>"}}) {
        auto info = manager.NewNetInfo(action);
        EXPECT_TRUE(info);
        // EXPECT goes on after a failure, so a null envelope is handed back before anything is
        // called on it.
        if (!info) return info;
        auto list = info->GetRequestFiles();
        for (const auto& [name, content] : files) {
            // Requests share this folder: a file name used again overwrites the earlier content,
            // also for an item made before. With no files the folder is not made.
            fs::create_directories(WorkDir() / "in");
            const fs::path path = WorkDir() / "in" / name;
            WriteFile(path, content);
            auto item = list->NewItem();
            item->SetFileName(name);
            item->SetFilePath(path.string());
            list->Add(item);
        }
        return info;
    }
    // The answer files as (name, content).
    static taxsim::TFiles AnswerFiles(INetInfo& info) {
        taxsim::TFiles files;
        auto list = info.GetResponseFiles();
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            auto item = list->GetNetItem(i);
            // The content is read from disk now; an answer file that is missing shows up with ""
            // as its content.
            files.emplace_back(item->GetFileName(), ReadFile(item->GetFilePath()));
        }
        return files;
    }
    bool Logged(std::string_view text) {
        for (const auto& line : FScope.Debugger().Lines()) {
            // Detail is not searched here, while AllLogText joins both parts, as a check that
            // something is absent needs.
            if (line.Text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Every trace and error line, for checks that something never appears.
    std::string AllLogText() {
        std::string text;
        for (const auto& line : FScope.Debugger().Lines()) text += line.Text + line.Detail + "\n";
        return text;
    }

    // Declared first: the folder goes last, after the factory has dropped what used it.
    testsupport::TFixtureInstall FInstall;
    // Members go in reverse order, so the references below are released while the factory still
    // exists.
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<TVendorPlatform> FPlatform;
    rtl::Ref<TSpyHttpClient> FClient;
    rtl::Ref<svclib::TScriptedUIService> FUI;
    rtl::Ref<TWatchedProgressView> FProgress;
    taxsim::TTaxServer FServer;
    taxsim::TFileProtocol FProtocol;
    TFakeClock FClock;
};

}  // namespace framework::nettest
