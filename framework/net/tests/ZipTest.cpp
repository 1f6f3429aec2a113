// The common functions' zip archives of request and answer files.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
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

std::string FileContents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ZipTest : public ::testing::Test {
protected:
    // FFuncs must be declared before FDir, since its serial number goes into the folder's name and
    // gives each test a folder of its own; FGuard in turn needs FDir.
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
        // The path is the same on each call and ZIP_TRUNCATE empties it, so a later call replaces
        // the archive of an earlier one.
        const fs::path path = FDir / "crafted.zip";
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto& [name, content] : entries) {
            // The buffer is not copied, and libzip reads it in zip_close, so the entries must live
            // until then. A name ending in "/" with empty content makes a folder entry.
            zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
            EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }
    // Files below `folder`, relative, in name order.
    static std::vector<std::string> FilesBelow(const fs::path& folder) {
        std::vector<std::string> files;
        // Folders are left out, so an empty one needs a check of its own. The iterator's order is
        // unspecified, hence the sort.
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
    // The list may mix line ends and hold blank lines. The folders x and y are dropped: an entry
    // bears just the file's name.
    ASSERT_TRUE(FFuncs->CompressFiles(a.string() + "\r\n" + b.string() + "\n\n" + c.string(), zip));

    std::string list;
    ASSERT_TRUE(FFuncs->UnpackFile(zip, (FDir / "out").string(), list));
    const fs::path out = FDir / "out";
    // The paths follow the order of packing, not of the alphabet, and each ends with a newline,
    // the last one too.
    EXPECT_EQ(list, (out / "a.xml").string() + "\n" + (out / "申报表.xml").string() + "\n" +
                        (out / "empty.txt").string() + "\n");
    EXPECT_EQ(FileContents(out / "a.xml"), "<a>申报</a>");
    EXPECT_EQ(FileContents(out / "申报表.xml"), std::string(200000, 'b'));
    EXPECT_EQ(FileContents(out / "empty.txt"), "");
}

TEST_F(ZipTest, PackingFailsWithoutLeavingAnArchive) {
    const auto a = In("x/a.xml", "1");
    // Without their folders both files would become the entry a.xml, so the pair is refused rather
    // than one hiding the other.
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
    // The archive's folder is not made on demand.
    EXPECT_FALSE(FFuncs->CompressFiles(a.string(), (FDir / "no" / "such" / "r.zip").string()));
}

