#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "codedict/f_JSGSCodeDict.h"
#include "framework/f_GlobalVarsGetters.h"
#include "svclib/IBaseFuncs.h"
#include "buildpaths/BuildPaths.h"

namespace withholdcore::testenv {

// The formula file of the client in `client`, encrypted as the installation ships it; the
// common functions must be registered.
inline void WriteShippedFormulaFile(const std::filesystem::path& client) {
    std::ifstream in(buildpaths::SourcePath("data/JSGSConfig.xml"), std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream xml;
    xml << in.rdbuf();
    auto globals = framework::GetGlobalVars();
    std::string cipher;
    ASSERT_TRUE(
        globals->GetBaseFuncs()->EncryptBytes(xml.str(), globals->GetConfigFileKey(), cipher));
    const auto file = client / "Configs" / codedict::JSGSConfigFileName;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << cipher;
}

}  // namespace withholdcore::testenv
