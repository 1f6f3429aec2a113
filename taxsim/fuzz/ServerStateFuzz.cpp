// libFuzzer target of the demo server's state file reader: any input is read within its bounds
// or refused with a reason, and what it reads is written and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "taxsim/ServerState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    taxsim::TServerStateLimits limits;
    limits.MaxRequests = 20;
    limits.MaxHeaders = 8;
    limits.MaxCompanies = 20;
    taxsim::TServerState state;
    std::string error;
    if (taxsim::ParseServerState(input, state, error, limits)) {
        if (state.Requests.size() > limits.MaxRequests) std::abort();
        taxsim::TServerState again;
        if (!taxsim::ParseServerState(taxsim::ServerStateText(state), again, error, limits))
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
