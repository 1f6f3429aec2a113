/*
 * Checks how a business object publishes its fields as a property table and what works on top of
 * that table. TSample supplies the properties, and small local classes vary the table, the types
 * or the interfaces. The tests first fix the table's order and kinds, then read and write
 * properties as text by index, by name or by dotted path. Clear and CopyFrom are then checked as
 * operations that walk the same table. The last part covers reference counts and queries from one
 * interface to another, where the order in which references are taken and dropped decides the
 * expected counts.
 */
#include "framework/BusinessObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "testing/FakeServiceFactory.h"
#include "testing/tests/SampleBusinessObjects.h"

namespace framework {
namespace {

using testsupport::clBlue;
using testsupport::clGreen;
using testsupport::clRed;
using testsupport::TColor;
using testsupport::TOwner;
using testsupport::TSample;

// Extends the table by one entry. It also serves as a copy source whose table is longer than that
// of its target.
class TSampleEx : public TSample {
public:
    std::string FExtra;

    ULV_PROPERTIES(TSampleEx, TSample) { ULV_PROP(Extra, Str); }
};

// A class without a table of its own: the base's properties, its own class name.
class TPlainSample : public TSample {};

// Index-based calls depend on this order, so each row is compared with the entry at its own index.
// A property inserted into the middle of TSample shifts the rows after it and must be inserted
// here at the same place.
TEST(PropTable, ListsThePropertiesInDeclarationOrderWithTheirKinds) {
    struct Expected {
        const char* name;
        TPropKind kind;
    };
    const Expected expected[] = {
        {"NSRID", pkInteger},    {"Level", pkInteger},    {"Big", pkInt64},
        {"XM", pkString},        {"Rate", pkFloat},       {"SRE", pkCurrency},
        {"CSRQ", pkDate},        {"SJ", pkTime},          {"GXSJ", pkDateTime},
        {"SFGY", pkEnumeration}, {"SFZX", pkEnumeration}, {"Color", pkEnumeration},
        {"Colors", pkSet},       {"Owner", pkClass},      {"Link", pkInterface},
        {"Any", pkVariant},      {"Code", pkString},      {"Rows", pkDynArray},
        {"NSRZT", pkInteger},    {"Caption", pkString},
    };
    TSample s;
    // Must stop the test on a mismatch, because the loop below uses the object's count to index
    // the expected array.
    ASSERT_EQ(s.PropCount(), static_cast<int32_t>(std::size(expected)));
    for (int i = 0; i < s.PropCount(); ++i) {
        EXPECT_EQ(s.PropName(i), expected[i].name);
        EXPECT_EQ(s.PropKind(i), expected[i].kind) << expected[i].name;
        EXPECT_EQ(s.PropKindByName(expected[i].name), expected[i].kind);
    }
    // The type name keeps what the kind drops: Level and NSRID are both pkInteger, but only the
    // name tells that Level is a Byte. Find's result is dereferenced at once, which relies on the
    // loop above having found these names.
    EXPECT_EQ(s.PropTable().Find("Level")->TypeName, "Byte");
    EXPECT_EQ(s.PropTable().Find("SFGY")->TypeName, "Boolean");
    EXPECT_EQ(s.PropTable().Find("Owner")->TypeName, "TOwner");
}

TEST(PropTable, PutsBaseClassEntriesFirst) {
    // Because base entries come first, an index valid for TSample means the same property in a
    // subclass. TSample has 20 entries, 0 to 19, so Extra gets index 20.
    TSampleEx ex;
    TSample base;
    ASSERT_EQ(ex.PropCount(), base.PropCount() + 1);
    for (int i = 0; i < base.PropCount(); ++i) EXPECT_EQ(ex.PropName(i), base.PropName(i));
    EXPECT_EQ(ex.PropName(base.PropCount()), "Extra");
    EXPECT_EQ(ex.ClassName(), "TSampleEx");
    // The class name follows the object's real class even when the table is inherited whole.
    TPlainSample plain;
    EXPECT_EQ(plain.PropCount(), base.PropCount());
    EXPECT_EQ(plain.ClassName(), "TPlainSample");
}

// Lookups that fail answer a neutral value, -1, pkUnknown or an empty text, and do not raise.
// Names match without regard to case: "xm" finds XM at index 3, after NSRID, Level and Big.
TEST(PropTable, UnknownNamesAndIndexes) {
    TSample s;
    EXPECT_EQ(s.IndexOfProp("xm"), 3);
    EXPECT_EQ(s.IndexOfProp("Nope"), -1);
    EXPECT_EQ(s.PropKindByName("Nope"), pkUnknown);
    EXPECT_EQ(s.PropKind(-1), pkUnknown);
    // The count itself is the first index past the end, so it must be refused just as -1 is.
    EXPECT_EQ(s.PropKind(s.PropCount()), pkUnknown);
    EXPECT_EQ(s.PropName(s.PropCount()), "");
    EXPECT_EQ(s.GetPropText(-1), "");
    EXPECT_EQ(s.GetPropTextByName("Nope"), "");
    EXPECT_FALSE(s.HasProp("Nope"));
    EXPECT_TRUE(s.HasProp("sre"));
    s.SetPropTextByName("Nope", "1");  // ignored
    s.SetPropText(-1, "1");
}

TEST(PropText, GivesTheTextFormOfEachKind) {
    TSample s;
    s.FNSRID = -42;
    s.FLevel = 200;
    // This is 2 to the power 53 plus 1, which a double cannot hold. A conversion by way of
    // floating point would give a text ending in 992.
    s.FBig = 9007199254740993;
    s.FXM = "张三";
    s.FRate = 1234.567;
    // The raw value counts ten-thousandths, so this is 1234.5670. Its text has two decimals,
    // 1234.57, while the stored amount keeps four.
    s.FSRE = rtl::Currency::FromRaw(12345670);
    s.FCSRQ = rtl::EncodeDate(2019, 1, 5);
    s.FSJ = rtl::EncodeTime(8, 30, 0);
    s.FGXSJ = rtl::EncodeDateTime(2019, 1, 5, 8, 30, 0);
    s.FSFGY = true;
    s.FSFZX = TriState::ALL;
    s.FColor = clBlue;
    s.FColors = {clRed, clBlue};
    s.FAny = int64_t(5);
    // Link is unset and Rows is empty here, and both read as an empty text. Owner is checked apart
    // from the table because its text is an address that differs from run to run.
    const std::pair<const char*, const char*> expected[] = {
        {"NSRID", "-42"},
        {"Level", "200"},
        {"Big", "9007199254740993"},
        {"XM", "张三"},
        {"Rate", "1234.57"},
        {"SRE", "1234.57"},
        {"CSRQ", "2019-01-05"},
        {"SJ", "08:30:00"},
        {"GXSJ", "2019-01-05 08:30:00"},
        {"SFGY", "1"},
        {"SFZX", "ALL"},
        {"Color", "clBlue"},
        {"Colors", "clRed,clBlue"},
        {"Link", ""},
        {"Any", "5"},
        {"Code", "K1"},
        {"Rows", ""},
        {"Caption", "C:张三"},
    };
    for (const auto& [name, text] : expected) EXPECT_EQ(s.GetPropTextByName(name), text) << name;
    EXPECT_EQ(s.GetPropTextByName("Owner"), "0");
    s.FOwner = rtl::MakeRef<TOwner>();
    // The text of an object property is the address of its TObject part in decimal. The cast
    // matters because a base part can sit at another address than the TOwner pointer.
    EXPECT_EQ(
        s.GetPropTextByName("Owner"),
        std::to_string(reinterpret_cast<uintptr_t>(static_cast<rtl::TObject*>(s.FOwner.Get()))));
    s.FSFGY = false;
    EXPECT_EQ(s.GetPropTextByName("SFGY"), "0");
    // The lowest date is printed like any other date and not shown as blank.
    s.FCSRQ = rtl::MinDateTime;
    EXPECT_EQ(s.GetPropTextByName("CSRQ"), "0100-01-01");
}

// Stored means that no exception is raised, which also covers writes that are ignored. RangeError
// stands for ERangeError and FormatError for EConvertError.
enum class Outcome { Stored, RangeError, FormatError };

// One assignment of a text to a property of a new TSample, with what must follow. For an ignored
// write, the expected text is the one the new object already had. Range errors carry no label, so
// their last field is null.
struct SetCase {
    const char* prop;
    const char* text;
    Outcome outcome;
    const char* expected;  // the property's text afterwards, or the label of the format error
};

// The two errors divide the bad input: a number or name outside the type is a range error, a text
// of the wrong form is a format error. Color therefore refuses "clPurple" and "7" as out of range,
// while "yes" for SFGY is a format error. Level is limited to 0 to 255 although its kind is
// pkInteger. "100.0000000000000001" would become exactly 100 as a double, so refusing it takes a
// check finer than that. Enumerations accept a name in either case or an ordinal: "2" gives
// clBlue.
const SetCase kSetCases[] = {
    {"SRE", "1,234.50", Outcome::Stored, "1234.50"},
    {"SRE", "￥100", Outcome::Stored, "100.00"},
    {"SRE", "", Outcome::Stored, "0.00"},
    {"SRE", " 12.34567 ", Outcome::Stored, "12.35"},
    {"SRE", "abc", Outcome::FormatError, "金额"},
    {"Rate", "1,234.50", Outcome::Stored, "1234.50"},
    {"NSRID", "123", Outcome::Stored, "123"},
    // A whole number is never rounded: a fraction is refused, a decimal without one is taken.
    {"NSRID", "12.6", Outcome::FormatError, "整型"},
    {"NSRID", "100.5", Outcome::FormatError, "整型"},
    {"NSRID", "100.0000000000000001", Outcome::FormatError, "整型"},
    {"NSRID", "100.00", Outcome::Stored, "100"},
    {"NSRID", "1.5e3", Outcome::Stored, "1500"},
    {"Level", "2.5", Outcome::FormatError, "整型"},
    {"NSRID", "abc", Outcome::FormatError, "整型"},
    {"NSRID", "2147483648", Outcome::RangeError, nullptr},
    {"Level", "255", Outcome::Stored, "255"},
    {"Level", "300", Outcome::RangeError, nullptr},
    {"Level", "-1", Outcome::RangeError, nullptr},
    {"Big", "9223372036854775807", Outcome::Stored, "9223372036854775807"},
    {"Big", "1e30", Outcome::RangeError, nullptr},
    {"Big", "x", Outcome::FormatError, "整型"},
    {"XM", "李四", Outcome::Stored, "李四"},
    {"SFGY", "TRUE", Outcome::Stored, "1"},
    {"SFGY", "false", Outcome::Stored, "0"},
    {"SFGY", "1", Outcome::Stored, "1"},
    {"SFGY", "2", Outcome::RangeError, nullptr},
    {"SFGY", "yes", Outcome::FormatError, "布尔"},
    {"SFZX", "all", Outcome::Stored, "ALL"},
    {"SFZX", "Yes", Outcome::Stored, "YES"},
    {"SFZX", "0", Outcome::Stored, "NO"},
    {"SFZX", "5", Outcome::RangeError, nullptr},
    {"SFZX", "maybe", Outcome::FormatError, "三态"},
    {"Color", "2", Outcome::Stored, "clBlue"},
    {"Color", "clgreen", Outcome::Stored, "clGreen"},
    {"Color", "clPurple", Outcome::RangeError, nullptr},
    {"Color", "7", Outcome::RangeError, nullptr},
    {"CSRQ", "2019-01-05", Outcome::Stored, "2019-01-05"},
    {"CSRQ", "2019年1月5日", Outcome::Stored, "2019-01-05"},
    {"CSRQ", "no date", Outcome::FormatError, "日期"},
    {"SJ", "08:30:00", Outcome::Stored, "08:30:00"},
    {"SJ", "no time", Outcome::FormatError, "时间"},
    {"GXSJ", "2019-01-05 08:30:00", Outcome::Stored, "2019-01-05 08:30:00"},
    {"GXSJ", "bad", Outcome::FormatError, "日期/时间"},
    // Texts do not set sets, variants, objects, interfaces or read-only properties.
    {"Colors", "clRed", Outcome::Stored, ""},
    {"Any", "x", Outcome::Stored, ""},
    {"Link", "x", Outcome::Stored, ""},
    {"Code", "zzz", Outcome::Stored, "K1"},
    {"Caption", "zzz", Outcome::Stored, "C:"},
    {"NSRZT", "7", Outcome::Stored, "7"},
};

TEST(SetPropText, ConvertsOrRaisesTheSystemsMessage) {
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(std::string(c.prop) + " <- " + c.text);
        // Each case gets a new object, so rows can be added or reordered without affecting one
        // another.
        TSample s;
        // The messages name the property with its class in front, for example TSample.Level.
        std::string name = std::string("TSample.") + c.prop;
        switch (c.outcome) {
            case Outcome::Stored:
                s.SetPropTextByName(c.prop, c.text);
                EXPECT_EQ(s.GetPropTextByName(c.prop), c.expected);
                break;
            case Outcome::RangeError:
                try {
                    s.SetPropTextByName(c.prop, c.text);
                    // Reached only when nothing was raised. An exception of another type is not
                    // caught here and fails the test by itself.
                    ADD_FAILURE() << "no error";
                } catch (const rtl::ERangeError& e) {
                    // For Level and "300" the message quotes TSample.Level and the text 300 as it
                    // was passed in.
                    EXPECT_EQ(std::string(e.what()),
                              "给[" + name + "]属性赋值异常，[" + c.text + "]数据过大或者过小。");
                }
                break;
            case Outcome::FormatError:
                try {
                    s.SetPropTextByName(c.prop, c.text);
                    ADD_FAILURE() << "no error";
                } catch (const rtl::EConvertError& e) {
                    // Here the case's last field is the label of the data format, placed between
                    // the fixed parts of the sentence.
                    EXPECT_EQ(std::string(e.what()), "给[" + name + "]属性赋值异常，[" + c.text +
                                                         "]不是正确的" + c.expected + "数据格式。");
                }
                break;
        }
    }
}

TEST(SetPropText, AMessageShowsHiddenCharactersOfTheTextEscaped) {
    TSample s;
    try {
        s.SetPropTextByName("NSRID", "1\u202E2");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "给[TSample.NSRID]属性赋值异常，[1\\u202E2]不是正确的整型数据格式。");
    }
}

