// The operator manager over a fixture database: its rules by table, the row it keeps and the
// local password, which is only ever stored as a salted hash.
#include "admincore/core/f_CZYManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CompanyTestEnv.h"
#include "admincore/core/f_CZYPassword.h"
#include "admincore/core/f_DKDJAccessors.h"
#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "rtl/DateTime.h"
#include "svclib/BaseFuncs.h"
#include "testing/RefusedCharacters.h"
#include "testing/UpgradedDatabase.h"
#include "winapi/TempDir.h"

namespace admincore {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and upgraded database. The managers a test makes share the
// fixture's connection, clock and remembered text, so the test can change these behind a manager's
// back and a second manager sees what the first one left.
class CZYManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = winapi::NewTempFolder("czy");
        testsupport::PlaceUpgradedDatabase(FFolder / "c.db");
        FDB = dbgate::MakeDBService()->OpenSQLite("c.db", (FFolder / "c.db").string());
        ASSERT_TRUE(FDB);
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-upgraded database.
        ASSERT_TRUE(dbupgrade::ApplyUpgrades(FDB.Get(), &error)) << error;
    }
    void TearDown() override {
        // The connection is released first because Windows does not delete a file that is still
        // open. The error_code overload then keeps a failed clean-up from throwing.
        FDB = nullptr;
        std::error_code ec;
        fs::remove_all(FFolder, ec);
    }

    // Builds a new manager on every call, so calling it twice in one test plays a restart of the
    // program. The lambdas capture the fixture and read its members when called, so a later change
    // of FNow or FRemembered also reaches managers that already exist.
    rtl::Ref<TCZYManager> Make() {
        TCZYManagerEnv env;
        env.MainDB = [this] { return FDB; };
        env.Now = [this] { return FNow; };
        env.BaseFuncs = [] {
            return rtl::Ref<svclib::IBaseFuncs>(rtl::MakeRef<svclib::TBaseFuncs>().Get());
        };
        env.ReadRemembered = [this] { return FRemembered; };
        env.WriteRemembered = [this](std::string_view stored) { FRemembered = stored; };
        // A visible prefix takes the place of encryption: "Pw-12345" is kept as "enc:Pw-12345".
        // Text without the prefix fails to decode, which lets a test play a damaged copy.
        env.Encode = [](std::string_view text, std::string& stored) {
            stored = "enc:" + std::string(text);
            return true;
        };
        env.Decode = [](std::string_view stored, std::string& text) {
            if (stored.substr(0, 4) != "enc:") return false;
            text = stored.substr(4);
            return true;
        };
        return rtl::MakeRef<TCZYManager>(std::move(env));
    }
    // A failed ASSERT here leaves only this helper; the calling test is marked as failed but
    // carries on.
    void Exec(const std::string& sql) {
        auto command = FDB->NewCommand();
        ASSERT_TRUE(command->ExecuteSQL(sql)) << command->GetLastError();
    }
    // The stored row's columns as texts ("<null>" for NULL); empty when there is no row.
    std::vector<std::string> Row(const std::vector<std::string>& columns) {
        // Reads through a query of its own, so the result shows what is stored and not what a
        // manager holds in its fields.
        auto query = FDB->NewQuery();
        EXPECT_TRUE(query->OpenSQL("SELECT * FROM CZYXXB"));
        std::vector<std::string> out;
        if (query->GetRecordCount() == 0) return out;
        for (const auto& column : columns) {
            auto value = query->GetRecord()->FieldByName(column);
            out.push_back(value->IsNull() ? "<null>" : value->AsString());
        }
        return out;
    }
    int RowCount() {
        auto query = FDB->NewQuery();
        EXPECT_TRUE(query->OpenSQL("SELECT * FROM CZYXXB"));
        return query->GetRecordCount();
    }
    // A valid operator.
    void Fill(TCZYManager& m) {
        m.SetXM("张三");
        m.SetSJ("13812345678");
        m.SetGDDH("010-12345678");
        m.SetGW("会计");
        // The single quotes here and in WYSBH would end an SQL text literal if pasted in as they
        // are; the insert test expects both values back unchanged.
        m.SetLXDZ("北京市'东城区");
        m.SetWYSBH("W'1");
    }

    fs::path FFolder;
    rtl::Ref<dbgate::IDBMechanism> FDB;
    // A date-time counts days, so adding 0.5 gives 12:00:00 on 2024-03-05, and adding 1 later
    // gives the same time on the next day.
    rtl::TDateTime FNow = rtl::EncodeDate(2024, 3, 5) + 0.5;
    std::string FRemembered;
};

