// Renders the state image in its states, the open period picker, the certificate-type choice, the
// page and dialog bases, the balloon hints, the marked-up label and the vendor tip into
// <build>/screens/shellview_forms_*.png (scripts/screens).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "viewlib/baseforms/CustomDlgNew.h"
#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/baseforms/DUDICustomDlg.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/views/FrmRQ.h"
#include "viewlib/baseforms/JSTip.h"
#include "viewlib/views/KTDKDJHint.h"
#include "viewlib/baseforms/UlvLabel.h"
#include "viewlib/baseforms/tests/FakeHost.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/baseforms/PngImageState.h"
#include "viewlib/baseforms/SelectCA.h"
#include "svclib/BaseFuncs.h"
#include "buildpaths/BuildPaths.h"
#include "testing/Screenshot.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::forms {
namespace {

// A rounded button face with a darker 6-pixel rim, so the stretch shows whether the rim kept
// its size.
QImage Face(QColor fill) {
    QImage img(40, 30, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill they would show outside the rounded
    // corners.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill.darker(160));
    p.drawRoundedRect(QRectF(0, 0, 40, 30), 6, 6);
    p.setBrush(fill);
    // The inner face starts 6 pixels in on each side: 40 - 12 = 28 wide and 30 - 12 = 18 high.
    // What is left of the darker shape forms the rim.
    p.drawRoundedRect(QRectF(6, 6, 28, 18), 3, 3);
    return img;
}

QImage Tick() {
    QImage img(16, 16, QImage::Format_ARGB32);
    // Only the white stroke is opaque, so the face under the icon stays visible around the tick.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(6, 12), QPointF(14, 3)}));
    return img;
}

TEST(ScreensTest, StateImage) {
    QWidget window;
    window.setStyleSheet("background: #f4f6fa;");
    window.resize(640, 130);
    struct Shot {
        const char* caption;
        int state;
        bool enabled, stretch, loaded;
    };
    // The disabled case asks for state 1 and differs only in being disabled. The last case loads
    // nothing and gives the dashed frame.
    const Shot shots[] = {
        {"状态一（正常）", 1, true, false, true}, {"状态二（悬停）", 2, true, false, true},
        {"状态三（按下）", 3, true, false, true}, {"禁用图片", 1, false, false, true},
        {"九宫格拉伸", 1, true, true, true},      {"未载入图片", 1, true, false, false}};
    int x = 10;
    for (const Shot& s : shots) {
        auto* image = new TPNGImageState(&window);
        // Turned off before the pictures are set, so that the geometry below stays as given.
        image->AutoSize = false;
        // Only the stretched case gets 110 by 70. The others are 70 by 50, where the 40 by 30 face
        // is centred at its own size.
        image->setGeometry(x, 20, s.stretch ? 110 : 70, s.stretch ? 70 : 50);
        if (s.loaded) {
            image->SetPngState1(Face(QColor(0x41, 0x8B, 0xCA)));
            image->SetPngState2(Face(QColor(0x5A, 0xA8, 0xF0)));
            image->SetPngState3(Face(QColor(0x2A, 0x5E, 0x8C)));
            image->SetStateDisabled(Face(QColor(0xB0, 0xB0, 0xB0)));
            image->SetIcon(Tick());
            image->SetIconOffsetX(s.stretch ? 20 : 0);
        }
        image->SetStretch(s.stretch);
        // Bands of 8 cover the 6-pixel rim with its rounded corners. In the stretched case the
        // middle 24 by 14 of the face grows to 94 by 54 while the corners keep their size.
        image->SetFixedWidth(8);
        image->SetFixedHeight(8);
        // Must come after the pictures, because choosing a state without a picture is ignored; set
        // earlier, states 2 and 3 would both be drawn as state 1.
        image->SetStateIndex(s.state);
        image->setEnabled(s.enabled);
        auto* caption = new QLabel(QString::fromUtf8(s.caption), &window);
        caption->setFont(QFont("微软雅黑", 9));
        caption->setGeometry(x, 100, image->width() + 10, 20);
        // Steps by the width of the control plus 20: the first four start at 10, 100, 190 and 280,
        // the stretched one at 370 and the last at 500, which ends at 570 inside the 640-pixel
        // window.
        x += image->width() + 20;
    }
    testsupport::SaveScreenshot(window, "shellview_forms_state_image.png");
}

TEST(ScreensTest, PeriodPicker) {
    QWidget page;
    // The selector names the page itself, so the white background does not pass to the picker and
    // the other children.
    page.setStyleSheet("QWidget#page { background: white; }");
    page.setObjectName("page");
    page.resize(260, 200);
    auto* month = new QLabel(QString::fromUtf8("所得月份：2026年11月 ▼"), &page);
    month->setFont(QFont("微软雅黑", 9));
    month->setGeometry(10, 8, 200, 20);
    auto* panel = new QWidget(&page);
    panel->setGeometry(10, 30, 153, 145);
    panel->hide();
    // A fixed date keeps the picture the same from run to run. The picker is a local with a
    // parent, so it must be declared after the page: it is then destroyed first and leaves the
    // panel's child list before the page deletes what remains there.
    TFrmRQ picker(panel, rtl::MakeRef<svclib::TBaseFuncs>(), [] { return QDate(2026, 12, 14); });
    picker.SetPickerVisible(true);
    testsupport::SaveScreenshot(page, "shellview_forms_period_picker.png");
    // Closing takes the picker's filter off the application, as it is needed only while the panel
    // is open.
    picker.SetPickerVisible(false);
}

// The certificate-type choice over the shipped types, at its first entry.
TEST(ScreensTest, CertTypeDialog) {
    // The list is filled by the test below, from the file in the source tree, so the dialog gets
    // only a default environment.
    Tfrm_CustomDlgSelectCA dialog(TCertTypeEnv{});
    TCertTypes types;
    // An assertion, because without the types the picture would show an empty list.
    ASSERT_TRUE(ReadCertTypes(buildpaths::SourcePath("data/cryptConfig.xml"), types));
    for (const std::string& desc : types.Descs)
        dialog.cbxCertType->addItem(QString::fromStdString(desc));
    // Chosen explicitly, so the picture does not depend on what the box selects while it is being
    // filled.
    dialog.cbxCertType->setCurrentIndex(0);
    testsupport::SaveScreenshot(dialog, "shellview_forms_cert_type.png");
}

// Sizes are in pixels and not in points, so texts keep their place in the fixed layouts whatever
// the resolution of the screen.
QFont UiFont(int pixels = 13, bool bold = false) {
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QLabel* Text(QWidget* parent, const QString& text, int x, int y, int pixels = 13) {
    auto* l = new QLabel(text, parent);
    l->setFont(UiFont(pixels));
    l->move(x, y);
    // Has to follow setFont, since the size is worked out from the text in the current font. The
    // parent owns the label, as it does in the two helpers below.
    l->adjustSize();
    return l;
}

QLineEdit* Edit(QWidget* parent, const QString& text, int x, int y, int w = 220) {
    auto* e = new QLineEdit(text, parent);
    e->setFont(UiFont());
    e->setGeometry(x, y, w, 28);
    return e;
}

QPushButton* Button(QWidget* parent, const QString& text, int x, int y) {
    auto* b = new QPushButton(text, parent);
    b->setFont(UiFont());
    b->setGeometry(x, y, 80, 30);
    return b;
}

// A small labelled form inside a dialog's client area, with OK and cancel at the bottom right.
void FillDialog(Tfrm_CustomDlgNew& d, const QString& title, int width, int height) {
    d.SetTitle(title);
    d.resize(width, height);
    Text(d.pnl_client, QStringLiteral("部门编码："), 40, 30);
    // The box starts 4 pixels above its caption, so that text in the 28-pixel box sits about level
    // with the caption. The rows below repeat this at steps of 42.
    Edit(d.pnl_client, QStringLiteral("0103"), 130, 26);
    Text(d.pnl_client, QStringLiteral("部门名称："), 40, 72);
    Edit(d.pnl_client, QStringLiteral("财务部（上海分公司）"), 130, 68);
    Text(d.pnl_client, QStringLiteral("负责人："), 40, 114);
    Edit(d.pnl_client, QStringLiteral("欧阳明辉"), 130, 110);
    // Placed from the right edge: with a width of 460 the 80-pixel buttons cover 270 to 350 and
    // 360 to 440, which leaves a gap of 10 and a margin of 20. The positions are worked out once,
    // so a later resize of the dialog would not move them.
    Button(d.pnl_bottom, QStringLiteral("确定"), width - 190, 10);
    Button(d.pnl_bottom, QStringLiteral("取消"), width - 100, 10);
}

TEST(ScreensTest, PageWithToolButtons) {
    // Made before the page and destroyed after it, so the fake host is there for the page's whole
    // life.
    testhost::TFakeHost host;
    auto* page = new Tfrm_CustomEx;
    page->resize(760, 260);
    // The entries are plain actions on the page's own toolbar, added after the resize.
    for (const char* a : {"新增", "修改", "删除", "导入", "导出"})
        page->ModuleToolbar->addAction(QString::fromUtf8(a));
    page->pnlToolResize->show();
    Text(page, QStringLiteral("纳税人识别号：91310000MA1FL8XQ3K"), 20, 60);
    Text(page, QStringLiteral("扣缴义务人名称：上海澄川信息科技有限公司"), 20, 90);
    Text(page, QStringLiteral("本期收入合计：1,284,530.75"), 20, 120);
    testsupport::SaveScreenshot(*page, "shellview_forms_page_tool_buttons.png");
    // Deleted by hand because it has no parent, and at this point the local host still exists.
    delete page;
}

TEST(ScreensTest, DialogEntryBuild) {
    testhost::TFakeHost host;
    // Uses the constructor's default arguments; the next test passes the build explicitly. Both
    // have the same size and fields, so the two pictures can be laid side by side.
    Tfrm_CustomDlgNew d;
    d.sbtn_Max->show();
    FillDialog(d, QStringLiteral("添加部门"), 460, 280);
    testsupport::SaveScreenshot(d, "shellview_forms_dialog_entry.png");
}

TEST(ScreensTest, DialogMainWindowBuild) {
    testhost::TFakeHost host;
    // No parent is passed, so the dialog is a local that cleans up after itself, unlike the
    // heap-made pages.
    Tfrm_CustomDlgNew d(nullptr, TDlgBuild::MainWindow);
    d.sbtn_Max->show();
    FillDialog(d, QStringLiteral("修改部门"), 460, 280);
    testsupport::SaveScreenshot(d, "shellview_forms_dialog_main_window.png");
}

TEST(ScreensTest, DUDIDialog) {
    testhost::TFakeHost host;
    auto* d = new Tfrm_DUDICustomDlg;
    d->SetTitle(QStringLiteral("扣缴义务人信息"));
    d->resize(520, 300);
    // As wide as the dialog but only 200 of its 300 pixels high. The gradient below covers all of
    // it, so no separate clearing is needed.
    QImage back(520, 200, QImage::Format_ARGB32);
    {
        // The inner block ends the painter before the image is turned into a pixmap; an image
        // should not be read while a painter is still active on it.
        QPainter p(&back);
        // Both points have x = 0, so the colour changes from top to bottom only.
        QLinearGradient g(0, 0, 0, 200);
        g.setColorAt(0, QColor(226, 234, 246));
        g.setColorAt(1, QColor(246, 248, 252));
        p.fillRect(back.rect(), g);
    }
    d->imgDlgBackground->setPixmap(QPixmap::fromImage(back));
    Text(d->pnlDlgClient, QStringLiteral("纳税人识别号："), 40, 30);
    Edit(d->pnlDlgClient, QStringLiteral("91310000MA1FL8XQ3K"), 150, 26);
    Text(d->pnlDlgClient, QStringLiteral("扣缴义务人："), 40, 72);
    Edit(d->pnlDlgClient, QStringLiteral("上海澄川信息科技有限公司"), 150, 68, 260);
    // The same distances from the right edge as in FillDialog, here for a width of 520: the
    // buttons start at 330 and 420.
    Button(d->pnl_bottom, QStringLiteral("保存"), 520 - 190, 10);
    Button(d->pnl_bottom, QStringLiteral("关闭"), 520 - 100, 10);
    testsupport::SaveScreenshot(*d, "shellview_forms_dudi_dialog.png");
    delete d;
}

// A strip picture with its caption written top to bottom.
QImage StripPicture(const QString& caption, QColor color) {
    QImage img(30, 80, QImage::Format_ARGB32);
    // Cleared first, since the rounded shape leaves the corners unpainted.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(1, 1, 28, 78), 4, 4);
    p.setPen(Qt::white);
    p.setFont(UiFont(12));
    // One character per row of 18 pixels, starting at 4. Four characters end at 4 + 4 x 18 = 76,
    // inside the height of 80; a fifth would run off the strip.
    for (int i = 0; i < caption.size(); ++i)
        p.drawText(QRect(0, 4 + i * 18, 30, 18), Qt::AlignCenter, caption.mid(i, 1));
    return img;
}

TEST(ScreensTest, DUDIPageWithHelpStripAndMenu) {
    testhost::TFakeHost host;
    auto* page = new Tfrm_DUDICustomForm(nullptr, nullptr);
    page->resize(720, 300);
    for (const char* a : {"申报表填写", "报送", "获取反馈"})
        page->ModuleToolbar->addAction(QString::fromUtf8(a));
    // The help strip is shown explicitly, and its two images then get state 1 only, which is the
    // state a new control starts with.
    page->pnlRight1->show();
    page->imgYWZY->SetPngState1(StripPicture(QStringLiteral("业务指引"), QColor(65, 139, 202)));
    page->imgCJWT->SetPngState1(StripPicture(QStringLiteral("常见问题"), QColor(82, 168, 120)));
    Text(page, QStringLiteral("所得月份：2026年11月"), 20, 50);
    // A child of the page, so the delete at the end removes it too.
    auto* menu = new QMenu(page);
    menu->addAction(QStringLiteral("全部选中"));
    QAction* sorted = menu->addAction(QStringLiteral("按姓名排序"));
    // Must be checkable first, because setChecked has no effect on an action that is not.
    sorted->setCheckable(true);
    sorted->setChecked(true);
    menu->addSeparator();
    QAction* exported = menu->addAction(QStringLiteral("导出到Excel"));
    exported->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    QAction* grayed = menu->addAction(QStringLiteral("批量删除"));
    grayed->setEnabled(false);
    // Called once the menu and its entries exist and before the grab, so whatever it changes on
    // them is in the picture.
    page->ApplySkin();
    page->show();
    // A menu is a window of its own, so a picture of the page would not contain it. It is opened
    // at the place where its copy is put below.
    menu->popup(page->mapToGlobal(QPoint(180, 80)));
    menu->setActiveAction(exported);
    // Lets the pending show and paint events run before the menu is grabbed.
    QApplication::processEvents();
    auto* shown = new QLabel(page);
    // The copy stands in for the menu as an ordinary child of the page. It is placed at (180, 80),
    // the point where the menu was opened, and sized to the pixmap.
    shown->setPixmap(menu->grab());
    shown->move(180, 80);
    shown->adjustSize();
    shown->show();
    // Hidden only after the grab; the copy no longer depends on the menu.
    menu->hide();
    testsupport::SaveScreenshot(*page, "shellview_forms_dudi_page_menu.png");
    delete page;
}

TEST(ScreensTest, Balloons) {
    QWidget window;
    window.setObjectName("backdrop");
    window.setStyleSheet("QWidget#backdrop { background: #eef1f5; }");
    window.resize(1150, 210);
    const QString text = QStringLiteral(
        "纳税人识别号由18位数字或大写字母组成，请核对营业执照上的统一社会信用代码。");
    struct Shot {
        bool tax;
        bool above;
        int x, y;
    };
    // Two modes times two positions, laid out with the modes as rows and the positions as columns.
    for (const Shot& s : {Shot{false, false, 10, 10}, Shot{false, true, 580, 10},
                          Shot{true, false, 10, 110}, Shot{true, true, 580, 110}}) {
        // Set before the hint is made. The switch is not part of a hint but holds for the whole
        // program.
        SetHintTaxManagementMode(s.tax);
        TCustomHint hint;
        // A fixed desktop of 1000 by 600 makes the placement independent of the real screen. The
        // point at y = 590 leaves just 10 pixels under it, while y = 100 leaves ample room.
        hint.Desktop = [] { return QRect(0, 0, 1000, 600); };
        hint.ActivateHint(QPoint(200, s.above ? 590 : 100), text);
        auto* shown = new QLabel(&window);
        // The hint ends with this pass of the loop, so its bitmap is copied into a label that the
        // window owns.
        shown->setPixmap(QPixmap::fromImage(hint.Bitmap()));
        shown->move(s.x, s.y);
        shown->adjustSize();
    }
    // The last pass leaves the mode on; without this reset, later tests in the same run would
    // inherit it.
    SetHintTaxManagementMode(false);
    testsupport::SaveScreenshot(window, "shellview_forms_balloons.png");
}

TEST(ScreensTest, MarkedUpLabel) {
    QWidget window;
    window.setObjectName("w");
    window.setStyleSheet("QWidget#w { background: white; }");
    window.resize(520, 150);
    auto* html = new TUlvLabel(
        QStringLiteral(
            "<B>温馨提示：</B>本月<FC=#FF0000>15日</FC>前须完成<U>个人所得税</U>申报。"
            "<BR><I>逾期将产生</I><FC=clBlue>滞纳金</FC>，<COLOR=#FFF3C4>请及时处理</COLOR>。"),
        &window);
    html->setFont(UiFont(13));
    // Makes the label read the tags. The labels below leave it off, as their texts are plain.
    html->SetIsHtml(true);
    html->setGeometry(16, 12, 490, 44);
    auto* marked = new TUlvLabel(QStringLiteral("纳税人名称："), &window);
    marked->setFont(UiFont(13));
    marked->SetMarked(true);
    marked->move(16, 70);
    // Taken after the font and the mark are set: the font decides the width of the text, and the
    // mark moves its start to the right.
    marked->resize(marked->sizeHint());
    Edit(&window, QStringLiteral("李秀英"), 140, 66);
    auto* link = new TUlvLabel(QStringLiteral("查看填写说明"), &window);
    link->setFont(UiFont(13));
    // No enter event is sent, so the link is drawn as it looks without the pointer over it.
    link->SetIsLink(true);
    link->move(16, 108);
    link->resize(link->sizeHint());
    auto* disabled = new TUlvLabel(QStringLiteral("证件号码（不可修改）"), &window);
    disabled->setFont(UiFont(13));
    disabled->setEnabled(false);
    disabled->move(160, 108);
    disabled->resize(disabled->sizeHint());
    testsupport::SaveScreenshot(window, "shellview_forms_ulv_label.png");
}

TEST(ScreensTest, VendorTip) {
    // Declared before the dialog, so it is destroyed after it.
    testhost::TFakeHost host;
    Tfrm_JSTip tip;
    testsupport::SaveScreenshot(tip, "shellview_forms_js_tip.png");
}

}  // namespace
}  // namespace shellview::forms
