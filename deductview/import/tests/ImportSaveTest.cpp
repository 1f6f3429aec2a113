// The batch save over the real deduction managers, and a whole run through the real batch reader
// whose workbook hook makes serious-illness records of the person named in A1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <fstream>
#include <set>
#include <thread>

#include "deductcore/core/tests/ZXFJKCTestEnv.h"
#include "deductview/import/f_ZXFJKC_View_Manager.h"
#include "framework/f_CommonImpl.h"
#include "framework/f_FileText.h"
#include "host/window/HostWindows.h"
#include "rtl/DateTime.h"
#include "svclib/ScriptedUIService.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/TempDir.h"
#include "workbook/Writer.h"
#include "xlsreader/contract/ReaderContract.h"

using namespace deductview;
namespace fs = std::filesystem;
using deductcore::testenv::TDeductEnv;

namespace {

// A serious-illness record of the person; without one it cannot be saved.
rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> Illness(TDeductEnv& env, std::string_view nsrid) {
    // Builds a record that is complete except, on request, for the person. The details are the
    // same for every record, so the missing person is the only thing that can make one save fail
    // and another succeed.
    auto record = rtl::MakeRef<deductcore::TUlv_ZXFJKC_DBYLManager>()->NewSBZB();
    record->SetND(TDeductEnv::Year);
    if (!nsrid.empty()) record->SetNsrItem(env.Person(nsrid));
    auto patient = rtl::MakeRef<deductcore::TDBYLMXB>();
    patient->SetGX("0");
    patient->SetXM("张三");
    patient->SetZZLX("201");
    patient->SetZZHM("110101195503010025");
    patient->SetGJDQ("156");
    patient->SetGRFDJE(rtl::Currency::FromInt(20000));
    patient->SetYLZCZJE(rtl::Currency::FromInt(50000));
    record->GetSBMXBs()->AddSBMXB(patient);
    return record;
}

// Counts the head rows in the database, so it shows what was really stored, independently of the
// run's own tally.
int StoredIllness(TDeductEnv& env) {
    return std::stoi(env.Env.Text("SELECT count(*) FROM Ulv_ZXFJKC_DBYLZB"));
}

// One workbook as the hook would report it. An empty Owners list without Partial counts as no
// data; otherwise the workbook is first counted as partial or successful, before a save has been
// tried.
struct TBook {
    const char* Name;
    bool Partial;                    // the hook calls it a partial import
    std::vector<const char*> Owners;  // one record per owner; "" cannot be saved
};

// Feeds the books through the state as the workbook hook would.
void Accept(TDeductEnv& env, TZXFJKCImportRunState& run, const std::vector<TBook>& books) {
    for (const auto& b : books) {
        run.BeginWorkbook(b.Name);
        auto& o = run.Outcomes();
        if (b.Partial) {
            ++o.PartialCount;
            // The separator goes only between entries, so the first entry has no empty line before
            // it.
            o.PartialList += (o.PartialList.empty() ? "" : "\r\n") + std::string("[") + b.Name +
                             "]文件部分导入成功:表2";
        } else if (b.Owners.empty()) {
            ++o.NoDataCount;
        } else {
            ++o.SuccessCount;
        }
        for (const char* owner : b.Owners) run.AcceptRecord(TZXFJKCKind::DBYL, Illness(env, owner));
        run.EndWorkbook(false);
    }
}

}  // namespace

