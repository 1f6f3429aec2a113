// libFuzzer target of the repairs' data files: any bytes are split into lines and name=value pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "adminview/startup/StartupRepairs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto lines = adminview::SplitDataLines(text, 4096);
        if (lines.size() > 4096) std::abort();
        for (const auto& [name, value] : adminview::SplitNameValues(lines))
            if (name.find('=') != std::string_view::npos) std::abort();
    } catch (const std::exception&) {
        // Too many lines: refused as the repairs refuse it.
    }
    return 0;
}
