/*
 * Runs a bulk import in three jobs and brings its results to the GUI thread. The launcher has the
 * reader work through lists of paths and queues the output in an inbox; the listener, and the
 * launcher once more at its end, empty that inbox under the run's FileLock, process the workbooks
 * and save their records. The watcher turns reader signals into progress steps. Jobs post steps
 * marked with the run's generation, and a GUI timer carries them out. The first call of
 * FinishImport fixes the summary; the repair offer waits until that was shown and the launcher has
 * ended, and may start a second run.
 */
#include "deductview/import/f_ZXFJKC_View_Manager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "deductcore/sheets/f_ZXFJKCServiceLookups.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Format.h"
#include "rtl/Thread.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "xlsreader/contract/ReaderContract.h"
#include "xlsreader/contract/ReaderRun.h"

namespace deductview {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* RepairText = "DealFail=1";
constexpr const char* RefusedText = "正在导入Excel文件，请等待本次导入结束后再试。";
constexpr const char* ReaderMissingText = "专项扣除导入组件丢失！";
constexpr const char* RepairStalledText =
    "导入异常，请检查导入文件是否是正确，或用微软Excel打开保存后重试！";
constexpr const char* NotOfferedText = "该功能暂未提供。";
// Kept apart from ordinary progress steps, which are posted as 1.
constexpr int StepFinish = 99;
// The launcher has ended: the repair offer may follow.
constexpr int StepLauncherEnded = -1;

// Milliseconds of the steady clock: only differences mean something, and a change of the system
// time does not disturb them.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The timer is only set up here; StartRun starts it and Pump stops it when no run goes on.
TZXFJKC_View_Manager::TZXFJKC_View_Manager(TZXFJKCImportSettings settings)
    : FSettings(std::move(settings)) {
    FPump.setInterval(50);
    QObject::connect(&FPump, &QTimer::timeout, this, [this] { Pump(); });
}

// The order matters: the stop request ends the launcher's loop and SetFinished wakes the other two
// jobs, so that the join can return. The jobs use this object's fields and must be gone before
// those are destroyed.
TZXFJKC_View_Manager::~TZXFJKC_View_Manager() {
    RequestStop({});
    SetFinished();
    JoinJobs();
}

// May be called again at will, as joined threads are skipped. The caller must not hold FileLock: a
// job waiting for it would never end.
void TZXFJKC_View_Manager::JoinJobs() {
    for (std::thread* job : {&FLauncher, &FWatcher, &FListener})
        if (job->joinable()) job->join();
}

void TZXFJKC_View_Manager::SetFinished() {
    {
        // Changed under the lock WaitWake tests it with; otherwise the notification could fall
        // between a job's test and its sleep, and the job would sleep out its full pause.
        std::lock_guard lock(FWakeLock);
        FFinished = true;
    }
    FWake.notify_all();
}

// Pauses a job; true when the run has finished meanwhile.
bool TZXFJKC_View_Manager::WaitWake(std::chrono::milliseconds pause) {
    std::unique_lock lock(FWakeLock);
    return FWake.wait_for(lock, pause, [this] { return FFinished.load(); });
}

// The first non-empty reason stays: a stalled-reader text after the user's cancel changes nothing.
// The reason is stored before the flag is raised, so a job that sees the flag finds the reason
// too.
void TZXFJKC_View_Manager::RequestStop(const std::string& reason) {
    {
        std::lock_guard lock(FStopLock);
        if (FStopReason.empty()) FStopReason = reason;
    }
    FStopRequested = true;
}

// The lock belongs to the run, hence the empty text before the first one.
std::string TZXFJKC_View_Manager::Summary() {
    if (!FRun) return {};
    std::lock_guard result(FRun->ResultLock);
    return FSummary;
}

std::string TZXFJKC_View_Manager::StopReason() {
    std::lock_guard lock(FStopLock);
    return FStopReason;
}

// The generation is stored with the step so that Pump can tell which run it came from.
void TZXFJKC_View_Manager::Post(int step) {
    std::lock_guard lock(FPostLock);
    FPosted.emplace_back(FGeneration.load(), step);
}

// GUI thread: the user's stop, then the steps queued since the last tick.
void TZXFJKC_View_Manager::Pump() {
    if (FProgress && !FFinished && FProgress->GetCancelled()) Cancel();
    std::vector<std::pair<int, int>> steps;
    {
        std::lock_guard lock(FPostLock);
        // Taken out in one go, because carrying out a step can start a repair run, and StartRun
        // locks FPostLock itself; that lock is not recursive.
        steps.swap(FPosted);
    }
    for (const auto& [generation, step] : steps) {
        // A repair run started by an earlier step of this list raises the generation, so the steps
        // left in the list belong to the old run and are skipped.
        if (generation != FGeneration) continue;
        if (step == StepLauncherEnded) MaybeOfferRepair();
        else UpdateProgressUI(step);
    }
    // Tested after the steps, since one of them may have started a run that needs the timer.
    if (!Running()) FPump.stop();
}

// A path from the settings wins. An empty result means the program could not be located, which
// LaunchReaders treats like a missing file.
fs::path TZXFJKC_View_Manager::ReaderProgram() {
    if (!FSettings.ReaderProgram.empty()) return FSettings.ReaderProgram;
    try {
        auto platform = framework::GlobalVarsPlatformManager();
        if (!platform) return {};
        const std::string folder = platform->GetSubAppRootPath(platform->GetCurrentSubAppCode());
        if (folder.empty()) return {};
        return fs::path(folder) / xlsreader::ReaderProgramName;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ReaderProgram]") + e.what());
        return {};
    }
}

