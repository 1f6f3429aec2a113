// libFuzzer target of the server's report parser: any input is read within its bounds or
// refused with a reason, and what it reads can be checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "taxsim/Declarations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    taxsim::TReportLimits limits;
    limits.MaxRows = 50;
    limits.MaxDepth = 6;
    taxsim::TReport report;
    std::string error;
    if (taxsim::ParseReport(input, report, error, limits)) {
        if (report.Details.size() > limits.MaxRows || report.Summaries.size() > limits.MaxRows) {
            std::abort();
        }
        (void)taxsim::CheckReport(report);
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
