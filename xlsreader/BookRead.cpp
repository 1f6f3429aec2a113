/*
 * Copies a workbook's cell texts into a bounded record, sheet by sheet and row by row. Surplus
 * sheets, rows and columns are dropped silently and long names are cut, but an overlong cell or
 * too much text in total refuses the whole book. On false, out is empty and detail holds the
 * reason.
 */
#include "xlsreader/BookRead.h"

#include <exception>

#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "xlsreader/contract/ReaderContract.h"

namespace xlsreader {

bool ReadBook(const std::filesystem::path& file, const std::string& shownPath,
              const std::atomic<bool>* cancel, TMyExcel& out, std::string& detail) {
    out = TMyExcel{};
    try {
        workbook::OpenOptions options;
        options.Convert.Enabled = false;
        // The flag is polled by the reader, not by this function, so the pointer must stay valid
        // until the call returns.
        options.ReadLimits.Cancel = cancel;
        auto book = workbook::OpenWorkbook(file, options);
        const int sheets = int(std::min<size_t>(book->SheetCount(), MaxSheets));
        out.FileName = CutUtf8(shownPath, MaxFileNameBytes);
        out.SheetCount = sheets;
        out.Sheets.resize(size_t(sheets));
        size_t bytes = 0;
        for (int s = 0; s < sheets; ++s) {
            out.SheetNames[size_t(s)] = CutUtf8(book->SheetNames()[size_t(s)], MaxSheetNameBytes);
            auto reader = book->OpenSheet(size_t(s), ReadRows);
            workbook::Row row;
            while (reader->NextRow(row)) {
                // Rows land at their own index, so skipped rows stay empty in the record. Stopping
                // here relies on rows arriving in ascending order.
                if (row.Index >= uint32_t(ReadRows)) break;
                const size_t columns = std::min<size_t>(row.Cells.size(), ReadColumns);
                for (size_t c = 0; c < columns; ++c) {
                    if (row.Cells[c].IsEmpty()) continue;
                    std::string text = workbook::BatchCellText(row.Cells[c]);
                    if (Utf8Chars(text) > MaxCellChars) {
                        detail = "单元格内容超过" + std::to_string(MaxCellChars) + "个字符";
                        out = TMyExcel{};
                        return false;
                    }
                    // Counts UTF-8 bytes across all sheets, whereas the cell limit counts
                    // characters: 100 Chinese characters of three bytes add 300 here. Reaching the
                    // limit exactly is still accepted.
                    bytes += text.size();
                    if (bytes > MaxRecordTextBytes) {
                        detail = "单元格内容过多";
                        out = TMyExcel{};
                        return false;
                    }
                    out.Sheets[size_t(s)].At(int(c), int(row.Index)) = std::move(text);
                }
            }
        }
        return true;
    } catch (const workbook::EWorkbookError& e) {
        // A bound on the size, whenever it is met, is the workbook's fault, not the time's.
        detail = e.GetKind() == workbook::EWorkbookError::Kind::Limit
                     ? ReasonTooLarge + std::string(e.what())
                     : e.what();
    } catch (const std::exception& e) {
        detail = e.what();
    } catch (...) {
        detail = "未知错误";
    }
    // Reached after an exception; drops the sheets already read, so no partial book gets out.
    out = TMyExcel{};
    return false;
}

}  // namespace xlsreader
