/*
 * Turns a list of workbook paths into batch files of records and a list of failures. Run loads
 * groups on its own thread into two buffers by turns, while a converter thread empties the
 * handed-over one into FRecords; FFillLock guards the hand-over, FOutputLock the slots and
 * results. A watchdog and, if asked for, a SIGTERM thread can end the run early through
 * SaveSettled, which marks slots so that the converter skips them. The final step comes after the
 * converter is joined, saves the remainder and, in repair mode, gives refused workbooks a second
 * try.
 */
#include "xlsreader/ReadExcelHelp.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include "rtl/FileSafety.h"
#include "rtl/Thread.h"
#include "rtl/TryLockFor.h"
#include "winapi/NamedEvent.h"
#include "winapi/TempDir.h"
#include "workbook/Converter.h"
#include "xlsreader/BookRead.h"
#include "xlsreader/contract/BatchFile.h"

namespace xlsreader {

namespace fs = std::filesystem;

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetEvent(const std::string& runId, const char* name) {
    if (runId.empty()) return;
    // Opened by name at every signal: a reader started by hand finds none and signals nothing.
    if (auto event = winapi::TNamedEvent::Open(name, runId)) event->Set();
}

// Whether a failed load's detail is a refusal for the workbook's size (ReadBook's words).
bool RefusedForSize(const std::string& detail) { return detail.rfind(ReasonTooLarge, 0) == 0; }

}  // namespace

// The bound itself counts as small: 1500 MB gives 20, 1501 gives 50, and an unknown size (0) gives
// 20.
uint32_t GroupSizeFor(uint64_t physicalMb) { return physicalMb > 1500 ? 50 : 20; }

uint64_t PhysicalMemoryMb() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    // Widened to 64 bits before multiplying: 2097152 pages of 4096 bytes come to 8192 MB, more
    // bytes than 32 bits can hold.
    return uint64_t(pages) * uint64_t(size) / 1024 / 1024;
}

TReadExcelHelp::TReadExcelHelp(const TReaderArgs& args, TsfLog& log, TReaderHooks hooks)
    : FArgs(args), FLog(log), FHooks(std::move(hooks)) {
    if (!FHooks.Load) FHooks.Load = ReadBook;
    if (!FHooks.Clock) FHooks.Clock = NowMs;
    // Idle time counts from here, so the watchdog never compares against an unset value.
    FLastActivity.store(FHooks.Clock());
    const uint64_t memory = PhysicalMemoryMb();
    FLog.Write("系统内存大小：" + std::to_string(memory) + " MB");
    FGroupSize = FArgs.GroupSize ? FArgs.GroupSize : GroupSizeFor(memory);
    FBudget = std::chrono::milliseconds(FArgs.LoadBudgetMs ? FArgs.LoadBudgetMs
                                                            : DefaultLoadBudgetMs);
    FListName = ListNameOf(FArgs.ListPath);
    FTemp = FArgs.ListPath.parent_path() / OutputFolderName;
    FexcelListA.CanRead = true;
}

TReadExcelHelp::~TReadExcelHelp() {
    if (FLoadingFile >= 0) ::close(FLoadingFile);
}

void TReadExcelHelp::Touch() { FLastActivity.store(FHooks.Clock()); }

// std::_Exit runs no destructors, so the log's last lines must be flushed here. An End hook may
// return, which is why both callers return right after this call.
void TReadExcelHelp::EndRun(int code) {
    FLog.Flush();
    if (FHooks.End) FHooks.End(code);
    else std::_Exit(code);
}

void TReadExcelHelp::NotifyProgress() {
    ++FProgressTicks;
    Touch();
    SetEvent(FArgs.RunId, EventProgress);
}

void TReadExcelHelp::NotifyDataRead() { SetEvent(FArgs.RunId, EventDataRead); }

void TReadExcelHelp::NotifyFinishAll() { SetEvent(FArgs.RunId, EventFinishAll); }

