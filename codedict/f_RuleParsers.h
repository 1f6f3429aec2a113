#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "codedict/f_BaseCodeDict.h"
#include "framework/f_CommonIntf.h"

// The rule sources of the dictionaries, parsed: for the units of the library that read them, kept
// out of the dictionaries' headers so that their users do not compile the parsers.
namespace codedict {

// The rule set of the type for the current agent, trimmed and parsed; false when there is no
// text or it is not JSON.
bool ReadRuleJson(std::string_view typeID, nlohmann::json& out);

// The member `key` of a JSON object as text: a text as it is, a number or Boolean in its JSON
// form, an object or array as JSON text; empty for null, a missing member or a non-object.
std::string JsonText(const nlohmann::json& element, std::string_view key);

// An XML rule file loaded for reading: the document, its "Record" (first among the document
// element's children) and the first "Row" element under that.
struct TRuleXml {
    pugi::xml_document Doc;
    pugi::xml_node Record;
    pugi::xml_node FirstRow;
};

// Reads the XML rule file of the type for the current agent into `out`: 0; or -1 with 2000005
// (no file) or 2000006 (not XML, no "Record" or no "Row") and the dictionary name in `err`.
// No DTD or entity is processed.
// Throws rtl::Exception only when the database cannot be reached.
int32_t LoadRuleXml(std::string_view dictName, std::string_view typeID, framework::IErrorInfo* err,
                    TRuleXml& out);

// The next element among the siblings of `node` (text and comments skipped); empty at the end.
pugi::xml_node NextElement(pugi::xml_node node);

// The attribute's text, trimmed.
// Throws rtl::Exception when the element lacks it.
std::string RuleAttr(pugi::xml_node row, std::string_view name);

}  // namespace codedict
