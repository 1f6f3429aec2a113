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

// Pieces as views into the text: the tags of every imported and saved row are read and set
// several times each.
std::vector<std::string_view> PieceViews(std::string_view params) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        const size_t end = params.find(';', start);
        const std::string_view piece =
            params.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!rtl::TrimView(piece).empty()) pieces.push_back(piece);
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

bool NameIs(std::string_view piece, std::string_view escapedName) {
    return rtl::SameText(rtl::Trim(piece.substr(0, piece.find('='))), escapedName);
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
    return rtl::ReplaceAll(rtl::ReplaceAll(text, "=", "&eq%"), ";", "&lim%");
}

std::string TBaseFuncs::UnescapeParam(std::string_view text) {
    return rtl::ReplaceAll(rtl::ReplaceAll(text, "&eq%", "="), "&lim%", ";");
}

void TBaseFuncs::SetParamValue(std::string& params, std::string_view name, std::string_view value) {
    std::string key = EscapeParam(rtl::Trim(name));
    if (key.empty()) return;
    std::string pair = key + "=" + EscapeParam(value);
    std::string text;
    text.reserve(params.size() + pair.size() + 1);
    bool replaced = false;
    for (const std::string_view piece : PieceViews(params)) {
        text += !replaced && NameIs(piece, key) ? (replaced = true, std::string_view(pair)) : piece;
        text += ';';
    }
    if (!replaced) {
        text += pair;
        text += ';';
    }
    params = std::move(text);
}

std::string TBaseFuncs::GetParamValue(std::string_view params, std::string_view name) {
    std::string key = EscapeParam(rtl::Trim(name));
    if (key.empty()) return {};
    for (const std::string_view piece : PieceViews(params)) {
        if (!NameIs(piece, key)) continue;
        size_t eq = piece.find('=');
        return eq == std::string::npos ? std::string() : UnescapeParam(piece.substr(eq + 1));
    }
    return {};
}

bool TBaseFuncs::HasParam(std::string_view params, std::string_view name) {
    std::string key = EscapeParam(rtl::Trim(name));
    if (key.empty()) return false;
    for (const std::string_view piece : PieceViews(params)) {
        if (NameIs(piece, key)) return true;
    }
    return false;
}

void TBaseFuncs::DeleteParam(std::string& params, std::string_view name) {
    std::string key = EscapeParam(rtl::Trim(name));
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
