// The editors' rules without their windows: the modes and titles, saving, the unsaved-changes
// question when stepping and closing, deleting and editing rows by their source and state, the
// children's column rules and the country choices.
#include <gtest/gtest.h>

#include "EditorTestEnv.h"
#include "deductview/editors/f_FrmZXFJKCZNJYEdit.h"
#include "deductview/editors/f_GJDQPublic.h"
#include "deductview/editors/f_ZXFJKCEditCtrl.h"
#include "rtl/DateTime.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/tests/QtTestApp.h"

namespace deductview {
namespace {

using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_SBZB;
using deductcore::IUlv_ZXFJKC_XLJYMXB;
using deductcore::IUlv_ZXFJKC_ZNJYMXB;
using testenv::TEditorEnv;

// The kind's text begins with a blank, which separates it from the mode or the year in the titles
// expected below.
const TEditorTexts Texts{" 继续教育支出信息", "继续教育支出信息保存失败", "Tfrm_ZXFJKCJXJYEdit",
                         true};

using testenv::D;

rtl::Ref<deductcore::IUlv_ZXFJKC_JXJYManager> JXJYManager() {
    return framework::AccessService<deductcore::IUlv_ZXFJKC_JXJYManager,
                                    framework::TAccessorKind::Guarded>("", "");
}

// A degree row that passes every check of the year.
rtl::Ref<IUlv_ZXFJKC_SBMXB> Degree(const char* source = "1") {
    // Argument 0 asks for a row that can be queried as a degree row; the setters below rely on
    // that.
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = JXJYManager()->NewJXJYMXB(0);
    auto degree = rtl::Query<IUlv_ZXFJKC_XLJYMXB>(row);
    degree->SetRXSJ(D(2023, 9, 1));
    degree->SetBYSJ(D(2026, 6, 30));
    degree->SetJYJD("20");
    row->SetCJLY(source);
    return row;
}

// The person's stored record of the year with the rows.
rtl::Ref<IUlv_ZXFJKC_SBZB> Stored(TEditorEnv& env, const char* nsrid,
                                  std::vector<rtl::Ref<IUlv_ZXFJKC_SBMXB>> rows) {
    // Builds, saves and reloads a record, so that a test starts from what the store holds and not
    // from the objects it has just filled in.
    auto manager = JXJYManager();
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = manager->NewSBZB();
    // Any result from 0 up is accepted here, because the person may have no record yet; after the
    // save the reload must give exactly 0.
    EXPECT_GE(manager->LoadObject(TEditorEnv::Year, env.Person(nsrid).Get(), record, nullptr), 0);
    for (auto& row : rows) {
        // The rows carry the person's id themselves, so it is set before they join the record.
        row->SetNSRID(nsrid);
        record->GetSBMXBs()->AddSBMXB(row);
    }
    std::string check = "1";
    EXPECT_TRUE(manager->SaveObject(record.Get(), check, 1, 0))
        << record->GetLastError()->GetErrorMsg() << manager->GetErrorInfo()->GetErrorMsg();
    rtl::Ref<IUlv_ZXFJKC_SBZB> loaded = manager->NewSBZB();
    EXPECT_EQ(manager->LoadObject(TEditorEnv::Year, env.Person(nsrid).Get(), loaded, nullptr), 0);
    return loaded;
}

// Gives the tests an environment, a controller opened on the education manager, and a scripted
// navigate callback. The callbacks capture the fixture, so a controller must not outlive it. Saved
// collects the mode passed after each save, which lets a test count the saves.
class EditorRulesTest : public ::testing::Test {
protected:
    TZXFJKCEditController Editor(IUlv_ZXFJKC_SBZB* record, const std::string& month = "202403") {
        TZXFJKCEditController c(Texts, rtl::Query<deductcore::IUlv_ZXFJKC_Manager>(JXJYManager()),
                                month);
        c.Open(nullptr, record, Navigate, [this](int mode) { Saved.push_back(mode); });
        return c;
    }
    // Stepping hands out the next record of this list.
    TNavigateEvent Navigate = [this](viewlib::TVSTGridViewer*, bool, rtl::Ref<IUlv_ZXFJKC_SBZB>& r,
                                     bool& atFirst, bool& atLast) {
        // Set Next before stepping. The flags describe a last row that is not the first, so after
        // a step the tests expect previous enabled and next disabled.
        r = Next;
        atFirst = false;
        atLast = true;
    };
    TEditorEnv Env;
    rtl::Ref<IUlv_ZXFJKC_SBZB> Next;
    std::vector<int> Saved;
};

TEST_F(EditorRulesTest, ModeByStateAndBrowseOnlyFlag) {
    // No record gives mode 0. States 0, 2, 3 and 4 give mode 1, while 1 and -1 give mode 2. The
    // browse-only flag turns state 0 into mode 2 as well.
    struct Case {
        bool Record;
        int32_t State, BrowseOnly;
        int Mode;
    } const cases[] = {{false, 0, 0, 0}, {true, 0, 0, 1}, {true, 2, 0, 1}, {true, 3, 0, 1},
                       {true, 1, 0, 2},  {true, -1, 0, 2}, {true, 0, 1, 2}, {true, 4, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.State) + "/" + std::to_string(c.BrowseOnly));
        rtl::Ref<IUlv_ZXFJKC_SBZB> record = JXJYManager()->NewSBZB();
        record->SetSBZT(c.State);
        record->SetSFZDLL(c.BrowseOnly);
        // The mode is checked twice, through the static rule and through an opened editor, so that
        // the two cannot drift apart.
        EXPECT_EQ(TZXFJKCEditController::ModeOf(c.Record ? record.Get() : nullptr), c.Mode);
        TZXFJKCEditController editor = Editor(c.Record ? record.Get() : nullptr);
        EXPECT_EQ(editor.Mode(), c.Mode);
        // Mode 2 is the one without input. Mode 0 is the one where a person can be searched for,
        // and it has no step buttons.
        EXPECT_EQ(editor.InputEnabled(), c.Mode != 2);
        EXPECT_EQ(editor.SearchesEnabled(), c.Mode == 0);
        EXPECT_EQ(editor.StepButtonsVisible(), c.Mode != 0);
    }
}

TEST(EditorStepStates, FollowTheFocusedRowsNeighbours) {
    // With no row focused (-1) or a position past the end (5 of 3), stepping forward is still
    // offered as long as there are rows. An empty list offers neither direction.
    const struct {
        int Focused, Rows;
        bool Prev, Next;
    } cases[] = {{0, 3, false, true}, {1, 3, true, true}, {2, 3, true, false},
                 {0, 1, false, false}, {-1, 3, false, true}, {-1, 0, false, false},
                 {5, 3, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Focused) + " of " + std::to_string(c.Rows));
        const auto states = TZXFJKCEditController::StepStates(c.Focused, c.Rows);
        EXPECT_EQ(states.Prev, c.Prev);
        EXPECT_EQ(states.Next, c.Next);
    }
}

