/*
 * Checks TUlvComboBox in three areas: items with their parallel list of codes, the error frame and
 * balloon together with Enter as a focus key, and the hint for items too wide for the list. Codes
 * belong to items by index, and the same index feeds selection, hint text and the pop-up hint. The
 * focus tests need a shown, active TestForm and let pending events run before they look at focus
 * or balloon.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/tests/ControlsTestEnv.h"

namespace viewlib {
namespace {

TEST(UlvComboBox, ItemsRelatedCodesAndListWidth) {
    TUlvComboBox box;
    // The line break at the end adds no fourth, empty item, and filling the box selects nothing.
    box.SetItemsText(QStringLiteral("abcdef\r\nab\r\nabc\r\n"));
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), -1);
    box.SetAutoCalDropArrayWidth(true);
    // The widest text decides, here "abcdef" at index 0, with room added for the scroll bar and 5
    // pixels more.
    const int expected = box.fontMetrics().horizontalAdvance(QStringLiteral("abcdef")) +
                         box.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 5;
    EXPECT_EQ(box.DropListWidth(), expected);
    EXPECT_EQ(box.view()->minimumWidth(), expected);

    // Two codes for three items: "02" is at index 1 and so selects "ab", while index 2 has no
    // code.
    box.SetRelateItems({QStringLiteral("01"), QStringLiteral("02")});
    EXPECT_TRUE(box.SelectByRelateItem(QStringLiteral("02")));
    EXPECT_EQ(box.currentText(), QStringLiteral("ab"));
    EXPECT_EQ(box.SelectedRelateItem(), QStringLiteral("02"));
    EXPECT_FALSE(box.SelectByRelateItem(QStringLiteral("99")));
    EXPECT_EQ(box.currentIndex(), 1) << "an unknown code changes nothing";

    box.ShowRelateItems = true;
    box.ItemsHeaderWord = QString::fromUtf8("名称");
    box.RelateItemsHeaderWord = QString::fromUtf8("代码");
    EXPECT_EQ(box.ItemHintText(0), QString::fromUtf8("名称[abcdef]    代码[01]"));
    // Without a code the plain text comes back, with neither brackets nor header words.
    EXPECT_EQ(box.ItemHintText(2), QStringLiteral("abc")) << "no related text at that index";
}

TEST(UlvComboBox, EnterMovesOnAndErrorBalloon) {
    TestForm form;
    auto* box = new TUlvComboBox(&form);
    auto* next = new QLineEdit(&form);
    form.Add(box);
    form.Add(next);
    box->SetItemsText(QString::fromUtf8("男\r\n女\r\n"));
    box->setCurrentIndex(1);
    form.ShowActive();
    // The focus goes elsewhere first, so that the later setFocus on the box is a real focus change
    // and can bring up the balloon.
    next->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->FrameColors().first, ControlFrameColors[cfcNormalLine]);

    box->SetCustomedHintText(QString::fromUtf8("请选择性别"));
    EXPECT_EQ(box->FrameColors().first, ControlFrameColors[cfcErrorLine]);
    box->setFocus();
    QCoreApplication::processEvents();
    ASSERT_NE(box->Balloon(), nullptr) << "a choice-only box shows it on the focus";
    EXPECT_TRUE(box->Balloon()->Layout().Above);
    box->showPopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->Balloon(), nullptr) << "opening the list removes it";
    EXPECT_TRUE(box->Dropped());
    box->hidePopup();
    box->SetCustomedHintText(QString());
    EXPECT_EQ(box->FrameColors().first, ControlFrameColors[cfcNormalLine]);

    // The form is activated again after the popup, since the key tests below depend on where the
    // focus is.
    form.ShowActive();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(box->currentIndex(), 1) << "Enter keeps the choice";
    box->TabOnEnter = false;
    // The first Enter moved the focus to the next field, so it is brought back before the second
    // one.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(next->hasFocus());
}

TEST(UlvComboBox, TheFullTextOfAnOverWideItemShowsInAHint) {
    TestForm form;
    auto* box = new TUlvComboBox(&form);
    form.Add(box);
    const QString wide = QString::fromUtf8("居民身份证以外的其他身份证件类型名称");
    box->SetItemsText(QString::fromUtf8("身份证\r\n") + wide + "\r\n");
    box->SetRelateItems({"201", "299"});
    box->ShowRelateItems = true;
    box->setFixedWidth(100);
    box->ActiveHintWhenHidden = true;
    box->HintBackGroundColor = QColor(255, 255, 225);
    box->SetAutoCalDropArrayWidth(true);
    form.ShowActive();
    // DropListWidth still gives the width the texts need; only the view is kept narrower, which
    // leaves the wide item cut off and in need of the hint.
    EXPECT_LT(box->view()->minimumWidth(), box->DropListWidth())
        << "with the hint the list is not widened";

    box->showPopup();
    // Moving the view's current row does what the arrow keys do in the open list; the box's own
    // choice is not involved.
    box->view()->setCurrentIndex(box->model()->index(1, 0));
    ASSERT_TRUE(box->ItemHint()->isVisible()) << "the wide item";
    EXPECT_EQ(box->ItemHint()->text(), box->ItemHintText(1));
    // No header words are set here, so only the bracketed text and code remain.
    EXPECT_EQ(box->ItemHint()->text(), "[" + wide + "]    [299]");
    EXPECT_EQ(box->ItemHint()->width(),
              box->fontMetrics().horizontalAdvance(box->ItemHintText(1)) + 20);
    // The colour is looked up as name() writes it: 255, 255, 225 becomes #ffffe1.
    EXPECT_TRUE(box->ItemHint()->styleSheet().contains(QColor(255, 255, 225).name()));
    box->view()->setCurrentIndex(box->model()->index(0, 0));
    EXPECT_FALSE(box->ItemHint()->isVisible()) << "a short item needs none";
    box->view()->setCurrentIndex(box->model()->index(1, 0));
    box->hidePopup();
    EXPECT_FALSE(box->ItemHint()->isVisible()) << "closing the list hides it";

    box->ActiveHintWhenHidden = false;
    box->showPopup();
    // Going to row 0 first makes row 1 a real change of the current row, so a missing hint is due
    // to the switch and not to a row that never changed.
    box->view()->setCurrentIndex(box->model()->index(0, 0));
    box->view()->setCurrentIndex(box->model()->index(1, 0));
    EXPECT_FALSE(box->ItemHint()->isVisible()) << "off: no hint";
    box->hidePopup();
}

}  // namespace
}  // namespace viewlib
