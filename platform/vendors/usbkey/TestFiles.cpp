#include "vendors/usbkey/TestFiles.h"

#include "testing/BuildPaths.h"

namespace vendors::usbkey {

std::filesystem::path BuiltEngineLibrary() { return testsupport::BuildPath(ULV_USBKEY_ENGINE_SO); }

std::filesystem::path BuiltCompanionProgram() {
    return testsupport::BuildPath(ULV_COMPANION_PROGRAM);
}

}  // namespace vendors::usbkey