TEST_F(EditorRulesTest, TitleByModeYearAndKind) {
    rtl::Ref<IUlv_ZXFJKC_SBZB> edit = JXJYManager()->NewSBZB();
    rtl::Ref<IUlv_ZXFJKC_SBZB> browse = JXJYManager()->NewSBZB();
    // State 1 puts the record into browsing, as in the mode table above.
    browse->SetSBZT(1);
    EXPECT_EQ(Editor(nullptr).Title().toStdString(), "新增 2024年 继续教育支出信息");
    EXPECT_EQ(Editor(edit.Get()).Title().toStdString(), "编辑 2024年 继续教育支出信息");
    EXPECT_EQ(Editor(browse.Get()).Title().toStdString(), "浏览 2024年 继续教育支出信息");
    // An empty income month drops the year from the title.
    EXPECT_EQ(Editor(nullptr, "").Title().toStdString(), "新增 继续教育支出信息");
}

TEST_F(EditorRulesTest, NewRecordNeedsAPersonToAddOrSaveAndThenSaves) {
    TZXFJKCEditController editor = Editor(nullptr);
    // Both calls are refused while no person is chosen, each with its own message, and the
    // messages must come in this order.
    EXPECT_FALSE(editor.AddRow(Degree()));
    EXPECT_FALSE(editor.DoSave());
    EXPECT_EQ(Env.Messages(), (std::vector<std::string>{"纳税人信息不完整，不能增加明细",
                                                        "纳税人信息不完整，不能保存！"}));
    ASSERT_TRUE(editor.ChoosePerson(Env.Person("P1").Get()));
    EXPECT_EQ(editor.Working()->GetXM(), "张三");
    // The row is handed in with source "0" on purpose: the editor must overwrite it with "1" and
    // fill in the chosen person's id.
    ASSERT_TRUE(editor.AddRow(Degree("0")));
    EXPECT_EQ(editor.Working()->GetSBMXBs()->GetSBMXB(0)->GetCJLY(), "1") << "added by the agent";
    EXPECT_EQ(editor.Working()->GetSBMXBs()->GetSBMXB(0)->GetNSRID(), "P1");
    // Drops the two refusals, so the next check sees the save's message alone.
    Env.UI().Clear();
    EXPECT_TRUE(editor.DoSave());
    EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"});
    // The callback gets the mode the editor had for this save, 0 for a new record.
    EXPECT_EQ(Saved, std::vector<int>{0});
    EXPECT_FALSE(editor.Modified);
    // Counts in the database, which shows that the row was stored and not just kept in memory.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_XLJYMXB WHERE NSRID = 'P1'"), 1);
}

