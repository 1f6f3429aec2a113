/*
 * Answers two lookups without keeping state: a code in a separated text list, and a folder below
 * the installation root.
 */
#include "viewlib/views/f_ChannelRules.h"

#include <filesystem>

namespace viewlib {

bool IsListedCode(std::string_view codes, std::string_view code) {
    if (code.empty()) return false;
    constexpr std::string_view Separators[] = {",", "、", " "};
    size_t at = 0;
    while (at < codes.size()) {
        size_t end = codes.size();
        size_t width = 0;
        // Takes the nearest of the separators with its width, as "、" has three bytes in UTF-8: in
        // "421、422" the first code ends at 3 and the next starts at 6.
        for (std::string_view sep : Separators) {
            const size_t found = codes.find(sep, at);
            if (found < end) {
                end = found;
                width = sep.size();
            }
        }
        if (codes.substr(at, end - at) == code) return true;
        if (end == codes.size()) break;
        at = end + width;
    }
    return false;
}

bool SubAppFolderExists(const std::string& installRoot, std::string_view folder) {
    std::error_code ec;
    // With the error code a failed lookup gives false, not an exception.
    return std::filesystem::is_directory(
        std::filesystem::path(installRoot) / "AppModules" / std::string(folder), ec);
}

}  // namespace viewlib