TEST(SetPropText, StoresExactMoneyAndCallsSetterMethods) {
    TSample s;
    s.SetPropTextByName("SRE", "1,234.50");
    // Compared as a raw amount, 12345000 ten-thousandths, because the two-decimal text could not
    // show a difference in the last two places.
    EXPECT_EQ(s.FSRE, rtl::Currency::FromRaw(12345000));
    s.SetPropTextByName("Rate", "￥100");
    EXPECT_DOUBLE_EQ(s.FRate, 100.0);
    s.SetPropText(s.IndexOfProp("NSRZT"), "3");
    EXPECT_EQ(s.FNSRZT, 3);
    // The value alone would look the same had the field been written directly. The counter shows
    // that the setter ran, and only once.
    EXPECT_EQ(s.FNSRZTSets, 1);
    // A write to a read-only property is dropped without an error.
    s.SetPropTextByName("Code", "zzz");
    EXPECT_EQ(s.FCode, "K1");
}

// Provides a sample with one object property and one interface property. They hold different
// names, so a path that follows the wrong one is noticed.
class DottedPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSample.FOwner = rtl::MakeRef<TOwner>();
        FSample.FOwner->FXM = "王五";
        auto linked = rtl::MakeRef<TOwner>();
        linked->FXM = "赵六";
        // The local reference ends with SetUp, which leaves FLink as the only owner. The count of
        // 1 checked later depends on this.
        FSample.FLink = rtl::Query<IBusinessObject>(linked);
    }
    TSample FSample;
};

