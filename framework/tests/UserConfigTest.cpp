/*
 * Checks two stores of settings reached from the environment's root object: per-user settings in
 * ini files and per-company settings as rows of USERPZB. Tests write through the typed interface
 * or by property name, then look into the file or table directly, so the stored form is pinned as
 * well as the value read back. UserDBConfigTest opens a SQLite database, registers it as the main
 * connection and selects company 7 before each test. Its failure tests break the table, the commit
 * or the connection and expect the setter to log the failure without raising it.
 */
#include "framework/config/f_UserConfigImpl.h"

#include <gtest/gtest.h>

#include <string>

#include "GlobalVarsEnv.h"
#include "dbgate/DBService.h"
#include "dbgate/IDBService.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"
#include "framework/f_VarConstImpl.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "svclib/IBaseFuncs.h"

namespace framework {
namespace {

class UserConfigTest : public ::testing::Test {
protected:
    // Config and Props are two views of the same settings: the typed interface, and the generic
    // one that finds a property by its name.
    rtl::Ref<IUserConfig> Config() { return FEnv.Root()->GetUserConfig(); }
    rtl::Ref<IBusinessObject> Props() { return rtl::Query<IBusinessObject>(Config()); }
    // The first fake sub-application; its file paths are where the tests expect the settings. With
    // none set up, at() throws instead of reading out of bounds.
    const testsupport::TFakeSubApp& Client() { return FEnv.Platform().SubApps.at(0); }
    // A value as it stands in the file now.
    static std::string InFile(const std::string& file, const std::string& section,
                              const std::string& key) {
        // Opens the file afresh on each call, so the answer does not come from an object the test
        // still holds. The marker keeps a missing key apart from one stored with an empty value.
        return rtl::TIniFile(file).ReadString(section, key, "<absent>");
    }
    std::string InUserConfig(const std::string& section, const std::string& key) {
        return InFile(Client().UserConfigFile, section, key);
    }

