// libFuzzer target of the strict Base64 decoder: any text is decoded or refused with the empty
// text, never read outside; what it decodes has the length the padding gives, and the common
// functions' lenient decoder reads the same bytes from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "svclib/BaseFuncs.h"
#include "withholdcore/core/f_Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string bytes = withholdcore::Base64DecodeStr(input);
    if (bytes.empty()) return 0;
    size_t padding = 0;
    for (size_t i = size - 2; i < size; ++i) padding += input[i] == '=';
    if (bytes.size() != size / 4 * 3 - padding) std::abort();
    if (funcs->Base64Decode(input) != bytes) std::abort();
    if (withholdcore::Base64DecodeStr(funcs->Base64Encode(bytes)) != bytes) std::abort();
    return 0;
}