bool TZXFJKC_View_Manager::ImportExcelFilesByThread(const std::vector<std::string>& paths,
                                                    const std::string& resultText,
                                                    host::THandle parentWindow) {
    try {
        auto ui = FSettings.UI ? FSettings.UI : framework::GlobalVarsUIService();
        if (Running()) {
            if (ui) ui->ShowMessage(RefusedText, "导入", svclib::mkWarning);
            return false;
        }
        if (paths.empty()) return false;
        // StartRun assigns new threads to these members, and assigning over a joinable std::thread
        // terminates the program.
        JoinJobs();
        StartRun(paths, resultText == RepairText, parentWindow);
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ImportExcelFilesByThread]") + e.what());
        return false;
    }
}

// Needs the jobs of the run before to be joined: it replaces FRun and resets fields that jobs use
// without a lock.
void TZXFJKC_View_Manager::StartRun(const std::vector<std::string>& paths, bool repair,
                                    host::THandle parent) {
    ++FGeneration;
    {
        std::lock_guard lock(FPostLock);
        FPosted.clear();
    }
    FRepairMode = repair;
    FStopped = false;
    FStopRequested = false;
    {
        std::lock_guard lock(FStopLock);
        FStopReason.clear();
    }
    {
        std::lock_guard lock(FInboxLock);
        FInbox.clear();
    }
    FPendingSteps = 0;
    // Counts as a first signal, so the watcher measures a repair run's silence from its start and
    // not from the last run.
    FLastSignal = Now();
    FStartTick = Now();
    FSummaryShown = false;
    FRepairAsked = false;
    FSummaryBuilt = false;
    FSummary.clear();
    FParent = parent;

    const int n = static_cast<int>(paths.size());
    auto ui = FSettings.UI ? FSettings.UI : framework::GlobalVarsUIService();
    FProgress = ui ? ui->GetProgressView() : nullptr;
    if (FProgress) {
        FProgress->Start("正在导入Excel文件，请稍等", 100, "进度");
        const auto bounds = ImportProgressBounds(n);
        FProgress->SetMax(bounds.Max);
        FProgress->SetPosition(bounds.Start);
    }
    const fs::path workFolder = fs::path(paths.front()).parent_path();
    framework::DebugWriteLog("开始导入目录：" + workFolder.string());
    FRun = std::make_unique<TZXFJKCImportRunState>(paths, repair, workFolder / "无法导入的文件");

    // Both flags are lowered before the threads start: the watcher and listener leave their loops
    // once FFinished is set, and a quick launcher's FLauncherDone must not be overwritten here.
    FFinished = false;
    FLauncherDone = false;
    FPump.start();
    FLauncher = rtl::StartThread([this, paths] { LaunchReaders(paths); });
    FWatcher = rtl::StartThread([this] { WatchProgressSignals(); });
    FListener = rtl::StartThread([this] { ListenGetExcelData(); });
}

