/*
 * Turns the XML of one answer file into plain entries of lower-case names and trimmed texts, and
 * holds the helpers for the file's name and for the message shown to the user. ReadAnswerFile
 * takes the document element's first child element, picks the kind from its name and copies the
 * children's texts, so the result doesn't depend on the XML tree afterwards. Input it can't use
 * gives an empty result instead of an error. The functions share no state and need no order of
 * calls.
 */
#include "withholdcore/declare/f_YKYJDeclareAnswer.h"

#include <pugixml.hpp>

#include "rtl/Format.h"
#include "rtl/Text.h"

namespace withholdcore {

namespace {

constexpr std::string_view LeftBracket = "【";
constexpr std::string_view RightBracket = "】";

// The comparison is exact, so the caller lower-cases the name first.
TAnswerKind KindOf(std::string_view lowerName) {
    if (lowerName == "sbfkbody") return TAnswerKind::Declaration;
    if (lowerName == "kkfkbody") return TAnswerKind::Deduction;
    if (lowerName == "fkxxbody") return TAnswerKind::Summary;
    if (lowerName == "zffk") return TAnswerKind::Invalidation;
    return TAnswerKind::Other;
}

pugi::xml_node FirstElement(const pugi::xml_node& parent) {
    // Text and CDATA are nodes too, so first_child() alone could return something that isn't an
    // element.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return child;
    return {};
}

// The whole text under an element (a value split by comments or CDATA reads as one).
std::string TextOf(const pugi::xml_node& node) {
    // Only the element's direct text nodes are joined; the text of a nested element is left out.
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return rtl::Trim(text);
}

TAnswerEntry EntryOf(const pugi::xml_node& node) {
    TAnswerEntry entry;
    for (pugi::xml_node field = node.first_child(); field; field = field.next_sibling()) {
        if (field.type() != pugi::node_element) continue;
        // Fields past the limit are dropped without a mark; the entry keeps the first 64.
        if (entry.Fields.size() >= MaxAnswerFields) break;
        entry.Fields.emplace_back(rtl::LowerCase(field.name()), TextOf(field));
    }
    return entry;
}

// The text between the n-th "【" (counted from `from`) and the "】" after it; the position after
// that "】" goes to `from`. Empty when there is none.
std::string NextBracketed(std::string_view text, size_t& from) {
    const size_t open = text.find(LeftBracket, from);
    if (open == std::string_view::npos) return {};
    // The bracket takes several bytes in UTF-8, so its size is added and not 1.
    const size_t start = open + LeftBracket.size();
    const size_t close = text.find(RightBracket, start);
    if (close == std::string_view::npos) return {};
    from = close + RightBracket.size();
    return std::string(text.substr(start, close - start));
}

}  // namespace

std::string TAnswerEntry::Value(std::string_view name) const {
    // The first field wins when a name occurs twice.
    for (const auto& [key, value] : Fields)
        if (key == name) return value;
    return {};
}

TAnswerFile ReadAnswerFile(std::string_view xml) {
    TAnswerFile file;
    if (xml.size() > MaxAnswerFileBytes) return file;
    pugi::xml_document doc;
    // No DTD, no entity expansion beyond the predefined ones.
    const unsigned options = pugi::parse_default & ~pugi::parse_doctype;
    if (!doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_auto)) return file;
    const pugi::xml_node body = FirstElement(doc.document_element());
    if (!body) return file;
    file.Kind = KindOf(rtl::LowerCase(body.name()));
    // The body is itself the one entry here and its children are the fields, so the entry count
    // below doesn't apply.
    if (file.Kind == TAnswerKind::Invalidation) {
        file.Entries.push_back(EntryOf(body));
        return file;
    }
    // Counted before an entry is built. Past the limit Kind stays set and Entries stays empty,
    // which the declaration and deduction handlers report as an illegal file.
    size_t count = 0;
    for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) ++count;
    if (count > MaxAnswerEntries) {
        file.TooMany = true;
        return file;
    }
    file.Entries.reserve(count);
    for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) file.Entries.push_back(EntryOf(child));
    return file;
}

std::pair<std::string, std::string> SplitAnswerFileName(std::string_view name) {
    const size_t bar = name.find('_');
    // For "ab_123.zip" the bar is at 2 and the size 10 exceeds 7, giving "ab" and "123". "ab_.zip"
    // has size 7 and gives two empty strings.
    if (bar == std::string_view::npos || name.size() <= bar + 1 + 4) return {};
    return {std::string(name.substr(0, bar)),
            std::string(name.substr(bar + 1, name.size() - bar - 1 - 4))};
}

std::string TranslateAnswerMessage(std::string_view message, std::string_view region) {
    size_t from = 0;
    if (message.find("3666821") != std::string_view::npos) {
        const std::string period = NextBracketed(message, from);
        const char* format =
            region.starts_with("51")
                ? "只允许更正【%"
                  "s】属期之后的申报数据，如需更正早期数据，请导出介质申报文件到税务大厅办理"
            : region.starts_with("3502")
                ? "只允许更正【%s】属期之后的申报数据，如需更正早期数据，请与税管员联系"
                : "只允许更正【%s】属期之后的申报数据，如需更正早期数据，请到税务大厅办理";
        return rtl::Format(format, {period});
    }
    // The two calls share `from`, so the second bracket pair is searched for after the first: the
    // allowed count, then the count already used.
    if (message.find("3666822") != std::string_view::npos) {
        const std::string allowed = NextBracketed(message, from);
        const std::string done = NextBracketed(message, from);
        const char* format =
            region.starts_with("51")
                ? "当前属期只允许更正【%s】次，已经更正过【%"
                  "s】次，如需再次更正，请导出介质申报文件到税务大厅办理"
                : "当前属期只允许更正【%s】次，已经更正过【%s】次。如需再次更正，请到税务大厅办理";
        return rtl::Format(format, {allowed, done});
    }
    if (message.find("36661014") != std::string_view::npos)
        return "该税款所属期已申报，请不要重复申报";
    return std::string(message);
}

}  // namespace withholdcore
