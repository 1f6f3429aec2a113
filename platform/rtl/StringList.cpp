/*
 * Keeps an ordered vector of strings and serves it as a plain list, as name=value pairs and as
 * line or delimiter separated text. SetText and SetDelimitedText clear the list and pass the
 * pieces they cut through Add, so Sorted and CaseSensitive must be set before reading: they decide
 * where a piece lands and whether a duplicate is dropped. Lookups, Add and Sort share Compare.
 * Setting Sorted moves nothing by itself; Add then searches by halving and relies on the items
 * being in Compare order already.
 */
#include "rtl/StringList.h"

#include <algorithm>
#include <utility>

#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace rtl {

namespace {

// Blanks in the class library's sense: every control character and the space.
bool IsListBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

// The item in quotes, each quote inside doubled.
std::string Quoted(std::string_view s, char quote) {
    // With a double quote as the quote character, a"b becomes "a""b".
    std::string out(1, quote);
    for (char c : s) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

}  // namespace

const std::string& TStringList::operator[](int i) const {
    if (i < 0 || i >= Count()) {
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    }
    return FItems[static_cast<size_t>(i)];
}

std::string& TStringList::operator[](int i) {
    // Goes through the const overload to share its range check; casting const away is sound
    // because this object is not const here.
    return const_cast<std::string&>(std::as_const(*this)[i]);
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
    if (CaseSensitive) return a.compare(b);
    return CompareText(a, b);
}

int TStringList::Add(std::string_view s) {
    if (!Sorted) {
        FItems.emplace_back(s);
        return Count() - 1;
    }
    // Finds the first item not less than s: adding "c" to "b", "d" gives index 1, and an equal
    // item, if present, is exactly the one found.
    auto it = std::lower_bound(
        FItems.begin(), FItems.end(), s,
        [this](const std::string& a, std::string_view b) { return Compare(a, b) < 0; });
    const int index = static_cast<int>(it - FItems.begin());
    // A sorted list ignores duplicates, as the class library's default did.
    if (it != FItems.end() && Compare(*it, s) == 0) return index;
    FItems.emplace(it, s);
    return index;
}

void TStringList::Insert(int index, std::string_view s) {
    if (Sorted) throw EListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count()) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    // An index equal to Count() is allowed and appends.
    FItems.emplace(FItems.begin() + index, s);
}

void TStringList::Delete(int index) {
    (void)(*this)[index];  // range check
    FItems.erase(FItems.begin() + index);
}

int TStringList::IndexOf(std::string_view s) const {
    // Walks from the front even when Sorted is set, so it does not depend on the order and returns
    // the first match.
    for (int i = 0; i < Count(); ++i) {
        if (Compare(FItems[i], s) == 0) return i;
    }
    return -1;
}

int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string_view item = FItems[i];
        const size_t eq = item.find('=');
        // Items without "=" are skipped, so an empty name matches "=x" but not a plain text.
        if (eq != std::string_view::npos && Compare(item.substr(0, eq), name) == 0) return i;
    }
    return -1;
}

std::string TStringList::Names(int index) const {
    const std::string& item = (*this)[index];
    const size_t eq = item.find('=');
    return eq == std::string::npos ? std::string() : item.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& item = (*this)[index];
    const size_t eq = item.find('=');
    // Splits at the first "=": "a=b=c" has the name "a" and the value "b=c".
    return eq == std::string::npos ? std::string() : item.substr(eq + 1);
}

std::string TStringList::Values(std::string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    const int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    // Built before the old entry is deleted, so name and value may be views into that entry.
    std::string item = std::string(name) + '=' + std::string(value);
    if (i < 0 || Sorted) {
        // A sorted list re-inserts so the changed item lands in its place.
        if (i >= 0) Delete(i);
        Add(item);
    } else {
        FItems[i] = std::move(item);
    }
}

std::string TStringList::Text() const {
    std::string out;
    for (const auto& s : FItems) {
        out += s;
        out += '\n';
    }
    return out;
}