// Lists of at most 1000 paths, one reader at a time; when the count is a multiple of 1000 the
// last list is empty and still run.
void TZXFJKC_View_Manager::LaunchReaders(std::vector<std::string> paths) {
    try {
        const fs::path program = ReaderProgram();
        // With 2500 paths and lists of 1000 this gives 3 lists, the last one covering indexes 2000
        // to 2499.
        const size_t lists = paths.size() / xlsreader::MaxListLines + 1;
        for (size_t r = 1; r <= lists && !FStopRequested; ++r) {
            const size_t from = (r - 1) * xlsreader::MaxListLines;
            const size_t to = std::min(paths.size(), r * xlsreader::MaxListLines);
            std::vector<std::string> chunk(paths.begin() + long(from), paths.begin() + long(to));
            std::error_code ec;
            if (program.empty() || !fs::is_regular_file(program, ec)) {
                // A repair run ends with the launcher's summary.
                if (!FRepairMode) RequestStop(ReaderMissingText);
                break;
            }
            xlsreader::TReaderRunOptions options;
            options.Program = program;
            options.RepairMode = FRepairMode;
            options.IdleTimeout = FSettings.IdleTimeout;
            options.FirstListNumber = static_cast<int>(r);
            options.RunEmptyList = true;
            // Output is only queued here, under a lock held briefly, so the reader run does not
            // wait for the processing or the database.
            options.OnOutput = [this](std::vector<xlsreader::TMyExcel>&& records,
                                      std::vector<xlsreader::TFailedPath>&& failed) {
                std::lock_guard lock(FInboxLock);
                FInbox.push_back({std::move(records), std::move(failed)});
            };
            options.StopRequested = [this] { return FStopRequested.load(); };
            // Each signal adds a step for the watcher to post and renews the time its stall test
            // looks at.
            xlsreader::TReaderRun(options).Read(chunk, [this] {
                ++FPendingSteps;
                FLastSignal = Now();
            });
        }
        // Takes what the listener has not fetched yet, so the last output still reaches the
        // summary. If the listener is in the middle of a batch, FileLock makes this call wait
        // until it is done.
        ProcessUploadFiles();
        FinishImport(FStopRequested ? StopReason() : std::string());
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TZXFJKC_View_Manager.LaunchReaders]") + e.what());
        FinishImport("导入异常：" + std::string(e.what()));
    } catch (...) {
        framework::DebugLogError("[TZXFJKC_View_Manager.LaunchReaders]");
        FinishImport("导入异常");
    }
    // Reached after a failure as well, because Running stays true until the launcher is done. The
    // flag is set before the step is posted, as MaybeOfferRepair tests it when the step arrives.
    FLauncherDone = true;
    Post(StepLauncherEnded);
}

void TZXFJKC_View_Manager::WatchProgressSignals() {
    try {
        do {
            // The exchange takes the count and clears it in one operation, so signals arriving
            // meanwhile are kept for the next pass.
            for (int steps = FPendingSteps.exchange(0); steps > 0; --steps) Post(1);
            // The limit is on silence, not on the whole run. A repair offered for 12 copies has
            // FRepairSeconds = 120 and is stopped after more than 130 seconds without a signal.
            if (FRepairMode &&
                Now() - FLastSignal > (int64_t(FRepairSeconds) + 10) * 1000)
                RequestStop(RepairStalledText);
        } while (!WaitWake(100ms));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[WatchProgressSignals]") + e.what());
    }
}

void TZXFJKC_View_Manager::ListenGetExcelData() {
    do {
        // Caught inside the loop, so a failed pass does not end the listener.
        try {
            ProcessUploadFiles();
        } catch (const std::exception& e) {
            framework::DebugLogError(std::string("[ListenGetExcelData]") + e.what());
        } catch (...) {
            framework::DebugLogError("[ListenGetExcelData]");
        }
    } while (!WaitWake(FSettings.ListenInterval));
}

void TZXFJKC_View_Manager::ProcessUploadFiles() {
    TZXFJKCImportRunState& run = *FRun;
    // Held for the whole pass, so the launcher and the listener never process batches side by
    // side. It is recursive because ProcessSheetData, BatchSaveSheetData and FinishImport lock it
    // again.
    std::lock_guard lock(run.FileLock);
    try {
        for (;;) {
            TOutput output;
            {
                // Held just to take one output, leaving the launcher free to queue more during the
                // processing.
                std::lock_guard inbox(FInboxLock);
                if (FInbox.empty()) break;
                output = std::move(FInbox.front());
                FInbox.pop_front();
            }
            if (!output.Records.empty()) {
                framework::DebugWriteLog("[处理成功的文件内容]");
                ProcessSheetData(std::move(output.Records));
            }
            if (!output.Failed.empty()) {
                framework::DebugWriteLog("[处理失败的文件内容]");
                for (const auto& failed : output.Failed) {
                    run.AddFailedFile(failed.Path, failed.Reason);
                    // Unreadable workbooks count as processed too; otherwise the total would not
                    // be reached and the summary would wait for the launcher's end.
                    ++run.ProcessedCount;
                    ++run.UnreadableCount;
                }
                if (run.ProcessedCount >= run.TotalCount()) FinishImport({});
            }
        }
        // Comes after the inbox is emptied, so workbooks already read still count in a stopped
        // run's summary.
        if (FStopRequested) {
            const std::string reason = StopReason();
            if (!reason.empty()) {
                framework::DebugWriteLog("[" + reason + "]");
                FinishImport(reason);
            }
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TZXFJKC_View_Manager.ProcessUploadFiles]") +
                                 e.what());
    }
}