TEST_F(EditorRulesTest, EditWithoutChangeSaysSoWithoutChecking) {
    // A record without rows would fail its check: the check must not run.
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = JXJYManager()->NewSBZB();
    // Loads the person into the record without adding rows, and the editor then opens it in edit
    // mode with nothing changed.
    ASSERT_GE(JXJYManager()->LoadObject("2024", Env.Person("P1").Get(), record, nullptr), 0);
    TZXFJKCEditController editor = Editor(record.Get());
    EXPECT_FALSE(editor.DoSave());
    EXPECT_EQ(Env.Messages(), std::vector<std::string>{"未修改，无需保存。"});
    EXPECT_TRUE(Saved.empty());
}

TEST_F(EditorRulesTest, RecordCheckRefusalStopsTheSave) {
    // One degree row is stored and valid, so the refusal below can come just from the second one.
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = Stored(Env, "P1", {Degree()});
    TZXFJKCEditController editor = Editor(record.Get());
    // A second degree row of the year is refused by the record's check.
    ASSERT_TRUE(editor.AddRow(Degree()));
    Env.UI().Clear();
    EXPECT_FALSE(editor.DoSave());
    EXPECT_EQ(Env.Messages(),
              std::vector<std::string>{"同一年度只能填写一条学历(学位)继续教育信息。"});
    EXPECT_TRUE(editor.Modified) << "the changes stay for the user to mend";
    // The store still holds the one row from the setup: the refused save wrote nothing.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_XLJYMXB WHERE NSRID = 'P1'"), 1);
}

