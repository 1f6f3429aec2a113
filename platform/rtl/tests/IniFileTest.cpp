#include "rtl/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

namespace fs = std::filesystem;

// Each test works in its own private folder, removed afterwards.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ulv-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }

    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteAll(const fs::path& p, std::string_view text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(FDir)) names.push_back(e.path().filename());
        return names;
    }

    fs::path FDir;
};

TEST_F(IniFileTest, MissingFileReadsDefaults) {
    TIniFile ini(FDir / "absent.ini");
    EXPECT_EQ(ini.ReadString("Main", "Name", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("Main", "Count", 7), 7);
    EXPECT_TRUE(ini.ReadBool("Main", "On", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "Rate", 0.5), 0.5);
    EXPECT_FALSE(ini.SectionExists("Main"));
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_FALSE(fs::exists(FDir / "absent.ini"));  // reading creates nothing
}

TEST_F(IniFileTest, ValueWithEqualsAndSemicolonSurvivesWriteAndRead) {
    const fs::path path = FDir / "conn.ini";
    {
        TIniFile ini(path);
        ini.WriteString("DB", "Params", "a=1;b=2");
        ini.WriteString("DB", "Title", "代扣代缴管理");
        ini.UpdateFile();
    }
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("DB", "Params", ""), "a=1;b=2");
    EXPECT_EQ(ini.ReadString("DB", "Title", ""), "代扣代缴管理");
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCase) {
    TIniFile ini = TIniFile::FromText("[Main]\nUserName=张三\n");
    EXPECT_EQ(ini.ReadString("MAIN", "username", ""), "张三");
    EXPECT_TRUE(ini.SectionExists("main"));
    EXPECT_TRUE(ini.ValueExists("mAiN", "USERNAME"));
    EXPECT_FALSE(ini.ValueExists("Main", "User"));

    // Writing under another spelling changes the entry in place and keeps the first spelling.
    ini.WriteString("MAIN", "USERNAME", "李四");
    EXPECT_EQ(ini.ToText(), "[Main]\nUserName=李四\n\n");
}

TEST_F(IniFileTest, ParsesTheUsualFileShapes) {
    const std::string text =
        "\xEF\xBB\xBF"        // byte-order mark
        "orphan=ignored\r\n"  // before any section
        "; comment\r\n"
        "[ First ]\r\n"
        "  Key1 =  value 1  \r\n"
        "Empty=\r\n"
        "no equals sign\n"
        "Key1=second is ignored\r"
        "[Second]\n"
        "Url=http://h/?a=b\n"
        "[first]\n"
        "Key2=merged\n";
    TIniFile ini = TIniFile::FromText(text);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(ini.ReadSection("FIRST"), (std::vector<std::string>{"Key1", "Empty", "Key2"}));
    EXPECT_EQ(ini.ReadString("First", "Key1", ""), "value 1");
    EXPECT_EQ(ini.ReadString("First", "Empty", "dflt"), "");  // present but empty is not missing
    EXPECT_EQ(ini.ReadString("First", "Key2", ""), "merged");
    EXPECT_EQ(ini.ReadString("Second", "Url", ""), "http://h/?a=b");
    EXPECT_FALSE(ini.ValueExists("First", "orphan"));
    EXPECT_FALSE(ini.ValueExists("First", "no equals sign"));
}

TEST_F(IniFileTest, TypedReadsFallBackToTheDefault) {
    TIniFile ini = TIniFile::FromText(
        "[S]\nInt=42\nNeg= -3 \nBad=4x\nT1=1\nT2=TRUE\nF1=0\nF2=false\nB=yes\nF=2.5\nComma=2,5\n");
    struct IntCase {
        const char* Key;
        int32_t Expected;
    };
    for (const auto& c : {IntCase{"Int", 42}, {"Neg", -3}, {"Bad", -1}, {"None", -1}}) {
        EXPECT_EQ(ini.ReadInteger("S", c.Key, -1), c.Expected) << c.Key;
    }
    struct BoolCase {
        const char* Key;
        bool Def, Expected;
    };
    for (const auto& c : {BoolCase{"T1", false, true},
                          {"T2", false, true},
                          {"F1", true, false},
                          {"F2", true, false},
                          {"B", true, true},
                          {"B", false, false},
                          {"None", true, true}}) {
        EXPECT_EQ(ini.ReadBool("S", c.Key, c.Def), c.Expected) << c.Key;
    }
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Comma", -1), -1);
}

TEST_F(IniFileTest, TypedWritesAndEditing) {
    TIniFile ini = TIniFile::FromText("");
    ini.WriteInteger("A", "N", -12);
    ini.WriteBool("A", "On", true);
    ini.WriteBool("A", "Off", false);
    ini.WriteString("B", "K", "v");
    EXPECT_EQ(ini.ToText(), "[A]\nN=-12\nOn=1\nOff=0\n\n[B]\nK=v\n\n");

    ini.DeleteKey("a", "on");
    ini.DeleteKey("Missing", "x");  // no effect, no error
    EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"N", "Off"}));
    ini.EraseSection("b");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(TIniFile::FromText(ini.ToText()).ToText(), ini.ToText());
}

