#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "payeecore/api/f_TaxNsrIntf.h"

namespace codedict {
struct IZZLXCodeDict;
}

// The registration document of persons ("TaxMLBw_GSGL_SB_00380.xml"): a TaxML header, the
// business header and one rydjxx element per person, every text escaped for XML.
namespace payeecore::submitdoc {

inline constexpr const char* DocumentName = "TaxMLBw_GSGL_SB_00380.xml";

// The business header of one submission.
struct THeader {
    std::string Kjywrdjxh;  // the agent's DJXH
    std::string Jywysbh;    // the request's business identifier
    std::string Jbrxm;      // the handling person's name
    std::string Slswjg;     // the agent's tax office
    std::string Bmbh;       // the agent's department code
    std::string Today;      // "yyyy-MM-dd"
};

// Writes the whole document. `dict` gives the tax authority's certificate codes; `onPerson`,
// when given, is called before each person with its index.
void WriteDocument(std::ostream& out, const THeader& header, INsrItems& persons,
                   codedict::IZZLXCodeDict& dict,
                   const std::function<void(int32_t)>& onPerson = nullptr);

// The rydjxx element of one person (no line break around it).
std::string PersonElement(INsrItem& person, codedict::IZZLXCodeDict& dict);

}  // namespace payeecore::submitdoc
