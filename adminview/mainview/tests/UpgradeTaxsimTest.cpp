// The upgrade offer against the local tax server: the report of the companies moving to the new
// client reaches it through the client's JSON network manager.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <set>

#include "adminview/mainview/UpgradeYKYJ.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/net/f_NetIntf.h"
#include "taxsim/CompanyRegistry.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"
#include "taxsim/TrustingClient.h"
#include "buildpaths/BuildPaths.h"
#include "testing/tests/DBTestEnv.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview {
namespace {

// The offer with the client's network manager; the rest of the host recorded.
class TTaxsimUpgradeWorld : public IUpgradeWorld {
public:
    // The offer is built from this object before the members below it exist, so its constructor
    // must not call back into the world. World and offer share one lifetime.
    TUpgradeYKYJ Upgrade{*this};
    std::string Version;
    std::set<std::string> Files;
    std::vector<std::string> Calls;

    std::string DUDIPath() override { return "/opt/dudi/"; }
    bool FileExists(const std::string& path) override { return Files.count(path) > 0; }
    std::string PlatformVersion() override { return Version; }
    void ShowMessage(std::string_view text) override { Calls.push_back("msg:" + std::string(text)); }
    // The user clicks the download button.
    void ShowUpgradeDialog() override {
        Calls.push_back("dialog");
        TfrmUpgradeYKYJ dialog(Upgrade);
        // ShowModal blocks, so the click has to be queued before it. A delay of 0 lets it fire as
        // soon as the modal loop runs, and naming the dialog as context drops the click if the
        // dialog is gone by then.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QTest::mouseClick(dialog.btnUpgrade, Qt::LeftButton);
        });
        dialog.ShowModal();
    }
    void PlatformStatus(std::string_view) override {}
    void SwitchChannel(std::string_view app, std::string_view, std::string_view) override {
        Calls.push_back("switch:" + std::string(app));
        // Only the switch to M9 installs: the marker file appears at that moment, and a later
        // FileExists finds it. A switch to another channel is merely recorded.
        if (app == "M9") Files.insert(DUDIPath() + NewClientMarker);
    }
    std::vector<std::string> MacAddresses() override { return {"00:11:22:33:44:55"}; }
    std::vector<TCompanyKey> ValidCompanies() override {
        return {{"10013101000000000001", "91310101MA1FL0001X"},
                {"10013101000000000003", "310101000000002"}};
    }
    bool SendJson(std::string_view action, std::string_view params,
                  std::string_view body) override {
        std::string error;
        // This call is real: the request goes through the client's global network manager to the
        // local server. A success is recorded as send:J117, a failure with the error text
        // appended, so one entry tells both the action and its outcome.
        const bool sent = SendJsonRequest(*framework::GlobalVarsJsonNetManager(), action, params,
                                          body, error);
        Calls.push_back("send:" + std::string(action) + (sent ? "" : ":" + error));
        return sent;
    }
    void OpenFunction(std::string_view code) override { Calls.push_back("open:" + std::string(code)); }
    void Log(std::string_view) override {}
    void LogError(std::string_view text) override { Calls.push_back("error:" + std::string(text)); }
};

class AdminUpgradeTaxsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registering the test client under the interface's identifier makes the network manager
        // work with it when talking to the local server. This must happen before the first
        // request.
        Env.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                            &taxsim::TrustingClientClass);
        std::filesystem::copy_file(buildpaths::SourcePath("data/Action.ini"),
                                   Env.Root() / "Action.ini",
                                   std::filesystem::copy_options::overwrite_existing);
        // The registry is attached before the server starts, so no request can arrive without a
        // handler. The start in turn must come before the platform settings below, because they
        // read the port from the running server.
        Registry.Attach(Server);
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        Env.Platform().HasHttpServer = true;
        Env.Platform().HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(), 10};
    }
    void TearDown() override { Server.Stop(); }

    testsupport::TDBTestEnv Env{"upgradej117"};
    // The order matters: Registry is constructed with Json and so must follow it. Members go in
    // reverse order, but TearDown has already stopped the server before the first of them is
    // destroyed.
    taxsim::TTaxServer Server;
    taxsim::TJsonProtocol Json;
    taxsim::TCompanyRegistry Registry{Json};
};

TEST_F(AdminUpgradeTaxsimTest, TheDownloadReportsTheValidCompanies) {
    // The platform's version is compared without regard to case.
    TTaxsimUpgradeWorld world;
    world.Version = "v3.1";
    world.Upgrade.CheckUpgradeYKYJ();
    // The recorded order is the rule: the report goes out only after the switch to M9, and the new
    // client is opened last. An entry without an error text after J117 means the server took the
    // request.
    EXPECT_EQ(world.Calls, (std::vector<std::string>{"dialog", "switch:M9", "send:J117",
                                                     std::string("open:") + UpgradeFunction}));
    const auto requests = Registry.Requests("J117");
    ASSERT_EQ(requests.size(), 1u);
    // Both sides are parsed before they are compared, so spacing and the order of keys inside an
    // object do not matter, while the order of the companies does.
    EXPECT_EQ(nlohmann::json::parse(requests[0].Member("qyxxList")),
              nlohmann::json::parse(R"([{"djxh":"10013101000000000001","nsrsbh":"91310101MA1FL0001X"},
                                        {"djxh":"10013101000000000003","nsrsbh":"310101000000002"}])"));
}

TEST_F(AdminUpgradeTaxsimTest, AnInstalledNewClientOrAnotherPlatformSendsNothing) {
    struct TCase {
        const char* Version;
        bool Installed;
        std::vector<std::string> Calls;
    };
    // An installed client ends the check without a word, and a platform below 3.1 gets a message
    // instead of the dialog. Neither path gets as far as the report, which the empty registry
    // confirms from the server's side.
    const TCase cases[] = {
        {"V3.1.2", true, {}},
        {"V3.0.9", false, {std::string("msg:") + TextUpgradeImpossible}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Version);
        TTaxsimUpgradeWorld world;
        world.Version = c.Version;
        if (c.Installed) world.Files.insert(world.DUDIPath() + NewClientMarker);
        world.Upgrade.CheckUpgradeYKYJ();
        EXPECT_EQ(world.Calls, c.Calls);
    }
    EXPECT_TRUE(Registry.Requests().empty());
}

TEST_F(AdminUpgradeTaxsimTest, AnUnreachableServerDoesNotStopTheInstallation) {
    // The platform settings still name the port, so the request finds nobody listening there.
    // TearDown stops the server once more, which means Stop has to bear a second call.
    Server.Stop();
    TTaxsimUpgradeWorld world;
    world.Version = "V3.1";
    world.Upgrade.CheckUpgradeYKYJ();
    ASSERT_EQ(world.Calls.size(), 5u);
    // The text after the prefix comes from the transport and can differ between systems, so only
    // its start is checked. The failure is logged and the new client is still opened: a lost
    // report must not cost the user the installation.
    EXPECT_EQ(world.Calls[2].rfind("send:J117:", 0), 0u) << world.Calls[2];
    EXPECT_EQ(world.Calls[3], "error:[SendJ117]请求失败");
    EXPECT_EQ(world.Calls[4], std::string("open:") + UpgradeFunction);
}

}  // namespace
}  // namespace adminview
