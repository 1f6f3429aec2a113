/*
 * Checks the person record, both through its typed getters and setters and through access to its
 * properties by name, and at the end the small list of submission rows. Several fields depend on
 * others: the name yields the pinyin initials, and the certificate number yields the unique key,
 * the sex and the birth date. The record also mirrors one row of its own list of months in its
 * fields, filled by LoadCurBDInfo and written back by SaveCurBDInfo. The derived fixtures only
 * preset a number or add a helper that fills those rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NsrTestEnv.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/core/f_NsrBDImpl.h"
#include "payeecore/core/f_NsrImportText.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "rtl/DateTime.h"

namespace payeecore {
namespace {

using testenv::NewPerson;
using testenv::TNsrTestEnv;

// Members are built in the order they are declared, so the environment exists before the record is
// made and goes away after it. Swapping the two would create the record outside the environment.
class NsrItemTest : public ::testing::Test {
protected:
    TNsrTestEnv FEnv;
    rtl::Ref<TNsrItem> FItem = rtl::MakeRef<TNsrItem>();
};

// The position of each property is fixed here, not just its presence. A property put into the
// middle moves those behind it and fails this test, so a new one has to be entered at the same
// place in the list below.
TEST_F(NsrItemTest, PublishesItsFieldsInTableOrder) {
    const std::vector<std::string> names = {"GH",
                                            "XM",
                                            "ZZLX",
                                            "ZZHM",
                                            "NSRID",
                                            "GJ",
                                            "GRGBZE",
                                            "XB",
                                            "CSNY",
                                            "LXDH",
                                            "DZYX",
                                            "LXDZ",
                                            "GZDW",
                                            "NSRSBH",
                                            "GXBZ",
                                            "XMZW",
                                            "YJLJSJ",
                                            "YJLJDD",
                                            "NSRZT",
                                            "SFGY",
                                            "SFGD",
                                            "SFCJLSGL",
                                            "SDYF",
                                            "BDYF",
                                            "NSRJCXXFBPropList",
                                            "UniqueID",
                                            "Tag",
                                            "YHZH",
                                            "LastError",
                                            "SFJWRY",
                                            "WYSBH",
                                            "NSRBZ",
                                            "JNRZDWMC",
                                            "JNRZKJYWRBM",
                                            "JNRZDWDZ",
                                            "JNRZYZBM",
                                            "JNSPDWMC",
                                            "JNSPKJYWRBM",
                                            "JNSPDWDZ",
                                            "JNSPYZBM",
                                            "JWPQDWMC",
                                            "JWPQDWDZ",
                                            "JWZFFMC",
                                            "JWZFFDZ",
                                            "JWZFFYZBM",
                                            "YZBM",
                                            "SFBMD",
                                            "XL",
                                            "LXDZ_SHENG",
                                            "LXDZ_SHI",
                                            "LXDZ_QX",
                                            "LXDZ_JD",
                                            "DZTXFS",
                                            "RZSGRQ",
                                            "LZRQ",
                                            "KHYH",
                                            "ZZRDJXH",
                                            "RZZT",
                                            "SFCJ",
                                            "SFGL",
                                            "SFLS",
                                            "ZZRDZDAH",
                                            "SBZT",
                                            "CJZH",
                                            "LSZH",
                                            "HJSZD_SHENG",
                                            "HJSZD_SHI",
                                            "HJSZD_QX",
                                            "HJSZD_JD",
                                            "HJSZD_XXDZ",
                                            "CSD",
                                            "SCRJSJ",
                                            "GXSJ",
                                            "FKXX",
                                            "ErrorMsg",
                                            "ExcelContent",
                                            "WJRLXDZ_SHENG",
                                            "WJRLXDZ_SHI",
                                            "WJRLXDZ_QX",
                                            "WJRLXDZ_JD",
                                            "WJRLXDZ_XXDZ",
                                            "QTZZLX",
                                            "QTZZHM",
                                            "GRTZBL",
                                            "ZW",
                                            "NEWLXDZ_SHENG",
                                            "NEWLXDZ_SHI",
                                            "NEWLXDZ_QX",
                                            "NEWLXDZ_JD",
                                            "NEWLXDZ_XXDZ",
                                            "XM_PY"};

    // This has to stop the test on a mismatch, because the loop below uses the record's own count
    // to index the expected names and would run past their end.
    ASSERT_EQ(FItem->PropCount(), int32_t(names.size()));
    for (int32_t i = 0; i < FItem->PropCount(); ++i) EXPECT_EQ(FItem->PropName(i), names[i]) << i;
    EXPECT_EQ(FItem->PropKindByName("LastError"), framework::pkInterface);
    EXPECT_EQ(FItem->PropKindByName("CSNY"), framework::pkDate);
    EXPECT_EQ(FItem->PropKindByName("GRTZBL"), framework::pkCurrency);
    EXPECT_EQ(FItem->PropKindByName("SFBMD"), framework::pkEnumeration);
    EXPECT_EQ(FItem->GetPropTextByName("NSRJCXXFBPropList"), "XMZW\r\nYJLJSJ\r\nYJLJDD\r\n");
}

// A new record and a cleared one are different states. Creation sets defaults such as sex -1, type
// "201" and GXBZ 1, while Clear goes to 0, false and empty text and does not bring the defaults
// back. Code that reuses a record after Clear therefore starts from other values than code that
// makes a new one.
TEST_F(NsrItemTest, NewRecordDefaultsAndClear) {
    rtl::Ref<INsrItem> item = FItem;
    EXPECT_EQ(item->GetXB(), -1);
    EXPECT_TRUE(item->GetSFGY());
    EXPECT_EQ(item->GetGXBZ(), 1);
    EXPECT_EQ(item->GetDZTXFS(), "40");
    EXPECT_EQ(item->GetZZLX(), "201");
    EXPECT_EQ(item->GetNSRZT(), 0);
    EXPECT_FALSE(item->GetNSRID().empty());
    // The id is made anew for each record at creation, so two untouched records already differ in
    // it.
    EXPECT_NE(item->GetNSRID(), rtl::MakeRef<TNsrItem>()->GetNSRID());
    // An unfilled date is the lowest date and not zero, which is why its text below reads
    // 0100-01-01.
    for (rtl::TDateTime date : {item->GetCSNY(), item->GetRZSGRQ(), item->GetLZRQ(),
                                item->GetSCRJSJ(), item->GetYJLJSJ()})
        EXPECT_EQ(date, rtl::MinDateTime);
    EXPECT_EQ(item->GetPropTextByName("CSNY"), "0100-01-01");
    EXPECT_TRUE(item->GetLastError());
    ASSERT_TRUE(item->GetNsrBDItems());
    EXPECT_EQ(item->GetNsrBDItems()->GetCount(), 0);

    item->SetXM("张三");
    item->SetCSNY(rtl::EncodeDate(1990, 5, 6));
    item->Clear();
    EXPECT_EQ(item->GetXB(), 0);
    EXPECT_FALSE(item->GetSFGY());
    EXPECT_EQ(item->GetGXBZ(), 0);
    EXPECT_EQ(item->GetDZTXFS(), "");
    EXPECT_EQ(item->GetZZLX(), "");
    EXPECT_EQ(item->GetNSRID(), "");
    EXPECT_EQ(item->GetXM(), "");
    EXPECT_EQ(item->GetXM_PY(), "");
    EXPECT_EQ(item->GetCSNY(), rtl::MinDateTime);
    EXPECT_TRUE(item->GetLastError());
    // The list of names and the error object outlast Clear; they are not part of the person's
    // data.
    EXPECT_EQ(item->GetNSRJCXXFBPropList(), "XMZW\r\nYJLJSJ\r\nYJLJDD\r\n");
}

// There are three kinds of field. GH loses inner blanks as well as outer ones, so "  A 0 1  "
// becomes "A01". The next group loses only the outer blanks, so the name "张 三" keeps the one in
// its middle. The last group is stored untouched, and a caller that compares such values has to
// allow for blanks.
TEST_F(NsrItemTest, SettersTrimWhereTheFieldAsksForIt) {
    struct Case {
        const char* Prop;
        const char* Text;
        const char* Stored;
    };
    const Case cases[] = {
        {"GH", "  A 0 1  ", "A01"},
        {"GH", "\tB 2\t", "B2"},
        {"XM", "  张 三  ", "张 三"},
        {"ZZLX", " 208 ", "208"},
        {"ZZHM", " E123 ", "E123"},
        {"NSRID", " ID1 ", "ID1"},
        {"GJ", " 156 ", "156"},
        {"LXDH", " 13800000000 ", "13800000000"},
        {"DZYX", " a@b.cn ", "a@b.cn"},
        {"LXDZ", " 路 ", "路"},
        {"GZDW", " 单位 ", "单位"},
        {"NSRSBH", " 91 ", "91"},
        {"XMZW", " 中文 ", "中文"},
        {"YJLJDD", " 上海 ", "上海"},
        {"SDYF", " 201903 ", "201903"},
        {"BDYF", " 999999 ", "999999"},
        // Everything else is stored as given.
        {"YHZH", " 6222 ", " 6222 "},
        {"ZW", " 经理 ", " 经理 "},
        {"QTZZHM", " X ", " X "},
        {"Tag", " STATE=1; ", " STATE=1; "},
    };
    for (const Case& c : cases) {
        // Each case gets a record of its own, so nothing a former setter wrote can pass for the
        // result of this one.
        auto typed = rtl::MakeRef<TNsrItem>();
        typed->SetPropTextByName(c.Prop, c.Text);
        EXPECT_EQ(typed->GetPropTextByName(c.Prop), c.Stored) << c.Prop << " by name";
    }
    // The typed setters have to clean their values in the same way as the access by name above.
    FItem->SetGH(" x 1 ");
    EXPECT_EQ(FItem->GetGH(), "x1");
    FItem->SetZZHM(" 110105491231002 ");
    EXPECT_EQ(FItem->GetZZHM(), "110105491231002");
}

TEST_F(NsrItemTest, PinyinInitialsFollowTheName) {
    FItem->SetXM(" 张三 ");
    EXPECT_EQ(FItem->GetXM(), "张三");
    EXPECT_EQ(FItem->GetXM_PY(), "zs");
    FItem->SetPropTextByName("XM", "长乐");
    // Both characters have two readings, 长 with c or z and 乐 with l or y, so the result lists all
    // four combinations. The first character changes fastest: cl, zl, then cy, zy.
    EXPECT_EQ(FItem->GetPropTextByName("XM_PY"), "cl,zl,cy,zy");
    // Read only by name.
    FItem->SetPropTextByName("XM_PY", "x");
    EXPECT_EQ(FItem->GetXM_PY(), "cl,zl,cy,zy");
}

// The key is the type, an underscore and the number. For type 201 a number of 15 digits is first
// widened: 110105 491231 002 gets the century 19 before the birth date and the check character X
// at the end, so both forms give one key. Numbers of other lengths and of other types go in
// unchanged, and an empty number leaves just "201_".
TEST_F(NsrItemTest, UniqueIDTakesResidentNumbersInTheirLongForm) {
    struct Case {
        const char* ZZLX;
        const char* ZZHM;
        const char* Key;
    };
    const Case cases[] = {
        {"201", "110105491231002", "201_11010519491231002X"},
        {"201", "11010519491231002X", "201_11010519491231002X"},
        {"208", "110105491231002", "208_110105491231002"},
        {"201", "1101054912310", "201_1101054912310"},
        {"201", "", "201_"},
    };
    for (const Case& c : cases) {
        auto person = NewPerson(c.ZZLX, c.ZZHM);
        EXPECT_EQ(person->GetUniqueID(), c.Key) << c.ZZLX << "/" << c.ZZHM;
        EXPECT_EQ(person->GetPropTextByName("UniqueID"), c.Key);
    }
}

// Types 201 and 227 do not count as from abroad, even with country 840. Type 299 is decided by the
// country: 156 does not count, another country or an empty one does. The remaining types here
// count as from abroad whatever the country is, including an empty type with 156.
TEST_F(NsrItemTest, PersonsFromAbroad) {
    struct Case {
        const char* ZZLX;
        const char* GJ;
        bool WJR;
    };
    const Case cases[] = {
        {"201", "", false},   {"227", "840", false}, {"299", "156", false},
        {"299", "344", true}, {"299", "", true},     {"208", "840", true},
        {"208", "156", true}, {"210", "344", true},  {"", "156", true},
    };
    for (const Case& c : cases) {
        auto person = NewPerson(c.ZZLX, "1");
        person->SetGJ(c.GJ);
        EXPECT_EQ(person->IsWJR(), c.WJR) << c.ZZLX << "/" << c.GJ;
    }
    // The names are compared with their case, so "xmzw" is not taken for "XMZW".
    for (const char* name : {"XMZW", "YJLJSJ", "YJLJDD"}) EXPECT_TRUE(FItem->IsNSRJCXXFBProp(name));
    for (const char* name : {"ZW", "XM", "xmzw", ""}) EXPECT_FALSE(FItem->IsNSRJCXXFBProp(name));
}

// Tag names are found whatever their case, and a value may hold an equals sign itself. A second
// write replaces the first, and an absent name reads as empty text, which a caller cannot tell
// from an empty value.
TEST_F(NsrItemTest, TagValuesAndUserChanges) {
    FItem->SetTagValue("STATE", "1");
    FItem->SetTagValue("MARK", "x=y");
    EXPECT_EQ(FItem->GetTagValue("state"), "1");
    EXPECT_EQ(FItem->GetTagValue("MARK"), "x=y");
    EXPECT_EQ(FItem->GetTagValue("ABSENT"), "");
    FItem->SetTagValue("STATE", "0");
    EXPECT_EQ(FItem->GetTagValue("STATE"), "0");

    // The changed properties are the comma-separated names under COL_USERCHANGE. Parameters
    // without that entry mean that the user changed nothing.
    const std::string params = "SAVETYPE=UPDATE;COL_USERCHANGE=XM,ZZHM;";
    EXPECT_TRUE(FItem->UserChangeProp(params, "ZZHM"));
    EXPECT_TRUE(FItem->UserChangeProp(params, "XM"));
    EXPECT_FALSE(FItem->UserChangeProp(params, "ZZLX"));
    EXPECT_FALSE(FItem->UserChangeProp("SAVETYPE=INSERT;", "ZZHM"));
}

// The preset number reads as 440301, the birth date 19850101, the sequence 123 and the check digit
// 6. The last digit of the sequence is odd, which gives sex 1; an even one gives 2. The type is
// not set because a new record already has "201", and the number is only evaluated for that type.
class NsrItemRefreshTest : public NsrItemTest {
protected:
    void SetUp() override { FItem->SetZZHM("440301198501011236"); }
};

// A sex of -1 counts as not filled and is taken from the number. A filled one stays unless the
// parameters name ZZHM as changed by the user. In the short form 110105491231002 the date 491231
// is read as 1949-12-31 and the final 2 gives sex 2. Another type, or a number of 17 digits,
// leaves both fields alone, and the result is still 0.
TEST_F(NsrItemRefreshTest, SexAndBirthDateFromTheResidentNumber) {
    struct Case {
        const char* What;
        const char* ZZLX;
        const char* ZZHM;
        int32_t XBBefore;
        const char* Params;
        int32_t XB;
        rtl::TDateTime CSNY;
    };
    const rtl::TDateTime born1985 = rtl::EncodeDate(1985, 1, 1);
    const rtl::TDateTime born1949 = rtl::EncodeDate(1949, 12, 31);
    const Case cases[] = {
        {"sex not filled", "201", "440301198501011236", -1, "", 1, born1985},
        {"filled sex stays", "201", "440301198501011236", 2, "", 2, born1985},
        {"user change overwrites", "201", "440301198501011236", 2, "COL_USERCHANGE=ZZHM;", 1,
         born1985},
        {"short form", "201", "110105491231002", -1, "", 2, born1949},
        {"other certificate", "208", "440301198501011236", -1, "", -1, rtl::MinDateTime},
        {"other length", "201", "44030119850101123", -1, "", -1, rtl::MinDateTime},
    };
    for (const Case& c : cases) {
        auto item = rtl::MakeRef<TNsrItem>();
        item->SetZZLX(c.ZZLX);
        item->SetZZHM(c.ZZHM);
        // The sex is set last, just before the refresh, so that the value of the table is what the
        // refresh meets.
        item->SetXB(c.XBBefore);
        EXPECT_EQ(item->RefreshData(c.Params), 0) << c.What;
        EXPECT_EQ(item->GetXB(), c.XB) << c.What;
        EXPECT_EQ(item->GetCSNY(), c.CSNY) << c.What;
    }
}

// The date part 19851345 has month 13 and day 45. RefreshData does not report this: it returns 0,
// stores the current time as the birth date and still takes the sex from the digit 3. The exact
// time is unknown to the test, so it is bracketed by the clock read before and after the call.
TEST_F(NsrItemRefreshTest, ABirthDateThatIsNoDateGivesNow) {
    FItem->SetZZHM("440301198513451236");
    const rtl::TDateTime before = rtl::Now();
    EXPECT_EQ(FItem->RefreshData(""), 0);
    EXPECT_GE(FItem->GetCSNY(), before);
    EXPECT_LE(FItem->GetCSNY(), rtl::Now());
    EXPECT_EQ(FItem->GetXB(), 1);
}

TEST_F(NsrItemRefreshTest, ANewPersonFromItsNumber) {
    // The employer is read from the global variables during the refresh, so the name has to be set
    // before the call.
    framework::GetGlobalVars()->GetKjywrInfo()->SetKJYWRMC("某某公司");
    // Both fields are moved off their defaults first; otherwise the checks below could not tell a
    // reset from a value that was never touched.
    FItem->SetSFGD(true);
    FItem->SetNSRZT(1);
    ASSERT_EQ(FItem->RefreshAllDataByZZHM(), 0);
    EXPECT_EQ(FItem->GetXB(), 1);
    EXPECT_EQ(FItem->GetCSNY(), rtl::EncodeDate(1985, 1, 1));
    EXPECT_EQ(FItem->GetGJ(), "156");
    EXPECT_EQ(FItem->GetGZDW(), "某某公司");
    EXPECT_TRUE(FItem->GetSFGY());
    EXPECT_FALSE(FItem->GetSFGD());
    EXPECT_FALSE(FItem->GetSFCJLSGL());
    EXPECT_EQ(FItem->GetNSRZT(), 0);
    auto rows = FItem->GetNsrBDItems();
    // The refresh also opens the person's first month row, starting in the environment's month,
    // and the record's own SDYF and BDYF show that row.
    ASSERT_EQ(rows->GetCount(), 1);
    EXPECT_EQ(rows->GetNsrBDItem(0)->GetSDYF(), TNsrTestEnv::Month);
    EXPECT_EQ(FItem->GetSDYF(), TNsrTestEnv::Month);
    EXPECT_EQ(FItem->GetBDYF(), "999999");

    // A passport number says nothing about sex and birth.
    auto passport = NewPerson("208", "E1234567");
    // The country is set for a passport too. Only what would have to be read from the number, here
    // the sex, keeps its unfilled value.
    ASSERT_EQ(passport->RefreshAllDataByZZHM(), 0);
    EXPECT_EQ(passport->GetXB(), -1);
    EXPECT_EQ(passport->GetGJ(), "156");
}

// The same number that RefreshData accepts makes RefreshAllDataByZZHM fail. The error goes to two
// places, the record's LastError and the log, and both carry the method's name in brackets at the
// front.
TEST_F(NsrItemRefreshTest, AnUnreadableBirthDateFailsTheNewPerson) {
    FItem->SetZZHM("440301198513451236");
    EXPECT_EQ(FItem->RefreshAllDataByZZHM(), -1);
    auto error = FItem->GetLastError();
    EXPECT_EQ(error->GetErrorCode(), framework::ErrorCodeException);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the message begins with the method's name.
    EXPECT_EQ(error->GetErrorMsg().rfind("[TNsrItem.RefreshAllDataByZZHM]", 0), 0u)
        << error->GetErrorMsg();
    EXPECT_TRUE(FEnv.LoggedError("[TNsrItem.RefreshAllDataByZZHM]"));
    // What was set before the failure stays.
    EXPECT_EQ(FItem->GetXB(), 1);
}

// Gives a test its month rows from a short table. Fill writes into the list that the record itself
// owns and empties it first, since some tests call it several times on one record. SFGD may be
// left out of a row and is then false.
class NsrItemMonthTest : public NsrItemTest {
protected:
    struct TRow {
        const char* SDYF;
        const char* BDYF;
        int32_t NSRZT;
        bool SFGD = false;
    };
    void Fill(const std::vector<TRow>& rows) {
        auto list = FItem->GetNsrBDItems();
        list->Clear();
        for (const TRow& r : rows) {
            auto row = list->NewNsrBDItem();
            row->SetSDYF(r.SDYF);
            row->SetBDYF(r.BDYF);
            row->SetNSRZT(r.NSRZT);
            row->SetSFGD(r.SFGD);
            // NewNsrBDItem only makes a row; without this call it would not be in the list.
            list->AddNsrBDItem(row);
        }
    }
};

// Both answers need a row that starts in the environment's month, 201903 here. A first row counts
// as new whatever its state. With an earlier row the two states are compared: from 1 to 0 the
// person is new, from 0 to 1 the person leaves, and an equal state gives neither, even if another
// flag changed. An empty list also gives neither.
TEST_F(NsrItemMonthTest, NewAndLeavingInTheCurrentMonth) {
    struct Case {
        const char* What;
        std::vector<TRow> Rows;
        bool NewInc, Dec;
    };
    const Case cases[] = {
        {"starts", {{"201903", "999999", 0}}, true, false},
        {"starts not normal", {{"201903", "999999", 1}}, true, false},
        {"comes back", {{"201901", "201902", 1}, {"201903", "999999", 0}}, true, false},
        {"leaves", {{"201901", "201902", 0}, {"201903", "999999", 1}}, false, true},
        {"changes flags only",
         {{"201901", "201902", 0}, {"201903", "999999", 0, true}},
         false,
         false},
        {"stays away", {{"201901", "201902", 1}, {"201903", "999999", 1, true}}, false, false},
        {"no row starts now", {{"201901", "999999", 0}}, false, false},
        {"no rows", {}, false, false},
    };
    for (const Case& c : cases) {
        Fill(c.Rows);
        EXPECT_EQ(FItem->IsCurSdyfNewInc(), c.NewInc) << c.What;
        EXPECT_EQ(FItem->IsCurSdyfDec(), c.Dec) << c.What;
    }
}

TEST_F(NsrItemMonthTest, LoadAndSaveTheRowOfTheMonth) {
    Fill({{"201901", "201902", 0}});
    // Values that match no row are put in first, so that a field that was emptied can be told from
    // one that was left alone.
    FItem->SetSDYF("201801");
    FItem->SetBDYF("201812");
    FItem->SetNSRZT(1);
    FItem->SetSFGD(true);
    // The only row ends in 201902, so none covers 201903. The two months are emptied, but the
    // state and SFGD keep what the record held before and must not be read as data of the current
    // month.
    FItem->LoadCurBDInfo();
    EXPECT_EQ(FItem->GetSDYF(), "");
    EXPECT_EQ(FItem->GetBDYF(), "");
    EXPECT_EQ(FItem->GetNSRZT(), 1);
    EXPECT_TRUE(FItem->GetSFGD());

    Fill({{"201901", "999999", 0, true}});
    // The row from 201901 to 999999 covers the month, so all four fields are now taken from it.
    FItem->LoadCurBDInfo();
    EXPECT_EQ(FItem->GetSDYF(), "201901");
    EXPECT_EQ(FItem->GetBDYF(), "999999");
    EXPECT_EQ(FItem->GetNSRZT(), 0);
    EXPECT_TRUE(FItem->GetSFGD());

    FItem->SetNSRZT(1);
    // The row in force began in 201901, so the changed state is not written over it. A second row
    // starting in the current month takes it, and the record's SDYF moves along. The old row keeps
    // state 0, which is why the person then counts as leaving.
    FItem->SaveCurBDInfo();
    EXPECT_EQ(FItem->GetSDYF(), TNsrTestEnv::Month);
    EXPECT_EQ(FItem->GetBDYF(), "999999");
    EXPECT_EQ(FItem->GetNSRZT(), 1);
    EXPECT_EQ(FItem->GetNsrBDItems()->GetCount(), 2);
    EXPECT_TRUE(FItem->IsCurSdyfDec());
}

TEST_F(NsrItemMonthTest, ACopyOwnsItsRows) {
    Fill({{"201901", "201902", 0}, {"201903", "999999", 1}});
    FItem->SetXM("李四");
    FItem->SetGRTZBL(rtl::Currency::FromInt(30));
    auto copy = rtl::MakeRef<TNsrItem>();
    // The target gets a row of its own beforehand. The count of 2 below then proves that copying
    // replaces the rows; appending them would give 3.
    copy->GetNsrBDItems()->AddNsrBDItem(copy->GetNsrBDItems()->NewNsrBDItem());
    copy->CopyFrom(static_cast<INsrItem*>(FItem.Get()));
    EXPECT_EQ(copy->GetXM(), "李四");
    EXPECT_EQ(copy->GetXM_PY(), "ls");
    // The id is copied as well, so the two records stand for the same person although they are
    // separate objects with separate error objects.
    EXPECT_EQ(copy->GetNSRID(), FItem->GetNSRID());
    EXPECT_EQ(copy->GetGRTZBL(), rtl::Currency::FromInt(30));
    EXPECT_NE(copy->GetLastError(), FItem->GetLastError());

    auto rows = copy->GetNsrBDItems();
    ASSERT_EQ(rows->GetCount(), 2);
    EXPECT_EQ(rows->GetNsrBDItem(1)->GetSDYF(), "201903");
    EXPECT_NE(rows->GetNsrBDItem(1)->GetObject(),
              FItem->GetNsrBDItems()->GetNsrBDItem(1)->GetObject());
    // A change to the copy's row must not show in the source. Rows that were merely shared would
    // pass the comparison of values above and fail here.
    rows->GetNsrBDItem(1)->SetNSRZT(0);
    EXPECT_EQ(FItem->GetNsrBDItems()->GetNsrBDItem(1)->GetNSRZT(), 1);

    // Onto itself nothing is lost.
    FItem->CopyFrom(static_cast<INsrItem*>(FItem.Get()));
    EXPECT_EQ(FItem->GetNsrBDItems()->GetCount(), 2);
}

// Entries made through the record carry no rowId, unlike those of AddRowError. The first message
// for a property stays and later ones are dropped.
TEST_F(NsrItemTest, ErrorListKeepsTheFirstMessagePerProperty) {
    FItem->AddErrorJson("人员[姓名]未填写。", "XM");
    FItem->AddErrorJson("second", "XM");
    FItem->AddErrorJson("bad \"number\"", "ZZHM");
    EXPECT_EQ(
        FItem->GetErrorMsg(),
        R"([{"errorMsg":"\u4eba\u5458[\u59d3\u540d]\u672a\u586b\u5199\u3002","propName":"XM"},)"
        R"({"errorMsg":"bad \"number\"","propName":"ZZHM"}])");

    struct Case {
        const char* Before;
        const char* After;
    };
    // Text that is no JSON array, such as a single object, is left as it is and the new error is
    // lost. An entry without a property name does not block the new one. Names are compared with
    // their case, so "gh" and "GH" can stand side by side.
    const Case cases[] = {
        {"not json", "not json"},
        {R"({"propName":"GH"})", R"({"propName":"GH"})"},
        {R"([{"rowId":1}])", R"([{"rowId":1},{"errorMsg":"m","propName":"GH"}])"},
        {R"([{"errorMsg":"old","propName":"GH"}])", R"([{"errorMsg":"old","propName":"GH"}])"},
        {R"([{"errorMsg":"old","propName":"gh"}])",
         R"([{"errorMsg":"old","propName":"gh"},{"errorMsg":"m","propName":"GH"}])"},
    };
    for (const Case& c : cases) {
        FItem->SetErrorMsg(c.Before);
        FItem->AddErrorJson("m", "GH");
        EXPECT_EQ(FItem->GetErrorMsg(), c.After) << c.Before;
    }
}

// The cell list is kept packed beside any other text: each reads back as it was given, by its
// getter, by property and in a copy.
TEST_F(NsrItemTest, ExcelContentReadsAsItWasGiven) {
    TCellList cells;
    cells.Add(4, 0, "G001");
    cells.Add(4, 2, "张三");
    cells.Add(4, 9, "");
    const std::string listText = AddCellValue(
        AddCellValue(AddCellValue("", 4, 0, "G001"), 4, 2, "张三"), 4, 9, "");
    // The last two texts are the hard ones: one begins with the mark of packed cells and one with
    // a zero byte. A getter that judged only by the first character would try to unpack ordinary
    // text. The length 10 keeps the text behind the zero byte.
    const std::string texts[] = {"", "plain", R"([{"rowId":1,"colId":0,"value":"x"}])",
                                 std::string(1, PackedCellsMark) + "x",
                                 std::string("\0after nul", 10)};
    for (const std::string& text : texts) {
        FItem->SetExcelContent(text);
        EXPECT_EQ(FItem->GetExcelContent(), text);
        EXPECT_EQ(FItem->GetPropTextByName("ExcelContent"), text);
    }
    // The packed form goes in, but both ways of reading give the JSON text that adding the same
    // cells one by one would write. The columns 0, 2 and 9 show that gaps survive, and the last
    // cell that an empty value does.
    FItem->SetExcelCells(cells.Packed());
    EXPECT_EQ(FItem->GetExcelContent(), listText);
    EXPECT_EQ(FItem->GetPropTextByName("ExcelContent"), listText);
    auto copy = rtl::MakeRef<TNsrItem>();
    copy->CopyFrom(static_cast<INsrItem*>(FItem.Get()));
    EXPECT_EQ(copy->GetExcelContent(), listText);
    // Empty packed cells read as empty text and not as an empty array.
    FItem->SetExcelCells("");
    EXPECT_EQ(FItem->GetExcelContent(), "");
}

// NewNSRSBItem makes the row and also puts it into the list, which is why two calls give a count
// of 2. This differs from the month rows, where a new row has to be added separately.
TEST_F(NsrItemTest, SubmissionRows) {
    rtl::Ref<INSRSBItems> rows = rtl::MakeRef<TNSRSBItems>();
    auto first = rows->NewNSRSBItem();
    first->SetYBLSH("L1");
    first->SetSBZT(1);
    auto second = rows->NewNSRSBItem();
    ASSERT_EQ(rows->GetCount(), 2);
    EXPECT_EQ(rows->GetNSRSBItem(0)->GetYBLSH(), "L1");
    EXPECT_EQ(second->GetSBSJ(), rtl::MinDateTime);
    EXPECT_EQ(second->PropCount(), 0);

    rtl::Ref<INSRSBItem> other = rtl::MakeRef<TNSRSBItem>();
    other->SetWYSBH("W9");
    // Setting a position replaces the row there, so "W9" is read back from position 1 and the list
    // does not grow.
    rows->SetNSRSBItem(1, other);
    EXPECT_EQ(rows->GetNSRSBItem(1)->GetWYSBH(), "W9");
    // The index equals the count and lies just past the end; it throws and does not return an
    // empty reference.
    EXPECT_THROW(rows->GetNSRSBItem(2), rtl::EListError);
}

}  // namespace
}  // namespace payeecore
