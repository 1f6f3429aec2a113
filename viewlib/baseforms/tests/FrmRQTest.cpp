// The period picker: its texts, year paging, the choice event, and the click watcher that closes
// it on a press outside its panel.
#include <gtest/gtest.h>

#include <QTest>

#include "rtl/Exceptions.h"
#include "viewlib/views/FrmRQ.h"
#include "svclib/BaseFuncs.h"
#include "viewlib/controls/ImageButton.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::forms {
namespace {

// Counts the presses the application delivers: stands for a handler installed before the picker.
class TPressCounter : public QObject {
public:
    int Presses = 0;
    // The filter only watches: false lets the press go on to its target. Qt runs the filter
    // installed last first, so one installed ahead of the picker is reached after the picker's
    // own, and counts a press only if that one lets it through.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++Presses;
        return false;
    }
};

// A page with the picker's panel at the top left and empty space beside it.
struct TPage {
    // The panel is hidden before the window is shown, so a page starts with the picker closed. The
    // page must stay where it was built, as both lambdas below capture its address.
    explicit TPage(QDate today = QDate(2026, 3, 14)) : Today(today) {
        Window.resize(400, 300);
        Panel = new QWidget(&Window);
        Panel->setGeometry(10, 10, 153, 145);
        Panel->hide();
        Outside = new QWidget(&Window);
        Outside->setGeometry(200, 100, 100, 100);
        Window.show();
        // The picker becomes a child of Panel, so Window deletes it along with the panel and the
        // page has no delete of its own. The clock lambda reads Today at the time of the call
        // instead of a copy taken here.
        Picker = new TFrmRQ(Panel, rtl::MakeRef<svclib::TBaseFuncs>(), [this] { return Today; });
        // A null label is recorded as "nil", which keeps "no label passed" apart from an empty
        // text. The month labels are padded with spaces, hence the trimming: " 11 " is recorded as
        // "11".
        Picker->SetOnSelect([this](QLabel* y, QLabel* m) {
            ++Selects;
            Year = y ? y->text().trimmed() : "nil";
            Month = m ? m->text().trimmed() : "nil";
        });
    }
    // Declared before Window, so it is destroyed after it and outlives the picker whose clock
    // reads it.
    QDate Today;
    QWidget Window;
    QWidget* Panel;
    QWidget* Outside;
    TFrmRQ* Picker;
    int Selects = 0;
    QString Year, Month;
};

TEST(FrmRQTest, NilPanelRaises) {
    try {
        // The throw has to come from the constructor itself. If it returns, FAIL ends the test,
        // and an exception of another type would not be caught here and would fail it too.
        TFrmRQ picker(nullptr);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "AParent can not nil!");
    }
}

TEST(FrmRQTest, FormAndTexts) {
    struct Case {
        QDate today;
        const char* year;
        const char* current;
    };
    // The second text names the month before today. January is the edge case: for 2027-01-31 the
    // year label stays at 2027 while the month goes back to December 2026.
    for (const Case& k : {Case{QDate(2026, 3, 14), "2026", "当月2026年02月"},
                          Case{QDate(2027, 1, 31), "2027", "当月2026年12月"},
                          Case{QDate(2026, 12, 1), "2026", "当月2026年11月"}}) {
        TPage page(k.today);
        // The picker fills the panel exactly: 153 by 145 is the size that TPage gives the panel,
        // and its position is relative to that panel.
        EXPECT_EQ(page.Picker->size(), QSize(153, 145));
        EXPECT_EQ(page.Picker->pos(), QPoint(0, 0));
        EXPECT_EQ(page.Picker->parentWidget(), page.Panel);
        EXPECT_EQ(page.Picker->lblNF->text(), k.year);
        EXPECT_EQ(page.Picker->lblDQSJ->text(), QString::fromUtf8(k.current));
    }
    TPage page;
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(page.Picker->MonthLabel(m)->text(), QString(" %1 ").arg(m));
    // Three rows of four.
    EXPECT_EQ(page.Picker->MonthLabel(5)->x(), page.Picker->MonthLabel(1)->x());
    // Label 5 starts the second row, straight under label 1. Labels 9 to 12 make up the third, so
    // 9 and 12 share one height.
    EXPECT_GT(page.Picker->MonthLabel(5)->y(), page.Picker->MonthLabel(4)->y());
    EXPECT_EQ(page.Picker->MonthLabel(12)->y(), page.Picker->MonthLabel(9)->y());
    // The object names follow two patterns, with the number at the end for month 11 and in the
    // middle for month 3. A lookup that builds the name from the month number has to allow for
    // both.
    EXPECT_EQ(page.Picker->MonthLabel(11)->objectName(), "lblYF11");
    EXPECT_EQ(page.Picker->MonthLabel(3)->objectName(), "lbl3YF");
}

TEST(FrmRQTest, PagingAndChoosing) {
    TPage page;
    page.Picker->SetPickerVisible(true);
    // Two steps forward and one back from 2026 leave 2027, so both buttons are shown to move by
    // one year.
    QTest::mouseClick(page.Picker->btnPageNext, Qt::LeftButton);
    QTest::mouseClick(page.Picker->btnPageNext, Qt::LeftButton);
    QTest::mouseClick(page.Picker->btnPagePre, Qt::LeftButton);
    EXPECT_EQ(page.Picker->lblNF->text(), "2027");
    EXPECT_EQ(page.Selects, 0) << "paging chooses nothing";
    // The choice event reports the year paged to, 2027, and not the year of today's date.
    QTest::mouseClick(page.Picker->MonthLabel(11), Qt::LeftButton);
    EXPECT_EQ(page.Selects, 1);
    EXPECT_EQ(page.Year, "2027");
    EXPECT_EQ(page.Month, "11");
    // This label reports its choice with two null labels, so a handler must check them before
    // reading a text. It also takes the year label back from 2027 to the current 2026.
    QTest::mouseClick(page.Picker->lblDQSJ, Qt::LeftButton);
    EXPECT_EQ(page.Selects, 2);
    EXPECT_EQ(page.Year, "nil");
    EXPECT_EQ(page.Month, "nil");
    EXPECT_EQ(page.Picker->lblNF->text(), "2026");
}

