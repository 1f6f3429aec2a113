// The import run over the stand-in reader: the stand-in's behaviour follows the path names
// ("hang", "crash", "exit", "fail"), the workbook hook records what it was given and counts
// names holding "part" or "nodata" as such, everything else as imported.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "deductview/import/f_ZXFJKC_View_Manager.h"
#include "framework/f_ServiceFramework.h"
#include "host/window/HostWindows.h"
#include "svclib/ScriptedUIService.h"
#include "buildpaths/BuildPaths.h"
#include "testing/CancellingProgressView.h"
#include "winapi/TempDir.h"
#include "xlsreader/contract/ReaderContract.h"

using namespace deductview;
namespace fs = std::filesystem;
using Call = svclib::TScriptedUIService::Call;

namespace {

// A list view that counts the import's message.
class TReloadingView : public QWidget {
public:
    // Tests compare this with the number of runs: one finished run adds 1, and a run followed by
    // its repair run adds 2.
    int Reloads = 0;

protected:
    // The event type is compared first because the static_cast is valid only for a
    // TWindowMessageEvent; the short-circuit keeps other events away from it. Counting consumes
    // nothing, so every event still goes on to QWidget.
    bool event(QEvent* e) override {
        if (e->type() == host::TWindowMessageEvent::EventType() &&
            static_cast<host::TWindowMessageEvent*>(e)->Msg == CONST_UI_MSG_DataImported)
            ++Reloads;
        return QWidget::event(e);
    }
};

class ImportRunTest : public ::testing::Test {
protected:
    ImportRunTest() {
        TZXFJKCImportSettings settings;
        settings.ReaderProgram = buildpaths::BuildPath(ULV_XLSREADER_STANDIN);
        // A test with a hanging path may have to sit this limit out, so it must stay far below the
        // 120 seconds after which Until gives up.
        settings.IdleTimeout = std::chrono::seconds(2);
        settings.ListenInterval = std::chrono::milliseconds(20);
        settings.UI = UI;
        settings.Windows = &Windows;
        Manager = std::make_unique<TZXFJKC_View_Manager>(settings);
        // The words are looked for in the whole path, because FileName carries the folder too. A
        // folder name holding "part", "nodata" or "boom" would therefore change the outcome of
        // every workbook in it.
        Manager->SetProcessWorkbook([this](const xlsreader::TMyExcel& book, IZXFJKCImportRun& run) {
            {
                // Seen is filled by the hook while a test may be polling SeenCount, so both take
                // SeenLock. The block releases it before the hook can throw or touch the outcomes.
                std::lock_guard lock(SeenLock);
                Seen.push_back(book.FileName);
            }
            // Thrown after the name is recorded but before a counter is touched, so the hook
            // itself counts nothing for this workbook. The manager has to turn the exception into
            // a failed file.
            if (book.FileName.find("boom") != std::string::npos) throw std::runtime_error("bad");
            auto& o = run.Outcomes();
            if (book.FileName.find("part") != std::string::npos) {
                ++o.PartialCount;
                o.PartialList += "[" + book.FileName + "]文件部分导入成功:x";
            } else if (book.FileName.find("nodata") != std::string::npos) {
                ++o.NoDataCount;
                o.NoDataList += "[" + book.FileName + "]文件无法导入:y";
            } else {
                ++o.SuccessCount;
            }
            return true;
        });
        ViewHandle = Windows.RegisterWindow(View.get());
        ::unsetenv("ULV_STANDIN_LOG");
        ::unsetenv("ULV_STANDIN_GATE");
    }
    // The manager must go first. Its hook writes to Seen under SeenLock, and both are declared
    // after Manager, so the default member order would destroy them while the manager still
    // exists.
    ~ImportRunTest() override {
        Manager.reset();
        ::unsetenv("ULV_STANDIN_LOG");
        ::unsetenv("ULV_STANDIN_GATE");
    }

