/*
 * Edits and reads parameter texts by cutting them at ";", working on the pieces and joining them
 * again. SetParamValue, DeleteParamValue and GetParamValue share SplitParamString and compare
 * names through NameOf, stopping at the first match. Values are escaped on the way in and turned
 * back on the way out, so a stored value adds no separator of its own. No state is kept between
 * calls.
 */
#include "hostlib/ParamString.h"

#include "rtl/Text.h"

namespace shellview {

namespace {

std::string_view NameOf(std::string_view piece) { return piece.substr(0, piece.find('=')); }

std::string Rebuilt(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces) {
        const size_t eq = piece.find('=');
        // A piece without "=" is a name with an empty value.
        text += eq == std::string::npos ? piece + "=" : piece;
        text += ';';
    }
    return text;
}

}  // namespace

std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to,
                        bool caseSensitive) {
    // An empty search text would match at every position without moving pos on, so the input is
    // returned as it is.
    if (from.empty()) return std::string(text);
    std::string result;
    size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view rest = text.substr(pos);
        const bool match = rest.size() >= from.size() &&
                           (caseSensitive ? rest.substr(0, from.size()) == from
                                          : rtl::SameText(rest.substr(0, from.size()), from));
        if (match) {
            result += to;
            // The scan goes on behind the match in the source and does not look at the inserted
            // text, so a replacement that contains the search text cannot loop.
            pos += from.size();
        } else {
            result += text[pos++];
        }
    }
    return result;
}

std::string EscapeParamValue(std::string_view value) {
    return ReplaceText(ReplaceText(value, "=", "&eq%", true), ";", "&lim%", true);
}

void SplitParamString(std::string_view text, std::vector<std::string>& pieces) {
    size_t start = 0;
    // With "a=1;" start reaches 4, the size of the text; that last round finds an empty piece,
    // skips it and leaves the loop.
    while (start <= text.size()) {
        const size_t end = text.find(';', start);
        const std::string_view piece =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) pieces.emplace_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

std::string SetParamValue(std::string_view text, std::string_view name, std::string_view value) {
    const std::string escaped = EscapeParamValue(value);
    if (text.empty()) return std::string(name) + "=" + escaped;
    std::vector<std::string> pieces;
    SplitParamString(text, pieces);
    for (std::string& piece : pieces) {
        if (!rtl::SameText(NameOf(piece), name)) continue;
        piece = std::string(NameOf(piece)) + "=" + escaped;
        return Rebuilt(pieces);
    }
    // The original text is extended here, not rebuilt, so empty pieces survive: ";;a=1" with c set
    // to 3 gives ";;a=1;c=3".
    std::string result(text);
    if (result.back() != ';') result += ';';
    return result + std::string(name) + "=" + escaped;
}

std::string DeleteParamValue(std::string_view text, std::string_view name) {
    if (text.empty()) return {};
    std::vector<std::string> pieces;
    SplitParamString(text, pieces);
    for (auto it = pieces.begin(); it != pieces.end(); ++it) {
        if (!rtl::SameText(NameOf(*it), name)) continue;
        pieces.erase(it);
        return Rebuilt(pieces);
    }
    return std::string(text);
}

std::string GetParamValue(std::string_view text, std::string_view name) {
    std::vector<std::string> pieces;
    SplitParamString(text, pieces);
    for (const std::string& piece : pieces) {
        if (!rtl::SameText(NameOf(piece), name)) continue;
        const size_t eq = piece.find('=');
        if (eq == std::string::npos) return {};
        return ReplaceText(ReplaceText(piece.substr(eq + 1), "&lim%", ";", true), "&eq%", "=",
                           true);
    }
    return {};
}

}  // namespace shellview
