#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/Limits.h"
#include "workbook/Reader.h"

namespace workbook {

// Text bytes -> UTF-8: a byte-order mark (UTF-8, UTF-16) decides first; with Auto, text that is
// valid UTF-8 stays, anything else is read as GBK. `displayName` is the file the message names.
// Throws workbook::EWorkbookError for bytes that are neither.
std::string DecodeText(std::string_view bytes, TextEncoding encoding,
                       const std::string& displayName);

// The delimiter of a text table: a tab in the first line makes it tab-separated, else ",".
char DetectDelimiter(std::string_view utf8);

// Reads delimited text one row of fields at a time (the rules of ParseDelimited), counting rows,
// columns and fields against the limits as it goes. The text must outlive the cursor.
// Throws workbook::EWorkbookError past a limit.
class DelimitedCursor {
public:
    DelimitedCursor(std::string_view utf8, char delimiter, const Limits& limits,
                    std::string displayName);
    // The next row's fields; false after the last row.
    bool Next(std::vector<std::string>& fields);

private:
    std::string_view FText;
    char FDelimiter;
    Limits FLimits;
    std::string FName;
    size_t FPos = 0;
    uint64_t FRows = 0;
    uint64_t FFields = 0;
};

// Splits delimited text into rows of fields. A field that starts with a double quote runs to the
// closing quote, "" inside it being one quote, so it may hold delimiters and line breaks. Lines end
// with CR LF, LF or CR; a last line without an ending counts, an empty last line does not.
std::vector<std::vector<std::string>> ParseDelimited(std::string_view utf8, char delimiter,
                                                     const Limits& limits,
                                                     const std::string& displayName);

// Writes rows as delimited text in UTF-8 (with a byte-order mark when asked) or GBK, lines ended
// by CR LF; a field holding the delimiter, a quote or a line break is quoted.
// Throws workbook::EWorkbookError when the file cannot be written.
void WriteTextTable(const std::filesystem::path& file,
                    const std::vector<std::vector<std::string>>& rows, char delimiter,
                    TextEncoding encoding = TextEncoding::Utf8, bool byteOrderMark = false);

}  // namespace workbook