    // Workbook files in `folder` named as given.
    std::vector<std::string> Books(const fs::path& folder, const std::vector<std::string>& names) {
        fs::create_directories(folder);
        std::vector<std::string> paths;
        for (const auto& n : names) {
            std::ofstream(folder / n) << n;
            paths.push_back((folder / n).string());
        }
        return paths;
    }

    // Lets the GUI thread work until `done` holds, then delivers what was posted; a run that never
    // gets there fails the test.
    template <typename F>
    bool Until(F done) {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before any event is processed, so one that already holds returns
        // without a wait. Each round handles events for at most 10 ms and then sleeps 2 ms, which
        // leaves time to the other threads.
        while (!done()) {
            if (timer.elapsed() > 120000) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // What the run posted on its way out (the view's message) may still wait in the queue
        // when the last tick ran out of time.
        QCoreApplication::sendPostedEvents();
        return true;
    }
    bool RunToEnd() {
        return Until([&] { return !Manager->Running(); });
    }

    // Returns copies in the order the UI recorded them, so a test can index the first or second
    // window of a kind and keep the result while the run goes on.
    std::vector<svclib::TScriptedUIService::Record> Calls(Call what) {
        std::vector<svclib::TScriptedUIService::Record> out;
        for (const auto& r : UI->Records())
            if (r.What == what) out.push_back(r);
        return out;
    }
    size_t SeenCount() {
        std::lock_guard lock(SeenLock);
        return Seen.size();
    }

    // Declared first and so destroyed last, after the manager and the view. Folder is initialised
    // from it and has to stay below it.
    winapi::TRemoveGuard Guard{winapi::NewTempFolder("ulvimport")};
    fs::path Folder = Guard.Path();
    rtl::Ref<svclib::TScriptedUIService> UI = rtl::MakeRef<svclib::TScriptedUIService>();
    host::THostWindows Windows;
    std::unique_ptr<TReloadingView> View = std::make_unique<TReloadingView>();
    host::THandle ViewHandle = host::NoWindow;
    std::unique_ptr<TZXFJKC_View_Manager> Manager;
    std::mutex SeenLock;
    std::vector<std::string> Seen;
};

// The rule of 51 signs that frames the summary's headline; the comparisons are exact, so its
// length matters.
const std::string Line(51, '=');

}  // namespace

TEST_F(ImportRunTest, EveryOutcomeIsCountedListedAndTheFailedAreCopiedIntoTheFirstFolder) {
    // The checks below use these positions: 0 imported, 1 partial, 2 without data, 3 and 4 failed
    // by the reader, 5 failed by the throwing hook. That gives 1 + 1 + 1 + 3 = 6 files.
    auto paths = Books(Folder / "一月", {"张三.xlsx", "part李四.xlsx", "nodata.xls", "fail1.xlsx"});
    const auto other = Books(Folder / "other", {"fail2.xlsx", "boom.xlsx"});
    paths.insert(paths.end(), other.begin(), other.end());
    std::string resultText;
    ASSERT_TRUE(Manager->ImportExcelFilesByThread(paths, resultText, ViewHandle));
    ASSERT_TRUE(RunToEnd());

    const auto shown = Calls(Call::ShowResultWindow);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, "导入");
    EXPECT_EQ(shown[0].Filter, "保存;确定");
    const std::string& summary = shown[0].Text;
    // The text is cut before the first list heading, so the framed headline is compared exactly,
    // while the lists behind it are searched entry by entry.
    EXPECT_EQ(summary.substr(0, summary.find("\r\n以下")),
              Line + "\r\n共读取[6]个Excel文件，其中[1]个文件导入成功，[1]个文件部分导入成功，"
                     "[3]个文件导入失败，[1]个文件无可导数据\r\n" + Line);
    // Two sources of failure appear with different reasons: the reader's load failure for fail1
    // and fail2, and a fixed text for the hook's exception, whose own "bad" is not what the entry
    // shows.
    for (const std::string& entry :
         {"[" + paths[3] + "]文件导入失败:" + xlsreader::ReasonLoadFailed,
          "[" + paths[4] + "]文件导入失败:" + xlsreader::ReasonLoadFailed,
          "[" + paths[5] + "]文件导入失败:文件读取失败", "以下文件部分导入成功：\r\n[" + paths[1],
          "以下文件无可导数据：\r\n[" + paths[2]})
        EXPECT_NE(summary.find(entry), std::string::npos) << entry;
    EXPECT_EQ(View->Reloads, 1);