// The hash cannot give the password back: a remembered copy is kept encrypted, only while
// "记住密码" is on, and forgotten when it goes off or the password changes.
TEST_F(CZYManagerTest, RememberedPasswordIsEncryptedAndForgotten) {
    auto m = Make();
    m->SetRememberedPassword("Pw-12345");
    EXPECT_EQ(FRemembered, "") << "not kept while SFJZMM is off";
    m->SetSFJZMM(true);
    m->SetRememberedPassword("Pw-12345");
    EXPECT_EQ(FRemembered, "enc:Pw-12345");
    EXPECT_EQ(m->GetRememberedPassword(), "Pw-12345");
    // This text fails to decode, and the getter must then answer empty instead of returning the
    // raw text or an error.
    FRemembered = "damaged";
    EXPECT_EQ(m->GetRememberedPassword(), "");
    m->SetRememberedPassword("Pw-12345");

    // Unticked and saved: forgotten.
    Fill(*m);
    m->SetSFJZMM(false);
    // With the flag off the getter already answers empty; the stored copy itself is checked only
    // after the save.
    EXPECT_EQ(m->GetRememberedPassword(), "");
    ASSERT_EQ(m->SaveUserInfo(), 0);
    EXPECT_EQ(FRemembered, "");

    // A new password forgets the old copy.
    m->SetSFJZMM(true);
    m->SetRememberedPassword("Pw-12345");
    ASSERT_EQ(m->SavePassword("Ab-67890"), 0);
    EXPECT_EQ(FRemembered, "");
    EXPECT_EQ(m->GetRememberedPassword(), "");
}

TEST_F(CZYManagerTest, PasswordRule) {
    struct TCase {
        const char* Password;
        int32_t Result;
    };
    // Length is counted in bytes, not characters: "1234中文" has only six characters, yet it passes
    // the minimum of eight because each Chinese character takes two bytes in GBK and three in
    // UTF-8. The rows on either side of each limit (7 and 8, 20 and 21) fix the range.
    const TCase cases[] = {
        {"abcdefgh", -1},               // one kind
        {"12345678", -1},               // one kind
        {"abcd1234", 0},                // letters and digits
        {"abcd!@#$", 0},                // letters and symbols
        {"1234中文", 0},                // digits and the bytes of Chinese characters
        {"abc1234", -1},                // seven: too short
        {"abcdefghij1234567890", 0},    // twenty
        {"abcdefghij12345678901", -1},  // twenty-one: too long
        {"", -1},
    };
    auto m = Make();
    for (const auto& c : cases) {
        // Clearing first makes sure that the code and message checked below come from this row and
        // not from the one before.
        m->GetLastError()->Clear();
        EXPECT_EQ(m->CheckPasswordRule(c.Password), c.Result) << c.Password;
        if (c.Result != 0) {
            EXPECT_EQ(m->GetLastError()->GetErrorCode(), 1);
            EXPECT_EQ(m->GetLastError()->GetErrorMsg(),
                      "密码8-20位，由字母、数字和符号中的至少两种组成。");
        }
    }
}

