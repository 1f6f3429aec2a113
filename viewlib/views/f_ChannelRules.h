#pragma once

#include <string>
#include <string_view>

// Rules of the frame's channels that both entry plug-ins answer the host with.
namespace viewlib {

// Whether `code` is one of the whole codes of `codes`, which are separated by ",", "、" or
// blanks: IsListedCode("421、422, 410", "42") is false, ("421、422", "422") true. An empty code
// is never listed.
bool IsListedCode(std::string_view codes, std::string_view code);

// Whether <installRoot>/AppModules/<folder> is a folder; a file of that name is not.
bool SubAppFolderExists(const std::string& installRoot, std::string_view folder);

}  // namespace viewlib