    // Copies go into the first path's folder, whichever folder the workbook came from.
    const fs::path failed = Folder / "一月" / "无法导入的文件";
    // Directory iteration has no defined order, hence a set. Its equality also shows that the
    // partial and no-data workbooks were not copied.
    std::set<std::string> copies;
    for (const auto& e : fs::directory_iterator(failed)) copies.insert(e.path().filename().string());
    EXPECT_EQ(copies, (std::set<std::string>{"fail1.xlsx", "fail2.xlsx", "boom.xlsx"}));
    // Masked to the permission bits and compared for equality: the owner may read, write and
    // enter, and group and others get nothing.
    EXPECT_EQ(fs::status(failed).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(paths[3])) << "the original stays";

    // Offered a repair over the three copies; the scripted user says no.
    const auto asked = Calls(Call::Confirm);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, RepairQuestion(3));
    EXPECT_EQ(Manager->SummaryCount(), 1);
}

TEST_F(ImportRunTest, AThousandPathsMakeTwoListsTheSecondEmptyAndTheSummaryComesEarly) {
    const fs::path log = Folder / "readers.log";
    const fs::path gate = Folder / "gate";
    ::setenv("ULV_STANDIN_LOG", log.c_str(), 1);
    ::setenv("ULV_STANDIN_GATE", gate.c_str(), 1);
    std::vector<std::string> paths;
    for (int i = 0; i < 1000; ++i) paths.push_back((Folder / "books" / ("b" + std::to_string(i) + ".xlsx")).string());
    std::string resultText;
    // The log and gate variables must be set before this call, because a child process inherits
    // the environment as it stands when it is launched.
    ASSERT_TRUE(Manager->ImportExcelFilesByThread(paths, resultText, ViewHandle));
    // Every workbook counted while the second reader still waits on its empty list.
    ASSERT_TRUE(Until([&] { return !Calls(Call::ShowResultWindow).empty(); }));
    // The summary is out but the run is not over: the second reader is still held, so showing the
    // summary and clearing Running are separate steps.
    EXPECT_TRUE(Manager->Running());
    EXPECT_EQ(SeenCount(), 1000u);
    // Creating the file opens the gate. Done any earlier, the second reader could finish and the
    // Running check above would depend on timing.
    std::ofstream(gate) << "";
    ASSERT_TRUE(RunToEnd());
    // Read only after the run has ended, when both readers have written their line.
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "Files1 1000\nFiles2 0\n");
    // Still 1 after the second reader has ended, so its end brings no second summary.
    EXPECT_EQ(Manager->SummaryCount(), 1);
    EXPECT_NE(Manager->Summary().find("共读取[1000]个Excel文件，其中[1000]个文件导入成功"),
              std::string::npos);
}

TEST_F(ImportRunTest, AReaderThatHangsDiesOrLeavesEarlyFailsItsPathAndTheRunEnds) {
    // Good paths stand between and after the bad ones, so b.xlsx and c.xlsx count as imported only
    // if reading goes on after a reader is lost: 3 imported and 3 failed make 6.
    const auto paths = Books(Folder, {"a.xlsx", "hang.xlsx", "b.xlsx", "crash.xlsx", "exit.xlsx", "c.xlsx"});
    std::string resultText;
    ASSERT_TRUE(Manager->ImportExcelFilesByThread(paths, resultText, ViewHandle));
    ASSERT_TRUE(RunToEnd());
    const std::string summary = Manager->Summary();
    // Partial and no-data files are both zero here and the headline passes straight from imported
    // to failed, so zero counts are left out.
    EXPECT_NE(summary.find("共读取[6]个Excel文件，其中[3]个文件导入成功，[3]个文件导入失败"),
              std::string::npos) << summary;
    for (const std::string& entry :
         {"[" + paths[1] + "]文件导入失败:" + xlsreader::ReasonReaderHung,
          "[" + paths[3] + "]文件导入失败:" + xlsreader::ReasonReaderCrashed,
          "[" + paths[4] + "]文件导入失败:" + xlsreader::ReasonReaderCrashed})
        EXPECT_NE(summary.find(entry), std::string::npos) << entry;
}