// The part before the dot is looked up in the sample and the rest in the object found there. Both
// parts ignore case, and a write changes the inner object itself.
TEST_F(DottedPathTest, ReachesPropertiesOfObjectAndInterfaceProperties) {
    EXPECT_EQ(FSample.GetPropTextByName("Owner.XM"), "王五");
    EXPECT_EQ(FSample.GetPropTextByName("owner.xm"), "王五");
    EXPECT_TRUE(FSample.HasProp("Owner.XM"));
    EXPECT_EQ(FSample.PropKindByName("Owner.NSRID"), pkInteger);
    FSample.SetPropTextByName("Owner.NSRID", "9");
    EXPECT_EQ(FSample.FOwner->FNSRID, 9);

    EXPECT_EQ(FSample.GetPropTextByName("Link.XM"), "赵六");
    FSample.SetPropTextByName("Link.XM", "孙七");
    EXPECT_EQ(FSample.GetPropTextByName("Link.XM"), "孙七");
    EXPECT_EQ(FSample.FLink->GetRefCount(), 1);  // the lookup keeps no reference
}

TEST_F(DottedPathTest, AnswersUnknownForBadHeadsAndNil) {
    // The four paths fail for different reasons: an unknown head, a head that is a string and has
    // no properties, an unknown tail and an empty tail.
    for (const char* path : {"Nope.XM", "XM.Length", "Owner.Nope", "Owner."}) {
        EXPECT_EQ(FSample.PropKindByName(path), pkUnknown) << path;
        EXPECT_EQ(FSample.GetPropTextByName(path), "") << path;
        EXPECT_FALSE(FSample.HasProp(path)) << path;
    }
    // With a nil head, even a path that is otherwise right must answer as unknown, and setting it
    // must not raise.
    FSample.FOwner = nullptr;
    EXPECT_EQ(FSample.PropKindByName("Owner.XM"), pkUnknown);
    EXPECT_FALSE(FSample.HasProp("Owner.XM"));
    FSample.SetPropTextByName("Owner.XM", "x");  // nothing to set
}

