/*
 * Runs a scroll panel with two flat bars, and a shadow window that trails a dialog. UpdateRange is
 * the centre of the panel: it measures both axes, sizes the content widget, then has each bar push
 * its settings through ApplyLook. It runs on a resize and from the setters that affect the range,
 * so code that adds, moves or hides children must call it afterwards. The position is kept only in
 * the QScrollBar, and SetPosition clamps what is written to it. The shadow keeps no state of the
 * dialog but recomputes its place in Follow on each event it filters.
 */
#include "viewlib/controls/Panels.h"

#include "viewlib/controls/Compositing.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QScrollBar>
#include <QThread>

namespace viewlib {

namespace {

// The flat look of the panel's bars: a white groove without arrows and a rounded thumb, 10
// pixels across; the thumb's length follows the page, or is 10 pixels when fixed.
class TFlatBarStyle : public QProxyStyle {
public:
    // Both fields are filled in by TVornScrollBar::ApplyLook, which then asks the bar to repaint.
    QColor ThumbColor;
    bool FixedThumb = false;

    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        if (m == PM_ScrollBarExtent) return 10;
        return QProxyStyle::pixelMetric(m, o, w);
    }

    // Qt uses these rectangles for hit testing and drawComplexControl uses the slider one for
    // painting, so the thumb seen is the thumb that can be grabbed. With length 200, page step 100
    // and a span of 300 the thumb is 200 * 100 / 400 = 50; a slider position of 60 puts it at 150
    // * 60 / 300 = 30.
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* o, SubControl sc,
                         const QWidget* w) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(o);
        if (cc != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(cc, o, sc, w);
        const bool horz = bar->orientation == Qt::Horizontal;
        const QRect all = bar->rect;
        const int length = horz ? all.width() : all.height();
        const int span = bar->maximum - bar->minimum;
        int thumb = 10;
        if (!FixedThumb)
            thumb = span <= 0 ? length
                              : std::max(20, int(qint64(length) * bar->pageStep /
                                                 std::max(1, span + bar->pageStep)));
        // A bar shorter than its thumb would otherwise give a negative travel of length - thumb
        // below.
        thumb = std::min(thumb, length);
        const int at = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                               length - thumb, bar->upsideDown);
        auto along = [&](int from, int size) {
            return horz ? QRect(all.left() + from, all.top(), size, all.height())
                        : QRect(all.left(), all.top() + from, all.width(), size);
        };
        // The three parts tile the bar without gaps: with the thumb of 50 at 30 on a length of 200
        // they cover 0 to 30, 30 to 80 and 80 to 200.
        switch (sc) {
            case SC_ScrollBarSlider: return along(at, thumb);
            case SC_ScrollBarSubPage: return along(0, at);
            case SC_ScrollBarAddPage: return along(at + thumb, length - at - thumb);
            case SC_ScrollBarGroove: return all;
            default: return {};  // no arrows
        }
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* o, QPainter* p,
                            const QWidget* w) const override {
        if (cc != CC_ScrollBar) return QProxyStyle::drawComplexControl(cc, o, p, w);
        p->fillRect(o->rect, Qt::white);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(ThumbColor);
        p->drawRoundedRect(QRectF(subControlRect(cc, o, SC_ScrollBarSlider, w)), 4, 4);
        p->restore();
    }
};

}  // namespace

TVornScrollBar::TVornScrollBar(TVornScrollPanel& panel, Qt::Orientation axis)
    : FPanel(panel), FAxis(axis) {
    QScrollBar* bar = Bar();
    bar->setTracking(FTracking);
    auto* look = new TFlatBarStyle;
    // QWidget::setStyle does not take ownership, so the parent link is what frees the style along
    // with the bar.
    look->setParent(bar);
    FLook = look;
    bar->setStyle(look);
    // Lines and pages of a smooth bar go through HandleScrollCode; the rest is the bar's own.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, &panel, [this](int action) {
        // An action that arrives while Step is still running is left to the bar itself, so that
        // stepped moves never nest.
        if (!FSmooth || FStepping) return;
        TScrollCode code;
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = TScrollCode::LineUp; break;
            case QAbstractSlider::SliderSingleStepAdd: code = TScrollCode::LineDown; break;
            case QAbstractSlider::SliderPageStepSub: code = TScrollCode::PageUp; break;
            case QAbstractSlider::SliderPageStepAdd: code = TScrollCode::PageDown; break;
            default: return;
        }
        Bar()->setSliderPosition(Bar()->value());  // undo the bar's own move
        HandleScrollCode(code);
    });
}

QScrollBar* TVornScrollBar::Bar() const {
    return FAxis == Qt::Horizontal ? FPanel.horizontalScrollBar() : FPanel.verticalScrollBar();
}

