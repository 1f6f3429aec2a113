#pragma once

// The error channel of the process logs: the lines the debugger marked "ERROR " or "EXCEPTION "
// ("stamp [thread] (level) MARK text"; the level only when it is not 0). A normal run writes
// none; a road asserts that.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace testsupport {

inline bool IsErrorChannelLine(std::string_view line) {
    const size_t thread = line.find("] ");
    if (thread == std::string_view::npos) return false;
    std::string_view rest = line.substr(thread + 2);
    if (rest.starts_with("(")) {
        const size_t level = rest.find(") ");
        if (level == std::string_view::npos) return false;
        rest = rest.substr(level + 2);
    }
    return rest.starts_with("ERROR ") || rest.starts_with("EXCEPTION ");
}

// Every error-channel line of the log files in `folder` (files in name order, so by day).
inline std::vector<std::string> ErrorChannelLines(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".log") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> lines;
    for (const auto& file : files) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (IsErrorChannelLine(line)) lines.push_back(line);
    }
    return lines;
}

}  // namespace testsupport
