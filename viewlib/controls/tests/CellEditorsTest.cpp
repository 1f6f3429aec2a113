#include <gtest/gtest.h>

#include <QApplication>
#include <string_view>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "viewlib/controls/CellEditors.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/tests/GridRows.h"

namespace viewlib {
namespace {

using gridtest::MakeRow;
using gridtest::TRow;

// An editable grid of two rows: a name, a money, a code and a date column, each with its
// in-place editor.
struct EditGrid {
    QWidget parent;
    TVSTGridViewer grid{&parent};
    enum { XM, SRE, Flag, CSRQ };
    QPointer<TPropertyEditLink> Link;
    int Ended = 0;

    EditGrid() {
        parent.resize(700, 300);
        for (const char* p : {"XM", "SRE", "Flag", "CSRQ"}) {
            TVSTColumn* c = grid.Columns.Add();
            c->SetPropName(QString::fromLatin1(p));
            // The money column's caption names it in the refusals.
            c->SetCaption(std::string_view(p) == "SRE" ? QStringLiteral("本期收入")
                                                       : QString::fromLatin1(p));
            c->SetWidth(150);
            c->Editable = true;
        }
        grid.Editable = true;
        grid.BuildColumns();
        grid.Events.OnCreateEditor = [this](framework::IBusinessObject*, int column,
                                            QWidget* parent) -> QWidget* {
            const TEditorKind kinds[] = {TEditorKind::Text, TEditorKind::Number, TEditorKind::Combo,
                                         TEditorKind::DateEx};
            auto* link = new TPropertyEditLink(kinds[column], parent);
            if (column == SRE) link->SetMoney(false);
            link->OnInitComboBox = [](TUlvComboBox* box) {
                box->SetItemsText(QString::fromUtf8("男\r\n女\r\n"));
                box->SetRelateItems({QStringLiteral("1"), QStringLiteral("2")});
            };
            link->OnEndEdit = [this](TPropertyEditLink*) { ++Ended; };
            Link = link;
            return link;
        };
        grid.BeginUpdate();
        grid.DataList = {MakeRow(1, "甲", 0, "10"), MakeRow(2, "乙", 0, "20")};
        grid.RefreshData();
        grid.EndUpdate();
        parent.show();
        (void)QTest::qWaitForWindowExposed(&parent);
    }
    TRow& Row(int i) { return *static_cast<TRow*>(grid.DataList[i]->GetObject()); }
    TPropertyEditLink* Open(int row, int column) {
        QCoreApplication::postEvent(&grid.Frame(), new TGridEditCellEvent(row, column));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return Link;
    }
    // A click on the cell, as the user opens it.
    TPropertyEditLink* Click(int row, int column) {
        QTreeView* main = grid.Frame().Main();
        const QRect cell = main->visualRect(grid.Model().index(row, column));
        QTest::mouseClick(main->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
        return Link;
    }
    bool Closed() {
        QCoreApplication::processEvents();
        return Link.isNull() || !Link->isVisible();
    }
};

TEST(CellEditors, MoneyCodeAndDateCellsInPlace) {
    EditGrid g;
    // Money: a sign the amount may not take is refused with its message, the editor kept open;
    // four decimals kept exactly.
    TPropertyEditLink* link = g.Open(0, EditGrid::SRE);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->Edit(), nullptr);
    EXPECT_EQ(link->Edit()->text(), QStringLiteral("10.0000"));
    link->Edit()->selectAll();
    QTest::keyClicks(link->Edit(), QStringLiteral("-1234.56789"));
    EXPECT_EQ(link->Edit()->text(), QStringLiteral("-1234.5678"));
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    ASSERT_FALSE(g.Closed());
    EXPECT_EQ(link->Edit()->CustomedHintText(), QString::fromUtf8("项目[本期收入]不能小于零！"));
    EXPECT_EQ(g.Row(0).FSRE, rtl::Currency::FromInt(10));
    EXPECT_EQ(g.Ended, 0);
    link->Edit()->selectAll();
    QTest::keyClicks(link->Edit(), QStringLiteral("1234.56789"));
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    EXPECT_TRUE(g.Closed());
    EXPECT_EQ(g.Row(0).FSRE, rtl::Currency::FromRaw(12345678));
    EXPECT_EQ(g.Ended, 1);

