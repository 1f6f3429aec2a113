#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "DBTestSupport.h"
#include "dbgate/DBMechanism.h"
#include "dbgate/DBService.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/Module.h"

namespace dbgate {
namespace {

namespace fs = std::filesystem;

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = winapi::NewTempFolder("dbsvc");
        Service = MakeDBService();
    }
    void TearDown() override {
        Service = nullptr;
        std::error_code ec;
        fs::remove_all(Folder, ec);
    }
    fs::path WriteXml(const std::string& text, const std::string& name = "conn.xml") {
        fs::path file = Folder / "cfg" / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file;
    }
    static std::string OneConnection(const std::string& attributes) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Connections><Connection " +
               attributes + "/></Connections>";
    }

    fs::path Folder;
    rtl::Ref<IDBService> Service;
};

TEST_F(ServiceTest, LoadsConnectionsRelativeToTheBaseFolder) {
    fs::path base = Folder / "client";
    fs::create_directories(base);
    fs::path xml = WriteXml(
        "<Connections>"
        "<Connection Name=\"UlvKHDMainCon\" Type=\"SQLITE\" Database=\"Data/UlvKHD.db\"/>"
        "<Connection Name=\"ZEDURMainCon\" Type=\"sqlite\" Database=\"Old\\Data\\Old.db\"/>"
        "</Connections>");
    ASSERT_TRUE(Service->LoadConnectionFile(base.string(), xml.string(), 0, 0))
        << Service->GetLastError();

    auto db = Service->GetConnection("ulvkhdmaincon");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->GetConnectionString(),
              "Provider=wxsqlite3.dll;Data Source=" + (base / "Data/UlvKHD.db").string());
    EXPECT_EQ(DataSourceOf(Service->GetConnection("ZEDURMainCon")->GetConnectionString()),
              (base / "Old/Data/Old.db").string());
    EXPECT_FALSE(Service->GetConnection("Other"));

    // Nothing is opened before use; the caller rewrites the provider, then switches it on.
    EXPECT_FALSE(db->GetDBConnector()->GetConnected());
    EXPECT_FALSE(fs::exists(base / "Data"));
    std::string cs = db->GetConnectionString();
    cs.replace(cs.find("Provider=wxsqlite3.dll"), 22,
               "Provider=" + base.string() + "/wxsqlite3.dll");
    db->SetConnectionString(cs);
    ASSERT_TRUE(db->GetDBConnector()->SetConnected(true)) << db->GetLastError();
    EXPECT_TRUE(fs::exists(base / "Data/UlvKHD.db"));  // folder and file created
    EXPECT_TRUE(db->NewCommand()->ExecuteSQL("CREATE TABLE T (A)"));
    EXPECT_TRUE(db->TableExists("T"));
}

TEST_F(ServiceTest, NameModeResolvesAgainstTheFileFolder) {
    fs::path xml = WriteXml(OneConnection(R"(Name="UlvKHDMainCon" Type="SQLITE" Database="x.db")"));
    ASSERT_TRUE(Service->LoadConnectionFile("UlvKHDMainCon", xml.string(), 1, 0))
        << Service->GetLastError();
    EXPECT_EQ(DataSourceOf(Service->GetConnection("UlvKHDMainCon")->GetConnectionString()),
              (Folder / "cfg" / "x.db").string());
    EXPECT_FALSE(Service->LoadConnectionFile("OtherCon", xml.string(), 1, 0));
}

