/*
 * Exercises the store and its services against a real SQLite file and real ini files in a
 * temporary folder. The fixture builds the AppModules/ZEDUR layout and a manager on its store,
 * while Scalar inspects the database through a connection of its own, so the checks don't rely on
 * the code under test. The timing test needs neither folder nor store and stands outside the
 * fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "dbgate/DBService.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "outside/zedur/ZedurServices.h"
#include "winapi/TempDir.h"

namespace zedur {
namespace {

namespace fs = std::filesystem;

class ZedurServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root = winapi::NewTempFolder("zedur");
        // The two levels below Root matter: DUDIPath climbs two parents and is expected to arrive
        // back at Root.
        Folder = Root / "AppModules" / "ZEDUR";
        fs::create_directories(Folder);
        Store = std::make_unique<TZedurStore>(Folder);
        Manager = rtl::MakeRef<TDKDJManager>(*Store);
    }
    void TearDown() override {
        // The manager was made on the store, so it is released first; the folder goes last, after
        // the store that has its database open there.
        Manager = nullptr;
        Store.reset();
        std::error_code ec;
        fs::remove_all(Root, ec);
    }
    // Returns the first column of the first row as text. An empty result gives a marker instead,
    // so it can't be mistaken for an empty value.
    std::string Scalar(std::string_view sql) {
        auto db = dbgate::MakeDBService()->OpenSQLite("Probe", (Folder / DatabaseEntry).string());
        auto q = db->NewQuery();
        EXPECT_TRUE(q->OpenSQL(sql)) << q->GetLastError();
        return q->Eof() ? "<no row>" : q->GetRecord()->Field(0)->AsString();
    }

    fs::path Root, Folder;
    std::unique_ptr<TZedurStore> Store;
    rtl::Ref<TDKDJManager> Manager;
};

TEST_F(ZedurServicesTest, UpgradeMakesThePrivateDatabaseWithItsTables) {
    ASSERT_TRUE(Manager->ExecuteDBUpgrade()) << Manager->GetErrorMsg();
    struct stat st{};
    ASSERT_EQ(::stat((Folder / DatabaseEntry).c_str(), &st), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((Folder / "Data").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* table : {"KJYWRXX", "NSRXX", "SBZB", "SBCB", "SRMX", "XSGZRSDB",
                              "YHDJKPZXXB", "YWTX", "USERPZB", "SHCAXXB"})
        EXPECT_EQ(Scalar(std::string("SELECT count(*) FROM sqlite_master WHERE name = '") +
                         table + "'"),
                  "1")
            << table;
    // The level reached equals the number of scripts, so adding a script needs no change here.
    EXPECT_EQ(Scalar("PRAGMA user_version"), std::to_string(ZedurScripts().size()));
    // A second upgrade at the level finds nothing to do.
    EXPECT_TRUE(Manager->ExecuteDBUpgrade()) << Manager->GetErrorMsg();
}

TEST_F(ZedurServicesTest, ADatabaseOfANewerLevelIsRefusedUntouched) {
    ASSERT_TRUE(Manager->ExecuteDBUpgrade());
    Manager->Unload();
    {
        // The block ends the probe's Ref before the manager opens the file again.
        auto db = dbgate::MakeDBService()->OpenSQLite("Probe", (Folder / DatabaseEntry).string());
        // 99 has to stay above the number of scripts, or the level would no longer count as newer.
        ASSERT_TRUE(db->NewCommand()->ExecuteSQL("PRAGMA user_version = 99"));
    }
    EXPECT_FALSE(Manager->ExecuteDBUpgrade());
    EXPECT_FALSE(Manager->GetErrorMsg().empty());
    EXPECT_EQ(Scalar("PRAGMA user_version"), "99");
}

TEST_F(ZedurServicesTest, LoginEntersTheCompanyOnceAndTheCheckFollowsIt) {
    EXPECT_NE(Manager->LoginCheck(nullptr), 0);
    EXPECT_EQ(Manager->GetErrorMsg(), TextNoLogin);
    // Before the database is opened nothing can be entered.
    EXPECT_FALSE(Manager->Login("91110108MA0000000X", "示例"));
    ASSERT_TRUE(Manager->ExecuteDBUpgrade());
    // The blanks are trimmed away, so this is refused as an empty number although the database is
    // open.
    EXPECT_FALSE(Manager->Login("  ", "空"));
    ASSERT_TRUE(Manager->Login("91110108MA0000000X", "示例扣缴单位")) << Manager->GetErrorMsg();
    const int64_t id = Manager->CurrentCompanyId();
    EXPECT_GT(id, 0);
    EXPECT_EQ(Manager->LoginCheck(nullptr), 0);
    // The same number under another name finds the existing row: the id stays and the first name
    // is kept, as the next two checks show.
    ASSERT_TRUE(Manager->Login("91110108MA0000000X", "另一个名字"));
    EXPECT_EQ(Manager->CurrentCompanyId(), id);
    EXPECT_EQ(Scalar("SELECT KJYWRMC FROM KJYWRXX"), "示例扣缴单位");
    // Login fills in only the number and the name, so this column reads back as empty text.
    EXPECT_EQ(Manager->CurrentDJZCLX(), "");
    Manager->Unload();
    EXPECT_EQ(Manager->CurrentCompanyId(), 0);
    EXPECT_NE(Manager->LoginCheck(nullptr), 0);
}

TEST_F(ZedurServicesTest, SystemInfoReadsTheLayoutsConfiguration) {
    auto info = rtl::MakeRef<TDudiSystemInfo>(*Store);
    // No ini file has been written yet, so the flag falls back to "0". The same object must see
    // the file created next, which shows that flags are read afresh.
    EXPECT_FALSE(info->IsLogInByMorvel());
    // The blanks around the last 1 are deliberate input for the trimming in Flag.
    std::ofstream(Folder / SysConfigFile) << "[SysConfig]\nIsLogInByMorvel=1\nSFNSGLRJ=0\n"
                                             "SelfInitFunc= 1 \n";
    std::ofstream(Folder / UserConfigFile) << "[StartUpgrade]\nNSGLHasShowed=1\n";
    EXPECT_TRUE(info->IsLogInByMorvel());
    EXPECT_FALSE(info->SFNSGLRJ());
    EXPECT_TRUE(info->SelfInitFunc());
    EXPECT_EQ(info->DUDIPath(), Root.string() + "/");
    EXPECT_EQ(info->HelpPath(), (Folder / "Help").string() + "/");
    EXPECT_EQ(info->ReadUserConfig("StartUpgrade", "NSGLHasShowed", "0"), "1");
    // The section exists but the key does not, so the caller's default comes back.
    EXPECT_EQ(info->ReadUserConfig("StartUpgrade", "Other", "0"), "0");
}

TEST(ZedurTimingsTest, TimingsKeepTheirOrder) {
    auto manager = rtl::MakeRef<TRDCJManager>();
    manager->RecordTiming("InitServiceLib", "12", 1);
    manager->RecordTiming("ExecuteDBUpgrade", "3", 1);
    // Comparing whole vectors checks the order and the name=value form together; the third
    // argument leaves no trace in the text.
    EXPECT_EQ(manager->Timings(),
              (std::vector<std::string>{"InitServiceLib=12", "ExecuteDBUpgrade=3"}));
}

}  // namespace
}  // namespace zedur
