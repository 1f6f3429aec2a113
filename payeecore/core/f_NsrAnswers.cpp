#include "payeecore/core/f_NsrAnswers.h"

#include <pugixml.hpp>

#include <nlohmann/json.hpp>

#include "rtl/JsonDepth.h"
#include "rtl/Text.h"

namespace payeecore::answers {

namespace {

using TJson = nlohmann::json;

// The taxML root of a document within the size bound; none when the text is no such XML. No
// DTD and no entities beyond the predefined ones.
pugi::xml_node LoadRoot(pugi::xml_document& doc, std::string_view xml) {
    if (xml.empty() || xml.size() > MaxDocumentBytes) return {};
    const unsigned options = pugi::parse_default & ~pugi::parse_doctype;
    if (!doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8)) return {};
    return doc.child("taxML");
}

std::string Text(const pugi::xml_node& node, const char* name) {
    return rtl::Trim(node.child(name).child_value());
}

// The children of a list element, at most MaxRows of them; false past that.
template <class TRow, class F>
bool ReadChildren(const pugi::xml_node& list, std::vector<TRow>& rows, F&& read) {
    for (const pugi::xml_node& child : list.children()) {
        if (child.type() != pugi::node_element) continue;
        if (rows.size() >= MaxRows) {
            rows.clear();
            return false;
        }
        rows.push_back(read(child));
    }
    return true;
}

TJson ParseObject(std::string_view text) {
    if (text.size() > MaxDocumentBytes) return TJson(TJson::value_t::discarded);
    return rtl::ParseOutsideJson<TJson>(text);
}

std::string MemberText(const TJson& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

TFeedbackEnvelope ReadFeedbackEnvelope(std::string_view xml) {
    TFeedbackEnvelope out;
    pugi::xml_document doc;
    const pugi::xml_node root = LoadRoot(doc, xml);
    const pugi::xml_node ywbw = root.child("ywbw");
    if (!ywbw) return out;
    out.HasYwbw = true;
    out.Ywbw = rtl::Trim(ywbw.child_value());
    return out;
}

TFeedbackResult ReadFeedbackResult(std::string_view xml) {
    TFeedbackResult out;
    pugi::xml_document doc;
    const pugi::xml_node root = LoadRoot(doc, xml);
    if (!root) return out;
    out.Loaded = true;
    out.Bsjg = Text(root, "bsjg");
    out.Sbyy = Text(root, "sbyy");
    out.TooManyRows = !ReadChildren(root.child("cjxxfkLb"), out.Rows, [](const pugi::xml_node& c) {
        return TFeedbackRow{Text(c, "sfzjlxDm"), Text(c, "sfzjhm"), Text(c, "zrrdjxh"),
                            Text(c, "zrrdah"),   Text(c, "nsrsbh"), Text(c, "djjg"),
                            Text(c, "djsbyy"),   Text(c, "jdjg"),   Text(c, "jdsbyy"),
                            Text(c, "sfyzzt")};
    });
    return out;
}

TIdentityResult ReadIdentityResult(std::string_view xml) {
    TIdentityResult out;
    pugi::xml_document doc;
    const pugi::xml_node list = LoadRoot(doc, xml).child("zrrxxBatchResponses");
    if (!list) return out;
    out.HasList = true;
    out.TooManyRows = !ReadChildren(list, out.Rows, [](const pugi::xml_node& c) {
        return TIdentityRow{Text(c, "sfzjlxdm"), Text(c, "sfzjhm"), Text(c, "djxh"),
                            Text(c, "zrrdah"),   Text(c, "nsrsbh"), Text(c, "sfyzzt")};
    });
    return out;
}

TJsonAnswerText ReadJsonAnswer(std::string_view text) {
    TJsonAnswerText out;
    const TJson json = ParseObject(text);
    if (!json.is_object()) return out;
    out.Object = true;
    out.ErrorCode = MemberText(json, "errorCode");
    out.ErrorMessage = MemberText(json, "errorMessage");
    out.Data = MemberText(json, "data");
    return out;
}

TLookupAnswer ReadLookupAnswer(std::string_view text) {
    TLookupAnswer out;
    const TJson json = ParseObject(text);
    if (!json.is_object()) return out;
    out.Object = true;
    out.ErrorMessage = MemberText(json, "errorMessage");
    const auto it = json.find("data");
    if (it == json.end() || it->is_null()) return out;
    out.HasData = true;
    // The data comes as an array, or as the text of one.
    const TJson data = it->is_string() ? ParseObject(it->get<std::string>()) : *it;
    if (!data.is_array()) return out;
    out.DataIsArray = true;
    for (const TJson& element : data) {
        if (out.Rows.size() >= MaxRows) break;
        if (!element.is_object()) {
            out.Rows.emplace_back();
            continue;
        }
        out.Rows.push_back({MemberText(element, "nsrsbh"), MemberText(element, "xm"),
                            MemberText(element, "zrrdah"), MemberText(element, "sfzjlxdm"),
                            MemberText(element, "zjhm"), MemberText(element, "gjDm"),
                            MemberText(element, "sfyzzt")});
    }
    return out;
}

TVerifyAnswer ReadVerifyAnswer(std::string_view text) {
    TVerifyAnswer out;
    const TJson json = ParseObject(text);
    if (!json.is_object()) return out;
    out.Object = true;
    const auto it = json.find("data");
    const TJson data = it == json.end()  ? TJson()
                       : it->is_string() ? ParseObject(it->get<std::string>())
                                         : *it;
    if (!data.is_array() || data.empty()) {
        out.NoData = true;
        return out;
    }
    for (const TJson& element : data) {
        if (out.Fkmx.size() >= MaxRows) break;
        out.Fkmx.push_back(element.is_object() ? MemberText(element, "fkmx") : std::string());
    }
    return out;
}

}  // namespace payeecore::answers
