#include "host/HostPlatformManager.h"

#include <gtest/gtest.h>

#include <string>

#include "dbgate/DBService.h"

namespace host {
namespace {

class HostPlatformManagerTest : public ::testing::Test {
protected:
    rtl::Ref<THostPlatformManager> Manager = rtl::MakeRef<THostPlatformManager>(
        "/opt/ulv/install", "STARTTYPE=1;ticket=T-1; Nsrsbh =91X;");
};

TEST_F(HostPlatformManagerTest, OnlyTheClientsCodeHasFoldersAndFiles) {
    EXPECT_EQ(Manager->GetInstallRoot(), "/opt/ulv/install/");
    EXPECT_EQ(Manager->GetSubAppCodes(), std::vector<std::string>{"03"});
    EXPECT_EQ(Manager->GetCurrentSubAppCode(), "03");
    struct Case {
        std::string (THostPlatformManager::*Get)(std::string_view);
        const char* Client;
    };
    const Case cases[] = {
        {&THostPlatformManager::GetSubAppName, "代扣代缴"},
        {&THostPlatformManager::GetSubAppRootPath, "/opt/ulv/install/AppModules/UlvKHD/"},
        {&THostPlatformManager::GetSubAppUserDataPath,
         "/opt/ulv/install/AppModules/UlvKHD/UserData/"},
        {&THostPlatformManager::GetSubAppProductCode, "UlvKHD"},
        {&THostPlatformManager::GetSubAppVersion, "V1.0.0"},
        {&THostPlatformManager::GetSubAppFrameLowVersion, "V1.0"},
        {&THostPlatformManager::GetSubAppDbcFile,
         "/opt/ulv/install/AppModules/UlvKHD/AppComs/DB/UlvKHDDB.dbc"},
        {&THostPlatformManager::GetSubAppSysConfigFile,
         "/opt/ulv/install/AppModules/UlvKHD/SysConfig.ini"},
        {&THostPlatformManager::GetSubAppUserConfigFile,
         "/opt/ulv/install/AppModules/UlvKHD/UserData/UserConfig.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Client);
        EXPECT_EQ(((*Manager).*c.Get)("03"), c.Client);
        for (const char* other : {"57", "M9", "", "030"}) EXPECT_EQ(((*Manager).*c.Get)(other), "");
    }
    EXPECT_TRUE(Manager->IsSubAppEnabled("03"));
    EXPECT_FALSE(Manager->IsSubAppEnabled("57"));
}

TEST_F(HostPlatformManagerTest, StartParametersAreFoundByNameWithoutCase) {
    EXPECT_EQ(Manager->GetStartParams(), "STARTTYPE=1;ticket=T-1; Nsrsbh =91X;");
    const std::pair<const char*, const char*> cases[] = {
        {"starttype", "1"}, {"TICKET", "T-1"}, {"nsrsbh", "91X"}, {"funcId", ""}, {"", ""}};
    for (const auto& [name, value] : cases) EXPECT_EQ(Manager->GetStartParam(name), value) << name;
}

TEST_F(HostPlatformManagerTest, TheHostHandsOutOnlyTheConnectionsItHolds) {
    EXPECT_FALSE(Manager->GetDBConnection("UlvKHDMainCon"));
    auto service = dbgate::MakeDBService();
    auto db = service->OpenSQLite("UlvKHDMainCon", ":memory:");
    ASSERT_TRUE(db);
    Manager->SetDBConnection("UlvKHDMainCon", db);
    EXPECT_EQ(Manager->GetDBConnection("UlvKHDMainCon").Get(), db.Get());
    EXPECT_FALSE(Manager->GetDBConnection("Other"));
    Manager->SetDBConnection("UlvKHDMainCon", nullptr);
    EXPECT_FALSE(Manager->GetDBConnection("UlvKHDMainCon"));
}

TEST_F(HostPlatformManagerTest, WithoutServerProxyOrVendorTheRequestsFail) {
    std::string address, path, message, encrypted;
    int32_t port = 0, timeout = 0;
    EXPECT_FALSE(Manager->GetHttpServerInfo(address, path, port, timeout, "03"));
    EXPECT_FALSE(Manager->GetProxySettings(0, 0));
    EXPECT_FALSE(Manager->DecryptFileByCryptType("cryptConfig.xml", "1", "a", "b"));
    EXPECT_FALSE(Manager->EncryptFileByCryptType("cryptConfig.xml", "1", "a", "b", message));
    EXPECT_EQ(message, "未配置证书厂商，无法加解密文件。");
    EXPECT_FALSE(Manager->RsaEncryptText("secret", encrypted));
    EXPECT_EQ(Manager->GetEditionCode(), "M9");
}

}  // namespace
}  // namespace host
