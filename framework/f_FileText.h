#pragma once

#include <string>
#include <string_view>

namespace framework {

// Whole-file text, bytes as they are.
// Throws rtl::EFileError when the file cannot be written or read.
void SaveStringToFile(std::string_view text, const std::string& fileName);
std::string LoadStringFromFile(const std::string& fileName);

}  // namespace framework
