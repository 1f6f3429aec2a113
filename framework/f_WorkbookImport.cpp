/*
 * Carries an import from opening its file to handing back its report. An import constructs the
 * workbook over either the Excel or the text service, calls Open, and reads rows only from the
 * sheet a successful Open kept. TCaptionMap ties captions to columns; the walk templates of the
 * header then use StepCancelled, ReadRowCells and RowLabel for each row and collect refusals in
 * TImportReport. The finished text goes out through SetImportReport.
 */
#include "framework/f_WorkbookImport.h"

#include "framework/f_CommonIntf.h"
#include "framework/f_FileText.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace framework {

TImportWorkbook::TImportWorkbook(rtl::Ref<svclib::IExcelService> excel) : FExcel(std::move(excel)) {
    if (!FExcel) throw rtl::Exception("创建Excel服务接口失败！");
}

TImportWorkbook::TImportWorkbook(rtl::Ref<svclib::ITextService> text) : FText(std::move(text)) {
    if (!FText) throw rtl::Exception("创建文本服务接口失败！");
}

TImportWorkbook::~TImportWorkbook() {
    // The sheet reference is dropped before the service that supplied it is closed.
    FSheet = nullptr;
    // Closing makes a new empty workbook; memory running out then must not end the process.
    try {
        if (FExcel) FExcel->Close();
        if (FText) FText->Close();
    } catch (...) {
    }
}

bool TImportWorkbook::Open(std::string_view fileName, int32_t maxDataRows) {
    // Results of an earlier open are cleared first, so a failed reopen cannot leave the old sheet
    // or reason behind.
    FSheet = nullptr;
    FReason.clear();
    FTooLong = false;
    // A bound of 500 stays 500; 0, -1 or 100001 becomes 100000.
    const int32_t bound =
        maxDataRows > 0 && maxDataRows <= MaxImportRows ? maxDataRows : MaxImportRows;
    rtl::Ref<svclib::IExcelSheet> sheet;
    if (FText) {
        FText->Close();
        // The heading counts as a row here: a bound of 500 asks for 501 rows, and HasMoreRows
        // below then reveals a 501st data row.
        if (!FText->OpenRows(fileName, bound + 1)) {
            FReason = FText->GetLastError();
            return false;
        }
        sheet = FText->GetTable();
    } else {
        FExcel->Close();
        if (!FExcel->OpenRows(fileName, bound + 1)) {
            FReason = FExcel->GetLastError();
            return false;
        }
        // When the sheet cannot be selected, Open still returns true, so callers must test Sheet()
        // for nil.
        if (auto book = FExcel->GetWorkbook(); book && book->SelectSheet(0))
            sheet = FExcel->GetCells();
    }
    if (sheet && sheet->HasMoreRows()) {
        FTooLong = true;
        FReason = rtl::Format(WorkbookTooLongText, {bound});
        // What was read of it goes at once.
        if (FText)
            FText->Close();
        else
            FExcel->Close();
        return false;
    }
    FSheet = std::move(sheet);
    return true;
}

std::string TImportWorkbook::Error(std::string_view fallback) const {
    return FReason.empty() ? std::string(fallback) : FReason;
}

TCaptionMap::TCaptionMap(std::span<const std::string_view> captions)
    : FCaptions(captions.begin(), captions.end()), FColumns(captions.size(), -1) {}

bool TCaptionMap::MatchAt(svclib::IExcelSheet& sheet, int32_t row) {
    for (size_t col = 0; col < FCaptions.size(); ++col)
        if (sheet.GetCellText(static_cast<int32_t>(col), row) != FCaptions[col]) return false;
    // Columns are written only after every caption has matched; a failed match leaves the earlier
    // mapping untouched.
    for (size_t col = 0; col < FColumns.size(); ++col) FColumns[col] = static_cast<int32_t>(col);
    FHeadingRow = row;
    return true;
}

bool TCaptionMap::IsHeadingRow(svclib::IExcelSheet& sheet, int32_t row) const {
    const int32_t columnCount = sheet.GetColCount();
    for (int32_t col = 0; col < columnCount; ++col) {
        const std::string text = rtl::Trim(sheet.GetCellText(col, row));
        // An empty caption would be found in any text and make every row a heading.
        for (std::string_view caption : FCaptions)
            if (!caption.empty() && text.find(caption) != std::string::npos) return true;
    }
    return false;
}

bool StepCancelled(svclib::IProgressView& progress, int32_t position) {
    progress.SetPosition(position);
    ProcessMessages();
    // Read after the messages have run, so a cancel handled among them stops the walk at this row.
    return progress.GetCancelled();
}

void ReadRowCells(svclib::IExcelSheet& sheet, int32_t row, std::span<const int32_t> columns,
                  std::vector<std::string>& cells) {
    cells.resize(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        // The buffer still holds the previous row's text, so an unmatched column must be cleared.
        if (columns[c] < 0)
            cells[c].clear();
        else
            cells[c] = sheet.GetCellText(columns[c], row);
    }
}

// Rows count from 0 but are shown from 1: row 4 gives "行:5 ".
std::string RowLabel(int32_t row) { return rtl::Format("行:%d ", {row + 1}); }

void TImportReport::Refuse(std::string_view label, std::string_view reason) {
    FLines += "\r\n";
    FLines += label;
    if (FStyle == TLineStyle::Block) FLines += "\r\n";
    FLines += reason;
    FLines += FStyle == TLineStyle::Block ? "\r\n\r\n" : "\r\n";
}

std::string TImportReport::CountsBanner(int32_t read, int32_t accepted) {
    return ReportBanner(
        rtl::Format("共读取[%d]条信息，其中[%d]条信息正确，可以导入。", {read, accepted}));
}

std::string TImportReport::CountsThenLines(int32_t read, int32_t accepted) const {
    return CountsBanner(read, accepted) + ReportBanner("导入信息") + FLines + "\r\n";
}

std::string TImportReport::LinesThenCounts(int32_t read, int32_t accepted) const {
    return ReportBanner("导入信息") + FLines + "\r\n" + CountsBanner(read, accepted);
}

void SetImportReport(IErrorInfo& error, std::string_view report) {
    // Cleared before the file is written: if saving throws, the error info stays empty.
    error.Clear();
    error.SetError(2, SaveReportToTempFile(report));
}

}  // namespace framework
