// The fixture installation as later tests use it: the client's database is reached the way the
// client reaches it, through the encrypted connection file and the database library of the root.
#include "testing/FixtureInstall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "dbgate/IDBService.h"
#include "framework/config/f_InstallSettings.h"
#include "outside/dbupgrade/DBUpgrade.h"
#include "svclib/BaseFuncs.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/Module.h"
#include "winapi/TempDir.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The database library of the installation root, loaded as the client loads it.
class TInstalledDBGate {
public:
    // Leaves Service null when the library does not load or lacks the export, so each test asserts
    // Service before using it. The library file is put into the installation before Load looks for
    // it there.
    explicit TInstalledDBGate(const TFixtureInstall& install) {
        install.AddDBGate();
        if (!FLibrary.Load(install.Root() / TFixtureInstall::DBGateEntry)) return;
        auto create = FLibrary.Proc<dbgate::NewDBServiceProc>(dbgate::NewDBServiceExport);
        if (create == nullptr) return;
        void* raw = nullptr;
        create(&raw);
        // The cast from void* is right only if the library stored exactly an IDBService pointer; a
        // pointer to another base class could carry a different address.
        Service = rtl::Ref<dbgate::IDBService>::Adopt(static_cast<dbgate::IDBService*>(raw));
    }
    ~TInstalledDBGate() { Service = nullptr; }  // before the library goes

    winapi::TLibrary FLibrary;
    rtl::Ref<dbgate::IDBService> Service;
};

// Each test gets its own temporary XML file, which every Decrypt in that test shares. The members
// depend on their order: funcs names the file, and the guard that removes it needs the name.
class FixtureInstallTest : public ::testing::Test {
protected:
    // DecryptDBConfig's answer for the connection file with the installation's key.
    int32_t Decrypt(const TFixtureInstall& install) {
        return funcs->DecryptDBConfig(install.ConnectionFile(), xml,
                                      install.InstallKey(framework::DBConfigKeyName));
    }

    rtl::Ref<svclib::TBaseFuncs> funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    std::string xml = funcs->GetTempFileName(".xml");
    winapi::TRemoveGuard xmlGuard{xml};
};

