#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "xlsreader/LoadBudget.h"
#include "xlsreader/SfLog.h"
#include "xlsreader/contract/ExcelRecord.h"
#include "xlsreader/contract/ListFiles.h"
#include "xlsreader/contract/ReaderContract.h"

// The batch reader's run over one list file: groups of workbooks are loaded one workbook at a
// time into one buffer while the other buffer's group is converted into records; every 500
// workbooks dealt with the records go out as a batch file; the final step saves the rest, writes
// the failed list, deletes the list file and signals the end.
namespace xlsreader {

// Workbooks held in memory at once for a machine of `physicalMb` MB (0: unknown).
uint32_t GroupSizeFor(uint64_t physicalMb);
// The machine's physical memory in MB, 0 when it cannot be asked.
uint64_t PhysicalMemoryMb();

inline constexpr uint32_t DefaultLoadBudgetMs = 1000;
inline constexpr uint32_t DefaultIdleSeconds = 300;
// The converter of a repair run gets this long per workbook.
inline constexpr std::chrono::seconds RepairConvertTimeout{120};

struct TLoadSlot {
    std::string Path;
    bool Loaded = false;
    TMyExcel Book;
    std::string Reason;
};

// One load buffer.
struct TExcelList {
    std::vector<TLoadSlot> Slots;
    bool CanRead = false;
    bool Processing = false;
    // Handed over and not yet taken by the conversion.
    bool Handed = false;
    int Count = 0;
};

class TReadExcelHelp {
public:
    TReadExcelHelp(const TReaderArgs& args, TsfLog& log);
    ~TReadExcelHelp();
    TReadExcelHelp(const TReadExcelHelp&) = delete;
    TReadExcelHelp& operator=(const TReadExcelHelp&) = delete;

    // Reads the whole list and runs the final step; answers the program's exit code.
    int Run();

    uint32_t GroupSize() const { return FGroupSize; }

private:
    void ReadFileThread(const std::vector<std::string>& paths);
    void ProcessGroup(TExcelList& buffer, const std::vector<std::string>& paths, size_t from,
                      size_t count);
    void ConvertLoop();
    void ProcessSheetData(TExcelList& buffer);
    void SaveListToMem();
    void FinalStep();
    void Repair();
    void AddFailFile(const std::string& path, const std::string& reason);
    void WriteLoading(const std::string& path);
    void NotifyProgress();
    void NotifyDataRead();
    void NotifyFinishAll();
    void Touch();
    void Watchdog();

    TReaderArgs FArgs;
    TsfLog& FLog;
    uint32_t FGroupSize;
    std::chrono::milliseconds FBudget;
    TLoadBudget FLoadBudget;
    std::filesystem::path FTemp;
    std::string FListName;

    // Fill state of both buffers, the hand-over and AllRead.
    std::mutex FFillLock;
    std::condition_variable FFillChanged;
    TExcelList FexcelListA, FexcelListB;
    bool FAllRead = false;

    // Touched by the conversion only (one at a time), then by the final step.
    std::vector<TMyExcel> FRecords;
    std::vector<std::string> FRecordPaths;
    std::vector<TFailedPath> FFailed;
    std::vector<std::string> FRepairWaiting;
    uint64_t FProcessed = 0;
    int FBatchesSaved = 0;

    int FLoadingFile = -1;
    std::atomic<uint64_t> FProgressTicks{0};
    std::atomic<int64_t> FLastActivity;
    std::mutex FWatchLock;
    std::condition_variable FWatchStop;
    bool FDone = false;
};

}  // namespace xlsreader