// Each failing row breaks a single field, so the reported field name and message show which rule
// fired. The position in a message counts characters: in "张三\n李四\n王五" the first line break is
// character 3, and only that first offender is named.
TEST_F(CZYManagerTest, VerifyUserInfo) {
    struct TCase {
        const char* XM;
        const char* SJ;
        const char* GDDH;
        const char* GW;
        const char* Field;  // empty: passes
        std::string Message;
        // Stands last and has a default so that only the row testing the address needs to fill it.
        const char* LXDZ = "";
    };
    // The name limit of 20 counts a Chinese character as two: ten pass, eleven do not. The
    // fixed-line number is optional, and blanks count as empty. Without a hyphen its whole length
    // must be 10 to 16; with one, the parts decide, so "0123-1234567890123", 18 characters long,
    // is reported for its 13-digit local part and not for its total length.
    const TCase cases[] = {
        {"张三", "13812345678", "010-12345678", "会计", "", ""},
        // What a reader cannot see or GBK cannot write, named; three pasted lines are refused.
        {"张\u200B三", "13812345678", "", "会计", "XM",
         std::string("办税人员[姓名]含有不能显示的字符。第2个字符U+200B") + testsupport::Invisible},
        {"张三\U0001F600", "13812345678", "", "会计", "XM",
         std::string("办税人员[姓名]含有不能显示的字符。第3个字符U+1F600") + testsupport::NotGbk},
        {"张三\n李四\n王五", "13812345678", "", "会计", "XM",
         std::string("办税人员[姓名]含有不能显示的字符。第3个字符U+000A") + testsupport::Invisible},
        {"张三", "13812345678", "010-1234567\u2028", "会计", "GDDH",
         std::string("办税人员[固定电话]含有不能显示的字符。第12个字符U+2028") +
             testsupport::Invisible},
        {"张三", "13812345678", "", "会计", "LXDZ",
         std::string("办税人员[联系地址]含有不能显示的字符。第4个字符U+FEFF") +
             testsupport::Invisible,
         "某某路\uFEFF1号"},
        {"一二三四五六七八九十", "13812345678", "", "会计", "", ""},
        {"一二三四五六七八九十一", "13812345678", "", "会计", "XM", "姓名长度大于20位"},
        {"张三", "1381234567", "", "会计", "SJ", "请填写正确的手机号码"},
        {"张三", "138123456789", "", "会计", "SJ", "请填写正确的手机号码"},
        {"张三", "13812345678", "   ", "会计", "", ""},
        {"张三", "13812345678", "0101234567", "会计", "", ""},
        {"张三", "13812345678", "010123456", "会计", "GDDH", "固定电话号码长度应介于10-16位"},
        {"张三", "13812345678", "01012345678901234", "会计", "GDDH",
         "固定电话号码长度应介于10-16位"},
        {"张三", "13812345678", "110-12345678", "会计", "GDDH", "固定电话开头应为0"},
        {"张三", "13812345678", "01-12345678", "会计", "GDDH", "固定电话区号只能由3-4位数字组成"},
        {"张三", "13812345678", "01234-1234567", "会计", "GDDH", "固定电话区号只能由3-4位数字组成"},
        {"张三", "13812345678", "0123-123456", "会计", "GDDH",
         "固定电话地区号码只能由7-12位数字组成"},
        {"张三", "13812345678", "0123-1234567890123", "会计", "GDDH",
         "固定电话地区号码只能由7-12位数字组成"},
        {"张三", "13812345678", "010 12345678", "会计", "GDDH", "固定电话只能由数字和'-'组成"},
        {"张三", "13812345678", "", "", "GW", "岗位不能为空！"},
        {"张三", "13812345678", "", "厨师", "GW", "岗位不能为空！"},
        {"张三", "13812345678", "", "办税员", "", ""},
    };
    // One manager serves all rows, so the loop sets all five fields each time, the address
    // included; otherwise a bad value would carry over into the next row.
    auto m = Make();
    for (const auto& c : cases) {
        m->SetXM(c.XM);
        m->SetSJ(c.SJ);
        m->SetGDDH(c.GDDH);
        m->SetGW(c.GW);
        m->SetLXDZ(c.LXDZ);
        std::string field;
        const int32_t result = m->VerifyUserInfo(field);
        if (*c.Field == 0) {
            EXPECT_EQ(result, 0) << c.XM << "/" << c.SJ << "/" << c.GDDH << "/" << c.GW;
            continue;
        }
        EXPECT_EQ(result, -1) << c.GDDH;
        EXPECT_EQ(field, c.Field) << c.GDDH;
        EXPECT_EQ(m->GetLastError()->GetErrorCode(), 1);
        EXPECT_EQ(m->GetLastError()->GetErrorMsg(), c.Message) << c.GDDH;
    }
}