TEST_F(EditorRulesTest, RecordCheckQuestionDeclinedOrAccepted) {
    // An elderly-support record without co-supporters asks before it is saved.
    auto elders = framework::AccessService<deductcore::IUlv_ZXFJKC_SYLRManager,
                                           framework::TAccessorKind::Guarded>("", "");
    const char* question = "未填写共同赡养人信息，是否继续？";
    struct Case {
        int Answer;
        bool Saved;
    } const cases[] = {{svclib::mrNo, false}, {svclib::mrYes, true}};
    // The declined case runs first and must store nothing, and the accepted one then saves a new
    // record. That is why the count after the loop is 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        Env.UI().Clear();
        Saved.clear();
        // Built by hand because the fixture's Editor opens the education manager, while this
        // question comes from the elderly-support record.
        TZXFJKCEditController editor(Texts, rtl::Query<deductcore::IUlv_ZXFJKC_Manager>(elders),
                                     "202403");
        editor.Open(nullptr, nullptr, Navigate, [this](int mode) { Saved.push_back(mode); });
        ASSERT_TRUE(editor.ChoosePerson(Env.Person("P1").Get()));
        auto record = rtl::Query<deductcore::IUlv_ZXFJKC_SYLRZB>(editor.Working());
        ASSERT_TRUE(record);
        // The record and its row are filled far enough that the check has nothing to say but the
        // question; a missing value could bring up another message and fail the comparison below.
        record->SetDSZN("20");
        record->SetFTFS("1");
        record->SetBNDYKCJE(rtl::Currency::FromInt(1000));
        rtl::Ref<IUlv_ZXFJKC_SBMXB> row = elders->NewSBMXB();
        auto parent = rtl::Query<deductcore::IUlv_ZXFJKC_SYLRMXB>(row);
        parent->SetXM("张父");
        parent->SetZZLX("201");
        parent->SetZZHM("110101195503010025");
        parent->SetGJDQ("156");
        parent->SetYNSRGX("5");
        // The birth date agrees with the digits 19550301 inside the document number above; change
        // the two together.
        parent->SetCSRQ(D(1955, 3, 1));
        ASSERT_TRUE(editor.AddRow(row));
        // The answer has to be queued before the save, which asks the question while it runs.
        Env.UI().QueueResult(c.Answer);
        EXPECT_EQ(editor.DoSave(), c.Saved);
        std::vector<std::string> said{question};
        if (c.Saved) said.push_back("保存成功！");
        EXPECT_EQ(Env.Messages(), said);
        EXPECT_EQ(Saved.size(), c.Saved ? 1u : 0u);
    }
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_SYLRZB WHERE NSRID = 'P1'"), 1);
}

TEST_F(EditorRulesTest, UnsavedChangesAnsweredWhenSteppingAndClosing) {
    // Answers 1, 2 and 3 stand for save, do not save and cancel, in the order of the button texts
    // checked below. Answer 0 means that no question is expected, so none is queued.
    struct Case {
        const char* Name;
        bool Change;
        bool Valid;  // the change passes the record check
        int Answer;
        bool Goes;   // stepped on / closed
        int Saves;
    } const cases[] = {
        {"unchanged asks nothing", false, true, 0, true, 0},
        {"save and go", true, true, 1, true, 1},
        {"a failing save keeps the dialog", true, false, 1, false, 0},
        {"go without saving", true, true, 2, true, 0},
        {"cancel stays", true, true, 3, false, 0},
    };
    // The cases share this record, and each changing case sets the same date, 2027-06-30. That
    // counts as a change each time just as long as editing leaves this record itself untouched.
    rtl::Ref<IUlv_ZXFJKC_SBZB> first = Stored(Env, "P1", {Degree()});
    Next = Stored(Env, "P2", {Degree()});
    // Stepping and closing must treat unsaved changes alike, so the whole table runs once for
    // each.
    for (bool stepping : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (stepping ? " (stepping)" : " (closing)"));
            Env.UI().Clear();
            Saved.clear();
            TZXFJKCEditController editor = Editor(first.Get());
            if (c.Change) {
                IUlv_ZXFJKC_SBMXB* row = editor.Working()->GetSBMXBs()->GetSBMXB(0).Get();
                // The edit goes through a spare row: the callback writes the new value into the
                // copy and names the property, and the editor decides whether the real row takes
                // it.
                ASSERT_TRUE(editor.EndCellEdit(row, JXJYManager()->NewJXJYMXB(0),
                                               [](IUlv_ZXFJKC_SBMXB& copy, std::string& prop) {
                                                   prop = "BYSJ";
                                                   return TZXFJKCEditController::SetDatePropValue(
                                                       copy, "BYSJ", "2027-06-30");
                                               }));
                // A second degree row makes the record check fail. It goes straight into the list,
                // since the cell edit above has already marked the record changed.
                if (!c.Valid) editor.Working()->GetSBMXBs()->AddSBMXB(Degree());
            }
            if (c.Answer) Env.UI().QueueResult(c.Answer);
            const bool went = stepping ? editor.Step(true) : editor.CloseQuery();
            EXPECT_EQ(went, c.Goes);
            EXPECT_EQ(static_cast<int>(Saved.size()), c.Saves);
            bool asked = false;
            // Searches the recorded calls for the three-way question, because a save adds messages
            // of its own to the same list.
            for (const auto& r : Env.UI().Records())
                if (r.What == svclib::TScriptedUIService::Call::AskThree) {
                    asked = true;
                    EXPECT_EQ(r.Text, "您的数据尚未保存,是否保存?");
                    EXPECT_EQ(r.Caption, "提示消息");
                    EXPECT_EQ(r.Filter, "保存;不保存;取消");
                }
            EXPECT_EQ(asked, c.Answer != 0);
            // After a step the editor holds the record from Next, with the step flags from the
            // navigate callback and no pending changes, even when the old changes were dropped.
            if (stepping && c.Goes) {
                EXPECT_EQ(editor.Working()->GetNSRID(), "P2");
                EXPECT_FALSE(editor.NextEnabled);
                EXPECT_TRUE(editor.PrevEnabled);
                EXPECT_FALSE(editor.AnyModified());
            }
        }
    }
}