    testenv::TGlobalVarsEnv FEnv;
};

TEST_F(UserConfigTest, DefaultsWithoutAFile) {
    struct TCase {
        const char* Prop;
        const char* Expected;
    };
    const TCase cases[] = {
        {"ExpNsrType", "1"}, {"FirstYM", ""},     {"HideNsr", "0"},  {"UseAuth", "0"},
        {"SendMethod", "0"}, {"BackMethod", "0"}, {"TipShow", "0"},  {"NavBtnPosition", ""},
        {"BackupPath", ""},  {"HideMenus", ""},   {"Hvk2MRQD", "0"}, {"Hvk2ZDNSGL", "1"},
    };
    // The twelve properties in the table plus the two times checked below. Import rules and panel
    // states need a name as argument and are not among them.
    EXPECT_EQ(Props()->PropCount(), 14);
    for (const TCase& c : cases)
        EXPECT_EQ(Props()->GetPropTextByName(c.Prop), c.Expected) << c.Prop;
    // A time that was never stored reads as the last second of the year 9999, so it compares as
    // later than any present moment.
    const rtl::TDateTime latest = rtl::EncodeDateTime(9999, 12, 31, 23, 59, 59);
    EXPECT_EQ(Config()->GetLastSBFKTime(), latest);
    EXPECT_EQ(Config()->GetLastSMZCMXZTime(), latest);
    EXPECT_FALSE(Config()->GetMorePanelHide("any"));
    EXPECT_EQ(Config()->GetImportRule("any"), "");
}

// Every settable property written by name: stored under its key as the file form, read back.
TEST_F(UserConfigTest, PropertiesAreStoredUnderTheirKeys) {
    // Prop and Key differ in one row: LastSBFKTime is kept under LastSBTime. NavBtnPosition is
    // left out because it goes to a different file.
    struct TCase {
        const char* Prop;
        const char* Value;
        const char* Key;
        const char* Stored;
    };
    // The BackupPath row mixes non-ASCII text with both kinds of quotation mark, which must
    // survive the trip through the file unchanged.
    const TCase cases[] = {
        {"ExpNsrType", "2", "ExpNsrType", "2"},
        {"FirstYM", "202001", "FirstYM", "202001"},
        {"HideNsr", "1", "HideNsr", "1"},
        {"UseAuth", "1", "UseAuth", "1"},
        {"SendMethod", "2", "SendMethod", "2"},
        {"BackMethod", "3", "BackMethod", "3"},
        {"TipShow", "1", "TipShow", "1"},
        {"LastSBFKTime", "2021-03-04 05:06:07", "LastSBTime", "2021-03-04 05:06:07"},
        {"BackupPath", "/备份/'x\"", "BackupPath", "/备份/'x\""},
        {"HideMenus", "a|b", "HideMenus", "a|b"},
        {"LastSMZCMXZTime", "2020-12-31 23:59:58", "LastSMZCMXZTime", "2020-12-31 23:59:58"},
        {"Hvk2MRQD", "1", "Hvk2MRQD", "1"},
    };
    for (const TCase& c : cases) {
        Props()->SetPropTextByName(c.Prop, c.Value);
        EXPECT_EQ(InUserConfig("SysConfig", c.Key), c.Stored) << c.Prop;
        EXPECT_EQ(Props()->GetPropTextByName(c.Prop), c.Value) << c.Prop;
    }
    // The write is ignored without an exception, and no key appears in the file.
    Props()->SetPropTextByName("Hvk2ZDNSGL", "0");  // read only
    EXPECT_EQ(InUserConfig("SysConfig", "Hvk2ZDNSGL"), "<absent>");
    // False is written out as 0; the key is not removed.
    Config()->SetHideNsr(false);
    EXPECT_EQ(InUserConfig("SysConfig", "HideNsr"), "0");
}

TEST_F(UserConfigTest, ReadsWhatIsInTheFileNow) {
    rtl::TIniFile ini(Client().UserConfigFile);
    ini.WriteString("SysConfig", "Hvk2ZDNSGL", "0");
    ini.WriteString("SysConfig", "TipShow", "2");
    ini.WriteString("SysConfig", "LastSBTime", "2021.3.4");
    // Has to come before the reads below, which go to the file and not to this object.
    ini.UpdateFile();
    // The default is 1, so false can only come from the file.
    EXPECT_FALSE(Config()->GetHvk2ZDNSGL());
    // A stored 2 reads as false: being non-zero is not enough to count as true.
    EXPECT_FALSE(Config()->GetTipShow());
    // Dots, missing leading zeros and a missing time are accepted; the result is midnight on 4
    // March 2021.
    EXPECT_EQ(Config()->GetLastSBFKTime(), rtl::EncodeDate(2021, 3, 4));
}

// A key that is present but empty raises too, whereas a missing key reads as 0.
TEST_F(UserConfigTest, IntegersHoldingNoNumberRaise) {
    Config()->WriteValue("SysConfig", "SendMethod", "x");
    Config()->WriteValue("SysConfig", "BackMethod", "");
    EXPECT_THROW(Config()->GetSendMethod(), rtl::EConvertError);
    EXPECT_THROW(Config()->GetBackMethod(), rtl::EConvertError);
}

TEST_F(UserConfigTest, ImportRulesAndPanels) {
    auto config = Config();
    config->SetImportExcelRule("NSRJCXXZB", "A=1");
    config->SetImportRule("NSRJCXXZB", "B=2");
    // Both kinds of rule share the section DRXXGZ; the Excel one has EXCEL appended to its name as
    // key.
    EXPECT_EQ(InUserConfig("DRXXGZ", "NSRJCXXZBEXCEL"), "A=1");
    EXPECT_EQ(config->GetImportExcelRule("NSRJCXXZB"), "A=1");
    EXPECT_EQ(config->GetImportRule("NSRJCXXZB"), "B=2");
    // Follows from the shared section: a plain rule whose name ends in EXCEL is the same entry as
    // the Excel rule of the shorter name.
    EXPECT_EQ(config->GetImportRule("NSRJCXXZBEXCEL"), "A=1");

    config->SetMorePanelHide("pnlA", true);
    EXPECT_EQ(InUserConfig("MorePanelHide", "pnlA"), "1");
    EXPECT_TRUE(config->GetMorePanelHide("pnlA"));
    config->SetMorePanelHide("pnlA", false);
    EXPECT_FALSE(config->GetMorePanelHide("pnlA"));
}

// Section and key look the same as for the other settings, but the file is the sub-application's
// SysConfigFile, and the user's file must not get a copy.
TEST_F(UserConfigTest, NavBtnPositionLivesInSysConfigIni) {
    Config()->SetNavBtnPosition("left");
    EXPECT_EQ(InFile(Client().SysConfigFile, "SysConfig", "NavBtnPosition"), "left");
    EXPECT_EQ(InUserConfig("SysConfig", "NavBtnPosition"), "<absent>");
    EXPECT_EQ(Config()->GetNavBtnPosition(), "left");
}

TEST_F(UserConfigTest, GenericSectionAccess) {
    auto config = Config();
    EXPECT_FALSE(config->SectionExists("Mine"));
    EXPECT_EQ(config->ReadValue("Mine", "k", "def"), "def");
    config->WriteValue("Mine", "k", "v");
    EXPECT_TRUE(config->SectionExists("Mine"));
    EXPECT_EQ(config->ReadValue("Mine", "k", "def"), "v");
    // Erasing takes the keys along with the section, so the caller's default applies again
    // afterwards.
    config->EraseSection("Mine");
    EXPECT_FALSE(config->SectionExists("Mine"));
    EXPECT_EQ(config->ReadValue("Mine", "k", "def"), "def");
}

// Covers both ways of writing, the typed setter and the one by name. A listener can be added but
// hears nothing, so code that displays these settings has to read them again.
TEST_F(UserConfigTest, SettersAnnounceNothing) {
    int calls = 0;
    Config()->AddNotify("watch", [&](svclib::INamedStringList*) { ++calls; });
    Config()->SetFirstYM("202101");
    Props()->SetPropTextByName("TipShow", "True");
    EXPECT_EQ(calls, 0);
}

// --- the per-company settings in USERPZB

class UserDBConfigTest : public ::testing::Test {
protected:
    // The order matters: the database is created before it is opened, and the connection is
    // registered under the main name so that the configuration finds it. Company 7 is the one the
    // tests' expected rows belong to.
    UserDBConfigTest() {
        FEnv.Install().CreateDatabase();
        FDB = dbgate::MakeDBService()->OpenSQLite("Host", FEnv.Install().DatabaseFile().string());
        FEnv.Platform().Connections[TGlobalVars::MainConnectionName] = FDB;
        FEnv.Root()->GetKjywrInfo()->SetKJYWRID(7);
    }

