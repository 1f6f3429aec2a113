/*
 * Draws a small month picker inside a panel the caller supplies: a year with paging arrows, twelve
 * month cells, and a link for the prior month. A click on a cell or the link ends in FOnSelect.
 * While SetPickerVisible has the panel open, an application-wide event filter closes it on a left
 * press elsewhere. Each show runs FormShow, which puts the year back to the current one.
 */
#include "viewlib/views/FrmRQ.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "viewlib/controls/ImageButton.h"
#include "viewlib/controls/WindowPlace.h"

namespace shellview::forms {

namespace {

// The hex in the trailing comments runs blue, green, red; the constructor arguments run red,
// green, blue.
const QColor HeaderColour(0x41, 0x8B, 0xCA);  // $CA8B41
const QColor MonthColour(0x8D, 0xAB, 0xE3);   // $E3AB8D
const QColor HotColour(0xFF, 0x66, 0x00);     // $0066FF

// A label that reports presses and the pointer coming and going.
class TClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> OnClick, OnEnter, OnLeave;

protected:
    // QLabel's own handler is not called, so the event stays accepted and the press does not
    // travel on to the parent widget.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && OnClick) OnClick();
    }
    void enterEvent(QEnterEvent* event) override {
        QLabel::enterEvent(event);
        if (OnEnter) OnEnter();
    }
    void leaveEvent(QEvent* event) override {
        QLabel::leaveEvent(event);
        if (OnLeave) OnLeave();
    }
};

// The palette colour alone paints nothing on a plain child widget; autoFillBackground makes Qt
// fill with it.
void SetBackground(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The white paging arrow of the header, pointing left or right.
QImage Arrow(bool left) {
    QImage img(16, 16, QImage::Format_ARGB32);
    // A new QImage starts with uninitialised pixels, so it is cleared before the triangle is
    // drawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(left ? QPolygon({QPoint(5, 8), QPoint(11, 3), QPoint(11, 13)})
                       : QPolygon({QPoint(11, 8), QPoint(5, 3), QPoint(5, 13)}));
    return img;
}

}  // namespace

TFrmRQ::TFrmRQ(QWidget* parentPanel, rtl::Ref<svclib::IBaseFuncs> funcs, TToday today)
    : QWidget(nullptr), FPanel(parentPanel), FFuncs(std::move(funcs)), FToday(std::move(today)) {
    // The base gets nullptr and the real parent comes only after this check, so a null panel
    // throws before any child is built.
    if (!parentPanel) throw rtl::Exception("AParent can not nil!");
    setParent(parentPanel);
    setFixedSize(153, 145);
    move(0, 0);
    SetBackground(this, Qt::white);

    auto* header = new QWidget(this);
    header->setGeometry(0, 0, 153, 25);
    SetBackground(header, HeaderColour);
    btnPagePre = new viewlib::TPNGImageButtonEx(header);
    btnPagePre->SetPngImg(Arrow(true));
    btnPagePre->setGeometry(4, 4, 16, 16);
    btnPagePre->OnClick = [this] { btnPagePreClick(); };
    btnPageNext = new viewlib::TPNGImageButtonEx(header);
    btnPageNext->SetPngImg(Arrow(false));
    btnPageNext->setGeometry(133, 4, 16, 16);
    btnPageNext->OnClick = [this] { btnPageNextClick(); };
    lblNF = new QLabel(header);
    lblNF->setGeometry(24, 0, 105, 25);
    lblNF->setAlignment(Qt::AlignCenter);
    lblNF->setFont(QFont("微软雅黑", 10));
    lblNF->setStyleSheet("color: white;");

    const QFont monthFont("宋体", 12);
    for (int i = 0; i < 12; ++i) {
        auto* label = new TClickLabel(QString(" %1 ").arg(i + 1), this);
        // Four columns, three rows. October (i = 9) lands at x = 4 + 1 * 37 = 41, y = 28 + 2 * 33
        // = 94, and ends at 124, just above the footer at 125.
        label->setGeometry(4 + (i % 4) * 37, 28 + (i / 4) * 33, 34, 30);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(monthFont);
        SetBackground(label, MonthColour);
        label->OnClick = [this, label] { YFChange(label); };
        label->OnEnter = [label] { SetBackground(label, HotColour); };
        label->OnLeave = [label] { SetBackground(label, MonthColour); };
        FMonths[i] = label;
    }
    FMonths[10]->setObjectName("lblYF11");
    FMonths[11]->setObjectName("lblYF12");
    for (int i = 0; i < 10; ++i) FMonths[i]->setObjectName(QString("lbl%1YF").arg(i + 1));

    auto* footer = new QWidget(this);
    footer->setGeometry(0, 125, 153, 20);
    auto* link = new TClickLabel(footer);
    link->setGeometry(0, 0, 153, 20);
    link->setAlignment(Qt::AlignCenter);
    link->setFont(QFont("微软雅黑", 9));
    link->setStyleSheet("color: #0066cc; text-decoration: underline;");
    link->setCursor(Qt::PointingHandCursor);
    link->OnClick = [this] { lblDQSJClick(); };
    lblDQSJ = link;

    // Filled here as well as in showEvent: under a hidden panel show() delivers no show event yet.
    // Both labels must exist by now.
    FormShow();
    show();
}

