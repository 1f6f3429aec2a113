// Outside input of the pass-through: protected members, the "url" path and its joining to the
// server's address, the path parts, the server configuration's texts. Nothing faults, and a
// plain path that passes keeps the server.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "svclib/BaseFuncs.h"
#include "svcloader/core/f_OptionWithNoDataBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* funcs = rtl::MakeRef<svclib::TBaseFuncs>().Detach();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string plain;
    if (svcloader::DecodeProtectedMember(text, "qmvr7381", *funcs, plain) &&
        (plain.empty() || plain.size() > svcloader::MaxProtectedPlainSize))
        std::abort();

    // Plain ASCII paths that pass the first check keep the server.
    if (svcloader::IsPassThroughPath(text)) {
        bool plainAscii = true;
        for (unsigned char c : text)
            if (c >= 0x80 || c == '?' || c == '#' || c == '%') plainAscii = false;
        for (const char* base : {"https://127.0.0.1:8443", "http://tax.example:80"})
            if (plainAscii && !svcloader::KeepsOrigin(base, text)) std::abort();
    }
    svcloader::IsLocationCode(text);
    svcloader::IsIncomeMonth(text);
    const int32_t version = svcloader::SSLVersionOf(text);
    if (version < 0 || version > 3) std::abort();
    svcloader::ReadServerInfo(text);
    return 0;
}
