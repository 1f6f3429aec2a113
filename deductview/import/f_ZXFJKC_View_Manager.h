#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "deductview/editors/f_ZXFJKCEditorRegistry.h"
#include "deductcore/sheets/f_ZXFJKCImportRun.h"
#include "deductview/import/f_ZXFJKCImportState.h"
#include "host/window/IHostWindows.h"
#include "rtl/Interface.h"
#include "svclib/IUIService.h"
#include "xlsreader/contract/ListFiles.h"

// The bulk import of deduction workbooks: a run reads its workbooks through the batch reader in
// a launcher job, a watcher moves the progress view, a listener hands every batch to the
// workbook processing and saves its records; the summary and the repair offer come on the GUI
// thread. Worker jobs never touch a widget: they queue steps that the GUI thread takes.
namespace deductview {

struct TZXFJKCImportSettings {
    // The batch reader; empty: "xlsreader" in the current sub-application's folder.
    std::filesystem::path ReaderProgram;
    // A reader that signals no progress for this long is ended.
    std::chrono::milliseconds IdleTimeout{60000};
    // Pause between two passes of the listener.
    std::chrono::milliseconds ListenInterval{200};
    // nil: the global ones.
    rtl::Ref<svclib::IUIService> UI;
    rtl::Ref<dbgate::IDBMechanism> Database;
    // nullptr: the host's.
    host::IHostWindows* Windows = nullptr;
};

class TZXFJKC_View_Manager : public QObject {
public:
    explicit TZXFJKC_View_Manager(TZXFJKCImportSettings settings = {});
    ~TZXFJKC_View_Manager() override;

    TZXFJKCImportSettings& Settings() { return FSettings; }
    // What reads one workbook into records; set before a run starts.
    void SetProcessWorkbook(TProcessWorkbook process) { FProcess = std::move(process); }

    // Starts a run over `paths` and returns at once (GUI thread); "DealFail=1" as `resultText`
    // makes it a repair run. Refused with a message while a run goes on.
    bool ImportExcelFilesByThread(const std::vector<std::string>& paths,
                                  const std::string& resultText, host::THandle parentWindow);
    // A run goes on: its summary has not been shown yet, its launcher still works or its repair
    // offer is still to come (GUI thread).
    bool Running() const { return !FFinished || !FLauncherDone || !FRepairAsked; }
    // Ends the run as the user asked (GUI thread).
    void Cancel() { RequestStop("用户终止操作"); }

    // Builds the summary once per run and posts it to the GUI thread; any thread.
    void FinishImport(const std::string& reason);
    // One batch: every workbook through the processing, then the records saved.
    bool ProcessSheetData(std::vector<xlsreader::TMyExcel> batch);
    bool BatchSaveSheetData(std::string& error);
    // GUI thread: a progress step, or with 99 the end of the run.
    void UpdateProgressUI(int step);

    // The run's state (tests); nullptr before the first run.
    TZXFJKCImportRunState* State() { return FRun.get(); }
    std::string Summary();
    // Summaries built since the manager was made.
    int SummaryCount() const { return FSummaryCount; }
    bool RepairMode() const { return FRepairMode; }
    // Waits for the jobs of the last run (tests and shutdown).
    void JoinJobs();

private:
    struct TOutput {
        std::vector<xlsreader::TMyExcel> Records;
        std::vector<xlsreader::TFailedPath> Failed;
    };

    void StartRun(const std::vector<std::string>& paths, bool repair, host::THandle parent);
    void LaunchReaders(std::vector<std::string> paths);
    void WatchProgressSignals();
    void ListenGetExcelData();
    void ProcessUploadFiles();
    void RequestStop(const std::string& reason);
    // Hands a step to the GUI thread through the run's own queue, which a GUI timer empties: the
    // hand-over needs no cross-thread Qt call.
    void Post(int step);
    void Pump();
    void ShowSummary();
    void MaybeOfferRepair();
    void SetFinished();
    std::string StopReason();
    bool WaitWake(std::chrono::milliseconds pause);
    std::filesystem::path ReaderProgram();

    TZXFJKCImportSettings FSettings;
    TProcessWorkbook FProcess;
    std::unique_ptr<TZXFJKCImportRunState> FRun;
    std::thread FLauncher, FWatcher, FListener;
    std::atomic<bool> FFinished{true};
    std::atomic<bool> FLauncherDone{true};
    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> FStopped{false};
    std::atomic<int> FPendingSteps{0};
    // Set on the GUI thread when a run starts; steps of an older run are dropped.
    std::atomic<int> FGeneration{0};
    std::atomic<int64_t> FStartTick{0};
    std::atomic<int64_t> FLastSignal{0};
    std::mutex FStopLock;
    std::string FStopReason;
    std::mutex FInboxLock;
    std::deque<TOutput> FInbox;
    std::mutex FWakeLock;
    std::condition_variable FWake;
    // Under the run's ResultLock.
    bool FSummaryBuilt = false;
    std::string FSummary;
    std::atomic<int> FSummaryCount{0};
    // GUI thread only.
    bool FRepairMode = false;
    int FRepairSeconds = 0;
    bool FSummaryShown = false;
    bool FRepairAsked = true;
    host::THandle FParent = host::NoWindow;
    rtl::Ref<svclib::IProgressView> FProgress;
    QTimer FPump;
    std::mutex FPostLock;
    std::vector<std::pair<int, int>> FPosted;
};

// The plug-in's one manager, made on first use on the GUI thread; freed when the plug-in goes.
TZXFJKC_View_Manager& ZXFJKCViewManager();
void FreeZXFJKCViewManager();

// What the list views call: starts a run over the paths and returns at once; `resultText`
// "DealFail=1" asks for a repair run; `viewId` is the view's handle, told 1135 at the end.
void ImportExcelFiles(const std::vector<std::string>& paths, std::string& resultText,
                      host::THandle viewId);

}  // namespace deductview
