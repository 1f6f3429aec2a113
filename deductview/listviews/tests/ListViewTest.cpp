// The six list views driven as a user does, over the view fixture and the real managers: the
// load with its error list, the search, sorting, delete, the editors and the operation cell.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <set>

#include "DeductViewEnv.h"
#include "deductview/listviews/f_FrmZXFJKCErrorList.h"
#include "viewlib/grid/GridFrame.h"

namespace deductview {
namespace {

using testenv::ColumnTexts;
using testsupport::TViewFixture;

class ListViewTest : public ::testing::Test {
protected:
    QTreeView& Main(TFrm_ZXFJKCList& view) { return *view.Grid()->Frame().Main(); }
    // The centre of a cell of the row, in the main tree's viewport.
    QPoint CellCentre(TFrm_ZXFJKCList& view, int row, const char* prop = "XM") {
        auto& grid = *view.Grid();
        const int column = grid.Columns.IndexOfFieldName(QString::fromLatin1(prop));
        const QModelIndex index = grid.Model().index(row, column);
        Main(view).scrollTo(index);
        return Main(view).visualRect(index).center();
    }
    void ClickRow(TFrm_ZXFJKCList& view, int row, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(Main(view).viewport(), Qt::LeftButton, mods, CellCentre(view, row));
    }
    // On a row already chosen: the grid takes a double click whose press changes the choice
    // as a click only.
    void DoubleClickRow(TFrm_ZXFJKCList& view, int row, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseDClick(Main(view).viewport(), Qt::LeftButton, mods, CellCentre(view, row));
    }
    // The row showing the person, -1 when none does.
    int RowOf(TFrm_ZXFJKCList& view, const std::string& name) {
        const auto names = ColumnTexts(*view.Grid(), "XM");
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : int(it - names.begin());
    }
    void Search(TFrm_ZXFJKCList& view) {
        QTest::mouseClick(view.btnSearch, Qt::LeftButton);
        QApplication::processEvents();
    }
    int Rows(TFrm_ZXFJKCList& view) { return view.Grid()->Model().rowCount(); }
    // Chinese text arrives as an input method's commit.
    static void Type(QWidget* edit, const std::string& text) {
        edit->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromStdString(text));
        QApplication::sendEvent(edit, &commit);
    }
    const std::string& Name(size_t i) { return TViewFixture::Persons()[i].Name; }

