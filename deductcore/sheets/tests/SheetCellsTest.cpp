// The cell rules every sheet shares: trimmed texts, the last row, month texts, exact amounts and
// the share ratio.
#include <gtest/gtest.h>

#include <optional>

#include "deductcore/sheets/f_ZXFJKCSheetCells.h"
#include "deductcore/sheets/tests/SheetFixtures.h"

namespace deductview {
namespace {

using testing::SheetOf;

// The index arguments are column then row, both from zero, so (3, 1) is D2. Reading outside the
// range or from a null sheet gives an empty text and no error.
TEST(SheetCells, TextsAreTrimmedAndBoundedToTheReadRange) {
    auto sheet = SheetOf({{"D2", " \t2024 \r\n"}, {"A1", "首"}});
    // U21 is written straight into the sheet, so the empty result below comes from the reading
    // limit and not from an empty cell.
    sheet.At(20, 20) = "beyond";
    EXPECT_EQ(GetTextFromSheet(&sheet, 3, 1), "2024");
    EXPECT_EQ(SheetText(&sheet, "D2"), "2024");
    EXPECT_EQ(SheetText(&sheet, "A1"), "首");
    EXPECT_EQ(GetTextFromSheet(&sheet, 20, 20), "");
    EXPECT_EQ(GetTextFromSheet(&sheet, -1, 0), "");
    EXPECT_EQ(GetTextFromSheet(nullptr, 3, 1), "");
    // In turn: no name, no row, no column, row zero, a column far out of range and a lower-case
    // letter.
    for (const char* bad : {"", "D", "2", "D0", "ZZZ1", "d2"})
        EXPECT_EQ(SheetText(&sheet, bad), "") << bad;
}

// The result never drops below 2, even for an empty or null sheet, and a cell outside columns A to
// T does not raise it.
TEST(SheetCells, LastRowIsTheHighestFilledFromTwoToTwenty) {
    struct Case {
        testing::TCells Cells;
        int Last;
    };
    const Case cases[] = {
        {{}, 2},
        {{{"A1", "title only"}}, 2},
        {{{"C5", "x"}}, 5},
        {{{"C5", "x"}, {"T9", " "}}, 9},  // a blank cell is not empty before trimming
        {{{"B20", "x"}}, 20},
        {{{"U12", "beyond column T"}}, 2},
    };
    for (const auto& c : cases) {
        auto sheet = SheetOf(c.Cells);
        EXPECT_EQ(GetRowCountFromSheet(&sheet), c.Last);
    }
    EXPECT_EQ(GetRowCountFromSheet(nullptr), 2);
}

// Only the day is appended: a slash in the text stays, and a month of one digit is left alone.
TEST(SheetCells, MonthTextsGetTheFirstDay) {
    EXPECT_EQ(CompleteMonth("2019-05"), "2019-05-01");
    EXPECT_EQ(CompleteMonth("2019/05"), "2019/05-01");
    EXPECT_EQ(CompleteMonth("2019-5"), "2019-5");
    EXPECT_EQ(CompleteMonth("20190501"), "20190501");
    EXPECT_EQ(CompleteMonth(""), "");
}

TEST(SheetCells, AmountsRatiosAndIntegersFromTheirText) {
    EXPECT_EQ(SheetAmount("1234.5678").Raw(), 12345678);
    // In ten-thousandths this is 1000 + 2000 = 3000, an equality that binary floating point would
    // miss.
    EXPECT_EQ(SheetAmount("0.1").Raw() + SheetAmount("0.2").Raw(), SheetAmount("0.3").Raw());
    EXPECT_EQ(SheetAmount("1,000.00").Raw(), 10000000);
    // Unreadable amounts, and ones too large for a double, become zero, whereas a bad ratio or
    // integer gives nullopt.
    EXPECT_EQ(SheetAmount("abc").Raw(), 0);
    EXPECT_EQ(SheetAmount("").Raw(), 0);
    EXPECT_EQ(SheetAmount("1e400").Raw(), 0);

    // Whole numbers only: a fraction is refused, never cut or rounded.
    struct Case {
        const char* Text;
        std::optional<int> Ratio;
    };
    // Texts up to 1 are shares of one, larger ones are percentages: "0.5" and "50" both give 50,
    // and "1" means 100. "0.505" would be 50.5 percent and is refused.
    for (const Case& c : {Case{"0.5", 50},
                          {"50", 50},
                          {"50%", 50},
                          {"1", 100},
                          {"100", 100},
                          {"100%", 100},
                          {"100.0", 100},
                          {"0", 0},
                          {"100.5", std::nullopt},
                          {"100.5%", std::nullopt},
                          {"0.505", std::nullopt},
                          {"abc", std::nullopt},
                          {"%%", std::nullopt}})
        EXPECT_EQ(SheetRatio(c.Text), c.Ratio) << c.Text;

    EXPECT_EQ(SheetInteger("240"), 240);
    EXPECT_EQ(SheetInteger(" 240.00 "), 240);
    EXPECT_EQ(SheetInteger("240.9"), std::nullopt);
    EXPECT_EQ(SheetInteger("x"), std::nullopt);
    // Fourteen digits do not fit into an int, so the text is refused instead of wrapping round.
    EXPECT_EQ(SheetInteger("99999999999999"), std::nullopt);
}

TEST(SheetCells, RowMessagesAreFramedWithTheirDetailNumber) {
    EXPECT_EQ(RowMessage("【明细行%d】的【子女姓名】未填写，请检查", 3),
              "\r\n【明细行3】的【子女姓名】未填写，请检查\r\n");
}

}  // namespace
}  // namespace deductview
