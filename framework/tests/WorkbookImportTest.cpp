/*
 * GoogleTest cases that drive the workbook import helpers against in-memory fakes, so no real file
 * is opened. A fake sheet holds rows of text, a fake book or text service hands that sheet out,
 * and a shared recorder notes opens and closes so their order can be checked. The tests climb from
 * opening a file, through finding the heading row by its captions and walking the data rows with
 * progress and cancel, to turning rows into records and a text report. Rows are counted from 0 in
 * the code, while the report's labels count from 1.
 */
#include "framework/f_WorkbookImport.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace framework {
namespace {

// A sheet of texts, row by row; rows past the last are empty. Counts the cells read.
class TFakeSheet : public rtl::TInterfacedObject<svclib::IExcelSheet> {
public:
    // The more flag comes back unchanged from HasMoreRows and is unrelated to the number of rows,
    // so a one-row sheet can pose as one cut off by a row limit.
    explicit TFakeSheet(std::vector<std::vector<std::string>> rows, bool more = false)
        : FRows(std::move(rows)), FMore(more) {}
    std::string GetName() override { return "Sheet1"; }
    // Rows may differ in length and the longest decides: rows of 1, 0, 2, 2 and 1 cells give 2
    // columns. GetCellText fills the gap in shorter rows with empty text.
    int32_t GetColCount() override {
        size_t cols = 0;
        for (const auto& row : FRows) cols = std::max(cols, row.size());
        return static_cast<int32_t>(cols);
    }
    int32_t GetRowCount() override { return static_cast<int32_t>(FRows.size()); }
    std::string GetCellText(int32_t col, int32_t row) override {
        // Counted before the range check, so a read outside the sheet shows up in CellsRead as
        // well.
        ++CellsRead;
        // The row has to be checked before the cast to size_t, because a negative row would turn
        // into a huge index into FRows.
        if (row < 0 || row >= GetRowCount() || col < 0) return {};
        const auto& cells = FRows[size_t(row)];
        return size_t(col) < cells.size() ? cells[size_t(col)] : std::string();
    }
    rtl::Ref<svclib::IExcelCell> GetCell(int32_t, int32_t) override { return {}; }
    // A row of blanks is as empty as one without cells, so {" ", ""} counts as empty, and so does
    // a row outside the sheet.
    bool IsRowEmpty(int32_t row) override {
        if (row < 0 || row >= GetRowCount()) return true;
        for (const auto& text : FRows[size_t(row)])
            if (!rtl::Trim(text).empty()) return false;
        return true;
    }
    bool HasMoreRows() override { return FMore; }
    // Writes are dropped and structural edits answer false, so the rows given to the constructor
    // stay as they were.
    void WriteNumber(int32_t, int32_t, double) override {}
    void WriteText(int32_t, int32_t, std::string_view) override {}
    double GetAsFloat(int32_t, int32_t) override { return 0; }
    void WriteInteger(int32_t, int32_t, int64_t) override {}
    bool InsertRows(int32_t, int32_t) override { return false; }
    bool MergeCells(int32_t, int32_t, int32_t, int32_t) override { return false; }

    // IsRowEmpty looks into FRows directly and is not counted, so a test can demand zero cell
    // reads even when rows were checked for emptiness.
    int32_t CellsRead = 0;

private:
    std::vector<std::vector<std::string>> FRows;
    bool FMore;
};

// A workbook with one sheet or none. Built with a null sheet it reports a count of 0 and hands out
// null, which stands for a file that opens but holds no sheet.
class TFakeBook : public rtl::TInterfacedObject<svclib::IExcelWorkbook> {
public:
    explicit TFakeBook(rtl::Ref<svclib::IExcelSheet> sheet) : FSheet(std::move(sheet)) {}
    int32_t GetSheetCount() override { return FSheet ? 1 : 0; }
    rtl::Ref<svclib::IExcelSheet> GetSheet(int32_t i) override { return i == 0 ? FSheet : nullptr; }
    rtl::Ref<svclib::IExcelSheet> GetFirstSheet() override { return FSheet; }
    bool SelectSheet(int32_t i) override { return i == 0 && FSheet; }
    rtl::Ref<svclib::IExcelSheet> GetActiveSheet() override { return FSheet; }
    void AutoFitColumn(int32_t) override {}

private:
    rtl::Ref<svclib::IExcelSheet> FSheet;
};

// What the fake services share: opens that answer as told, every call recorded.
struct TRecordedOpens {
    bool Opens = true;
    std::string LastError;
    std::vector<std::string> Calls;

