// The host's connection to the client's database, through the connection file as the client reads
// it: a moved installation reaches its own database, also with a file an earlier version wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "dbgate/DBMechanism.h"
#include "dbgate/IDBConnector.h"
#include "host/install/HostInstall.h"
#include "outside/dbupgrade/DBUpgrade.h"
#include "winapi/TempDir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class MainConnectionTest : public ::testing::Test {
protected:
    // An installation laid at `Laid` whose connection file names `database`, then moved.
    void LayOutAndMove(const std::string& database) {
        WriteInstallKeys(Laid, "OwnKeyOfThisOne");
        MakeClientFolders(Laid);
        CreateDatabase(Laid / DatabaseEntry);
        WriteConnectionFile(Laid, ConnectionXml(database));
        fs::rename(Laid, Moved);
    }

    winapi::TRemoveGuard Folder{winapi::NewTempFolder("mainconnection")};
    fs::path Laid = Folder.Path() / "laid";
    fs::path Moved = Folder.Path() / "moved";
};

TEST_F(MainConnectionTest, AMovedInstallationReachesItsOwnDatabase) {
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "absolute, as an earlier version wrote it" : "relative");
        LayOutAndMove(earlier ? (Laid / DatabaseEntry).string() : std::string(DatabaseName));
        auto db = OpenMainConnection(Moved);
        ASSERT_TRUE(db);
        EXPECT_EQ(dbgate::DataSourceOf(db->GetConnectionString()),
                  (Moved / DatabaseEntry).string());
        ASSERT_TRUE(db->GetDBConnector()->SetConnected(true)) << db->GetLastError();
        EXPECT_EQ(dbupgrade::SchemaLevelOf(db.Get()), dbupgrade::CurrentSchemaLevel());
        EXPECT_FALSE(fs::exists(Laid));
        db = nullptr;
        fs::remove_all(Moved);
    }
}

TEST_F(MainConnectionTest, AMissingOrRefusedFileOpensNothing) {
    EXPECT_THROW(OpenMainConnection(Moved), std::exception);
    LayOutAndMove("../../UlvKHD.db");
    EXPECT_THROW(OpenMainConnection(Moved), std::exception);
    WriteConnectionFile(Moved, ConnectionXml(DatabaseName));
    EXPECT_TRUE(OpenMainConnection(Moved));
}

}  // namespace
}  // namespace host
