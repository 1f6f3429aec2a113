// The list view's actions driven through the window over the view fixture: report, feedback and
// download against a recording manager, the import template and the per-person export.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "DeductViewEnv.h"
#include "deductcore/api/f_Ulv_ZXFJKC_ExportName.h"
#include "deductview/listviews/f_ZXFJKCListActions.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/net/f_NetIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "taxsim/DeductionRegister.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/TaxServer.h"
#include "taxsim/TrustingClient.h"
#include "buildpaths/BuildPaths.h"
#include "framework/f_CommonIntf.h"
#include "host/shell/HostProgressView.h"
#include "testing/Screenshot.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/grid/GridFrame.h"
#include "winapi/TempDir.h"

namespace deductview {
namespace {

namespace fs = std::filesystem;
using deductcore::IUlv_ZXFJKC_SBZB;
using deductcore::IUlv_ZXFJKC_SBZBs;
using Call = svclib::TScriptedUIService::Call;

// The real manager for loading and lists; the exchanges are recorded and answered as set.
class TRecordingManager : public rtl::TInterfacedObject<deductcore::IUlv_ZXFJKC_Manager> {
public:
    // The recorder has an error object of its own. What a forwarded call leaves in the real
    // manager's error object is therefore not seen through GetErrorInfo here, only the texts set
    // by the recorded exchanges.
    explicit TRecordingManager(rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> real)
        : Real(std::move(real)), Error(framework::CreateErrorInfo()) {}

    rtl::Ref<framework::IColumnInfos> GetColumnInfos() override { return Real->GetColumnInfos(); }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return Error; }
    rtl::Ref<IUlv_ZXFJKC_SBZB> NewSBZB() override { return Real->NewSBZB(); }
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB> NewSBMXB() override { return Real->NewSBMXB(); }
    rtl::Ref<IUlv_ZXFJKC_SBZBs> NewSBZBItems() override { return Real->NewSBZBItems(); }
    rtl::Ref<deductcore::IUlv_ZXFJKC_Query> NewQueryCondition() override {
        return Real->NewQueryCondition();
    }
    // Loading is forwarded, so a view that reloads after an exchange shows the fixture's records
    // again, with states the recorded exchange did not change.
    bool QueryObjects(std::string_view year, IUlv_ZXFJKC_SBZBs* records,
                      rtl::Ref<IUlv_ZXFJKC_SBZBs>& unusable, svclib::IProgressView* p) override {
        return Real->QueryObjects(year, records, unusable, p);
    }
    int32_t LoadObject(std::string_view year, payeecore::INsrItem* person,
                       rtl::Ref<IUlv_ZXFJKC_SBZB>& record, svclib::IProgressView* p) override {
        return Real->LoadObject(year, person, record, p);
    }
    // Nothing is sent. The count goes into the call log, and the error object is set to agree with
    // the answer: code 0 on success, code 5 with a text on failure.
    bool ReportObjects(IUlv_ZXFJKC_SBZBs* records, svclib::IProgressView*) override {
        Calls.push_back("Report " + std::to_string(records->GetCount()));
        Error->SetError(ReportOk ? 0 : 5, ReportOk ? "" : "网络不通。");
        return ReportOk;
    }
    int32_t CheckSpouse(std::string_view a, std::string_view b) override {
        return Real->CheckSpouse(a, b);
    }
    // Has three outcomes: a set CheckText refuses with -1 and leaves `sendable` untouched,
    // SendNone passes with an empty list, and otherwise the same list comes back as sendable. The
    // records are kept in Checked first, so a test can look at them even after a refusal.
    int32_t CheckReportObjects(IUlv_ZXFJKC_SBZBs* records, rtl::Ref<IUlv_ZXFJKC_SBZBs>& sendable,
                               svclib::IProgressView*) override {
        Calls.push_back("Check " + std::to_string(records->GetCount()));
        Checked.clear();
        for (int32_t i = 0; i < records->GetCount(); ++i) Checked.push_back(records->GetSBZB(i));
        if (!CheckText.empty()) {
            Error->SetError(1, CheckText);
            return -1;
        }
        sendable = SendNone ? Real->NewSBZBItems() : rtl::Ref<IUlv_ZXFJKC_SBZBs>(records);
        return 0;
    }
    // The state is checked inside the call, because the view decides which rows go in and a wrong
    // one would not show in the logged count.
    bool FeedBackObjects(IUlv_ZXFJKC_SBZBs* records, svclib::IProgressView*) override {
        Calls.push_back("FeedBack " + std::to_string(records->GetCount()));
        for (int32_t i = 0; i < records->GetCount(); ++i)
            EXPECT_EQ(records->GetSBZB(i)->GetSBZT(), deductcore::SBZTAwaiting);
        Error->SetError(FeedBackOk ? 0 : 5, FeedBackOk ? "" : "反馈失败。");
        return FeedBackOk;
    }
    bool SaveObject(IUlv_ZXFJKC_SBZB* r, std::string& c, int32_t a, int32_t b) override {
        return Real->SaveObject(r, c, a, b);
    }
    bool DeleteObjects(IUlv_ZXFJKC_SBZBs* r, svclib::IProgressView* p) override {
        return Real->DeleteObjects(r, p);
    }
    // A null person list stands for everybody and is logged as "all", otherwise the number of
    // persons is logged. No workbook is written; the folder is only kept for comparison.
    bool ExportNsrObjects(payeecore::INsrItems* persons, std::string_view folder,
                          svclib::IProgressView*) override {
        Calls.push_back(std::string("Export ") +
                        (persons ? std::to_string(persons->GetCount()) : "all"));
        ExportFolder = folder;
        Error->SetError(0, ExportOk ? "导出完成。" : "");
        return ExportOk;
    }

    rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> Real;
    rtl::Ref<framework::IErrorInfo> Error;
    std::vector<std::string> Calls;
    std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>> Checked;
    std::string CheckText;
    bool SendNone = false, ReportOk = true, FeedBackOk = true, ExportOk = true;
    std::string ExportFolder;
};

// Stands in for the category manager so that a download can be answered by a fixed result, and so
// that a test can run code while the download is under way.
class TFakeCategory : public rtl::TInterfacedObject<deductcore::IUlv_ZXFJKC_CategoryManager> {
public:
    TFakeCategory() : Error(framework::CreateErrorInfo()) {}
    int32_t DownloadUpdates(const std::string& reserved, svclib::IProgressView*) override {
        Calls.push_back("Download[" + reserved + "]");
        // Runs before the result is returned, that is, while the view's click handler is still
        // waiting. This is the moment at which a test can see the disabled buttons.
        if (WhileRunning) WhileRunning();
        Error->SetError(0, "下载完成。");
        return Result;
    }
    int32_t TakeDeductionList(const std::string&) override { return -1; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return Error; }
    int32_t GetPersonCheckMode() override { return 1; }
    int32_t GetSubmissionState() override { return 0; }
    int32_t AutoPrefill(framework::IItems*, svclib::IProgressView*) override { return -1; }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return Error; }

