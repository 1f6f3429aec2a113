// The list file and failed list readers over any bytes: they bound the text and every line, and
// never throw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xlsreader/contract/ListFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> paths;
    std::vector<xlsreader::TFailedPath> failed;
    std::string error;
    const bool listed = xlsreader::ParseListText(text, paths, error);
    xlsreader::ParseFailListText(text, failed, error);
    // What a refused list still names: every line a listable path, never more than the text.
    const auto named = xlsreader::ListableLines(text);
    for (const auto& p : named)
        if (!xlsreader::ListablePath(p)) __builtin_trap();
    if (listed && named != paths) __builtin_trap();
    return 0;
}
