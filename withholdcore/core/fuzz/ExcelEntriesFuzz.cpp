// libFuzzer target of the error and cell lists that rows carry between an import, the user's
// edits and a re-import: any text is read or refused without throwing, and an entry added to a
// readable list is found there afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "withholdcore/core/f_YKYJExcelEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)withholdcore::FirstErrorRowId(input);
    (void)withholdcore::ErrorDetailsText(input);
    (void)withholdcore::ExcelContentText(1, {std::string(input)});
    std::string list(input);
    if (withholdcore::AddImportError(list, "FUZZ_PROP", "x", 2)) {
        bool found = false;
        for (const auto& entry : withholdcore::ReadErrorEntries(list)) {
            found = found || entry.PropName == "FUZZ_PROP";
        }
        if (!found && withholdcore::ReadErrorEntries(list).size() < withholdcore::MaxEntryCount)
            std::abort();
    }
    return 0;
}