    // The call is noted before the answer is given, so a refused open is recorded too. A negative
    // limit marks the plain Open: "in.xlsx" alone gives "Open in.xlsx", with 101 it gives
    // "OpenRows in.xlsx 101".
    bool Opened(std::string_view name, int32_t limit = -1) {
        Calls.push_back((limit < 0 ? "Open " : "OpenRows ") + std::string(name) +
                        (limit < 0 ? "" : " " + std::to_string(limit)));
        return Opens;
    }
};

// An excel service whose open answers as told, recording the calls.
class TFakeExcel : public rtl::TInterfacedObject<svclib::IExcelService>, public TRecordedOpens {
public:
    rtl::Ref<svclib::IExcelWorkbook> GetWorkbook() override { return Book; }
    std::string GetLastError() override { return LastError; }
    // Only the call is recorded. Book stays set, so whether a file was let go has to be read from
    // Calls.
    void Close() override { Calls.push_back("Close"); }
    bool Open(std::string_view name) override { return Opened(name); }
    bool OpenRows(std::string_view name, int32_t limit) override { return Opened(name, limit); }
    bool SaveToFile(std::string_view) override { return false; }
    rtl::Ref<svclib::IExcelSheet> GetCells() override {
        return Book ? Book->GetActiveSheet() : nullptr;
    }
    std::string GetSavedFileName() override { return {}; }

    rtl::Ref<svclib::IExcelWorkbook> Book;
};

// Records positions; cancels once the position reaches CancelAt.
class TRecordingProgress : public TDefaultProgressView {
public:
    void SetPosition(int32_t pos) override {
        Positions.push_back(pos);
        FPos = pos;
    }
    // A negative CancelAt never cancels. With 3, positions 1 and 2 go on and 3 cancels. FPos
    // survives from one walk to the next when a test reuses the object.
    bool GetCancelled() override { return CancelAt >= 0 && FPos >= CancelAt; }

    std::vector<int32_t> Positions;
    int32_t CancelAt = -1;

private:
    int32_t FPos = 0;
};

// The position in this array is the column the template layout demands, so index 2 must be found
// in column 2. The asterisks are part of the compared text.
constexpr std::array<std::string_view, 3> Captions = {"姓名", "*证照类型", "*证照号码"};

// --- the workbook

// A text service whose open answers as told, recording the calls.
class TFakeText : public rtl::TInterfacedObject<svclib::ITextService>, public TRecordedOpens {
public:
    std::string GetLastError() override { return LastError; }
    rtl::Ref<svclib::IExcelSheet> GetTable() override { return Table; }
    bool Open(std::string_view name) override { return Opened(name); }
    bool OpenRows(std::string_view name, int32_t limit) override { return Opened(name, limit); }
    bool Save(std::string_view) override { return false; }
    void Close() override { Calls.push_back("Close"); }

