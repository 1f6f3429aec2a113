// libFuzzer target of Base64 and cipher input: any text is decoded or refused (and what decodes
// encodes back to the same bytes); any bytes are decrypted or refused, never read outside.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rtl/Exceptions.h"
#include "svclib/BaseFuncs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        const std::string bytes = funcs->Base64Decode(input);
        if (funcs->Base64Decode(funcs->Base64Encode(bytes)) != bytes) std::abort();
    } catch (const rtl::EConvertError&) {
    }
    // The first byte tells how much of the rest is the key; what follows is the cipher text.
    const size_t keyBytes = size == 0 ? 0 : std::min<size_t>(data[0] % 33, size - 1);
    const std::string_view key = input.substr(size == 0 ? 0 : 1, keyBytes);
    const std::string_view cipher = input.substr(std::min(size, 1 + keyBytes));
    // Any bytes are refused (or, by chance, opened); the key derivation makes each try slow, so
    // no round trip of encryption is added here.
    std::string plain;
    funcs->DecryptBytes(cipher, key, plain);
    return 0;
}
