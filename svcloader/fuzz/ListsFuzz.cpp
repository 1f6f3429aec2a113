// The person and deduction lists of any request: the bounds hold before anything reads the
// elements, and whatever passes reads as the operations read it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rtl/DateTime.h"
#include "svcloader/core/f_OptionWithDataBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    svcloader::TJson request;
    if (!svcloader::ParseRequest(text, request)) return 0;
    std::string problem;
    if (svcloader::CheckPersonList(request, "employeeList", problem)) {
        const auto& list = request["employeeList"];
        if (!list.is_array() || list.size() > svcloader::MaxListElements) std::abort();
        for (const auto& element : list) {
            if (!element.is_object()) std::abort();
            rtl::TDateTime date = 0;
            svcloader::StrictDate(svcloader::RequestText(element, "entranceTime"), date);
            svcloader::RequestText(element, "name");
        }
    } else if (problem.empty()) {
        std::abort();
    }
    if (!svcloader::CheckDeductionList(request, problem) && problem.empty()) std::abort();
    return 0;
}