void TReadExcelHelp::Watchdog() {
    const int64_t idle = int64_t(FArgs.IdleSeconds ? FArgs.IdleSeconds : DefaultIdleSeconds) * 1000;
    std::unique_lock<std::mutex> lock(FWatchLock);
    while (!FDone) {
        FWatchStop.wait_for(lock, FHooks.WatchEvery);
        // The wait also ends on the stop signal, so FDone is looked at before the idle time; a
        // finished run must not be ended as idle.
        if (FDone) break;
        // Idle time, not time since the start: a long list that keeps moving is never cut off.
        if (FHooks.Clock() - FLastActivity.load() > idle) {
            // Released before the save, which can take a second or more: Run's stop guard and
            // WatchTerm need this lock too.
            lock.unlock();
            FLog.Write("超时异常，自动退出" + FArgs.ListPath.string());
            SaveSettled(std::chrono::seconds(1));
            EndRun(ExitIdle);
            return;
        }
    }
}

void TReadExcelHelp::WatchTerm() {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // Waits in steps of 200 ms, so that the thread sees FDone and can be joined soon after the run
    // is over.
    const timespec step{0, 200'000'000};
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(FWatchLock);
            if (FDone) return;
        }
        // A timeout or an interrupted wait gives -1 and just starts the next round.
        if (::sigtimedwait(&term, nullptr, &step) != SIGTERM) continue;
        // The client ends a reader it thinks hung, and waits a little before it kills it: what
        // is settled goes out first, so that the next reader does not read it again.
        FLog.Write("收到结束信号，保存已读取的文件：" + FArgs.ListPath.string());
        SaveSettled(std::chrono::milliseconds(1500));
        EndRun(ExitTerminated);
        return;
    }
}

void TReadExcelHelp::SaveSettled(std::chrono::milliseconds wait) {
    // A bounded wait, since the holder may itself be the stalled part of the run.
    if (!rtl::TryLockFor(FOutputLock, wait)) {
        FLog.Write("[SaveSettled]输出被占用，未能保存");
        return;
    }
    std::lock_guard<std::mutex> lock(FOutputLock, std::adopt_lock);
    for (TExcelList* buffer : {&FexcelListA, &FexcelListB})
        for (auto& slot : buffer->Slots) {
            if (slot.Settled) continue;
            // A refused workbook of a repair run still waits for the converter: not settled.
            if (!slot.Loaded && FArgs.RepairMode && slot.Refused) continue;
            if (slot.Loaded) {
                FRecords.push_back(std::move(slot.Book));
                FRecordPaths.push_back(slot.Path);
            } else {
                AddFailFile(slot.Path, slot.Reason);
            }
            // The slot stays in its buffer with its record moved out; the mark keeps
            // ProcessSheetData from publishing it a second time.
            slot.Settled = true;
        }
    // Before the failed list is written: a batch that cannot be saved adds its paths to FFailed,
    // and they must go out with it.
    SaveListToMem();
    if (FFailed.empty()) return;
    std::string error;
    if (WriteFailList(FTemp, FailListName(FBatchesSaved), FFailed, error).empty()) {
        FLog.Write("SaveFailList fail " + error);
        return;
    }
    // Emptied only after a successful write, so that a later failed list does not name these paths
    // again.
    FFailed.clear();
    NotifyDataRead();
}

int TReadExcelHelp::RefuseList(const std::string& reason) {
    FLog.Write("读取列表失败：" + reason);
    // The paths the list still names go to the failed list with the reason, so that none of them
    // is dropped without a word; a list that cannot be read at all names none.
    std::string text, error;
    if (detail::ReadBoundedFile(FArgs.ListPath, MaxListBytes, text, error)) {
        const std::vector<std::string> named = ListableLines(text);
        // Steps through the list in blocks of MaxListLines; the last block may be shorter.
        for (size_t from = 0; from < named.size(); from += size_t(MaxListLines)) {
            std::vector<TFailedPath> failed;
            for (size_t i = from; i < std::min(named.size(), from + size_t(MaxListLines)); ++i)
                failed.push_back({named[i], ReasonListRefused + reason});
            // A failed list holds at most a list's lines; more go under further names.
            if (WriteFailList(FTemp, FailListName(0), failed, error).empty())
                FLog.Write("SaveFailList fail " + error);
        }
        if (!named.empty()) NotifyDataRead();
    }
    NotifyFinishAll();
    return ExitListRefused;
}

