/*
 * Splits import rules into elements, keeps a row's error and cell lists as JSON arrays held in
 * strings, and formats the import report. ParseList is the gate for those lists: text it cannot
 * use comes back discarded, and the callers return their input unchanged or an empty result. Cells
 * have a second route: TCellList appends them in packed form and CellListText later turns that
 * into the same JSON. The packing and unpacking helpers must therefore change in step, and
 * AppendAsciiJsonString has to match what Dump writes.
 */
#include "payeecore/core/f_NsrImportText.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/f_WorkbookImport.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"

namespace payeecore {

namespace {

using Json = nlohmann::ordered_json;


// The list of a row as an array; discarded when it is not one or too long to read.
Json ParseList(std::string_view text) {
    if (text.empty()) return Json::array();
    if (text.size() > MaxRowListBytes) return Json(Json::value_t::discarded);
    Json list = rtl::ParseOutsideJson<Json>(text);
    if (!list.is_array()) return Json(Json::value_t::discarded);
    return list;
}

std::string Dump(const Json& list) { return list.dump(-1, ' ', true); }

Json CellEntry(int32_t row, int32_t col, std::string_view value) {
    Json entry = Json::object();
    entry["rowId"] = row;
    entry["colId"] = col;
    // Dump uses the strict UTF-8 handling of nlohmann::json, which throws on invalid bytes, so
    // such a value is stored empty and the entry keeps its place.
    entry["value"] = rtl::IsValidUtf8(value) ? std::string(value) : std::string();
    return entry;
}

}  // namespace

// Collects characters in `current` until a separator closes the element. The rule `a| "b|c"` gives
// `a` and `"b|c"`: the blank before the quote is skipped and the inner bar is kept. Trailing
// blanks stay in the element.
std::vector<std::string> SplitImportRule(std::string_view rule) {
    std::vector<std::string> elements;
    if (rule.size() > MaxImportRuleBytes) return elements;
    std::string current;
    bool quoted = false;
    bool started = false;
    auto finish = [&] {
        if (!current.empty()) elements.push_back(current);
        current.clear();
        started = false;
        // Resetting the quote state here keeps an unclosed quote from reaching past its line.
        quoted = false;
    };
    for (const char c : rule) {
        if (c == '\r' || c == '\n' || (c == '|' && !quoted)) {
            finish();
            if (elements.size() > MaxImportRuleElements) return {};
            continue;
        }
        if (!started && (c == ' ' || c == '\t')) continue;
        started = true;
        if (c == '"') quoted = !quoted;
        current += c;
    }
    finish();
    if (elements.size() > MaxImportRuleElements) return {};
    return elements;
}

std::string RuleCaption(std::string_view element) {
    return rtl::Trim(rtl::ReplaceAll(element, "*", ""));
}

std::string AddRowError(std::string_view errorMsg, int32_t row, std::string_view message,
                        std::string_view propName) {
    Json list = ParseList(errorMsg);
    if (list.is_discarded()) return std::string(errorMsg);
    // The first message for a propName wins; a later one returns the text exactly as it came in.
    for (const Json& entry : list) {
        if (!entry.is_object()) continue;
        auto name = entry.find("propName");
        if (name != entry.end() && name->is_string() &&
            name->get_ref<const std::string&>() == propName)
            return std::string(errorMsg);
    }
    Json entry = Json::object();
    // `row` counts from 0 here, so row 4 is stored as rowId 5.
    entry["rowId"] = row + 1;
    entry["errorMsg"] = std::string(message);
    entry["propName"] = std::string(propName);
    list.push_back(std::move(entry));
    return Dump(list);
}

// Stores rowNumber as given, without the plus one of AddRowError. An entry lacking a rowId, such
// as TNsrItem::AddErrorJson writes, gets the key at its end, since ordered_json keeps insertion
// order.
std::string SetRowIds(std::string_view errorMsg, int32_t rowNumber) {
    Json list = ParseList(errorMsg);
    if (list.is_discarded()) return std::string(errorMsg);
    for (Json& entry : list) {
        if (entry.is_object()) entry["rowId"] = rowNumber;
    }
    // An empty text has to stay empty instead of turning into "[]".
    return list.empty() ? std::string(errorMsg) : Dump(list);
}

int32_t FirstRowId(std::string_view errorMsg) {
    Json list = ParseList(errorMsg);
    if (list.is_discarded() || list.empty() || !list[0].is_object()) return 0;
    auto id = list[0].find("rowId");
    if (id == list[0].end() || !id->is_number_integer()) return 0;
    const int64_t value = id->get<int64_t>();
    return value < 0 || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

// Parses and rewrites the whole list on each call, whereas TCellList only appends.
std::string AddCellValue(std::string_view content, int32_t row, int32_t col,
                         std::string_view value) {
    Json list = ParseList(content);
    if (list.is_discarded()) return std::string(content);
    list.push_back(CellEntry(row, col, value));
    return Dump(list);
}

struct TCellList::TImpl {
    std::string Packed;
    // The row of the last entry: the next entry's row is written against it.
    int64_t LastRow = 0;
};

namespace {

// A JSON string as Dump writes it: ASCII only, every other code point (and DEL and the control
// characters without a short form) as \u escapes, UTF-16 pairs above the basic plane. `text`
// is valid UTF-8.
void AppendAsciiJsonString(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    auto unit = [&](uint32_t u) {
        const char escaped[] = {'\\', 'u', Hex[(u >> 12) & 0xF], Hex[(u >> 8) & 0xF],
                                Hex[(u >> 4) & 0xF], Hex[u & 0xF]};
        out.append(escaped, sizeof escaped);
    };
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0x20 && lead < 0x7F && lead != '"' && lead != '\\') {
            size_t end = i + 1;
            while (end < text.size()) {
                const auto c = static_cast<unsigned char>(text[end]);
                if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
                ++end;
            }
            out.append(text.data() + i, end - i);
            i = end;
            continue;
        }
        if (lead < 0x80) {
            ++i;
            switch (lead) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default: unit(lead);
            }
            continue;
        }
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        uint32_t cp = lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    out += '"';
}

// A packed entry: the row (as the difference from the entry before, zigzag), the column and the
// value's length as 7-bit groups (low first, the high bit set on all but the last), then the
// value's bytes. A value that is no valid UTF-8 is kept empty, as the text list writes it.
void PutVarint(std::string& out, uint64_t value) {
    // 300 is written as AC 02: its low seven bits, 2C, with the high bit set, then the remaining
    // 2.
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

bool TakeVarint(std::string_view& in, uint64_t& value) {
    value = 0;
    // Fails when the input ends inside a number or a tenth group still has its high bit set; the
    // bytes read are already gone from `in` by then.
    for (int shift = 0; shift < 64 && !in.empty(); shift += 7) {
        const auto byte = static_cast<unsigned char>(in.front());
        in.remove_prefix(1);
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so that a small step back to an earlier row also fits in one
// byte.
uint64_t ZigZag(int64_t value) {
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

int64_t UnZigZag(uint64_t value) {
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

}  // namespace

TCellList::TCellList(size_t cells) : FImpl(new TImpl) {
    // An entry's row, column and length take some 3 bytes; a cell's text is mostly short.
    FImpl->Packed.reserve(cells * 16);
}
TCellList::~TCellList() { delete FImpl; }

void TCellList::Add(int32_t row, int32_t col, std::string_view value) {
    std::string& packed = FImpl->Packed;
    // The mark is written with the first entry, so a list without cells stays "". LastRow restarts
    // here because Clear empties only the bytes, and CellListText counts rows from 0. Adding row
    // 5, column 2, "ab" to an empty list gives 01 0A 02 02 61 62.
    if (packed.empty()) {
        packed += PackedCellsMark;
        FImpl->LastRow = 0;
    }
    if (!rtl::IsValidUtf8(value)) value = {};
    PutVarint(packed, ZigZag(int64_t{row} - FImpl->LastRow));
    FImpl->LastRow = row;
    // The 32-bit cast holds a negative column to five bytes; CellListText casts it back to the
    // same int32_t.
    PutVarint(packed, static_cast<uint32_t>(col));
    PutVarint(packed, value.size());
    packed.append(value);
}

void TCellList::Clear() { FImpl->Packed.clear(); }

std::string TCellList::Text() const { return CellListText(FImpl->Packed); }

// The reference shows the live buffer, so a caller that needs the bytes after the next Add or
// Clear must copy them.
const std::string& TCellList::Packed() const { return FImpl->Packed; }

// Written straight as text, the way Dump writes CellEntry's objects: a row's list is read for
// every imported person shown, and a tree of JSON values for it cost more than the person's
// checks.
std::string CellListText(std::string_view packed) {
    if (packed.empty() || packed.front() != PackedCellsMark) return {};
    packed.remove_prefix(1);
    std::string text;
    text.reserve(packed.size() * 8);
    int64_t row = 0;
    while (!packed.empty()) {
        uint64_t delta = 0, col = 0, length = 0;
        // The length test keeps the substr and remove_prefix below inside the buffer. One damaged
        // entry drops the whole text, including the entries already written.
        if (!TakeVarint(packed, delta) || !TakeVarint(packed, col) ||
            !TakeVarint(packed, length) || length > packed.size())
            return {};
        row += UnZigZag(delta);
        text += text.empty() ? "[{\"rowId\":" : ",{\"rowId\":";
        text += std::to_string(static_cast<int32_t>(row));
        text += ",\"colId\":";
        text += std::to_string(static_cast<int32_t>(col));
        text += ",\"value\":";
        AppendAsciiJsonString(text, packed.substr(0, length));
        text += '}';
        packed.remove_prefix(length);
    }
    // Only the mark and no entry gives "", not "[]".
    if (!text.empty()) text += ']';
    return text;
}

std::string ErrorDetailsText(std::string_view errorMsg) {
    Json list = ParseList(errorMsg);
    if (list.is_discarded()) return {};
    std::string text;
    int32_t number = 0;
    for (const Json& entry : list) {
        // Entries without a usable message are counted too, so the numbers match positions in the
        // list; such an entry reads "2、;".
        ++number;
        std::string message;
        if (entry.is_object()) {
            auto found = entry.find("errorMsg");
            if (found != entry.end() && found->is_string()) message = found->get<std::string>();
        }
        text += rtl::IntToStr(number) + "、" + message + ";";
    }
    return text;
}

void TImportReport::Add(std::string_view prefix, std::string_view message) {
    FReport.Refuse(prefix, message);
    ++FEntries;
}

std::string TImportReport::Close(int32_t rowsRead, int32_t accepted) const {
    return FReport.LinesThenCounts(rowsRead, accepted);
}

std::string FileInUseText(const std::string& fileName) {
    const std::string name = std::filesystem::path(fileName).filename().string();
    return "\"" + name + "\"文件正在被使用，请先关闭该文件，再进行本操作。";
}

// RowLabel is given the number less one, while CellPrefix prints rowNumber unchanged.
std::string RowPrefix(int32_t rowNumber) { return framework::RowLabel(rowNumber - 1); }

std::string CellPrefix(int32_t rowNumber, std::string_view title) {
    return rtl::Format("行:%d 列:%s ", {rowNumber, std::string(title)});
}

}  // namespace payeecore
