#pragma once

#include <filesystem>
#include <istream>
#include <string>

// Small helpers of the gateway.
namespace svcloader {

// The folder of the module that holds the gateway (the library, or the program it is linked
// into), absolute and ending with "/"; empty when it cannot be found.
std::string GetDllPath();

// The root of the installation whose client's folder holds `gatewayFolder` (the folder above
// "AppModules/UlvKHD/"); empty when it lies in none.
std::filesystem::path InstallRootOf(const std::filesystem::path& gatewayFolder);

// The whole stream from its start as bytes: empty for no stream, and when a byte cannot be read.
// The stream's position is left at its end.
std::string StreamToString(std::istream* stream);

}  // namespace svcloader
