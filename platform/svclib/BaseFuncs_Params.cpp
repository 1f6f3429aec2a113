#include "svclib/BaseFuncs.h"

#include <vector>

#include "rtl/Text.h"

// Parameter strings "NAME=value;NAME2=value2;".
namespace svclib {

namespace {

std::vector<std::string> Pieces(std::string_view params) {
    std::vector<std::string> pieces;
    for (std::string& piece : rtl::Split(params, ";")) {
        if (!rtl::Trim(piece).empty()) pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Calls `visit` with every piece of the text that is not blank, in order, as a view into it, and
// stops at the first piece for which it answers true (then true). The tags of every imported
// and saved row are read and set several times each, so nothing is copied or collected.
template <class Visit>
bool ForEachPiece(std::string_view params, Visit visit) {
    for (size_t start = 0; start <= params.size();) {
        size_t end = params.find(';', start);
        if (end == std::string_view::npos) end = params.size();
        const std::string_view piece = params.substr(start, end - start);
        if (!rtl::TrimView(piece).empty() && visit(piece)) return true;
        start = end + 1;
    }
    return false;
}

bool NameIs(std::string_view piece, std::string_view escapedName) {
    return rtl::SameText(rtl::TrimView(piece.substr(0, piece.find('='))), escapedName);
}

// Appends the text with "=" and ";" escaped as EscapeParam writes them.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '=') {
            out += "&eq%";
        } else if (c == ';') {
            out += "&lim%";
        } else {
            out += c;
        }
    }
}

// A name as it stands in the text: escaped into `buffer` only when it holds "=" or ";".
std::string_view EscapedName(std::string_view name, std::string& buffer) {
    name = rtl::TrimView(name);
    if (name.find_first_of("=;") == std::string_view::npos) return name;
    AppendEscaped(buffer, name);
    return buffer;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces) {
        text += piece;
        text += ';';
    }
    return text;
}

}  // namespace

std::string TBaseFuncs::EscapeParam(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscaped(escaped, text);
    return escaped;
}

std::string TBaseFuncs::UnescapeParam(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return std::string(text);
    return rtl::ReplaceAll(rtl::ReplaceAll(text, "&eq%", "="), "&lim%", ";");
}

void TBaseFuncs::SetParamValue(std::string& params, std::string_view name, std::string_view value) {
    std::string buffer;
    const std::string_view key = EscapedName(name, buffer);
    if (key.empty()) return;
    // A text as written here (every piece followed by ";", none blank) is changed in place: a
    // row's tags are set several times on every import and save. Any other is written anew.
    bool written = true;
    size_t at = std::string::npos;
    size_t atEnd = 0;
    for (size_t start = 0; start < params.size();) {
        size_t end = params.find(';', start);
        if (end == std::string::npos) {
            written = false;
            end = params.size();
        }
        const std::string_view piece = std::string_view(params).substr(start, end - start);
        if (rtl::TrimView(piece).empty()) {
            written = false;
        } else if (at == std::string::npos && NameIs(piece, key)) {
            at = start;
            atEnd = end;
        }
        start = end + 1;
    }
    std::string pair;
    pair.reserve(key.size() + value.size() + 1);
    pair += key;
    pair += '=';
    AppendEscaped(pair, value);
    if (written) {
        if (at != std::string::npos) {
            params.replace(at, atEnd - at, pair);
        } else {
            params += pair;
            params += ';';
        }
        return;
    }
    std::string text;
    text.reserve(params.size() + pair.size() + 1);
    bool replaced = false;
    ForEachPiece(params, [&](std::string_view piece) {
        text += !replaced && NameIs(piece, key) ? (replaced = true, std::string_view(pair)) : piece;
        text += ';';
        return false;
    });
    if (!replaced) {
        text += pair;
        text += ';';
    }
    params = std::move(text);
}

std::string TBaseFuncs::GetParamValue(std::string_view params, std::string_view name) {
    std::string buffer;
    const std::string_view key = EscapedName(name, buffer);
    if (key.empty()) return {};
    std::string value;
    ForEachPiece(params, [&](std::string_view piece) {
        if (!NameIs(piece, key)) return false;
        const size_t eq = piece.find('=');
        if (eq != std::string_view::npos) value = UnescapeParam(piece.substr(eq + 1));
        return true;
    });
    return value;
}

bool TBaseFuncs::HasParam(std::string_view params, std::string_view name) {
    std::string buffer;
    const std::string_view key = EscapedName(name, buffer);
    if (key.empty()) return false;
    return ForEachPiece(params, [&](std::string_view piece) { return NameIs(piece, key); });
}

void TBaseFuncs::DeleteParam(std::string& params, std::string_view name) {
    std::string buffer;
    const std::string_view key = EscapedName(name, buffer);
    if (key.empty()) return;
    std::vector<std::string> kept;
    bool found = false;
    for (std::string& piece : Pieces(params)) {
        if (NameIs(piece, key)) {
            found = true;
        } else {
            kept.push_back(std::move(piece));
        }
    }
    if (found) params = Joined(kept);
}

}  // namespace svclib