// Every field starts with a value other than its cleared one, so a property that Clear skips by
// mistake is noticed. Read-only Code, the variant and the references must stay as they were.
TEST(ClearTest, EmptiesWritableValuesAndLeavesObjectsAlone) {
    TSample s;
    auto owner = rtl::MakeRef<TOwner>();
    s.FOwner = owner;
    s.FLink = rtl::Query<IBusinessObject>(owner);
    s.FNSRID = 5;
    s.FLevel = 6;
    s.FBig = 7;
    s.FXM = "x";
    s.FRate = 1.5;
    s.FSRE = rtl::Currency::FromInt(3);
    s.FCSRQ = s.FSJ = s.FGXSJ = 43000.5;
    s.FSFGY = true;
    s.FSFZX = TriState::YES;
    s.FColor = clGreen;
    s.FColors = {clGreen};
    s.FAny = std::string("v");
    s.Clear();
    EXPECT_EQ(s.FNSRID, 0);
    EXPECT_EQ(s.FLevel, 0);
    EXPECT_EQ(s.FBig, 0);
    EXPECT_EQ(s.FXM, "");
    EXPECT_EQ(s.FRate, 0.0);
    EXPECT_TRUE(s.FSRE.IsZero());
    // Empty dates and times are MinDateTime and not 0, so code that tests for a blank date must
    // compare with that constant.
    EXPECT_EQ(s.FCSRQ, rtl::MinDateTime);
    EXPECT_EQ(s.FSJ, rtl::MinDateTime);
    EXPECT_EQ(s.FGXSJ, rtl::MinDateTime);
    EXPECT_FALSE(s.FSFGY);
    // TriState is the one enumeration here that is reset, and it goes to ALL rather than to NO.
    EXPECT_EQ(s.FSFZX, TriState::ALL);
    EXPECT_EQ(s.FColor, clGreen);  // other enumerations keep their value
    EXPECT_TRUE(s.FColors.Empty());
    EXPECT_EQ(s.FOwner.Get(), owner.Get());
    EXPECT_TRUE(s.FLink);
    EXPECT_EQ(s.FCode, "K1");
    EXPECT_EQ(std::get<std::string>(s.FAny), "v");
}

