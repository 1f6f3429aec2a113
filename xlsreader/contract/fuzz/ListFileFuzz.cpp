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
    xlsreader::ParseListText(text, paths, error);
    xlsreader::ParseFailListText(text, failed, error);
    return 0;
}