    rtl::Ref<svclib::IExcelSheet> Table;
};

// Every open is bounded, whatever the caller asks: a bound outside 1 .. MaxImportRows is the
// import bound, and a sheet with rows beyond it is refused and let go at once.
TEST(ImportWorkbook, EveryOpenIsBoundedAndALongerFileIsRefused) {
    using Calls = std::vector<std::string>;
    // Limit is the bound plus one, the number of rows the reader is asked for: a bound of 100 must
    // give 101, while -5 falls back to the import bound and gives 100001.
    struct Case {
        const char* Name;
        int32_t Asked;  // 0: the default
        bool More;
        const char* Limit;
    } cases[] = {
        {"default", 0, false, "100001"},
        {"narrower", 100, false, "101"},
        {"wider than the import bound", MaxImportRows + 1, false, "100001"},
        {"negative", -5, false, "100001"},
        {"longer file", 0, true, "100001"},
        {"longer than a narrow bound", 100, true, "101"},
    };
    for (const auto& c : cases) {
        for (bool text : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (text ? " (text)" : " (workbook)"));
            // The same sheet serves the workbook and the text service, so both are held to the
            // same expectations. Fakes are built afresh for each case, which leaves Calls empty at
            // the start.
            auto sheet = rtl::MakeRef<TFakeSheet>(std::vector<std::vector<std::string>>{{"a"}},
                                                  c.More);
            auto excel = rtl::MakeRef<TFakeExcel>();
            excel->Book = rtl::MakeRef<TFakeBook>(sheet);
            auto table = rtl::MakeRef<TFakeText>();
            table->Table = sheet;
            // Bound to the fake's list and declared outside the inner block, so it can still be
            // read after the importer is destroyed.
            const Calls& calls = text ? table->Calls : excel->Calls;
            {
                // The type of the reference picks the constructor, for a text service or an excel
                // service. The surrounding block ends the importer's life before the last check.
                auto book = text ? std::make_unique<TImportWorkbook>(table)
                                 : std::make_unique<TImportWorkbook>(excel);
                // An Asked of 0 is not passed on but selects the call without a bound, which tests
                // the default argument.
                const bool opened =
                    c.Asked == 0 ? book->Open("in.xlsx") : book->Open("in.xlsx", c.Asked);
                const std::string open = std::string("OpenRows in.xlsx ") + c.Limit;
                EXPECT_EQ(opened, !c.More);
                EXPECT_EQ(book->TooManyRows(), c.More);
                if (c.More) {
                    EXPECT_EQ(book->Sheet(), nullptr);
                    // The message names the bound and not the limit given to the reader, hence the
                    // minus one: "101" becomes 100.
                    EXPECT_EQ(book->Error(),
                              rtl::Format(WorkbookTooLongText, {std::stoi(c.Limit) - 1}));
                    // The first Close comes before the open and releases whatever was held; the
                    // second must follow the refusal at once, while the importer is still alive.
                    EXPECT_EQ(calls, (Calls{"Close", open, "Close"}));
                } else {
                    EXPECT_EQ(book->Sheet(), sheet.Get());
                    EXPECT_EQ(book->Reason(), "");
                    EXPECT_EQ(calls, (Calls{"Close", open}));
                }
            }
            // For a file that was opened, the list ended with the open inside the block, so this
            // Close can only come from the importer's destructor.
            EXPECT_EQ(calls.back(), "Close");
        }
    }
}

// Reason stays empty when the reader gives no text, while Error falls back: to the shared text, or
// to the caller's own when one is passed. Once the reader has a text, that one wins.
TEST(ImportWorkbook, FailedOpenGivesTheReadersTextElseTheSharedOne) {
    auto excel = rtl::MakeRef<TFakeExcel>();
    excel->Opens = false;
    TImportWorkbook book(excel);
    EXPECT_FALSE(book.Open("bad.xls", MaxImportRows));
    EXPECT_EQ(book.Sheet(), nullptr);
    EXPECT_FALSE(book.TooManyRows());
    EXPECT_EQ(book.Reason(), "");
    EXPECT_EQ(book.Error(), WorkbookReadFailedText);
    EXPECT_EQ(book.Error("读取导入文件出错。"), "读取导入文件出错。");
    // Set before the second Open on the same importer, which also shows that a failed open does
    // not prevent another try.
    excel->LastError = "文件已损坏。";
    EXPECT_FALSE(book.Open("bad.xls"));
    EXPECT_EQ(book.Error(), "文件已损坏。");
}

