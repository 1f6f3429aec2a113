/*
 * Checks what the platform manager answers when it has no window, no server and no certificate
 * vendor. The fixture's manager gets a fixed installation path that need not exist, since its
 * folder and parameter answers are made from text alone. The connection test adds an in-memory
 * database and withdraws it again. Printing writes real files, so that test stands outside the
 * fixture and builds its own manager on a temporary folder.
 */
#include "host/core/HostPlatformManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dbgate/DBService.h"
#include "testing/FontLeakSuppression.h"
#include "winapi/TempDir.h"

namespace host {
namespace {

class HostPlatformManagerTest : public ::testing::Test {
protected:
    // The path has no closing slash, which the manager must add. The parameters hold blanks around
    // one name and a closing semicolon, so trimming and a piece without a name are covered too.
    rtl::Ref<THostPlatformManager> Manager = rtl::MakeRef<THostPlatformManager>(
        "/opt/ulv/install", "STARTTYPE=1;ticket=T-1; Nsrsbh =91X;");
};

TEST_F(HostPlatformManagerTest, OnlyTheClientsCodeHasFoldersAndFiles) {
    EXPECT_EQ(Manager->GetInstallRoot(), "/opt/ulv/install/");
    EXPECT_EQ(Manager->GetSubAppCodes(), std::vector<std::string>{"03"});
    EXPECT_EQ(Manager->GetCurrentSubAppCode(), "03");
    struct Case {
        // A pointer to a member function lets one loop call all the getters that share this
        // signature.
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
        // The outer parentheses are required: a call binds more tightly than `.*`.
        EXPECT_EQ(((*Manager).*c.Get)("03"), c.Client);
        // "030" starts with the client's code and still gets nothing: codes are compared whole,
        // not by prefix.
        for (const char* other : {"57", "M9", "", "030"}) EXPECT_EQ(((*Manager).*c.Get)(other), "");
    }
    EXPECT_TRUE(Manager->IsSubAppEnabled("03"));
    EXPECT_FALSE(Manager->IsSubAppEnabled("57"));
}

TEST_F(HostPlatformManagerTest, StartParametersAreFoundByNameWithoutCase) {
    EXPECT_EQ(Manager->GetStartParams(), "STARTTYPE=1;ticket=T-1; Nsrsbh =91X;");
    // "nsrsbh" is found although the text has blanks around the name. An absent name and an empty
    // one both give empty text.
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
    // Comparing the pointers shows that the very same connection object is handed out, not another
    // one opened on the same name.
    EXPECT_EQ(Manager->GetDBConnection("UlvKHDMainCon").Get(), db.Get());
    EXPECT_FALSE(Manager->GetDBConnection("Other"));
    // An empty reference removes the entry, after which the name is as unknown as at the start.
    Manager->SetDBConnection("UlvKHDMainCon", nullptr);
    EXPECT_FALSE(Manager->GetDBConnection("UlvKHDMainCon"));
}

TEST_F(HostPlatformManagerTest, WithoutServerProxyOrVendorTheRequestsFail) {
    std::string address, path, message, encrypted;
    int32_t port = 0, timeout = 0;
    EXPECT_FALSE(Manager->GetHttpServerInfo(address, path, port, timeout, "03"));
    EXPECT_FALSE(Manager->GetProxySettings(0, 0));
    // No such configuration file exists in the working folder, so the manager refuses before a
    // vendor is asked. Decryption has no message argument; the encryption below returns the reason
    // directly.
    EXPECT_FALSE(Manager->DecryptFileByCryptType("cryptConfig.xml", "1", "a", "b"));
    EXPECT_FALSE(Manager->EncryptFileByCryptType("cryptConfig.xml", "1", "a", "b", message));
    EXPECT_EQ(message, "未配置证书厂商，无法加解密文件。");
    EXPECT_FALSE(Manager->RsaEncryptText("secret", encrypted));
    EXPECT_EQ(Manager->GetEditionCode(), "M9");
}

// The host prints into <install>/Print/, numbering the files of one layout.
TEST(HostPrintTest, ReportsGoIntoThePrintFolder) {
    namespace fs = std::filesystem;
    winapi::TRemoveGuard folder{winapi::NewTempFolder("hostprint")};
    const fs::path install = folder.Path() / "install";
    fs::create_directories(install);
    const std::string templateFile = (folder.Path() / "page.rav").string();
    const std::string configFile = (folder.Path() / "report.xml").string();
    std::ofstream(templateFile) << "<Template Orientation=\"Portrait\" Margin=\"10\"/>";
    std::ofstream(configFile) << "<Report Layout=\"Table\"><Field Name=\"XM\" Caption=\"姓名\"/></Report>";
    TReportData data;
    // The field name must agree with the one in the report configuration above, and each record
    // holds its values in the order of these fields.
    data.Fields = {{"XM", TReportFieldKind::String, 20}};
    data.Records = {{{"张三", 0}}};
    const std::vector<std::pair<std::string, std::string>> params = {{"who", "某公司"}};
    auto manager = rtl::MakeRef<THostPlatformManager>(install);
    std::string error;
    // The second print must leave the first file alone: the names are report_1.pdf and
    // report_2.pdf, taken from report.xml and not from the template page.rav.
    for (int n = 1; n <= 2; ++n) {
        ASSERT_TRUE(manager->PrintReport(templateFile, configFile, {}, error, params, data, 0, 0, 1, ""))
            << error;
        EXPECT_EQ(manager->GetLastPrintedFile(),
                  (install / "Print" / ("report_" + std::to_string(n) + ".pdf")).string());
    }
    // Exactly the owner's three bits: reports carry personal data, so neither group nor others may
    // enter.
    EXPECT_EQ(fs::status(install / "Print").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(manager->PrintReport(templateFile, "/no/such.xml", {}, error, params, data, 0, 0, 1, ""));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace host
