#include "codedict/xml/f_ZZLXCodeDict_XML.h"

#include <utility>
#include <vector>

#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "codedict/f_TextList.h"
#include "codedict/xml/f_XmlRuleRows.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

constexpr const char* KindsUpdateGuard = "TZZLXCodeDict.DoUpdateDict";

// The names (or codes) of the kinds, joined by `sep`, each enclosed in `quote`.
std::string JoinKinds(std::initializer_list<const TCodeName*> kinds, bool names,
                      std::string_view sep, std::string_view quote = {}) {
    std::vector<std::string> parts;
    for (const TCodeName* kind : kinds) {
        std::string part(quote);
        part += names ? kind->Name : kind->Code;
        part += quote;
        parts.push_back(std::move(part));
    }
    return rtl::Join(parts, sep);
}

void ZZLXXmlInit() {
    RegisterCodeDictClass<TCodeDictKind::ZZLX, TZZLXCodeDict_XML>(TCodeDictBuild::Xml);
}

void ZZLXXmlFinal() { UnRegisterCodeDictClass(TCodeDictKind::ZZLX, TCodeDictBuild::Xml); }

const framework::TUnitRegistration ZZLXXmlRegistration(ZZLXXmlInit, ZZLXXmlFinal);

}  // namespace

TZZLXCodeDict_XML::TZZLXCodeDict_XML() {
    FLxID = "1024";
    FSFZ = {"10", ""};
    // The other named kinds keep their codes; their names come from the rule file.
    for (TCodeName* kind : {&FWGHZ, &FZGHZ, &FGATXZ, &FTWTXZ, &FGAJZZ, &FTWJZZ, &FYJJLZ})
        kind->Name.clear();
    for (TCodeName* kind : {&FGZXKZA, &FGZXKZB, &FGZXKZC, &FQTGRZJ}) *kind = {};
    FDJZCLXResident.clear();
    FDJZCLXForeign.clear();
}

int32_t TZZLXCodeDict_XML::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), KindsUpdateGuard, [&] {
        Clear();
        FKind216Name.clear();
        LogDictUpdate(FDictName, FLxID);
        TRuleXml rules;
        if (LoadRuleXml(FDictName, FLxID, ErrorInfo(), rules) != 0) return -1;
        ReadRuleRows(rules.FirstRow, ErrorInfo(), KindsUpdateGuard, [&](pugi::xml_node row) {
            std::string name = RuleAttr(row, "ZzlxMc");
            std::string code = RuleAttr(row, "ZzlxDm_Old");
            std::string newCode = RuleAttr(row, "ZzlxDm_New");
            if (code == FYJJLZ.Code) FKind216Name = name;
            std::string ext = code == FSFZ.Code ? FSFZShortName : name;
            AddKind(code, std::move(name), std::move(newCode), std::move(ext));
            if (RuleAttr(row, "HXSCBZ") == "Y") FHxscCodes.Add(code);
            FRegTypes.emplace_back(std::move(code), AttrText(row, "DjzclxDm"));
        });
        // The special kind is listed after the rows; its ext lets the group name find it.
        AddKind(FTSZJ.Code, FTSZJ.Name, FTSZJ.Code, GetSSGSGDZName());
        for (TCodeName* kind :
             {&FSFZ, &FWGHZ, &FZGHZ, &FKind30, &FGATXZ, &FTWTXZ, &FKind40, &FKind203, &FKind219,
              &FKind221, &FKind220, &FYJJLZ, &FGAJZZ, &FTWJZZ}) {
            kind->Name = FTable.NameByCode(kind->Code);
        }
        return 0;
    });
}

void TZZLXCodeDict_XML::AddKind(std::string code, std::string name, std::string newCode,
                                std::string ext) {
    FTable.Add(std::move(code), std::move(name), std::move(ext));
    FNewCodes.Add(std::move(newCode));
}

std::string TZZLXCodeDict_XML::GetNameByCode(std::string_view code) {
    return TBaseCodeDict::GetNameByCode(code);
}

std::string TZZLXCodeDict_XML::GetNonMainlandNamesText() {
    return JoinKinds({&FWGHZ, &FZGHZ, &FGATXZ, &FTWTXZ, &FGAJZZ, &FTWJZZ, &FKind219, &FKind221,
                      &FKind220, &FYJJLZ},
                     true, CRLF);
}

std::string TZZLXCodeDict_XML::GetMainlandNamesText() {
    return JoinKinds({&FSFZ, &FKind30, &FKind40, &FZGHZ, &FKind203}, true, CRLF);
}

std::string TZZLXCodeDict_XML::GetNonMainlandNamesList(std::string_view sep,
                                                       std::string_view quote) {
    return JoinKinds({&FWGHZ, &FZGHZ, &FGATXZ, &FTWTXZ}, false, sep, quote);
}

std::string TZZLXCodeDict_XML::GetMainlandCodesList(std::string_view sep, std::string_view quote) {
    return JoinKinds({&FSFZ, &FKind30, &FKind40, &FZGHZ}, false, sep, quote);
}

std::string TZZLXCodeDict_XML::GetCompanionKindNames(std::string_view) { return {}; }

}  // namespace codedict
