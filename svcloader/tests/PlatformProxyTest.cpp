/*
 * Checks what a platform manager answers from an installation folder, a current-agent callback and
 * a user-configuration lookup. The fixture owns an empty temporary folder and a manager rooted
 * there; a test lays files down or changes the fixture's fields, then asks the same manager again.
 * Most cases therefore also show when a value is looked up: configuration files and callbacks are
 * consulted at the time of the question, while the version stays once it has been read. Missing,
 * malformed or oversized input has to end in a default answer or in untouched outputs.
 */
#include "svcloader/core/f_PlatformProxyImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "framework/cipher/f_VornDESCryptFile.h"
#include "winapi/TempDir.h"

namespace svcloader {
namespace {

namespace fs = std::filesystem;

// Creates the folders first because ofstream makes none. Opening truncates, so a second call
// replaces the text, and the temporary stream closes at the end of the statement, which lets a
// manager asked on the next line read the complete file.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Puts the fragment below ROOT and COMMUNICATIONS behind an XML declaration. The entity case cuts
// exactly that declaration off again, so a change to its text here must be repeated there.
std::string Ncc(const std::string& communications) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><COMMUNICATIONS>" + communications +
           "</COMMUNICATIONS></ROOT>";
}

// The member order matters: Root needs Folder, and Manager needs Root. Manager is declared last,
// so it is also destroyed first, while the fields its callbacks reach through the fixture still
// exist.
class PlatformProxyTest : public ::testing::Test {
protected:
    rtl::Ref<TPlatformProxyManager> NewManager(const fs::path& root) {
        TProxyContext context;
        context.CurrentAgent = [this](std::string& id, std::string& code) {
            // An empty AgentCode stands for no current agent; id and code are then left as they
            // were. The field is read at each call, so a test can switch the agent after the
            // manager was made.
            if (AgentCode.empty()) return false;
            id = "7";
            code = AgentCode;
            return true;
        };
        context.ReadUserConfig = [this](std::string_view section, std::string_view key) {
            auto it = UserConfig.find(std::string(section) + "/" + std::string(key));
            // An absent entry and an empty one look alike to the manager, since both come back as
            // an empty text.
            return it == UserConfig.end() ? std::string() : it->second;
        };
        return rtl::MakeRef<TPlatformProxyManager>(root, context);
    }

