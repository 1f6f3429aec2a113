#include "xlsreader/contract/ExcelRecord.h"

namespace xlsreader {

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t end = maxBytes;
    // Step back over the continuation bytes of a character the cut would split.
    while (end > 0 && Continuation(static_cast<unsigned char>(text[end]))) --end;
    return std::string(text.substr(0, end));
}

size_t Utf8Chars(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if (!Continuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

}  // namespace xlsreader
