#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace framework {

// Whole-file text, bytes as they are.
// Throws framework::EFileAccessError (an rtl::EFileError naming the file and the reason, such as
// "磁盘空间不足") when the file cannot be written or read.
void SaveStringToFile(std::string_view text, const std::string& fileName);
std::string LoadStringFromFile(const std::string& fileName);

// A report for the user (UTF-8) written in the system's 8-bit encoding to a new temporary file
// of the common functions with the extension ".~tmp"; its path, which the caller hands back with
// code 2 in its error info.
// Throws framework::EFileAccessError when the file cannot be written, rtl::Exception when the
// common functions cannot be had.
std::string SaveReportToTempFile(std::string_view text);

// A report file such as SaveReportToTempFile writes, as UTF-8: at most `maxBytes` are read, and
// text that is not UTF-8 is taken as the 8-bit encoding (bytes that are neither are dropped).
// Empty when the file cannot be read.
std::string LoadReportText(const std::string& fileName, size_t maxBytes);

// The rule of 51 "=" that parts a report's sections.
inline constexpr std::string_view ReportRule =
    "===================================================";

// The banner that a report section begins with: the rule, the title and the rule, each line
// ended by "\r\n". One text for every report of the plug-ins.
std::string ReportBanner(std::string_view title);

}  // namespace framework
