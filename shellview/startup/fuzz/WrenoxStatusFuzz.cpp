// "status.ini" texts of the add-on channel: any text is read without a fault, and what a file
// names is only taken when it lies inside the channel's folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shellview/startup/Wrenox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > shellview::MaxWrenoxStatusBytes) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const shellview::TWrenoxStatus status =
        shellview::ParseWrenoxStatus(text, "91320102MA1XK3NB4T");
    const std::filesystem::path program =
        shellview::InstalledAddOn("/nonexistent-client/", status.Filename);
    if (!program.empty()) std::abort();
    return 0;
}
