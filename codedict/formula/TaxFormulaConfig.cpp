#include "codedict/formula/TaxFormulaConfig.h"

#include <pugixml.hpp>

#include <utility>

#include "codedict/formula/FormulaNumber.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

// The first `width` characters (code points) of the text.
std::string Cut(std::string_view text, size_t width) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == width)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

std::string ChildText(const pugi::xml_node& node, const char* name, size_t width) {
    return Cut(node.child_value(name), width);
}

bool IsFormula(const std::string& text) {
    long double v = 0;
    return !text.empty() && !TryTextToExtended(text, v);
}

void ReadBrackets(const pugi::xml_node& holder, const std::string& qsrq, const std::string& zzrq,
                  TTaxType& set) {
    for (pugi::xml_node node : holder.children("design_formulas")) {
        TDesignFormula f;
        f.qsrq = Cut(qsrq, 8);
        f.zzrq = Cut(zzrq, 8);
        f.low = ChildText(node, "low", 8);
        f.max = ChildText(node, "max", 10);
        f.jsgs = ChildText(node, "jsgs", 100);
        f.jsgs_kce = ChildText(node, "jsgs_kce", 50);
        f.jsgs_sl = ChildText(node, "jsgs_sl", 50);
        f.jsgs_sskcs = ChildText(node, "jsgs_sskcs", 50);
        f.KceIsFormula = IsFormula(f.jsgs_kce);
        f.SlIsFormula = IsFormula(f.jsgs_sl);
        f.SskcsIsFormula = IsFormula(f.jsgs_sskcs);
        set.formulas.push_back(std::move(f));
    }
}

TTaxType ReadSet(const pugi::xml_node& node) {
    TTaxType set;
    set.id = ChildText(node, "id", 3);
    set.sdxm = ChildText(node, "sdxm", 100);
    set.sdxm_bm = ChildText(node, "sdxm_bm", 10);
    set.sf_hs = ChildText(node, "sf_hs", 1);
    set.qzd = ChildText(node, "qzd", 15);
    set.case_ = ChildText(node, "case", 50);
    if (node.child("formulas_v2")) {
        for (pugi::xml_node holder : node.children("formulas_v2")) {
            ReadBrackets(holder, holder.attribute("qsrq").value(), holder.attribute("zzrq").value(),
                         set);
        }
    } else {
        for (pugi::xml_node holder : node.children("formulas"))
            ReadBrackets(holder, "00000000", "99999999", set);
    }
    set.count = static_cast<int>(set.formulas.size());
    return set;
}

}  // namespace

TJSGSConfigRead ParseJSGSConfig(std::string_view xml) {
    TJSGSConfigRead read;
    pugi::xml_document doc;
    // No DTD and no entity expansion: pugixml never reads either.
    pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        if (parsed.status == pugi::status_no_document_element) {
            read.Code = 2000005;
            read.Message = rtl::Format("编码字典[%s]配置文件不存在！", {kJSGSDictName});
        } else {
            read.Code = 1000001;
            read.Message = "[TJSGSCodeDict.DoUpdateDict]" + std::string(parsed.description());
        }
        return read;
    }
    for (pugi::xml_node node : doc.document_element().children("individual_income_tax"))
        read.Sets.push_back(ReadSet(node));
    return read;
}

std::vector<TUserList> ParseUserParams(std::string_view text) {
    std::string rest;
    for (char c : text)
        if (c != ' ') rest += c;
    std::vector<TUserList> pairs;
    size_t slash;
    while ((slash = rest.find('/')) != std::string::npos) {
        std::string pair = rest.substr(0, slash);
        rest.erase(0, slash + 1);
        size_t comma = pair.find(',');
        TUserList p;
        if (comma == std::string::npos) {
            p.value = pair;
        } else {
            p.name = pair.substr(0, comma);
            p.value = pair.substr(comma + 1);
        }
        long double v = 0;
        bool ok = !p.name.empty() && TryTextToExtended(p.value, v) &&
                  (rest.empty() || rest.find('/') != std::string::npos);
        if (!ok) return {};
        pairs.push_back(std::move(p));
    }
    // Longest name first; names of equal length end in the order this exchange sort leaves.
    for (size_t i = 0; i + 1 < pairs.size(); ++i) {
        for (size_t j = i + 1; j < pairs.size(); ++j) {
            if (rtl::Utf16Length(pairs[i].name) < rtl::Utf16Length(pairs[j].name))
                std::swap(pairs[i], pairs[j]);
        }
    }
    return pairs;
}

}  // namespace codedict
