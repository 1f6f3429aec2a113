/*
 * Turns the two XML texts of a download into plain structs, with each problem noted in a field of
 * the result. Both readers go through LoadRoot, which checks size and nesting before pugixml
 * builds a tree. Refused has to be looked at first, because the fields for missing elements stay
 * unset after a refusal. The amounts of a row carry no names: their position in AmountElements is
 * what ties them to a field.
 */
#include "withholdcore/calc/f_YKYJPreviousTaxAnswer.h"

#include <pugixml.hpp>

#include <cstring>

#include "rtl/Format.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "withholdcore/calc/f_YKYJPreviousTaxFields.h"

namespace withholdcore::pretax {

namespace {

constexpr const char* TooDeepText = "往月累计数据报文层次过深，请联系服务提供商。";

// The position after `end` at or after `from`; npos when it never comes.
size_t After(std::string_view text, size_t from, std::string_view end) {
    // In "<!--a-->" searched from 4, the end mark is found at 5 and the answer is 8.
    const size_t at = text.find(end, from);
    return at == std::string_view::npos ? at : at + end.size();
}

// A document that may be parsed: within the size and nesting limits. Else the refusal text.
std::string CheckDocument(std::string_view xml) {
    // Size goes first, so the nesting scan runs over a bounded text.
    if (xml.size() > MaxDocumentBytes) return TooLargeText;
    if (!XmlNestingWithin(xml)) return TooDeepText;
    return {};
}

// The "taxML" root of a document within the limits (`refused` says why not); none when the text
// is no XML or lacks it.
pugi::xml_node LoadRoot(pugi::xml_document& doc, std::string_view xml, std::string& refused) {
    refused = CheckDocument(xml);
    if (!refused.empty()) return {};
    // No DTD, no entity expansion beyond the predefined ones.
    const unsigned options = pugi::parse_default & ~pugi::parse_doctype;
    // The returned node is a handle into `doc`, so the caller's document must outlive it. An empty
    // node with `refused` empty means bad XML or another root.
    if (!doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8)) return {};
    return doc.child("taxML");
}

std::string TextOf(const pugi::xml_node& parent, const char* name) {
    // A missing child is a null node in pugixml, whose value is "", so no test is needed here.
    return parent.child(name).child_value();
}

// An integer text as the common conversion reads it; 0 when it is none.
int64_t IntOr0(std::string_view text) {
    int64_t value = 0;
    return rtl::TryStrToInt64(rtl::Trim(text), value) ? value : 0;
}

}  // namespace