TEST_F(IniFileTest, LookupsFollowEditsInTheMiddle) {
    TIniFile ini = TIniFile::FromText("[A]\nx=1\ny=2\nz=3\n[B]\nk=b\n[C]\nk=c\n[a]\nx=dup\n");
    ini.DeleteKey("A", "X");
    EXPECT_EQ(ini.ReadString("A", "y", "-"), "2");
    EXPECT_EQ(ini.ReadString("A", "Z", "-"), "3");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    ini.WriteString("A", "x", "again");
    EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"y", "z", "x"}));

    ini.EraseSection("b");
    EXPECT_FALSE(ini.SectionExists("B"));
    EXPECT_EQ(ini.ReadString("C", "k", "-"), "c");
    ini.WriteString("c", "k", "changed");
    ini.WriteString("B", "k", "new");
    EXPECT_EQ(ini.ToText(), "[A]\ny=2\nz=3\nx=again\n\n[C]\nk=changed\n\n[B]\nk=new\n\n");
}

TEST_F(IniFileTest, ManySectionsAndKeysAllReadBack) {
    // A large file parses in linear time; every name stays reachable.
    std::string text = "[Big]\n";
    for (int k = 0; k < 20000; ++k) text += "Key" + std::to_string(k) + "=" + std::to_string(k) + "\n";
    for (int s = 0; s < 20000; ++s) text += "[S" + std::to_string(s) + "]\nK=" + std::to_string(s) + "\n";
    const TIniFile ini = TIniFile::FromText(text);
    EXPECT_EQ(ini.ReadSections().size(), 20001u);
    EXPECT_EQ(ini.ReadSection("big").size(), 20000u);
    for (int i : {0, 9999, 19999}) {
        EXPECT_EQ(ini.ReadInteger("Big", "key" + std::to_string(i), -1), i);
        EXPECT_EQ(ini.ReadInteger("s" + std::to_string(i), "k", -1), i);
    }
}

TEST_F(IniFileTest, WritesThatCouldNotReadBackAreRefused) {
    TIniFile ini = TIniFile::FromText("");
    const std::pair<std::string, std::string> badNames[] = {
        {"", "k"},    {"S", ""},    {" S", "k"}, {"S", "k "},
        {"S\n", "k"}, {"S", "a=b"}, {"S", ";k"}, {"S", "[k]"},
    };
    for (const auto& [section, key] : badNames) {
        EXPECT_THROW(ini.WriteString(section, key, "v"), EConvertError) << section << "/" << key;
    }
    EXPECT_THROW(ini.WriteString("S", "k", "line1\nline2"), EConvertError);
    EXPECT_THROW(ini.WriteString("S", "k", "a\rb"), EConvertError);
    EXPECT_TRUE(ini.ReadSections().empty());
}

TEST_F(IniFileTest, UpdateFileReplacesAtomicallyAndLeavesNoTemporaryFile) {
    const fs::path path = FDir / "settings.ini";
    WriteAll(path, "[Old]\nK=1\n");
    ::chmod(path.c_str(), 0640);

    TIniFile ini(path);
    ini.WriteString("New", "K", "2");
    ini.UpdateFile();

    EXPECT_EQ(ReadAll(path), "[Old]\nK=1\n\n[New]\nK=2\n\n");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"settings.ini"}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // a replaced file keeps its permissions
}

TEST_F(IniFileTest, NewFileIsPrivateAndFoldersAreCreated) {
    const fs::path path = FDir / "sub" / "dir" / "new.ini";
    TIniFile ini(path);
    ini.WriteString("S", "K", "V");
    ini.UpdateFile();
    EXPECT_EQ(TIniFile(path).ReadString("s", "k", ""), "V");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(IniFileTest, FromTextWritesToTheGivenPath) {
    const fs::path path = FDir / "decrypted.ini";
    TIniFile ini = TIniFile::FromText("[S]\nK=V\n", path);
    EXPECT_EQ(ini.FileName(), path);
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(path), "[S]\nK=V\n\n");
}

TEST_F(IniFileTest, FileErrorsThrow) {
    EXPECT_THROW(TIniFile::FromText("[S]\nK=V\n").UpdateFile(), EFileError);  // no name

    fs::create_directory(FDir / "folder.ini");
    EXPECT_THROW(TIniFile(FDir / "folder.ini"), EFileError);  // exists but is not a file

    // The target is a non-empty folder: the rename fails and the temporary file goes away.
    WriteAll(FDir / "folder.ini" / "x", "");
    TIniFile ini = TIniFile::FromText("[S]\nK=V\n", FDir / "folder.ini");
    EXPECT_THROW(ini.UpdateFile(), EFileError);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"folder.ini"}));
}

}  // namespace
}  // namespace rtl
