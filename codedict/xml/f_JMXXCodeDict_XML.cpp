#include "codedict/xml/f_JMXXCodeDict_XML.h"

#include <string_view>
#include <utility>

#include <pugixml.hpp>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "codedict/xml/f_XmlRuleRows.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

bool IsYesAttr(pugi::xml_node row, const char* name) {
    return rtl::SameText(AttrText(row, name), "Y");
}

// Whether the period of the row holds the month; dates count by their month, an empty one is
// open.
bool InForce(pugi::xml_node row, std::string_view month) {
    const std::string from = AttrText(row, "YXQQ").substr(0, 6);
    const std::string to = AttrText(row, "YXQZ").substr(0, 6);
    return (from.empty() || from <= month) && (to.empty() || to >= month);
}

// The element and every element after it.
template <class F>
void ForEachFrom(pugi::xml_node first, F&& visit) {
    for (auto node = first; node; node = NextElement(node)) visit(node);
}

void JMXXXmlInit() {
    RegisterCodeDictClass<TCodeDictKind::JMXX, TJMXXCodeDict_XML>(TCodeDictBuild::Xml,
                                                                  [](IJMXXCodeDict& dict, int32_t) {
                                                                      dict.Reload({});
                                                                      return 0;
                                                                  });
}

void JMXXXmlFinal() { UnRegisterCodeDictClass(TCodeDictKind::JMXX, TCodeDictBuild::Xml); }

const framework::TUnitRegistration JMXXXmlRegistration(JMXXXmlInit, JMXXXmlFinal);

}  // namespace

TJMXXCodeDict_XML::TJMXXCodeDict_XML() : TJMXXCodeDict(TNoLoad{}) { Reload({}); }

rtl::Ref<IJMXXCodeDict> TJMXXCodeDict_XML::NewInstance() {
    return rtl::MakeRef<TJMXXCodeDict_XML>();
}

void TJMXXCodeDict_XML::LoadRules(const std::string& month) {
    const std::string xml = rtl::Trim(GetConfigXml("1029", CurrentKjywrID()));
    FValid = !xml.empty() && month >= FirstMonth;
    if (xml.empty()) return;

    FItems.clear();
    ClearTreatyContents();
    ClearTreaties();
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
        throw rtl::Exception("减免信息配置文件解析出错");
    const pugi::xml_node root = doc.document_element();

    ForEachFrom(root.child("JMXZ").child("JMXZ_LIST"), [&](pugi::xml_node list) {
        TJMXXItem item{AttrText(list, "JMSXDM"), AttrText(list, "JMSXMC"), {}, {}, {}, {}};
        ForEachFrom(list.child("ROW"), [&](pugi::xml_node row) {
            if (!InForce(row, month)) return;
            AddNature(item, AttrText(row, "JMXZDM"), AttrText(row, "JMXZMC"),
                      !row.attribute("YXBZ") || AttrText(row, "YXBZ") == "Y");
        });
        AddItem(std::move(item));
    });
    ForEachFrom(root.child("XDSL").child("ROW"), [&](pugi::xml_node row) {
        if (IsYesAttr(row, "YXBZ") && IsYesAttr(row, "XYBZ"))
            AddTreatyContent(AttrText(row, "XDNRDM"), AttrText(row, "XDNRMC"));
    });
    ForEachFrom(root.child("SSXD").child("ROW"), [&](pugi::xml_node row) {
        AddTreaty(AttrText(row, "SSXDDM"), AttrText(row, "SSXDMC"),
                  IsYesAttr(row, "YXBZ") && IsYesAttr(row, "XYBZ"));
    });
    SetKinds();
}

}  // namespace codedict
