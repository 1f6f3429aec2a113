#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "excel/IExcelService.h"
#include "excel/IExcelSheet.h"
#include "excel/ITextService.h"
#include "framework/f_MessagePump.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// What every workbook import shares: the workbook opened and closed around the import, the
// heading row found by its captions, the walk over the data rows with progress and cancel, and
// the report of accepted and refused rows. An import itself gives its captions and a ParseRow
// that makes a row's cells into a record or the reason the row is refused.
namespace framework {

struct IErrorInfo;

// More rows than any company declares in a month; a larger sheet is refused before the import
// reads a row of it.
inline constexpr int32_t MaxImportRows = 100000;
// A workbook the reader refused without a text of its own.
inline constexpr const char* WorkbookReadFailedText = "读取文件出错。";
// A sheet with more data rows than the import's bound (its "%d").
inline constexpr const char* WorkbookTooLongText = "导入文件超过[%d]行，请分批导入。";
// The user stopped the walk on the progress view.
inline constexpr const char* ImportCancelledText = "用户取消操作。";

// The workbook (or text table) of one import, held open by its service while the object lives
// and closed on every way out. Every import opens its file here, so every import is bounded: the
// service reads the heading and at most MaxImportRows rows below it (it allocates no more), and a
// file holding more is refused before the import sees a row. The service is closed before the
// open, as another user may have left a file in it.
class TImportWorkbook {
public:
    // Throws rtl::Exception when `excel` (or `text`) is nil.
    explicit TImportWorkbook(rtl::Ref<svclib::IExcelService> excel);
    explicit TImportWorkbook(rtl::Ref<svclib::ITextService> text);
    ~TImportWorkbook();
    TImportWorkbook(const TImportWorkbook&) = delete;
    TImportWorkbook& operator=(const TImportWorkbook&) = delete;

    // Opens the file with its first sheet selected, reading the heading and at most `maxDataRows`
    // rows below it (a bound outside 1 .. MaxImportRows is MaxImportRows). False when the file
    // cannot be read, and when it holds more rows than the bound (TooManyRows; Reason() is then
    // WorkbookTooLongText of the bound). A file read whose first sheet cannot be had leaves
    // Sheet() nil.
    bool Open(std::string_view fileName, int32_t maxDataRows = MaxImportRows);
    // The reader's own text of the failed open (or the too-long text); empty when it gave none.
    const std::string& Reason() const { return FReason; }
    // The reader's text, else `fallback`.
    std::string Error(std::string_view fallback = WorkbookReadFailedText) const;
    // The first sheet; nil before a successful open (or when it cannot be had).
    svclib::IExcelSheet* Sheet() const { return FSheet.Get(); }
    // The last open was refused because the file holds rows beyond its bound.
    bool TooManyRows() const { return FTooLong; }

private:
    rtl::Ref<svclib::IExcelService> FExcel;
    rtl::Ref<svclib::ITextService> FText;
    rtl::Ref<svclib::IExcelSheet> FSheet;
    std::string FReason;
    bool FTooLong = false;
};

// The heading captions of an import and the column each stands in on the heading row.
class TCaptionMap {
public:
    // The captions' texts are borrowed: they must outlive the map.
    explicit TCaptionMap(std::span<const std::string_view> captions);

    // The template's layout: row `row` holds caption i in column i, text for text. On success
    // the heading row is `row` and caption i's column is i.
    bool MatchAt(svclib::IExcelSheet& sheet, int32_t row);
    // A layout of the user's own: whether some trimmed cell of `row` contains one of the
    // (non-empty) captions, the row then being a heading row.
    bool IsHeadingRow(svclib::IExcelSheet& sheet, int32_t row) const;