int TReadExcelHelp::Run() {
    std::thread watchdog = rtl::StartThread([this] { Watchdog(); });
    std::thread term;
    if (FHooks.CatchTerm) term = rtl::StartThread([this] { WatchTerm(); });
    // Stops and joins the helper threads on every way out of Run, early returns included;
    // destroying a std::thread that is still joinable would end the program. Declared after both
    // threads, the guard is destroyed before them.
    struct TStopWatchdog {
        TReadExcelHelp& Self;
        std::thread& Thread;
        std::thread& Term;
        ~TStopWatchdog() {
            {
                std::lock_guard<std::mutex> lock(Self.FWatchLock);
                Self.FDone = true;
            }
            Self.FWatchStop.notify_all();
            Thread.join();
            if (Term.joinable()) Term.join();
        }
    } stop{*this, watchdog, term};

    // The output folder first: a list the reader refuses is answered there.
    try {
        rtl::CreatePrivateFolders(FTemp);
    } catch (const std::exception& e) {
        FLog.Write(std::string("无法创建输出文件夹：") + e.what());
        NotifyFinishAll();
        return ExitNoOutputFolder;
    }
    std::vector<std::string> paths;
    std::string error;
    if (!ReadListFile(FArgs.ListPath, paths, error)) return RefuseList(error);
    if (paths.empty()) {
        FLog.Write("列表为空：" + FArgs.ListPath.string());
        NotifyFinishAll();
        return 0;
    }
    FLog.Write("开始读取，每组" + std::to_string(FGroupSize) + "个文件，共" +
               std::to_string(paths.size()) + "行");
    NotifyProgress();

    std::thread converter = rtl::StartThread([this] { ConvertLoop(); });
    ReadFileThread(paths);
    // After the join nothing else fills FRecords or FRepairWaiting, so the final step sees every
    // workbook.
    converter.join();
    FinalStep();
    std::error_code ec;
    fs::remove(FTemp / (FListName + LoadingFileExtension), ec);
    // The list goes only once the results are written; a run ended early by EndRun leaves it in
    // place.
    fs::remove(FArgs.ListPath, ec);
    FLog.Write("读取完成，共保存" + std::to_string(FBatchesSaved) + "个批次，失败" +
               std::to_string(FFailed.size()) + "个文件");
    NotifyFinishAll();
    return 0;
}