    rtl::Ref<framework::IErrorInfo> Error;
    std::vector<std::string> Calls;
    int32_t Result = 0;
    std::function<void()> WhileRunning;
};

// One call of ShowResultInfo, copied into plain strings so that it can be compared after the error
// object has changed.
struct TResultShown {
    std::string Title, Text, Button;
};

// Opens a real list view over the fixture's data and replaces what its actions reach outside the
// window: the hint, the key check, the category manager, the result window, the date and the
// template path. These hooks live in one global environment, so each test saves it, overrides it
// and puts it back. Tests click the window's buttons and then read the logs in Steps, Results,
// Manager and the scripted dialogs.
class ListActionsTest : public ::testing::Test {
protected:
    // Saved is the first member, so the copy is taken before the body overrides anything. The
    // hooks capture `this` and read HintOk, CaOk and Category when called, which lets a test
    // change them between clicks.
    ListActionsTest() : Saved(ZXFJKCActionEnv()) {
        TZXFJKCActionEnv& env = ZXFJKCActionEnv();
        env.DownloadHint = [this] {
            Steps.push_back("Hint");
            return HintOk;
        };
        env.CaVerify = [this] {
            Steps.push_back("Ca");
            return CaOk;
        };
        env.Category = [this] { return rtl::Ref<deductcore::IUlv_ZXFJKC_CategoryManager>(Category); };
        env.ShowResultInfo = [this](const QString& title, framework::IErrorInfo* error,
                                    const QString& button) {
            Results.push_back({title.toStdString(), error ? error->GetErrorMsg() : "",
                               button.toStdString()});
        };
        // A fixed day makes the name of the export folder predictable: it ends in 20190315.
        env.Today = [] { return QDate(2019, 3, 15); };
        // The path is set but no file is put there, so the template is missing until a test writes
        // it.
        env.TemplateFile = [this] { return (Temp.Path() / "模版.xls").string(); };
    }
    // The hooks point into this fixture and would dangle in the next test if they stayed in the
    // global environment.
    ~ListActionsTest() override { ZXFJKCActionEnv() = Saved; }

    TFrm_ZXFJKCList* Open(TZXFJKCKind kind = TZXFJKCKind::JXJY) {
        TFrm_ZXFJKCList* view = Env.Show(kind);
        if (!view) return nullptr;
        // The view has already loaded with the real manager when the recorder is put around it.
        // The first load is therefore not recorded, and everything the view asks of Ctrl.Manager
        // from now on passes through the recorder.
        Manager = rtl::MakeRef<TRecordingManager>(view->Ctrl.Manager);
        view->Ctrl.Manager = Manager;
        return view;
    }
    QTreeView& Main(TFrm_ZXFJKCList& view) { return *view.Grid()->Frame().Main(); }
    // Chooses the rows (by grid position) as a user does: a click, then control-clicks.
    void Choose(TFrm_ZXFJKCList& view, const std::vector<int>& rows) {
        auto& grid = *view.Grid();
        // The row is clicked in its XM column, whose position is looked up because it depends on
        // the column definitions.
        const int column = grid.Columns.IndexOfFieldName(QStringLiteral("XM"));
        bool first = true;
        for (int row : rows) {
            const QModelIndex index = grid.Model().index(row, column);
            // A row outside the visible part has a rectangle outside the viewport, and a click
            // there would miss it.
            Main(view).scrollTo(index);
            // The plain first click replaces the old selection, and control-clicks add to it. A
            // row listed twice would be deselected by its second click, and an empty list clicks
            // nothing, so the old selection stays.
            QTest::mouseClick(Main(view).viewport(), Qt::LeftButton,
                              first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              Main(view).visualRect(index).center());
            first = false;
        }
    }
    // Grid rows whose record is in one of the states.
    std::vector<int> RowsIn(TFrm_ZXFJKCList& view, std::initializer_list<int32_t> states) {
        std::vector<int> rows;
        auto& grid = *view.Grid();
        for (int r = 0; r < grid.Model().rowCount(); ++r) {
            // Grid rows are general business objects; a row that gives no deduction record is
            // skipped.
            auto record = rtl::Query<IUlv_ZXFJKC_SBZB>(grid.Model().RowAt(r));
            for (int32_t s : states)
                if (record && record->GetSBZT() == s) rows.push_back(r);
        }
        return rows;
    }
    // The entry of a drop-down button, clicked as the user does.
    void Pick(viewlib::TPopControl* button, int entry) {
        // The first click opens the list, the second hits the entry. Entries count from 0: entry 1
        // is clicked one ItemHeight plus 14 pixels below the top of the list, at half its width.
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget* list = button->PopupList();
        // A failed ASSERT here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(list && list->isVisible());
        QTest::mouseClick(list, Qt::LeftButton, {},
                          QPoint(list->width() / 2, entry * button->ItemHeight + 14));
        QApplication::processEvents();
    }
    // The scripted dialogs of one sort, in the order they came up since the log was last cleared.
    std::vector<svclib::TScriptedUIService::Record> Asked(Call what) {
        std::vector<svclib::TScriptedUIService::Record> found;
        for (const auto& r : Env.Env.UI().Records())
            if (r.What == what) found.push_back(r);
        return found;
    }
    svclib::TScriptedUIService& UI() { return Env.Env.UI(); }

    // Has to stay the first member: it copies the environment before the constructor's body
    // changes it.
    TZXFJKCActionEnv Saved;
    testenv::TDeductViewEnv Env;
    winapi::TRemoveGuard Temp{winapi::NewTempFolder("ulvlistactions")};
    rtl::Ref<TRecordingManager> Manager;
    rtl::Ref<TFakeCategory> Category = rtl::MakeRef<TFakeCategory>();
    std::vector<std::string> Steps;
    std::vector<TResultShown> Results;
    bool HintOk = true, CaOk = true;
};

