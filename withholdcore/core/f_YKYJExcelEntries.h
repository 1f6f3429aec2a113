#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The JSON bookkeeping of income rows read from or written to workbooks: the error list of a row
// (ErrorMsg) and the cells a row was read from (ExcelContent). These texts travel with rows the
// user edits and re-imports, so every reader here treats them as outside text: a list longer than
// MaxEntryListBytes, deeper than the JSON nesting bound or not an array reads as empty, and none
// of the functions throws.
namespace withholdcore {

inline constexpr size_t MaxEntryListBytes = size_t{1} << 20;
inline constexpr size_t MaxEntryCount = 10000;

// One entry of an error list as the views show it.
struct TErrorEntry {
    std::string PropName;
    std::string Message;
    bool IsError = false;
};

// The entries of an error list, at most MaxEntryCount; entries that are no objects are passed over.
std::vector<TErrorEntry> ReadErrorEntries(std::string_view list);

// Adds {"RowId": rowId, "ErrorMsg": message, "PropName": prop, "Type": "Error"} to the list,
// unless it already holds an entry of that property or cannot be read (an empty text is an empty
// list). The list is written back compactly. True when the entry was added.
bool AddImportError(std::string& list, std::string_view prop, std::string_view message,
                    int64_t rowId);

// The "RowId" of the first entry (a number or a decimal text); none when the list is empty or the
// entry has no readable row number.
std::optional<int64_t> FirstErrorRowId(std::string_view list);

// The entries' messages as one text: "1、" message ";" "2、" ... (empty for an unreadable list).
std::string ErrorDetailsText(std::string_view list);

// The cells of one workbook row: {"RowId": row, "ColId": i, "Value": values[i]} for each value.
std::string ExcelContentText(int32_t row, const std::vector<std::string>& values);

// Writes the text of ExcelContentText cell by cell into one buffer that keeps its capacity from
// row to row: an import of many rows makes no list of the cells and no JSON document per row.
class TExcelContentWriter {
public:
    // Starts the text of a row.
    void Start(int32_t row);
    // The next cell's value.
    void Add(std::string_view value);
    // The row's text, valid until the next Start.
    const std::string& Finish();
    // Start, Add of every value and Finish, the room of the whole row taken at once.
    const std::string& Row(int32_t row, std::span<const std::string> values);

private:
    const std::string& HeadOf(size_t column);
    // The most the column's cell of `value` takes.
    size_t Room(size_t column, std::string_view value);
    // Writes the cell at `out` (its head made by HeadOf); the end of it, nil for a value that is
    // no UTF-8.
    char* WriteCell(char* out, size_t column, std::string_view value);

    std::string FText;
    // The row number and the text up to the value's first character.
    std::string FRowThenValue;
    size_t FColumn = 0;
    // The text of each column up to its row number.
    std::vector<std::string> FColumnHeads;
};

}  // namespace withholdcore