void TReadExcelHelp::ReadFileThread(const std::vector<std::string>& paths) {
    // Paths that name no file, or no regular file, are never opened: a FIFO would hold the read.
    std::vector<std::string> books;
    {
        // An early save from another thread may touch FFailed already, so even these first
        // failures are added under the lock.
        std::lock_guard<std::mutex> lock(FOutputLock);
        for (const auto& p : paths) {
            std::error_code ec;
            const auto status = fs::status(p, ec);
            // The order of the tests matters: a missing file can set ec as well, so the link loop
            // and the missing file are told apart before the general test of ec.
            if (ec == std::errc::too_many_symbolic_link_levels) AddFailFile(p, ReasonLinkLoop);
            else if (status.type() == fs::file_type::not_found) AddFailFile(p, ReasonMissing);
            else if (ec || status.type() == fs::file_type::none)
                AddFailFile(p, ReasonNoAccess + ec.message());
            else if (!fs::is_regular_file(status)) AddFailFile(p, ReasonNotAFile);
            else books.push_back(p);
        }
    }
    TExcelList* target = &FexcelListA;
    // With 120 workbooks and groups of 50 the rounds start at 0, 50 and 100 and load 50, 50 and
    // 20, into A, B and A again.
    for (size_t from = 0; from < books.size(); from += FGroupSize) {
        const size_t count = std::min<size_t>(FGroupSize, books.size() - from);
        {
            // A buffer is filled again only once its conversion has released it.
            std::unique_lock<std::mutex> lock(FFillLock);
            // Handed covers the time before the converter takes the buffer, Processing the time
            // while it works on it; testing only one would let a buffer in use be overwritten.
            FFillChanged.wait(lock, [&] { return !target->Processing && !target->Handed; });
        }
        ProcessGroup(*target, books, from, count);
        {
            std::lock_guard<std::mutex> lock(FFillLock);
            TExcelList* other = target == &FexcelListA ? &FexcelListB : &FexcelListA;
            target->CanRead = false;
            target->Handed = true;
            other->CanRead = true;
            target = other;
        }
        FFillChanged.notify_all();
        NotifyProgress();
    }
    {
        std::lock_guard<std::mutex> lock(FFillLock);
        // Set after the last hand-over, so a converter that finds its next buffer not handed over
        // knows that no more will come.
        FAllRead = true;
    }
    FFillChanged.notify_all();
    WriteLoading("");
}

void TReadExcelHelp::WriteLoading(const std::string& path) {
    // One file kept open and written in place: replacing a file per workbook costs the disk a
    // flush each time. The path is the text before the first line end.
    if (FLoadingFile < 0) {
        const fs::path file = FTemp / (FListName + LoadingFileExtension);
        FLoadingFile = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Without this file the run goes on; the next call tries to open it again.
        if (FLoadingFile < 0) return;
    }
    const std::string line = path + "\n";
    // Writes first and cuts afterwards, so the first line is the new path even between the two
    // calls. With "/a/book.xls" followed by "/b.xls", the 7 new bytes overwrite the start of the
    // old 12, and the cut then drops the 5 left over.
    if (::pwrite(FLoadingFile, line.data(), line.size(), 0) == ssize_t(line.size()))
        (void)::ftruncate(FLoadingFile, off_t(line.size()));
}

void TReadExcelHelp::ProcessGroup(TExcelList& buffer, const std::vector<std::string>& paths,
                                  size_t from, size_t count) {
    TLoadBudget& budget = FLoadBudget;
    {
        std::lock_guard<std::mutex> lock(FOutputLock);
        buffer.Slots.clear();
        buffer.Slots.reserve(count);
        buffer.Count = int(count);
    }
    for (size_t i = 0; i < count; ++i) {
        // The slot is built outside the buffer and added under the lock when finished, so an early
        // save never meets a workbook that is still loading.
        TLoadSlot slot;
        slot.Path = paths[from + i];
        WriteLoading(slot.Path);
        Touch();
        std::string detail;
        // Arm clears the flag of the workbook before, while Disarm leaves it as it is; that is why
        // Overrun can still be asked after the load.
        budget.Arm(FBudget);
        slot.Loaded = FHooks.Load(slot.Path, slot.Path, budget.Flag(), slot.Book, detail);
        budget.Disarm();
        Touch();
        if (!slot.Loaded) {
            const bool tooLarge = RefusedForSize(detail);
            // The refusal for size goes first: if the time also ran out, the workbook still counts
            // as too large and not as slow.
            slot.TooSlow = !tooLarge && budget.Overrun();
            if (slot.TooSlow) detail = "读取超时";
            FLog.Write("[TFileReadThread]" + slot.Path + " " + detail);
            // Too large stays too large: no repair run reads it again.
            slot.Refused = !tooLarge;
            if (slot.TooSlow) {
                // A busy machine, not a damaged file: the clerk is told so.
                slot.Reason = ReasonLoadTooSlow;
            } else if (tooLarge) {
                slot.Reason = detail;
            } else {
                // The clerk sees where the workbook failed (sheet, row, column), not only the log.
                slot.Reason = ReasonLoadFailed;
                if (!detail.empty()) slot.Reason += "：" + detail;
            }
        } else if (slot.Book.SheetCount == 0) {
            // Refused stays false here, so a workbook without sheets goes to the failed list even
            // in a repair run.
            slot.Loaded = false;
            slot.Reason = ReasonNoSheets;
        }
        {
            std::lock_guard<std::mutex> lock(FOutputLock);
            buffer.Slots.push_back(std::move(slot));
        }
        // A signal per workbook: a group of slow workbooks is no sign of a hung reader.
        NotifyProgress();
    }
    WriteLoading("");
}

