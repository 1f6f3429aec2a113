// Renders the state image in its states, the open period picker and the certificate-type
// choice into <build>/screens/shellview_forms_*.png (scripts/screens).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "shellview/forms/FrmRQ.h"
#include "shellview/forms/PngImageState.h"
#include "shellview/forms/SelectCA.h"
#include "svclib/BaseFuncs.h"
#include "testing/BuildPaths.h"
#include "testing/Screenshot.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::forms {
namespace {

// A rounded button face with a darker 6-pixel rim, so the stretch shows whether the rim kept
// its size.
QImage Face(QColor fill) {
    // QImage leaves its pixels uninitialised, so without this fill the corners outside the rounded
    // rectangle would show random colours.
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill.darker(160));
    p.drawRoundedRect(QRectF(0, 0, 40, 30), 6, 6);
    p.setBrush(fill);
    // Inset by 6 pixels on each side: 40 - 2 * 6 = 28 wide and 30 - 2 * 6 = 18 high.
    p.drawRoundedRect(QRectF(6, 6, 28, 18), 3, 3);
    return img;
}

QImage Tick() {
    QImage img(16, 16, QImage::Format_ARGB32);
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
    // The disabled shot keeps state 1 and only turns `enabled` off; the last shot sets no picture
    // at all, so it shows the bare control.
    const Shot shots[] = {
        {"状态一（正常）", 1, true, false, true}, {"状态二（悬停）", 2, true, false, true},
        {"状态三（按下）", 3, true, false, true}, {"禁用图片", 1, false, false, true},
        {"九宫格拉伸", 1, true, true, true},      {"未载入图片", 1, true, false, false}};
    int x = 10;
    for (const Shot& s : shots) {
        // Image and caption are children of the window, which deletes them when it goes out of
        // scope at the end of the test.
        auto* image = new TPNGImageState(&window);
        image->AutoSize = false;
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
        // The control's own setters, not QWidget's setFixedWidth and setFixedHeight, which would
        // pin the whole widget to 8 by 8 pixels.
        image->SetFixedWidth(8);
        image->SetFixedHeight(8);
        image->SetStateIndex(s.state);
        image->setEnabled(s.enabled);
        auto* caption = new QLabel(QString::fromUtf8(s.caption), &window);
        caption->setFont(QFont("微软雅黑", 9));
        caption->setGeometry(x, 100, image->width() + 10, 20);
        // A plain image advances x by 70 + 20 = 90 and the stretched one by 110 + 20 = 130. The
        // images start at 10, 100, 190, 280, 370 and 500, so the last ends at 570, inside the 640
        // pixels of the window.
        x += image->width() + 20;
    }
    testsupport::SaveScreenshot(window, "shellview_forms_state_image.png");
}

TEST(ScreensTest, PeriodPicker) {
    QWidget page;
    // The rule names the page by its object name, so the white background does not pass down to
    // the label and the picker.
    page.setStyleSheet("QWidget#page { background: white; }");
    page.setObjectName("page");
    page.resize(260, 200);
    auto* month = new QLabel(QString::fromUtf8("所得月份：2026年11月 ▼"), &page);
    month->setFont(QFont("微软雅黑", 9));
    month->setGeometry(10, 8, 200, 20);
    auto* panel = new QWidget(&page);
    panel->setGeometry(10, 30, 153, 145);
    panel->hide();
    // The fixed date keeps the picture the same whatever day the test runs. The picker is declared
    // after the page, so it is destroyed first, while its panel still exists.
    TFrmRQ picker(panel, rtl::MakeRef<svclib::TBaseFuncs>(), [] { return QDate(2026, 12, 14); });
    picker.SetPickerVisible(true);
    testsupport::SaveScreenshot(page, "shellview_forms_period_picker.png");
    picker.SetPickerVisible(false);
}

// The certificate-type choice over the shipped types, at its first entry.
TEST(ScreensTest, CertTypeDialog) {
    Tfrm_CustomDlgSelectCA dialog(TCertTypeEnv{});
    TCertTypes types;
    // A failed read ends the test here, before a dialog with an empty list could be saved as the
    // picture.
    ASSERT_TRUE(ReadCertTypes(testsupport::SourcePath("data/cryptConfig.xml"), types));
    for (const std::string& desc : types.Descs)
        dialog.cbxCertType->addItem(QString::fromStdString(desc));
    dialog.cbxCertType->setCurrentIndex(0);
    testsupport::SaveScreenshot(dialog, "shellview_forms_cert_type.png");
}

}  // namespace
}  // namespace shellview::forms