    // Code through the combo box: the cell keeps the code beside the shown name.
    link = g.Open(0, EditGrid::Flag);
    ASSERT_NE(link->Combo(), nullptr);
    EXPECT_EQ(link->Combo()->count(), 2) << "filled when editing begins";
    link->Combo()->setCurrentIndex(1);
    QTest::keyClick(link->Combo(), Qt::Key_Return);
    EXPECT_TRUE(g.Closed());
    EXPECT_EQ(g.Row(0).FFlag, "2");
    link = g.Open(0, EditGrid::Flag);
    EXPECT_EQ(link->Combo()->currentText(), QString::fromUtf8("女")) << "the code is shown by name";
    QTest::keyClick(link->Combo(), Qt::Key_Escape);
    EXPECT_TRUE(g.Closed());

    // Date: an empty cell shows an empty date edit; a text that is no date keeps the editor
    // open with the balloon and writes nothing.
    link = g.Open(1, EditGrid::CSRQ);
    ASSERT_NE(link->DateEdit(), nullptr);
    QLineEdit* field = link->DateEdit()->EditControl();
    EXPECT_EQ(field->text(), QString());
    QTest::keyClicks(field, QStringLiteral("2019-02-30"));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_FALSE(g.Closed()) << "a refused value keeps the editor open";
    EXPECT_TRUE(link->DateEdit()->ErrorState());
    ASSERT_NE(link->DateEdit()->Balloon(), nullptr);
    EXPECT_TRUE(link->DateEdit()->Balloon()->isVisible());
    EXPECT_EQ(g.Row(1).FCSRQ, 0.0);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2019-02-28"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(g.Closed());
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", g.Row(1).FCSRQ), "2019-02-28");
}

TEST(CellEditors, EscapeWritesNothingAndDownMovesOn) {
    EditGrid g;
    TPropertyEditLink* link = g.Open(0, EditGrid::XM);
    ASSERT_NE(link->Edit(), nullptr);
    EXPECT_EQ(link->Edit()->text(), QString::fromUtf8("甲"));
    link->Edit()->selectAll();
    QTest::keyClicks(link->Edit(), QStringLiteral("abc"));
    QTest::keyClick(link->Edit(), Qt::Key_Escape);
    EXPECT_TRUE(g.Closed());
    EXPECT_EQ(g.Row(0).FXM, "甲");
    EXPECT_EQ(g.Ended, 0);

    link = g.Open(0, EditGrid::XM);
    link->Edit()->selectAll();
    QTest::keyClicks(link->Edit(), QString::fromUtf8("x"));
    QTest::keyClick(link->Edit(), Qt::Key_Down);
    EXPECT_TRUE(g.Closed());
    EXPECT_EQ(g.Row(0).FXM, "x");
    EXPECT_EQ(g.grid.Frame().Main()->currentIndex().row(), 1) << "Down goes to the next row";

    // The view's check refuses a value: the editor stays with the balloon on the edit.
    link = g.Open(1, EditGrid::XM);
    link->OnValidate = [](const QVariant& v) {
        return v.toString().isEmpty() ? QString::fromUtf8("姓名不能为空") : QString();
    };
    link->Edit()->clear();
    QTest::keyClick(link->Edit(), Qt::Key_Tab);
    EXPECT_FALSE(g.Closed());
    EXPECT_TRUE(link->Edit()->ErrorState());
    EXPECT_NE(link->Edit()->Balloon(), nullptr);
    EXPECT_EQ(g.Row(1).FXM, "乙");
}

// A cell opened by a click takes what is typed in place of its text, also when the window gets
// the focus only after the editor opened.
TEST(CellEditors, ClickOpensWithTheTextSelected) {
    EditGrid g;
    QWidget other;
    other.show();
    other.activateWindow();
    (void)QTest::qWaitForWindowActive(&other);
    TPropertyEditLink* link = g.Click(0, EditGrid::SRE);
    ASSERT_NE(link, nullptr);
    g.parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.parent));
    ASSERT_EQ(QApplication::focusWidget(), link->Edit());
    EXPECT_EQ(link->Edit()->selectedText(), link->Edit()->text());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15000"));
    EXPECT_EQ(link->Edit()->text(), QStringLiteral("15000"));
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    EXPECT_TRUE(g.Closed());
    EXPECT_EQ(g.Row(0).FSRE, rtl::Currency::FromInt(15000));

