#include "svclib/BaseFuncs.h"

// Text comparison in which numbers inside the texts keep their order ("A9" before "A10").
namespace svclib {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char Folded(char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// Two runs of digits by value: leading zeros skipped, then the longer run is the larger number
// and runs of equal length compare digit by digit.
int CompareDigitRuns(std::string_view a, std::string_view b) {
    while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

size_t DigitRunEnd(std::string_view s, size_t from) {
    while (from < s.size() && IsDigit(s[from])) ++from;
    return from;
}

}  // namespace

int32_t TBaseFuncs::CompareStr(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const size_t ie = DigitRunEnd(a, i), je = DigitRunEnd(b, j);
            if (int c = CompareDigitRuns(a.substr(i, ie - i), b.substr(j, je - j))) return c;
            i = ie;
            j = je;
            continue;
        }
        // Byte order of UTF-8 is code-point order.
        const unsigned char ca = Folded(a[i]), cb = Folded(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace svclib