    winapi::TRemoveGuard Folder{winapi::NewTempFolder("proxy")};
    fs::path Root = Folder.Path();
    std::string AgentCode;
    std::map<std::string, std::string> UserConfig;
    rtl::Ref<TPlatformProxyManager> Manager = NewManager(Root);
};

TEST_F(PlatformProxyTest, FixedAnswersAndTheHostsOwn) {
    // The folder is still empty here, so these answers cannot depend on an installed file. The
    // paths below are likewise answered without the files existing.
    EXPECT_EQ(Manager->GetEditionCode(), "Hvk2");
    EXPECT_EQ(Manager->GetSubAppName("03"), "Quellan");
    EXPECT_EQ(Manager->GetSubAppProductCode("M9"), "03210100020000");
    EXPECT_EQ(Manager->GetHostVersion(), "V3.0.000");
    const std::string root = Root.string() + "/";
    EXPECT_EQ(Manager->GetInstallRoot(), root);
    EXPECT_EQ(Manager->GetSubAppDbcFile("03"), root + "AppModules/UlvKHD/AppComs/DB/UlvKHDDB.dbc");
    EXPECT_EQ(Manager->GetSubAppSysConfigFile("03"), root + "AppModules/UlvKHD/SysConfig.ini");
}

TEST_F(PlatformProxyTest, TheFolderOf57IsTheRootAndOfAnyOtherCodeTheClients) {
    // The root is given with and without its final slash; both must lead to a single slash in the
    // answers.
    for (const fs::path& given : {Root, fs::path(Root.string() + "/")}) {
        auto manager = NewManager(given);
        const std::string root = Root.string() + "/";
        EXPECT_EQ(manager->GetSubAppRootPath("57"), root) << given;
        // "570" begins with "57" yet gets the client's folder, so the code is compared as a whole
        // and not by its start.
        for (const char* code : {"M9", "03", "", "570"})
            EXPECT_EQ(manager->GetSubAppRootPath(code), root + "AppModules/UlvKHD/") << code;
    }
}

TEST_F(PlatformProxyTest, TheRegionIsFilledUpToFourCharacters) {
    const fs::path file = Root / TPlatformProxyManager::StaticConfigEntry;
    EXPECT_EQ(Manager->GetCurrentXZQHDM(), "0000");  // no file
    // Zeros are appended on the right: "44" becomes "4400". Four characters or more stay as they
    // are, so the five of "44010" are not cut. A missing key, or the key in another section,
    // counts as an empty region and fills up to "0000".
    const std::pair<const char*, const char*> cases[] = {
        {"[StaticInfo]\nareaCode=44\n", "4400"},
        {"[StaticInfo]\nareaCode=44010\n", "44010"},
        {"[StaticInfo]\nareaCode=4403\n", "4403"},
        {"[StaticInfo]\nInnerVerType=1\n", "0000"},
        {"[Other]\nareaCode=31\n", "0000"},
    };
    for (const auto& [text, region] : cases) {
        Write(file, text);
        EXPECT_EQ(Manager->GetCurrentXZQHDM(), region) << text;
    }
    // The region itself is readable and would give "4400"; the semicolons alone push the file over
    // the size limit, and the answer falls back as if there were no file.
    Write(file, "[StaticInfo]\nareaCode=44\n" + std::string(TPlatformProxyManager::MaxConfigFileSize, ';'));
    EXPECT_EQ(Manager->GetCurrentXZQHDM(), "0000");
}

TEST_F(PlatformProxyTest, TheInnerVersionTypeIsTheStaticConfigurationsNumber) {
    const fs::path file = Root / TPlatformProxyManager::StaticConfigEntry;
    EXPECT_EQ(Manager->GetInnerVerType(), 0);  // no file
    // Blanks around the number are accepted, but "x1" gives 0. So does 99999999999, which lies
    // above the 32-bit maximum of 2147483647 and must not wrap into some other type.
    const std::pair<const char*, int32_t> cases[] = {
        {"[StaticInfo]\nInnerVerType=1\n", 1},
        {"[StaticInfo]\nInnerVerType= 3 \nareaCode=44\n", 3},
        {"[StaticInfo]\nareaCode=44\n", 0},
        {"[StaticInfo]\nInnerVerType=x1\n", 0},
        {"[StaticInfo]\nInnerVerType=99999999999\n", 0},
        {"[Other]\nInnerVerType=2\n", 0},
    };
    // One manager sees every rewritten file, so a number kept from an earlier row would fail the
    // next one.
    for (const auto& [text, type] : cases) {
        Write(file, text);
        EXPECT_EQ(Manager->GetInnerVerType(), type) << text;
    }
    // Through the interface the plug-ins ask.
    Write(file, "[StaticInfo]\nInnerVerType=2\n");
    host::IPlatformManager& platform = *Manager;
    EXPECT_EQ(platform.GetInnerVerType(), 2);
}

TEST_F(PlatformProxyTest, TheServerIsTheFirstCommunicationsFirstServer) {
    const fs::path file = Root / TPlatformProxyManager::CommunicationEntry;
    const std::string first =
        "<COMMUNICATION><SERVERS><SERVER><SERVERIP>10.0.0.1</SERVERIP><SERVERACTION>/a</SERVERACTION>"
        "<PORT>8443</PORT></SERVER><SERVER><SERVERIP>10.0.0.2</SERVERIP></SERVER></SERVERS>"
        "<TIMEOUT>30</TIMEOUT></COMMUNICATION>";
    const std::string second =
        "<COMMUNICATION><SERVERS><SERVER><SERVERIP>10.9.9.9</SERVERIP><SERVERACTION>/b</SERVERACTION>"
        "<PORT>1</PORT></SERVER></SERVERS><TIMEOUT>5</TIMEOUT></COMMUNICATION>";
    // The expected values double as markers: "kept" and -1 are what the outputs hold before the
    // call, so they mean that the manager did not write that output.
    struct Case {
        const char* Name;
        std::string Text;  // empty: no file
        const char* Address;
        const char* Action;
        int32_t Port;
        int32_t Timeout;
    };
    // The outputs are filled independently: without servers the time-out 9 still arrives, and an
    // address alone leaves action, port and time-out untouched. "80x" is refused as a whole
    // instead of being read as 80. In the entity case the declaration inside Ncc's text is cut
    // off, because XML allows one only at the very start, ahead of the DOCTYPE.
    const Case cases[] = {
        {"no file", "", "kept", "kept", -1, -1},
        {"two communications", Ncc(first + second), "10.0.0.1", "/a", 8443, 30},
        {"no port or time-out",
         Ncc("<COMMUNICATION><SERVERS><SERVER><SERVERIP>h</SERVERIP></SERVER></SERVERS>"
             "</COMMUNICATION>"),
         "h", "kept", -1, -1},
        {"no servers", Ncc("<COMMUNICATION><TIMEOUT>9</TIMEOUT></COMMUNICATION>"), "kept", "kept",
         -1, 9},
        {"not XML", "<ROOT><COMMUNICATIONS>", "kept", "kept", -1, -1},
        {"port not a number",
         Ncc("<COMMUNICATION><SERVERS><SERVER><PORT>80x</PORT></SERVER></SERVERS></COMMUNICATION>"),
         "kept", "kept", -1, -1},
        {"entities are not expanded",
         "<?xml version=\"1.0\"?><!DOCTYPE ROOT [<!ENTITY host \"evil.example\">]>" +
             Ncc("<COMMUNICATION><SERVERS><SERVER><SERVERIP>&host;</SERVERIP></SERVER></SERVERS>"
                 "</COMMUNICATION>")
                 .substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").size()),
         "&host;", "kept", -1, -1},
        {"too large", Ncc(first + std::string(TPlatformProxyManager::MaxConfigFileSize, ' ')),
         "kept", "kept", -1, -1},
    };
    for (const Case& c : cases) {
        // Removing a file that does not exist is no error, so the first row passes here too. The
        // removal matters for rows without text, which would otherwise read the file of the row
        // before.
        fs::remove(file);
        if (!c.Text.empty()) Write(file, c.Text);
        std::string address = "kept", action = "kept";
        int32_t port = -1, timeout = -1;
        // The result is true even without a readable file. A caller learns nothing from it about
        // the outputs and has to preset them, as is done here.
        EXPECT_TRUE(Manager->GetHttpServerInfo(address, action, port, timeout, "03")) << c.Name;
        EXPECT_EQ(address, c.Address) << c.Name;
        EXPECT_EQ(action, c.Action) << c.Name;
        EXPECT_EQ(port, c.Port) << c.Name;
        EXPECT_EQ(timeout, c.Timeout) << c.Name;
    }
}

TEST_F(PlatformProxyTest, TheCertificateTypeOfTheCompanyElseOfCrypt) {
    struct Case {
        const char* Agent;
        const char* CompanyType;
        const char* CryptType;
        const char* Type;
    };
    // The agent's own section comes first, then "Crypt". In the third row "0011" is stored under
    // 91X, but with no current agent that section is not consulted and "0006" is answered.
    const Case cases[] = {
        {"91X", "0011", "0006", "0011"}, {"91X", "", "0006", "0006"}, {"", "0011", "0006", "0006"},
        {"91X", "", "", ""},             {"", "", "", ""},
    };
    for (const Case& c : cases) {
        AgentCode = c.Agent;
        UserConfig = {{"91X/cryptType", c.CompanyType}, {"Crypt/cryptType", c.CryptType}};
        EXPECT_EQ(Manager->GetCryptType(), c.Type) << c.Agent << "|" << c.CompanyType;
    }
}

TEST_F(PlatformProxyTest, TheCurrentCompanyOrNothing) {
    EXPECT_EQ(Manager->GetCurrentKJYWRID(), "");
    EXPECT_EQ(Manager->GetCurrentKJYWRBM(), "");
    // The manager was made before this assignment, so the agent is asked for anew and not
    // remembered from the empty answers above.
    AgentCode = "91X";
    EXPECT_EQ(Manager->GetCurrentKJYWRID(), "7");
    EXPECT_EQ(Manager->GetCurrentKJYWRBM(), "91X");
    // The gateway's own context without global variables answers nothing and throws nothing.
    auto plain = rtl::MakeRef<TPlatformProxyManager>(Root);
    EXPECT_EQ(plain->GetCurrentKJYWRID(), "");
    EXPECT_EQ(plain->GetCurrentKJYWRBM(), "");
    EXPECT_EQ(plain->GetCryptType(), "");
}

TEST_F(PlatformProxyTest, TheVersionIsReadOnceFromTheDescriptor) {
    const fs::path file = Root / TPlatformProxyManager::DescriptorEntry;
    const std::string key = "QzrwKT47PLAMUX";  // the installation's shipped DBConfigKey
    EXPECT_EQ(Manager->GetSubAppVersion("03"), "");  // no descriptor
    std::string packaged = shellview::PackageText("<SUBAPP><VERSION>V2.1.3</VERSION></SUBAPP>", key);
    std::string lower = packaged;
    // Only the leading 32 characters change, so the body stays intact and the refusal comes from
    // the digest. The packaged text needs a capital letter in that range; without one both texts
    // would be equal and the version would be read.
    for (size_t i = 0; i < 32; ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
    Write(file, lower);
    EXPECT_EQ(Manager->GetSubAppVersion("03"), "");  // the digest differs: not cached
    Write(file, packaged);
    // Neither the missing descriptor nor the refused one was remembered, otherwise this good one
    // would come too late.
    EXPECT_EQ(Manager->GetSubAppVersion("03"), "V2.1.3");
    fs::remove(file);
    // The file is gone and the code is another one, yet the version is the same: it is kept in the
    // manager and does not depend on the sub-application asked for.
    EXPECT_EQ(Manager->GetSubAppVersion("M9"), "V2.1.3");
}

TEST_F(PlatformProxyTest, TheInstallationsOwnAuthorityIsTrustedWhenItHasOne) {
    EXPECT_EQ(Manager->GetTrustedCAFile(), "");  // the system's
    const fs::path file = Root / TPlatformProxyManager::TrustedCAEntry;
    fs::create_directories(file.parent_path());
    EXPECT_EQ(Manager->GetTrustedCAFile(), "");  // a folder, no file
    // A lone first line is enough, since the test expects the path of an existing file and not a
    // parsed certificate.
    Write(file, "-----BEGIN CERTIFICATE-----\n");
    EXPECT_EQ(Manager->GetTrustedCAFile(), file.string());
}

}  // namespace
}  // namespace svcloader
