/*
 * Makes sample controls one at a time in a small white host window, brings each into its states
 * and saves a picture of every state to disk. The table in the test pairs a function that creates
 * a control with one that flags an error on it, and the loop runs both, sets the focus or disables
 * the control, and then has the host painted together with its balloons. Each picture goes to a
 * file of its own and into a cell of one shared sheet, by row and column. Only the money edit's
 * frame is compared with exact colours; error pictures are searched for red. The drop-down
 * calendar is pictured last, outside the loop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QApplication>
#include <QPainter>
#include <QTest>

#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/ImageButton.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/MonthCalendar.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/VertList.h"

namespace viewlib {
namespace {

// The order counts: a state's value is its column on the sheet. Error is 3, so its pictures start
// at x = 3 * 360 = 1080, the last of the four columns the sheet has room for. A new state needs a
// wider sheet as well.
enum class State { Normal, Focused, Disabled, Error };
const char* StateName(State s) {
    switch (s) {
        case State::Normal:
            return "normal";
        case State::Focused:
            return "focused";
        case State::Disabled:
            return "disabled";
        // Error comes here. A state added to the enum needs a case of its own, or its picture
        // would be saved under the error picture's name.
        default:
            return "error";
    }
}

// One control: how to make it, and how to flag an error on it.
struct Sample {
    // Part of the picture's file name, so it must be unique; "money-edit" also turns on the frame
    // colour check.
    const char* name;
    // The control gets the host as its parent, so the host deletes it and nobody else may.
    std::function<QWidget*(QWidget*)> make;
    std::function<void(QWidget*)> error;  // nullptr: the control has no error state
};

// A disc of 24 pixels with a clear margin of one pixel around it. The fill has to come first, as a
// new QImage starts with undefined pixels.
QImage PictureStrip(QColor c) {
    QImage img(26, 26, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(1, 1, 24, 24));
    return img;
}

// The host's picture with the balloons shown for it laid over, as a user sees them.
QImage Shot(QWidget& host) {
    // grab() paints the host and its child widgets only. A balloon is a top-level window, so it is
    // missing here and is drawn over the picture below.
    QImage img = host.grab().toImage();
    QPainter p(&img);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* balloon = dynamic_cast<TControlMsgHint*>(w);
        if (!balloon || !balloon->isVisible()) continue;
        // A top-level window's geometry is in screen coordinates. With the host's corner at (300,
        // 300), a balloon at (320, 392) is drawn at (20, 92); what reaches past the host's edges
        // is cut off.
        p.drawPixmap(host.mapFromGlobal(balloon->geometry().topLeft()), balloon->grab());
    }
    return img;
}

// Renders every control in its states into the build folder (looked at by eye) and checks the
// frame colour that tells each state.
TEST(ControlScreenshots, EveryControlInItsStates) {
    const std::filesystem::path dir = std::filesystem::current_path() / "controls-screens";
    std::filesystem::create_directories(dir);
    const QString hint = QString::fromUtf8("输入的内容不正确，请检查后重新输入");
    const Sample samples[] = {
        {"money-edit",
         [](QWidget* p) {
             auto* e = new TUlvEdit(p);
             e->SetInputStyle(TInputStyle::IsCurrency);
             e->SetDecimalLength(2);
             e->SetValue(1234.5);
             return e;
         },
         [hint](QWidget* w) { static_cast<TUlvEdit*>(w)->SetCustomedHintText(hint); }},
        {"combo-box",
         [](QWidget* p) {
             auto* c = new TUlvComboBox(p);
             c->SetItemsText(QString::fromUtf8("居民身份证\r\n中国护照\r\n"));
             c->setCurrentIndex(0);
             return c;
         },
         [hint](QWidget* w) { static_cast<TUlvComboBox*>(w)->SetCustomedHintText(hint); }},
        {"date-edit",
         [](QWidget* p) {
             auto* d = new TktXPTolvikDateEdit(p);
             d->SetDate(QDate(2019, 2, 28));
             return d;
         },
         [](QWidget* w) {
             auto* d = static_cast<TktXPTolvikDateEdit*>(w);
             // February 2019 ends on the 28th, so this text is no date. The error comes from the
             // text itself here, not from a hint that is set, and the search for red below holds
             // for it too.
             d->SetText(QStringLiteral("2019-02-30"));
             d->Normalize();
         }},
        {"search",
         [](QWidget* p) {
             auto* s = new TIntelligentSearch(p);
             s->DefaultText = QString::fromUtf8("请输入姓名或拼音首字母");
             return s;
         },
         [hint](QWidget* w) { static_cast<TIntelligentSearch*>(w)->SetCustomedHintText(hint); }},
        {"address",
         [](QWidget* p) {
             auto* v = new TVertListControl(p);
             v->DefaultText = QString::fromUtf8("请选择省/市/区/街道");
             v->SetSelText(1, QString::fromUtf8("上海市"));
             v->SetSelText(2, QString::fromUtf8("市辖区"));
             return v;
         },
         [hint](QWidget* w) { static_cast<TVertListControl*>(w)->SetCustomedHintText(hint); }},
        {"speed-button-ok",
         [](QWidget* p) {
             auto* b = new TUlvSpeedButton(p);
             b->setText(QString::fromUtf8("确定"));
             return b;
         },
         nullptr},
        {"speed-button-cancel",
         [](QWidget* p) {
             auto* b = new TUlvSpeedButton(p);
             b->setText(QString::fromUtf8("取消"));
             b->SetButtonKind(TModalButtonKind::mbkCancel);
             return b;
         },
         nullptr},
        {"image-button",
         [](QWidget* p) {
             auto* b = new TPNGImageButtonEx(p);
             b->SetPngImg(PictureStrip(QColor(66, 133, 244)));
             b->SetPngOver(PictureStrip(QColor(53, 116, 219)));
             return b;
         },
         nullptr},
        {"pop-button",
         [](QWidget* p) {
             auto* b = new TPopControl(p);
             b->Text = QString::fromUtf8("导出");
             return b;
         },
         nullptr},
        {"check-box",
         [](QWidget* p) {
             auto* c = new TUlvCheckBox(p);
             c->setText(QString::fromUtf8("记住密码"));
             c->setChecked(true);
             return c;
         },
         nullptr},
        {"radio-button",
         [](QWidget* p) {
             auto* r = new TUlvRadioButton(p);
             r->setText(QString::fromUtf8("按月申报"));
             r->setChecked(true);
             return r;
         },
         nullptr},
    };
    // All pictures on one sheet: a row per control, a column per state.
    QImage sheet(4 * 360, static_cast<int>(std::size(samples)) * 150, QImage::Format_RGB32);
    // The grey stays visible where nothing is drawn, which is the error column of controls without
    // an error function.
    sheet.fill(QColor(200, 200, 200));
    QPainter sheetPainter(&sheet);
    int row = 0;
    for (const auto& s : samples) {
        for (State st : {State::Normal, State::Focused, State::Disabled, State::Error}) {
            if (st == State::Error && !s.error) continue;
            SCOPED_TRACE(std::string(s.name) + " " + StateName(st));
            // A new host for each state keeps focus, error and disabling from carrying over to the
            // next picture. Its end also deletes the control and the line edit.
            QWidget host;
            host.setAutoFillBackground(true);
            QPalette pal = host.palette();
            pal.setColor(QPalette::Window, Qt::white);
            host.setPalette(pal);
            // The size is that of one cell on the sheet; change both together, or the pictures
            // overlap or leave gaps.
            host.setGeometry(300, 300, 360, 150);
            QWidget* control = s.make(&host);
            control->setGeometry(20, 60, 200, 32);
            auto* other = new QLineEdit(&host);
            other->setGeometry(250, 10, 80, 24);
            host.show();
            // The result of the wait is dropped, so a window that does not become active in time
            // does not stop the test here.
            host.activateWindow();
            (void)QTest::qWaitForWindowActive(&host);
            // The neighbour takes the focus first, so the normal picture shows the control without
            // it, and the later setFocus() is a real change of focus for the control.
            other->setFocus();
            if (st == State::Error) s.error(control);
            if (st == State::Focused || st == State::Error) control->setFocus();
            if (st == State::Disabled) control->setEnabled(false);
            QCoreApplication::processEvents();
            const QImage img = Shot(host);
            const auto file = dir / (std::string(s.name) + "-" + StateName(st) + ".png");
            ASSERT_TRUE(img.save(QString::fromStdString(file.string()))) << file;
            // The combo box is row 1, so its error picture lands at (1080, 150).
            sheetPainter.drawImage(static_cast<int>(st) * 360, row * 150, img);
            // The edits tell their state by the frame's line on the left edge.
            if (std::string(s.name) == "money-edit") {
                // With the control at (20, 60) and 32 high, this is the pixel (21, 76): one in
                // from the left edge, halfway down.
                const QColor line = img.pixelColor(control->x() + 1, control->y() + 16);
                const QColor expected = st == State::Error     ? ControlFrameColors[cfcErrorLine]
                                        : st == State::Focused ? ControlFrameColors[cfcFocusLine]
                                        : st == State::Disabled
                                            ? ControlFrameColors[cfcReadOnlyLine]
                                            : ControlFrameColors[cfcNormalLine];
                EXPECT_EQ(line, expected);
            }
            if (st == State::Error) {
                // The balloon's red text is in the picture.
                bool red = false;
                for (int y = 0; y < img.height() && !red; ++y)
                    for (int x = 0; x < img.width() && !red; ++x) {
                        const QColor c = img.pixelColor(x, y);
                        // White has too much green and blue to pass. The error frame may pass as
                        // well as the balloon's text, so this shows that one of them was painted,
                        // not which.
                        red = c.red() > 200 && c.green() < 140 && c.blue() < 120;
                    }
                EXPECT_TRUE(red) << "error text or frame shown";
            }
        }
        // Counted per control, not per picture, so a control without an error state still takes a
        // whole row.
        ++row;
    }
    // The painter would otherwise still be active on the sheet while it is saved.
    sheetPainter.end();
    EXPECT_TRUE(sheet.save(QString::fromStdString((dir / "all-controls.png").string())));
    // The calendar in its days and years views, as it drops down.
    TktXPCalendarForm cal;
    // Today is fixed so that the pictures do not change with the day of the run, and it differs
    // from the chosen date so that the two can be told apart.
    cal.Calendar().Today = QDate(2019, 2, 14);
    cal.Calendar().SetDate(QDate(2019, 2, 28));
    cal.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        cal.grab().toImage().save(QString::fromStdString((dir / "month-calendar.png").string())));
    cal.Calendar().SetViewMode(TCalendarMode::cmYears);
    EXPECT_TRUE(
        cal.grab().toImage().save(QString::fromStdString((dir / "year-calendar.png").string())));
}

}  // namespace
}  // namespace viewlib
