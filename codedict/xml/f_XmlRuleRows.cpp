#include "codedict/xml/f_XmlRuleRows.h"

#include "codedict/f_RuleParsers.h"
#include "rtl/Text.h"

namespace codedict {

std::string AttrText(pugi::xml_node node, const char* name) {
    return rtl::Trim(node.attribute(name).value());
}

}  // namespace codedict
