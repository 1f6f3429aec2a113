/*
 * Checks start-up, login, configuration, agent lists and month rules over a layout folder made
 * afresh for each fixture test. The store starts unopened: a test that needs tables first runs
 * ExecuteDBUpgrade and then Login, and several first check what the services answer before that.
 * Stored results are read through a separate connection to the same file, so they show what really
 * reached the database. The last two tests need no folder or store.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "dbgate/DBService.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "outside/zedur/ZedurDeclares.h"
#include "outside/zedur/ZedurServices.h"
#include "rtl/IniFile.h"
#include "winapi/TempDir.h"

namespace zedur {
namespace {

namespace fs = std::filesystem;

class ZedurServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root = winapi::NewTempFolder("zedur");
        Folder = Root / "AppModules" / "ZEDUR";
        // The folder must exist beforehand, since some tests write their configuration files into
        // it without opening a database.
        fs::create_directories(Folder);
        Store = std::make_unique<TZedurStore>(Folder);
        Manager = rtl::MakeRef<TDKDJManager>(*Store);
    }
    void TearDown() override {
        // The manager keeps a plain reference to the store, so it is let go first.
        Manager = nullptr;
        Store.reset();
        std::error_code ec;
        fs::remove_all(Root, ec);
    }
    // Returns the first field of the first row as text. "<no row>" keeps a query without a result
    // apart from one that found an empty value.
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
    // The mask drops the file-type bits of st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((Folder / "Data").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* table : {"KJYWRXX", "NSRXX", "SBZB", "SBCB", "SRMX", "XSGZRSDB",
                              "YHDJKPZXXB", "YWTX", "USERPZB", "SHCAXXB"})
        EXPECT_EQ(Scalar(std::string("SELECT count(*) FROM sqlite_master WHERE name = '") +
                         table + "'"),
                  "1")
            << table;
    // The level stored in the database equals the number of scripts, so adding a script raises it
    // by one.
    EXPECT_EQ(Scalar("PRAGMA user_version"), std::to_string(ZedurScripts().size()));
    // A second upgrade at the level finds nothing to do.
    EXPECT_TRUE(Manager->ExecuteDBUpgrade()) << Manager->GetErrorMsg();
}

TEST_F(ZedurServicesTest, ADatabaseOfANewerLevelIsRefusedUntouched) {
    ASSERT_TRUE(Manager->ExecuteDBUpgrade());
    // Closes the manager's database before the level is changed from outside; the next upgrade
    // then has to open the file and read the level again.
    Manager->Unload();
    {
        // The inner block ends the probe's connection before the upgrade is tried.
        auto db = dbgate::MakeDBService()->OpenSQLite("Probe", (Folder / DatabaseEntry).string());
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
    // The database is open now, so this refusal is due to the blank number alone.
    EXPECT_FALSE(Manager->Login("  ", "空"));
    ASSERT_TRUE(Manager->Login("91110108MA0000000X", "示例扣缴单位")) << Manager->GetErrorMsg();
    const int64_t id = Manager->CurrentCompanyId();
    EXPECT_GT(id, 0);
    EXPECT_EQ(Manager->LoginCheck(nullptr), 0);
    // The number identifies the company: logging in again under another name gives the same id and
    // leaves the first name in place.
    ASSERT_TRUE(Manager->Login("91110108MA0000000X", "另一个名字"));
    EXPECT_EQ(Manager->CurrentCompanyId(), id);
    EXPECT_EQ(Scalar("SELECT KJYWRMC FROM KJYWRXX"), "示例扣缴单位");
    EXPECT_EQ(Manager->CurrentDJZCLX(), "");
    Manager->Unload();
    // Unload closes the store and also ends the login, so the id goes back to 0 and the check
    // fails again.
    EXPECT_EQ(Manager->CurrentCompanyId(), 0);
    EXPECT_NE(Manager->LoginCheck(nullptr), 0);
}

TEST_F(ZedurServicesTest, SystemInfoReadsTheLayoutsConfiguration) {
    auto info = rtl::MakeRef<TDudiSystemInfo>(*Store);
    // Without a configuration file each flag counts as off.
    EXPECT_FALSE(info->IsLogInByMorvel());
    // The same object answers differently once the file exists, so the earlier answer was not
    // kept. Spaces around a value do not matter: "= 1 " still reads as "1".
    std::ofstream(Folder / SysConfigFile) << "[SysConfig]\nIsLogInByMorvel=1\nSFNSGLRJ=0\n"
                                             "SelfInitFunc= 1 \n";
    std::ofstream(Folder / UserConfigFile) << "[StartUpgrade]\nNSGLHasShowed=1\n";
    EXPECT_TRUE(info->IsLogInByMorvel());
    EXPECT_FALSE(info->SFNSGLRJ());
    EXPECT_TRUE(info->SelfInitFunc());
    // The path goes up two folders, from AppModules/ZEDUR to the root, and ends with a slash so
    // that file names can be appended directly.
    EXPECT_EQ(info->DUDIPath(), Root.string() + "/");
    EXPECT_EQ(info->HelpPath(), (Folder / "Help").string() + "/");
    EXPECT_EQ(info->ReadUserConfig("StartUpgrade", "NSGLHasShowed", "0"), "1");
    EXPECT_EQ(info->ReadUserConfig("StartUpgrade", "Other", "0"), "0");
}

TEST_F(ZedurServicesTest, GlobalVarsKeepTheLayoutsConfigurationAndSettings) {
    auto vars = rtl::MakeRef<TDudiGlobalVars>(*Store);
    // Before the upgrade there is no database, so settings stored in it fail, while the paths
    // below depend on the folder alone.
    EXPECT_FALSE(vars->MainDB());
    EXPECT_FALSE(vars->SetConfigParam(1, "SFJZSBMM", "1"));
    EXPECT_EQ(vars->Path(), Folder.string() + "/");
    EXPECT_EQ(vars->UserDataPath(), Folder.string() + "/");
    EXPECT_EQ(vars->DUDIPath(), Root.string() + "/");

    // The user configuration is made private: earlier versions kept passwords in it.
    ASSERT_TRUE(vars->WriteUserConfigValue("CA1", "CAPWD", "x"));
    ASSERT_TRUE(vars->WriteUserConfigValue("CA1", "SAVEPWD", "1"));
    struct stat st{};
    ASSERT_EQ(::stat((Folder / UserConfigFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(vars->DeleteUserConfigValue("CA1", "CAPWD"));
    // The default is returned only for a missing key, so "<gone>" proves that the key was removed
    // and not just emptied. The other key of the section must survive.
    EXPECT_EQ(vars->ReadUserConfigValue("CA1", "CAPWD", "<gone>"), "<gone>");
    EXPECT_EQ(vars->ReadUserConfigValue("CA1", "SAVEPWD", ""), "1");

    // Saving is off unless the value is "1"; a missing entry counts as off. Opening the stream
    // empties the file, so no case sees the text of the one before.
    for (auto [text, kept] : {std::pair{"", false}, {"[SysConfig]\nSaveSBMM=0\n", false},
                              {"[SysConfig]\nSaveSBMM= 1\n", true}}) {
        std::ofstream(Folder / SysConfigFile) << text;
        EXPECT_EQ(vars->SaveSBMM(), kept) << text;
    }

    ASSERT_TRUE(Manager->ExecuteDBUpgrade());
    ASSERT_TRUE(Manager->Login("91110108MA0000000X", "甲"));
    ASSERT_TRUE(vars->MainDB());
    ASSERT_TRUE(vars->SetConfigParam(1, "SFJZSBMM", "0"));
    ASSERT_TRUE(vars->SetConfigParam(1, "SFJZSBMM", "1"));
    // Joining all rows shows that the second call replaced the value: a second row would give both
    // values, not "1" alone.
    EXPECT_EQ(Scalar("SELECT group_concat(PZZ) FROM USERPZB WHERE PZX = 'SFJZSBMM'"), "1");
}

TEST_F(ZedurServicesTest, AgentsAreListedWithIdsAndNumbers) {
    auto agents = rtl::MakeRef<TKjywrInfoManager>(*Store);
    // Filled in advance to show that a failed call empties the list instead of leaving old
    // entries.
    std::vector<TKjywrKey> list{{1, "x", "y"}};
    EXPECT_EQ(agents->LoadList(0, 1, list), -1);
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(Manager->ExecuteDBUpgrade());
    ASSERT_TRUE(Manager->Login("B2", "乙"));
    ASSERT_TRUE(Manager->Login("A1", "甲"));
    ASSERT_TRUE(rtl::MakeRef<TDudiGlobalVars>(*Store)->SetConfigParam(2, "DJXH", "10110000000000000002"));
    ASSERT_EQ(agents->LoadList(0, 1, list), 0);
    // The order is by id, not by number: B2 was entered first and precedes A1. A company without a
    // DJXH setting gets an empty text.
    EXPECT_EQ(list, (std::vector<TKjywrKey>{{1, "", "B2"}, {2, "10110000000000000002", "A1"}}));
}

// What the callback saw and what it answers.
struct TAccountAnswer {
    // Static because the callback is a plain function with no object to carry its state; each case
    // therefore has to clear Seen and set the answer itself.
    static inline std::vector<std::string> Seen;
    static inline int32_t Result = 0;
    static inline std::string NewAccount;
    static int32_t Call(IZedurAgentInfo* agent) {
        Seen.push_back(agent->KJYWRBM() + " " + agent->DZBSZH());
        // The agent gets the new account only together with the result 0, which the manager takes
        // as saved.
        if (Result == 0) agent->SetDZBSZH(NewAccount);
        return Result;
    }
};

TEST_F(ZedurServicesTest, ARenumberedCompanyIsAskedForItsOnlineAccountOnce) {
    ASSERT_TRUE(Manager->ExecuteDBUpgrade());
    ASSERT_TRUE(Manager->Login("OLD1", "甲"));
    auto vars = rtl::MakeRef<TDudiGlobalVars>(*Store);
    ASSERT_TRUE(vars->SetConfigParam(1, "DZBSZH", "OLD1-01"));
    ASSERT_TRUE(vars->SetConfigParam(1, "XNSRSBH", "NEW1"));
    Manager->SetOnlineAccountCallback(&TAccountAnswer::Call);
    struct TCase {
        int32_t Result;
        const char* Account;
    };
    // Left: the number is the new one, the account stays; saved: the account is kept.
    for (const TCase c : {TCase{-1, "OLD1-01"}, TCase{0, "NEW1-02"}}) {
        TAccountAnswer::Seen.clear();
        TAccountAnswer::Result = c.Result;
        TAccountAnswer::NewAccount = "NEW1-02";
        // The pending new number is a setting of company 1. Logging in with that number finds it,
        // moves company 1 to NEW2 under its old id and removes the setting.
        ASSERT_TRUE(vars->SetConfigParam(1, "XNSRSBH", "NEW2"));
        ASSERT_TRUE(Manager->Login("NEW2", ""));
        EXPECT_EQ(Manager->CurrentCompanyId(), 1);
        // The check asks for the account, and it succeeds even when the callback answers -1. The
        // callback sees the new number together with the old account.
        EXPECT_EQ(Manager->LoginCheck(nullptr), 0);
        EXPECT_EQ(TAccountAnswer::Seen, (std::vector<std::string>{"NEW2 OLD1-01"}));
        EXPECT_EQ(Scalar("SELECT PZZ FROM USERPZB WHERE PZX = 'DZBSZH'"), c.Account);
        EXPECT_EQ(Scalar("SELECT KJYWRBM FROM KJYWRXX"), "NEW2");
        EXPECT_EQ(Scalar("SELECT count(*) FROM USERPZB WHERE PZX = 'XNSRSBH'"), "0");
        // The check asks once.
        EXPECT_EQ(Manager->LoginCheck(nullptr), 0);
        EXPECT_EQ(TAccountAnswer::Seen.size(), 1u);
        // Back to the first number for the next case.
        ASSERT_TRUE(vars->SetConfigParam(1, "DZBSZH", "OLD1-01"));
        // Uses the same renumbering to go back, so the next case starts from OLD1. No check
        // follows, so this login's question is left open.
        ASSERT_TRUE(vars->SetConfigParam(1, "XNSRSBH", "OLD1"));
        ASSERT_TRUE(Manager->Login("OLD1", ""));
    }
    // A number another company holds already is not taken over.
    ASSERT_TRUE(Manager->Login("OTHER", "乙"));
    // Company 1 now claims a number that exists as a company of its own. The login goes to that
    // company, company 1 keeps OLD1, and the question left open by the loop is not put to OTHER.
    ASSERT_TRUE(vars->SetConfigParam(1, "XNSRSBH", "OTHER"));
    TAccountAnswer::Seen.clear();
    ASSERT_TRUE(Manager->Login("OTHER", ""));
    EXPECT_EQ(Manager->LoginCheck(nullptr), 0);
    EXPECT_TRUE(TAccountAnswer::Seen.empty());
    EXPECT_EQ(Scalar("SELECT count(*) FROM KJYWRXX WHERE KJYWRBM = 'OLD1'"), "1");
}

TEST_F(ZedurServicesTest, TheAccountMustBeginWithTheTaxpayerNumber) {
    struct TCase {
        const char* Account;
        bool Valid;
    };
    // The account may equal the number or continue after it. "NEW" is only a part of the number
    // and fails, as does the account that begins with the old number.
    const TCase cases[] = {{"NEW1", true}, {"NEW1-01", true}, {"NEW", false}, {"OLD1-01", false},
                           {"", false}};
    for (const TCase& c : cases) {
        auto agent = rtl::MakeRef<TAgentInfo>("NEW1", c.Account);
        EXPECT_EQ(Manager->VerifyAgent(*agent), c.Valid) << c.Account;
        EXPECT_EQ(Manager->GetErrorMsg().empty(), c.Valid) << c.Account;
    }
}

TEST_F(ZedurServicesTest, TheEarliestChangeMonthOnlyMovesBack) {
    auto persons = rtl::MakeRef<TZedurNsrManager>(*Store);
    EXPECT_EQ(persons->ChangeBLSDYF("201903"), -1);
    EXPECT_EQ(persons->ErrorText(), TextNoLogin);
    ASSERT_TRUE(Manager->ExecuteDBUpgrade());
    ASSERT_TRUE(Manager->Login("A1", "甲"));
    struct TCase {
        const char* Month;
        int32_t Result;
        const char* Kept;
    };
    // 201905 is stored first and 201903 replaces it as earlier. 201910 is later: the call succeeds
    // but 201903 stays. A malformed month returns -1 and changes nothing.
    const TCase cases[] = {{"201905", 0, "201905"}, {"201903", 0, "201903"},
                           {"201910", 0, "201903"}, {"2019-1", -1, "201903"}};
    for (const TCase& c : cases) {
        EXPECT_EQ(persons->ChangeBLSDYF(c.Month), c.Result) << c.Month;
        EXPECT_EQ(Scalar("SELECT PZZ FROM USERPZB WHERE PZX = 'BLSDYF'"), c.Kept) << c.Month;
    }
}

TEST(MonthTextTest, SixDigitsOfARealYearAndMonth) {
    // The limits are tried from both sides: year 1900 is accepted and 1899 refused, months 01 and
    // 12 pass while 00 and 13 do not, and the length must be exactly six.
    const struct {
        const char* Text;
        bool Month;
    } cases[] = {{"201901", true}, {"190001", true}, {"999912", true}, {"000001", false},
                 {"189912", false}, {"201900", false}, {"201913", false}, {"20191", false},
                 {"2019011", false}, {"2019-1", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsMonthText(c.Text), c.Month) << c.Text;
}

TEST(ZedurTimingsTest, TimingsKeepTheirOrder) {
    auto manager = rtl::MakeRef<TRDCJManager>();
    manager->RecordTiming("InitServiceLib", "12", 1);
    manager->RecordTiming("ExecuteDBUpgrade", "3", 1);
    // An entry is stored as name=value; the kind passed as the third argument does not appear in
    // it.
    EXPECT_EQ(manager->Timings(),
              (std::vector<std::string>{"InitServiceLib=12", "ExecuteDBUpgrade=3"}));
}

}  // namespace
}  // namespace zedur