bool TZXFJKC_View_Manager::ProcessSheetData(std::vector<xlsreader::TMyExcel> batch) {
    TZXFJKCImportRunState& run = *FRun;
    std::lock_guard lock(run.FileLock);
    try {
        framework::DebugWriteLog("开始队列处理");
        const int64_t started = Now();
        for (size_t i = 0; i < batch.size(); ++i) {
            const auto& workbook = batch[i];
            // Counted before the processing, so a workbook that throws still counts towards the
            // total.
            ++run.ProcessedCount;
            run.BeginWorkbook(workbook.FileName);
            bool threw = false;
            // A throw stays with its workbook: EndWorkbook is told of it, the path is listed as
            // failed and the batch goes on.
            try {
                if (!FProcess) throw std::runtime_error(NotOfferedText);
                FProcess(workbook, run);
            } catch (const std::exception& e) {
                threw = true;
                framework::DebugLogError(rtl::Format("[ProcessSingleMemoryExcel]%d ", {int(i)}) +
                                         e.what());
            } catch (...) {
                threw = true;
                framework::DebugLogError(rtl::Format("[ProcessSingleMemoryExcel]%d", {int(i)}));
            }
            run.EndWorkbook(threw);
            if (threw) run.AddFailedFile(workbook.FileName, FProcess ? "文件读取失败" : NotOfferedText);
            Post(1);
        }
        framework::DebugWriteLog("队列处理完毕");
        framework::DebugWriteLogFmt("本次处理耗时：%d ms,共处理 %d 文件总数：%d",
                                    {Now() - started, run.ProcessedCount, run.TotalCount()});
        std::string error;
        // Saving comes before the completion test below, because a record that fails can still
        // turn its workbook into a partial or failed one, and the summary is built only once.
        if (!BatchSaveSheetData(error))
            framework::DebugLogError("[BatchSaveSheetData]fail" + error);
        framework::DebugWriteLog("修改文件列表完毕" + error);
        if (run.ProcessedCount >= run.TotalCount()) FinishImport({});
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TZXFJKC_View_Manager.ProcessSheetData]") +
                                 e.what());
        return false;
    }
}

bool TZXFJKC_View_Manager::BatchSaveSheetData(std::string& error) {
    TZXFJKCImportRunState& run = *FRun;
    std::lock_guard lock(run.FileLock);
    bool saved = false;
    try {
        rtl::Ref<dbgate::IDBMechanism> db = FSettings.Database;
        // The main database is fetched only when records wait, so a batch without records does
        // without it.
        if (!db && run.PendingRecords() > 0) db = framework::GlobalVarsMainDB();
        saved = run.SaveRecords(db.Get(), error);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[BatchSaveSheetData]") + e.what());
        error += std::string("\r\n") + e.what() + "\r\n";
    }
    // Posted whether or not the save worked, as the progress bounds allow a step for the batch
    // itself.
    Post(1);
    return saved;
}

// Takes FileLock before ResultLock, an order to keep. ResultLock is not recursive, so a caller
// must not hold it. Several paths may end the same run; the first call decides, and a reason given
// later is ignored.
void TZXFJKC_View_Manager::FinishImport(const std::string& reason) {
    if (!FRun) return;
    TZXFJKCImportRunState& run = *FRun;
    std::lock_guard files(run.FileLock);
    std::lock_guard result(run.ResultLock);
    framework::DebugWriteLogFmt("%d个文件，任务总耗时：%d ms", {run.TotalCount(), Now() - FStartTick});
    if (FSummaryBuilt) return;
    FSummaryBuilt = true;
    ++FSummaryCount;
    // A run that ended early gets no repair offer.
    if (!reason.empty()) FStopped = true;
    FSummary = BuildImportSummary(run.Tally(), reason);
    Post(StepFinish);
}

