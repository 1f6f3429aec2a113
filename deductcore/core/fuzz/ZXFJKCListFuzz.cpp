// libFuzzer target of the deduction list's intake without the client's services: any text is
// refused within its bounds (the list's form is read whole before a dictionary is asked), and a
// refusal always says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "deductcore/core/f_ZXFJKCListIntake.h"
#include "framework/f_CommonIntf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    auto error = framework::CreateErrorInfo();
    const int32_t taken = deductcore::TakeDeductionListText(input, *error);
    // An empty array takes nothing; anything else needs the services.
    if (taken != 0 && error->GetErrorMsg().empty()) std::abort();
    return 0;
}
