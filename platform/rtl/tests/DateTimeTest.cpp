/*
 * Pins down date and time values held as a double that counts days from 30 December 1899, with the
 * time of day as the fraction. Below zero the fraction still counts forward from midnight, so
 * -1.25 is 06:00 on 29 December 1899, and many tables cross that epoch because plain addition goes
 * wrong there. Calendar fields are turned into values by Encode and compared one by one by
 * ExpectParts. Parsing is covered in two forms: a strict one with a given date separator, and a
 * tolerant one that normalises typed text first.
 */
#include "rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

// Fields left out of a row are zero, so a date can be written with three numbers and means
// midnight.
struct Stamp {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

TDateTime Encode(const Stamp& s) {
    return EncodeDateTime(s.Year, s.Month, s.Day, s.Hour, s.Minute, s.Second, s.MilliSecond);
}

// Uses EXPECT and not ASSERT, so that one failure shows all the fields that differ, which tells a
// wrong day from a wrong carry.
void ExpectParts(TDateTime dt, const Stamp& s) {
    DateParts p = DecodeDateTime(dt);
    EXPECT_EQ(p.Year, s.Year);
    EXPECT_EQ(p.Month, s.Month);
    EXPECT_EQ(p.Day, s.Day);
    EXPECT_EQ(p.Hour, s.Hour);
    EXPECT_EQ(p.Minute, s.Minute);
    EXPECT_EQ(p.Second, s.Second);
    EXPECT_EQ(p.MilliSecond, s.MilliSecond);
}

// Each row is checked in both directions, so encoder and decoder cannot share a mistake that
// cancels out. 1 March 1900 must be 61: 31 December 1899 is 1, 28 February is 60, and a 29
// February would have made it 62.
TEST(DateTimeEncode, SerialNumbersAndBack) {
    struct Case {
        Stamp At;
        TDateTime Value;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {{1899, 12, 31, 0, 0, 0, 0}, 1.0},
        {{1899, 12, 30, 18, 0, 0, 0}, 0.75},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},  // before the epoch the time still counts forward
        {{1899, 12, 28, 12, 0, 0, 0}, -2.5},
        {{1900, 3, 1, 0, 0, 0, 0}, 61.0},  // 1900 is no leap year
        {{2000, 2, 29, 12, 0, 0, 0}, 36585.5},
        {{2019, 1, 31, 0, 0, 0, 0}, 43496.0},
        {{1600, 3, 1, 0, 0, 0, 0}, -109511.0},
        {{100, 1, 1, 0, 0, 0, 0}, MinDateTime},
        {{1, 1, 1, 0, 0, 0, 0}, -693593.0},
        {{9999, 12, 31, 23, 59, 59, 999}, 2958465.0 + 86399999.0 / 86400000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_DOUBLE_EQ(Encode(c.At), c.Value);
        ExpectParts(c.Value, c.At);
    }
    // MinDateTime is the first day of the year 100, but it is not the lowest value that can be
    // encoded: the table above goes back to the year 1.
    EXPECT_EQ(MinDateTime, EncodeDate(100, 1, 1));
}

// A time alone has day number 0, so decoding it gives the epoch's date along with the time.
TEST(DateTimeEncode, TimeOfDay) {
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_DOUBLE_EQ(EncodeTime(0, 0, 0, 1), 1.0 / 86400000.0);
    ExpectParts(EncodeTime(23, 59, 59, 999), {1899, 12, 30, 23, 59, 59, 999});
}

// Years run from 1 to 9999. The three date functions must agree on each bad date: false, an empty
// result and an exception.
TEST(DateTimeEncode, RejectsInvalidParts) {
    const Stamp dates[] = {{2019, 2, 29}, {2019, 4, 31}, {2020, 13, 1}, {2020, 0, 1},
                           {2020, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-1, 1, 1}};
    for (const auto& d : dates) {
        SCOPED_TRACE(testing::Message() << d.Year << "-" << d.Month << "-" << d.Day);
        EXPECT_FALSE(IsValidDate(d.Year, d.Month, d.Day));
        EXPECT_FALSE(TryEncodeDate(d.Year, d.Month, d.Day).has_value());
        EXPECT_THROW(EncodeDate(d.Year, d.Month, d.Day), EConvertError);
    }
    const Stamp times[] = {{0, 0, 0, 24, 0, 0, 0},
                           {0, 0, 0, 0, 60, 0, 0},
                           {0, 0, 0, 0, 0, 60, 0},
                           {0, 0, 0, 0, 0, 0, 1000},
                           {0, 0, 0, -1, 0, 0, 0}};
    for (const auto& t : times) {
        SCOPED_TRACE(testing::Message() << t.Hour << ":" << t.Minute << ":" << t.Second);
        EXPECT_THROW(EncodeTime(t.Hour, t.Minute, t.Second, t.MilliSecond), EConvertError);
        // The date given here is valid, so it can only be the time that is refused. Hour 24 and
        // second 60 are errors and do not carry into the next day or minute.
        EXPECT_THROW(EncodeDateTime(2019, 1, 1, t.Hour, t.Minute, t.Second, t.MilliSecond),
                     EConvertError);
    }
}

// Only full years count, the order of the two dates does not matter, and the time of day is
// ignored: 23:00 to 01:00 thirty years later still gives 30. Someone born on 29 February completes
// a year on 1 March when the year has no such day, not on 28 February.
TEST(DateTimeCalendar, YearsBetweenCountsBirthdays) {
    struct TCase {
        TDateTime From, To;
        int Years;
    };
    const TCase cases[] = {
        {EncodeDate(1965, 12, 13), EncodeDate(2026, 12, 13), 61},
        {EncodeDate(1965, 12, 14), EncodeDate(2026, 12, 13), 60},
        {EncodeDate(2026, 12, 13), EncodeDate(1965, 12, 13), 61},
        {EncodeDate(2000, 2, 29), EncodeDate(2001, 2, 28), 0},
        {EncodeDate(2000, 2, 29), EncodeDate(2001, 3, 1), 1},
        {EncodeDateTime(1990, 5, 1, 23, 0), EncodeDateTime(2020, 5, 1, 1, 0), 30},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(YearsBetween(c.From, c.To), c.Years) << FormatDateTime("yyyy-mm-dd", c.From);
    }
}

// A century year is a leap year only when 400 divides it, hence 2000 but not 1900 or 2100.
TEST(DateTimeCalendar, LeapYearsAndMonthLengths) {
    struct Case {
        int Year;
        bool Leap;
    } years[] = {{1900, false}, {2000, true},  {2019, false},
                 {2020, true},  {2100, false}, {4, true}};
    for (const auto& c : years) {
        SCOPED_TRACE(c.Year);
        EXPECT_EQ(IsLeapYear(c.Year), c.Leap);
        EXPECT_EQ(DaysInMonth(c.Year, 2), c.Leap ? 29 : 28);
    }
    EXPECT_EQ(DaysInMonth(2019, 1), 31);
    EXPECT_EQ(DaysInMonth(2019, 4), 30);
    EXPECT_EQ(DaysInMonth(2019, 12), 31);
    // A month that does not exist gives 0 days instead of an exception.
    EXPECT_EQ(DaysInMonth(2019, 13), 0);
}

// A time is rounded to whole milliseconds, and 1e-10 of a day is under 9 microseconds, so the
// first value becomes midnight of the next day. The second is -1.9999999999, nearly the end of 29
// December; its carry moves on to -2, which is 28 December and not the 30th.
TEST(DateTimeDecode, MillisecondsRoundToTheNextDayInTheTimesDirection) {
    ExpectParts(1.0 - 1e-10, {1899, 12, 31, 0, 0, 0, 0});
    ExpectParts(-1.0 - (1.0 - 1e-10), {1899, 12, 28, 0, 0, 0, 0});
    ExpectParts(-0.25, {1899, 12, 30, 6, 0, 0, 0});
    // The surplus is about 0.17 milliseconds and must round away, leaving 400.
    ExpectParts(EncodeTime(10, 20, 30, 400) + 2e-9, {1899, 12, 30, 10, 20, 30, 400});
}

// The first two values are one day before 1 January of the year 1 and one day after 31 December
// 9999.
TEST(DateTimeDecode, OutOfRangeThrows) {
    const TDateTime cases[] = {-693594.0, 2958466.0, 1e300, std::nan(""),
                               std::numeric_limits<double>::infinity()};
    for (TDateTime dt : cases) {
        SCOPED_TRACE(dt);
        EXPECT_THROW(DecodeDateTime(dt), EConvertError);
    }
}

TEST(DateTimeParts, DateOfTimeOfAndFields) {
    TDateTime dt = EncodeDateTime(2019, 3, 5, 18, 0, 0);
    EXPECT_DOUBLE_EQ(DateOf(dt), EncodeDate(2019, 3, 5));
    EXPECT_DOUBLE_EQ(TimeOf(dt), 0.75);
    // The date part is cut toward zero and the time part is positive, so adding the two for a
    // value before the epoch gives -0.75 here and not -1.25 back.
    EXPECT_DOUBLE_EQ(DateOf(-1.25), -1.0);
    EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
    EXPECT_EQ(YearOf(dt), 2019);
    EXPECT_EQ(MonthOf(dt), 3);
    EXPECT_EQ(DayOf(dt), 5);
}

// A day the target month lacks becomes that month's last day, and the time of day is kept. Across
// the epoch adding a number of days is not enough: 30 November 1899 06:00 is -30.25, and 61 days
// more would give 30.75, which is 29 January 18:00. The right value is 31.25.
TEST(DateTimeIncrement, IncMonthClampsTheDay) {
    struct Case {
        Stamp From;
        int Months;
        Stamp To;
    } cases[] = {
        {{2019, 1, 31, 0, 0, 0, 0}, 1, {2019, 2, 28, 0, 0, 0, 0}},
        {{2020, 1, 31, 0, 0, 0, 0}, 1, {2020, 2, 29, 0, 0, 0, 0}},
        {{2019, 3, 31, 0, 0, 0, 0}, -1, {2019, 2, 28, 0, 0, 0, 0}},
        {{2019, 1, 15, 0, 0, 0, 0}, -1, {2018, 12, 15, 0, 0, 0, 0}},
        {{2019, 12, 31, 0, 0, 0, 0}, 2, {2020, 2, 29, 0, 0, 0, 0}},
        {{2019, 5, 31, 0, 0, 0, 0}, -15, {2018, 2, 28, 0, 0, 0, 0}},
        {{2019, 1, 31, 0, 0, 0, 0}, 12, {2020, 1, 31, 0, 0, 0, 0}},
        {{2019, 1, 31, 0, 0, 0, 0}, -24, {2017, 1, 31, 0, 0, 0, 0}},
        {{2019, 1, 31, 0, 0, 0, 0}, 0, {2019, 1, 31, 0, 0, 0, 0}},
        {{2019, 1, 31, 13, 45, 10, 0}, 1, {2019, 2, 28, 13, 45, 10, 0}},
        {{1899, 10, 31, 6, 0, 0, 0}, 1, {1899, 11, 30, 6, 0, 0, 0}},  // both before the epoch
        {{1899, 11, 30, 6, 0, 0, 0}, 2, {1900, 1, 30, 6, 0, 0, 0}},   // across it
        {{1900, 1, 30, 6, 0, 0, 0}, -2, {1899, 11, 30, 6, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From.Year << "-" << c.From.Month << "-" << c.From.Day
                                        << " + " << c.Months);
        ExpectParts(IncMonth(Encode(c.From), c.Months), c.To);
    }
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2019, 1, 31)), EncodeDate(2019, 2, 28));
    // A result outside the years 1 to 9999 throws and is not clamped.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
}