    rtl::Ref<IUserDBConfig> Config() { return FEnv.Root()->GetUserDBConfig(); }
    rtl::Ref<IBusinessObject> Props() { return rtl::Query<IBusinessObject>(Config()); }

    // A failed ASSERT leaves this function alone, not the test that called it: the test is marked
    // as failed but runs on.
    void Exec(const std::string& sql) { ASSERT_TRUE(FDB->NewCommand()->ExecuteSQL(sql)) << sql; }
    // The rows of a company and name as "PZLX=PZVALUE/YXBZ", in type order.
    std::string Rows(int kjywrid, const std::string& pzmc) {
        // Includes rows that are not valid, so leftovers show up. PZMS follows after a space: type
        // 0, value 1, valid 1 gives "0=1/1 是否记住申报密码;".
        auto query = FDB->NewQuery();
        query->SetSQL(
            "SELECT PZLX, PZVALUE, YXBZ, PZMS FROM USERPZB WHERE KJYWRID = ? AND PZMC = ?"
            " ORDER BY PZLX");
        // Parameters count from 0 here, unlike in SQLite's own interface, where the first is 1.
        query->SetParam(0, kjywrid);
        query->SetParam(1, pzmc);
        EXPECT_TRUE(query->Open()) << query->GetLastError();
        std::string rows;
        for (; !query->Eof(); query->Next()) {
            auto r = query->GetRecord();
            rows += r->Field(0)->AsString() + "=" + r->Field(1)->AsString() + "/" +
                    r->Field(2)->AsString() + " " + r->Field(3)->AsString() + ";";
        }
        return rows;
    }

