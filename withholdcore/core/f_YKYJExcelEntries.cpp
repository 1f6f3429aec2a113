#include "withholdcore/core/f_YKYJExcelEntries.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "rtl/JsonDepth.h"
#include "rtl/Text.h"

namespace withholdcore {

namespace {

using Json = nlohmann::json;

// The list as an array; a discarded value when it is not one or is too long to read.
Json ReadList(std::string_view list) {
    if (list.size() > MaxEntryListBytes) return Json(Json::value_t::discarded);
    if (rtl::Trim(list).empty()) return Json::array();
    Json parsed = rtl::ParseOutsideJson<Json>(list);
    if (!parsed.is_array()) return Json(Json::value_t::discarded);
    return parsed;
}

std::string TextOf(const Json& entry, const char* name) {
    auto it = entry.find(name);
    if (it == entry.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

// Workbook texts may hold bytes that are no UTF-8; they must not cost the entry.
std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The length of the well-formed UTF-8 sequence at the start of `s` (a lead byte of two to four
// bytes), 0 when it is none: the sequences the JSON library's decoder accepts.
size_t Utf8SequenceAt(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto tail = [&](size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < s.size() && byte(i) >= low && byte(i) <= high;
    };
    const unsigned char lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    if (lead == 0xE0) return tail(1, 0xA0) && tail(2) ? 3 : 0;
    if (lead == 0xED) return tail(1, 0x80, 0x9F) && tail(2) ? 3 : 0;
    if (lead >= 0xE1 && lead <= 0xEF) return tail(1) && tail(2) ? 3 : 0;
    if (lead == 0xF0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
    if (lead == 0xF4) return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
    return 0;
}

// Whether the byte is written as it stands inside a JSON string: printable ASCII but the quote
// and the backslash.
bool IsPlainJsonByte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// The most bytes WriteJsonChars writes for a value: every byte escaped as \u00XX.
constexpr size_t MaxJsonCharsPerByte = 6;

// Writes `value` at `out` as the inside of a JSON string written the way Dump writes it and
// answers the end of what it wrote; nil for a value that is no UTF-8, whose replacement is the
// library's to make. Runs of bytes that need no escape are copied at once: an import writes this
// for every cell of every row.
char* WriteJsonChars(char* out, std::string_view value) {
    for (size_t i = 0; i < value.size();) {
        size_t run = i;
        while (run < value.size()) {
            const auto b = static_cast<unsigned char>(value[run]);
            if (IsPlainJsonByte(b)) {
                ++run;
            } else if (b >= 0x80) {
                const size_t length = Utf8SequenceAt(value.substr(run));
                if (length == 0) break;
                run += length;
            } else {
                break;
            }
        }
        if (run > i) {
            std::memcpy(out, value.data() + i, run - i);
            out += run - i;
            i = run;
            if (i == value.size()) break;
        }
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80) return nullptr;
        *out++ = '\\';
        switch (c) {
            case '"': *out++ = '"'; break;
            case '\\': *out++ = '\\'; break;
            case '\b': *out++ = 'b'; break;
            case '\f': *out++ = 'f'; break;
            case '\n': *out++ = 'n'; break;
            case '\r': *out++ = 'r'; break;
            case '\t': *out++ = 't'; break;
            default: {
                static constexpr char Hex[] = "0123456789abcdef";
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = Hex[c >> 4];
                *out++ = Hex[c & 0xF];
            }
        }
        ++i;
    }
    return out;
}

}  // namespace

std::vector<TErrorEntry> ReadErrorEntries(std::string_view list) {
    std::vector<TErrorEntry> entries;
    const Json parsed = ReadList(list);
    if (parsed.is_discarded()) return entries;
    for (const Json& entry : parsed) {
        if (entries.size() >= MaxEntryCount) break;
        if (!entry.is_object()) continue;
        entries.push_back({TextOf(entry, "PropName"), TextOf(entry, "ErrorMsg"),
                           TextOf(entry, "Type") == "Error"});
    }
    return entries;
}

bool AddImportError(std::string& list, std::string_view prop, std::string_view message,
                    int64_t rowId) {
    Json parsed = ReadList(list);
    if (parsed.is_discarded() || parsed.size() >= MaxEntryCount) return false;
    for (const Json& entry : parsed) {
        if (entry.is_object() && TextOf(entry, "PropName") == prop) return false;
    }
    Json entry = Json::object();
    entry["RowId"] = rowId;
    entry["ErrorMsg"] = std::string(message);
    entry["PropName"] = std::string(prop);
    entry["Type"] = "Error";
    parsed.push_back(std::move(entry));
    list = Dump(parsed);
    return true;
}

std::optional<int64_t> FirstErrorRowId(std::string_view list) {
    const Json parsed = ReadList(list);
    if (parsed.is_discarded() || parsed.empty() || !parsed[0].is_object()) return std::nullopt;
    auto it = parsed[0].find("RowId");
    if (it == parsed[0].end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_string()) {
        int64_t value = 0;
        if (rtl::TryStrToInt64(rtl::Trim(it->get<std::string>()), value)) return value;
    }
    return std::nullopt;
}

std::string ErrorDetailsText(std::string_view list) {
    std::string text;
    int32_t number = 0;
    for (const TErrorEntry& entry : ReadErrorEntries(list)) {
        text += std::to_string(++number) + "、" + entry.Message + ";";
    }
    return text;
}

std::string ExcelContentText(int32_t row, const std::vector<std::string>& values) {
    TExcelContentWriter writer;
    return writer.Row(row, values);
}

void TExcelContentWriter::Start(int32_t row) {
    FText.clear();
    FText += '[';
    FRowThenValue = std::to_string(row);
    FRowThenValue += R"(,"Value":")";
    FColumn = 0;
}

const std::string& TExcelContentWriter::HeadOf(size_t column) {
    // The keys in the order the JSON library writes an object's keys; the text before the row
    // number is the same for a column in every row and written once.
    while (FColumnHeads.size() <= column) {
        const size_t at = FColumnHeads.size();
        std::string head = at > 0 ? "," : "";
        head += R"({"ColId":)";
        head += std::to_string(at);
        head += R"(,"RowId":)";
        FColumnHeads.push_back(std::move(head));
    }
    return FColumnHeads[column];
}

size_t TExcelContentWriter::Room(size_t column, std::string_view value) {
    return HeadOf(column).size() + FRowThenValue.size() + value.size() * MaxJsonCharsPerByte + 2;
}

char* TExcelContentWriter::WriteCell(char* out, size_t column, std::string_view value) {
    const std::string& head = FColumnHeads[column];
    std::memcpy(out, head.data(), head.size());
    out += head.size();
    std::memcpy(out, FRowThenValue.data(), FRowThenValue.size());
    out = WriteJsonChars(out + FRowThenValue.size(), value);
    if (!out) return nullptr;
    *out++ = '"';
    *out++ = '}';
    return out;
}

void TExcelContentWriter::Add(std::string_view value) {
    const size_t column = FColumn++;
    const size_t at = FText.size();
    // Room for the most the cell can take, written in place and cut to what was written.
    FText.resize(at + Room(column, value));
    if (char* end = WriteCell(FText.data() + at, column, value)) {
        FText.resize(static_cast<size_t>(end - FText.data()));
        return;
    }
    // Before the opening quote: the library writes a value that is no UTF-8.
    FText.resize(at + FColumnHeads[column].size() + FRowThenValue.size() - 1);
    FText += Dump(Json(std::string(value)));
    FText += '}';
}

const std::string& TExcelContentWriter::Row(int32_t row, std::span<const std::string> values) {
    Start(row);
    size_t room = 0;
    for (size_t c = 0; c < values.size(); ++c) room += Room(c, values[c]);
    // The row's room taken at once and every cell written in place; from a cell that is no
    // UTF-8 on, cell by cell.
    FText.resize(1 + room);
    char* out = FText.data() + 1;
    for (size_t c = 0; c < values.size(); ++c) {
        char* end = WriteCell(out, c, values[c]);
        if (!end) {
            FText.resize(static_cast<size_t>(out - FText.data()));
            FColumn = c;
            for (; c < values.size(); ++c) Add(values[c]);
            return Finish();
        }
        out = end;
    }
    FText.resize(static_cast<size_t>(out - FText.data()));
    FColumn = values.size();
    return Finish();
}

const std::string& TExcelContentWriter::Finish() {
    FText += ']';
    return FText;
}

}  // namespace withholdcore