TEST(DateTimeIncrement, IncDayKeepsTheTimeAcrossTheEpoch) {
    ExpectParts(IncDay(EncodeDateTime(2019, 2, 28, 8, 0, 0)), {2019, 3, 1, 8, 0, 0, 0});
    // The start is 1.5, and subtracting 2 would give -0.5, which reads as noon on 30 December. The
    // expected 29 December at noon is -1.5, so date and time must be handled apart.
    ExpectParts(IncDay(EncodeDateTime(1899, 12, 31, 12, 0, 0), -2), {1899, 12, 29, 12, 0, 0, 0});
    ExpectParts(IncDay(EncodeDateTime(1899, 12, 29, 12, 0, 0), 3), {1900, 1, 1, 12, 0, 0, 0});
}

// "mm" is read by what stands before it: minutes after an hour, otherwise the month, so "mm hh mm"
// gives "03 07 08". "MM" stays the month even after the hour, and "nn" means minutes without such
// a rule. A single letter drops the leading zeros, so 45 milliseconds are "45" with "z" and "045"
// with "zzz". Quoted text is copied without its quotes, and characters that are no pattern letters
// pass through.
TEST(DateTimeFormat, PatternLetters) {
    const TDateTime dt = EncodeDateTime(2019, 3, 5, 7, 8, 9, 45);
    struct Case {
        const char* Pattern;
        const char* Text;
    } cases[] = {
        {"yyyy-MM-dd hh:mm:ss", "2019-03-05 07:08:09"},
        {"yyyy-mm-dd", "2019-03-05"},
        {"hh:mm:ss", "07:08:09"},  // "mm" after the hour means minutes
        {"hh:nn:ss", "07:08:09"},
        {"yyyymmdd", "20190305"},
        {"yyyymm", "201903"},
        {"yyyy-mm-dd hh:mm", "2019-03-05 07:08"},
        {"mm hh mm", "03 07 08"},
        {"hh:MM", "07:03"},  // "MM" is always the month
        {"yy/m/d h:n:s", "19/3/5 7:8:9"},
        {"hh:nn:ss.zzz", "07:08:09.045"},
        {"h:m z", "7:8 45"},
        {"YYYY-MM-DD HH:NN:SS", "2019-03-05 07:08:09"},
        {"yyyy年m月d日", "2019年3月5日"},
        {"'yyyy' yyyy \"hh\"", "yyyy 2019 hh"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pattern);
        EXPECT_EQ(FormatDateTime(c.Pattern, dt), c.Text);
    }
}