TEST(ImportBatchSave, ARecordThatFailsMakesItsWorkbookPartialOrFailedAndTheRestIsStored) {
    TDeductEnv env;
    TZXFJKCImportRunState run({}, true, {});
    // Before the save the tally is 3 successful, 1 partial and 1 without data. w2 then becomes
    // partial because one of its two records fails; w3 and w4 fail because none of theirs is
    // stored. That leaves 1 successful, 1 partial, 2 failed and 1 without data, still 5 workbooks.
    Accept(env, run,
           {{"w1", false, {"P1"}},
            {"w2", false, {"P2", ""}},
            {"w3", false, {""}},
            {"w4", true, {""}},
            {"w5", false, {}}});
    // What the manager says of a record without a person.
    auto unsaved = Illness(env, "");
    // A direct save yields the reason to expect, so the test does not repeat the manager's
    // wording. It stores nothing and does not disturb the row count below.
    ASSERT_FALSE(unsaved->Save(0));
    const std::string reason = ImportErrorText(unsaved->GetLastError().Get());
    ASSERT_FALSE(reason.empty());

    std::string error;
    // True although three records fail: single failures are reported through the text and the
    // tally, and only a batch that cannot be saved at all returns false.
    EXPECT_TRUE(run.SaveRecords(&env.Env.DB(), error));
    // The two rows are P1 from w1 and P2 from w2; the failing record beside P2 does not undo it.
    EXPECT_EQ(StoredIllness(env), 2);
    // Failed records are dropped as well, not kept for another attempt.
    EXPECT_EQ(run.PendingRecords(), 0u);
    EXPECT_NE(error.find(reason), std::string::npos);
    const auto tally = [&] {
        // Tally is read under ResultLock; the lambda releases the lock as soon as the copy is
        // made.
        std::lock_guard lock(run.ResultLock);
        return run.Tally();
    }();
    EXPECT_EQ(tally.SuccessCount, 1);
    EXPECT_EQ(tally.PartialCount, 1);
    EXPECT_EQ(tally.FailedCount, 2);
    EXPECT_EQ(tally.NoDataCount, 1);
    // The hook's own entry for w4, ending in "表2", is gone from this list: w4 now stands among the
    // failed with the save's reason.
    EXPECT_EQ(tally.PartialList, "[w2]文件部分导入成功:" + reason);
    EXPECT_EQ(tally.FailedList,
              "[w3]文件导入失败:" + reason + "\r\n[w4]文件导入失败:" + reason);
}

// A manager's report file reaches the summary as written (the reports' writer keeps the 8-bit
// encoding); a message is its text; a file gone leaves the message.
TEST(ImportErrorTextTest, AReportFileReadsAsWrittenAndAMessageAsItIs) {
    TDeductEnv env;
    const std::string report = "【明细行1】子女姓名不能为空。\r\n";
    const std::string written = framework::SaveReportToTempFile(report);
    // Code 2 means the message is the path of a report file, whose content is returned; with code
    // 1 the message is the text itself. The third case has code 2 and a path that does not exist,
    // so the path comes back unchanged.
    const struct {
        int32_t Code;
        std::string Message;
        std::string Text;
    } cases[] = {{2, written, report},
                 {1, "保存失败", "保存失败"},
                 {2, written + ".gone", written + ".gone"}};
    for (const auto& c : cases) {
        auto info = rtl::MakeRef<framework::TErrorInfo>();
        info->SetError(c.Code, c.Message);
        EXPECT_EQ(ImportErrorText(info.Get()), c.Text) << c.Message;
    }
    fs::remove(written);
}

TEST(ImportBatchSave, ABatchThatCannotBeSavedFailsEveryWorkbookWithRecords) {
    TDeductEnv env;
    TZXFJKCImportRunState run({}, true, {});
    // Starts as 1 successful, 1 partial and 1 without data. w1 and w2 hold records and both move
    // to failed; w3 has none to lose and keeps its place.
    Accept(env, run, {{"w1", false, {"P1"}}, {"w2", true, {"P2"}}, {"w3", false, {}}});
    std::string error;
    // Without a database the whole batch fails: the call returns false and each workbook with
    // records gets the same connection reason.
    EXPECT_FALSE(run.SaveRecords(nullptr, error));
    EXPECT_EQ(StoredIllness(env), 0);
    std::lock_guard lock(run.ResultLock);
    const auto tally = run.Tally();
    EXPECT_EQ(tally.SuccessCount, 0);
    EXPECT_EQ(tally.PartialCount, 0);
    EXPECT_EQ(tally.PartialList, "");
    EXPECT_EQ(tally.FailedList, "[w1]文件导入失败:保存失败：无法连接数据库\r\n"
                                "[w2]文件导入失败:保存失败：无法连接数据库");
    EXPECT_EQ(tally.NoDataCount, 1);
}