TEST(FrmRQTest, PressInsideKeepsItOpenOutsideClosesIt) {
    TPage page;
    page.Picker->SetPickerVisible(true);
    ASSERT_TRUE(page.Panel->isVisible());
    EXPECT_TRUE(page.Picker->Shown());
    // A nested label, a button and the picker itself all count as inside. Pressing and releasing
    // month 6 leaves the panel open, so hiding it after a choice is left to the page.
    for (QWidget* inside :
         {static_cast<QWidget*>(page.Picker->MonthLabel(6)),
          static_cast<QWidget*>(page.Picker->btnPagePre), static_cast<QWidget*>(page.Picker)}) {
        QTest::mousePress(inside, Qt::LeftButton);
        QTest::mouseRelease(inside, Qt::LeftButton);
        EXPECT_TRUE(page.Panel->isVisible()) << inside->metaObject()->className();
    }
    QTest::mousePress(page.Panel, Qt::RightButton, {}, QPoint(1, 1));
    QTest::mousePress(page.Outside, Qt::RightButton);
    EXPECT_TRUE(page.Panel->isVisible()) << "only the left button closes it";
    // One left press outside has three effects that belong together: the panel is hidden, Shown
    // turns false and the application filter is removed.
    QTest::mousePress(page.Outside, Qt::LeftButton);
    EXPECT_FALSE(page.Panel->isVisible());
    EXPECT_FALSE(page.Picker->Shown());
    EXPECT_FALSE(page.Picker->Watching());
}

TEST(FrmRQTest, ALaterYearIsResetOnClosing) {
    TPage page;
    page.Picker->SetPickerVisible(true);
    QTest::mouseClick(page.Picker->btnPageNext, Qt::LeftButton);
    EXPECT_EQ(page.Picker->lblNF->text(), "2027");
    // The year is put back by the closing itself, as the label reads 2026 before the picker is
    // opened again.
    QTest::mousePress(page.Outside, Qt::LeftButton);
    EXPECT_EQ(page.Picker->lblNF->text(), "2026");
    page.Picker->SetPickerVisible(true);
    EXPECT_EQ(page.Picker->lblNF->text(), "2026");
}

TEST(FrmRQTest, LeavesTheApplicationsFiltersAsBefore) {
    TPressCounter before;
    // Installed before the picker's filter, and so run after it. The count at the end can grow
    // only if nothing later in the chain swallows the press.
    qApp->installEventFilter(&before);
    {
        TPage page;
        page.Picker->SetPickerVisible(true);
        page.Picker->SetPickerVisible(true);  // a second showing installs nothing more
        QTest::mouseClick(page.Picker->MonthLabel(2), Qt::LeftButton);
        page.Picker->SetPickerVisible(false);  // the page hides it after a choice
        EXPECT_FALSE(page.Picker->Watching());
        // Watching can be taken up again after it has ended; a picker is reused and not made anew
        // for each showing.
        page.Picker->SetPickerVisible(true);
        EXPECT_TRUE(page.Picker->Watching());
        QTest::mousePress(page.Outside, Qt::LeftButton);
        EXPECT_FALSE(page.Picker->Watching());
        // The page hiding the panel itself also ends the watch.
        page.Picker->SetPickerVisible(true);
        // The panel is hidden behind the picker's back here, without SetPickerVisible, so the
        // picker has to notice the hiding by itself.
        page.Panel->hide();
        EXPECT_FALSE(page.Picker->Watching());
        // Destroyed while open: the watch goes with it.
        page.Picker->SetPickerVisible(true);
        EXPECT_TRUE(page.Picker->Watching());
    }
    // Read only now, because the presses made while the page existed were counted as well.
    const int presses = before.Presses;
    QWidget other;
    other.show();
    QTest::mousePress(&other, Qt::LeftButton);  // no dangling watcher is called
    // Compared with "greater than" because an application filter is called for each receiver of an
    // event, so one press may be counted more than once.
    EXPECT_GT(before.Presses, presses) << "the earlier filter still runs";
    qApp->removeEventFilter(&before);
}

TEST(FrmRQTest, HoverColoursAndMouseLeave) {
    TPage page;
    page.Picker->SetPickerVisible(true);
    int leaves = 0;
    page.Picker->SetOnMouseLeave([&] { ++leaves; });
    QLabel* month = page.Picker->MonthLabel(4);
    const QColor normal = month->palette().color(QPalette::Window);
    EXPECT_EQ(normal, QColor(0x8D, 0xAB, 0xE3));
    // The enter and leave events are sent directly, so the colours do not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(month, &enter);
    EXPECT_EQ(month->palette().color(QPalette::Window), QColor(0xFF, 0x66, 0x00));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(month, &leave);
    EXPECT_EQ(month->palette().color(QPalette::Window), normal);
    // The total of one after this line also shows that the leave sent to the month label did not
    // reach the picker's handler.
    QApplication::sendEvent(page.Picker, &leave);
    EXPECT_EQ(leaves, 1);
}

}  // namespace
}  // namespace shellview::forms