    testenv::TDeductViewEnv Env;
};

TEST_F(ListViewTest, EveryKindListsItsYearSearchesAndShowsTheLeaversOnce) {
    std::vector<std::string> leavers;
    Env.Dialogs.OnShow = [&](QDialog& dialog) {
        auto& list = static_cast<TFrm_ZXFJKCErrorList&>(dialog);
        list.show();
        QApplication::processEvents();
        leavers = ColumnTexts(*list.Grid(), "XM");
        list.hide();
    };
    for (const TZXFJKCKindInfo& info : KindTable()) {
        SCOPED_TRACE(info.ClassName);
        Env.Dialogs.Shown.clear();
        leavers.clear();
        TFrm_ZXFJKCList* view = Env.Show(info.Kind);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->windowTitle().toStdString(), info.Caption);
        // The page says which kind it lists: a page in the host shows no window title.
        ASSERT_NE(view->lblCaption, nullptr);
        EXPECT_TRUE(view->lblCaption->isVisible());
        EXPECT_EQ(view->lblCaption->text().toStdString(), info.Caption);
        EXPECT_EQ(view->lbl_NY->text(), QStringLiteral("扣除年度：2019"));
        auto& grid = *view->Grid();
        // The nineteen persons in normal state; the leaver once, in the error list.
        EXPECT_EQ(Rows(*view), 19);
        EXPECT_EQ(RowOf(*view, Name(19)), -1);
        EXPECT_EQ(Env.Dialogs.Shown, std::vector<std::string>{"TFrm_ZXFJKCErrorList"});
        EXPECT_EQ(leavers, std::vector<std::string>{Name(19)});
        const int gh = grid.Columns.IndexOfFieldName("GH"), xm = grid.Columns.IndexOfFieldName("XM");
        ASSERT_GE(gh, 0);
        EXPECT_EQ(grid.SummaryValues().at(gh), QStringLiteral("合计"));
        EXPECT_EQ(grid.SummaryValues().at(xm), QStringLiteral("记录数：19"));
        EXPECT_EQ(grid.Columns.GetColumn(grid.Columns.Count() - 1)->Caption, QStringLiteral("操作"));
        const int row = RowOf(*view, Name(2));
        ASSERT_GE(row, 0);
        EXPECT_EQ(ColumnTexts(grid, "SBZTMC").at(row), "报送成功");
        EXPECT_EQ(ColumnTexts(grid, "ZZHM").at(row), TViewFixture::Persons()[2].Id);
        EXPECT_EQ(ColumnTexts(grid, "ZZLX").at(row), "居民身份证");
        EXPECT_EQ(ColumnTexts(grid, "GXSJ").at(row), "2019/03/03 09:30");

        // By name, by number, by work number, then by state.
        Type(view->edtEdtXM, Name(1));
        Search(*view);
        EXPECT_EQ(ColumnTexts(grid, "XM"), std::vector<std::string>{Name(1)});
        view->edtEdtXM->clear();
        QTest::keyClicks(view->edtEdtZZHM, QString::fromStdString(TViewFixture::Persons()[6].Id));
        Search(*view);
        EXPECT_EQ(ColumnTexts(grid, "XM"), std::vector<std::string>{Name(6)});
        // "重置" empties the search but the list stays until the next search.
        QTest::mouseClick(view->chkWBS, Qt::LeftButton);
        QTest::mouseClick(view->btnClear, Qt::LeftButton);
        QTest::qWait(30);
        EXPECT_TRUE(view->edtEdtZZHM->text().isEmpty());
        EXPECT_TRUE(view->chkWBS->isChecked());
        EXPECT_EQ(Rows(*view), 1);
        QTest::keyClicks(view->edtEdtGH, QStringLiteral("E5"));
        Search(*view);
        EXPECT_EQ(ColumnTexts(grid, "XM"), std::vector<std::string>{Name(4)});
        view->edtEdtGH->clear();
        QTest::mouseClick(view->chkWBS, Qt::LeftButton);
        QTest::mouseClick(view->chkBSCLZ, Qt::LeftButton);
        Search(*view);
        std::set<std::string> states;
        for (const auto& s : ColumnTexts(grid, "SBZTMC")) states.insert(s);
        EXPECT_EQ(Rows(*view), 9);
        EXPECT_EQ(states, (std::set<std::string>{"报送成功", "报送失败"}));
        QTest::mouseClick(view->btnQBX, Qt::LeftButton);
        Search(*view);
        EXPECT_EQ(Rows(*view), 0);
        QTest::mouseClick(view->btnQX, Qt::LeftButton);
        Search(*view);
        EXPECT_EQ(Rows(*view), 19);
        // Later loads show the error list no more.
        EXPECT_EQ(Env.Dialogs.Shown.size(), 1u);
        delete view;
    }
    EXPECT_TRUE(Env.Messages().empty());
}

// The host gives a page about 1150 pixels on a 1366 screen: the page's tip wraps inside it
// rather than widening the page past it.
TEST_F(ListViewTest, ThePageFitsTheHostsWidthWithItsTipWhole) {
    constexpr int PageWidth = 1150;
    TFrm_ZXFJKCList* view = Env.Show(KindTable().front().Kind);
    ASSERT_NE(view, nullptr);
    EXPECT_LE(view->minimumSizeHint().width(), PageWidth);
    view->resize(PageWidth, 620);
    QApplication::processEvents();
    QLabel& tip = *view->lblWXTS;
    EXPECT_LE(tip.heightForWidth(tip.width()), tip.height());
}

