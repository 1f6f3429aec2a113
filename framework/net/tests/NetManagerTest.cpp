// The manager's envelopes, the request source and the settings of the shared client.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "NetTestEnv.h"
#include "dbgate/DBService.h"
#include "framework/f_VarConstImpl.h"

namespace framework::nettest {
namespace {

TEST_F(NetTest, TheRootMakesTwoManagersOnFirstUse) {
    auto root = GetGlobalVars();
    auto first = root->GetNetManager();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), root->GetNetManager().Get());
    auto second = root->GetNetManager2();
    ASSERT_TRUE(second);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(second.Get(), root->GetNetManager2().Get());
    EXPECT_EQ(root->GetHttpClient().Get(), static_cast<svclib::IHttpClient*>(FClient.Get()));
}

TEST_F(NetTest, AnActionWithoutSettingsTakesTheDefaultsAndTheAgentsValues) {
    auto manager = NewManager();
    auto info = manager->NewNetInfo("7001");
    ASSERT_TRUE(info);
    auto head = info->GetRequestHead();
    const std::pair<std::string, std::string> texts[] = {
        {head->GetHAS_BODY(), "1"},
        {head->GetIS_COMPRESS(), "1"},
        {head->GetIS_CRYPT(), "1"},
        {head->GetACTION_CODE(), "7001"},
        {head->GetSJJMFS(), "0011"},
        {head->GetSENDER(), AgentCode},
        {head->GetXJHZBZ(), "N"},
        {head->GetZZDJXH(), "10013101000000012345"},
        {head->GetCPBM(), "P57"},
        {head->GetVERSION(), "V1.0.57"},
        {head->GetDZBSZHH(), "310000123"},
        {head->GetSWJGDM(), "13101000000"},
        {head->GetDJXHHZBZ(), "0"},
        {head->GetYBFK(), "0"},
        {head->GetYBLSH(), ""},
        {head->GetJSONUrl(), ""},
        {head->GetJSONUrlFK(), "/dudi/service/synfk"},
        {head->GetRESUME(), "0"},
        {head->GetRESUME_BEGIN(), "0"},
        {head->GetSBMM(), ""},
    };
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(texts[i].first, texts[i].second) << "field " << i;
    }
    EXPECT_EQ(head->GetYBFKSJ(), 5);
    EXPECT_EQ(head->GetYBQQCS(), 2);
    EXPECT_TRUE(
        std::regex_match(head->GetCREATE_DATE(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << head->GetCREATE_DATE();
    // A fresh answer header and empty lists.
    EXPECT_EQ(info->GetResponseHead()->GetACTION_CODE(), "");
    EXPECT_EQ(info->GetRequestFiles()->GetCount(), 0);
    EXPECT_EQ(info->GetResponseFiles()->GetCount(), 0);
}

TEST_F(NetTest, ActionSettingsAreReadPerAction) {
    AddActions(
        "[7101]\nYBFK=1\nYBFKSJ=abc\nYBQQCS=\nIsCompress=0\n"
        "[7102]\nYBFK=2\nYBFKSJ=7\nYBQQCS=4\nHasBody=0\nIsCrypt=0\n"
        "[J900]\nJSONUrl=/dudi/service/J900\nJSONUrlFK=/dudi/service/fk\n");
    struct Case {
        const char* Action;
        const char* HasBody;
        const char* IsCompress;
        const char* IsCrypt;
        const char* YBFK;
        int32_t YBFKSJ, YBQQCS;
        bool HasSerial;
        const char* JSONUrl;
        const char* JSONUrlFK;
    } cases[] = {
        // Not whole numbers fall back to 5 and 2.
        {"7101", "1", "0", "1", "1", 5, 2, true, "", "/dudi/service/synfk"},
        {"7102", "0", "1", "0", "2", 7, 4, false, "", "/dudi/service/synfk"},
        {"J900", "1", "1", "1", "0", 5, 2, false, "/dudi/service/J900", "/dudi/service/fk"},
        // As shipped.
        {"6012", "1", "1", "1", "1", 5, 3, true, "", "/dudi/service/synfk"},
        {"6028", "0", "0", "0", "0", 5, 2, false, "", "/dudi/service/synfk"},
        {"6071", "1", "0", "0", "0", 5, 2, false, "", "/dudi/service/synfk"},
    };
    auto manager = NewManager();
    for (const auto& c : cases) {
        auto head = manager->NewNetInfo(c.Action)->GetRequestHead();
        EXPECT_EQ(head->GetHAS_BODY(), c.HasBody) << c.Action;
        EXPECT_EQ(head->GetIS_COMPRESS(), c.IsCompress) << c.Action;
        EXPECT_EQ(head->GetIS_CRYPT(), c.IsCrypt) << c.Action;
        EXPECT_EQ(head->GetYBFK(), c.YBFK) << c.Action;
        EXPECT_EQ(head->GetYBFKSJ(), c.YBFKSJ) << c.Action;
        EXPECT_EQ(head->GetYBQQCS(), c.YBQQCS) << c.Action;
        EXPECT_EQ(!head->GetYBLSH().empty(), c.HasSerial) << c.Action;
        EXPECT_EQ(head->GetJSONUrl(), c.JSONUrl) << c.Action;
        EXPECT_EQ(head->GetJSONUrlFK(), c.JSONUrlFK) << c.Action;
    }
    // Every asynchronous envelope has a serial of its own.
    std::set<std::string> serials;
    for (int i = 0; i < 3; ++i)
        serials.insert(manager->NewNetInfo("6012")->GetRequestHead()->GetYBLSH());
    EXPECT_EQ(serials.size(), 3u);
}

TEST_F(NetTest, WithoutSettingsFileEveryActionTakesTheDefaults) {
    fs::remove(ClientDir() / TNetManager::ActionFileName);
    auto head = NewManager()->NewNetInfo("6012")->GetRequestHead();
    EXPECT_EQ(head->GetYBFK(), "0");
    EXPECT_EQ(head->GetYBQQCS(), 2);
    EXPECT_EQ(head->GetIS_CRYPT(), "1");
}

TEST_F(NetTest, TheRequestSourceFollowsTheHost) {
    struct Case {
        const char* Edition;
        const char* HostKind;
        const char* LoginUserKind;
        bool HostFlag;
        const char* Expected;
    } cases[] = {
        {"13", "vevu20", "A02", true, "Nolwex.SJXT"},
        {"", "", "A02", true, "Nolwex.VEVU11"},
        {"", "", "A01", false, "Nolwex"},
        {"", "other", "A02", false, "Nolwex"},
        {"hvk2", "vevu20", "", false, "Nolwex.Harvk2"},
        {"Hvk2", "other", "", true, "Nolwex.Harvk2"},
        {"", "vevu20", "", false, "Nolwex.VEVU20"},
        {"", "", "A01", true, "Nolwex.VEVU20"},
    };
    for (const auto& c : cases) {
        FPlatform->EditionCode = c.Edition;
        FPlatform->HostKind = c.HostKind;
        FPlatform->LoginUserKind = c.LoginUserKind;
        FPlatform->HostFlag = c.HostFlag;
        EXPECT_EQ(NetRequestSource(), c.Expected)
            << c.Edition << "|" << c.HostKind << "|" << c.LoginUserKind << "|" << c.HostFlag;
    }
}

TEST_F(NetTest, InitAppliesTheHostsServerAndTheClientSettings) {
    auto manager = NewManager();
    ASSERT_EQ(manager->Init(""), 0) << manager->GetErrorInfo()->GetErrorMsg();
    const std::string port = std::to_string(FServer.Port());
    EXPECT_EQ(FClient->CallsOf("SetServer"),
              std::vector<std::string>{"SetServer https://127.0.0.1:" + port + "/dudi/service/sb"});
    EXPECT_EQ(FClient->CallsOf("SetUseSSL"), std::vector<std::string>{"SetUseSSL 1"});
    // The configured method of the system configuration (smSSLv3 as shipped).
    EXPECT_EQ(FClient->CallsOf("SetSSLVersion"), std::vector<std::string>{"SetSSLVersion 2"});
    EXPECT_EQ(FClient->CallsOf("SetExtraHeaders"),
              std::vector<std::string>{"SetExtraHeaders TaxId=06\r\nVersion="});
    EXPECT_TRUE(FClient->CallsOf("SetProxy").empty());
    EXPECT_EQ(FPlatform->HttpServerCodes.back(), "57");
}

TEST_F(NetTest, OnlyAnHttpsAddressTurnsSslOnAndAMissingServerSetsNone) {
    FPlatform->HttpServer.Address = "  http://127.0.0.1 ";
    auto manager = NewManager();
    ASSERT_EQ(manager->ResetClient(), 0);
    EXPECT_TRUE(FClient->CallsOf("SetUseSSL").empty());
    EXPECT_EQ(FClient->CallsOf("SetServer").back(),
              "SetServer http://127.0.0.1:" + std::to_string(FServer.Port()) + "/dudi/service/sb");

    FClient->Calls.clear();
    FPlatform->HasHttpServer = false;
    EXPECT_EQ(manager->Init(""), 0);
    EXPECT_TRUE(FClient->CallsOf("SetServer").empty());
}

TEST_F(NetTest, TheProxyIsAppliedOnlyWhenTheHostUsesOne) {
    auto proxy = rtl::MakeRef<TProxy>();
    auto manager = NewManager();
    proxy->UseProxy = false;
    FPlatform->Proxy = proxy;
    ASSERT_EQ(manager->Init(""), 0);
    EXPECT_TRUE(FClient->CallsOf("SetProxy").empty());

    proxy->UseProxy = true;
    ASSERT_EQ(manager->Init(""), 0);
    EXPECT_EQ(FClient->CallsOf("SetProxy"),
              std::vector<std::string>{"SetProxy 5 proxy.example 1080 120 user secret"});
}

TEST_F(NetTest, OnlyTheExactTextFALSETurnsFileDeletionOff) {
    struct Case {
        const char* Value;  // nullptr: not in the shared parameters
        const char* Expected;
    } cases[] = {{nullptr, "SetDeleteNetFile 1"},
                 {"false", "SetDeleteNetFile 1"},
                 {"FALSE", "SetDeleteNetFile 0"},
                 {"", "SetDeleteNetFile 1"}};
    auto manager = NewManager();
    auto params = FScope.Factory().GetParams();
    for (const auto& c : cases) {
        if (int32_t i = params->IndexOf("DeleteNetFile"); i >= 0) params->Delete(i);
        if (c.Value) params->Add("DeleteNetFile", c.Value);
        FClient->Calls.clear();
        ASSERT_EQ(manager->Init(""), 0);
        EXPECT_EQ(FClient->CallsOf("SetDeleteNetFile"), std::vector<std::string>{c.Expected})
            << (c.Value ? c.Value : "(absent)");
    }
}

TEST_F(NetTest, AFailedInitKeepsItsReasonAndFailsTheStartUp) {
    FInstall.CreateDatabase();
    auto db = dbgate::MakeDBService()->OpenSQLite("Host", FInstall.DatabaseFile().string());
    FPlatform->Connections[TGlobalVars::MainConnectionName] = db;
    auto root = GetGlobalVars();
    ASSERT_EQ(root->Init("STARTTYPE=0;"), 0) << root->GetErrorInfo()->GetErrorMsg();
    EXPECT_TRUE(Logged("TNetManager.Init"));

    FClient->FailInitialize = true;
    auto manager = root->GetNetManager();
    EXPECT_EQ(manager->Init(""), -1);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "初始化网络通信组件失败！");
    EXPECT_EQ(root->Init("STARTTYPE=0;"), -1);
    EXPECT_EQ(root->GetErrorInfo()->GetErrorMsg(), "初始化网络通信组件失败！");
    EXPECT_FALSE(root->IsInited());
}

TEST_F(NetTest, WaitsMoveTheShownProgressOnOnceASecond) {
    AddActions("[7201]\nYBFK=3\n");
    struct Case {
        int32_t Milliseconds;
        int32_t Position;
        std::vector<int32_t> Positions;
    } cases[] = {
        {5000, 0, {20, 40, 60, 80, 100}},
        {4000, 40, {55, 70, 85, 100}},
        // Under a second: no whole second to move in.
        {500, 0, {}},
        {0, 0, {}},
    };
    struct TWaiter : TNetManager {
        using TNetManager::WaitWithMessages;
    };
    auto waiter = rtl::MakeRef<TWaiter>();
    waiter->SetWaitHooks(FClock.Hooks());
    for (const auto& c : cases) {
        FProgress->Start("", 100, "");
        FProgress->SetPosition(c.Position);
        FProgress->Positions.clear();
        const auto before = FClock.Elapsed();
        waiter->WaitWithMessages(c.Milliseconds, true);
        EXPECT_EQ(FClock.Elapsed() - before, std::chrono::milliseconds(c.Milliseconds));
        EXPECT_EQ(FProgress->Positions, c.Positions) << c.Milliseconds;
    }
    // Without advancing the view stays where it is.
    FProgress->Positions.clear();
    waiter->WaitWithMessages(3000, false);
    EXPECT_TRUE(FProgress->Positions.empty());
}

TEST_F(NetTest, OldExchangeLogsAreRemovedBetweenTheSixthAndSeventeenthMonthBack) {
    GetGlobalVars()->GetSystemBusinessInfo()->SetKJYF("202406");
    const fs::path logs = ClientDir() / "log" / "NetworkInteraction";
    const std::vector<std::pair<std::string, bool>> months = {
        {"202406", true},  {"202401", true}, {"202312", false},
        {"202301", false}, {"202212", true}, {"202101", true},
    };
    for (const auto& [month, kept] : months) fs::create_directories(logs / month / "x");
    NewManager();
    for (const auto& [month, kept] : months) {
        EXPECT_EQ(fs::exists(logs / month), kept) << month;
    }
}

}  // namespace
}  // namespace framework::nettest