// Runs the whole report path case by case on one window: pick the rows, ask, check, verify the
// key, send, reload. The expected calls show how far each case got. "Check 9" without a "Report"
// means the action stopped after the check, and since the refused key also leaves "Check 9", the
// key is asked for only after the check has passed.
TEST_F(ListActionsTest, ReportTakesTheSendableRowsAndAsksBeforeSending) {
    struct TCase {
        const char* Name;
        std::vector<int32_t> Chosen;  // states of the chosen rows; empty: none chosen
        int32_t Answer;
        std::string CheckText;
        bool SendNone, Ca, ReportOk;
        std::string Said;     // last message box
        std::string Question;
        std::vector<std::string> Calls;
        bool Reload;
        std::string ResultTitle;
    } cases[] = {
        {"chosen but all sent or awaiting", {1, 2}, svclib::mrYes, "", false, true, true,
         "当前选择的信息无需报送。", "", {}, false, ""},
        {"chosen, declined", {0, 1, 3}, svclib::mrNo, "", false, true, true, "",
         "是否对选择的[2]条信息进行报送？", {}, false, ""},
        {"chosen, sent", {0, 1, 3}, svclib::mrYes, "", false, true, true,
         "报送成功，请稍后获取反馈。", "是否对选择的[2]条信息进行报送？",
         {"Check 2", "Report 2"}, true, ""},
        {"all, check refuses", {}, svclib::mrYes, "张三 校验不通过：学历不能为空。", false, true,
         true, "", "是否对所有待报送的信息进行报送？", {"Check 9"}, false, ""},
        {"all, nothing passes", {}, svclib::mrYes, "", true, true, true, "",
         "是否对所有待报送的信息进行报送？", {"Check 9"}, false, ""},
        {"all, key refused", {}, svclib::mrYes, "", false, false, true, "",
         "是否对所有待报送的信息进行报送？", {"Check 9"}, false, ""},
        {"all, report fails", {}, svclib::mrYes, "", false, true, false, "",
         "是否对所有待报送的信息进行报送？", {"Check 9", "Report 9"}, true,
         "专项附加扣除_继续教育支出管理报送出错"},
    };
    TFrm_ZXFJKCList* view = Open();
    ASSERT_NE(view, nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        UI().Clear();
        Manager->Calls.clear();
        Results.clear();
        Manager->CheckText = c.CheckText;
        Manager->SendNone = c.SendNone;
        Manager->ReportOk = c.ReportOk;
        CaOk = c.Ca;
        std::vector<int> rows;
        // Takes the first row of each wanted state, so {0, 1, 3} chooses three rows. Only states 0
        // and 3 can be sent, which is why the question and the calls of those cases speak of 2.
        // The fixture must hold a row in each state named, since front() needs one.
        for (int32_t s : c.Chosen) rows.push_back(RowsIn(*view, {s}).front());
        // Choose with no rows leaves the selection alone, so the rows of the case before would
        // still be chosen without this.
        if (rows.empty()) Main(*view).clearSelection();
        Choose(*view, rows);
        // Makes sure the clicks chose what the case means before the report is judged by it.
        ASSERT_EQ(view->Grid()->GetMainList().size(), rows.size());
        // The answer is queued before the click, because the question is asked and answered inside
        // it.
        UI().QueueResult(c.Answer);
        QTest::mouseClick(view->btn_SB, Qt::LeftButton);
        const auto confirms = Asked(Call::Confirm);
        EXPECT_EQ(confirms.empty() ? "" : confirms.back().Text, c.Question);
        const auto messages = Env.Messages();
        EXPECT_EQ(messages.empty() ? "" : messages.back(), c.Said);
        EXPECT_EQ(Manager->Calls, c.Calls);
        // An active timer means a reload is due but has not run yet, so this has to be read before
        // WaitLoaded below. A failed report reloads as well, a refused check does not.
        EXPECT_EQ(view->tmrInit->isActive(), c.Reload);
        // The text of a refused check goes to the window with the save and close buttons, not to a
        // message box or the result hook.
        const auto windows = Asked(Call::ShowResultWindow);
        if (!c.CheckText.empty()) {
            ASSERT_EQ(windows.size(), 1u);
            EXPECT_EQ(windows[0].Text, c.CheckText);
            EXPECT_EQ(windows[0].Caption, "结果");
            EXPECT_EQ(windows[0].Filter, "保存;关闭");
        } else {
            EXPECT_TRUE(windows.empty());
        }
        // The title is built from the kind's caption and the action, and it is expected only for
        // the report that failed.
        EXPECT_EQ(Results.empty() ? "" : Results.back().Title, c.ResultTitle);
        // Only records in state 0 or 3 reach the check.
        for (const auto& r : Manager->Checked) EXPECT_TRUE(r->GetSBZT() == 0 || r->GetSBZT() == 3);
        // The button has to be usable again however the action ended, early returns included.
        EXPECT_TRUE(view->btn_SB->isEnabled());
        // Lets a pending reload finish, so that the next case chooses rows in a settled list.
        testenv::TDeductViewEnv::WaitLoaded(*view);
    }
}

// Leaves only rows that cannot be reported and checks that the user is told at once, without a
// question. The same list is then used for feedback, first with rows awaiting it and then without.
TEST_F(ListActionsTest, ReportWithNoSendableRowShownSaysSoWithoutAsking) {
    TFrm_ZXFJKCList* view = Open();
    ASSERT_NE(view, nullptr);
    // Only the rows awaiting feedback and reported are searched for.
    QTest::mouseClick(view->chkWBS, Qt::LeftButton);
    // With this box and the one before unticked, the search drops the rows in states 0 and 3, as
    // the next assertion confirms.
    QTest::mouseClick(view->chkBSSB, Qt::LeftButton);
    QTest::mouseClick(view->btnSearch, Qt::LeftButton);
    ASSERT_EQ(RowsIn(*view, {0, 3}).size(), 0u);
    // The list must still show something, or the message would only prove that an empty list has
    // nothing to report.
    ASSERT_GT(view->Grid()->Model().rowCount(), 0);
    QTest::mouseClick(view->btn_SB, Qt::LeftButton);
    EXPECT_EQ(Env.Messages().back(), "当前无待报送记录，无需报送。");
    EXPECT_TRUE(Asked(Call::Confirm).empty());
    // And feedback finds the rows awaiting it.
    UI().QueueResult(svclib::mrYes);
    QTest::mouseClick(view->btn_HQFK, Qt::LeftButton);
    // The five awaiting rows go in although none was chosen.
    EXPECT_EQ(Manager->Calls, std::vector<std::string>{"FeedBack 5"});
    // With those unticked too, feedback has nothing to ask for.
    QTest::mouseClick(view->chkBSCLZ, Qt::LeftButton);
    QTest::mouseClick(view->btnSearch, Qt::LeftButton);
    QTest::mouseClick(view->btn_HQFK, Qt::LeftButton);
    EXPECT_EQ(Env.Messages().back(), "当前无待反馈的记录需要获取反馈。");
    // Still one call: the second click ended at the message and did not reach the manager.
    EXPECT_EQ(Manager->Calls.size(), 1u);
}