    // A text that is no amount is refused with its message; the cell keeps its value.
    link = g.Open(0, EditGrid::SRE);
    ASSERT_NE(link, nullptr);
    link->Edit()->selectAll();
    QTest::keyClicks(link->Edit(), QStringLiteral("."));
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    ASSERT_FALSE(g.Closed());
    EXPECT_EQ(link->Edit()->CustomedHintText(),
              QString::fromUtf8("项目[本期收入]不是正确的金额！"));
    EXPECT_EQ(g.Row(0).FSRE, rtl::Currency::FromInt(15000));
    // The refused text is selected: what is typed next replaces it, never appends to it.
    EXPECT_EQ(QApplication::focusWidget(), link->Edit());
    EXPECT_EQ(link->Edit()->selectedText(), link->Edit()->text());
    QTest::keyClicks(link->Edit(), QStringLiteral("2"));
    EXPECT_EQ(link->Edit()->text(), QStringLiteral("2"));
    // Ctrl+A selects the whole text of the open cell.
    QTest::keyClicks(link->Edit(), QStringLiteral("5.5"));
    QTest::keyClick(link->Edit(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(link->Edit()->selectedText(), QStringLiteral("25.5"));
    QTest::keyClicks(link->Edit(), QStringLiteral("300"));
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    EXPECT_TRUE(g.Closed());
    EXPECT_EQ(g.Row(0).FSRE, rtl::Currency::FromInt(300));
}

// The window loses the focus to another one and gets it back while a cell is open (the clerk
// looks at another window, or the window manager hands the focus on late): the text is still
// selected and what is typed replaces it.
TEST(CellEditors, SelectionOutlivesTheWindowLosingTheFocus) {
    EditGrid g;
    g.parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.parent));
    TPropertyEditLink* link = g.Click(1, EditGrid::SRE);
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->Edit()->selectedText(), link->Edit()->text());
    const QString opened = link->Edit()->text();

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(g.Closed()) << "the edit goes on while another window has the focus";
    g.parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.parent));
    ASSERT_EQ(QApplication::focusWidget(), link->Edit());
    EXPECT_EQ(link->Edit()->text(), opened);
    EXPECT_EQ(link->Edit()->selectedText(), opened);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15000"));
    EXPECT_EQ(link->Edit()->text(), QStringLiteral("15000"));
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    EXPECT_TRUE(g.Closed());
    EXPECT_EQ(g.Row(1).FSRE, rtl::Currency::FromInt(15000));
}

// A link of a view that refuses cells of rows it marks.
class TRefusingLink : public TPropertyEditLink {
public:
    TRefusingLink(bool refuse, QWidget* parent)
        : TPropertyEditLink(TEditorKind::Text, parent), FRefuse(refuse) {}
    bool PrepareRefused() const override { return FRefuse; }

private:
    bool FRefuse;
};

TEST(CellEditors, ALinkThatRefusesOpensNoEditor) {
    EditGrid g;
    g.grid.Events.OnCreateEditor = [&g](framework::IBusinessObject* row, int,
                                        QWidget* parent) -> QWidget* {
        auto* link = new TRefusingLink(row == g.grid.DataList[0].Get(), parent);
        g.Link = link;
        return link;
    };
    QTreeView* main = g.grid.Frame().Main();
    g.Open(0, EditGrid::XM);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(g.Link.isNull()) << "the refusing link is dropped";
    EXPECT_EQ(main->findChild<QLineEdit*>("gridReadOnlyBox"), nullptr) << "and no box replaces it";
    EXPECT_TRUE(main->findChildren<TPropertyEditLink*>().isEmpty());

    TPropertyEditLink* link = g.Open(1, EditGrid::XM);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisible()) << "the other row is edited";
    EXPECT_EQ(link->Edit()->text(), QString::fromUtf8("乙"));
}

}  // namespace
}  // namespace viewlib