// A post is set and read by name, but the table stores its code. An unknown name such as "厨师" has
// an empty code and reads back as empty, which is why VerifyUserInfo reports it with the same
// message as a missing post.
TEST_F(CZYManagerTest, Posts) {
    struct TCase {
        const char* Name;
        const char* Code;
        const char* Back;
    };
    const TCase cases[] = {
        {"人事", "01", "人事"},
        {"财务主管", "03", "财务主管"},
        {"会计", "04", "会计"},
        {"企业主", "05", "企业主"},
        {"出纳", "06", "出纳"},
        {"其他", "99", "其他"},
        {"办税员", "02", "办税员"},
        {"厨师", "", ""},
        {"", "", ""},
    };
    auto m = Make();
    for (const auto& c : cases) {
        EXPECT_EQ(m->GetGWCode(c.Name), c.Code) << c.Name;
        m->SetGW(c.Name);
        EXPECT_EQ(m->GetGW(), c.Back) << c.Name;
    }
    // "办税员" (02) is accepted and converted above but is absent from both lists, so code 02 is
    // skipped here. The two lists run in the same order, and each entry ends with a line break,
    // the last one too.
    EXPECT_EQ(m->GetGWNameList(), "人事\n财务主管\n会计\n企业主\n出纳\n其他\n");
    EXPECT_EQ(m->GetGWCodeList(), "01\n03\n04\n05\n06\n99\n");
    EXPECT_EQ(m->GetPropTextByName("GWNameList"), m->GetGWNameList());
}

// Only switching SFQY on clears SFJZMM. Switching it off leaves the flag alone, and the flag can
// be set again while SFQY is on.
TEST_F(CZYManagerTest, LocalPasswordSwitchClearsRemember) {
    auto m = Make();
    m->SetSFJZMM(true);
    m->SetSFQY(false);
    EXPECT_TRUE(m->GetSFJZMM());
    m->SetSFQY(true);
    EXPECT_TRUE(m->GetSFQY());
    EXPECT_FALSE(m->GetSFJZMM());
    m->SetSFJZMM(true);
    m->SetSFQY(false);
    EXPECT_TRUE(m->GetSFJZMM());
}

// The order must match the expected values in the insert test. The order of the columns in the
// table does not matter, since Row looks them up by name.
const std::vector<std::string> AllColumns = {"XM",   "SJ",     "GDDH", "GW",   "LXDZ", "MM",
                                             "SFQY", "SFJZMM", "GXBZ", "GXSJ", "WYSBH"};

TEST_F(CZYManagerTest, SaveUserInfoInsertsWithoutPasswordThenUpdates) {
    auto m = Make();
    EXPECT_FALSE(m->RowExists());
    Fill(*m);
    m->SetSFQY(true);
    m->SetGXBZ(3);
    ASSERT_EQ(m->SaveUserInfo(), 0) << m->GetLastError()->GetErrorMsg();
    EXPECT_TRUE(m->RowExists());
    // The post is stored as its code "04" and the flags as "1" and "0". MM stays NULL because
    // saving user data never writes a password.
    EXPECT_EQ(Row(AllColumns), (std::vector<std::string>{"张三", "13812345678", "010-12345678",
                                                         "04", "北京市'东城区", "<null>", "1", "0",
                                                         "3", "2024-03-05 12:00:00", "W'1"}));

    ASSERT_EQ(m->SavePassword("abcd1234"), 0);
    m->SetXM("李四");
    FNow += 1;
    ASSERT_EQ(m->SaveUserInfo(), 0);
    // Still one row: the second save updated the existing one, although the name changed in
    // between.
    EXPECT_EQ(RowCount(), 1);
    auto row = Row({"XM", "MM", "GXSJ"});
    EXPECT_EQ(row[0], "李四");
    EXPECT_EQ(row[1], m->GetMM());  // the user-data save keeps the password
    EXPECT_EQ(row[2], "2024-03-06 12:00:00");

    auto again = Make();  // a new manager reads the row back
    EXPECT_TRUE(again->RowExists());
    EXPECT_EQ(again->GetXM(), "李四");
    EXPECT_EQ(again->GetGW(), "会计");
    EXPECT_TRUE(again->GetSFQY());
    EXPECT_EQ(again->GetGXBZ(), 3);
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", again->GetGXSJ()), "2024-03-06 12:00:00");
    EXPECT_EQ(again->GetWYSBH(), "W'1");
    EXPECT_EQ(again->CheckPassword("abcd1234"), 0);
}

