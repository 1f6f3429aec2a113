#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "NetTestEnv.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetManagerJson.h"
#include "rtl/Interface.h"
#include "svclib/IHttpClient.h"
#include "svclib/IListService.h"
#include "svclib/ServiceClass.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"

// The JSON managers over the network test installation: the clients that the root makes for
// them are recording clients that trust the local servers, the local tax server also speaks the
// JSON protocol, and the agent and the certificate manager carry the company's values and a
// token.
namespace framework::nettest {

inline rtl::Ref<rtl::IInterface> NewSpyClient() {
    return rtl::Query<rtl::IInterface>(rtl::MakeRef<TSpyHttpClient>());
}
inline const svclib::ServiceClass SpyClientClass{"TSpyHttpClient", NewSpyClient};

class JsonNetTest : public NetTest {
protected:
    static constexpr const char* Token = "tk-7f3a9c1e5b";
    static constexpr const char* Djxh = "10013101000000012345";
    static constexpr const char* Nsrsbh = "91310000MA1FL0002Y";
    static constexpr const char* Nsrmc = "上海示例科技有限公司";
    static constexpr const char* Zgswjg = "13101000000";

    explicit JsonNetTest(bool withClientClass = true) {
        if (withClientClass) {
            FScope.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                                   &SpyClientClass);
        }
        auto root = GetGlobalVars();
        auto agent = root->GetKjywrInfo();
        agent->SetSWDJZH(Nsrsbh);
        agent->SetKJYWRMC(Nsrmc);
        root->GetCAManager()->SetToken(Token);
        for (const char* action : {"J030", "J062", "J900", "J901"}) {
            FJson.Attach(FServer, action, std::string("/dudi/service/") + action);
        }
        AddActions(
            "[J900]\nJSONUrl=/dudi/service/J900\nYBFK=1\nYBFKSJ=5\nYBQQCS=4\n"
            "[J901]\nJSONUrl=/dudi/service/J901\nYBFK=1\nYBFKSJ=5\nYBQQCS=1\n"
            "[J902]\nYBFK=1\n");
    }

    // The server calls into the protocol: stopped before the protocol goes.
    ~JsonNetTest() override { FServer.Stop(); }

    // A recording client that the root made, trusting the local servers' certificate.
    static TSpyHttpClient& Spy(const rtl::Ref<svclib::IHttpClient>& client) {
        auto* spy = dynamic_cast<TSpyHttpClient*>(client.Get());
        EXPECT_NE(spy, nullptr);
        spy->SetCAFile(taxsim::TestCertFile());
        return *spy;
    }
    TSpyHttpClient& JsonClient() { return Spy(GetGlobalVars()->GetNetHttpClient()); }

    // A JSON manager ready to send, whose waits run on the fake clock.
    rtl::Ref<TNetManagerJson> NewJsonManager() {
        JsonClient();
        auto manager = rtl::MakeRef<TNetManagerJson>();
        manager->SetWaitHooks(FClock.Hooks());
        EXPECT_EQ(manager->Init(""), 0) << manager->GetErrorInfo()->GetErrorMsg();
        return manager;
    }
    static rtl::Ref<INetInfo> NewJsonRequest(INetManager& manager, std::string_view action,
                                             std::string_view text) {
        auto info = manager.NewNetInfo(action);
        EXPECT_TRUE(info);
        if (info) info->SetRequestText(text);
        return info;
    }

    rtl::Ref<svclib::INamedStringList> SharedParams() { return FScope.Factory().GetParams(); }
    // The shared parameter, or "<none>" when the list lacks it.
    std::string Shared(std::string_view name) {
        auto params = SharedParams();
        const int32_t index = params->IndexOf(name);
        return index < 0 ? "<none>" : params->GetValue(index);
    }
    static std::string ErrorText(INetManager& manager) {
        return manager.GetErrorInfo()->GetErrorMsg();
    }

    taxsim::TJsonProtocol FJson;
};

}  // namespace framework::nettest
