// The row editor's reader of a row check's answer (a JSON array of entries), over any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "withholdview/reportfill/f_ReportEditRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace withholdview::reportedit;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<TVerifyEntry> entries;
    if (ParseVerifyInfos(text, entries)) (void)VerifyOutcome(entries);
    return 0;
}