// Feedback ignores the selection. One row in state 0 is chosen each time, yet the call still
// carries the five awaiting rows. The cases also show that the question comes before the key
// check, and that the list reloads after a fetch whether it worked or not.
TEST_F(ListActionsTest, FeedbackTakesEveryAwaitingRowWhateverIsChosen) {
    struct TCase {
        const char* Name;
        int32_t Answer;
        bool Ca, Ok;
        std::vector<std::string> Calls;
        std::string Said, ResultTitle;
        bool Reload;
    } cases[] = {
        {"declined", svclib::mrNo, true, true, {}, "", "", false},
        {"key refused", svclib::mrYes, false, true, {}, "", "", false},
        {"fetched", svclib::mrYes, true, true, {"FeedBack 5"}, "获取反馈成功。", "", true},
        {"failed", svclib::mrYes, true, false, {"FeedBack 5"}, "",
         "专项附加扣除_继续教育支出管理获取反馈出错", true},
    };
    TFrm_ZXFJKCList* view = Open();
    ASSERT_NE(view, nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        UI().Clear();
        Manager->Calls.clear();
        Results.clear();
        Manager->FeedBackOk = c.Ok;
        CaOk = c.Ca;
        // Chooses a row that feedback cannot use; if the action went by the selection, the count
        // would not be 5.
        Choose(*view, {RowsIn(*view, {0}).front()});
        UI().QueueResult(c.Answer);
        QTest::mouseClick(view->btn_HQFK, Qt::LeftButton);
        // The question comes up in every case, the refused key included, because the key is
        // verified only after a yes.
        ASSERT_EQ(Asked(Call::Confirm).size(), 1u);
        EXPECT_EQ(Asked(Call::Confirm)[0].Text, "是否确认要从税务局端获取报送反馈结果信息？");
        EXPECT_EQ(Manager->Calls, c.Calls);
        const auto messages = Env.Messages();
        EXPECT_EQ(messages.empty() ? "" : messages.back(), c.Said);
        EXPECT_EQ(Results.empty() ? "" : Results.back().Title, c.ResultTitle);
        // A failed fetch is expected to reload like a good one; a refusal by the user or the key
        // is not.
        EXPECT_EQ(view->tmrInit->isActive(), c.Reload);
        testenv::TDeductViewEnv::WaitLoaded(*view);
    }
}

// Follows the order of a download: hint, key, transfer. A stop at one stage must leave the later
// ones out, which Steps and Calls show. The result is shown for success and failure alike, but
// only success schedules a reload.
TEST_F(ListActionsTest, DownloadRunsWithItsButtonDisabledAndReloadsOnlyWhenDone) {
    struct TCase {
        const char* Name;
        bool Hint, Ca;
        int32_t Result;
        std::vector<std::string> Steps, Calls;
        bool Shown, Reload;
    } cases[] = {
        {"hint declined", false, true, 0, {"Hint"}, {}, false, false},
        {"key refused", true, false, 0, {"Hint", "Ca"}, {}, false, false},
        {"done", true, true, 0, {"Hint", "Ca"}, {"Download[]"}, true, true},
        {"failed", true, true, -1, {"Hint", "Ca"}, {"Download[]"}, true, false},
    };
    TFrm_ZXFJKCList* view = Open(TZXFJKCKind::ZFZJ);
    ASSERT_NE(view, nullptr);
    bool disabledMeanwhile = false;
    // Sampled from inside the running download, since before and after the click both buttons are
    // enabled.
    Category->WhileRunning = [&] {
        disabledMeanwhile = !view->btnDownLoad->isEnabled() && !view->btn_SB->isEnabled();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Steps.clear();
        Results.clear();
        Category->Calls.clear();
        HintOk = c.Hint;
        CaOk = c.Ca;
        Category->Result = c.Result;
        // Reset for each case, or the value of an earlier download would remain in a case that
        // never starts one.
        disabledMeanwhile = false;
        QTest::mouseClick(view->btnDownLoad, Qt::LeftButton);
        EXPECT_EQ(Steps, c.Steps);
        EXPECT_EQ(Category->Calls, c.Calls);
        // The buttons were seen disabled exactly in the cases that reached the manager; in the
        // others the hook did not run and the flag stayed false.
        EXPECT_EQ(disabledMeanwhile, !c.Calls.empty());
        // ASSERT rather than EXPECT, as Results[0] is read next.
        ASSERT_EQ(Results.size(), c.Shown ? 1u : 0u);
        if (c.Shown) {
            EXPECT_EQ(Results[0].Title, "下载结果");
            EXPECT_EQ(Results[0].Text, "下载完成。");
            EXPECT_EQ(Results[0].Button, "关闭");
        }
        EXPECT_EQ(view->tmrInit->isActive(), c.Reload);
        EXPECT_TRUE(view->btnDownLoad->isEnabled());
        testenv::TDeductViewEnv::WaitLoaded(*view);
    }
}

