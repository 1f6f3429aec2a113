/*
 * Writes time-stamped log lines to a file that is opened and closed for each line, and can also
 * show them in a Qt text, list or tree widget. Under one lock, a line goes to the widget first and
 * then to the file. The transfer's shared logger has no widget and is built on first use, unless a
 * reset with a folder has already installed one.
 */
#include "shellview/transfer/f_Logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <cstring>
#include <memory>

#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "winapi/UserFolders.h"

namespace shellview::transfer {

namespace fs = std::filesystem;

namespace {

constexpr int MaxLines = 1000;

// Only a folder created here is narrowed to owner access; an existing one keeps its permissions. A
// failure to set them is ignored, as the result depends on the last check alone.
bool MakeFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    if (ec) return false;
    fs::permissions(folder, fs::perms::owner_all, ec);
    return fs::is_directory(folder, ec);
}

void ScrollDown(QAbstractScrollArea* area) {
    if (auto* bar = area->verticalScrollBar()) bar->setValue(bar->value() + bar->singleStep());
}

}  // namespace

// A blank folder text selects the default. The throw ensures that no logger exists whose folder
// could not be made.
TLogger::TLogger(QWidget* output, std::string_view folder, const fs::path& defaultFolder)
    : FOutput(output) {
    const std::string given = rtl::Trim(folder);
    FFolder = given.empty() ? defaultFolder : fs::path(given);
    if (!MakeFolder(FFolder)) throw rtl::Exception("日志路径错误，日志类对象不能被创建");
}

std::string_view TLogger::LevelMark(int32_t level) {
    switch (level) {
        case 0:
            return "[Information] ";
        case 1:
            return "[Notice] ";
        case 2:
            return "[Warning] ";
        case 3:
            return "[Error] ";
        default:
            return "";
    }
}

void TLogger::Show(std::string_view stamp, std::string_view text, int32_t level) {
    const QString line = QString::fromUtf8(stamp.data(), qsizetype(stamp.size())) + ' ' +
                         QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(FOutput)) {
        memo->appendPlainText(line);
        ScrollDown(memo);
        // Clearing also drops the line just added: the 1001st block gives 1001 - 1 >= 1000 and
        // empties the view.
        if (memo->blockCount() - 1 >= MaxLines) memo->clear();
    } else if (auto* rich = qobject_cast<QTextEdit*>(FOutput)) {
        rich->append(line);
        ScrollDown(rich);
        if (rich->document()->blockCount() - 1 >= MaxLines) rich->clear();
    } else if (auto* list = qobject_cast<QListWidget*>(FOutput)) {
        list->addItem(line);
        ScrollDown(list);
        if (list->count() - 1 >= MaxLines) list->clear();
    } else if (auto* tree = qobject_cast<QTreeWidget*>(FOutput)) {
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, QString::fromUtf8(stamp.data(), qsizetype(stamp.size())));
        item->setText(1, QString::fromUtf8(text.data(), qsizetype(text.size())));
        // Negative levels reach this point too, so both bounds are needed before indexing.
        if (level >= 0 && level < LevelIcons.size()) item->setIcon(0, LevelIcons[level]);
        ScrollDown(tree);
        if (tree->topLevelItemCount() >= MaxLines) tree->clear();
    } else {
        throw rtl::Exception(std::string("日志容器类型不支持:") +
                             FOutput->metaObject()->className());
    }
}

void TLogger::Log(std::string_view text, int32_t level) {
    std::lock_guard lock(FLock);
    // One clock reading gives the widget and the file the same time.
    const rtl::TDateTime now = Clock();
    if (FOutput) Show(rtl::FormatDateTime("yyyy/mm/dd hh:nn:ss.zzz", now), text, level);
    // A negative level is for the widget only; without a widget the call leaves no trace.
    if (level < 0) return;
    // The folder may have been removed since construction, so it is made again when needed.
    if (!MakeFolder(FFolder)) throw rtl::EFileError("日志路径错误，日志类对象不能被创建");
    // A text is written up to its first zero byte.
    if (const size_t zero = text.find('\0'); zero != std::string_view::npos)
        text = text.substr(0, zero);
    std::string line = rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", now);
    line += ' ';
    line += LevelMark(level);
    line += text;
    line += "\r\n";
    const std::string file = File().string();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) throw rtl::EFileError("无法打开日志文件：" + file);
    // A failed write loses the line and nothing else.
    size_t done = 0;
    // A write may take only part of the bytes: after 40 of 100, the next pass continues at offset
    // 40.
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
}

void TLogger::LogFmt(std::string_view format, std::initializer_list<rtl::FormatArg> args,
                     int32_t level) {
    Log(rtl::Format(format, args), level);
}

namespace {

// Each line is on disk when Log returns: the plug-in's free has nothing to flush.
std::unique_ptr<TLogger>& TransferLoggerSlot() {
    static rtl::TPluginOwned<std::unique_ptr<TLogger>> logger;
    return logger.Get();
}

}  // namespace

// The reference is valid only until the next reset, which destroys the object. If construction
// throws, the slot stays empty and the next call tries again.
TLogger& TransferLogger() {
    auto& logger = TransferLoggerSlot();
    if (!logger) {
        logger = std::make_unique<TLogger>(nullptr, "", winapi::LogDir());
    }
    return *logger;
}

void ResetTransferLogger() { TransferLoggerSlot().reset(); }

// The new logger is built before the old one is released, so a bad folder throws and leaves the
// old one in place.
void ResetTransferLogger(const fs::path& folder) {
    TransferLoggerSlot() = std::make_unique<TLogger>(nullptr, "", folder);
}

}  // namespace shellview::transfer
