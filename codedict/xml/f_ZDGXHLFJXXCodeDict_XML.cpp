#include "codedict/xml/f_ZDGXHLFJXXCodeDict_XML.h"

#include <string>
#include <utility>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "framework/f_ServiceFramework.h"

namespace codedict {

namespace {

void ZDGXHLFJXXXmlInit() {
    RegisterCodeDictClass<TCodeDictKind::ZDGXHLFJXX, TZDGXHLFJXXCodeDict_XML>(
        TCodeDictBuild::Xml,
        [](IZDGXHLFJXXCodeDict& dict, int32_t flag) { return dict.UpdateDict(flag); });
}

void ZDGXHLFJXXXmlFinal() {
    UnRegisterCodeDictClass(TCodeDictKind::ZDGXHLFJXX, TCodeDictBuild::Xml);
}

const framework::TUnitRegistration ZDGXHLFJXXXmlRegistration(ZDGXHLFJXXXmlInit, ZDGXHLFJXXXmlFinal);

}  // namespace

TZDGXHLFJXXCodeDict_XML::TZDGXHLFJXXCodeDict_XML() : TZDGXHLFJXXCodeDict(TNoLoad{}) {
    UpdateDict(0);
}

int32_t TZDGXHLFJXXCodeDict_XML::LoadRules() {
    TRuleXml rules;
    if (LoadRuleXml(DictName, "1032", ErrorInfo(), rules) != 0) return -1;
    for (auto row = rules.FirstRow; row; row = NextElement(row)) {
        // A row is taken whole or not at all.
        std::string djxh = RuleAttr(row, "djxh");
        std::string code = RuleAttr(row, "zgswjgDm");
        std::string name = RuleAttr(row, "zgswjgmc");
        AddOffice(std::move(djxh), std::move(code), std::move(name));
    }
    FDefaultDjxh = DefaultDjxh;
    return 0;
}

}  // namespace codedict
