// Packaged texts: any text is checked and decrypted without a fault, and a text packaged here
// comes back as it went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/cipher/f_VornDESCryptFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > shellview::MaxCipherFileSize) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string key = "fuzz-key";
    std::string plain;
    const int code = shellview::DecryptDigestText(text, key, plain);
    if (code != shellview::prWritten && code != shellview::prDigestDiffers) std::abort();
    if (code == shellview::prWritten && plain.size() + 32 != size) std::abort();

    std::string back;
    if (shellview::DecryptDigestText(shellview::PackageText(text, key), key, back) !=
            shellview::prWritten ||
        back != text)
        std::abort();
    return 0;
}
