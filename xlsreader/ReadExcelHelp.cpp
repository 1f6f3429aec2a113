#include "xlsreader/ReadExcelHelp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "rtl/FileSafety.h"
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

}  // namespace

uint32_t GroupSizeFor(uint64_t physicalMb) { return physicalMb > 1500 ? 50 : 20; }

uint64_t PhysicalMemoryMb() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    return uint64_t(pages) * uint64_t(size) / 1024 / 1024;
}

TReadExcelHelp::TReadExcelHelp(const TReaderArgs& args, TsfLog& log)
    : FArgs(args), FLog(log), FLastActivity(NowMs()) {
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

void TReadExcelHelp::Touch() { FLastActivity.store(NowMs()); }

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
        FWatchStop.wait_for(lock, std::chrono::seconds(1));
        if (FDone) break;
        // Idle time, not time since the start: a long list that keeps moving is never cut off.
        if (NowMs() - FLastActivity.load() > idle) {
            FLog.Write("超时异常，自动退出" + FArgs.ListPath.string());
            FLog.Flush();
            std::_Exit(3);
        }
    }
}

int TReadExcelHelp::Run() {
    std::thread watchdog([this] { Watchdog(); });
    struct TStopWatchdog {
        TReadExcelHelp& Self;
        std::thread& Thread;
        ~TStopWatchdog() {
            {
                std::lock_guard<std::mutex> lock(Self.FWatchLock);
                Self.FDone = true;
            }
            Self.FWatchStop.notify_all();
            Thread.join();
        }
    } stop{*this, watchdog};

    std::vector<std::string> paths;
    std::string error;
    if (!ReadListFile(FArgs.ListPath, paths, error)) {
        FLog.Write("读取列表失败：" + error);
        NotifyFinishAll();
        return 0;
    }
    if (paths.empty()) {
        FLog.Write("列表为空：" + FArgs.ListPath.string());
        NotifyFinishAll();
        return 0;
    }
    try {
        rtl::CreatePrivateFolders(FTemp);
    } catch (const std::exception& e) {
        FLog.Write(std::string("无法创建输出文件夹：") + e.what());
        NotifyFinishAll();
        return 1;
    }
    FLog.Write("开始读取，每组" + std::to_string(FGroupSize) + "个文件，共" +
               std::to_string(paths.size()) + "行");
    NotifyProgress();

    std::thread converter([this] { ConvertLoop(); });
    ReadFileThread(paths);
    converter.join();
    FinalStep();
    std::error_code ec;
    fs::remove(FTemp / (FListName + LoadingFileExtension), ec);
    fs::remove(FArgs.ListPath, ec);
    FLog.Write("读取完成，共保存" + std::to_string(FBatchesSaved) + "个批次，失败" +
               std::to_string(FFailed.size()) + "个文件");
    NotifyFinishAll();
    return 0;
}