// Goes through the template download from the missing file to the copy. The extension follows the
// first bytes of the template and not its name, which is the same ".xls" file in all cases.
TEST_F(ListActionsTest, TemplateIsCopiedUnderANameWhoseExtensionMatchesItsContent) {
    TFrm_ZXFJKCList* view = Open(TZXFJKCKind::DBYL);
    ASSERT_NE(view, nullptr);
    // The template has not been written yet, so the action has to stop before it asks for a place
    // to save.
    Pick(view->btn_Import, 1);
    EXPECT_EQ(Env.Messages().back(), "模板文件不存在！");
    EXPECT_TRUE(Asked(Call::SelectSaveFile).empty());

    const fs::path held = Temp.Path() / "打开着.xls";
    std::ofstream(held) << "old";
    // The lock file marks "打开着.xls" as open in another program; the copy must then be refused and
    // the old content stay.
    std::ofstream(Temp.Path() / "~$打开着.xls") << "lock";
    // A compound document or anything else is offered as ".xls", a workbook package as ".xlsx";
    // the chosen name gets the content's extension.
    const std::string plain = "template bytes";
    // These four bytes are the signature a ZIP file starts with, and an .xlsx workbook is a ZIP
    // package. The content is otherwise no workbook, so only the start can decide.
    const std::string package = std::string("PK\x03\x04", 4) + "package bytes";
    const char* const done = "专项附加扣除信息导入模板下载成功！";
    struct TCase {
        // A reference, because the loop tells the two contents apart by address. A case has to
        // name `plain` or `package` itself; a copy with equal bytes would be taken for the plain
        // one.
        const std::string& Content;
        std::string Typed;
        fs::path Written;
        std::string Said;
    } cases[] = {
        {plain, (Temp.Path() / "abc").string(), Temp.Path() / "abc.xls", done},
        {plain, (Temp.Path() / "ABC.XLS").string(), Temp.Path() / "ABC.XLS", done},
        {plain, (Temp.Path() / "打开着").string(), {},
         "\"打开着.xls\"文件正在被使用，请先关闭该文件，再进行本操作。"},
        {plain, "", {}, ""},
        {package, (Temp.Path() / "pkg").string(), Temp.Path() / "pkg.xlsx", done},
        {package, (Temp.Path() / "def.xls").string(), Temp.Path() / "def.xlsx", done},
        {package, (Temp.Path() / "GHI.XLSX").string(), Temp.Path() / "GHI.XLSX", done},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the click reads it.
        std::ofstream(Temp.Path() / "模版.xls", std::ios::binary) << c.Content;
        const std::string ext = &c.Content == &package ? "xlsx" : "xls";
        UI().Clear();
        // Answers the save dialog with the typed path. With the package content "def.xls" becomes
        // "def.xlsx", while "GHI.XLSX" already fits and keeps its capitals.
        UI().QueueText(c.Typed);
        Pick(view->btn_Import, 1);
        const auto asked = Asked(Call::SelectSaveFile);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Caption, "保存");
        // The filter and the suggested name have to carry the extension of the content, before the
        // user has typed anything.
        EXPECT_EQ(asked[0].Filter, "导出EXCEL文件（*." + ext + "）|*." + ext);
        EXPECT_EQ(asked[0].Text, "专项附加扣除信息." + ext);
        const auto messages = Env.Messages();
        EXPECT_EQ(messages.empty() ? "" : messages.back(), c.Said);
        if (!c.Written.empty()) {
            std::ifstream in(c.Written, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text, c.Content);
        }
    }
    // The file that was in use still holds its old text, so the refusal came before any write.
    std::ifstream in(held);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "old");
    // The typed extension was replaced and not added to, and no copy under the typed name was left
    // behind.
    EXPECT_FALSE(fs::exists(Temp.Path() / "def.xls"));
}

