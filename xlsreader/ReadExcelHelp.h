#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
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
// A workbook that ran out of time in a normal load gets this long in the repair run.
inline constexpr std::chrono::milliseconds RepairLoadBudget{120000};

struct TLoadSlot {
    std::string Path;
    bool Loaded = false;
    // The direct read refused it: a repair run tries the converter.
    bool Refused = false;
    // The direct read ran out of time: a repair run reads it again, with a longer budget.
    bool TooSlow = false;
    TMyExcel Book;
    std::string Reason;
    // Published early (the run was ended before its final step): nothing is left to do for it.
    bool Settled = false;
};

// What a run depends on besides its arguments; tests put in a load that stalls and a clock of
// their own, so that no test waits for a slow workbook.
struct TReaderHooks {
    // Loads one workbook; ReadBook when empty.
    std::function<bool(const std::filesystem::path& file, const std::string& shownPath,
                       const std::atomic<bool>* cancel, TMyExcel& out, std::string& detail)>
        Load;
    // Milliseconds of a steady clock; the system's when empty.
    std::function<int64_t()> Clock;
    // How often the watchdog looks at the idle time.
    std::chrono::milliseconds WatchEvery{1000};
    // Ends the program with the exit code; std::_Exit when empty.
    std::function<void(int)> End;
    // SIGTERM (blocked in every thread by the program) ends the run after publishing what it
    // has settled.
    bool CatchTerm = false;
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
    TReadExcelHelp(const TReaderArgs& args, TsfLog& log, TReaderHooks hooks = {});
    ~TReadExcelHelp();
    TReadExcelHelp(const TReadExcelHelp&) = delete;
    TReadExcelHelp& operator=(const TReadExcelHelp&) = delete;

    // Reads the whole list and runs the final step; answers the program's exit code.
    int Run();

    uint32_t GroupSize() const { return FGroupSize; }

    // Publishes every record and failure settled so far (loaded, converted or failed) as a batch
    // and a failed list, so that a reader started on the rest does not read them again. Gives up
    // when the output is held longer than `wait`. Any thread.
    void SaveSettled(std::chrono::milliseconds wait);

private:
    struct TRepairPath {
        std::string Path;
        bool TooSlow = false;
    };
    void ReadFileThread(const std::vector<std::string>& paths);
    void ProcessGroup(TExcelList& buffer, const std::vector<std::string>& paths, size_t from,
                      size_t count);
    void ConvertLoop();
    void ProcessSheetData(TExcelList& buffer);
    void SaveListToMem();
    void FinalStep();
    void Repair();
    // One workbook of a repair run: read again (TooSlow) or converted and read.
    void RepairOne(const TRepairPath& waiting, const std::filesystem::path* converter);
    void AddFailFile(const std::string& path, const std::string& reason);
    void WriteLoading(const std::string& path);
    void NotifyProgress();
    void NotifyDataRead();
    void NotifyFinishAll();
    void Touch();
    void Watchdog();
    void WatchTerm();
    void EndRun(int code);
    int RefuseList(const std::string& reason);

    TReaderArgs FArgs;
    TsfLog& FLog;
    TReaderHooks FHooks;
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

    // Guards the slots of both buffers and what follows up to FBatchesSaved: the reading job,
    // the conversion, the final step and an early save all take it.
    std::mutex FOutputLock;
    std::vector<TMyExcel> FRecords;
    std::vector<std::string> FRecordPaths;
    std::vector<TFailedPath> FFailed;
    std::vector<TRepairPath> FRepairWaiting;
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
