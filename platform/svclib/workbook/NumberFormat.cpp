#include "workbook/NumberFormat.h"

namespace workbook {

bool IsBuiltInDateFormat(uint32_t id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

namespace {
bool IsDateLetter(char c) {
    switch (c) {
        case 'y':
        case 'Y':
        case 'm':
        case 'M':
        case 'd':
        case 'D':
        case 'h':
        case 'H':
        case 's':
        case 'S':
            return true;
        default:
            return false;
    }
}

// An elapsed-time bracket: [h], [hh], [m], [mm], [s], [ss].
bool IsElapsedBracket(std::string_view inner) {
    if (inner.empty()) return false;
    char first = inner[0];
    if (first != 'h' && first != 'H' && first != 'm' && first != 'M' && first != 's' &&
        first != 'S')
        return false;
    for (char c : inner)
        if (c != first) return false;
    return true;
}
}  // namespace

bool IsDateFormatCode(std::string_view code) {
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        switch (c) {
            case ';':
                return false;  // only the first (positive) section decides
            case '"': {
                size_t end = code.find('"', i + 1);
                if (end == std::string_view::npos) return false;
                i = end;
                break;
            }
            case '\\':
            case '_':
            case '*':
                ++i;  // the next character is literal (or a fill/space width)
                break;
            case '[': {
                size_t end = code.find(']', i + 1);
                if (end == std::string_view::npos) return false;
                if (IsElapsedBracket(code.substr(i + 1, end - i - 1))) return true;
                i = end;
                break;
            }
            default:
                if (IsDateLetter(c)) return true;
                break;
        }
    }
    return false;
}

}  // namespace workbook
