// cryptConfig.xml texts: any text is read without a fault, and what is read is consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "viewlib/baseforms/SelectCA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    shellview::forms::TCertTypes types;
    const bool ok = shellview::forms::ParseCertTypes(text, types);
    if (types.Names.size() != types.Descs.size()) std::abort();
    if (ok != !types.Names.empty()) std::abort();
    if (types.Names.size() > shellview::forms::MaxCertTypes) std::abort();
    return 0;
}
