#include <gtest/gtest.h>

#include <cmath>

#include "rtl/DateTime.h"
#include "workbook/Cell.h"
#include "workbook/CellText.h"
#include "workbook/NumberFormat.h"
#include "workbook/RefShift.h"

namespace workbook {
namespace {

TEST(CellTest, ColumnNamesRoundTrip) {
    struct Case {
        uint32_t Index;
        const char* Name;
    } cases[] = {{0, "A"},    {25, "Z"},    {26, "AA"},    {51, "AZ"},
                 {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (auto& c : cases) {
        EXPECT_EQ(ColumnName(c.Index), c.Name);
        EXPECT_EQ(ColumnIndex(c.Name), c.Index) << c.Name;
    }
    for (const char* bad : {"", "A1", "AAAA", "$A", "-"}) EXPECT_FALSE(ColumnIndex(bad)) << bad;
    EXPECT_EQ(ColumnIndex("ab"), 27u);
}

TEST(CellTest, ParsesCellReferences) {
    EXPECT_EQ(ParseCellRef("B3"), (CellRef{1, 2}));
    EXPECT_EQ(ParseCellRef("$B$3"), (CellRef{1, 2}));
    EXPECT_EQ(ParseCellRef("XFD1048576"), (CellRef{16383, 1048575}));
    for (const char* bad : {"", "B", "3", "B0", "B3x", "1B", "B99999999999"})
        EXPECT_FALSE(ParseCellRef(bad)) << bad;
    EXPECT_EQ(CellRefName(2, 9), "C10");
}

TEST(CellTest, SerialNumbersBecomeDates) {
    struct Case {
        double Serial;
        bool Date1904;
        int Y, M, D;
    } cases[] = {
        {1, false, 1900, 1, 1},      {59, false, 1900, 2, 28}, {61, false, 1900, 3, 1},
        {43496, false, 2019, 1, 31}, {0, true, 1904, 1, 1},    {42034, true, 2019, 1, 31},
    };
    for (auto& c : cases) {
        rtl::TDateTime dt = SerialToDateTime(c.Serial, c.Date1904);
        EXPECT_EQ(dt, rtl::EncodeDate(c.Y, c.M, c.D)) << c.Serial;
        EXPECT_EQ(DateTimeToSerial(dt, c.Date1904), c.Serial) << c.Serial;
    }
    // Below zero there is no date, in neither system.
    for (bool date1904 : {false, true}) {
        EXPECT_TRUE(std::isnan(SerialToDateTime(-1, date1904))) << date1904;
        EXPECT_FALSE(IsShowableDate(SerialToDateTime(-0.5, date1904))) << date1904;
    }
}

TEST(NumberFormatTest, BuiltInDateFormats) {
    for (uint32_t id = 0; id < 200; ++id) {
        bool date = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
                    (id >= 50 && id <= 58);
        EXPECT_EQ(IsBuiltInDateFormat(id), date) << id;
    }
}

TEST(NumberFormatTest, CustomDateFormats) {
    struct Case {
        const char* Code;
        bool Date;
    } cases[] = {
        {"yyyy-mm-dd", true},
        {"yyyy\"年\"m\"月\"d\"日\"", true},
        {"[$-804]yyyy\"年\"m\"月\"", true},
        {"[DBNum1][$-804]m\"月\"d\"日\"", true},
        {"hh:mm:ss", true},
        {"[h]:mm", true},
        {"mm:ss.0", true},
        {"General", false},
        {"0.00", false},
        {"#,##0.00\"元\"", false},
        {"0.00E+00", false},
        {"[Red]#,##0", false},
        {"\"day\" 0", false},
        {"\\d0", false},
        {"0;[Red]yyyy", false},
        {"@", false},
        {"_(* #,##0_)", false},
    };
    for (auto& c : cases) EXPECT_EQ(IsDateFormatCode(c.Code), c.Date) << c.Code;
}

Cell Make(CellType type, double number, std::string text = {}, bool formula = false) {
    Cell c;
    c.Type = type;
    c.Number = number;
    c.Text = std::move(text);
    c.IsFormula = formula;
    return c;
}

TEST(CellTextTest, BatchAndDisplayRules) {
    const double day = rtl::EncodeDate(2019, 1, 31);
    const double stamp = day + rtl::EncodeTime(8, 30, 5);
    struct Case {
        Cell C;
        const char* Batch;
        const char* Display;
    } cases[] = {
        {Cell{}, "", ""},
        {Make(CellType::Text, 0, "张三"), "张三", "张三"},
        {Make(CellType::Bool, 1), "-1", "TRUE"},
        {Make(CellType::Bool, 0), "0", "FALSE"},
        {Make(CellType::Bool, 1, "1", true), "TRUE", "TRUE"},
        {Make(CellType::Bool, 0, "0", true), "FALSE", "FALSE"},
        {Make(CellType::Number, 1234.5), "1234.5", "1234.5"},
        {Make(CellType::Number, 0.1 + 0.2), "0.3", "0.3"},
        {Make(CellType::Number, 1e20), "1E20", "1E20"},
        {Make(CellType::Date, day), "20190131", "2019-01-31"},
        {Make(CellType::Date, stamp), "20190131 08:30:05", "2019-01-31 08:30:05"},
        {Make(CellType::Date, day, "43496", true), "43496", "2019-01-31"},
        {Make(CellType::Error, 0, "#DIV/0!"), "#DIV/0!", "#DIV/0!"},
        {Make(CellType::Text, 0, "x", true), "x", "x"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(BatchCellText(c.C), c.Batch) << c.Display;
        EXPECT_EQ(DisplayText(c.C), c.Display) << c.Batch;
    }
}

// The fixed-width numbers of the readers' date texts.
TEST(CellTextTest, FixedDigits) {
    struct Case {
        std::string_view Text;
        size_t Pos, Len;
        bool Ok;
        int Value;
    };
    const Case cases[] = {
        {"2019-01-31", 0, 4, true, 2019}, {"2019-01-31", 5, 2, true, 1},
        {"2019-01-31", 8, 2, true, 31},   {"2019-01-31", 8, 3, false, 0},
        {"2019-01-31", 3, 2, false, 0},   {"", 0, 0, true, 0},
        {"12", 3, 1, false, 0},           {"12", 1, static_cast<size_t>(-1), false, 0},
        {"0a", 0, 2, false, 0},           {"007", 0, 3, true, 7},
    };
    for (const Case& c : cases) {
        int value = -1;
        EXPECT_EQ(FixedDigits(c.Text, c.Pos, c.Len, value), c.Ok) << c.Text << " " << c.Pos;
        if (c.Ok) EXPECT_EQ(value, c.Value) << c.Text << " " << c.Pos;
    }
}

TEST(RefShiftTest, ReferenceLists) {
    struct Case {
        const char* In;
        uint32_t At, Count;
        const char* Out;
    } cases[] = {
        {"A1", 0, 1, "A2"},
        {"A1", 1, 1, "A1"},
        {"D11:E11", 10, 2, "D13:E13"},
        {"A6:H11", 10, 1, "A6:H12"},  // a range that spans the point grows
        {"A1:B2 D10", 5, 3, "A1:B2 D13"},
        {"$B$7", 5, 1, "$B$8"},
        {"A:A", 0, 1, "A:A"},
    };
    for (auto& c : cases) EXPECT_EQ(ShiftRefList(c.In, c.At, c.Count), c.Out) << c.In;
}

TEST(RefShiftTest, Formulas) {
    struct Case {
        const char* In;
        bool Own;
        const char* Out;
    } cases[] = {
        {"SUM(H6:H10)", true, "SUM(H6:H11)"},
        {"SUM(H6:H10)", false, "SUM(H6:H10)"},
        {"明细!H10+'明细'!$H$12", false, "明细!H11+'明细'!$H$13"},
        {"Other!H10+H10", true, "Other!H10+H11"},
        {"'Other'!A10:B10*2", true, "'Other'!A10:B10*2"},
        {"\"H10\"&H10", true, "\"H10\"&H11"},
        {"LOG10(H10)+1E10", true, "LOG10(H11)+1E10"},
        {"IF(TRUE,A1,B20)", true, "IF(TRUE,A1,B21)"},
    };
    for (auto& c : cases) EXPECT_EQ(ShiftFormula(c.In, 9, 1, "明细", c.Own), c.Out) << c.In;
}

}  // namespace
}  // namespace workbook
