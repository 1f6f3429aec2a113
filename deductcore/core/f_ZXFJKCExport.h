#pragma once

#include <string_view>

#include "deductcore/core/f_ZXFJKCStore.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "svclib/IProgressView.h"

// The export of persons' deduction records: one workbook per person in the layout of the
// template the client ships, which its import reads back into the same records.
namespace deductcore {

// Writes the workbook of each person of `persons` (nil: every person with a record of `kind` in
// the current year) into `folder`, with every kind the person has a record of. True when all
// were written, with the count in `error` (code 0); false with the reasons of those that were not.
bool ExportWorkbooks(TKind kind, payeecore::INsrItems* persons, std::string_view folder,
                     svclib::IProgressView* progress, framework::IErrorInfo& error);

}  // namespace deductcore