int TVornScrollBar::VisibleExtent() const {
    const QSize client = FPanel.viewport()->size();
    return FAxis == Qt::Horizontal ? client.width() : client.height();
}

// A bar that may not show has a maximum of 0, so SetPosition can only bring it to the start. With
// a range of 500 and a visible extent of 300 the maximum is 200.
int TVornScrollBar::MaxPosition() const {
    return FVisible ? std::max(0, FRange - VisibleExtent()) : 0;
}

int TVornScrollBar::Position() const { return Bar()->value(); }

void TVornScrollBar::SetPosition(int px) { Bar()->setValue(std::clamp(px, 0, MaxPosition())); }

// While Smooth is on, ApplyLook replaces this value with a tenth of the page step.
void TVornScrollBar::SetIncrement(int px) {
    FIncrement = std::max(0, px);
    ApplyLook();
}

// The margin enters the range only through Update, thus only with AutoScroll; a range given by
// SetRange is used as it is. BringIntoView reads the margin in both cases.
void TVornScrollBar::SetMargin(int px) {
    FMargin = std::max(0, px);
    FPanel.UpdateRange();
}

void TVornScrollBar::SetSmooth(bool on) {
    FSmooth = on;
    ApplyLook();
}

void TVornScrollBar::SetTracking(bool on) {
    FTracking = on;
    ApplyLook();
}

void TVornScrollBar::SetVisible(bool on) {
    FVisible = on;
    FPanel.UpdateRange();
}

void TVornScrollBar::SetRange(int px) {
    // Must be off before UpdateRange runs, or Update would overwrite the given range with the
    // children's extent.
    FAutoScroll = false;
    FRange = std::max(0, px);
    FPanel.UpdateRange();
}

void TVornScrollBar::SetAutoScroll(bool on) {
    FAutoScroll = on;
    FPanel.UpdateRange();
}

void TVornScrollBar::SetThumbSize(int px) {
    FThumbSize = std::max(0, px);
    ApplyLook();
}

void TVornScrollBar::Update() {
    if (!FAutoScroll) return;
    // The extent of the visible children along the axis, plus the margin.
    int range = 0;
    const QWidget* content = FPanel.Content();
    // Only direct children count. isHidden is used, not isVisible, so that children are measured
    // even before the panel itself is shown. QRect's right and bottom are inclusive, hence the +
    // 1: a child at 10 with width 50 has right() 59 and needs a range of 60.
    for (QWidget* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden()) {
            const QRect g = child->geometry();
            range = std::max(range, FAxis == Qt::Horizontal ? g.right() + 1 : g.bottom() + 1);
        }
    FRange = range + FMargin;
}

void TVornScrollBar::ApplyLook() {
    QScrollBar* bar = Bar();
    const Qt::ScrollBarPolicy policy = FVisible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (FAxis == Qt::Horizontal)
        FPanel.setHorizontalScrollBarPolicy(policy);
    else
        FPanel.setVerticalScrollBarPolicy(policy);
    // Both steps derive from the current extent, so they are renewed on each resize: an extent of
    // 300 gives a page step of 270 and a smooth line step of 27.
    FPageStep = VisibleExtent() * 9 / 10;
    if (FSmooth) FIncrement = FPageStep / 10;
    bar->setSingleStep(FIncrement);
    bar->setTracking(FTracking);
    // A set thumb size gives a thumb of 10 pixels, whatever the size asked.
    auto* look = static_cast<TFlatBarStyle*>(FLook);
    look->ThumbColor = FPanel.BarColor;
    look->FixedThumb = FThumbSize > 0;
    bar->update();
}

// Top and Bottom jump at once, even on a smooth bar. Without Smooth a page is the whole visible
// extent, not FPageStep.
void TVornScrollBar::HandleScrollCode(TScrollCode code) {
    const bool up = code == TScrollCode::LineUp || code == TScrollCode::PageUp;
    const bool line = code == TScrollCode::LineUp || code == TScrollCode::LineDown;
    switch (code) {
        case TScrollCode::Top:
            SetPosition(0);
            return;
        case TScrollCode::Bottom:
            SetPosition(MaxPosition());
            return;
        default:
            break;
    }
    const int sign = up ? -1 : 1;
    if (FSmooth) {
        const int amount = line ? FIncrement : FPageStep;
        const int steps = line ? FLineSteps : FPageSteps;
        // Integer division loses pixels, so the rest is passed along as one last move: a page step
        // of 270 in 12 steps is 12 * 22 = 264 plus 6, and a line of 27 in 4 steps is 4 * 6 = 24
        // plus 3. The sign goes on both parts.
        Step(sign * (amount / steps), steps, sign * (amount % steps));
        return;
    }
    SetPosition(Position() + sign * (line ? FIncrement : VisibleExtent()));
}

