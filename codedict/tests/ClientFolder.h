#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "CodeDictTestEnv.h"
#include "winapi/TempDir.h"

namespace codedict::testenv {

// The withholding client ("57") of the fake host in a fresh folder, with its reports and
// configuration folders, so that the dictionaries that read files of their own find them.
class TClientFolder {
public:
    explicit TClientFolder(TCodeDictEnv& env) : FFolder(winapi::NewTempFolder("client")) {
        env.Platform().AddSubApp("57", "代扣代缴管理", FFolder.Path());
        env.Platform().CurrentSubAppCode = "57";
        std::filesystem::create_directories(Reports());
        std::filesystem::create_directories(Configs());
    }

    std::filesystem::path Reports() const { return FFolder.Path() / "Report"; }
    std::filesystem::path Configs() const { return FFolder.Path() / "Configs"; }
    std::filesystem::path UserConfigFile() const { return FFolder.Path() / "UserConfig.ini"; }

    static void Write(const std::filesystem::path& file, std::string_view text) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        EXPECT_TRUE(out.good()) << file;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    winapi::TRemoveGuard FFolder;
};

}  // namespace codedict::testenv