TFrmRQ::~TFrmRQ() { Watch(false); }

QString TFrmRQ::CurrentYear() const { return QString::number(FToday().year()); }

void TFrmRQ::FormShow() {
    const rtl::Ref<svclib::IBaseFuncs> funcs = FFuncs ? FFuncs : framework::GlobalVarsBaseFuncs();
    const QString prior =
        QString::fromStdString(funcs->GetPriorMonth(FToday().toString("yyyyMM").toStdString()));
    // Needs the answer as yyyyMM: "202312" is shown as 当月2023年12月.
    lblDQSJ->setText(QString("当月%1年%2月").arg(prior.left(4), prior.mid(4, 2)));
    lblNF->setText(CurrentYear());
}

void TFrmRQ::StepYear(int delta) {
    lblNF->setText(QString::number(lblNF->text().trimmed().toInt() + delta));
}

// Two null labels tell the handler that the link was clicked, not a month cell, so it must test
// them before reading text.
void TFrmRQ::lblDQSJClick() {
    lblNF->setText(CurrentYear());
    if (FOnSelect) FOnSelect(nullptr, nullptr);
}

// The handler gets the labels themselves, still owned by the picker; a month's text carries
// spaces, as in " 3 ".
void TFrmRQ::YFChange(QLabel* month) {
    if (FOnSelect) FOnSelect(lblNF, month);
}

void TFrmRQ::SetPickerVisible(bool visible) {
    FPanel->setVisible(visible);
    FShown = visible;
    Watch(visible);
}

// The watcher sees every event the application delivers while the picker is open; it never
// consumes one.
void TFrmRQ::Watch(bool on) {
    // Keeps installs and removals paired, since closing arrives here twice: from hideEvent and
    // from SetPickerVisible.
    if (on == FWatching) return;
    FWatching = on;
    if (on)
        qApp->installEventFilter(this);
    else if (qApp)
        qApp->removeEventFilter(this);
}

bool TFrmRQ::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QRect panel = viewlib::RectOnScreen(FPanel);
        if (press->button() == Qt::LeftButton && !panel.contains(press->globalPosition().toPoint()))
            SetPickerVisible(false);
    }
    // Reached with the panel hidden mainly right after the close above. A year paged past the
    // current one falls back to it; an earlier year stays until the next show.
    if (!FPanel->isVisible() && lblNF->text().trimmed().toInt() > FToday().year())
        lblNF->setText(CurrentYear());
    // The press that closes the picker still reaches the widget under it.
    return false;
}

void TFrmRQ::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

// Hidden by any path (the page may hide the panel itself): the watcher goes.
void TFrmRQ::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Watch(false);
}

void TFrmRQ::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (FOnMouseLeave) FOnMouseLeave();
}

}  // namespace shellview::forms
