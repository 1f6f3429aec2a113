#include "workbook/RefShift.h"

#include <optional>

#include "workbook/Cell.h"

namespace workbook {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes of characters beyond ASCII count as name characters: sheet names may be Chinese.
bool IsRefNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '$' || (c & 0x80);
}

// A single cell reference with its row moved; nullopt when the text is not one.
std::optional<std::string> ShiftCell(std::string_view ref, uint32_t at, uint32_t count) {
    size_t i = 0;
    if (i < ref.size() && ref[i] == '$') ++i;
    size_t letters = i;
    while (i < ref.size() && IsLetter(ref[i])) ++i;
    if (i == letters || i - letters > 3) return std::nullopt;
    if (i < ref.size() && ref[i] == '$') ++i;
    size_t digits = i;
    while (i < ref.size() && IsDigit(ref[i])) ++i;
    if (i == digits || i != ref.size() || i - digits > 7) return std::nullopt;
    uint64_t row = std::stoull(std::string(ref.substr(digits)));
    if (row == 0) return std::nullopt;
    if (row - 1 >= at) row += count;
    return std::string(ref.substr(0, digits)) + std::to_string(row);
}

std::string ShiftRange(std::string_view range, uint32_t at, uint32_t count) {
    size_t colon = range.find(':');
    if (colon == std::string_view::npos)
        return ShiftCell(range, at, count).value_or(std::string(range));
    auto a = ShiftCell(range.substr(0, colon), at, count);
    auto b = ShiftCell(range.substr(colon + 1), at, count);
    if (!a || !b) return std::string(range);
    return *a + ":" + *b;
}

}  // namespace

std::string ShiftRefList(std::string_view refs, uint32_t at, uint32_t count) {
    std::string out;
    size_t i = 0;
    while (i < refs.size()) {
        size_t end = refs.find(' ', i);
        if (end == std::string_view::npos) end = refs.size();
        out += ShiftRange(refs.substr(i, end - i), at, count);
        if (end < refs.size()) out += ' ';
        i = end + 1;
    }
    return out;
}

std::string ShiftFormula(std::string_view f, uint32_t at, uint32_t count,
                         std::string_view sheetName, bool unqualifiedIsSheet) {
    std::string out;
    out.reserve(f.size() + 8);
    // The sheet that the next reference belongs to: 0 none given, 1 ours, 2 another.
    int qualifier = 0;
    size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        if (c == '"') {
            size_t j = i + 1;
            while (j < f.size()) {
                if (f[j] == '"' && j + 1 < f.size() && f[j + 1] == '"')
                    j += 2;
                else if (f[j] == '"')
                    break;
                else
                    ++j;
            }
            j = std::min(j + 1, f.size());
            out.append(f.substr(i, j - i));
            i = j;
            qualifier = 0;
        } else if (c == '\'') {
            // A quoted sheet name: '' stands for one quote.
            std::string name;
            size_t j = i + 1;
            while (j < f.size()) {
                if (f[j] == '\'' && j + 1 < f.size() && f[j + 1] == '\'') {
                    name += '\'';
                    j += 2;
                } else if (f[j] == '\'') {
                    break;
                } else {
                    name += f[j++];
                }
            }
            j = std::min(j + 1, f.size());
            out.append(f.substr(i, j - i));
            i = j;
            if (i < f.size() && f[i] == '!') {
                out += '!';
                ++i;
                qualifier = name == sheetName ? 1 : 2;
            } else {
                qualifier = 0;
            }
        } else if (c == '[') {
            size_t j = f.find(']', i);
            j = j == std::string_view::npos ? f.size() : j + 1;
            out.append(f.substr(i, j - i));
            i = j;
        } else if (IsRefNameChar(c) && !IsDigit(c) && c != '.') {
            size_t j = i;
            while (j < f.size() && IsRefNameChar(f[j])) ++j;
            std::string_view token = f.substr(i, j - i);
            i = j;
            if (i < f.size() && f[i] == '!') {
                out.append(token);
                out += '!';
                ++i;
                qualifier = token == sheetName ? 1 : 2;
                continue;
            }
            bool ours = qualifier == 1 || (qualifier == 0 && unqualifiedIsSheet);
            auto shifted =
                (i < f.size() && f[i] == '(') || !ours ? std::nullopt : ShiftCell(token, at, count);
            out.append(shifted ? std::string_view(*shifted) : token);
            // The end of a range "A1:B2" belongs to the same sheet as its start.
            if (!(i < f.size() && f[i] == ':')) qualifier = 0;
        } else {
            out += c;
            ++i;
            if (c != ':') qualifier = 0;
            // Numbers: copy them whole so that "1E5" is no reference.
            if (IsDigit(c) || c == '.') {
                while (i < f.size() &&
                       (IsDigit(f[i]) || f[i] == '.' || f[i] == 'E' || f[i] == 'e')) {
                    out += f[i++];
                    if ((f[i - 1] == 'E' || f[i - 1] == 'e') && i < f.size() &&
                        (f[i] == '+' || f[i] == '-'))
                        out += f[i++];
                }
            }
        }
    }
    return out;
}

}  // namespace workbook