    size_t Size() const { return FCaptions.size(); }
    std::string_view Caption(size_t i) const { return FCaptions[i]; }
    // The column of caption i; -1 while not matched.
    int32_t Column(size_t i) const { return FColumns[i]; }
    // Every caption's column in caption order: the columns a walk reads.
    std::span<const int32_t> Columns() const { return FColumns; }
    int32_t HeadingRow() const { return FHeadingRow; }

private:
    std::vector<std::string_view> FCaptions;
    std::vector<int32_t> FColumns;
    int32_t FHeadingRow = -1;
};

// How the data rows are walked.
struct TRowWalk {
    // The first row that may hold data (the one below a heading on row 0).
    int32_t FirstRow = 1;
    // Rows without a visible cell are passed over (not read, not counted).
    bool SkipEmpty = true;
    // When set, the non-empty rows from FirstRow up to the first heading row of these captions
    // (IsHeadingRow), that row included, are a title block and not data.
    const TCaptionMap* SeekHeading = nullptr;
    // The progress position of row r is r + PositionBase.
    int32_t PositionBase = 0;
};

enum class TWalkEnd { Done, Cancelled };

// Sets the progress position and lets the messages run; whether the user cancelled.
bool StepCancelled(svclib::IProgressView& progress, int32_t position);
// cells[i] = the text of columns[i] on the row (empty for a negative column), cells keeping
// their buffers.
void ReadRowCells(svclib::IExcelSheet& sheet, int32_t row, std::span<const int32_t> columns,
                  std::vector<std::string>& cells);

// Walks rows FirstRow .. GetRowCount()-1: for each it sets the progress position, lets the
// messages run and stops when the user cancelled, then calls onRow(row, cells) for a data row,
// cells[i] being the text of columns[i] (empty for a negative column). One vector of cells is
// reused for every row.
template <class OnRow>
TWalkEnd WalkRows(svclib::IExcelSheet& sheet, svclib::IProgressView& progress, const TRowWalk& walk,
                  std::span<const int32_t> columns, OnRow&& onRow) {
    std::vector<std::string> cells(columns.size());
    const int32_t count = sheet.GetRowCount();
    bool inTitle = walk.SeekHeading != nullptr;
    for (int32_t row = walk.FirstRow; row < count; ++row) {
        if (StepCancelled(progress, row + walk.PositionBase)) return TWalkEnd::Cancelled;
        if (walk.SkipEmpty && sheet.IsRowEmpty(row)) continue;
        if (inTitle) {
            inTitle = !walk.SeekHeading->IsHeadingRow(sheet, row);
            continue;
        }
        ReadRowCells(sheet, row, columns, cells);
        onRow(row, std::as_const(cells));
    }
    return TWalkEnd::Done;
}

// As WalkRows, over the listed rows in their order (rows found earlier, or those of a
// re-import): the progress position of the k-th is k + positionBase. Every listed row is handed
// on, empty or not.
template <class OnRow>
TWalkEnd WalkRowList(svclib::IExcelSheet& sheet, svclib::IProgressView& progress,
                     std::span<const int32_t> rows, int32_t positionBase,
                     std::span<const int32_t> columns, OnRow&& onRow) {
    std::vector<std::string> cells(columns.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        if (StepCancelled(progress, static_cast<int32_t>(k) + positionBase))
            return TWalkEnd::Cancelled;
        ReadRowCells(sheet, rows[k], columns, cells);
        onRow(rows[k], std::as_const(cells));
    }
    return TWalkEnd::Done;
}

// What ParseRow makes of a row's cells: a record, the reason the row is refused, or nothing at
// all (the row is dropped without a word).
template <class Record>
struct TParsed {
    Record Value{};
    // Empty when the row is accepted.
    std::string Reason;
    bool Skipped = false;

    bool Accepted() const { return !Skipped && Reason.empty(); }
    static TParsed Accept(Record value) { return {std::move(value), {}, false}; }
    // The value keeps what the parse found before it failed.
    static TParsed Refuse(std::string reason, Record value = {}) {
        return {std::move(value), std::move(reason), false};
    }
    static TParsed Skip() { return {{}, {}, true}; }
};

// "行:%d " of a sheet row (from 0): the label of a refused row's reason.
std::string RowLabel(int32_t row);

// The report of an import: the refused rows with their reasons, the counts, and the banner of
// the counts, written once here for every import.
class TImportReport {
public:
    enum class TLineStyle {
        // "\r\n" label reason "\r\n"
        Inline,
        // "\r\n" label "\r\n" reason "\r\n\r\n"
        Block,
    };
    explicit TImportReport(TLineStyle style) : FStyle(style) {}

    // Rows handed to ParseRow, and rows taken.
    int32_t Read = 0;
    int32_t Accepted = 0;

    void Refuse(std::string_view label, std::string_view reason);
    // Text the import writes in its own form (checks after the walk).
    void Add(std::string_view text) { FLines += text; }
    const std::string& Lines() const { return FLines; }
    bool Empty() const { return FLines.empty(); }

    // The banner "共读取[read]条信息，其中[accepted]条信息正确，可以导入。".
    static std::string CountsBanner(int32_t read, int32_t accepted);
    // The counts' banner, the "导入信息" banner, the lines and "\r\n".
    std::string CountsThenLines(int32_t read, int32_t accepted) const;
    // The "导入信息" banner, the lines, "\r\n" and the counts' banner.
    std::string LinesThenCounts(int32_t read, int32_t accepted) const;

private:
    TLineStyle FStyle;
    std::string FLines;
};

// Writes the report to a temporary file and hands its path back as the import's answer: error
// cleared, then code 2 with the path.
void SetImportReport(IErrorInfo& error, std::string_view report);

// How ImportRows labels refused rows.
struct TImportRows {
    TRowWalk Walk;
    // Refused rows carry RowLabel(row); else no label.
    bool RowLabels = true;
};

// The walk of an import whose rows become records. For each data row: ++report.Read, then
// import.ParseRow(cells) (or import.ParseRow(row, cells) where the import takes the row); a skipped
// row ends there; a refused one goes into the report with its label (and import.Refused(row,
// parsed) is called when the import has it); an accepted one is handed to import.Accept(row,
// record, report), which takes it into the import's result and counts it (or refuses it for a
// reason only the result knows).
template <class Import>
TWalkEnd ImportRows(svclib::IExcelSheet& sheet, svclib::IProgressView& progress,
                    const TImportRows& how, std::span<const int32_t> columns, TImportReport& report,
                    Import& import) {
    return WalkRows(sheet, progress, how.Walk, columns,
                    [&](int32_t row, const std::vector<std::string>& cells) {
                        ++report.Read;
                        auto parsed = [&] {
                            if constexpr (requires { import.ParseRow(row, cells); })
                                return import.ParseRow(row, cells);
                            else
                                return import.ParseRow(cells);
                        }();
                        if (parsed.Skipped) return;
                        if (!parsed.Reason.empty()) {
                            report.Refuse(how.RowLabels ? RowLabel(row) : std::string(),
                                          parsed.Reason);
                            if constexpr (requires { import.Refused(row, parsed); })
                                import.Refused(row, parsed);
                            return;
                        }
                        import.Accept(row, std::move(parsed.Value), report);
                    });
}

}  // namespace framework
