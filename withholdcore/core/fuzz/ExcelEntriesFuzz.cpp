// libFuzzer target of the error and cell lists that rows carry between an import, the user's
// edits and a re-import: any text is read or refused without throwing, an entry added to a
// readable list is found there afterwards, and a cell list is written as the JSON library writes
// it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "withholdcore/core/f_YKYJExcelEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)withholdcore::FirstErrorRowId(input);
    (void)withholdcore::ErrorDetailsText(input);
    using Json = nlohmann::json;
    Json cells = Json::array();
    cells.push_back({{"RowId", 1}, {"ColId", 0}, {"Value", std::string(input)}});
    if (withholdcore::ExcelContentText(1, {std::string(input)}) !=
        cells.dump(-1, ' ', false, Json::error_handler_t::replace))
        std::abort();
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