// Same names as TSample with other types, and names TSample lacks.
class TTarget : public TBusinessObject {
public:
    // The types differ from the source on purpose: integer to string here, float to integer for
    // Rate, currency to double for SRE and Boolean to string for SFGY.
    std::string FNSRID;
    int32_t FRate = 0;
    double FSRE = 0;
    rtl::TDateTime FCSRQ = 0;
    std::string FSFGY;
    TriState FSFZX = TriState::NO;
    TColor FColor = clRed;
    TSet<TColor> FColors;
    std::string FColorName;
    rtl::Ref<TOwner> FOwner;
    std::string FOnlyHere = "keep";
    std::string FLink = "own";  // an interface on the source
    // Narrower than the 64-bit property on the source, so a copy works for 77 but must raise for a
    // value beyond 32 bits.
    int32_t FBig = 0;
    TVariant FAny;

    // CopyFrom works from this table, so a field matters to the copy only once it is listed here.
    ULV_PROPERTIES(TTarget, TBusinessObject) {
        ULV_PROP(NSRID, Str);
        ULV_PROP(Rate, Int);
        ULV_PROP(SRE, Float);
        ULV_PROP(CSRQ, DateTime);
        ULV_PROP(SFGY, Str);
        ULV_PROP(SFZX, Enum);
        ULV_PROP(Color, Enum);
        ULV_PROP(Colors, Set);
        ULV_PROP(Owner, Obj);
        ULV_PROP(OnlyHere, Str);
        ULV_PROP(Link, Str);
        ULV_PROP(Big, Int);
        ULV_PROP(Any, Variant);
    }
};