// Where a connection file's database is found, from the data folder of an installation that may
// have been moved since the file was written.
TEST_F(ServiceTest, ResolvesTheDatabaseInsideTheDataFolder) {
    const fs::path data = Folder / "moved" / "Data";
    fs::create_directories(data / "sub");
    std::ofstream(data / "UlvKHD.db") << "";
    const fs::path kept = Folder / "elsewhere" / "Kept.db";
    fs::create_directories(kept.parent_path());
    std::ofstream(kept) << "";
    // Links inside the data folder: one leading out of it, one staying in it.
    fs::create_directory_symlink(Folder / "elsewhere", data / "out");
    fs::create_directory_symlink(data / "sub", data / "in");
    const std::string laid = (Folder / "laid" / "Data" / "UlvKHD.db").string();
    const std::string gone = (Folder / "laid" / "Data" / "Gone.db").string();
    const struct {
        const char* What;
        std::string Database;
        std::string Expected;  // empty: refused
    } cases[] = {
        {"relative", "UlvKHD.db", (data / "UlvKHD.db").string()},
        {"relative, not there yet", "sub\\New.db", (data / "sub/New.db").string()},
        {"relative through a link that stays", "in/x.db", (data / "in/x.db").string()},
        {"absolute that exists", kept.string(), kept.string()},
        {"absolute from before the move", laid, (data / "UlvKHD.db").string()},
        {"absolute, found nowhere", gone, gone},
        {"climbs out", "../UlvKHD.db", ""},
        {"climbs out and back", "sub/../../Data/UlvKHD.db", ""},
        {"absolute with ..", (data / ".." / "Data" / "UlvKHD.db").string(), ""},
        {"a link out of the folder", "out/Kept.db", ""},
        {"the folder itself", ".", ""},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::string error;
        EXPECT_EQ(ResolveDatabasePath(data, c.Database, error), c.Expected);
        EXPECT_EQ(error.empty(), !c.Expected.empty()) << error;
    }
    std::string error;
    EXPECT_EQ(ResolveDatabasePath({}, "UlvKHD.db", error), "");
    EXPECT_FALSE(error.empty());

    // Loading: a file written before the move reaches the database where it lies now.
    fs::path xml = WriteXml(OneConnection(R"(Name="UlvKHDMainCon" Type="SQLITE" Database=")" +
                                          laid + "\""));
    ASSERT_TRUE(Service->LoadConnectionFile(data.string(), xml.string(), 0, 0))
        << Service->GetLastError();
    EXPECT_EQ(DataSourceOf(Service->GetConnection("UlvKHDMainCon")->GetConnectionString()),
              (data / "UlvKHD.db").string());
    xml = WriteXml(OneConnection(R"(Name="A" Type="SQLITE" Database="out/Kept.db")"));
    EXPECT_FALSE(Service->LoadConnectionFile(data.string(), xml.string(), 0, 0));
    EXPECT_NE(Service->GetLastError().find("outside"), std::string::npos);
    EXPECT_FALSE(Service->GetConnection("A"));
}

TEST_F(ServiceTest, ADatabasePathIsTakenWhole) {
    // A ";" in the path must not end it: "a;Data Source=b.db" once opened b.db.
    const struct {
        const char* Attribute;  // as written in the file
        const char* File;
    } cases[] = {
        {"a;Data Source=other.db", "a;Data Source=other.db"},
        {"q&quot;uote;.db", "q\"uote;.db"},
        {"plain.db", "plain.db"},
    };
    for (const auto& c : cases) {
        fs::path xml = WriteXml(OneConnection(std::string(R"(Name="C" Type="SQLITE" Database=")") +
                                              c.Attribute + "\""));
        ASSERT_TRUE(Service->LoadConnectionFile(Folder.string(), xml.string(), 0, 0))
            << Service->GetLastError();
        auto db = Service->GetConnection("C");
        ASSERT_TRUE(db);
        const fs::path expected = Folder / c.File;
        EXPECT_EQ(DataSourceOf(db->GetConnectionString()), expected.string()) << c.File;
        ASSERT_TRUE(db->GetDBConnector()->SetConnected(true)) << db->GetLastError();
        EXPECT_TRUE(fs::exists(expected)) << c.File;
        EXPECT_FALSE(fs::exists(Folder / "other.db")) << c.File;
        db->GetDBConnector()->SetConnected(false);
    }
}