void TStringList::SetText(std::string_view text) {
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
        // Either character ends a line: "a\n\nb" gives "a", an empty item and "b".
        size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string_view::npos) eol = text.size();
        Add(text.substr(pos, eol - pos));
        pos = eol + 1;
        // Steps over the second half of "\r\n", which would otherwise add an empty item: in
        // "a\r\nb" pos goes from 2 to 3.
        if (eol + 1 < text.size() && text[eol] == '\r' && text[eol + 1] == '\n') ++pos;
    }
}

std::string TStringList::DelimitedText() const {
    // Without the quotes a single empty item would be written as empty text, the same as an empty
    // list.
    if (Count() == 1 && FItems[0].empty()) return std::string(2, QuoteChar);
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = FItems[i];
        // Quote what would otherwise split or lose characters when read back.
        const bool quote = std::any_of(s.begin(), s.end(), [this](char c) {
            return c == QuoteChar || c == Delimiter || (!StrictDelimiter && IsListBlank(c));
        });
        if (i > 0) out += Delimiter;
        out += quote ? Quoted(s, QuoteChar) : s;
    }
    return out;
}

void TStringList::SetDelimitedText(std::string_view text) {
    // Follows the class library's reader: a NUL ends the text, blanks separate items unless
    // StrictDelimiter is set, a quoted item keeps its blanks and delimiters, a doubled quote inside
    // it is one quote, and a delimiter at the very end adds an empty item.
    Clear();
    // Reads NUL past the end, so the look-ahead at p + 1 needs no bounds check and the loops stop
    // there as they do at a NUL in the text.
    const auto at = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
    const auto skipBlanks = [&](size_t& i) {
        if (!StrictDelimiter) {
            while (IsListBlank(at(i))) ++i;
        }
    };
    size_t p = 0;
    skipBlanks(p);
    while (at(p) != '\0') {
        std::string item;
        if (at(p) == QuoteChar) {
            ++p;
            while (at(p) != '\0') {
                if (at(p) == QuoteChar) {
                    // A quote followed by another stands for one quote in the item; one followed
                    // by something else closes it.
                    if (at(p + 1) != QuoteChar) {
                        ++p;
                        break;
                    }
                    ++p;
                }
                item += at(p++);
            }
        } else {
            const size_t start = p;
            while (at(p) != '\0' && at(p) != Delimiter &&
                   (StrictDelimiter || !IsListBlank(at(p)))) {
                ++p;
            }
            // Empty when a delimiter stands here: ",a" gives an empty item and "a".
            item = text.substr(start, p - start);
        }
        Add(item);
        skipBlanks(p);
        if (at(p) == Delimiter) {
            if (at(p + 1) == '\0') Add("");
            ++p;
            skipBlanks(p);
        }
    }
}

std::string TStringList::CommaText() const {
    TStringList copy = WithCommaSettings();
    // Copied directly, not through Add, so the order and any duplicates stay as they are.
    copy.FItems = FItems;
    return copy.DelimitedText();
}

void TStringList::SetCommaText(std::string_view text) {
    // Parsing into a separate list leaves this list's Delimiter and QuoteChar alone, and text may
    // point into this list because Clear comes after the parse. The items then go in under this
    // list's own Sorted setting.
    TStringList parsed = WithCommaSettings();
    parsed.SetDelimitedText(text);
    Clear();
    for (const auto& s : parsed.FItems) Add(s);
}

TStringList TStringList::WithCommaSettings() const {
    TStringList l;
    l.Delimiter = ',';
    l.QuoteChar = '"';
    l.StrictDelimiter = StrictDelimiter;
    return l;
}

void TStringList::Sort() {
    // Stable, so items that differ only in case keep their order when CaseSensitive is off. Sorted
    // is left unchanged.
    std::stable_sort(
        FItems.begin(), FItems.end(),
        [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
}

}  // namespace rtl