// Properties are paired by name and converted where the types differ. Target properties that find
// no usable counterpart keep their value.
TEST(CopyFromTest, CopiesSameNamedPropertiesAcrossTypes) {
    auto src = rtl::MakeRef<TSample>();
    src->FNSRID = 12;
    src->FRate = 2.5;
    src->FSRE = rtl::Currency::FromRaw(12345678);
    src->FCSRQ = rtl::EncodeDate(2020, 2, 29);
    src->FSFGY = true;
    src->FSFZX = TriState::YES;
    src->FColor = clBlue;
    src->FColors = {clGreen, clBlue};
    src->FOwner = rtl::MakeRef<TOwner>();
    src->FBig = 77;
    src->FAny = 1.25;

    TTarget t;
    t.CopyFrom(src.Get());
    EXPECT_EQ(t.FNSRID, "12");
    EXPECT_EQ(t.FRate, 2);  // 2.5 rounds half to even
    // All four decimals arrive. A copy made through the property's text would have given 1234.57.
    EXPECT_DOUBLE_EQ(t.FSRE, 1234.5678);
    EXPECT_EQ(t.FCSRQ, rtl::EncodeDate(2020, 2, 29));
    EXPECT_EQ(t.FSFGY, "1");
    EXPECT_EQ(t.FSFZX, TriState::YES);
    EXPECT_EQ(t.FColor, clBlue);
    EXPECT_EQ(t.FColors, (TSet<TColor>{clGreen, clBlue}));
    EXPECT_FALSE(t.FOwner);  // object-typed properties are not copied
    EXPECT_EQ(t.FOnlyHere, "keep");
    EXPECT_EQ(t.FLink, "own");
    EXPECT_EQ(t.FBig, 77);
    EXPECT_EQ(std::get<double>(t.FAny), 1.25);

    // The way back must restore the values from the other types: "12" to an integer, the double to
    // the exact raw amount and "1" to true.
    TSample back;
    back.CopyFrom(&t);
    EXPECT_EQ(back.FNSRID, 12);
    EXPECT_EQ(back.FSRE, rtl::Currency::FromRaw(12345678));
    EXPECT_TRUE(back.FSFGY);
}