TEST_F(ListViewTest, AHeaderClickSortsWorkNumbersByTheirDigits) {
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::ZNJY);
    ASSERT_NE(view, nullptr);
    auto& grid = *view->Grid();
    const int gh = grid.Columns.IndexOfFieldName("GH");
    QHeaderView* header = Main(*view).header();
    const QPoint at(header->sectionViewportPosition(gh) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    std::vector<std::string> expected;
    for (int i = 1; i <= 19; ++i) expected.push_back("E" + std::to_string(i));
    EXPECT_EQ(ColumnTexts(grid, "GH"), expected);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(ColumnTexts(grid, "GH"), expected);
}

TEST_F(ListViewTest, DeleteRemovesTheChosenRecordButNoneAwaitingFeedback) {
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::JXJY);
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->btn_Delete, Qt::LeftButton);
    EXPECT_EQ(Env.Messages().back(), "请先选择待删除数据！");

    // 王芳 awaits feedback: nothing is deleted, also not the other row chosen with her.
    ClickRow(*view, RowOf(*view, Name(0)));
    ClickRow(*view, RowOf(*view, Name(1)), Qt::ControlModifier);
    QTest::mouseClick(view->btn_Delete, Qt::LeftButton);
    EXPECT_EQ(Env.Messages().back(), "待反馈的记录不允许删除，请先【获取反馈】或重新选择。");
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_JXJYZB"), 20);

    // Declined, then confirmed.
    ClickRow(*view, RowOf(*view, Name(0)));
    QTest::mouseClick(view->btn_Delete, Qt::LeftButton);
    ASSERT_EQ(Env.Env.UI().Records().back().Text, "确认删除这【1】条数据？");
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_JXJYZB"), 20);
    Env.Env.UI().QueueResult(svclib::mrYes);
    QTest::mouseClick(view->btn_Delete, Qt::LeftButton);
    EXPECT_EQ(Env.Messages().back(), "成功删除1条数据");
    testenv::TDeductViewEnv::WaitLoaded(*view);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(*view) == 18; }));
    EXPECT_EQ(Rows(*view), 18);
    EXPECT_EQ(RowOf(*view, Name(0)), -1);
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_JXJYZB WHERE NSRID = 'V01'"), 0);
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYZB WHERE NSRID = 'V01'"), 1);
}