// The year is padded to four digits, as in "0100". The last row may simply add date and time
// because its day number is positive; before the epoch the time would have to be subtracted.
TEST(DateTimeFormat, EpochMinimumAndNegativeValues) {
    struct Case {
        TDateTime Value;
        const char* Text;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {MinDateTime, "0100-01-01 00:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {-0.25, "1899-12-30 06:00:00"},
        {EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59), "9999-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(FormatDateTime("yyyy-MM-dd hh:mm:ss", c.Value), c.Text);
    }
}

// Blanks around the text are ignored, month and day may have one digit, and seconds may be left
// out. A time alone gives a fraction of day 0.
TEST(DateTimeParse, AcceptedForms) {
    struct Case {
        const char* Text;
        char Sep;
        TDateTime Value;
    } cases[] = {
        {"2019-03-05", '-', EncodeDate(2019, 3, 5)},
        {"2019-3-5", '-', EncodeDate(2019, 3, 5)},
        {"  2019-03-05 07:08:09\t", '-', EncodeDateTime(2019, 3, 5, 7, 8, 9)},
        {"2019-03-05  07:08", '-', EncodeDateTime(2019, 3, 5, 7, 8, 0)},
        {"07:08:09", '-', EncodeTime(7, 8, 9)},
        {"7:08", '-', EncodeTime(7, 8, 0)},
        {"2019/03/05 23:59:59", '/', EncodeDateTime(2019, 3, 5, 23, 59, 59)},
        {"1899-12-29 06:00:00", '-', -1.25},
        {"0100-01-01", '-', MinDateTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        auto v = TryParseDateTime(c.Text, c.Sep);
        ASSERT_TRUE(v.has_value());
        EXPECT_DOUBLE_EQ(*v, c.Value);
        EXPECT_DOUBLE_EQ(ParseDateTime(c.Text, c.Sep), c.Value);
    }
}

// The strict reader wants a four-digit year, at most two digits for the month, a blank before the
// time and at least hour and minute. No separator is passed here, and the form with slashes is
// refused then.
TEST(DateTimeParse, RejectedTexts) {
    const char* cases[] = {"",
                           "abc",
                           "2019-02-29",
                           "2019-13-01",
                           "2019-03-05 25:00",
                           "2019-03-05 07:60",
                           "2019-03-05 07:08:60",
                           "2019-03-05T07:08",
                           "19-03-05",
                           "2019-03-05 07",
                           "2019-03-05 07:08:09:10",
                           "2019-003-05",
                           "2019/03/05",
                           "20190305",
                           "12:30:61",
                           "2019-03-05x"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TryParseDateTime(text).has_value());
        EXPECT_THROW(ParseDateTime(text), EConvertError);
    }
    try {
        ParseDateTime("2019-02-30");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'2019-02-30' is not a valid date and time");
    }
}

// Every form a user or an imported file types: the fixed forms, other separators, the Chinese
// year-month-day, eight digits, blanks around, stray characters and surplus dashes.
TEST(TolerantDateTimeParse, TypedFormsGiveTheDateAndTheNormalisedText) {
    const TDateTime jan5 = EncodeDate(2019, 1, 5);
    const TDateTime jan5At830 = EncodeDateTime(2019, 1, 5, 8, 30, 0);
    struct Case {
        const char* Text;
        const char* Normalised;
        TDateTime Value;
    } cases[] = {
        {"2019-01-05", "2019-01-05", jan5},
        {"2019-1-5", "2019-1-5", jan5},
        {"2019.1.5", "2019-1-5", jan5},
        {"2019/01/05", "2019-01-05", jan5},
        {" 2019/1/5 ", "2019-1-5", jan5},
        {"2019年1月5日", "2019-1-5", jan5},
        {"2019年01月05日", "2019-01-05", jan5},
        {"20190105", "2019-01-05", jan5},
        {" 20190105\t", "2019-01-05", jan5},
        {"  2019.01.05  ", "2019-01-05", jan5},
        {"2019-01-05-", "2019-01-05", jan5},
        {"2019-01-0-5", "2019-01-05", jan5},
        {"2019-01-05T", "2019-01-05", jan5},
        {"2019-01-05 08:30:00", "2019-01-05 08:30:00", jan5At830},
        {"2019/01/05 08:30:00", "2019-01-05 08:30:00", jan5At830},
        {"2019年1月5日 08:30:00", "2019-1-5 08:30:00", jan5At830},
        {"2019/1/5 8:30", "2019-1-5 8:30", jan5At830},
        {"08:30:00", "08:30:00", EncodeTime(8, 30, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The first two separators become dashes and surplus ones vanish, so "2019-01-0-5" ends as
        // "2019-01-05". Eight digits are cut into 4, 2 and 2. No zeros are added: "2019/1/5" stays
        // "2019-1-5".
        EXPECT_EQ(NormaliseDateText(c.Text), c.Normalised);
        auto v = TryParseTolerantDateTime(c.Text);
        ASSERT_TRUE(v.has_value());
        EXPECT_DOUBLE_EQ(*v, c.Value);
        EXPECT_DOUBLE_EQ(ParseTolerantDateTime(c.Text), c.Value);
    }
}

// The message quotes the normalised text and not what was typed. Letters are dropped first, so
// "yesterday" leaves nothing and is quoted as ''. "20191345" is split before its month 13 is
// refused, and "2019年2月" keeps the dash after the month but has no day. Empty text is an error,
// not day 0.
TEST(TolerantDateTimeParse, NoDateRaisesWithTheNormalisedText) {
    struct Case {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"", "'' is not a valid date and time"},
        {"   ", "'' is not a valid date and time"},
        {"abc", "'' is not a valid date and time"},
        {"abcdefgh", "'' is not a valid date and time"},
        {"yesterday", "'' is not a valid date and time"},
        {"2019.13.45", "'2019-13-45' is not a valid date and time"},
        {"20191345", "'2019-13-45' is not a valid date and time"},
        {"2019-02-30", "'2019-02-30' is not a valid date and time"},
        {"2019年2月", "'2019-2-' is not a valid date and time"},
        {"2019/01/05 25:00", "'2019-01-05 25:00' is not a valid date and time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_FALSE(TryParseTolerantDateTime(c.Text).has_value());
        try {
            ParseTolerantDateTime(c.Text);
            // Records the failure and goes on with the next row, where FAIL would leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

// The bounds are wide because the test depends on the clock of the machine it runs on.
TEST(DateTimeClock, NowIsALocalDateAndTime) {
    TDateTime now = Now();
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    EXPECT_LT(now, EncodeDate(2200, 1, 1));
    TDateTime today = Date();
    // A date without a time has no fraction.
    EXPECT_EQ(today, std::trunc(today));
    // The clock is read again after Date, so a midnight passing in between cannot make today the
    // later of the two.
    EXPECT_LE(today, Now());
}

}  // namespace
}  // namespace rtl
