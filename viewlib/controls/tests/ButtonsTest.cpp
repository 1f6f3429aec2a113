/*
 * Drives the buttons, check boxes, drop-down control, dialog shadow and scroll panel with
 * simulated mouse, keyboard and widget events, and checks the state, geometry or pixels that
 * result. Each test builds its own widgets, so the tests share no state. Within a test the steps
 * build on one another: a click, focus change or scroll position left by one step is the starting
 * point of the next. Solid supplies one-colour pictures for the image buttons, and ScrollFixture a
 * small panel whose scroll ranges can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/ImageButton.h"
#include "viewlib/controls/Panels.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/tests/ControlsTestEnv.h"

namespace viewlib {
namespace {

using K = TModalButtonKind;

// Checks the two pure functions behind the button's look by table: SpeedButtonFace for the colours
// and GlyphCell for the picture cell. No widget is needed.
TEST(SpeedButton, FaceColoursByKindAndState) {
    struct Row {
        K kind;
        bool enabled, hot;
        QColor fill, border, text;
    };
    // The OK face is the same hot or not, while Cancel and Close change when hot. The last row is
    // disabled and hot at once and expects the grey face: disabled wins.
    const Row rows[] = {
        {K::mbkOK, true, false, {53, 116, 219}, {53, 116, 219}, Qt::white},
        {K::mbkOK, true, true, {53, 116, 219}, {53, 116, 219}, Qt::white},
        {K::mbkCancel, true, false, Qt::white, {66, 133, 244}, {66, 133, 244}},
        {K::mbkCancel, true, true, {234, 244, 255}, {66, 133, 244}, {66, 133, 244}},
        {K::mbkClose, true, false, Qt::white, {217, 217, 217}, {51, 51, 51}},
        {K::mbkClose, true, true, {244, 246, 249}, {209, 211, 216}, {51, 51, 51}},
        {K::mbkNext, true, true, {255, 240, 230}, {255, 107, 8}, {255, 107, 8}},
        {K::mbkCancel, false, true, {240, 242, 245}, {227, 228, 232}, {153, 153, 153}},
    };
    for (const auto& r : rows) {
        // Packs the row into one number for the failure text: kind times 4, plus 2 when enabled,
        // plus 1 when hot.
        SCOPED_TRACE(static_cast<int>(r.kind) * 4 + r.enabled * 2 + r.hot);
        const auto f = SpeedButtonFace(r.kind, r.enabled, r.hot);
        EXPECT_EQ(f.Fill, r.fill);
        EXPECT_EQ(f.Border, r.border);
        EXPECT_EQ(f.Text, r.text);
    }
    struct Cell {
        int num;
        bool enabled, hot, down;
        int cell;
    };
    // With four cells the order is normal 0, disabled 1, down 2, hot 3. Down wins over hot, and
    // disabled over both. A strip too short for the wanted cell falls back to 0: a hot button with
    // three cells has no cell 3.
    const Cell cells[] = {
        {4, true, false, false, 0}, {4, true, true, false, 3}, {4, true, false, true, 2},
        {4, true, true, true, 2},   {4, false, true, true, 1}, {1, false, true, true, 0},
        {1, true, true, true, 0},   {3, true, true, false, 0},
    };
    for (const auto& c : cells) {
        // The cell count times 8 leaves the low three bits for the flags, so four cells, enabled
        // and down, reads 32 + 4 + 1 = 37.
        SCOPED_TRACE(c.num * 8 + c.enabled * 4 + c.hot * 2 + c.down);
        EXPECT_EQ(GlyphCell(c.num, c.enabled, c.hot, c.down), c.cell);
    }
}

TEST(SpeedButton, SizeClassesGroupsAndKeys) {
    TestForm form;
    TUlvSpeedButton a(&form), b(&form), c(&form);
    form.ShowActive();
    a.SetButtonSize(TUlvSpeedButtonSize::bsMedium);
    EXPECT_EQ(a.width(), 88);
    // 144 is the width of another size class, and the set class survives it; 90 belongs to no
    // class and turns the button to custom.
    a.resize(144, 32);
    EXPECT_EQ(a.ButtonSize(), TUlvSpeedButtonSize::bsMedium) << "another class width keeps it";
    a.resize(90, 32);
    EXPECT_EQ(a.ButtonSize(), TUlvSpeedButtonSize::bsCustom);

    // The three share a parent and a group index, which makes them exclude one another.
    for (auto* btn : {&a, &b, &c}) btn->GroupIndex = 1;
    QTest::mouseClick(&a, Qt::LeftButton);
    EXPECT_TRUE(a.Down());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down()) << "pressing one releases the others";
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.Down()) << "a down group button stays down";
    // With AllowAllUp the same click that just left b down now releases it, so the group may end
    // with no button down.
    b.AllowAllUp = true;
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_FALSE(b.Down());

    int clicks = 0;
    QObject::connect(&c, &QAbstractButton::clicked, [&] { ++clicks; });
    // Group 0 takes c out of the group, so key presses click it without leaving it down.
    c.GroupIndex = 0;
    c.setFocus();
    QTest::keyClick(&c, Qt::Key_Return);
    QTest::keyClick(&c, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(c.Down());
    EXPECT_TRUE(c.Hot()) << "a focused button looks hot";
}

QImage Solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Follows one button through press, release, disabling and enabling. No disabled picture is given,
// so the button has to derive one.
TEST(ImageButton, StatesFadeAndPlacement) {
    TestForm form;
    TPNGImageButton b(&form);
    b.SetPngImg(Solid(17, 17, Qt::red));
    b.SetPngOver(Solid(17, 17, Qt::green));
    b.SetPngDown(Solid(17, 17, Qt::blue));
    b.AutoSize = false;
    b.resize(26, 26);
    // The picture is centred: 26 - 17 leaves 9 spare pixels, of which 5 go before the picture and
    // 4 after it.
    EXPECT_EQ(b.PictureRect(), QRect(5, 5, 17, 17));
    form.ShowActive();
    int downs = 0;
    b.OnMouseDown = [&] { ++downs; };

    QTest::mousePress(&b, Qt::RightButton);
    EXPECT_EQ(b.Current(), TPNGImageButton::TPicture::Img);
    EXPECT_EQ(downs, 0) << "a right press changes nothing";
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_EQ(b.Current(), TPNGImageButton::TPicture::Down);
    EXPECT_EQ(downs, 1);
    QTest::mouseRelease(&b, Qt::LeftButton);
    EXPECT_EQ(b.Current(), TPNGImageButton::TPicture::Over) << "no released picture: hover";

    b.setEnabled(false);
    // Stops the test here if no picture was made, as the next check reads a pixel from it.
    ASSERT_FALSE(b.PngDisabled().isNull());
    // The derived picture has a third of the source's alpha: the opaque 255 becomes 85.
    EXPECT_EQ(qAlpha(b.PngDisabled().pixel(3, 3)), 255 / 3);
    // Compares addresses: the shown picture is the stored one itself, not an equal copy.
    EXPECT_EQ(&b.ShownPicture(), &b.PngDisabled());
    b.setEnabled(true);
    EXPECT_EQ(b.Current(), TPNGImageButton::TPicture::Img);

    // A negative fixed width is taken as 0.
    b.SetFixedWidth(-4);
    EXPECT_EQ(b.FixedWidth(), 0);
    // A button without any picture answers a null image, so callers can ask without checking
    // first.
    TPNGImageButton none;
    EXPECT_TRUE(none.ShownPicture().isNull());
}

TEST(ImageButton, StretchKeepsFixedBorders) {
    // Each source row gets its own green value, so a pixel tells which row it came from. The last
    // row has 39 * 6 = 234, which still fits a colour byte.
    QImage src(10, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 10; ++x) src.setPixel(x, y, qRgba(0, y * 6, 0, 255));
    // Borders are 0 across and 10 down. Target rows 0 to 9 must equal source rows 0 to 9, and
    // target rows 90 to 99 source rows 30 to 39; what lies between is stretched.
    const QImage out = StretchWithFixedBorders(src, QSize(10, 100), 0, 10);
    ASSERT_EQ(out.size(), QSize(10, 100));
    for (int y : {0, 5, 9}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(out.pixel(4, y), src.pixel(4, y));
        EXPECT_EQ(out.pixel(4, 90 + y), src.pixel(4, 30 + y));
    }
    // Two fixed borders taking the whole target: everything is stretched.
    const QImage whole = StretchWithFixedBorders(src, QSize(10, 20), 0, 10);
    EXPECT_EQ(whole.size(), QSize(10, 20));
    // Halving 40 rows to 20 brings target row 9 from around source row 18, so it can't match
    // source row 9 as a kept border would.
    EXPECT_NE(whole.pixel(4, 9), src.pixel(4, 9));
}

TEST(ImageButton, GroupOfThree) {
    TestForm form;
    // The fourth button has the same group index but no parent, which must keep it out of the
    // group.
    TPNGImageButtonEx a(&form), b(&form), c(&form), other;
    for (auto* btn : {&a, &b, &c, &other}) {
        btn->SetPngImg(Solid(20, 20, Qt::gray));
        btn->SetPngDown(Solid(20, 20, Qt::darkGray));
        btn->GroupIndex = 2;
    }
    form.ShowActive();
    other.SetDown(true);
    a.SetDown(true);
    b.SetDown(true);
    // The last button is pressed with the mouse after the others were set from code, so the click
    // has to release buttons that were never clicked.
    QTest::mousePress(&c, Qt::LeftButton);
    QTest::mouseRelease(&c, Qt::LeftButton);
    EXPECT_TRUE(c.Down());
    EXPECT_FALSE(a.Down());
    EXPECT_FALSE(b.Down());
    EXPECT_TRUE(other.Down()) << "another parent's button is not of the group";
    EXPECT_EQ(c.Current(), TPNGImageButton::TPicture::Down) << "a down group button stays pressed";
}

// Walks one box through its frames, then checks the Enter key and the radio buttons. The order
// matters, as a frame depends on the events before it.
TEST(CheckBoxes, FramesFollowMouseFocusAndEnabled) {
    TestForm form;
    auto* box = new TUlvCheckBox(&form);
    auto* radio1 = new TUlvRadioButton(&form);
    auto* radio2 = new TUlvRadioButton(&form);
    auto* after = new TUlvCheckBox(&form);
    box->setText(QStringLiteral("记住密码"));
    for (QWidget* w : std::initializer_list<QWidget*>{box, radio1, radio2, after}) form.Add(w);
    form.ShowActive();
    // Parks the focus elsewhere, since a focused box would not start with the normal frame.
    after->setFocus();
    QCoreApplication::processEvents();

    EXPECT_EQ(box->Frame(), cfNormal);
    // Enter and leave events are sent by hand, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_EQ(box->Frame(), cfHot);
    QTest::mousePress(box, Qt::LeftButton);
    EXPECT_EQ(box->Frame(), cfPressed);
    QTest::mouseRelease(box, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(box, &leave);
    // The normal frame needs both the mouse and the focus gone, so the focus is moved away after
    // the leave event.
    after->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->Frame(), cfNormal);
    box->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->Frame(), cfHot) << "the focus makes it hot";
    // The box still has the focus, yet the frame goes from hot to focused: the leave event takes
    // the hot look away.
    QCoreApplication::sendEvent(box, &leave);
    EXPECT_EQ(box->Frame(), cfFocused) << "the mouse leaving a focused box";
    form.setEnabled(false);
    EXPECT_EQ(box->Frame(), cfDisabled) << "a disabled parent";
    form.setEnabled(true);

    // Enter moves on; from code Checked runs the click event.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(radio1->hasFocus());
    int clicks = 0;
    radio2->OnClick = [&] { ++clicks; };
    // Checked first so that checking radio2 has something to release. The handler sits on radio2
    // alone, hence one click.
    radio1->SetChecked(true);
    radio2->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(radio1->isChecked()) << "radio buttons of one parent are exclusive";
    radio1->TabOnEnter = false;
    radio1->setFocus();
    QTest::keyClick(radio1, Qt::Key_Return);
    EXPECT_TRUE(radio1->hasFocus());
}

// The two flags of an entry are visible and enabled. One entry is hidden and one disabled, so that
// both cases differ from the plain first one.
TEST(PopControl, ShowsVisibleEntriesAndReportsEnabledOnes) {
    TestForm form;
    auto* pop = new TPopControl(&form);
    form.Add(pop);
    pop->AddItem({QStringLiteral("导入文件"), QStringLiteral("miImport"), true, true});
    pop->AddItem({QStringLiteral("隐藏"), QStringLiteral("miHidden"), false, true});
    pop->AddItem({QStringLiteral("模板下载"), QStringLiteral("miTemplate"), true, false});
    QStringList chosen;
    pop->OnPopSelect = [&](TPopControl*, const TPopRec& r) { chosen << r.ItemName; };
    form.ShowActive();
    QTest::mouseClick(pop, Qt::LeftButton);
    ASSERT_TRUE(pop->PopupList()->isVisible());
    EXPECT_EQ(pop->ShownItems().size(), 2u);
    // Two visible entries of 26 pixels and 2 more give 54; the hidden entry takes no room.
    EXPECT_EQ(pop->PopupList()->height(), 2 * 26 + 2);
    EXPECT_EQ(pop->PopupList()->geometry().topLeft(), pop->mapToGlobal(QPoint(0, pop->height())));
    // Rows count the shown entries, so row 1 is the template entry and not the hidden one added
    // before it.
    pop->ClickRow(1);
    EXPECT_TRUE(chosen.isEmpty()) << "a disabled entry is not reported";
    EXPECT_TRUE(pop->PopupList()->isVisible());
    pop->ClickRow(0);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("miImport")});
    EXPECT_FALSE(pop->PopupList()->isVisible());

    int custom = 0;
    // With a custom click handler set, the click goes to the handler and the list stays closed.
    pop->OnCustomClick = [&](TPopControl*) { ++custom; };
    QTest::mouseClick(pop, Qt::LeftButton);
    EXPECT_EQ(custom, 1);
    EXPECT_FALSE(pop->PopupList()->isVisible());
}

// Clearing while the list is open must close it and leave no row that a late click could report.
TEST(PopControl, ClearItemsClosesTheOpenList) {
    TestForm form;
    auto* pop = new TPopControl(&form);
    form.Add(pop);
    pop->AddItem({QStringLiteral("导入文件"), QStringLiteral("miImport"), true, true});
    QStringList chosen;
    pop->OnPopSelect = [&](TPopControl*, const TPopRec& r) { chosen << r.ItemName; };
    form.ShowActive();
    pop->DropDown();
    ASSERT_TRUE(pop->PopupList()->isVisible());
    pop->ClearItems();
    EXPECT_TRUE(pop->ShownItems().empty());
    EXPECT_FALSE(pop->PopupList()->isVisible());
    // Row 0 no longer exists, and clicking it has to be harmless.
    pop->ClickRow(0);
    EXPECT_TRUE(chosen.isEmpty());

    // Filled anew, the list offers the new entries only.
    pop->AddItem({QStringLiteral("导出"), QStringLiteral("miExport"), true, true});
    pop->DropDown();
    // A height of 28 is a single row, so the cleared entry has not come back.
    EXPECT_EQ(pop->PopupList()->height(), 26 + 2);
    pop->ClickRow(0);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("miExport")});
}

TEST(Panels, ShadowFollowsItsDialogAndScrollRangeFollowsChildren) {
    QWidget dialog;
    dialog.setWindowFlags(Qt::FramelessWindowHint);
    dialog.setGeometry(300, 200, 400, 300);
    TFormShadow shadow(&dialog);
    // Asking for the shadow early records the wish; it appears together with the dialog and later
    // moves and hides with it.
    shadow.SetShadowVisible(true);
    EXPECT_FALSE(shadow.isVisible()) << "not before the dialog shows";
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shadow.isVisible());
    EXPECT_EQ(shadow.geometry(), TFormShadow::ShadowRect(dialog.frameGeometry()));
    // The shadow reaches 16 pixels beyond the frame: a frame corner at (300, 200) puts the
    // shadow's at (284, 184).
    EXPECT_EQ(shadow.geometry().topLeft(), dialog.frameGeometry().topLeft() - QPoint(16, 16));
    dialog.move(350, 260);
    QCoreApplication::processEvents();
    EXPECT_EQ(shadow.geometry(), TFormShadow::ShadowRect(dialog.frameGeometry()));
    dialog.hide();
    EXPECT_FALSE(shadow.isVisible());

    TVornScrollPanel panel;
    panel.resize(200, 100);
    panel.show();
    auto* child = new QWidget(panel.Content());
    child->setGeometry(10, 150, 50, 20);
    child->show();
    panel.UpdateRange();
    // The child ends at 150 + 20 = 170, below the 100-pixel panel, so the content grows to that
    // height. Across it ends at 60, and the content keeps the viewport's width.
    EXPECT_EQ(panel.Content()->height(), 170);
    EXPECT_EQ(panel.Content()->width(), panel.viewport()->width());
}

// A 200 x 100 scroll panel with one child of the given geometry.
struct ScrollFixture {
    TVornScrollPanel panel;
    QWidget* child;
    explicit ScrollFixture(const QRect& geometry) {
        panel.resize(200, 100);
        panel.show();
        // The content widget is the child's Qt parent and deletes it, so the fixture has no
        // clean-up of its own.
        child = new QWidget(panel.Content());
        child->setGeometry(geometry);
        child->show();
        panel.UpdateRange();
    }
    // Where the child stands in the panel's client area.
    QPoint ChildAt() const { return child->mapTo(panel.viewport(), QPoint(0, 0)); }
};

// The largest position is the range less the 200-pixel client width: 500 - 200 = 300, and 320 once
// the margin of 20 has widened the range to 520.
TEST(ScrollPanel, RangeMarginAndVisibility) {
    ScrollFixture f(QRect(0, 0, 500, 20));
    TVornScrollBar& h = f.panel.HorzScrollBar();
    EXPECT_TRUE(h.AutoScroll());
    EXPECT_EQ(h.Range(), 500);
    EXPECT_EQ(h.MaxPosition(), 300);
    h.SetMargin(20);
    EXPECT_EQ(h.Range(), 520);
    EXPECT_EQ(h.MaxPosition(), 320);
    // A position past the end is cut to the largest one, and the child moves left by the same
    // amount.
    h.SetPosition(1000);
    EXPECT_EQ(h.Position(), 320);
    EXPECT_EQ(f.ChildAt().x(), -320);

    h.SetRange(800);  // by hand: no longer from the children
    EXPECT_FALSE(h.AutoScroll());
    EXPECT_EQ(h.MaxPosition(), 600);
    // The child outgrows the range set by hand, which UpdateRange leaves at 800. Turning
    // AutoScroll on again measures the child at once: 900 and the margin of 20.
    f.child->resize(900, 20);
    f.panel.UpdateRange();
    EXPECT_EQ(h.Range(), 800);
    h.SetAutoScroll(true);
    EXPECT_EQ(h.Range(), 920);

    h.SetVisible(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.panel.horizontalScrollBar()->isVisible()) << "no bar although it overflows";
    // A hidden bar also takes away the scrolling, so the largest position drops to 0 although the
    // content is wider.
    EXPECT_EQ(h.MaxPosition(), 0);
    h.SetVisible(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.panel.horizontalScrollBar()->isVisible());
}

// The child is 400 high in a 100-pixel client, so positions run from 0 to 300.
TEST(ScrollPanel, LinesPagesSmoothStepsAndTracking) {
    ScrollFixture f(QRect(0, 0, 150, 400));
    TVornScrollBar& v = f.panel.VertScrollBar();
    using C = TVornScrollBar::TScrollCode;
    v.SetIncrement(8);
    f.panel.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.ChildAt().y(), -8) << "a line down moves the children up by the increment";
    v.HandleScrollCode(C::Bottom);
    EXPECT_EQ(v.Position(), 300);
    v.HandleScrollCode(C::LineDown);
    EXPECT_EQ(v.Position(), 300) << "nothing moves at the end";
    v.HandleScrollCode(C::Top);

    // Smooth: a page of 90 in 12 steps of 7 and a last one of 6, pausing between steps.
    std::vector<int> pauses, moves;
    // Records the pauses instead of waiting, which keeps the test quick and makes the timing
    // checkable.
    f.panel.Pause = [&](int ms) { pauses.push_back(ms); };
    QObject::connect(f.panel.verticalScrollBar(), &QScrollBar::valueChanged,
                     [&, last = 0](int value) mutable {
                         moves.push_back(value - last);
                         last = value;
                     });
    v.SetSmooth(true);
    EXPECT_EQ(v.PageStep(), 90);
    // In smooth mode a line is 9, not the 8 set above.
    EXPECT_EQ(v.Increment(), 9);
    f.panel.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    std::vector<int> expected(12, 7);
    expected.push_back(6);
    EXPECT_EQ(moves, expected);
    // Eleven pauses belong to the thirteen moves, one fewer than the twelve full steps.
    EXPECT_EQ(pauses, std::vector<int>(11, 10));
    EXPECT_EQ(v.Position(), 90);
    moves.clear();
    v.HandleScrollCode(C::LineUp);  // 9 in 4 steps of 2 and a last one of 1
    EXPECT_EQ(moves, (std::vector<int>{-2, -2, -2, -2, -1}));

    // Without tracking the content moves when the thumb is released.
    v.SetSmooth(false);
    v.SetPosition(0);
    QScrollBar* bar = f.panel.verticalScrollBar();
    for (bool tracking : {false, true}) {
        SCOPED_TRACE(tracking);
        v.SetTracking(tracking);
        // Needed in the second pass, which would otherwise start at the 50 where the first one
        // ended.
        v.SetPosition(0);
        // Holding the slider down and moving it stands for dragging the thumb; Qt holds back the
        // value until release when tracking is off.
        bar->setSliderDown(true);
        bar->setSliderPosition(50);
        EXPECT_EQ(f.ChildAt().y(), tracking ? -50 : 0);
        bar->setSliderDown(false);
        EXPECT_EQ(f.ChildAt().y(), -50);
    }
}

// The two extra children lie below and above the part in view, so the panel has to scroll down and
// then back up.
TEST(ScrollPanel, BringIntoViewAndThumbSize) {
    ScrollFixture f(QRect(0, 0, 150, 400));
    auto* low = new QWidget(f.panel.Content());
    low->setGeometry(10, 250, 50, 20);
    auto* high = new QWidget(f.panel.Content());
    high->setGeometry(10, 10, 50, 20);
    TVornScrollBar& v = f.panel.VertScrollBar();
    v.SetMargin(5);
    f.panel.BringIntoView(low);
    // This comes to 175, so the view runs from 175 to 275, five pixels past the child's lower edge
    // at 270.
    EXPECT_EQ(v.Position(), 250 + 20 + 5 - 100) << "its bottom and the margin at the client's bottom";
    f.panel.BringIntoView(high);
    // The child's top at 10 less the margin of 5.
    EXPECT_EQ(v.Position(), 5) << "its top less the margin at the client's top";
    f.panel.BringIntoView(high);
    EXPECT_EQ(v.Position(), 5) << "in view: nothing moves";

    // The thumb, measured in the bar's picture.
    auto thumb = [&] {
        QScrollBar* bar = f.panel.verticalScrollBar();
        const QImage shot = bar->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            n += QColor(shot.pixel(shot.width() / 2, y)) == f.panel.BarColor;
        return n;
    };
    // Before a size is set the thumb must be longer than 10, or the next check could pass without
    // SetThumbSize doing anything.
    EXPECT_GT(thumb(), 10);
    v.SetThumbSize(20);
    EXPECT_EQ(thumb(), 10) << "a set thumb size gives 10 pixels";
}

}  // namespace
}  // namespace viewlib
