// The transfer log: its file and lines, and the widgets that mirror them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "rtl/Exceptions.h"
#include "shellview/transfer/f_Logger.h"
#include "viewlib/tests/QtTestApp.h"
#include "winapi/TempDir.h"
#include "winapi/UserFolders.h"

namespace shellview::transfer {
namespace {

namespace fs = std::filesystem;

std::string ReadLog(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LoggerTest : public ::testing::Test {
protected:
    std::unique_ptr<TLogger> NewLogger(QWidget* output = nullptr, std::string_view folder = "") {
        auto logger = std::make_unique<TLogger>(output, folder, Folder.Path() / "Log");
        logger->Clock = [] { return rtl::EncodeDateTime(2019, 3, 7, 8, 5, 9, 42); };
        return logger;
    }
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("translog")};
};

// The transfer's log lies in the system's one log folder, where the host's and the network
// exchanges' logs lie: the installation's "log" when $ULV_INSTALL_DIR names it.
TEST_F(LoggerTest, TheTransfersLogLiesInTheOneLogFolder) {
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto userData = saved("ULV_USER_DATA_DIR"), install = saved("ULV_INSTALL_DIR");
    unsetenv("ULV_USER_DATA_DIR");
    setenv("ULV_INSTALL_DIR", Folder.Path().c_str(), 1);
    ResetTransferLogger();
    TransferLogger().Log("开始转换");
    EXPECT_TRUE(fs::is_regular_file(Folder.Path() / "log" / TLogger::FileName));
    EXPECT_EQ(winapi::LogDir(), Folder.Path() / "log");
    EXPECT_EQ(winapi::NetworkLogDir(), Folder.Path() / "log" / "NetworkInteraction");
    EXPECT_FALSE(fs::exists(Folder.Path() / "Log"));
    if (userData) setenv("ULV_USER_DATA_DIR", userData->c_str(), 1);
    if (install)
        setenv("ULV_INSTALL_DIR", install->c_str(), 1);
    else
        unsetenv("ULV_INSTALL_DIR");
    ResetTransferLogger(Folder.Path() / "later");
}

TEST_F(LoggerTest, LinesCarryTheTimeAndTheLevelMark) {
    const fs::path file = Folder.Path() / "Log/UlvKHDDataTransfer.log";
    auto logger = NewLogger();
    // The folder was made; the first line makes the file, also after the folder went.
    fs::remove_all(Folder.Path() / "Log");
    EXPECT_FALSE(fs::exists(file));
    const std::pair<int32_t, const char*> levels[] = {
        {0, "[Information] "}, {1, "[Notice] "}, {2, "[Warning] "}, {3, "[Error] "}, {4, ""}};
    std::string expected;
    for (auto [level, mark] : levels) {
        logger->Log("第" + std::to_string(level) + "行", level);
        expected += std::string("2019-03-07 08:05:09.042 ") + mark + "第" + std::to_string(level) +
                    "行\r\n";
    }
    // Below 0 the file gets nothing; a zero byte ends the text.
    logger->Log("不写入", -1);
    logger->Log(std::string_view("前\0后", 7), 0);
    expected += "2019-03-07 08:05:09.042 [Information] 前\r\n";
    // A later logger appends.
    NewLogger()->LogFmt("共%d家", {2}, 0);
    expected += "2019-03-07 08:05:09.042 [Information] 共2家\r\n";
    EXPECT_EQ(ReadLog(file), expected);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LoggerTest, AGivenFolderIsTheOneWrittenTo) {
    NewLogger(nullptr, "  ")->Log("默认", 0);
    EXPECT_TRUE(fs::exists(Folder.Path() / "Log/UlvKHDDataTransfer.log"));
    const fs::path other = Folder.Path() / "a/b";
    NewLogger(nullptr, other.string())->Log("指定", 0);
    EXPECT_NE(ReadLog(other / "UlvKHDDataTransfer.log").find("指定"), std::string::npos);
    // A folder that cannot be made refuses the logger.
    std::ofstream(Folder.Path() / "file") << "x";
    try {
        NewLogger(nullptr, (Folder.Path() / "file/sub").string());
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "日志路径错误，日志类对象不能被创建");
    }
}

TEST_F(LoggerTest, WidgetsShowTheLinesUpToAThousand) {
    QPlainTextEdit memo;
    QListWidget list;
    QTreeWidget tree;
    tree.setColumnCount(2);
    auto toMemo = NewLogger(&memo);
    auto toList = NewLogger(&list);
    auto toTree = NewLogger(&tree);
    toMemo->Log("只显示", -1);
    toList->Log("只显示", -1);
    toTree->Log("只显示", -1);
    EXPECT_EQ(memo.toPlainText(), QString::fromUtf8("2019/03/07 08:05:09.042 只显示"));
    EXPECT_EQ(list.item(0)->text(), QString::fromUtf8("2019/03/07 08:05:09.042 只显示"));
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "2019/03/07 08:05:09.042");
    EXPECT_EQ(tree.topLevelItem(0)->text(1), QString::fromUtf8("只显示"));
    EXPECT_FALSE(fs::exists(Folder.Path() / "Log/UlvKHDDataTransfer.log"));
    // A list keeps a thousand lines; the line at index 1000 empties it. A tree empties when
    // it reaches a thousand items.
    for (int i = 1; i < 1000; ++i) {
        toList->Log("行", -1);
        toTree->Log("行", -1);
    }
    EXPECT_EQ(list.count(), 1000);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    toList->Log("行", -1);
    EXPECT_EQ(list.count(), 0);
    // Another kind of widget is refused by name.
    QLabel label;
    try {
        NewLogger(&label)->Log("x", -1);
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "日志容器类型不支持:QLabel");
    }
}

}  // namespace
}  // namespace shellview::transfer