// A successful Open does not promise a sheet, so callers have to test Sheet() for null even after
// true.
TEST(ImportWorkbook, ReadFileWithoutASheetLeavesTheSheetNil) {
    auto excel = rtl::MakeRef<TFakeExcel>();
    excel->Book = rtl::MakeRef<TFakeBook>(nullptr);
    TImportWorkbook book(excel);
    EXPECT_TRUE(book.Open("empty.xlsx"));
    EXPECT_EQ(book.Sheet(), nullptr);
    EXPECT_FALSE(book.TooManyRows());
}

// The typed empty references choose between the two constructors. Failing there means an importer
// without a service never exists.
TEST(ImportWorkbook, NoServiceIsRefusedAtOnce) {
    EXPECT_THROW(TImportWorkbook(rtl::Ref<svclib::IExcelService>()), std::exception);
    EXPECT_THROW(TImportWorkbook(rtl::Ref<svclib::ITextService>()), std::exception);
}

// --- the captions

TEST(CaptionMap, TemplateLayoutNeedsEveryCaptionInItsColumn) {
    struct Case {
        const char* name;
        std::vector<std::string> heading;
        bool matches;
    };
    const Case cases[] = {
        {"exact", {"姓名", "*证照类型", "*证照号码"}, true},
        {"extra columns after", {"姓名", "*证照类型", "*证照号码", "备注"}, true},
        {"swapped", {"*证照类型", "姓名", "*证照号码"}, false},
        {"one missing", {"姓名", "*证照类型"}, false},
        {"blank around", {"姓名 ", "*证照类型", "*证照号码"}, false},
        {"no heading", {}, false},
    };
    for (const Case& c : cases) {
        TFakeSheet sheet({c.heading, {"张三", "居民身份证", "110101199003074514"}});
        // A new map for each case, so a heading row found in one case cannot leak into the next.
        TCaptionMap map(Captions);
        // The template match is exact and by position: "姓名 " with a trailing blank fails, and so
        // do swapped captions, but extra columns to the right are allowed. A failed match leaves
        // the heading row and the columns at -1.
        EXPECT_EQ(map.MatchAt(sheet, 0), c.matches) << c.name;
        EXPECT_EQ(map.HeadingRow(), c.matches ? 0 : -1) << c.name;
        EXPECT_EQ(map.Column(2), c.matches ? 2 : -1) << c.name;
    }
}

// Looser than the template match: it is enough that a cell contains a caption, so " 证照号码（必填） "
// matches "证照号码" despite the blanks and the added note.
TEST(CaptionMap, HeadingRowOfAUsersLayoutContainsACaption) {
    const std::array<std::string_view, 2> captions = {"证照号码", ""};
    TCaptionMap map(captions);
    TFakeSheet sheet({{"人员信息表"}, {"序号", " 证照号码（必填） "}, {"", ""}});
    EXPECT_FALSE(map.IsHeadingRow(sheet, 0));
    EXPECT_TRUE(map.IsHeadingRow(sheet, 1));
    // The empty caption matches nothing, not every cell.
    EXPECT_FALSE(map.IsHeadingRow(sheet, 2));
}

// --- the walk

TEST(WalkRows, ReadsTheColumnsOfEachDataRowWithProgress) {
    TFakeSheet sheet({{"姓名", "证照号码"},
                      {"张三", "110101199003074514"},
                      {" ", ""},
                      {"李四", "110101198512120029"}});
    TRecordingProgress progress;
    // The cells handed on follow this list and not the sheet: column 1 first, then an empty text
    // for the missing column -1, then column 0. Row 1 thus arrives as number, "", name.
    const std::array<int32_t, 3> columns = {1, -1, 0};
    std::vector<std::pair<int32_t, std::vector<std::string>>> seen;
    const std::string* buffer = nullptr;
    bool sameBuffer = true;
    const TWalkEnd end = WalkRows(sheet, progress, TRowWalk{}, columns,
                                  [&](int32_t row, const std::vector<std::string>& cells) {
                                      // The row's cells are expected in one reused buffer, so a
                                      // handler that wants to keep them must copy them, as
                                      // emplace_back does here. A kept reference would show the
                                      // next row's texts.
                                      if (buffer && buffer != cells.data()) sameBuffer = false;
                                      buffer = cells.data();
                                      seen.emplace_back(row, cells);
                                  });
    EXPECT_EQ(end, TWalkEnd::Done);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<int32_t, std::vector<std::string>>{
                           1, {"110101199003074514", "", "张三"}}));
    EXPECT_EQ(seen[1].first, 3);
    EXPECT_EQ(seen[1].second[2], "李四");
    EXPECT_TRUE(sameBuffer);
    // Every row, the empty one included, moves the progress.
    EXPECT_EQ(progress.Positions, (std::vector<int32_t>{1, 2, 3}));
}