// Blocks the caller until the move is done: with the default Pause a page of 12 steps waits 11
// times 10 ms. SetPosition clamps each step, so reaching an end early is harmless to the position.
void TVornScrollBar::Step(int delta, int steps, int remainder) {
    FStepping = true;
    for (int i = 0; i < steps; ++i) {
        if (i > 0 && FPanel.Pause) FPanel.Pause(FStepPause);
        SetPosition(Position() + delta);
        // Painted at once, since an update() would wait for the event loop, which does not run
        // between the steps.
        FPanel.viewport()->repaint();
    }
    if (remainder != 0) SetPosition(Position() + remainder);
    FStepping = false;
}

TVornScrollPanel::TVornScrollPanel(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollContent"));
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    content->setPalette(pal);
    setWidget(content);
    Pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    FHorz = std::make_unique<TVornScrollBar>(*this, Qt::Horizontal);
    FVert = std::make_unique<TVornScrollBar>(*this, Qt::Vertical);
    // UpdateRange returns early until both bars exist, so AutoScroll is switched on only after
    // both are made.
    FHorz->SetAutoScroll(true);
    FVert->SetAutoScroll(true);
}

TVornScrollPanel::~TVornScrollPanel() = default;

// Both ranges are measured before the content is resized, as its size needs both. The content is
// at least as large as the viewport, so its white background fills the panel when the children are
// few. setWidgetResizable is off, which leaves this sizing to the method.
void TVornScrollPanel::UpdateRange() {
    if (!FHorz || !FVert) return;  // during construction
    FHorz->Update();
    FVert->Update();
    const QSize view = viewport()->size();
    widget()->resize(std::max(view.width(), FHorz->Range()),
                     std::max(view.height(), FVert->Range()));
    FHorz->ApplyLook();
    FVert->ApplyLook();
}

// Does nothing for null, for the content widget itself or for a control outside it. Positions are
// taken relative to the viewport, so a negative start means the control is scrolled off at the top
// or left.
void TVornScrollPanel::BringIntoView(QWidget* control) {
    if (!control || !widget()->isAncestorOf(control)) return;
    const QPoint at = control->mapTo(viewport(), QPoint(0, 0));
    const int mh = FHorz->Margin(), mv = FVert->Margin();
    const QRect r(at.x() - mh, at.y() - mv, control->width() + 2 * mh, control->height() + 2 * mv);
    auto bring = [](TVornScrollBar& bar, int first, int last, int client) {
        if (first < 0) {
            bar.SetPosition(bar.Position() + first);
        } else if (last > client) {
            // A control larger than the view is aligned at its start: with client 300, first 250
            // and last 700, last becomes 550 and the bar moves by 250, which puts first at 0.
            last = std::min(last, first + client);
            bar.SetPosition(bar.Position() + last - client);
        }
    };
    bring(*FHorz, r.left(), r.left() + r.width(), viewport()->width());
    bring(*FVert, r.top(), r.top() + r.height(), viewport()->height());
}

void TVornScrollPanel::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    UpdateRange();
}

// The window has no parent, so the dialog does not delete it; whoever creates the shadow must also
// destroy it.
TFormShadow::TFormShadow(QWidget* dialog)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      FDialog(dialog) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("FormShadow"));
    if (dialog) dialog->installEventFilter(this);
}

TFormShadow::~TFormShadow() {
    if (FDialog) FDialog->removeEventFilter(this);
}

// The wish is remembered, so switching it on before the dialog is shown works: the dialog's Show
// event runs Follow again.
void TFormShadow::SetShadowVisible(bool on) {
    FOn = on;
    Follow();
}

void TFormShadow::Follow() {
    if (!FDialog) return;
    // Without a compositor the shadow would be a black frame.
    if (!FOn || !FDialog->isVisible() || !TranslucentWindowsShown()) {
        hide();
        return;
    }
    setGeometry(ShadowRect(FDialog->frameGeometry()));
    show();
    // Directly below the dialog.
    FDialog->raise();
}

bool TFormShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FDialog) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                Follow();
                break;
            default:
                break;
        }
    }
    // The dialog's events are only observed and pass on to the dialog.
    return QWidget::eventFilter(watched, event);
}

void TFormShadow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Rings from the outside in, each a little darker.
    for (int i = 0; i < Size; ++i) {
        // Alpha grows with the square of the ring number: 0 for i = 0, 64 * 40 / 256 = 10 for i =
        // 7 and 40 for i = 15. Each rectangle is filled over the earlier ones, so the darkness
        // also adds up towards the dialog.
        const int alpha = (i + 1) * (i + 1) * 40 / (Size * Size);
        p.setBrush(QColor(0, 0, 0, alpha));
        p.drawRoundedRect(QRectF(rect()).adjusted(i, i, -i, -i), Size - i, Size - i);
    }
}

}  // namespace viewlib