// A record of its own class (or of one sharing its table) comes over whole and unchanged; one
// of a subclass goes by name.
TEST(CopyFromTest, ARecordOfTheSameTableComesOverUnchanged) {
    auto src = rtl::MakeRef<TSampleEx>();
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    src->FNSRID = -2147483647 - 1;
    src->FLevel = 255;
    src->FBig = int64_t(1) << 62;
    // The outer blanks and the tab must survive, so the copy may not trim strings.
    src->FXM = "  王 晓明\t";
    src->FRate = 0.1;
    src->FSRE = rtl::Currency::FromRaw(-5);
    src->FGXSJ = rtl::EncodeDate(2019, 3, 1);
    src->FSFGY = true;
    src->FSFZX = TriState::ALL;
    src->FColor = clBlue;
    src->FNSRZT = 9;
    src->FExtra = "x";
    TPlainSample plain;
    // The source is a subclass with one entry more, so this copy goes by name. The next one is
    // between two classes that share a table.
    plain.CopyFrom(src.Get());
    TSample same;
    same.CopyFrom(&plain);
    for (TSample* copy : {static_cast<TSample*>(&plain), &same}) {
        // Runs over the copy's 20 entries and uses the same index on the source. That holds
        // because the source's extra entry comes last.
        for (int i = 0; i < copy->PropCount(); ++i) {
            // References are not copied, and the text of Owner is an address, so these two kinds
            // have nothing to compare.
            if (src->PropKind(i) == pkClass || src->PropKind(i) == pkInterface) continue;
            EXPECT_EQ(copy->GetPropText(i), src->GetPropText(i)) << src->PropName(i);
        }
        EXPECT_EQ(copy->FXM, "  王 晓明\t");
        EXPECT_EQ(copy->FBig, int64_t(1) << 62);
        EXPECT_EQ(copy->FNSRID, -2147483647 - 1);
    }
    EXPECT_EQ(same.FNSRZTSets, 1);  // through the setter
}

TEST(CopyFromTest, RangeErrorsPropagate) {
    auto src = rtl::MakeRef<TSample>();
    // 2 to the power 40 is 1099511627776, far above the 2147483647 that the target's Big can hold.
    // CopyFrom must let the error out and not store a cut-off value.
    src->FBig = int64_t(1) << 40;
    TTarget t;
    EXPECT_THROW(t.CopyFrom(src.Get()), rtl::ERangeError);
}

class RefCountTest : public ::testing::Test {
protected:
    // Reports its own destruction through a flag held by the fixture. The flag is a reference, so
    // it must outlive the object, as a fixture member does.
    struct TTracked : TOwner {
        explicit TTracked(bool& destroyed) : FDestroyed(destroyed) {}
        ~TTracked() override { FDestroyed = true; }
        bool& FDestroyed;
    };
    bool FDestroyed = false;
};

TEST_F(RefCountTest, CountsFromZeroAndDestroysAtTheLastRelease) {
    // Created without a Ref to show the starting count of 0. From the first Ref on, the references
    // own it, and it must not be deleted by hand.
    auto* obj = new TTracked(FDestroyed);
    EXPECT_EQ(obj->GetRefCount(), 0);
    {
        rtl::Ref<TTracked> first(obj);
        EXPECT_EQ(obj->GetRefCount(), 1);
        rtl::Ref<IBusinessObject> second = rtl::Query<IBusinessObject>(first);
        EXPECT_EQ(second->GetRefCount(), 2);
        EXPECT_EQ(second->GetObject(), static_cast<rtl::TObject*>(obj));
        // The reference made by this query is a temporary that ends with the statement, so the
        // count is back at 2 on the next line.
        EXPECT_FALSE(rtl::Query<rtl::IInterface>(second) == nullptr);
        EXPECT_EQ(obj->GetRefCount(), 2);
    }
    // Both references ended with the block and the object is gone. Only the flag may be read now,
    // not obj.
    EXPECT_TRUE(FDestroyed);
}