TEST_F(ImportRunTest, ACancelledRunEndsTheReaderSaysSoAndOffersNoRepair) {
    // Set before the start so that the run reports to this view from its first step.
    UI->SetProgressView(rtl::MakeRef<testsupport::TCancellingProgressView>(1));
    const auto paths = Books(Folder, {"fail.xlsx", "a.xlsx", "hang.xlsx", "later.xlsx"});
    std::string resultText;
    ASSERT_TRUE(Manager->ImportExcelFilesByThread(paths, resultText, ViewHandle));
    ASSERT_TRUE(RunToEnd());
    // The 4 is the number of paths given, not of workbooks read; a stopped run shows this line in
    // place of the counts by outcome.
    EXPECT_NE(Manager->Summary().find("共读取[4]个Excel文件\r\n用户终止操作"), std::string::npos)
        << Manager->Summary();
    // The first path is one the reader fails, so a failed file alone must not bring the repair
    // question once the user has stopped the run.
    EXPECT_TRUE(Calls(Call::Confirm).empty());
    EXPECT_EQ(Calls(Call::ShowResultWindow).size(), 1u);
    std::lock_guard lock(SeenLock);
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), paths[3]), 0) << "nothing read after the stop";
}

TEST_F(ImportRunTest, ARepairRunReadsTheCopiesMakesNoCopiesAndOffersNoFurtherRepair) {
    // Answers are used in the order the windows appear, so the one for the summary has to be
    // queued before the one for the repair offer.
    UI->QueueResult(svclib::mrOk);   // the first summary
    UI->QueueResult(svclib::mrYes);  // the repair offer
    const auto paths = Books(Folder, {"a.xlsx", "fail.xlsx"});
    std::string resultText;
    ASSERT_TRUE(Manager->ImportExcelFilesByThread(paths, resultText, ViewHandle));
    // Both conditions are needed: the second summary can be shown while its run is still active,
    // and Running alone may be false before the repair run has got going.
    ASSERT_TRUE(Until([&] { return Manager->SummaryCount() == 2 && !Manager->Running(); }));
    EXPECT_TRUE(Manager->RepairMode());
    const auto shown = Calls(Call::ShowResultWindow);
    ASSERT_EQ(shown.size(), 2u);
    const fs::path copy = Folder / "无法导入的文件" / "fail.xlsx";
    EXPECT_NE(shown[1].Text.find("共读取[1]个Excel文件，其中[1]个文件导入失败"), std::string::npos);
    EXPECT_NE(shown[1].Text.find("[" + copy.string() + "]"), std::string::npos);
    // The repair run reads from the copies folder, so copying its failures again would create a
    // folder of the same name inside it.
    EXPECT_FALSE(fs::exists(Folder / "无法导入的文件" / "无法导入的文件"));
    // The copy fails again in the second run, yet the only question is the one after the first.
    EXPECT_EQ(Calls(Call::Confirm).size(), 1u);
    EXPECT_EQ(View->Reloads, 2);
}