// With no row yet, saving a password inserts the operator's other fields along with it, so the
// name and post are stored without a call to SaveUserInfo.
TEST_F(CZYManagerTest, SavePasswordOnEmptyTableInsertsTheRowWithAHash) {
    auto m = Make();
    Fill(*m);
    ASSERT_EQ(m->SavePassword("abcd1234"), 0);
    EXPECT_TRUE(m->RowExists());
    auto row = Row({"XM", "GW", "MM"});
    EXPECT_EQ(row[0], "张三");
    EXPECT_EQ(row[1], "04");
    EXPECT_EQ(row[2].find("abcd1234"), std::string::npos);
    EXPECT_TRUE(IsHashedCZYPassword(row[2]));
    EXPECT_EQ(m->GetMM(), row[2]);

    // A second save of the same password gets a new salt.
    ASSERT_EQ(m->SavePassword("abcd1234"), 0);
    EXPECT_EQ(RowCount(), 1);
    // The new salt changes the stored text even for an equal password, so two stored values cannot
    // be compared to tell whether the passwords match.
    EXPECT_NE(Row({"MM"})[0], row[2]);
}

TEST_F(CZYManagerTest, CheckPassword) {
    auto m = Make();
    ASSERT_EQ(m->SavePassword("abcd1234"), 0);
    EXPECT_EQ(m->CheckPassword("abcd1234"), 0);
    EXPECT_EQ(m->CheckPassword("abcd12345"), -1);
    EXPECT_EQ(m->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(m->GetLastError()->GetErrorMsg(), "密码错误！");
    EXPECT_EQ(m->CheckPassword(""), -1);

    // The row is deleted behind the first manager, which has already loaded its fields; a new
    // manager is needed to see the empty table.
    Exec("DELETE FROM CZYXXB");
    auto none = Make();
    EXPECT_EQ(none->CheckPassword(""), -1);  // no stored password matches nothing
}

// The older forms: the encoded password, or the encoded MD5 digest of it. Each is accepted once
// and replaced by the salted hash on that login.
TEST_F(CZYManagerTest, OlderStoredFormsAreAcceptedOnceAndRehashed) {
    svclib::TBaseFuncs funcs;
    // The Chinese characters make the encoding matter: the older digest was taken over the GBK
    // bytes, so hashing the UTF-8 text would not match it.
    const std::string password = "密码abc123";
    const std::string forms[] = {funcs.EncodePassWord(password),
                                 funcs.EncodePassWord(funcs.MD5(rtl::ToGbk(password)))};
    for (const auto& form : forms) {
        // Removes the row of the previous form, so Row reads the one inserted next.
        Exec("DELETE FROM CZYXXB");
        Exec("INSERT INTO CZYXXB (XM, MM) VALUES ('张三', '" + form + "')");
        auto m = Make();
        // The wrong password comes first, while the older form is still stored; after the
        // successful login below it would only test the new hash.
        EXPECT_EQ(m->CheckPassword("wrong123"), -1);
        EXPECT_EQ(Row({"MM"})[0], form);  // a wrong password changes nothing
        ASSERT_EQ(m->CheckPassword(password), 0);
        const std::string stored = Row({"MM"})[0];
        EXPECT_TRUE(IsHashedCZYPassword(stored));
        EXPECT_EQ(m->GetMM(), stored);
        EXPECT_EQ(Row({"XM"})[0], "张三");
        // From now on only the hash counts.
        auto reloaded = Make();
        EXPECT_EQ(reloaded->CheckPassword(password), 0);
        // The older stored text must not work as a password itself.
        EXPECT_EQ(reloaded->CheckPassword(form), -1);
    }
}

TEST_F(CZYManagerTest, MalformedHashesNeverMatch) {
    // The intact hash is verified first, so a refusal of the copies altered below comes from the
    // damage and not from a wrong password.
    const std::string good = HashCZYPassword("abcd1234");
    EXPECT_TRUE(VerifyCZYPassword("abcd1234", good));
    // The parts are a prefix, a count, a salt and a hash, separated by "$". The rows cover missing
    // parts, a count of zero, a huge count, a count with a letter in it, and a hash that is one
    // digit short, holds a non-hex digit or is one digit too long.
    const std::string bad[] = {
        "pbkdf2-sha256$",
        "pbkdf2-sha256$0$00$00",
        "pbkdf2-sha256$999999999$" + std::string(32, '0') + "$" + std::string(64, '0'),
        "pbkdf2-sha256$1x$" + std::string(32, '0') + "$" + std::string(64, '0'),
        good.substr(0, good.size() - 1),
        good.substr(0, good.size() - 1) + "G",
        good + "0",
    };
    for (const auto& stored : bad) EXPECT_FALSE(VerifyCZYPassword("abcd1234", stored)) << stored;
}

// The table is dropped before the manager is made, so the load, the explicit reload and both kinds
// of save fail in turn.
TEST_F(CZYManagerTest, DatabaseFailuresKeepTheFieldsAndSayWhy) {
    Exec("DROP TABLE CZYXXB");
    auto m = Make();  // the load fails, the manager still answers
    EXPECT_EQ(m->GetLastError()->GetErrorCode(), 1000002);
    EXPECT_EQ(m->GetLastError()->GetErrorMsg(), "执行数据库操作失败，请联系服务商。");
    EXPECT_EQ(m->InitCZYXX(), -1);
    Fill(*m);
    const rtl::TDateTime before = m->GetGXSJ();
    EXPECT_EQ(m->SaveUserInfo(), -1);
    EXPECT_EQ(m->GetLastError()->GetErrorCode(), 1000002);
    EXPECT_EQ(m->GetXM(), "张三");
    // A failed save must not move the update time, or the manager would show a time that was never
    // stored.
    EXPECT_EQ(m->GetGXSJ(), before);
    EXPECT_EQ(m->SavePassword("abcd1234"), -1);
    // The new hash is not kept in memory when its write fails, so the manager does not hold a
    // password that the table lacks.
    EXPECT_EQ(m->GetMM(), "");
    EXPECT_FALSE(m->RowExists());
}

// The plug-in's accessor hands out the registered manager over the main connection; nothing it
// logs carries the password.
TEST(CZYManagerServiceTest, AccessorHandsOutTheRegisteredManager) {
    testenv::TCompanyDBEnv env("czysvc");
    auto m = GetCZYManager();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetGWCode("办税员"), "02");    // the real one, not a stand-in
    EXPECT_EQ(GetCZYManager().Get(), m.Get());  // one per registry
    m->SetXM("张三");
    ASSERT_EQ(m->SaveUserInfo(), 0);
    ASSERT_EQ(m->SavePassword("Secret99x"), 0);
    EXPECT_EQ(m->CheckPassword("Secret99x"), 0);
    // The right and the wrong password both contain "Secret9", so the single log search below
    // covers both attempts.
    EXPECT_EQ(m->CheckPassword("Secret98x"), -1);
    EXPECT_EQ(env.Text("SELECT XM FROM CZYXXB"), "张三");
    EXPECT_EQ(env.Text("SELECT COUNT(*) FROM CZYXXB WHERE MM LIKE '%Secret9%'"), "0");
    EXPECT_FALSE(env.Logged("Secret9"));
}

}  // namespace
}  // namespace admincore
