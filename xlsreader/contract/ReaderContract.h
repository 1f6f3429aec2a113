#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the import and the batch reader agree on besides the record: the program, its argument
// vector, the folder and file names of a run, and the events.
namespace xlsreader {

inline constexpr const char* ReaderProgramName = "xlsreader";
// The reader's output folder inside the folder of its list file.
inline constexpr const char* OutputFolderName = "Temp";
inline constexpr const char* ListPrefix = "Files";
inline constexpr const char* ListExtension = ".txt";
inline constexpr const char* BatchExtension = ".dat";
inline constexpr const char* BatchWorkExtension = ".tmp";
inline constexpr const char* FailListExtension = ".daf";
// The file in the output folder whose text up to its first line end is the path the reader is
// loading while it loads it (empty between loads).
inline constexpr const char* LoadingFileExtension = ".loading";

// Set by the reader once per progress step.
inline constexpr const char* EventProgress = "ulv_event_ui";
// Set by the reader whenever a batch file or a failed list has been published.
inline constexpr const char* EventDataRead = "ulv_event_data_read";
// Set by the reader once, when its run's work is done.
inline constexpr const char* EventFinishAll = "ulv_event_finishAll";

inline constexpr int MaxListLines = 1000;
inline constexpr int BatchRecords = 500;

// The reasons a path ends in a failed list with.
inline constexpr const char* ReasonMissing = "文件不存在";
inline constexpr const char* ReasonNotAFile = "不是普通文件，未读取";
inline constexpr const char* ReasonLoadFailed = "读取失败,请检查文件是否异常";
// The load ran past its time on a busy machine: the workbook is not blamed, and the repair run
// reads it again without the time limit of a normal load.
inline constexpr const char* ReasonLoadTooSlow =
    "读取超时：本机繁忙，未能在规定时间内读完，并非文件异常；选择修复读取将再次读取该文件";
// The workbook passes the reader's bounds on its size (unpacked bytes, parts, rows, cells): it is
// refused at once, whatever the time, and no repair run reads it again. The reader's words on
// the bound follow.
inline constexpr const char* ReasonTooLarge = "文件过大，拒绝读取：";
inline constexpr const char* ReasonNoSheets = "文件中没有工作表";
inline constexpr const char* ReasonConvertFailed = "转换失败：";
inline constexpr const char* ReasonBatchNotSaved = "保存读取结果失败";
inline constexpr const char* ReasonNoConverter = "系统未安装LibreOffice，无法修复读取";
inline constexpr const char* ReasonReaderHung = "读取程序无响应，已结束";
inline constexpr const char* ReasonReaderCrashed = "读取程序异常退出";
inline constexpr const char* ReasonBadPath = "路径含有换行符，无法读取";
inline constexpr const char* ReasonEmptyPath = "路径为空，无法读取";
inline constexpr const char* ReasonLongPath = "路径超过4096字节，无法读取";
inline constexpr const char* ReasonNulPath = "路径含有空字符，无法读取";
inline constexpr const char* ReasonLinkLoop = "路径中的符号链接循环，无法读取";
inline constexpr const char* ReasonNoAccess = "无法访问文件：";
inline constexpr const char* ReasonListRefused = "读取程序拒绝了文件列表：";
inline constexpr const char* ReasonNoOutputFolder = "读取程序无法创建输出文件夹";

// The reader's exit codes besides 0 (done) and 1 (no log): each says why the paths of its list
// that came back in no output were not read.
inline constexpr int ExitIdle = 3;
inline constexpr int ExitListRefused = 4;
inline constexpr int ExitNoOutputFolder = 5;
// Ended by SIGTERM after publishing what it had settled.
inline constexpr int ExitTerminated = 6;

// The reason the client gives the unsettled paths of a reader that exited with `code`.
std::string ExitReason(int code);

// The reader's arguments: the list path first, then settings as "Name=value" in any order.
struct TReaderArgs {
    std::filesystem::path ListPath;
    // "DealFail=1": a repair run, reading through the converter what the direct read refused.
    bool RepairMode = false;
    // "RunId=": the token of the run's events; empty: the reader signals nothing.
    std::string RunId;
    // "LogDir=": the folder of the reader's log; empty: the list's folder.
    std::filesystem::path LogDir;
    // "LoadBudgetMs=": the time one workbook may take to load; 0: the reader's own.
    uint32_t LoadBudgetMs = 0;
    // "IdleSeconds=": how long the reader may go without progress before it ends itself.
    uint32_t IdleSeconds = 0;
    // "GroupSize=": workbooks held in memory at once (1 to 50); 0: by the machine's memory.
    uint32_t GroupSize = 0;
    // "ParentPid=": the process that started the reader; a reader whose parent is another one
    // by the time it starts (its client ended first) ends at once. 0: not checked.
    uint32_t ParentPid = 0;

    friend bool operator==(const TReaderArgs&, const TReaderArgs&) = default;
};

// The argument vector (without the program) that starts a reader on `args`.
std::vector<std::string> BuildReaderArgs(const TReaderArgs& args);
// Parses the reader's arguments; nullopt when there is none, a setting is unknown or out of
// range, or no list path is given.
std::optional<TReaderArgs> ParseReaderArgs(const std::vector<std::string>& words);

// "Files1.txt" -> "Files1": the list file's name without its first ".txt".
std::string ListNameOf(const std::filesystem::path& listPath);
// "Files" + n + ".txt".
std::string ListFileName(int n);
// list name + "_" + k + ".dat" / ".tmp".
std::string BatchFileName(std::string_view listName, int k);
std::string BatchWorkFileName(std::string_view listName, int k);
// k + ".daf".
std::string FailListName(int k);

}  // namespace xlsreader