bool XmlNestingWithin(std::string_view xml, size_t maxDepth) {
    // Counts the start tags still open. "<a><b/><c></c></a>" reaches 2, since "<b/>" closes itself
    // and is not counted: a limit of 2 passes and a limit of 1 fails.
    size_t depth = 0;
    size_t i = 0;
    while (i < xml.size()) {
        const size_t open = xml.find('<', i);
        if (open == std::string_view::npos) break;
        const std::string_view rest = xml.substr(open);
        if (rest.starts_with("<!--")) {
            i = After(xml, open + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = After(xml, open + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            i = After(xml, open + 2, "?>");
        } else if (rest.starts_with("<!")) {
            i = After(xml, open + 2, ">");
        } else if (rest.starts_with("</")) {
            // A stray end tag at depth 0 is ignored, as the unsigned depth would otherwise wrap
            // round to a huge value.
            if (depth > 0) --depth;
            i = After(xml, open + 2, ">");
        } else {
            // A start tag: its end is the first ">" outside a quoted attribute value.
            size_t j = open + 1;
            // Holds the open quote character, or 0 outside quotes, so the ">" in <a t="x>y"> does
            // not end the tag.
            char quote = 0;
            for (; j < xml.size(); ++j) {
                const char c = xml[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // A tag that is cut off ends the scan without a refusal.
            if (j >= xml.size()) break;
            if (xml[j - 1] != '/' && ++depth > maxDepth) return false;
            i = j + 1;
        }
        if (i == std::string_view::npos) break;
    }
    return true;
}

const std::vector<std::string>& AmountElements() {
#define ULV_PRETAX_ELEMENT_NAME(Name, Element) #Element,
    static rtl::TPluginOwned<const std::vector<std::string>> ownedNames;
    const std::vector<std::string>& names = ownedNames.Get(
        [] { return std::vector<std::string>{ULV_YKYJ_PRETAX_AMOUNTS(ULV_PRETAX_ELEMENT_NAME)}; });
#undef ULV_PRETAX_ELEMENT_NAME
    return names;
}

TAnswerDocument ReadAnswerDocument(std::string_view xml) {
    TAnswerDocument answer;
    pugi::xml_document doc;
    const pugi::xml_node root = LoadRoot(doc, xml, answer.Refused);
    if (!answer.Refused.empty()) return answer;
    if (!root) {
        answer.Missing = "taxML";
        return answer;
    }
    const pugi::xml_node flag = root.child("xzjgbz");
    if (!flag) {
        answer.Missing = "xzjgbz";
        return answer;
    }
    answer.Flag = flag.child_value();
    // Text that is no integer reads as 0 and so counts as a failure; Flag keeps the raw text for
    // the caller's log.
    answer.Success = IntOr0(answer.Flag) == 1;
    // A failed answer returns before "ywbw" is looked for, so its absence is not reported then.
    if (!answer.Success) {
        const pugi::xml_node message = root.child("errMsg");
        answer.HasErrMsg = static_cast<bool>(message);
        answer.ErrMsg = message.child_value();
        return answer;
    }
    const pugi::xml_node ywbw = root.child("ywbw");
    if (!ywbw) {
        answer.Missing = "ywbw";
        return answer;
    }
    answer.Ywbw = rtl::Trim(ywbw.child_value());
    return answer;
}

TRowsDocument ReadRowsDocument(std::string_view xml) {
    TRowsDocument result;
    pugi::xml_document doc;
    const pugi::xml_node root = LoadRoot(doc, xml, result.Refused);
    if (!result.Refused.empty()) return result;
    if (!root) {
        result.NoTaxML = true;
        return result;
    }
    const pugi::xml_node list = root.child("wqsbsjLb");
    if (!list) {
        result.NoList = true;
        return result;
    }
    // Rows are counted ahead of the reading, so a list above MaxRows is refused before Rows takes
    // memory. Text between the rows is not counted.
    size_t count = 0;
    for (const pugi::xml_node& row : list.children()) {
        if (row.type() == pugi::node_element) ++count;
    }
    if (count > MaxRows) {
        result.Refused = rtl::Format("往月累计数据超过%d行，请联系服务提供商。",
                                     {static_cast<int64_t>(MaxRows)});
        return result;
    }
    const std::vector<std::string>& elements = AmountElements();
    result.Rows.reserve(count);
    for (const pugi::xml_node& node : list.children()) {
        if (node.type() != pugi::node_element) continue;
        TAnswerRow row;
        for (const char* name : {"sfzjhm", "sfzjlxdm", "sdxmDm"}) {
            // The element must exist but may be empty. Rows are numbered from 1: with two rows
            // read, a fault in the next one is reported as row 3, and the two are dropped.
            if (!node.child(name)) {
                result.BadRow =
                    rtl::Format("第%d行缺少%s节点。",
                                {static_cast<int64_t>(result.Rows.size() + 1), std::string(name)});
                result.Rows.clear();
                return result;
            }
        }
        row.Sfzjhm = rtl::Trim(TextOf(node, "sfzjhm"));
        row.Sfzjlxdm = rtl::Trim(TextOf(node, "sfzjlxdm"));
        row.SdxmDm = rtl::Trim(TextOf(node, "sdxmDm"));
        row.Amounts.reserve(elements.size());
        // A missing element still adds "", which keeps the later amounts at their own positions.
        for (const std::string& element : elements) {
            row.Amounts.push_back(rtl::Trim(TextOf(node, element.c_str())));
        }
        result.Rows.push_back(std::move(row));
    }
    return result;
}

}  // namespace withholdcore::pretax
