#pragma once

#include <filesystem>

// The USB-key stand-ins as this build made them, for tests and fixture installations.
namespace vendors::usbkey {

// libulvusbkey.so.
std::filesystem::path BuiltEngineLibrary();
// The companion program ulvcaserv.
std::filesystem::path BuiltCompanionProgram();

}  // namespace vendors::usbkey