TEST(WalkRows, EmptyRowsAreHandedOnWhenNotSkipped) {
    TFakeSheet sheet({{"h"}, {""}, {"x"}});
    TRecordingProgress progress;
    TRowWalk walk;
    // Row 1 holds only an empty text and is still handed on, so a handler used this way must cope
    // with blank cells.
    walk.SkipEmpty = false;
    // Shifts the reported positions and not the rows: row 1 is reported as 2 and row 2 as 3.
    walk.PositionBase = 1;
    const std::array<int32_t, 1> columns = {0};
    std::vector<int32_t> rows;
    WalkRows(sheet, progress, walk, columns,
             [&](int32_t row, const std::vector<std::string>&) { rows.push_back(row); });
    EXPECT_EQ(rows, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(progress.Positions, (std::vector<int32_t>{2, 3}));
}

TEST(WalkRows, TitleBlockUpToTheHeadingIsNotData) {
    const std::array<std::string_view, 1> captions = {"证照号码"};
    TCaptionMap map(captions);
    // Row 0 is a title, row 1 is empty and row 2 holds the caption, so data begins at row 3. The
    // last row has a single cell and still counts as data.
    TFakeSheet sheet({{"2026年12月 人员"}, {}, {"姓名", "证照号码"}, {"张三", "110"}, {"李四"}});
    TRecordingProgress progress;
    TRowWalk walk;
    // The search has to start at the very first row, because the title block may have any height,
    // even none.
    walk.FirstRow = 0;
    walk.SeekHeading = &map;
    const std::array<int32_t, 1> columns = {0};
    std::vector<std::string> names;
    WalkRows(sheet, progress, walk, columns,
             [&](int32_t, const std::vector<std::string>& cells) { names.push_back(cells[0]); });
    EXPECT_EQ(names, (std::vector<std::string>{"张三", "李四"}));

    // Without a heading row nothing is data.
    TFakeSheet noHeading({{"张三", "110"}, {"李四", "120"}});
    // The same walk and map are used again after a successful search, so the heading found in the
    // first sheet must not carry over to this one.
    names.clear();
    WalkRows(noHeading, progress, walk, columns,
             [&](int32_t, const std::vector<std::string>& cells) { names.push_back(cells[0]); });
    EXPECT_TRUE(names.empty());
}

TEST(WalkRows, CancelStopsBeforeTheRowIsRead) {
    TFakeSheet sheet({{"h"}, {"1"}, {"2"}, {"3"}, {"4"}});
    TRecordingProgress progress;
    // The position moves first and cancel is asked next: at row 3 the position becomes 3, the walk
    // ends and "3" is never handed on, though 3 stays the last recorded position.
    progress.CancelAt = 3;
    const std::array<int32_t, 1> columns = {0};
    std::vector<std::string> read;
    const TWalkEnd end =
        WalkRows(sheet, progress, TRowWalk{}, columns,
                 [&](int32_t, const std::vector<std::string>& cells) { read.push_back(cells[0]); });
    EXPECT_EQ(end, TWalkEnd::Cancelled);
    EXPECT_EQ(read, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(progress.Positions.back(), 3);
}

TEST(WalkRows, HeadingOnlyAndEmptySheetsWalkNothing) {
    TRecordingProgress progress;
    const std::array<int32_t, 1> columns = {0};
    // One sheet has no rows and the other only a heading. Both must end as Done without reading a
    // cell, and as they share the progress object, the check after the loop covers both.
    for (auto rows :
         {std::vector<std::vector<std::string>>{}, std::vector<std::vector<std::string>>{{"h"}}}) {
        TFakeSheet sheet(rows);
        int32_t calls = 0;
        EXPECT_EQ(WalkRows(sheet, progress, TRowWalk{}, columns,
                           [&](int32_t, const std::vector<std::string>&) { ++calls; }),
                  TWalkEnd::Done);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(sheet.CellsRead, 0);
    }
    EXPECT_TRUE(progress.Positions.empty());
}

TEST(WalkRowList, ReadsTheListedRowsInTheirOrderAndStopsOnCancel) {
    TFakeSheet sheet({{"h"}, {"1"}, {""}, {"3"}, {"4"}});
    TRecordingProgress progress;
    // The list is out of order on purpose and includes the empty row 2, which is handed on and not
    // skipped. Positions count places in the list, so row 3 is reported as 1.
    const std::array<int32_t, 3> rows = {3, 2, 1};
    const std::array<int32_t, 1> columns = {0};
    std::vector<std::pair<int32_t, std::string>> seen;
    EXPECT_EQ(WalkRowList(sheet, progress, rows, 1, columns,
                          [&](int32_t row, const std::vector<std::string>& cells) {
                              seen.emplace_back(row, cells[0]);
                          }),
              TWalkEnd::Done);
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, std::string>>{{3, "3"}, {2, ""}, {1, "1"}}));
    EXPECT_EQ(progress.Positions, (std::vector<int32_t>{1, 2, 3}));

    // The progress object still holds position 3 from the first walk. Asking for cancel before
    // setting the new position would therefore stop with nothing seen; set first, position 1
    // passes and 2 cancels, leaving one row.
    progress.CancelAt = 2;
    seen.clear();
    EXPECT_EQ(WalkRowList(sheet, progress, rows, 1, columns,
                          [&](int32_t row, const std::vector<std::string>& cells) {
                              seen.emplace_back(row, cells[0]);
                          }),
              TWalkEnd::Cancelled);
    EXPECT_EQ(seen.size(), 1u);
}

