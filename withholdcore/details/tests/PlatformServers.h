#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/net/f_NetManagerSxfw.h"
#include "taxsim/InsurancePlatform.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"
#include "taxsim/TrustingClient.h"
#include "buildpaths/BuildPaths.h"

// The local tax server (J059) and tax-risk platform (J024, J025, J060, J061) that the client's
// own network managers send to, for a company that declares by password (certificate type
// "0006").
namespace withholdcore::testenv {

class TPlatformServers {
public:
    TPlatformServers() = default;
    ~TPlatformServers() {
        if (FStarted) {
            Server.Stop();
            RiskServer.Stop();
        }
    }
    TPlatformServers(const TPlatformServers&) = delete;
    TPlatformServers& operator=(const TPlatformServers&) = delete;

    // Starts both servers and points the network managers of the environment (a test database
    // environment with its fake factory and platform) at them; `djxh` becomes the agent's
    // registration number.
    template <class TEnv>
    void Start(TEnv& env, const char* djxh) {
        namespace fs = std::filesystem;
        env.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                            &taxsim::TrustingClientClass);
        auto app = framework::GetGlobalVars()->GetDUDIAppInfo();
        ASSERT_TRUE(app->WriteSysConfigDat("SysConfig", "UseCA", "False"));
        framework::GetGlobalVars()->GetKjywrInfo()->SetDJXH(djxh);
        env.Platform().CryptType = "0006";
        fs::copy_file(buildpaths::SourcePath("data/Action.ini"),
                      fs::path(env.Platform().InstallRoot) / "Action.ini",
                      fs::copy_options::overwrite_existing);
        Platform.Attach(Server, RiskServer);
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        ASSERT_TRUE(RiskServer.Start()) << RiskServer.LastError();
        FStarted = true;
        env.Platform().HasHttpServer = true;
        env.Platform().HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(), 10};
        const fs::path address = app->GetPath() + framework::TNetManagerSxfw::AddressFileEntry;
        fs::create_directories(address.parent_path());
        std::ofstream(address) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SxfwCommunication>"
                                  "<SERVERIP>https://127.0.0.1</SERVERIP><PORT>"
                               << RiskServer.Port()
                               << "</PORT><TIMEOUT>10</TIMEOUT></SxfwCommunication>\n";
        auto json = framework::GlobalVarsJsonNetManager();
        ASSERT_EQ(json->Init(""), 0) << json->GetErrorInfo()->GetErrorMsg();
        auto sxfw = framework::GlobalVarsSxfwNetManager();
        ASSERT_EQ(sxfw->Init(""), 0) << sxfw->GetErrorInfo()->GetErrorMsg();
    }

    taxsim::TJsonProtocol Json;
    taxsim::TJsonProtocol Risk{taxsim::TJsonDialect::Risk};
    taxsim::TInsurancePlatform Platform{Json, Risk};
    taxsim::TTaxServer Server;
    taxsim::TTaxServer RiskServer;

private:
    bool FStarted = false;
};

}  // namespace withholdcore::testenv