TEST_F(EditorRulesTest, RowsBySourceAndStateForEditingAndDeleting) {
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = JXJYManager()->NewSBZB();
    ASSERT_GE(JXJYManager()->LoadObject("2024", Env.Person("P1").Get(), record, nullptr), 0);
    auto rows = record->GetSBMXBs();
    // The four rows cover sources "0", "2" and "1", with the last one also marked as reported, so
    // its index 3 is used below.
    for (const char* source : {"0", "2", "1", "1"}) rows->AddSBMXB(Degree(source));
    rows->GetSBMXB(3)->SetSBZT(deductcore::SBZTReported);
    TZXFJKCEditController editor = Editor(record.Get());
    // Fetched again because the editor's working record is the one the following calls act on.
    rows = editor.Working()->GetSBMXBs();
    // The references are taken before any deletion: removing a row shifts the indexes of those
    // after it, and the references keep pointing at the same rows.
    rtl::Ref<IUlv_ZXFJKC_SBMXB> taxpayer = rows->GetSBMXB(0), other = rows->GetSBMXB(1),
                                reported = rows->GetSBMXB(3);

    EXPECT_FALSE(editor.RowEditable(taxpayer.Get()));
    EXPECT_FALSE(editor.RowEditable(other.Get()));
    // Being reported does not lock a row with source "1"; the source decides here.
    EXPECT_TRUE(editor.RowEditable(reported.Get()));

    EXPECT_FALSE(editor.DeleteRow(nullptr));
    EXPECT_FALSE(editor.DeleteRow(taxpayer.Get()));
    EXPECT_EQ(Env.Messages(),
              (std::vector<std::string>{"请先选择要删除的记录！",
                                        "该信息由纳税人自行采集，请通知纳税人先自行修改或删除，"
                                        "成功后再通过【下载更新】按钮更新。"}));
    EXPECT_FALSE(editor.Modified);
    // A row of source "2" cannot be edited but can be deleted, and without a question. It really
    // leaves the list, so the count goes from 4 to 3.
    EXPECT_TRUE(editor.DeleteRow(other.Get()));
    EXPECT_EQ(rows->GetCount(), 3);

    // A reported row: declined keeps it as it was, confirmed marks it deleted.
    Env.UI().Clear();
    Env.UI().QueueResult(svclib::mrNo);
    EXPECT_FALSE(editor.DeleteRow(reported.Get()));
    EXPECT_EQ(reported->GetBGLX(), 0);
    Env.UI().QueueResult(svclib::mrYes);
    EXPECT_TRUE(editor.DeleteRow(reported.Get()));
    // The same text appears twice, once for the declined and once for the confirmed deletion.
    EXPECT_EQ(Env.Messages(), (std::vector<std::string>(
                                  2, "该信息已报送成功，删除后需要重新报送方能真正删除。")));
    // The reported row is marked and not removed, so the count stays at 3.
    EXPECT_EQ(rows->GetCount(), 3);
    EXPECT_EQ(reported->GetBGLX(), deductcore::BGLXDeleted);

    // Edited again: the deletion is undone with the message.
    Env.UI().Clear();
    EXPECT_TRUE(editor.EndCellEdit(reported.Get(), JXJYManager()->NewJXJYMXB(0),
                                   [](IUlv_ZXFJKC_SBMXB& copy, std::string& prop) {
                                       prop = "BYSJ";
                                       return TZXFJKCEditController::SetDatePropValue(
                                           copy, "BYSJ", "2027-06-30");
                                   }));
    EXPECT_EQ(Env.Messages(),
              std::vector<std::string>{"本次修改了已删除的记录，保存后将自动撤销该记录的删除操作，"
                                       "如确需删除，请重新进行删除操作。"});
    // The edit replaces the deleted mark with the modified one, so the row is no longer due for
    // deletion.
    EXPECT_EQ(reported->GetBGLX(), deductcore::BGLXModified);
    EXPECT_EQ(TZXFJKCEditController::DateText(rtl::Query<IUlv_ZXFJKC_XLJYMXB>(reported)->GetBYSJ())
                  .toStdString(),
              "2027-06-30");
}