// --- rows into records and the report

// Takes digits; refuses other texts, skips "-" and refuses an odd number only when taking it.
struct TNumberImport {
    // The skip mark is tested before the digits, as "-" would otherwise be refused. The digit
    // check in turn keeps std::stoi from getting text that is no number.
    TParsed<int> ParseRow(const std::vector<std::string>& cells) {
        const std::string text = rtl::Trim(cells[0]);
        if (text == "-") return TParsed<int>::Skip();
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return TParsed<int>::Refuse("【数量】必须是数字。");
        return TParsed<int>::Accept(std::stoi(text));
    }
    // The importer itself raises Accepted, so a value turned down at this late stage must return
    // before the count. It writes its reason into the report directly, without a row label.
    void Accept(int32_t, int value, TImportReport& report) {
        if (value % 2 != 0) {
            report.Refuse("", "单数不能导入。");
            return;
        }
        Taken.push_back(value);
        ++report.Accepted;
    }
    // Called for rows that ParseRow refused, not for values that Accept turned down.
    void Refused(int32_t row, const TParsed<int>&) { RefusedRows.push_back(row); }

    std::vector<int> Taken;
    std::vector<int32_t> RefusedRows;
};

TEST(ImportRows, SortsRowsIntoRecordsAndReasons) {
    // Rows 1 to 6 run through the outcomes: 4 is taken, x refused in parsing, "-" skipped, the
    // blank row passed over, 3 refused when taken, and 10 taken.
    TFakeSheet sheet({{"数量"}, {"4"}, {"x"}, {"-"}, {""}, {"3"}, {"10"}});
    TRecordingProgress progress;
    TImportReport report(TImportReport::TLineStyle::Inline);
    TNumberImport import;
    const std::array<int32_t, 1> columns = {0};
    EXPECT_EQ(ImportRows(sheet, progress, TImportRows{}, columns, report, import), TWalkEnd::Done);
    EXPECT_EQ(import.Taken, (std::vector<int>{4, 10}));
    EXPECT_EQ(import.RefusedRows, (std::vector<int32_t>{2}));
    EXPECT_EQ(report.Read, 5);  // the empty row is not read, the skipped one is
    EXPECT_EQ(report.Accepted, 2);
    // The label shows the row as a user counts it, so row 2 becomes 行:3. The odd number was
    // refused with an empty label, so its line carries only the reason.
    EXPECT_EQ(report.Lines(), "\r\n行:3 【数量】必须是数字。\r\n\r\n单数不能导入。\r\n");
}