void TReadExcelHelp::ReadFileThread(const std::vector<std::string>& paths) {
    // Paths that name no file, or no regular file, are never opened: a FIFO would hold the read.
    std::vector<std::string> books;
    for (const auto& p : paths) {
        std::error_code ec;
        const auto status = fs::status(p, ec);
        if (!fs::exists(status)) AddFailFile(p, ReasonMissing);
        else if (!fs::is_regular_file(status)) AddFailFile(p, ReasonNotAFile);
        else books.push_back(p);
    }
    TExcelList* target = &FexcelListA;
    for (size_t from = 0; from < books.size(); from += FGroupSize) {
        const size_t count = std::min<size_t>(FGroupSize, books.size() - from);
        {
            // A buffer is filled again only once its conversion has released it.
            std::unique_lock<std::mutex> lock(FFillLock);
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
        if (FLoadingFile < 0) return;
    }
    const std::string line = path + "\n";
    if (::pwrite(FLoadingFile, line.data(), line.size(), 0) == ssize_t(line.size()))
        (void)::ftruncate(FLoadingFile, off_t(line.size()));
}

void TReadExcelHelp::ProcessGroup(TExcelList& buffer, const std::vector<std::string>& paths,
                                  size_t from, size_t count) {
    TLoadBudget& budget = FLoadBudget;
    buffer.Slots.assign(count, {});
    buffer.Count = int(count);
    for (size_t i = 0; i < count; ++i) {
        TLoadSlot& slot = buffer.Slots[i];
        slot.Path = paths[from + i];
        WriteLoading(slot.Path);
        Touch();
        std::string detail;
        budget.Arm(FBudget);
        slot.Loaded = ReadBook(slot.Path, slot.Path, budget.Flag(), slot.Book, detail);
        budget.Disarm();
        Touch();
        if (!slot.Loaded) {
            FLog.Write("[TFileReadThread]" + slot.Path + " " +
                       (budget.Overrun() ? "读取超时" : detail));
            slot.Reason = ReasonLoadFailed;
        } else if (slot.Book.SheetCount == 0) {
            slot.Loaded = false;
            slot.Reason = ReasonNoSheets;
        }
    }
    WriteLoading("");
}

void TReadExcelHelp::ConvertLoop() {
    TExcelList* next = &FexcelListA;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(FFillLock);
            FFillChanged.wait(lock, [&] { return next->Handed || (FAllRead && !next->Handed); });
            if (!next->Handed) return;
            next->Handed = false;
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

void TReadExcelHelp::ProcessSheetData(TExcelList& buffer) {
    for (auto& slot : buffer.Slots) {
        if (slot.Loaded) {
            FRecords.push_back(std::move(slot.Book));
            FRecordPaths.push_back(slot.Path);
            NotifyProgress();
        } else if (FArgs.RepairMode && slot.Reason == ReasonLoadFailed) {
            FRepairWaiting.push_back(slot.Path);
        } else {
            AddFailFile(slot.Path, slot.Reason);
        }
        if (++FProcessed % BatchRecords == 0) SaveListToMem();
    }
    buffer.Slots.clear();
    buffer.Count = 0;
}

void TReadExcelHelp::AddFailFile(const std::string& path, const std::string& reason) {
    FFailed.push_back({path, reason});
}

void TReadExcelHelp::SaveListToMem() {
    if (FRecords.empty()) return;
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

void TReadExcelHelp::Repair() {
    const auto converter = workbook::FindConverter();
    if (!converter) {
        for (const auto& p : FRepairWaiting) AddFailFile(p, ReasonNoConverter);
        FLog.Write("未找到转换程序，" + std::to_string(FRepairWaiting.size()) + "个文件无法修复读取");
        return;
    }
    TLoadBudget& budget = FLoadBudget;
    for (const auto& p : FRepairWaiting) {
        FLog.Write("GetFailFile：" + p);
        NotifyProgress();
        WriteLoading(p);
        try {
            const fs::path folder = winapi::NewTempFolder("ulvrepair");
            winapi::TRemoveGuard guard(folder);
            const fs::path converted =
                workbook::ConvertToXlsx(p, folder, *converter, RepairConvertTimeout);
            TMyExcel book;
            std::string detail;
            budget.Arm(FBudget);
            const bool ok = ReadBook(converted, p, budget.Flag(), book, detail);
            budget.Disarm();
            if (!ok) AddFailFile(p, ReasonConvertFailed + detail);
            else if (book.SheetCount == 0) AddFailFile(p, ReasonNoSheets);
            else {
                FRecords.push_back(std::move(book));
                FRecordPaths.push_back(p);
            }
        } catch (const std::exception& e) {
            FLog.Write(std::string("[GetExcelData]") + e.what());
            AddFailFile(p, ReasonConvertFailed + std::string(e.what()));
        }
        Touch();
    }
    WriteLoading("");
    FLog.Write("共处理失败文件" + std::to_string(FRepairWaiting.size()) + "个");
    SaveListToMem();
}

void TReadExcelHelp::FinalStep() {
    SaveListToMem();
    const bool repaired = FArgs.RepairMode && !FRepairWaiting.empty();
    if (repaired) Repair();
    if (FFailed.empty() && !repaired) return;
    std::string error;
    const fs::path file = WriteFailList(FTemp, FailListName(FBatchesSaved), FFailed, error);
    if (file.empty()) FLog.Write("SaveFailList fail " + error);
    else NotifyDataRead();
}

}  // namespace xlsreader