TEST_F(ImportRunTest, BatchesAreTakenAsTheyComeASecondStartIsRefusedSimultaneousEndsShowOne) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("b" + std::to_string(i) + ".xlsx");
    // Comes last so that ten workbooks are delivered and the reader then stays busy, which keeps
    // the run active for the refused start below.
    names.push_back("hang.xlsx");
    const auto paths = Books(Folder, names);
    std::string resultText;
    ASSERT_TRUE(Manager->ImportExcelFilesByThread(paths, resultText, ViewHandle));
    // The reader's first batch is processed while the reader still works.
    ASSERT_TRUE(Until([&] { return SeenCount() == 10; }));
    // A refusal shows both as a false return and as a message to the user; the active run carries
    // on and still yields its one summary.
    EXPECT_FALSE(Manager->ImportExcelFilesByThread(paths, resultText, ViewHandle));
    const auto refused = Calls(Call::ShowMessage);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Text, "正在导入Excel文件，请等待本次导入结束后再试。");

    // The watcher, the listener and the launcher reaching the end at once.
    std::vector<std::thread> enders;
    for (int i = 0; i < 3; ++i) enders.emplace_back([&] { Manager->FinishImport({}); });
    // This blocks the GUI thread without processing events, so FinishImport must not wait for that
    // thread, or the join would never return.
    for (auto& t : enders) t.join();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Manager->SummaryCount(), 1);
    EXPECT_EQ(Calls(Call::ShowResultWindow).size(), 1u);
}

TEST_F(ImportRunTest, AMissingReaderEndsTheRunWithItsReasonAndAClosedViewHearsNothing) {
    Manager->Settings().ReaderProgram = Folder / "no-reader";
    const auto paths = Books(Folder, {"a.xlsx"});
    std::string resultText;
    // The start succeeds even though the program does not exist; the failure is reported through
    // the summary and not by the return value.
    ASSERT_TRUE(Manager->ImportExcelFilesByThread(paths, resultText, ViewHandle));
    // The widget goes while the run still holds its handle, so the end of the run has to cope with
    // a handle whose window is gone.
    View.reset();
    ASSERT_TRUE(RunToEnd());
    // Compared as a whole: the reason takes the place of the counts, no list follows, and the text
    // ends after the closing rule.
    EXPECT_EQ(Manager->Summary(),
              Line + "\r\n共读取[1]个Excel文件\r\n专项扣除导入组件丢失！\r\n" + Line + "\r\n");
    EXPECT_TRUE(Calls(Call::Confirm).empty());
}

// The shared manager and the sheets it reads with hold other plug-ins' objects: the plug-in's
// free procedure ends them, while those plug-ins are still there; the next use makes new ones.
TEST(ImportManagerLifetime, ThePlugInsFreeProcedureEndsTheSharedManager) {
    constexpr std::chrono::milliseconds marked{4321};
    // The odd value marks this instance. If the same manager survived ServicesFinal, the check
    // below would read 4321 again.
    ZXFJKCViewManager().Settings().IdleTimeout = marked;
    framework::ServicesFinal();
    EXPECT_NE(ZXFJKCViewManager().Settings().IdleTimeout, marked);
    // The check above has just made a new shared manager, which must be ended here so that later
    // tests do not inherit it.
    FreeZXFJKCViewManager();
}

TEST_F(ImportRunTest, TheListEntryCopiesThePathsAndAsksForARepairByItsText) {
    std::vector<std::string> paths = Books(Folder, {"a.xlsx"});
    // This text is what switches the shared manager into repair mode; RepairMode is checked below.
    std::string resultText = "DealFail=1";
    TZXFJKC_View_Manager& shared = ZXFJKCViewManager();
    // Gives the shared manager the fixture's UI and a raw pointer to its Windows, so it has to be
    // freed before the fixture is destroyed.
    shared.Settings() = Manager->Settings();
    shared.SetProcessWorkbook([](const xlsreader::TMyExcel&, IZXFJKCImportRun& run) {
        ++run.Outcomes().SuccessCount;
        return true;
    });
    ImportExcelFiles(paths, resultText, ViewHandle);
    // The caller's list is emptied while the run may still be reading, so the run must work from
    // its own copy.
    paths.clear();
    EXPECT_TRUE(shared.RepairMode());
    ASSERT_TRUE(Until([&] { return !shared.Running(); }));
    EXPECT_NE(shared.Summary().find("其中[1]个文件导入成功"), std::string::npos);
    FreeZXFJKCViewManager();
}
