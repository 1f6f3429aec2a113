#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include <pugixml.hpp>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_RuleParsers.h"
#include "framework/f_CommonIntf.h"

// What the dictionaries over the XML rule files of PZB share beyond the base loader.
namespace codedict {

// Walks the entries of a rule file from its first "Row" (that element and every element after
// it, whatever its name), calling `read` for each in document order. An entry that raises ends
// the walk with 1000001 and `guardName` in the error info; the entries read before it stay.
template <class F>
void ReadRuleRows(pugi::xml_node firstRow, framework::IErrorInfo* err, std::string_view guardName,
                  F&& read) {
    try {
        for (auto row = firstRow; row; row = NextElement(row)) read(row);
    } catch (const std::exception& e) {
        framework::ReportGuardedError(err, guardName, e.what());
    }
}

// The attribute's text, trimmed; empty when the element lacks it.
std::string AttrText(pugi::xml_node node, const char* name);

}  // namespace codedict