    testenv::TGlobalVarsEnv FEnv;
    // The connection the configuration works on, kept so that tests can run SQL on it and ask
    // whether a transaction was left open.
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

TEST_F(UserDBConfigTest, DefaultsWithoutRows) {
    EXPECT_FALSE(Config()->GetSFJZSBMM());
    EXPECT_FALSE(Config()->GetSFSZSBMM());
    EXPECT_EQ(Config()->GetSBMMPWD(), "");
    EXPECT_EQ(Config()->GetConfigParam(7, "X", "1", "def"), "def");
    EXPECT_EQ(Props()->PropCount(), 3);
}

TEST_F(UserDBConfigTest, SettingsAreRowsOfTheCurrentCompany) {
    struct TCase {
        const char* Prop;
        const char* Value;
        const char* PZMC;
        const char* Row;
    };
    // The password holds quotation marks, a semicolon and a comment sign, which would break a
    // statement put together from text. Its Row is null, which skips the comparison of the raw
    // row.
    const TCase cases[] = {
        {"SFJZSBMM", "1", "SFJZSBMM", "0=1/1 是否记住申报密码;"},
        // The password's row holds it encrypted (see below).
        {"SBMMPWD", "pa'ss\"word;--", "SBMMPWD", nullptr},
        {"SFSZSBMM", "1", "SFSZSBMM", "3=1/1 是否设置申报密码;"},
    };
    for (const TCase& c : cases) {
        Props()->SetPropTextByName(c.Prop, c.Value);
        if (c.Row) {
            EXPECT_EQ(Rows(7, c.PZMC), c.Row) << c.Prop;
        }
        EXPECT_EQ(Props()->GetPropTextByName(c.Prop), c.Value) << c.Prop;
    }
    // Another company sees none of them.
    FEnv.Root()->GetKjywrInfo()->SetKJYWRID(8);
    // The change of company takes effect at the next read, with no reload in between.
    EXPECT_FALSE(Config()->GetSFJZSBMM());
    EXPECT_EQ(Config()->GetSBMMPWD(), "");
}

TEST_F(UserDBConfigTest, SettingTwiceLeavesOneValidRowAndOtherTypesAlone) {
    Exec(
        "INSERT INTO USERPZB (KJYWRID, PZMC, PZMS, PZLX, PZVALUE, YXBZ)"
        " VALUES (7, 'SFJZSBMM', '', '9', 'other', 1)");
    Config()->SetSFJZSBMM(true);
    Config()->SetSFJZSBMM(false);
    // Setting replaces by company, name and type: two calls leave one row of type 0, and type 9
    // under the same name survives. Its empty description leaves the space before the semicolon.
    EXPECT_EQ(Rows(7, "SFJZSBMM"), "0=0/1 是否记住申报密码;9=other/1 ;");
    EXPECT_FALSE(Config()->GetSFJZSBMM());
}

// The stored 1 would read as true if YXBZ were not checked. Setting removes the invalid row as
// well, so a single row with YXBZ 1 remains.
TEST_F(UserDBConfigTest, InvalidRowsAreNotReadButReplaced) {
    Exec(
        "INSERT INTO USERPZB (KJYWRID, PZMC, PZMS, PZLX, PZVALUE, YXBZ)"
        " VALUES (7, 'SFSZSBMM', '', '3', '1', 0)");
    EXPECT_FALSE(Config()->GetSFSZSBMM());
    Config()->SetSFSZSBMM(true);
    EXPECT_EQ(Rows(7, "SFSZSBMM"), "3=1/1 是否设置申报密码;");
    EXPECT_TRUE(Config()->GetSFSZSBMM());
}

TEST_F(UserDBConfigTest, ThePasswordIsStoredOnlyEncrypted) {
    Config()->SetSBMMPWD("Abc12345申报");
    // GetConfigParam returns the column as stored, without decrypting, which is why the raw value
    // can be examined here.
    const std::string stored = Config()->GetConfigParam(7, "SBMMPWD", "2", "");
    EXPECT_EQ(stored.find("Abc12345"), std::string::npos);
    std::string plain;
    ASSERT_TRUE(DecryptInstallSecret(stored, plain));
    EXPECT_EQ(plain, "Abc12345申报");
    EXPECT_EQ(Config()->GetSBMMPWD(), "Abc12345申报");
    EXPECT_FALSE(FEnv.Logged("Abc12345"));

    // Emptying it stores an empty value.
    Config()->SetSBMMPWD("");
    EXPECT_EQ(Rows(7, "SBMMPWD"), "2=/1 申报密码;");
    EXPECT_EQ(Config()->GetSBMMPWD(), "");
}

TEST_F(UserDBConfigTest, AStoredPasswordThatDoesNotDecryptReadsAsEmpty) {
    // Properly encrypted and Base64-encoded, but under a different key, so that decryption is the
    // step that has to fail.
    const std::string foreign = [] {
        std::string cipher;
        EXPECT_TRUE(GetBaseFuncs()->EncryptBytes("Abc12345", "another installation", cipher));
        return GetBaseFuncs()->Base64Encode(cipher);
    }();
    // Plain text of an earlier version, text that is no Base64, another installation's key.
    for (const std::string& stored : {std::string("Abc12345"), std::string("%%%"), foreign}) {
        // SetConfigParam stores the text as given, whereas SetSBMMPWD would encrypt it first.
        Config()->SetConfigParam(7, "SBMMPWD", "申报密码", "2", stored);
        EXPECT_EQ(Config()->GetSBMMPWD(), "") << stored;
    }
}

TEST_F(UserDBConfigTest, AFailedInsertKeepsTheOldRow) {
    Config()->SetSBMMPWD("old");
    // Aborts the insert but lets the delete before it succeed. The old password can therefore be
    // read afterwards only if the delete was rolled back.
    Exec("CREATE TRIGGER no_insert BEFORE INSERT ON USERPZB BEGIN SELECT RAISE(ABORT, 'no'); END");
    Config()->SetSBMMPWD("secret-7f3a");
    EXPECT_EQ(Config()->GetSBMMPWD(), "old");
    EXPECT_EQ(Config()->GetErrorInfo()->GetErrorCode(), 2000024);
    EXPECT_EQ(Config()->GetErrorInfo()->GetErrorMsg(),
              "处理扣缴义务人信息出错：保存扣缴义务人信息表数据出错！");
    EXPECT_TRUE(FEnv.Logged("TUserDBConfig.SetConfigParam 执行SQL失败，原因："));
    EXPECT_TRUE(FEnv.Logged("SQL:INSERT INTO USERPZB"));
    EXPECT_FALSE(FEnv.LoggedError("INSERT INTO USERPZB"));  // the statement is a trace line
    EXPECT_FALSE(FEnv.Logged("secret-7f3a"));  // values never reach the log
    EXPECT_FALSE(FDB->InTransaction());
}

TEST_F(UserDBConfigTest, ARefusedCommitIsRolledBackAndTheNextSettingIsStored) {
    // A setting named "BAD" leaves a row whose key the database checks only at COMMIT.
    Exec("CREATE TABLE PARENT (ID INTEGER PRIMARY KEY)");
    Exec("CREATE TABLE CHILD (PARENT_ID INTEGER REFERENCES PARENT (ID) DEFERRABLE INITIALLY "
         "DEFERRED)");
    // PARENT stays empty, so 99 refers to nothing: the insert passes and COMMIT fails. This needs
    // a connection that enforces foreign keys, which SQLite does not do by default.
    Exec("CREATE TRIGGER orphan AFTER INSERT ON USERPZB WHEN NEW.PZMC = 'BAD' BEGIN "
         "INSERT INTO CHILD VALUES (99); END");
    Config()->SetConfigParam(7, "BAD", "", "1", "x");
    // SQLite keeps a transaction open when a deferred key makes COMMIT fail, so it takes an
    // explicit rollback to get here.
    EXPECT_FALSE(FDB->InTransaction());
    EXPECT_EQ(Config()->GetErrorInfo()->GetErrorCode(), 2000024);
    EXPECT_TRUE(FEnv.Logged("[TUserDBConfig.SetConfigParam]"));

    Config()->SetConfigParam(7, "GOOD", "", "1", "y");
    // Counted from a second connection: only what was really committed.
    auto other = dbgate::MakeDBService()->OpenSQLite("Other", FEnv.Install().DatabaseFile().string());
    auto query = other->NewQuery();
    ASSERT_TRUE(query->OpenSQL("SELECT group_concat(PZMC) FROM USERPZB WHERE KJYWRID = 7"));
    EXPECT_EQ(query->GetRecord()->Field(0)->AsString(), "GOOD");
}

// A read that fails gives the caller's default, just as a missing row does. For a write, the
// logged statement shows that the delete comes first and is the one that fails.
TEST_F(UserDBConfigTest, WithoutATableReadsGiveTheDefault) {
    Exec("DROP TABLE USERPZB");
    EXPECT_EQ(Config()->GetConfigParam(7, "SBMMPWD", "2", "def"), "def");
    Config()->SetSFJZSBMM(true);
    EXPECT_EQ(Config()->GetErrorInfo()->GetErrorCode(), 2000024);
    EXPECT_TRUE(FEnv.Logged("TUserDBConfig.SetConfigParam 执行SQL失败，原因："));
    EXPECT_TRUE(FEnv.Logged("SQL:DELETE FROM USERPZB"));
    EXPECT_FALSE(FDB->InTransaction());
}

TEST_F(UserDBConfigTest, WithoutAConnectionNothingIsRaised) {
    // The test still holds FDB, but the configuration looks its connection up by name and no
    // longer finds it.
    FEnv.Platform().Connections.clear();
    EXPECT_EQ(Config()->GetSBMMPWD(), "");
    EXPECT_NO_THROW(Config()->SetSBMMPWD("x"));
    EXPECT_TRUE(FEnv.Logged("[TUserDBConfig.SetConfigParam]"));
}

}  // namespace
}  // namespace framework