// Covers both export entries: entry 1 exports everybody, entry 0 the chosen rows. The parts build
// on each other, since the first export creates the dated folder in which the later ones find
// workbooks.
TEST_F(ListActionsTest, ExportWritesIntoTheDatedFolderAndAsksBeforeOverwriting) {
    TFrm_ZXFJKCList* view = Open(TZXFJKCKind::SYLR);
    ASSERT_NE(view, nullptr);
    const fs::path dated = Temp.Path() / "专项附加扣除信息(导出)_20190315";
    // The manager is given the folder with a closing slash, so the expected text needs one too.
    const std::string expectedFolder = dated.string() + "/";

    // All persons: no overwrite question even with a workbook there.
    UI().QueueText(Temp.Path().string());
    Pick(view->btn_Exp, 1);
    EXPECT_EQ(Manager->Calls, std::vector<std::string>{"Export all"});
    EXPECT_EQ(Manager->ExportFolder, expectedFolder);
    // The recorder writes nothing, so the folder can only come from the view's own action.
    EXPECT_TRUE(fs::is_directory(dated));
    // Only the owner may enter, read or write the folder; the group and others get no rights.
    EXPECT_EQ(fs::status(dated).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_EQ(Results.size(), 1u);
    EXPECT_EQ(Results[0].Title, "专项附加扣除_赡养老人支出管理导出成功");
    EXPECT_TRUE(Asked(Call::ConfirmWithCheck).empty());

    // Selected persons: none chosen; a folder that is not there.
    Manager->Calls.clear();
    Main(*view).clearSelection();
    Pick(view->btn_Exp, 0);
    // Without a chosen row the action stops before it asks for a folder, so no path is queued for
    // this click.
    EXPECT_EQ(Env.Messages().back(), "请选择需要导出的人员记录。");
    Choose(*view, {0, 1, 2});
    // Two missing levels: the chosen folder has to exist, and the action is not expected to create
    // it.
    UI().QueueText((Temp.Path() / "不存在" / "更深").string());
    Pick(view->btn_Exp, 0);
    EXPECT_EQ(Env.Messages().back(), "选择专项附加扣除信息存储目录不可用，请重新选择。");
    EXPECT_TRUE(Manager->Calls.empty());

    // The first two persons' workbooks are there already.
    std::vector<payeecore::INsrItem*> chosen;
    // Takes the persons from the selection itself, so the files made below carry the names the
    // export will look for.
    for (framework::IBusinessObject* row : view->Grid()->GetMainList())
        chosen.push_back(TZXFJKCListCtrl::PersonOf(rtl::Query<IUlv_ZXFJKC_SBZB>(row).Get()).Get());
    ASSERT_EQ(chosen.size(), 3u);
    // Two of the three chosen persons get a file, so there can be at most two questions about
    // overwriting.
    for (size_t i = 0; i < 2; ++i)
        std::ofstream(dated / deductcore::ExportFileName(chosen[i]->GetXM(), chosen[i]->GetZZHM()))
            << "x";
    struct TCase {
        const char* Name;
        int32_t Answer;
        bool Tick;
        size_t Questions;
        std::vector<std::string> Calls;
    } cases[] = {
        {"first answered no", svclib::mrNo, false, 1, {}},
        {"yes without the tick asks again", 1, false, 2, {"Export 3"}},
        {"yes with the tick asks no more", 1, true, 1, {"Export 3"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        UI().Clear();
        Manager->Calls.clear();
        UI().QueueText(Temp.Path().string());
        // The first answer is the one under test, the second a plain yes for the second file.
        // Without the tick both are used, giving two questions; with the tick the first one
        // settles the rest; a no ends the export at once.
        UI().QueueCheck(c.Answer, c.Tick);
        UI().QueueCheck(1, false);
        Pick(view->btn_Exp, 0);
        const auto asked = Asked(Call::ConfirmWithCheck);
        // Checked with ASSERT because asked[0] is read next.
        ASSERT_EQ(asked.size(), c.Questions);
        EXPECT_EQ(asked[0].Text, "当前目录下相同名称的文件已经存在，您是否要覆盖？");
        EXPECT_EQ(asked[0].Caption, "不再提示");
        EXPECT_EQ(Manager->Calls, c.Calls);
        // The button has to come back after a declined export as well as after a finished one.
        EXPECT_TRUE(view->btn_Exp->isEnabled());
    }
    // A failed export says so.
    UI().Clear();
    Results.clear();
    // The manager now refuses, and the title has to change from the success wording to the error
    // wording.
    Manager->ExportOk = false;
    UI().QueueText(Temp.Path().string());
    Pick(view->btn_Exp, 1);
    ASSERT_EQ(Results.size(), 1u);
    EXPECT_EQ(Results[0].Title, "专项附加扣除_赡养老人支出管理导出出错");
}

// The download through the real category manager and the local tax server.
class ListActionsServerTest : public ListActionsTest {
protected:
    // Puts the real category manager back and leads the network layer to the local tax server. The
    // order matters: the port can be read only once the server has started, and Init comes last,
    // after the client class, the action file, the address and the registration number are in
    // place. A failed ASSERT here skips the test body.
    void SetUp() override {
        // The base constructor replaced this hook by the fake; the other hooks stay replaced.
        ZXFJKCActionEnv().Category = Saved.Category;
        auto& platform = Env.Env.Platform();
        const fs::path client = platform.SubApps.front().RootPath;
        // Registers the test client under the interface id of the HTTP client, so that the factory
        // can give it out for the connection to the local server.
        Env.Env.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                                &taxsim::TrustingClientClass);
        fs::copy_file(buildpaths::SourcePath("data/Action.ini"), client / "Action.ini",
                      fs::copy_options::overwrite_existing);
        Register.Attach(Server);
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        platform.HasHttpServer = true;
        platform.HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(), 10};
        // The same number as in the records of CollectedChild, so that the register holds them for
        // this taxpayer.
        framework::GetGlobalVars()->GetKjywrInfo()->SetDJXH(Djxh);
        auto net = framework::GlobalVarsJsonNetManager();
        ASSERT_EQ(net->Init(""), 0) << net->GetErrorInfo()->GetErrorMsg();
    }
    // Called after the test body, also when SetUp failed. The server stops here, while the
    // register and the protocol it was attached with still exist.
    void TearDown() override { Server.Stop(); }

    // The person's child "小红" at school in 2019, as the taxpayer reported her herself.
    static taxsim::TDeductionRecord CollectedChild(payeecore::INsrItem& person) {
        // The identity fields come from the fixture's person, so the downloaded record can be
        // matched to somebody the views know. The row is given as the server's JSON.
        taxsim::TDeductionRecord held;
        held.Djxh = Djxh;
        held.Kind = "0201";
        held.Nd = "2019";
        held.Zzlx = person.GetZZLX();
        held.Zzhm = person.GetZZHM();
        held.Xm = person.GetXM();
        held.Rows = R"([{"t":"0","f":{"ZNXM":"小红","ZNZZLX":"201","ZNZZHM":"110101201506010029",
            "ZNCSNY":"2015-06-01","ZNGJDQ":"156","SJYJD":"20","SJYRQQ":"2021-09-01","JDGJDQ":"156",
            "JDXX":"某小学","FPBL":"100","KCYXQQ":"2019-01-01","KCYXQZ":"2019-12-31","CJLY":"0"}}])";
        return held;
    }

    // Shared by SetUp and CollectedChild, which must agree on it.
    static constexpr const char* Djxh = "10013101000000012345";
    taxsim::TTaxServer Server;
    // Declared before Register, which takes it in its constructor.
    taxsim::TJsonProtocol Json;
    taxsim::TDeductionRegister Register{Json};
};

// Takes one record through the whole chain: register, local server, category manager, store, list,
// editor. The editor is the recording stub, so the test ends by reading the record that the
// double-click handed over.
TEST_F(ListActionsServerTest, ADownloadedChildOfTheTaxpayerOpensForBrowsingOnly) {
    const auto& who = testsupport::TViewFixture::Persons()[0];
    auto person = payeecore::TaxNsrManager()->GetNsrItemByNsrid(who.NSRID);
    ASSERT_TRUE(person);
    // Has to be in the register before the click, as the download takes what is there at that
    // moment.
    Register.AddCollected(CollectedChild(*person));

    TFrm_ZXFJKCList* view = Open(TZXFJKCKind::ZNJY);
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->btnDownLoad, Qt::LeftButton);
    ASSERT_EQ(Results.size(), 1u);
    EXPECT_EQ(Results[0].Title, "下载结果");
    EXPECT_EQ(Results[0].Text, "下载完成，共更新1条专项附加扣除信息。");
    EXPECT_TRUE(view->tmrInit->isActive());
    testenv::TDeductViewEnv::WaitLoaded(*view);

    int row = -1;
    const auto names = testenv::ColumnTexts(*view->Grid(), "XM");
    // The row is looked up by name, because its place in the reloaded list is not fixed by the
    // test.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == who.Name) row = int(i);
    ASSERT_GE(row, 0);
    Choose(*view, {row});
    const QModelIndex index = view->Grid()->Model().index(
        row, view->Grid()->Columns.IndexOfFieldName(QStringLiteral("XM")));
    // A real double-click at the middle of the cell, which is how a user opens a record.
    QTest::mouseDClick(Main(*view).viewport(), Qt::LeftButton, {},
                       Main(*view).visualRect(index).center());
    ASSERT_EQ(Env.Editors.size(), 1u);
    auto record = Env.Editors[0].Record;
    // Set on the record the editor receives, together with the "0" in CJLY below, which has to
    // arrive as the server sent it.
    EXPECT_EQ(record->GetSFZDLL(), 1);
    ASSERT_EQ(record->GetSBMXBs()->GetCount(), 1);
    EXPECT_EQ(record->GetSBMXBs()->GetSBMXB(0)->GetCJLY(), "0");
    EXPECT_EQ(record->GetSBMXBs()->GetSBMXB(0)->GetPropTextByName("ZNXM"), "小红");
}

