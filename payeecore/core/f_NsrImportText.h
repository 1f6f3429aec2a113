#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_WorkbookImport.h"

// The texts of the person imports that need no services: the import rule, the error and cell
// lists of a row kept in the person (JSON arrays), and the import report. Every reader here takes
// outside text and bounds it before it builds anything.
namespace payeecore {

// Bounds of outside texts: a rule longer or with more elements, or a list text longer, is
// refused (an empty result; the lists stay as they were).
inline constexpr size_t MaxImportRuleBytes = 64 * 1024;
inline constexpr size_t MaxImportRuleElements = 16384;
inline constexpr size_t MaxRowListBytes = 1024 * 1024;

// The elements of an import rule: split at "|" (not inside double quotes) and at line breaks,
// leading blanks skipped, empty elements dropped; quotes are kept as written. Empty for a rule
// past the bounds.
std::vector<std::string> SplitImportRule(std::string_view rule);

// A rule element as a column caption: every "*" removed, trimmed.
std::string RuleCaption(std::string_view element);

// --- the row lists of the template import
// ErrorMsg: [{"rowId": 1-based row, "errorMsg": text, "propName": property}], at most one entry
// per propName. ExcelContent: [{"rowId": 0-based row, "colId": mapping entry, "value": text}].
// Both compact, non-ASCII escaped; an empty text is an empty list. A text that is no such array
// (or past the bound) leaves the list unchanged.

// The list with the entry added unless one of that propName is there.
std::string AddRowError(std::string_view errorMsg, int32_t row, std::string_view message,
                        std::string_view propName);
// Every entry's rowId set to `rowNumber`.
std::string SetRowIds(std::string_view errorMsg, int32_t rowNumber);
// The first entry's rowId; 0 when there is none.
int32_t FirstRowId(std::string_view errorMsg);
std::string AddCellValue(std::string_view content, int32_t row, int32_t col,
                         std::string_view value);
// The first byte of a packed cell list (TCellList::Packed); no JSON text begins with it.
inline constexpr char PackedCellsMark = '\x01';
// The text of a packed cell list, as AddCellValue writes it; "" for an empty or damaged one.
std::string CellListText(std::string_view packed);
// The cell list of one row built up in memory, read as text once the row is done. It is kept
// packed: every imported person keeps its row's cells until it is saved, and as JSON text, with
// every mapped column and every Chinese character escaped, they took some 2 KB a person.
class TCellList {
public:
    // `cells`: the cells the row will have, so that its list is laid out once.
    explicit TCellList(size_t cells = 0);
    ~TCellList();
    TCellList(const TCellList&) = delete;
    TCellList& operator=(const TCellList&) = delete;
    void Add(int32_t row, int32_t col, std::string_view value);
    // Empties the list, keeping its room for the next row's cells.
    void Clear();
    // The list as AddCellValue writes it; "" when it is empty.
    std::string Text() const;
    // The list packed, as CellListText reads it; "" when it is empty. It begins with
    // PackedCellsMark.
    const std::string& Packed() const;

private:
    struct TImpl;
    TImpl* FImpl;
};
// "1、message;2、message;" of the entries in order; empty for an empty or unreadable list.
std::string ErrorDetailsText(std::string_view errorMsg);

// The report of a rule import (the workbook imports' report in its block form): a head, one entry
// per message, the closing count. Lines end with CR LF; the text is UTF-8 (the writer turns it
// into the system's 8-bit encoding).
class TImportReport {
public:
    // prefix is "行:%d " or "行:%d 列:%s ".
    void Add(std::string_view prefix, std::string_view message);
    // The whole report with its closing lines.
    std::string Close(int32_t rowsRead, int32_t accepted) const;
    int32_t Entries() const { return FEntries; }

private:
    framework::TImportReport FReport{framework::TImportReport::TLineStyle::Block};
    int32_t FEntries = 0;
};

std::string RowPrefix(int32_t rowNumber);
// The message of a workbook that cannot be saved: its name without folder, quoted.
std::string FileInUseText(const std::string& fileName);
std::string CellPrefix(int32_t rowNumber, std::string_view title);

}  // namespace payeecore