void TZXFJKC_View_Manager::UpdateProgressUI(int step) {
    try {
        if (step != StepFinish) {
            // Steps that arrive after the end are dropped, since the view has been hidden by then.
            if (FProgress && !FFinished) FProgress->SetPosition(FProgress->GetPosition() + step);
            return;
        }
        ShowSummary();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[UpdateProgressUI]") + e.what());
    }
}

void TZXFJKC_View_Manager::ShowSummary() {
    // Done first, so the watcher and listener wind down while the summary is shown. Running stays
    // true, as the repair offer is still open.
    SetFinished();
    if (FProgress) FProgress->Hide();
    auto ui = FSettings.UI ? FSettings.UI : framework::GlobalVarsUIService();
    const std::string summary = Summary();
    if (ui) ui->ShowResultWindow(summary, "保存;确定", "导入");
    host::IHostWindows* windows = FSettings.Windows ? FSettings.Windows : viewlib::HostWindows();
    // A view closed meanwhile is told nothing.
    if (windows && windows->IsWindow(FParent))
        windows->PostMessage(FParent, CONST_UI_MSG_DataImported, 0, 0);
    // Set after the result window call, so a launcher-ended step handled before then cannot bring
    // up the repair question early.
    FSummaryShown = true;
    MaybeOfferRepair();
}

// Once the summary was shown and the launcher has ended: a normal run that was not stopped
// offers to read its failed workbooks again.
void TZXFJKC_View_Manager::MaybeOfferRepair() {
    // Called from both the summary step and the launcher-ended step, which may come in either
    // order; the later one gets through.
    if (!FSummaryShown || !FLauncherDone || FRepairAsked) return;
    // Set even if no offer follows, since Running would otherwise stay true and refuse the next
    // import.
    FRepairAsked = true;
    // The jobs are on their way out here, as the launcher has posted its last step and FFinished
    // is set; StartRun below needs them gone.
    JoinJobs();
    if (FRepairMode || FStopped) return;
    const std::vector<std::string> copies = FRun->FailedCopies();
    if (copies.empty()) return;
    auto ui = FSettings.UI ? FSettings.UI : framework::GlobalVarsUIService();
    const int count = static_cast<int>(copies.size());
    if (!ui || ui->Confirm(RepairQuestion(count), "导入") != svclib::mrYes) return;
    // Set before StartRun, whose watcher reads it: 30 copies give 5 minutes, so 300 seconds.
    FRepairSeconds = RepairMinutes(count) * 60;
    // The repair run reads the copies, not the original workbooks; the list is a local one, so it
    // outlives the old FRun.
    StartRun(copies, true, FParent);
}

namespace {
// The manager and the sheets its runs read the deduction template with. The sheets keep the
// last person read, an object of the person plug-in: both go in this plug-in's free procedure,
// while the services they point to are still there.
struct TManagerSlot {
    TZXFJKC_View_Manager* Manager = nullptr;
    TZXFJKCServiceWorkbookSheets* Sheets = nullptr;
};
// Plain pointers set up at compile time: static destruction frees nothing, and the objects go only
// through FreeZXFJKCViewManager.
constinit TManagerSlot Slot;
}  // namespace

// No lock guards the first use, so calls belong on the GUI thread, which also has to own the
// manager's timer. The sheets are made first because their hook is handed to the manager.
TZXFJKC_View_Manager& ZXFJKCViewManager() {
    if (!Slot.Manager) {
        Slot.Sheets = new TZXFJKCServiceWorkbookSheets();
        Slot.Manager = new TZXFJKC_View_Manager();
        Slot.Manager->SetProcessWorkbook(Slot.Sheets->Hook());
        framework::RegisterServiceFinalProc(&FreeZXFJKCViewManager);
    }
    return *Slot.Manager;
}

void FreeZXFJKCViewManager() {
    // The manager first: its destructor stops and joins its jobs, which read through the sheets.
    delete std::exchange(Slot.Manager, nullptr);
    // The exchange empties the slot before deleting, so a second call finds null pointers and does
    // nothing.
    delete std::exchange(Slot.Sheets, nullptr);
}

// `resultText` is only read here; the end of the run is told to `viewId` by a posted message.
void ImportExcelFiles(const std::vector<std::string>& paths, std::string& resultText,
                      host::THandle viewId) {
    ZXFJKCViewManager().ImportExcelFilesByThread(std::vector<std::string>(paths), resultText,
                                                 viewId);
}

}  // namespace deductview
