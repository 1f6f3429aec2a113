// libFuzzer target of the help list file: any bytes are read or refused with rtl::Exception,
// and what is read stays within the reader's bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "admincore/core/f_OnLineHelps.h"
#include "rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const auto helps = admincore::ParseOnLineHelps(input);
        const size_t items = helps.OLYWZYList.size() + helps.OLCJWTLIst.size() +
                             helps.OLHelpList.size() + helps.KeyValueList.size();
        if (items > admincore::OnLineHelpsMaxItems) std::abort();
    } catch (const rtl::Exception&) {
    }
    return 0;
}
