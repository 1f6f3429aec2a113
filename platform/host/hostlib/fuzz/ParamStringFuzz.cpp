// The parameter strings of the start-up buffers: any text is split, read, set and deleted
// without a fault, and a value set is read back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hostlib/ParamString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A start-up buffer holds at most 4096 bytes.
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t cut = text.find('\n');
    const std::string name = cut == std::string::npos ? "ExecuteRet" : text.substr(0, cut);
    if (name.empty() || name.find_first_of("=;") != std::string::npos) return 0;
    (void)shellview::GetParamValue(text, name);
    const std::string set = shellview::SetParamValue(text, name, "x=y;z");
    if (shellview::GetParamValue(set, name) != "x=y;z") std::abort();
    (void)shellview::DeleteParamValue(set, name);
    return 0;
}
