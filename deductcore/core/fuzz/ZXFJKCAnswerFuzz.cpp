// libFuzzer target of the readers of the tax authority's deduction answers: any input is read
// within its bounds or refused, and what is read fits a kind's row tables or is left out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "deductcore/core/f_ZXFJKCExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)deductcore::ReadFeedbackAnswer(input);
    if (auto records = deductcore::ReadDownloadAnswer(input)) {
        for (const auto& record : *records)
            for (const auto& row : record.Rows)
                if (row.Table > 9) std::abort();
    }
    return 0;
}
