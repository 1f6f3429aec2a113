// libFuzzer target of the readers of the tax authority's previous-period answer: any text is
// read as the answer document and as "ywbw.xml" without reading outside it; what they give is
// consistent with the limits they check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "withholdcore/calc/f_YKYJPreviousTaxAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace withholdcore::pretax;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const TAnswerDocument answer = ReadAnswerDocument(input);
    if (answer.Success && !answer.Missing.empty() && answer.Missing != "ywbw") std::abort();
    if (!answer.Refused.empty() && (answer.Success || !answer.Missing.empty())) std::abort();
    const TRowsDocument rows = ReadRowsDocument(input);
    if (rows.Rows.size() > MaxRows) std::abort();
    if ((rows.NoTaxML || rows.NoList || !rows.BadRow.empty()) && !rows.Rows.empty()) std::abort();
    for (const TAnswerRow& row : rows.Rows) {
        if (row.Amounts.size() != AmountElements().size()) std::abort();
    }
    if (!XmlNestingWithin(input) && rows.Refused.empty()) std::abort();
    return 0;
}