TEST_F(RefCountTest, TraceSwitchWritesEachChange) {
    // Puts a fake factory in place for this test, whose debugger keeps the written lines for
    // comparison.
    testsupport::TFakeFactoryScope scope;
    auto obj = rtl::MakeRef<TOwner>();
    obj->AddRef();
    obj->Release();
    EXPECT_TRUE(scope.Debugger().Lines().empty());  // off after construction
    obj->SetTraceRefCount(true);
    obj->AddRef();
    obj->Release();
    auto lines = scope.Debugger().Texts(testsupport::TDebugLine::Line);
    // Each line gives the count before the change and the count after it: 1 to 2 for AddRef, then
    // 2 to 1 for Release.
    EXPECT_EQ(lines, (std::vector<std::string>{"对象[TOwner]的引用计数[1]加1，现在为[2]",
                                               "对象[TOwner]的引用计数[2]减1，现在为[1]"}));
}

// Extends IBusinessObject, so a holder of this interface can call the property methods without
// another query.
struct ITestRecord : IBusinessObject {
    ULV_INTERFACE(IBusinessObject, "{6F0B1D2A-5C3E-4F70-9A8B-1C2D3E4F5A6B}")
    virtual std::string Describe() = 0;

protected:
    // Protected and not virtual, so nobody can delete through the interface; the object goes by
    // its last Release.
    ~ITestRecord() = default;
};

// Not related to IBusinessObject, so the way from here to the properties must go through a query.
struct IOther : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{7A1C2E3F-4B5D-4E6F-8A9B-0C1D2E3F4A5B}")
    virtual int32_t Answer() = 0;

protected:
    ~IOther() = default;
};

// Implemented by no class here, which makes it the query that has to fail.
struct IMissing : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{00000001-0000-0000-0000-000000000000}")

protected:
    ~IMissing() = default;
};

// Answers two interfaces from one object with one reference count and publishes a single property.
class TTestRecord : public TBusinessObjectImpl<ITestRecord, IOther> {
public:
    std::string FXM = "甲";
    std::string Describe() override { return "record " + FXM; }
    int32_t Answer() override { return 42; }

    ULV_PROPERTIES(TTestRecord, TBusinessObjectImpl<ITestRecord, IOther>) { ULV_PROP(XM, Str); }
};

TEST(BusinessObjectImpl, AnswersItsInterfacesAndReachesTheBaseThroughThem) {
    auto obj = rtl::MakeRef<TTestRecord>();
    auto rec = rtl::Query<ITestRecord>(obj);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Describe(), "record 甲");
    EXPECT_EQ(rec->PropCount(), 1);
    rec->SetPropTextByName("XM", "乙");
    EXPECT_EQ(rec->GetPropText(0), "乙");
    EXPECT_EQ(rec->GetObject(), static_cast<rtl::TObject*>(obj.Get()));
    // Queried from another interface and not from the object, since each interface must lead to
    // all the others.
    auto other = rtl::Query<IOther>(rec);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Answer(), 42);
    auto bo = rtl::Query<IBusinessObject>(other);
    ASSERT_TRUE(bo);
    EXPECT_EQ(bo->GetPropTextByName("XM"), "乙");
    // The four references are obj, rec, other and bo, all counted on the same object.
    EXPECT_EQ(obj->GetRefCount(), 4);
    EXPECT_FALSE(rtl::Query<IMissing>(obj));
    rec->SetObjectName("甲记录");
    EXPECT_EQ(obj->GetObjectName(), "甲记录");
}

}  // namespace
}  // namespace framework