TEST_F(ZipTest, EntriesThatLeaveTheFolderRefuseTheWholeArchive) {
    const std::string outside = (FDir / "escaped").string();
    // The first two lead to x beside the folder "out". Those with a backslash or a drive letter
    // would be plain file names on Linux but are refused all the same, and "a/.." names the folder
    // "out" itself.
    const std::string names[] = {"../x", "a/../../x", "..\\x", "/abs", outside, "C:x", "a/.."};
    for (const std::string& bad : names) {
        // The bad name stands last, so writing entry by entry would already have left good.xml and
        // sub behind.
        const TEntries entries = {{"good.xml", "g"}, {"sub/", ""}, {bad, "bad"}};
        // A list from before must not survive a failure and pass for the result.
        std::string list = "stale";
        EXPECT_FALSE(FFuncs->UnpackFile(Archive(entries).string(), (FDir / "out").string(), list))
            << bad;
        EXPECT_EQ(list, "") << bad;
        EXPECT_TRUE(FilesBelow(FDir / "out").empty()) << bad;
        // FilesBelow passes over an empty "sub", so the folder itself is tested too.
        EXPECT_TRUE(fs::is_empty(FDir / "out")) << bad;
    }
    EXPECT_FALSE(fs::exists(FDir / "x"));
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(ZipTest, FoldersOfEntriesAreMadeAndPeerNamesInGbkAreRead) {
    const std::string gbkName = rtl::ToGbk("反馈/结果.xml");
    // The GBK name has no folder entry before it, so its folder must be made from the path alone;
    // on disk the name appears in UTF-8.
    const auto zip = Archive({{"a/b/", ""}, {"a/b/c.xml", "c"}, {gbkName, "r"}});
    std::string list;
    ASSERT_TRUE(FFuncs->UnpackFile(zip.string(), (FDir / "out").string(), list));
    EXPECT_EQ(FilesBelow(FDir / "out"), (std::vector<std::string>{"a/b/c.xml", "反馈/结果.xml"}));
    // The archive has three entries, but the folder is not listed: the two files' lines split into
    // two paths and an empty end.
    EXPECT_EQ(rtl::Split(list, "\n").size(), 3u) << "two lines and the end";
}

// The archive bytes with the stored content `marker` changed, so that its CRC fails on reading.
std::string Damaged(std::string bytes, const std::string& marker) {
    const size_t at = bytes.find(marker);
    EXPECT_NE(at, std::string::npos);
    // Flipping one bit keeps the length, so the archive's sizes and offsets still fit: the "S"
    // (0x53) of SPOILED-CONTENT becomes "s" (0x73). Just the first occurrence changes.
    if (at != std::string::npos) bytes[at] ^= 0x20;
    return bytes;
}

TEST_F(ZipTest, AFailedUnpackLeavesTheFolderAsItWas) {
    const fs::path out = FDir / "out";
    // Both files have a namesake in the archive, so an overwrite would show in their content.
    std::ofstream(out / "answer.xml", std::ios::binary) << "kept";
    fs::create_directories(out / "old");
    std::ofstream(out / "old" / "b.xml", std::ios::binary) << "kept too";
    // Stored, not compressed, so that the last entry's bytes can be spoiled in place.
    const fs::path zip = FDir / "stored.zip";
    {
        int error = 0;
        zip_t* archive = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        const std::pair<const char*, const char*> entries[] = {
            {"answer.xml", "new answer"}, {"old/b.xml", "new b"}, {"sub/", ""},
            {"sub/c.xml", "c"}, {"last.xml", "SPOILED-CONTENT"}};
        for (const auto& [name, content] : entries) {
            zip_source_t* source = zip_source_buffer(archive, content, std::strlen(content), 0);
            const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(index, 0);
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        ASSERT_EQ(zip_close(archive), 0);
    }
    const std::string damaged = Damaged(FileContents(zip), "SPOILED-CONTENT");
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << damaged;

    std::string list = "stale";
    // The spoiled entry stands last, so an unpack in archive order has dealt with four good ones
    // when the CRC fails; none of them may show in the folder.
    EXPECT_FALSE(FFuncs->UnpackFile(zip.string(), out.string(), list));
    EXPECT_EQ(list, "");
    EXPECT_EQ(FileContents(out / "answer.xml"), "kept");
    EXPECT_EQ(FileContents(out / "old" / "b.xml"), "kept too");
    EXPECT_EQ(FilesBelow(out), (std::vector<std::string>{"answer.xml", "old/b.xml"}));
    EXPECT_FALSE(fs::exists(out / "sub"));
    // The two are answer.xml and old; anything more directly in the folder would be a leftover of
    // the unpack.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2)
        << "no stage left behind";
}

TEST_F(ZipTest, ASuccessfulUnpackReplacesFilesPrivately) {
    const fs::path out = FDir / "out";
    std::ofstream(out / "answer.xml", std::ios::binary) << "old";
    std::string list;
    ASSERT_TRUE(FFuncs->UnpackFile(Archive({{"answer.xml", "new"}, {"d/e.xml", "e"}}).string(),
                                   out.string(), list));
    EXPECT_EQ(FileContents(out / "answer.xml"), "new");
    EXPECT_EQ(FilesBelow(out), (std::vector<std::string>{"answer.xml", "d/e.xml"}));
    // A new file may be read and written by its owner alone, and a new folder also entered; the
    // mask keeps other mode bits out of the comparison.
    EXPECT_EQ(fs::status(out / "d" / "e.xml").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(out / "d").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(ZipTest, LinksInTheFolderAreNeverFollowed) {
    const fs::path out = FDir / "out";
    const fs::path elsewhere = FDir / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "target.xml", std::ios::binary) << "untouched";
    fs::create_directory_symlink(elsewhere, out / "linked");
    fs::create_symlink(elsewhere / "target.xml", out / "file.xml");
    // Each case puts a harmless a.xml before the entry that meets a link, so its absence
    // afterwards shows that the whole archive was refused. The folder is used again without
    // cleaning, as no case may change it.
    const TEntries cases[] = {
        {{"a.xml", "a"}, {"linked/x.xml", "through a folder link"}},
        {{"a.xml", "a"}, {"linked/", ""}},
        {{"a.xml", "a"}, {"file.xml", "through a file link"}},
        {{"a.xml", "a"}, {"file.xml/x.xml", "below a file link"}},
    };
    for (const TEntries& entries : cases) {
        const std::string what = entries.back().first;
        std::string list;
        EXPECT_FALSE(FFuncs->UnpackFile(Archive(entries).string(), out.string(), list)) << what;
        EXPECT_FALSE(fs::exists(out / "a.xml")) << what;
        EXPECT_EQ(FilesBelow(elsewhere), (std::vector<std::string>{"target.xml"})) << what;
        EXPECT_EQ(FileContents(elsewhere / "target.xml"), "untouched") << what;
        // is_symlink looks at the link, not its target, so a link replaced by a real file or
        // folder fails here.
        EXPECT_TRUE(fs::is_symlink(out / "file.xml")) << what;
        EXPECT_TRUE(fs::is_symlink(out / "linked")) << what;
    }
}

TEST_F(ZipTest, WhatIsNoArchiveOrNoFolderFails) {
    const auto text = In("plain.txt", "not a zip");
    std::string list;
    EXPECT_FALSE(FFuncs->UnpackFile(text.string(), (FDir / "out").string(), list));
    const auto zip = Archive({{"a.xml", "a"}});
    EXPECT_FALSE(FFuncs->UnpackFile(zip.string(), (FDir / "missing").string(), list));
    EXPECT_FALSE(fs::exists(FDir / "missing"));
    // A damaged archive: its bytes cut short.
    const std::string bytes = FileContents(zip);
    // A zip's central directory stands at its end, so the first half of the bytes lacks it.
    std::ofstream(FDir / "cut.zip", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(FFuncs->UnpackFile((FDir / "cut.zip").string(), (FDir / "out").string(), list));
    EXPECT_TRUE(fs::is_empty(FDir / "out"));
}

}  // namespace
}  // namespace framework