TEST_F(ListViewTest, AddAndEditOpenTheKindsEditor) {
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::ZFZJ);
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->btn_Add, Qt::LeftButton);
    ASSERT_EQ(Env.Editors.size(), 1u);
    EXPECT_EQ(Env.Editors[0].Grid, view->Grid());
    EXPECT_EQ(Env.Editors[0].Record, nullptr);

    // The edit image of a row: the editor with that row's record.
    const int row = RowOf(*view, Name(8));
    ASSERT_FALSE(view->EditImageRect().isEmpty());
    const QPoint cell = Main(*view).visualRect(view->Grid()->Model().index(
                            row, view->Grid()->Columns.IndexOfFieldName("CZ"))).topLeft();
    const QPoint image = cell + view->EditImageRect().center();
    QTest::mouseMove(Main(*view).viewport(), image);
    QTest::mouseClick(Main(*view).viewport(), Qt::LeftButton, {}, image);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Env.Editors.size() == 2; }));
    ASSERT_EQ(Env.Editors.size(), 2u);
    EXPECT_EQ(Env.Editors[1].Record->GetNSRID(), TViewFixture::Persons()[8].NSRID);
    // Beside the image the cell opens nothing.
    QTest::mouseClick(Main(*view).viewport(), Qt::LeftButton, {}, cell + QPoint(140, 5));
    QTest::qWait(20);
    EXPECT_EQ(Env.Editors.size(), 2u);

    // Two rows chosen and double-clicked: nothing opens.
    const int first = RowOf(*view, Name(4));
    ClickRow(*view, first);
    ClickRow(*view, first + 1, Qt::ShiftModifier);
    DoubleClickRow(*view, first + 1, Qt::ShiftModifier);
    ASSERT_FALSE(Env.Messages().empty());
    EXPECT_EQ(Env.Messages().back(), "同时只能对一位人员进行修改，您选择了多位，请重新选择。");
    EXPECT_EQ(Env.Editors.size(), 2u);

    // One row double-clicked: its record; the rent view keeps the row chosen across the edit.
    Env.OnEditor = [&](testenv::TEditorCall& call) {
        ASSERT_TRUE(call.Navigate);
        rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> next;
        bool atStart = true, atEnd = true;
        call.Navigate(call.Grid, true, next, atStart, atEnd);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetNSRID(), TViewFixture::Persons()[5].NSRID);
        EXPECT_FALSE(atStart);
        EXPECT_FALSE(atEnd);
        call.Navigate(call.Grid, false, next, atStart, atEnd);
        EXPECT_EQ(next->GetNSRID(), TViewFixture::Persons()[4].NSRID);
    };
    ClickRow(*view, first);
    DoubleClickRow(*view, first);
    ASSERT_EQ(Env.Editors.size(), 3u);
    ASSERT_NE(Env.Editors[2].Record, nullptr);
    EXPECT_EQ(Env.Editors[2].Record->GetNSRID(), TViewFixture::Persons()[4].NSRID);
    EXPECT_EQ(view->Grid()->GetMainList().size(), 1u);
    EXPECT_EQ(view->Grid()->FirstSelectedRow(), first);
    Env.OnEditor = nullptr;

    // After a save the list is read again.
    Env.Env.Exec("DELETE FROM Ulv_ZXFJKC_ZFZJZCZB WHERE NSRID = 'V09'");
    Env.Editors[1].AfterSave(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(*view) == 18; }));
    EXPECT_EQ(RowOf(*view, Name(8)), -1);
}

TEST_F(ListViewTest, TheFeedbackImageOfAFailedRecordShowsItsText) {
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::DBYL);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->FeedbackImageRect().isEmpty());
    EXPECT_EQ(view->FeedbackImageRect().left(), view->imgViewFK.width() + 2);
    const int cz = view->Grid()->Columns.IndexOfFieldName("CZ");
    auto clickFeedback = [&](size_t person) {
        const int row = RowOf(*view, Name(person));
        const QPoint at =
            Main(*view).visualRect(view->Grid()->Model().index(row, cz)).topLeft() +
            view->FeedbackImageRect().center();
        QTest::mouseMove(Main(*view).viewport(), at);
        QTest::mouseClick(Main(*view).viewport(), Qt::LeftButton, {}, at);
    };
    clickFeedback(3);  // state 3
    // The box comes through the grid's click handling: on a loaded machine that takes more than
    // one turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Env.Messages().empty(); }));
    EXPECT_EQ(Env.Messages(), std::vector<std::string>{TViewFixture::FailedFeedback});
    clickFeedback(2);  // state 2: its image is there, its text is not shown
    QTest::qWait(50);
    EXPECT_EQ(Env.Messages().size(), 1u);
    EXPECT_TRUE(Env.Editors.empty());
}

TEST_F(ListViewTest, TheImportsMessageReloads) {
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::SYLR);
    ASSERT_NE(view, nullptr);
    Env.Env.Exec("DELETE FROM Ulv_ZXFJKC_SYLRZB WHERE NSRID IN ('V01', 'V02')");
    ASSERT_TRUE(Env.Windows.PostMessage(view->Handle(), CONST_UI_MSG_DataImported, 0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(*view) == 17; }));
    EXPECT_EQ(Rows(*view), 17);
}

}  // namespace
}  // namespace deductview