// The download while the tax server stalls, driven as a clerk does: the progress window stays live
// (a click on the disabled download button starts nothing) and its "取消" ends the download while
// the server still holds its answer; nothing is stored and the view is usable again. The next
// download asks, shows its progress and tells what it took.
TEST_F(ListActionsServerTest, ACancelledDownloadStoresNothingAndTheNextOneRunsAsBefore) {
    // A real progress window replaces the scripted one, since this test has to press its cancel
    // button. The hint and the result window are the real ones too, and their texts land in the
    // scripted dialogs' log. The first download is cancelled while its answer is held, the second
    // runs to the end.
    auto progress = rtl::MakeRef<host::THostProgressView>();
    UI().SetProgressView(progress);
    // The question itself, every person taken as reported to the tax authority.
    ZXFJKCActionEnv().DownloadHint = [] {
        // Copies the real hint's settings and fixes only the submission state. This hook does not
        // write to Steps, which is why only "Ca" is expected there.
        viewlib::TDownloadHintEnv hint = viewlib::DownloadHintEnv();
        hint.SubmissionState = [] { return 0; };
        return viewlib::ShowXiaZZXFJKCHint(hint);
    };
    // With the real function back, the outcome appears as a message in the dialog log and Results
    // stays unused.
    ZXFJKCActionEnv().ShowResultInfo = Saved.ShowResultInfo;
    const auto& who = testsupport::TViewFixture::Persons()[0];
    auto person = payeecore::TaxNsrManager()->GetNsrItemByNsrid(who.NSRID);
    ASSERT_TRUE(person);
    Register.AddCollected(CollectedChild(*person));
    // The first download's answer is held for far longer than any cancel may take.
    Server.StallAnswers(taxsim::TRouteKey::ByAction(taxsim::TDeductionRegister::DownloadAction), 1,
                        std::chrono::seconds(30));

    TFrm_ZXFJKCList* view = Open(TZXFJKCKind::ZNJY);
    ASSERT_NE(view, nullptr);
    // Whether the person's stored record holds the downloaded child.
    auto stored = [&] {
        // Reads through the real manager and not the grid, so it sees what was stored even when
        // the list has not reloaded. No record counts as not stored.
        rtl::Ref<IUlv_ZXFJKC_SBZB> record;
        Manager->Real->LoadObject("2019", person.Get(), record, nullptr);
        if (!record) return false;
        auto rows = record->GetSBMXBs();
        for (int32_t i = 0; i < rows->GetCount(); ++i)
            if (rows->GetSBMXB(i)->GetPropTextByName("ZNXM") == "小红") return true;
        return false;
    };
    // The child must be absent at the start, or finding it later would prove nothing.
    ASSERT_FALSE(stored());
    // What the scripted dialogs were asked, in order, since the last look.
    auto asked = [&] {
        // Questions are marked "? " and everything else "! ". The log is cleared on each look, so
        // the next one shows only what came after.
        std::vector<std::string> seen;
        for (const auto& r : UI().Records())
            seen.push_back((r.What == Call::Confirm ? "? " : "! ") + r.Text);
        UI().Clear();
        return seen;
    };
    // Throws away what opening the view may have logged.
    asked();
    UI().QueueResult(svclib::mrYes);
    const std::string question = "是否确认要从税务局端下载更新专项附加扣除采集信息？信息下载存在"
                                 "一至三天的延迟，如下载不到请隔天重试。";

    // Looked at from the events the window's thread runs while the download waits.
    bool clicked = false, liveMeanwhile = false;
    // The click below returns only when the download has ended, so the test cannot act after it.
    // The timer fires from the events processed while the download waits and plays the user from
    // there.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QDialog* window = progress->Window();
        // Waits until the window can be seen and the server really holds the answer; cancelling
        // earlier would not test a stalled exchange. The flag is set before the clicks, because
        // they may process events and bring the timer back in here.
        if (clicked || !window || !window->isVisible() || Server.HeldAnswers() != 1) return;
        clicked = true;
        // The list's buttons are off meanwhile, and a click on the download button starts
        // nothing.
        liveMeanwhile = !view->btnDownLoad->isEnabled() && !view->btn_SB->isEnabled();
        // If this click did start something, a second question would show up in the log compared
        // below.
        QTest::mouseClick(view->btnDownLoad, Qt::LeftButton);
        testsupport::SaveScreenshot(*window, "deductview_download_progress.png");
        QPushButton* cancel = nullptr;
        for (auto* b : window->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("取消")) cancel = b;
        // Leaves only the lambda on failure, as a fatal assertion returns from the function it
        // stands in.
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    user.start(10);
    QTest::mouseClick(view->btnDownLoad, Qt::LeftButton);
    user.stop();
    // Without this, a download that ended before the timer could act would pass for a cancelled
    // one. The dialog log is printed to show what happened instead.
    ASSERT_TRUE(clicked) << ::testing::PrintToString(asked());
    EXPECT_TRUE(liveMeanwhile);
    // Ended while the server still held the answer.
    EXPECT_EQ(Server.HeldAnswers(), 1);
    // One question and one message: the click on the disabled button asked nothing, and the cancel
    // was told once.
    EXPECT_EQ(asked(), (std::vector<std::string>{"? " + question, "! 网络通信已取消。"}));
    EXPECT_EQ(Steps, std::vector<std::string>{"Ca"});
    EXPECT_FALSE(progress->GetVisible());
    // A cancelled download changes nothing, so no reload may be scheduled.
    EXPECT_FALSE(view->tmrInit->isActive());
    EXPECT_TRUE(view->btnDownLoad->isEnabled());
    EXPECT_FALSE(stored());

    // The next download: asked, its progress shown while it runs, its result told.
    Steps.clear();
    UI().QueueResult(svclib::mrYes);
    bool shown = false;
    QTimer watch;
    // Keeps the first sighting, since the window is hidden again by the time the click returns.
    QObject::connect(&watch, &QTimer::timeout, [&] { shown = shown || progress->GetVisible(); });
    watch.start(5);
    QTest::mouseClick(view->btnDownLoad, Qt::LeftButton);
    watch.stop();
    EXPECT_TRUE(shown);
    // The same question and then the count of 1: the cancelled run did not use up the record
    // waiting in the register.
    EXPECT_EQ(asked(), (std::vector<std::string>{
                           "? " + question, "! 下载完成，共更新1条专项附加扣除信息。"}));
    EXPECT_EQ(Steps, std::vector<std::string>{"Ca"});
    EXPECT_FALSE(progress->GetVisible());
    EXPECT_TRUE(view->tmrInit->isActive());
    testenv::TDeductViewEnv::WaitLoaded(*view);
    // The same look that was false twice above is now true, so the record came with this second
    // download.
    EXPECT_TRUE(stored());
    EXPECT_TRUE(view->btnDownLoad->isEnabled());
}