TEST_F(EditorRulesTest, CellEditRefusedByTheRowKeepsTheRow) {
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = Stored(Env, "P1", {Degree()});
    TZXFJKCEditController editor = Editor(record.Get());
    IUlv_ZXFJKC_SBMXB* row = editor.Working()->GetSBMXBs()->GetSBMXB(0).Get();
    // The cases run on one row and build on each other: the first three must leave 2026-06-30 in
    // place, so the case that changes it has to stay last.
    struct Case {
        const char* Text;
        bool Changed;
        const char* Shown;
    } const cases[] = {
        {"2026-06-30", false, "2026-06-30"},  // the same date is no change
        {"2022-01-01", false, "2026-06-30"},  // before the start: refused by the row
        {"", false, "2026-06-30"},             // emptied: refused, graduation may not be empty
        {"2028-01-31", true, "2028-01-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Env.UI().Clear();
        // A new spare row is passed for each attempt, so a refused value cannot carry over into
        // the next case.
        const bool changed = editor.EndCellEdit(
            row, JXJYManager()->NewJXJYMXB(0), [&](IUlv_ZXFJKC_SBMXB& copy, std::string& prop) {
                prop = "BYSJ";
                return TZXFJKCEditController::SetDatePropValue(copy, "BYSJ", c.Text);
            });
        EXPECT_EQ(changed, c.Changed);
        EXPECT_EQ(TZXFJKCEditController::DateText(rtl::Query<IUlv_ZXFJKC_XLJYMXB>(row)->GetBYSJ())
                      .toStdString(),
                  c.Shown);
        // Both refusals must give exactly one message. Entering the same date is left out, as it
        // is no refusal.
        if (!c.Changed && std::string(c.Text) != "2026-06-30") {
            EXPECT_EQ(Env.Messages().size(), 1u) << "the row's reason is shown";
        }
    }
}

// --- the children's grid columns

struct TChildCase {
    // One grid cell edit: Before prepares the row and may be empty, Changed is what Apply must
    // return, and Expect inspects the row whether or not it changed.
    const char* Name;
    std::function<void(IUlv_ZXFJKC_ZNJYMXB&)> Before;
    int Column;
    const char* Value;
    bool Changed;
    std::function<void(IUlv_ZXFJKC_ZNJYMXB&)> Expect;
};

TEST_F(EditorRulesTest, ChildColumnRules) {
    auto children = framework::AccessService<deductcore::IUlv_ZXFJKC_ZNJYManager,
                                             framework::TAccessorKind::Guarded>("", "");
    const auto date = [](rtl::TDateTime d) { return TZXFJKCEditController::DateText(d).toStdString(); };
    // The start cases show how the validity date follows: 2018-06-15 is raised to 2019-01-01,
    // while 2019-09-15 becomes the first of its month, 2019-09-01. The date helper is captured by
    // reference and outlives the table.
    const TChildCase cases[] = {
        {"resident id: China, no nationality editor", {}, 3, "201", true,
         [](IUlv_ZXFJKC_ZNJYMXB& r) {
             EXPECT_EQ(r.GetZNGJDQ(), "156");
             EXPECT_FALSE(TZNJYCellRules::HasNationalityEditor(r.GetZNZZLX()));
         }},
        {"Taiwan permit: Taiwan", {}, 3, "213", true,
         [](IUlv_ZXFJKC_ZNJYMXB& r) {
             EXPECT_EQ(r.GetZNGJDQ(), "158");
             EXPECT_FALSE(TZNJYCellRules::HasNationalityEditor(r.GetZNZZLX()));
         }},
        {"foreign passport: nationality emptied and editable",
         [](IUlv_ZXFJKC_ZNJYMXB& r) { r.SetZNGJDQ("156"); }, 3, "208", true,
         [](IUlv_ZXFJKC_ZNJYMXB& r) {
             // The 156 set beforehand must be gone: a nationality left over from another document
             // kind may not survive the switch to 208.
             EXPECT_EQ(r.GetZNGJDQ(), "");
             EXPECT_TRUE(TZNJYCellRules::HasNationalityEditor(r.GetZNZZLX()));
         }},
        {"to pre-school: school in China, no start editor", {}, 7, "10", true,
         [](IUlv_ZXFJKC_ZNJYMXB& r) {
             EXPECT_EQ(r.GetJDGJDQ(), "156");
             EXPECT_FALSE(TZNJYCellRules::HasStartEditor(r.GetSJYJD()));
         }},
        {"away from pre-school: start emptied, validity from the income month",
         [](IUlv_ZXFJKC_ZNJYMXB& r) {
             // A start date is given along with stage 10, so the case can show that leaving that
             // stage empties it.
             r.SetSJYJD("10");
             r.SetSJYRQQ(D(2020, 9, 1));
         },
         7, "20", true,
         [&](IUlv_ZXFJKC_ZNJYMXB& r) {
             EXPECT_EQ(r.GetSJYRQQ(), rtl::MinDateTime);
             // The income month 202403 passed to AfterVerify gives the first day of March 2024.
             EXPECT_EQ(date(r.GetKCYXQQ()), "2024-03-01");
             EXPECT_TRUE(TZNJYCellRules::HasStartEditor(r.GetSJYJD()));
         }},
        {"start before 2019", {}, 8, "2018-06-15", true,
         [&](IUlv_ZXFJKC_ZNJYMXB& r) { EXPECT_EQ(date(r.GetKCYXQQ()), "2019-01-01"); }},
        {"start in 2019", {}, 8, "2019-09-15", true,
         [&](IUlv_ZXFJKC_ZNJYMXB& r) { EXPECT_EQ(date(r.GetKCYXQQ()), "2019-09-01"); }},
        {"start emptied", [](IUlv_ZXFJKC_ZNJYMXB& r) { r.SetSJYRQQ(D(2021, 9, 1)); }, 8, "", true,
         [&](IUlv_ZXFJKC_ZNJYMXB& r) {
             // An emptied start is stored as MinDateTime, and the validity then falls back to
             // 2019-01-01, as it does for a start before 2019.
             EXPECT_EQ(r.GetSJYRQQ(), rtl::MinDateTime);
             EXPECT_EQ(date(r.GetKCYXQQ()), "2019-01-01");
         }},
        {"empty name keeps the old one", [](IUlv_ZXFJKC_ZNJYMXB& r) { r.SetZNXM("小明"); }, 1, "",
         false, [](IUlv_ZXFJKC_ZNJYMXB& r) { EXPECT_EQ(r.GetZNXM(), "小明"); }},
        {"empty share keeps the old one", [](IUlv_ZXFJKC_ZNJYMXB& r) { r.SetFPBL(100); }, 13, "",
         false, [](IUlv_ZXFJKC_ZNJYMXB& r) { EXPECT_EQ(r.GetFPBL(), 100); }},
        {"the same share is no change", [](IUlv_ZXFJKC_ZNJYMXB& r) { r.SetFPBL(100); }, 13, "100",
         false, [](IUlv_ZXFJKC_ZNJYMXB& r) { EXPECT_EQ(r.GetFPBL(), 100); }},
        {"half share", [](IUlv_ZXFJKC_ZNJYMXB& r) { r.SetFPBL(100); }, 13, "50", true,
         [](IUlv_ZXFJKC_ZNJYMXB& r) { EXPECT_EQ(r.GetFPBL(), 50); }},
    };
    for (const TChildCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh row for each case keeps one case's values out of the next.
        auto row = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(children->NewSBMXB());
        ASSERT_TRUE(row);
        if (c.Before) c.Before(*row);
        // Read before Apply, which may overwrite the stage; AfterVerify needs the old one to tell
        // where the row came from.
        const std::string oldStage = row->GetSJYJD();
        std::string prop;
        EXPECT_EQ(TZNJYCellRules::Apply(c.Column, QString::fromUtf8(c.Value), *row, prop),
                  c.Changed);
        // The follow-up changes are applied just for an accepted value, so in the unchanged cases
        // Expect sees the row as Apply left it.
        if (c.Changed) TZNJYCellRules::AfterVerify(c.Column, oldStage, *row, "202403");
        c.Expect(*row);
    }
    EXPECT_EQ(TZNJYCellRules::ShareText(0).toStdString(), "0");
}

// --- the country choices

std::vector<std::string> Choices(const viewlib::TIntelligentSearch& search) {
    // Keeps the order of the choices, so the comparisons below check their order as well as their
    // content.
    std::vector<std::string> names;
    for (int i = 0; i < search.Choices().Count(); ++i)
        names.push_back(search.Choices().Text(i).toStdString());
    return names;
}

TEST_F(EditorRulesTest, CountryChoicesByDocumentKind) {
    auto zzlx = viewlib::GetZZLXCodeDict();
    const auto name = [&](const char* code) { return QString::fromStdString(zzlx->GetNameByCode(code)); };
    // The full list in the order expected from the search. The restricted kinds offer parts of it;
    // 201 and an empty kind offer the whole.
    const std::vector<std::string> all{"中国", "中国香港", "中国澳门", "中国台湾", "美国", "日本"};
    struct Case {
        QString Kind;
        std::vector<std::string> Offered;
    } const cases[] = {
        {name("210"), {"中国香港", "中国澳门"}},
        {name("237"), {"中国香港", "中国澳门"}},
        {name("208"), {"美国", "日本"}},
        {name("233"), {"美国", "日本"}},
        {name("201"), all},
        {QString(), all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind.toStdString());
        ASSERT_FALSE(c.Offered.empty());
        viewlib::TIntelligentSearch search;
        // The search starts disabled and with a stale entry, so the checks can show that the fill
        // replaces old choices and, for a named kind, enables the control.
        search.setEnabled(false);
        search.AddItem(QStringLiteral("旧的"));
        // The call returns a function that fills the search it is given; it is run at once here.
        GetGJDQMgr().DoInitIntelligentSearch(c.Kind, QStringLiteral("中国"))(&search);
        EXPECT_EQ(Choices(search), c.Offered);
        EXPECT_EQ(search.DefaultText.toStdString(), "请输入国籍或地区");
        EXPECT_EQ(search.Text().toStdString(), "中国") << "the cell's nationality stays shown";
        // For an empty kind the enabled state is left unchecked.
        if (!c.Kind.isEmpty()) {
            EXPECT_TRUE(search.isEnabled());
        }
    }
    // The kind name went with its fill: the next fill without one offers everything.
    viewlib::TIntelligentSearch search;
    // Uses the same manager as the loop, so a kind remembered from an earlier fill would show up
    // here as a shortened list.
    GetGJDQMgr().DoInitIntelligentSearch({}, {})(&search);
    EXPECT_EQ(Choices(search), all);
}

TEST_F(EditorRulesTest, CountryCodeOfTheChosenText) {
    // A name missing from the choices above, such as 美利坚合众国, can still give a code. An unknown
    // name, a bare code like 156 and an empty text all give an empty one.
    struct Case {
        const char* Text;
        const char* Code;
    } const cases[] = {{"中国香港", "344"}, {"美利坚合众国", "840"}, {"日本", "392"},
                       {"火星", ""},         {"156", ""},           {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        viewlib::TIntelligentSearch search;
        search.SetText(QString::fromUtf8(c.Text));
        EXPECT_EQ(GetGJDQMgr().GetGJDQCodeOf(&search), c.Code);
    }
    // A widget that is not a search, and a null pointer, must give an empty code instead of
    // failing.
    QWidget other;
    EXPECT_EQ(GetGJDQMgr().GetGJDQCodeOf(&other), "");
    EXPECT_EQ(GetGJDQMgr().GetGJDQCodeOf(nullptr), "");
}

}  // namespace
}  // namespace deductview