// Follows the whole chain for each set of options: keys read back, connection file decrypted to
// XML, database library loaded from the root, connection opened from that XML. A fresh
// installation per case keeps the keys and files of one from reaching the next.
TEST_F(FixtureInstallTest, ClientDatabaseOpensThroughTheConnectionFile) {
    struct Case {
        const char* What;
        TClientOptions Options;
    };
    const Case cases[] = {
        {"shipped keys, path relative to the data folder", {}},
        {"absolute path", {.AbsoluteDatabasePath = true}},
        {"own keys", {.DBConfigKey = "own db key", .ConfigFileKey = "own file key"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TFixtureInstall install;
        install.AddClient(c.Options);
        // An empty option stands for the shipped key, so the first two cases expect the shipped
        // pair and the third its own.
        const std::string dbKey =
            c.Options.DBConfigKey.empty() ? "QzrwKT47PLAMUX" : c.Options.DBConfigKey;
        const std::string fileKey =
            c.Options.ConfigFileKey.empty() ? "qmvr7381" : c.Options.ConfigFileKey;
        EXPECT_EQ(install.InstallKey(framework::DBConfigKeyName), dbKey);
        EXPECT_EQ(install.InstallKey(framework::ConfigFileKeyName), fileKey);
        // The mask drops the special bits such as setuid; what remains must be exactly 0600,
        // readable and writable by the owner alone.
        EXPECT_EQ(fs::status(framework::InstallSecurityFile(install.Root())).permissions() &
                      fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(fs::exists(install.Root() / "ServiceConfig.app"));
        EXPECT_TRUE(fs::is_directory(install.ClientDir() / "Configs"));

        ASSERT_EQ(Decrypt(install), 0);
        EXPECT_EQ(ReadAll(xml), install.ConnectionXml(c.Options.AbsoluteDatabasePath));
        if (dbKey != "QzrwKT47PLAMUX") {
            // A wrong key is reported as 1. The same XML file is loaded below, so this failed
            // attempt must also leave the good result from above usable.
            EXPECT_EQ(funcs->DecryptDBConfig(install.ConnectionFile(), xml, "QzrwKT47PLAMUX"), 1);
        }

        TInstalledDBGate gate(install);
        ASSERT_TRUE(gate.Service) << gate.FLibrary.LastError();
        // The data folder is the base for a relative database path. The connection string checked
        // below must name the same absolute file in all three cases, whether the XML held a
        // relative or an absolute path.
        ASSERT_TRUE(gate.Service->LoadConnectionFile(
            (install.Root() / host::DataFolderEntry).string(), xml, 0, 0))
            << gate.Service->GetLastError();
        auto db = gate.Service->GetConnection(TFixtureInstall::ConnectionName);
        ASSERT_TRUE(db);
        EXPECT_EQ(db->GetConnectionString(),
                  "Provider=wxsqlite3.dll;Data Source=" + install.DatabaseFile().string());
        EXPECT_EQ(dbupgrade::SchemaLevelOf(db.Get()), dbupgrade::CurrentSchemaLevel());
        EXPECT_TRUE(db->TableExists("KJYWRXXB"));
        auto query = db->NewQuery();
        ASSERT_TRUE(query->OpenSQL("SELECT count(*) AS n FROM KJYWRXXB")) << query->GetLastError();
        // A count query returns a row even for an empty table, so the record can be read without
        // an Eof check; 0 means the new database holds no company yet.
        EXPECT_EQ(query->GetRecord()->FieldByName("n")->AsInteger(), 0);
    }
}

// Shows at which step each kind of broken file is noticed. A missing and a damaged file both fail
// in decryption with 1, while content that decrypts well but is not XML gets past it and is
// refused only by the database library.
TEST_F(FixtureInstallTest, BrokenConnectionFiles) {
    {
        TFixtureInstall install;
        install.AddClient({.ConnectionFile = TConnectionFileState::Missing});
        EXPECT_FALSE(fs::exists(install.ConnectionFile()));
        EXPECT_TRUE(fs::exists(install.DatabaseFile()));
        EXPECT_EQ(Decrypt(install), 1);
    }
    {
        TFixtureInstall install;
        install.AddClient({.ConnectionFile = TConnectionFileState::Damaged});
        EXPECT_TRUE(fs::exists(install.ConnectionFile()));
        EXPECT_EQ(Decrypt(install), 1);
    }
    {
        TFixtureInstall install;
        install.AddClient({.ConnectionFile = TConnectionFileState::NotXml});
        ASSERT_EQ(Decrypt(install), 0);
        TInstalledDBGate gate(install);
        ASSERT_TRUE(gate.Service);
        EXPECT_FALSE(gate.Service->LoadConnectionFile(install.Root().string(), xml, 0, 0));
    }
}

// A test may write its own service list first, and AddClient must then leave that file byte for
// byte as it was.
TEST_F(FixtureInstallTest, AddClientKeepsAServiceConfigWrittenBefore) {
    TFixtureInstall install;
    install.WriteServiceConfig({"Common/libglobalsvc.so"});
    const std::string before = ReadAll(install.Root() / "ServiceConfig.app");
    install.AddClient();
    EXPECT_EQ(ReadAll(install.Root() / "ServiceConfig.app"), before);
    // A second call brings nothing out of order: the database stays at the current level.
    install.AddClient();
    EXPECT_EQ(Decrypt(install), 0);
}

// Plug-ins find the installation through the service library that published the factory.
TEST_F(FixtureInstallTest, InstallSettingsOfTheLoadedServiceLibrary) {
    TFixtureInstall install;
    install.AddFile(buildpaths::BuildPath(ULV_SVCLIB_SO).string(), "Common");
    install.AddClient({.ConfigFileKey = "installed key"});
    setenv("ULV_USER_DATA_DIR", install.UserDataDir().c_str(), 1);
    // With this variable unset and no service library loaded, nothing leads to the installation,
    // so the first read below gives the shipped key although the installation has its own. That
    // read has to stay before Load.
    unsetenv("ULV_INSTALL_DIR");
    EXPECT_EQ(framework::ReadInstallKey(framework::ConfigFileKeyName), "qmvr7381");

    TServiceLibrary library;
    ASSERT_TRUE(library.Load(install)) << library.LastError();
    ASSERT_TRUE(library.Init()) << library.Reply();
    EXPECT_EQ(framework::GetInstallDir(), install.Root());
    EXPECT_EQ(framework::ReadInstallKey(framework::ConfigFileKeyName), "installed key");
    // AddClient was given only a file key, so the database key keeps its shipped value: each key
    // is replaced on its own.
    EXPECT_EQ(framework::ReadInstallKey(framework::DBConfigKeyName), "QzrwKT47PLAMUX");
    library.Unload();
    // The folder is known only while the library is loaded; after Unload the path is empty again.
    EXPECT_EQ(framework::GetInstallDir(), fs::path());
}

}  // namespace
}  // namespace testsupport