// Report and feedback through the window against the local tax server with the real services:
// the chosen row goes out and waits ("待反馈"), then its feedback accepts it ("报送成功").
TEST_F(ListActionsServerTest, AChosenRecordReportedThroughTheViewIsAcceptedByItsFeedback) {
    TFrm_ZXFJKCList* view = Open(TZXFJKCKind::JXJY);
    ASSERT_NE(view, nullptr);
    // Takes the recorder out again, since it would answer the report and the feedback itself and
    // nothing would reach the server.
    view->Ctrl.Manager = Manager->Real;
    // A record waiting to be sent, given a degree as its editor would.
    auto waiting = RowsIn(*view, {0});
    ASSERT_FALSE(waiting.empty());
    auto record = rtl::Query<IUlv_ZXFJKC_SBZB>(view->Grid()->Model().RowAt(waiting.front()));
    // The person's id is kept because a reload may move the row and replace its record; the row is
    // found again by it.
    const std::string nsrid = record->GetNSRID();
    // The call for a new degree row exists only on the education manager, so the general reference
    // is queried for that interface first.
    auto degree = rtl::Query<deductcore::IUlv_ZXFJKC_JXJYManager>(Manager->Real)->NewJXJYMXB(0);
    for (const auto& [name, text] :
         std::vector<std::pair<const char*, const char*>>{{"RXSJ", "2018-09-01"},
                                                          {"BYSJ", "2022-06-30"},
                                                          {"JYJD", "20"},
                                                          {"KCYXQQ", "2019-01-01"},
                                                          {"KCYXQZ", "2019-12-31"},
                                                          {"CJLY", "1"}})
        degree->SetPropTextByName(name, text);
    record->GetSBMXBs()->AddSBMXB(degree);
    std::string check = "1";
    // The changed record is stored before the list reloads, since the reload reads it from the
    // store.
    ASSERT_TRUE(Manager->Real->SaveObject(record.Get(), check, 1, 0))
        << Manager->Real->GetErrorInfo()->GetErrorMsg();
    // Searching again brings the saved record into the list, where it then has to appear exactly
    // once.
    QTest::mouseClick(view->btnSearch, Qt::LeftButton);
    testenv::TDeductViewEnv::WaitLoaded(*view);
    waiting.clear();
    for (int r = 0; r < view->Grid()->Model().rowCount(); ++r)
        if (rtl::Query<IUlv_ZXFJKC_SBZB>(view->Grid()->Model().RowAt(r))->GetNSRID() == nsrid)
            waiting.push_back(r);
    ASSERT_EQ(waiting.size(), 1u);
    // Looks through the current model on each call, so it gives the state as of the last reload;
    // "?" means the person is not in the list.
    auto stateOf = [&] {
        auto& model = view->Grid()->Model();
        for (int r = 0; r < model.rowCount(); ++r)
            if (auto record = rtl::Query<IUlv_ZXFJKC_SBZB>(model.RowAt(r));
                record && record->GetNSRID() == nsrid)
                return record->GetSBZTMC();
        return std::string("?");
    };
    Choose(*view, {waiting.front()});
    UI().QueueResult(svclib::mrYes);
    QTest::mouseClick(view->btn_SB, Qt::LeftButton);
    const auto windows = Asked(Call::ShowResultWindow);
    // A refused check would open the result window. Its text is printed then, as it says which
    // field was wrong.
    ASSERT_TRUE(windows.empty()) << windows.front().Text;
    EXPECT_EQ(Env.Messages().back(), "报送成功，请稍后获取反馈。");
    // The register counts what reached the server, so the success message is backed by a report
    // that really went out.
    EXPECT_EQ(Register.Reports(), 1);
    // The new state is seen in the list only after the reload that the report scheduled.
    testenv::TDeductViewEnv::WaitLoaded(*view);
    EXPECT_EQ(stateOf(), "待反馈");

    UI().QueueResult(svclib::mrYes);
    QTest::mouseClick(view->btn_HQFK, Qt::LeftButton);
    EXPECT_EQ(Env.Messages().back(), "获取反馈成功。");
    testenv::TDeductViewEnv::WaitLoaded(*view);
    // The register accepted the record, and the feedback brought that answer back into the stored
    // state.
    EXPECT_EQ(stateOf(), "报送成功");
}

// Names and numbers come from data and become part of a path. Slashes, backslashes and control
// characters each turn into "_": "../../etc" becomes ".._.._etc", with its dots kept. A part that
// is only ".." becomes a single "_".
TEST(ZXFJKCExportName, SeparatorsAndControlCharactersNeverLeaveTheFolder) {
    struct TCase {
        const char* Name;
        const char* Number;
        const char* File;
    } cases[] = {
        {"王芳", "110101199001011234", "【王芳】_【110101199001011234】的专项附加扣除信息.xls"},
        {"../../etc", "a/b\\c", "【.._.._etc】_【a_b_c】的专项附加扣除信息.xls"},
        {"..", "x\ny", "【_】_【x_y】的专项附加扣除信息.xls"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(deductcore::ExportFileName(c.Name, c.Number), c.File);
        // A slash anywhere in the result would make the name point into another folder.
        EXPECT_EQ(deductcore::ExportFileName(c.Name, c.Number).find('/'), std::string::npos);
    }
    // The chosen folder may end in a slash or not; the result has exactly one at the joint and one
    // at the end. Month and day are padded to two digits, so January 2 gives 20190102.
    EXPECT_EQ(TZXFJKCListActions::ExportFolder("/tmp/a/", QDate(2019, 1, 2)),
              "/tmp/a/专项附加扣除信息(导出)_20190102/");
    EXPECT_EQ(TZXFJKCListActions::ExportFolder("/tmp/a", QDate(2019, 12, 31)),
              "/tmp/a/专项附加扣除信息(导出)_20191231/");
}

}  // namespace
}  // namespace deductview
