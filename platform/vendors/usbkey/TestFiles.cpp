#include "vendors/usbkey/TestFiles.h"

#include "buildpaths/BuildPaths.h"

namespace vendors::usbkey {

std::filesystem::path BuiltEngineLibrary() { return buildpaths::BuildPath(ULV_USBKEY_ENGINE_SO); }

std::filesystem::path BuiltCompanionProgram() {
    return buildpaths::BuildPath(ULV_COMPANION_PROGRAM);
}

}  // namespace vendors::usbkey
