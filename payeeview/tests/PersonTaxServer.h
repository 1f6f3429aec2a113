#pragma once

#include <filesystem>
#include <gtest/gtest.h>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/net/f_NetIntf.h"
#include "payeecore/core/tests/NsrDBTestEnv.h"
#include "svclib/IHttpClient.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/PersonSubmission.h"
#include "taxsim/TaxServer.h"
#include "taxsim/TrustingClient.h"
#include "buildpaths/BuildPaths.h"

// The local tax server answering the person exchanges (registration, feedback, lookups,
// verification, picture uploads), with the client's network pointed at it for the agent.
namespace payeeview::testing {

class TPersonTaxServer {
protected:
    // Starts the server and initialises the client's network; fails the case when it cannot.
    // Large uploads under the sanitizers want a longer wait than the default.
    void StartTaxServer(payeecore::testenv::TNsrDBEnv& env, int32_t timeoutSeconds = 10) {
        namespace fs = std::filesystem;
        const fs::path client = env.Platform().SubApps.front().RootPath;
        env.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                            &taxsim::TrustingClientClass);
        fs::copy_file(buildpaths::SourcePath("data/Action.ini"), client / "Action.ini",
                      fs::copy_options::overwrite_existing);
        Persons.Attach(Server);
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        env.Platform().HasHttpServer = true;
        env.Platform().HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(),
                                     timeoutSeconds};
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        agent->SetDJXH("10013101000000012345");
        agent->SetBMBH("B01");
        agent->SetZGSWSKFJ_DM("13101000000");
        agent->SetBSRXM("李办税");
        auto net = framework::GlobalVarsJsonNetManager();
        ASSERT_EQ(net->Init(""), 0) << net->GetErrorInfo()->GetErrorMsg();
    }

    taxsim::TJsonProtocol Json;
    taxsim::TPersonSubmission Persons{Json};
    taxsim::TTaxServer Server;
};

}  // namespace payeeview::testing