namespace {

class TReloadingView : public QWidget {
public:
    int Reloads = 0;

protected:
    // The type test guards the cast, and the event is passed on after it is counted.
    bool event(QEvent* e) override {
        if (e->type() == host::TWindowMessageEvent::EventType() &&
            static_cast<host::TWindowMessageEvent*>(e)->Msg == CONST_UI_MSG_DataImported)
            ++Reloads;
        return QWidget::event(e);
    }
};

// The owner goes into row 0, column 0 of the first sheet, the cell the end-to-end hook reads back.
// The file has to be closed before anyone reads it, as the truncated copy is made from its bytes
// straight afterwards.
void WriteBook(const fs::path& path, const std::string& owner) {
    workbook::WorkbookWriter w(path);
    const size_t sheet = w.AddSheet("大病医疗");
    w.WriteText(sheet, 0, 0, owner);
    w.Close();
}

}  // namespace

TEST(ImportEndToEnd, ThirtyWorkbooksThroughTheRealReaderThreeOfThemHostile) {
    TDeductEnv env;
    winapi::TRemoveGuard guard(winapi::NewTempFolder("ulvimport"));
    const fs::path folder = guard.Path() / "导入";
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < 27; ++i) {
        const fs::path p = folder / ("员工" + std::to_string(i) + ".xlsx");
        // Even numbers belong to P1 and odd ones to P2, so the 27 workbooks carry 14 records for
        // one person and 13 for the other.
        WriteBook(p, i % 2 ? "P2" : "P1");
        paths.push_back(p.string());
    }
    const std::vector<std::string> hostile = {(folder / "乱码.xlsx").string(),
                                              (folder / "空.xlsx").string(),
                                              (folder / "截断.xlsx").string()};
    std::ofstream(hostile[0]) << "not a workbook at all";
    // The braces matter: with parentheses this statement would declare an array named hostile
    // instead of creating an empty file.
    std::ofstream{hostile[1]};
    {
        // Written outside the import folder, so the intact workbook is not among the files
        // imported; only its first half goes in.
        const fs::path whole = guard.Path() / "whole.xlsx";
        WriteBook(whole, "P1");
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(hostile[2], std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // Placed after the first five good workbooks, so 22 more follow them and are imported only if
    // the reader gets past all three.
    paths.insert(paths.begin() + 5, hostile.begin(), hostile.end());

    auto ui = rtl::MakeRef<svclib::TScriptedUIService>();
    host::THostWindows windows;
    auto view = std::make_unique<TReloadingView>();
    TZXFJKCImportSettings settings;
    settings.ReaderProgram = buildpaths::BuildPath(ULV_XLSREADER_PROGRAM);
    settings.UI = ui;
    settings.Windows = &windows;
    // Declared after env, windows and view and so destroyed before them; its hook refers to env
    // and its settings point to windows.
    TZXFJKC_View_Manager manager(settings);
    manager.SetProcessWorkbook([&env](const xlsreader::TMyExcel& book, IZXFJKCImportRun& run) {
        run.AcceptRecord(TZXFJKCKind::DBYL, Illness(env, book.Sheets.at(0).At(0, 0)));
        ++run.Outcomes().SuccessCount;
        return true;
    });
    std::string resultText;
    ASSERT_TRUE(manager.ImportExcelFilesByThread(paths, resultText, windows.RegisterWindow(view.get())));
    QElapsedTimer timer;
    timer.start();
    while (manager.Running() && timer.elapsed() < 300000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(manager.Running());
    QApplication::processEvents();  // the view's message is posted
    const std::string summary = manager.Summary();
    EXPECT_NE(summary.find("共读取[30]个Excel文件，其中[27]个文件导入成功，[3]个文件导入失败"),
              std::string::npos)
        << summary;
    // Each bad workbook has to appear twice: as an entry in the summary and as a copy in the
    // folder for failed files.
    for (const auto& h : hostile) {
        EXPECT_NE(summary.find("[" + h + "]文件导入失败:"), std::string::npos) << h;
        EXPECT_TRUE(fs::exists(folder / "无法导入的文件" / fs::path(h).filename())) << h;
    }
    // All 27 records are for the same year and only two persons, and two rows remain.
    EXPECT_EQ(StoredIllness(env), 2);
    EXPECT_EQ(view->Reloads, 1);
    // The repair question is the last thing the UI was asked, so it comes after the summary.
    EXPECT_EQ(ui->Records().back().Text, RepairQuestion(3));
}