TEST(DataSourceTest, ReadsPlainAndQuotedValues) {
    const struct {
        const char* ConnectionString;
        const char* Path;
    } cases[] = {
        {"Provider=x;Data Source=/d/a.db", "/d/a.db"},
        {"Data Source = /d/a.db ;Provider=x", "/d/a.db"},
        {"Provider=x;Data Source=\"/d/a;b.db\";Other=1", "/d/a;b.db"},
        {"Provider=x;data source=\"/d/\"\"q\"\".db\"", "/d/\"q\".db"},
        {"Provider=x", ""},
        {"Provider=x;Data Source=\"/d/unterminated", "/d/unterminated"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataSourceOf(c.ConnectionString), c.Path) << c.ConnectionString;
}

TEST_F(ServiceTest, BadConnectionFilesFailCleanly) {
    struct Case {
        const char* What;
        std::string Xml;
    };
    const Case cases[] = {
        {"path with ..", OneConnection(R"(Name="A" Type="SQLITE" Database="../escape.db")")},
        {"hidden ..", OneConnection(R"(Name="A" Type="SQLITE" Database="Data\..\..\x.db")")},
        {"malformed XML", "<Connections><Connection Name=\"A\" Type=\"SQLITE\""},
        {"not XML", "\x01\x02garbage"},
        {"wrong root", "<Other/>"},
        {"no connection", "<Connections/>"},
        {"unknown type", OneConnection(R"(Name="A" Type="ORACLE" Database="x.db")")},
        {"no database", OneConnection(R"(Name="A" Type="SQLITE")")},
        {"no name", OneConnection(R"(Type="SQLITE" Database="x.db")")},
        {"entity",
         "<!DOCTYPE C [<!ENTITY e SYSTEM \"/etc/passwd\">]>"
         "<Connections><Connection Name=\"&e;\" Type=\"SQLITE\" Database=\"x.db\"/>"
         "</Connections>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::path xml = WriteXml(c.Xml);
        EXPECT_FALSE(Service->LoadConnectionFile(Folder.string(), xml.string(), 0, 0));
        EXPECT_FALSE(Service->GetLastError().empty());
        EXPECT_FALSE(Service->GetConnection("A"));
    }
    EXPECT_FALSE(
        Service->LoadConnectionFile(Folder.string(), (Folder / "none.xml").string(), 0, 0));
    EXPECT_FALSE(Service->OpenSQLite("B", (Folder / ".." / "b.db").string()));
}

TEST_F(ServiceTest, AFileThatIsNoDatabaseFailsToConnect) {
    std::ofstream(Folder / "bad.db") << std::string(4096, 'z');
    EXPECT_FALSE(Service->OpenSQLite("Bad", (Folder / "bad.db").string()));
    EXPECT_NE(Service->GetLastError().find("database"), std::string::npos);
}

// A new database and its folders are the user's alone whatever the umask, and a committed
// transaction is on the disk before Commit returns.
TEST_F(ServiceTest, ANewDatabaseIsPrivateAndSyncedInFull) {
    const mode_t oldMask = ::umask(022);
    auto modeOf = [](const fs::path& p) {
        return static_cast<unsigned>(fs::status(p).permissions());
    };
    const fs::path file = Folder / "data" / "sub" / "new.db";
    auto db = Service->OpenSQLite("New", file.string());
    ASSERT_TRUE(db) << Service->GetLastError();
    ASSERT_TRUE(db->NewCommand()->ExecuteSQL("CREATE TABLE T (A INTEGER)"));
    auto q = db->NewQuery();
    // While it is open the -wal and -shm files exist.
    ASSERT_TRUE(q->OpenSQL("PRAGMA synchronous"));
    EXPECT_EQ(q->GetRecord()->Field(0)->AsInteger(), 2);  // FULL
    ASSERT_TRUE(q->OpenSQL("PRAGMA journal_mode"));
    EXPECT_EQ(q->GetRecord()->Field(0)->AsString(), "wal");
    EXPECT_EQ(modeOf(Folder / "data"), 0700u);
    EXPECT_EQ(modeOf(Folder / "data" / "sub"), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(file.string() + suffix), 0600u) << suffix;
    ::umask(oldMask);
}

TEST_F(ServiceTest, TheSharedLibraryExportsTheService) {
    winapi::TLibrary lib;
    ASSERT_TRUE(lib.Load(buildpaths::BuildPath(ULV_DBGATE_SO).string())) << lib.LastError();
    auto create = lib.Proc<NewDBServiceProc>(NewDBServiceExport);
    ASSERT_TRUE(create);
    {
        void* raw = nullptr;
        create(&raw);
        ASSERT_TRUE(raw);
        auto service = rtl::Ref<IDBService>::Adopt(static_cast<IDBService*>(raw));
        auto svc = rtl::Query<IDBService>(service);
        ASSERT_TRUE(svc);
        auto db = svc->OpenSQLite("Main", (Folder / "lib.db").string());
        ASSERT_TRUE(db) << svc->GetLastError();
        auto q = db->NewQuery();
        q->SetParam("A", "it's");
        ASSERT_TRUE(q->OpenSQL("SELECT :A AS A"));
        EXPECT_EQ(q->GetRecord()->FieldByName("A")->AsString(), "it's");
        EXPECT_EQ(svc->GetConnection("main"), db);
    }
    lib.Unload();
}

}  // namespace
}  // namespace dbgate