// Takes the buffers in the same A, B, A order in which ReadFileThread fills them, so the two
// threads agree on the next buffer without passing a pointer.
void TReadExcelHelp::ConvertLoop() {
    TExcelList* next = &FexcelListA;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(FFillLock);
            FFillChanged.wait(lock, [&] { return next->Handed || (FAllRead && !next->Handed); });
            if (!next->Handed) return;
            next->Handed = false;
            // Changed together with Handed under one lock; otherwise the reader could see both
            // false and refill the buffer too early.
            next->Processing = true;
        }
        ProcessSheetData(*next);
        {
            std::lock_guard<std::mutex> lock(FFillLock);
            next->Processing = false;
        }
        FFillChanged.notify_all();
        next = next == &FexcelListA ? &FexcelListB : &FexcelListA;
    }
}

// Holds FOutputLock for the whole buffer, so an early save finds each slot either untouched or
// already gone, never half moved.
void TReadExcelHelp::ProcessSheetData(TExcelList& buffer) {
    std::lock_guard<std::mutex> lock(FOutputLock);
    for (auto& slot : buffer.Slots) {
        if (slot.Settled) {
            // Published already by an early save.
        } else if (slot.Loaded) {
            FRecords.push_back(std::move(slot.Book));
            FRecordPaths.push_back(slot.Path);
        } else if (FArgs.RepairMode && slot.Refused) {
            FRepairWaiting.push_back({slot.Path, slot.TooSlow});
        } else {
            AddFailFile(slot.Path, slot.Reason);
        }
        // Counts workbooks, not records: failed, waiting and already settled ones move the count
        // on too, so a batch can hold fewer than BatchRecords records.
        if (++FProcessed % BatchRecords == 0) SaveListToMem();
    }
    buffer.Slots.clear();
    buffer.Count = 0;
}

// The caller holds FOutputLock.
void TReadExcelHelp::AddFailFile(const std::string& path, const std::string& reason) {
    FFailed.push_back({path, reason});
}

// The caller holds FOutputLock. FRecords and FRecordPaths run in parallel, one path per record,
// and are emptied together whether or not the write succeeds.
void TReadExcelHelp::SaveListToMem() {
    if (FRecords.empty()) return;
    // Counted before the write, so a batch that fails uses up its number.
    ++FBatchesSaved;
    std::string error;
    const fs::path file = WriteBatchFile(FTemp, FListName, FBatchesSaved, FRecords, error);
    if (file.empty()) {
        FLog.Write("CreateTable fail " + error);
        // The paths are not lost: they go to the failed list.
        for (const auto& p : FRecordPaths) AddFailFile(p, ReasonBatchNotSaved);
    } else {
        FLog.Write("保存到文件成功：" + file.string() + "，" + std::to_string(FRecords.size()) +
                   "个文件");
        NotifyDataRead();
    }
    FRecords.clear();
    FRecordPaths.clear();
}