// Keeps the row numbers it is asked about.
struct TRowNumberImport {
    // Takes the row number before the cells, a second form ImportRows accepts. This importer also
    // has no Refused method, so that hook has to remain optional.
    TParsed<int32_t> ParseRow(int32_t row, const std::vector<std::string>&) {
        return row == 2 ? TParsed<int32_t>::Refuse("第二行") : TParsed<int32_t>::Accept(row);
    }
    void Accept(int32_t, int32_t row, TImportReport& report) {
        Rows.push_back(row);
        ++report.Accepted;
    }
    std::vector<int32_t> Rows;
};

TEST(ImportRows, ParseRowMayTakeTheRow) {
    TFakeSheet sheet({{"h"}, {"a"}, {"b"}, {"c"}});
    TRecordingProgress progress;
    TImportReport report(TImportReport::TLineStyle::Inline);
    TRowNumberImport import;
    const std::array<int32_t, 1> columns = {0};
    ImportRows(sheet, progress, TImportRows{}, columns, report, import);
    EXPECT_EQ(import.Rows, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(report.Lines(), "\r\n行:3 第二行\r\n");
}

TEST(ImportRows, UnlabelledBlockLines) {
    TFakeSheet sheet({{"数量"}, {"x"}});
    TRecordingProgress progress;
    TImportReport report(TImportReport::TLineStyle::Block);
    TNumberImport import;
    TImportRows how;
    // Drops the label but not its line: in block style the reason still comes after the line break
    // that would have closed the label.
    how.RowLabels = false;
    const std::array<int32_t, 1> columns = {0};
    ImportRows(sheet, progress, how, columns, report, import);
    EXPECT_EQ(report.Lines(), "\r\n\r\n【数量】必须是数字。\r\n\r\n");
}

TEST(ImportReport, LinesAndTheCountsBanner) {
    const std::string rule(ReportRule);
    const std::string counts =
        rule + "\r\n共读取[3]条信息，其中[1]条信息正确，可以导入。\r\n" + rule + "\r\n";
    const std::string heading = rule + "\r\n导入信息\r\n" + rule + "\r\n";
    EXPECT_EQ(TImportReport::CountsBanner(3, 1), counts);

    TImportReport block(TImportReport::TLineStyle::Block);
    EXPECT_TRUE(block.Empty());
    block.Refuse(RowLabel(1), "【证照号码】项为空，无法导入，请检查。");
    // Added text goes in exactly as given, without the line breaks that Refuse puts around a label
    // and a reason.
    block.Add("\r\n附加\r\n");
    const std::string lines =
        "\r\n行:2 \r\n【证照号码】项为空，无法导入，请检查。\r\n\r\n\r\n附加\r\n";
    EXPECT_EQ(block.Lines(), lines);
    // The counts come from the arguments and not from the report, which here has no accepted rows.
    // Both orders keep the heading before the lines and one more line break after them.
    EXPECT_EQ(block.CountsThenLines(3, 1), counts + heading + lines + "\r\n");
    EXPECT_EQ(block.LinesThenCounts(3, 1), heading + lines + "\r\n" + counts);

    TImportReport empty(TImportReport::TLineStyle::Inline);
    // Even without lines the heading and the closing line break are written, so the layout is the
    // same for an empty import.
    EXPECT_EQ(empty.CountsThenLines(0, 0), TImportReport::CountsBanner(0, 0) + heading + "\r\n");
}

}  // namespace
}  // namespace framework
