// The shipped template read back through the workbook reader: the layout the sheets read, no
// data of its own, and a filled copy that gives every kind's record.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "deductcore/sheets/f_ZXFJKCKindRows.h"
#include "deductcore/sheets/f_ZXFJKCTemplateLayout.h"
#include "deductcore/sheets/f_ZXFJKCWorkbookSheets.h"
#include "deductcore/sheets/tests/SheetFixtures.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/TempDir.h"
#include "workbook/Cell.h"
#include "workbook/TemplateEditor.h"
#include "xlsreader/BookRead.h"

namespace deductview {
namespace {

using namespace testing;

std::filesystem::path Shipped() {
    return buildpaths::BuildPath(std::string("install/AppModules/UlvKHD/") +
                                  DeductionTemplateFile);
}

// The read is checked with EXPECT because ASSERT needs a function that returns void. A failed read
// is reported with its detail, and the caller still gets the book as far as it was filled.
xlsreader::TMyExcel ReadBack(const std::filesystem::path& file) {
    xlsreader::TMyExcel book;
    std::string detail;
    EXPECT_TRUE(xlsreader::ReadBook(file, file.string(), nullptr, book, detail)) << detail;
    return book;
}

TEST(DeductionTemplate, OpensWithTheLayoutTheSheetsRead) {
    const auto book = ReadBack(Shipped());
    const auto& layout = DeductionTemplateLayout();
    // This stops the test on a mismatch, as the loop below uses one index for the layout, the
    // sheet names and the sheets.
    ASSERT_EQ(book.SheetCount, int32_t(layout.size()));
    ASSERT_GE(book.SheetCount, TemplateSheetCount);
    EXPECT_EQ(book.SheetNames[1], FrontPageSheet);
    for (size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(book.SheetNames[i], layout[i].Name);
        for (const auto& heading : layout[i].Headings)
            EXPECT_EQ(SheetText(&book.Sheets[i], heading.Cell), heading.Text)
                << layout[i].Name << heading.Cell;
    }
    const auto* front = &book.Sheets[1];
    // A value left in one of these input cells would be imported as part of each taxpayer's copy.
    for (const char* cell : {FrontYearCell, FrontKindCell, FrontNumberCell, FrontSpouseCell,
                             FrontSpouseKindCell, FrontSpouseNameCell, FrontSpouseNumberCell})
        EXPECT_EQ(SheetText(front, cell), "") << cell;
    // The headings are no data of any kind.
    EXPECT_FALSE(HasZNJYData(book.Sheets[2]));
    EXPECT_FALSE(HasJXJYData(book.Sheets[3]));
    EXPECT_FALSE(HasZFDKData(book.Sheets[4]));
    EXPECT_FALSE(HasZFZJData(book.Sheets[5]));
    EXPECT_FALSE(HasSYLRData(book.Sheets[6]));
    EXPECT_FALSE(HasDBYLData(book.Sheets[7]));
}

class FilledTemplate : public ::testing::Test {
protected:
    TPersonEnv Env;
    TFixtureLookups Lookups;
    TFixtureRecords Records;
    TRecordingRun Run;
    // Declared last because it is constructed from Lookups and Records, and members are
    // initialised in order of declaration.
    TZXFJKCWorkbookSheets Sheets{Lookups, Records};
};

TEST_F(FilledTemplate, GivesEveryKindsRecord) {
    winapi::TRemoveGuard folder(winapi::NewTempFolder());
    const auto file = folder.Path() / "张三.xls";
    {
        // The template is only the source here. SaveAs writes to the temporary folder under a
        // non-ASCII name, so that path is exercised too.
        workbook::TemplateEditor editor(Shipped());
        auto fill = [&](size_t sheet, const TCells& cells) {
            for (const auto& [cell, text] : cells) {
                const auto ref = workbook::ParseCellRef(cell);
                // ASSERT leaves only the lambda, so a bad cell name ends this sheet's filling
                // before ref is dereferenced, and the later sheets are still filled.
                ASSERT_TRUE(ref) << cell;
                editor.SetText(sheet, ref->Col, ref->Row, text);
            }
        };
        fill(1, FrontPage());
        fill(2, ChildBase);
        fill(3, EducationBase);
        fill(4, LoanBase);
        fill(5, RentBase);
        fill(6, ElderBase);
        fill(7, IllnessBase);
        editor.SaveAs(file);
    }
    // Rent comes after the loan in the template, so both are taken.
    Sheets.ProcessSingleMemoryExcel(ReadBack(file), Run);
    EXPECT_TRUE(Run.Failed.empty()) << (Run.Failed.empty() ? "" : Run.Failed[0].second);
    EXPECT_EQ(Run.Outcomes().SuccessCount, 1);
    // Six kind sheets give six records, while the success above is counted once for the workbook.
    EXPECT_EQ(Run.Accepted.size(), 6u);

    // The template as shipped, with only its front page filled, has no data.
    TRecordingRun empty;
    // The front page is replaced in memory, so the kind sheets keep nothing but their headings.
    // With a valid taxpayer the walk is reached, and the outcome is no data instead of a front
    // page failure.
    auto book = ReadBack(Shipped());
    book.Sheets[1] = SheetOf(FrontPage());
    Sheets.ProcessSingleMemoryExcel(book, empty);
    EXPECT_EQ(empty.Outcomes().NoDataCount, 1);
}

}  // namespace
}  // namespace deductview