// Runs inside FinalStep under FOutputLock. Repaired records gather in FRecords and go out together
// at the end.
void TReadExcelHelp::Repair() {
    const auto converter = workbook::FindConverter();
    size_t unconverted = 0;
    for (const auto& waiting : FRepairWaiting) {
        // A workbook that only ran out of time needs no converter: it is read again.
        if (!converter && !waiting.TooSlow) {
            AddFailFile(waiting.Path, ReasonNoConverter);
            ++unconverted;
            continue;
        }
        FLog.Write("GetFailFile：" + waiting.Path);
        // With Touch after the workbook, this keeps the idle time to one workbook: by default up
        // to 120 s in the converter and 1 s of loading, below the 300 s limit.
        NotifyProgress();
        WriteLoading(waiting.Path);
        RepairOne(waiting, converter ? &*converter : nullptr);
        Touch();
    }
    if (unconverted)
        FLog.Write("未找到转换程序，" + std::to_string(unconverted) + "个文件无法修复读取");
    WriteLoading("");
    FLog.Write("共处理失败文件" + std::to_string(FRepairWaiting.size()) + "个");
    SaveListToMem();
}

// Ends with the path either in FRecords or in FFailed. `converter` may be null only for a TooSlow
// workbook; Repair has dealt with the others before the call.
void TReadExcelHelp::RepairOne(const TRepairPath& waiting, const fs::path* converter) {
    TLoadBudget& budget = FLoadBudget;
    const std::string& p = waiting.Path;
    try {
        TMyExcel book;
        std::string detail;
        bool ok = false;
        if (waiting.TooSlow) {
            // A normal budget above 120 s is kept: 1000 ms becomes 120000 ms, but 180000 ms stays.
            budget.Arm(std::max<std::chrono::milliseconds>(FBudget, RepairLoadBudget));
            ok = FHooks.Load(p, p, budget.Flag(), book, detail);
            budget.Disarm();
            if (!ok && !RefusedForSize(detail) && budget.Overrun()) {
                AddFailFile(p, ReasonLoadTooSlow);
                return;
            }
            if (!ok) {
                AddFailFile(p, RefusedForSize(detail)
                                   ? detail
                                   : ReasonLoadFailed + (detail.empty() ? "" : "：" + detail));
                return;
            }
        } else {
            const fs::path folder = winapi::NewTempFolder("ulvrepair");
            // Removes the temporary folder on every return and when the conversion throws.
            winapi::TRemoveGuard guard(folder);
            const fs::path converted =
                workbook::ConvertToXlsx(p, folder, *converter, RepairConvertTimeout);
            budget.Arm(FBudget);
            // Reads the converted copy but passes the original path, so the record names the
            // workbook from the list.
            ok = ReadBook(converted, p, budget.Flag(), book, detail);
            budget.Disarm();
            if (!ok) {
                AddFailFile(p, ReasonConvertFailed + detail);
                return;
            }
        }
        if (book.SheetCount == 0) {
            AddFailFile(p, ReasonNoSheets);
            return;
        }
        FRecords.push_back(std::move(book));
        FRecordPaths.push_back(p);
    } catch (const std::exception& e) {
        // One workbook that throws becomes a failure of its own, and the repair goes on with the
        // next.
        FLog.Write(std::string("[GetExcelData]") + e.what());
        AddFailFile(p, ReasonConvertFailed + std::string(e.what()));
    }
}

void TReadExcelHelp::FinalStep() {
    std::lock_guard<std::mutex> lock(FOutputLock);
    // Ordinary records go out before the repair, which can take minutes.
    SaveListToMem();
    const bool repaired = FArgs.RepairMode && !FRepairWaiting.empty();
    if (repaired) Repair();
    // After a repair the failed list is written even when it is empty.
    if (FFailed.empty() && !repaired) return;
    std::string error;
    const fs::path file = WriteFailList(FTemp, FailListName(FBatchesSaved), FFailed, error);
    if (file.empty()) FLog.Write("SaveFailList fail " + error);
    else NotifyDataRead();
}

}  // namespace xlsreader
