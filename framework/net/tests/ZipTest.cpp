// The common functions' zip archives of request and answer files.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "winapi/TempDir.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using TEntries = std::vector<std::pair<std::string, std::string>>;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ZipTest : public ::testing::Test {
protected:
    ZipTest()
        : FDir(winapi::PrivateTempDir() / ("ziptest-" + FFuncs->NewSerialNo())), FGuard(FDir) {
        fs::create_directories(FDir / "in");
        fs::create_directories(FDir / "out");
    }

    fs::path In(const std::string& name, const std::string& content) {
        const fs::path path = FDir / "in" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // An archive whose entries carry exactly these names, as a foreign peer may write them.
    fs::path Archive(const TEntries& entries) {
        const fs::path path = FDir / "crafted.zip";
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto& [name, content] : entries) {
            zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
            EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }
    // Files below `folder`, relative, in name order.
    static std::vector<std::string> FilesBelow(const fs::path& folder) {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), folder).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    rtl::Ref<svclib::TBaseFuncs> FFuncs = rtl::MakeRef<svclib::TBaseFuncs>();
    fs::path FDir;
    winapi::TRemoveGuard FGuard;
};

TEST_F(ZipTest, FilesGoInUnderTheirNamesAndComeOutInOrder) {
    const auto a = In("x/a.xml", "<a>申报</a>");
    const auto b = In("y/申报表.xml", std::string(200000, 'b'));
    const auto c = In("empty.txt", "");
    const std::string zip = (FDir / "req.zip").string();
    ASSERT_TRUE(FFuncs->CompressFiles(a.string() + "\r\n" + b.string() + "\n\n" + c.string(), zip));

    std::string list;
    ASSERT_TRUE(FFuncs->UnpackFile(zip, (FDir / "out").string(), list));
    const fs::path out = FDir / "out";
    EXPECT_EQ(list, (out / "a.xml").string() + "\n" + (out / "申报表.xml").string() + "\n" +
                        (out / "empty.txt").string() + "\n");
    EXPECT_EQ(ReadFile(out / "a.xml"), "<a>申报</a>");
    EXPECT_EQ(ReadFile(out / "申报表.xml"), std::string(200000, 'b'));
    EXPECT_EQ(ReadFile(out / "empty.txt"), "");
}

TEST_F(ZipTest, PackingFailsWithoutLeavingAnArchive) {
    const auto a = In("x/a.xml", "1");
    const auto twin = In("y/a.xml", "2");
    const std::string zip = (FDir / "req.zip").string();
    const std::pair<const char*, std::string> cases[] = {
        {"no files", ""},
        {"missing file", (FDir / "in" / "none.xml").string()},
        {"two files of one name", a.string() + "\n" + twin.string()},
        {"a folder", (FDir / "in" / "x").string()},
    };
    for (const auto& [name, list] : cases) {
        EXPECT_FALSE(FFuncs->CompressFiles(list, zip)) << name;
        EXPECT_FALSE(fs::exists(zip)) << name;
    }
    EXPECT_FALSE(FFuncs->CompressFiles(a.string(), (FDir / "no" / "such" / "r.zip").string()));
}

TEST_F(ZipTest, EntriesThatLeaveTheFolderRefuseTheWholeArchive) {
    const std::string outside = (FDir / "escaped").string();
    const std::string names[] = {"../x", "a/../../x", "..\\x", "/abs", outside, "C:x", "a/.."};
    for (const std::string& bad : names) {
        const TEntries entries = {{"good.xml", "g"}, {"sub/", ""}, {bad, "bad"}};
        std::string list = "stale";
        EXPECT_FALSE(FFuncs->UnpackFile(Archive(entries).string(), (FDir / "out").string(), list))
            << bad;
        EXPECT_EQ(list, "") << bad;
        EXPECT_TRUE(FilesBelow(FDir / "out").empty()) << bad;
        EXPECT_TRUE(fs::is_empty(FDir / "out")) << bad;
    }
    EXPECT_FALSE(fs::exists(FDir / "x"));
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(ZipTest, FoldersOfEntriesAreMadeAndPeerNamesInGbkAreRead) {
    const std::string gbkName = rtl::ToGbk("反馈/结果.xml");
    const auto zip = Archive({{"a/b/", ""}, {"a/b/c.xml", "c"}, {gbkName, "r"}});
    std::string list;
    ASSERT_TRUE(FFuncs->UnpackFile(zip.string(), (FDir / "out").string(), list));
    EXPECT_EQ(FilesBelow(FDir / "out"), (std::vector<std::string>{"a/b/c.xml", "反馈/结果.xml"}));
    EXPECT_EQ(rtl::Split(list, "\n").size(), 3u) << "two lines and the end";
}

TEST_F(ZipTest, WhatIsNoArchiveOrNoFolderFails) {
    const auto text = In("plain.txt", "not a zip");
    std::string list;
    EXPECT_FALSE(FFuncs->UnpackFile(text.string(), (FDir / "out").string(), list));
    const auto zip = Archive({{"a.xml", "a"}});
    EXPECT_FALSE(FFuncs->UnpackFile(zip.string(), (FDir / "missing").string(), list));
    EXPECT_FALSE(fs::exists(FDir / "missing"));
    // A damaged archive: its bytes cut short.
    const std::string bytes = ReadFile(zip);
    std::ofstream(FDir / "cut.zip", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(FFuncs->UnpackFile((FDir / "cut.zip").string(), (FDir / "out").string(), list));
    EXPECT_TRUE(fs::is_empty(FDir / "out"));
}

}  // namespace
}  // namespace framework
