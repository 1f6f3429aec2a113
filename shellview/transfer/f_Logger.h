#pragma once

#include <QIcon>
#include <QList>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "rtl/DateTime.h"
#include "rtl/Format.h"

class QWidget;

// The transfer's own log, apart from the service library's trace: one line per call, appended
// with its own open and close so that other processes may read or append in between. A logger
// may also mirror its lines into a plain-text box, a list or a tree widget.
namespace shellview::transfer {

class TLogger {
public:
    static constexpr const char* FileName = "UlvKHDDataTransfer.log";

    // Lines go to `folder`, or to `defaultFolder` when `folder` is blank; the folder chain is
    // made now. `output` is a QPlainTextEdit, QTextEdit, QListWidget or QTreeWidget, or null.
    // Throws rtl::Exception "日志路径错误，日志类对象不能被创建" when the folder cannot be made.
    TLogger(QWidget* output, std::string_view folder, const std::filesystem::path& defaultFolder);

    // Shows the line in the output widget, then appends it to the file when `level` >= 0.
    // Throws rtl::Exception "日志容器类型不支持:" + class name for another kind of widget, and
    // rtl::EFileError when the file cannot be opened.
    void Log(std::string_view text, int32_t level = 0);
    void LogFmt(std::string_view format, std::initializer_list<rtl::FormatArg> args,
                int32_t level = 0);

    std::filesystem::path File() const { return FFolder / FileName; }
    // The tree widget's item icon of each level.
    QList<QIcon> LevelIcons;
    // The clock of the time stamps (local time).
    std::function<rtl::TDateTime()> Clock = [] { return rtl::Now(); };

    // "[Information] ", "[Notice] ", "[Warning] ", "[Error] " for 0 to 3, nothing otherwise.
    static std::string_view LevelMark(int32_t level);

private:
    void Show(std::string_view stamp, std::string_view text, int32_t level);

    std::mutex FLock;
    QWidget* FOutput;
    std::filesystem::path FFolder;
};

// The transfer's logger, in the system's log folder (winapi::LogDir()); made on first use.
TLogger& TransferLogger();
// For tests: drops the logger, so that the next use makes it anew in the system's log folder...
void ResetTransferLogger();
// ...or points it at the log folder `folder`.
void ResetTransferLogger(const std::filesystem::path& folder);

}  // namespace shellview::transfer
