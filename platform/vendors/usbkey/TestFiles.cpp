#include "vendors/usbkey/TestFiles.h"

namespace vendors::usbkey {

std::filesystem::path BuiltEngineLibrary() { return ULV_USBKEY_ENGINE_SO; }

std::filesystem::path BuiltCompanionProgram() { return ULV_COMPANION_PROGRAM; }

}  // namespace vendors::usbkey
