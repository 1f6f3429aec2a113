#include "pinyin/PYIndexUnit.h"

#include "pinyin/PYTables.h"
#include "rtl/Text.h"

#include <string>

namespace pinyin {

namespace {

constexpr int kEntrySize = 3;

// Rows of 94 characters with trail bytes 0xA1-0xFE.
int IndexHigh(unsigned char lead, unsigned char trail, unsigned char firstLead) {
    return (lead - firstLead) * 94 + (trail - 0xA1);
}

// Rows of 96 characters with trail bytes 0x40-0xA0, where 0x7F is no trail byte.
int IndexLow(unsigned char lead, unsigned char trail, unsigned char firstLead) {
    int index = (lead - firstLead) * 96 + (trail - 0x40);
    return trail > 0x7F ? index - 1 : index;
}

// The table entry of a GBK character, or nullptr outside the tables.
const char* FindEntry(unsigned char lead, unsigned char trail) {
    using namespace pytables;
    int index = -1;
    const char* table = nullptr;
    if (trail >= 0xA1 && trail <= 0xFE) {
        if (lead >= 0xB0 && lead <= 0xD7) {
            table = PYTableA;
            index = IndexHigh(lead, trail, 0xB0);
        } else if (lead >= 0xD8 && lead <= 0xF7) {
            table = PYTableB;
            index = IndexHigh(lead, trail, 0xD8);
        } else if (lead >= 0x81 && lead <= 0xA0) {
            table = PYTableC;
            index = IndexHigh(lead, trail, 0x81);
        }
    } else if (trail >= 0x40 && trail <= 0xA0 && trail != 0x7F) {
        if (lead >= 0x81 && lead <= 0xA0) {
            table = PYTableD;
            index = IndexLow(lead, trail, 0x81);
        } else if (lead >= 0xB0 && lead <= 0xFD) {
            table = PYTableE;
            index = IndexLow(lead, trail, 0xB0);
        }
    }
    return table ? table + index * kEntrySize : nullptr;
}

// The letters of a character's entry up to the first blank; empty when it has none.
std::string_view EntryLetters(unsigned char lead, unsigned char trail) {
    const char* entry = FindEntry(lead, trail);
    if (!entry) return {};
    std::string_view letters(entry, kEntrySize);
    return letters.substr(0, letters.find(' '));
}

std::u32string CandidatesOf(char32_t cp) {
    if (cp < 0x80) return std::u32string(1, cp);
    std::string gbk = rtl::ToGbk(rtl::Utf32ToUtf8(std::u32string_view(&cp, 1)));
    // Characters GBK lacks come back as four GB18030 bytes and have no entry.
    if (gbk.size() == 2) {
        std::string_view letters =
            EntryLetters(static_cast<unsigned char>(gbk[0]), static_cast<unsigned char>(gbk[1]));
        if (!letters.empty()) return std::u32string(letters.begin(), letters.end());
    }
    return std::u32string(1, cp);
}

char32_t FoldAscii(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c; }

bool HasCandidate(const std::u32string& candidates, char32_t c) {
    for (char32_t candidate : candidates) {
        if (FoldAscii(candidate) == c) return true;
    }
    return false;
}

// A variant as one item of delimited text: quoted when a reader would otherwise split it.
void AppendDelimited(std::string& out, const std::string& variant) {
    if (variant.find_first_of(" ,\"") == std::string::npos) {
        out += variant;
        return;
    }
    out += '"';
    for (char c : variant) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string GetPYInitial(unsigned char lead, unsigned char trail, bool FirstOnly) {
    std::string_view letters = EntryLetters(lead, trail);
    if (letters.empty()) {
        const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        return rtl::FromGbk(std::string_view(bytes, 2));
    }
    return std::string(FirstOnly ? letters.substr(0, 1) : letters);
}

std::vector<std::u32string> GetPYCandidates(std::string_view text) {
    std::vector<std::u32string> result;
    for (char32_t cp : rtl::Utf8ToUtf32(text)) result.push_back(CandidatesOf(cp));
    return result;
}

std::string GetPYInitialsList(std::string_view text) {
    std::vector<std::string> variants;
    for (const std::u32string& candidates : GetPYCandidates(text)) {
        if (variants.empty()) {
            for (char32_t c : candidates) variants.push_back(rtl::Utf32ToUtf8({&c, 1}));
            continue;
        }
        // Candidate-major order: all old variants with the first candidate, then the second...
        std::vector<std::string> next;
        next.reserve(variants.size() * candidates.size());
        for (char32_t c : candidates) {
            std::string suffix = rtl::Utf32ToUtf8({&c, 1});
            for (const std::string& variant : variants) next.push_back(variant + suffix);
        }
        variants.swap(next);
    }
    std::string result;
    for (size_t i = 0; i < variants.size(); ++i) {
        if (i > 0) result += ',';
        AppendDelimited(result, variants[i]);
    }
    return result;
}

bool MatchPYInitials(std::string_view typed, std::string_view name) {
    return MatchPYInitials(typed, GetPYCandidates(name));
}

bool MatchPYInitials(std::string_view typed, const std::vector<std::u32string>& candidates) {
    std::u32string wanted = rtl::Utf8ToUtf32(typed);
    for (char32_t& c : wanted) c = FoldAscii(c);
    if (wanted.size() > candidates.size()) return false;
    // Every candidate is a single code point, so a variant has exactly one code point per
    // character and the choices at different characters are independent: `typed` occurs in some
    // variant iff, at some start, each of its code points is among the candidates there.
    for (size_t start = 0; start + wanted.size() <= candidates.size(); ++start) {
        size_t j = 0;
        while (j < wanted.size() && HasCandidate(candidates[start + j], wanted[j])) ++j;
        if (j == wanted.size()) return true;
    }
    return false;
}

}  // namespace pinyin
