/*
 * Runs a tax server owned by the test and points the global JSON network manager at it.
 * Construction registers the HTTP client class, copies Action.ini into the client's folder, starts
 * the server, publishes its port and the agent's identity, and initialises the manager last. A
 * failed start or Init is recorded as a test expectation, so the constructor still goes on.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/PreviousPeriod.h"
#include "taxsim/TaxServer.h"
#include "taxsim/TrustingClient.h"
#include "buildpaths/BuildPaths.h"
#include "withholdcore/core/tests/MgrTestEnv.h"

// The agent's registration number and the JSON network manager of the global variables sending
// to the local tax server, which remembers the declarations a test hands it.
namespace withholdcore::testenv {

class TTaxSimLink {
public:
    static constexpr const char* Djxh = "10013101000000012345";

    // `env` must outlive this link.
    explicit TTaxSimLink(TNsrDBEnv& env) {
        env.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                            &taxsim::TrustingClientClass);
        const std::filesystem::path client = env.Platform().SubApps.front().RootPath;
        std::filesystem::copy_file(buildpaths::SourcePath("data/Action.ini"),
                                   client / "Action.ini",
                                   std::filesystem::copy_options::overwrite_existing);
        Previous.Attach(Server);
        EXPECT_TRUE(Server.Start()) << Server.LastError();
        env.Platform().HasHttpServer = true;
        env.Platform().HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(), 10};
        framework::GetGlobalVars()->GetKjywrInfo()->SetDJXH(Djxh);
        framework::GetGlobalVars()->GetKjywrInfo()->SetBMBH("B01");
        auto net = framework::GlobalVarsJsonNetManager();
        EXPECT_EQ(net->Init(""), 0) << net->GetErrorInfo()->GetErrorMsg();
    }
    // The body runs before the members are destroyed, so the server stops while Previous and Json
    // still exist.
    ~TTaxSimLink() { Server.Stop(); }
    TTaxSimLink(const TTaxSimLink&) = delete;
    TTaxSimLink& operator=(const TTaxSimLink&) = delete;

    // Declared first because Previous is built from it; destruction runs in reverse, Server first.
    taxsim::TJsonProtocol Json;
    taxsim::TPreviousPeriod Previous{Json};
    taxsim::TTaxServer Server;
};

}  // namespace withholdcore::testenv
