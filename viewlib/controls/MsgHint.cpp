/*
 * Shows a message balloon beside a control and keeps it there while the control moves. ShowHint
 * stores the text and placement, lays the balloon out and puts an event filter on the control and
 * its ancestors, whose moves lead to Follow. FAway marks a balloon that is still wanted but hidden
 * because its control is scrolled out of its pane; Follow brings it back, while an edit, a lost
 * focus or a hidden control clears the mark and ends it. The slot owns one balloon and replaces it
 * on demand.
 */
#include "viewlib/controls/MsgHint.h"

#include "viewlib/controls/Compositing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "viewlib/draw/StdFont.h"
#include "viewlib/controls/WindowPlace.h"

namespace viewlib {

// Breaks between any two characters, not at words. With characters 10 wide and a line of 35,
// "abcd" fills "abc" at 30, finds 40 too wide, and starts again with "d".
QStringList BreakBalloonText(const QString& text, const QFontMetrics& fm, int lineWidth) {
    QStringList lines;
    QString line;
    int i = 0;
    while (i < text.size()) {
        // A surrogate pair is one character.
        const int len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString trial = line + text.mid(i, len);
        const int w = fm.horizontalAdvance(trial);
        if (w > lineWidth) {
            // A character wider than a whole line alone ends the text there.
            if (line.isEmpty()) break;
            lines << line;
            line.clear();
            // `i` has not moved, so the same character is tried again on the empty line.
            continue;
        }
        line = trial;
        i += len;
        if (w == lineWidth) {
            lines << line;
            line.clear();
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

TBalloonLayout LayoutBalloon(const QRect& anchor, const QRect& screen, const QString& text,
                             const QFontMetrics& fm, int width, int gap, int shift, bool above,
                             const QRect& bounds) {
    using M = TBalloonMetrics;
    TBalloonLayout l;
    l.LineHeight = fm.height();
    l.Lines = BreakBalloonText(text, fm, width - 2 * M::MarginX);
    // Empty text still gets a body one line high.
    const int n = std::max<int>(1, static_cast<int>(l.Lines.size()));
    l.BodyHeight = n * l.LineHeight + 2 * M::MarginY + (n - 1) * M::LineSpacing;
    const int height = l.BodyHeight + M::ArrowHeight;
    const int anchorBottom = anchor.y() + anchor.height();
    // Goes above when asked to or when the screen has no room below: an anchor ending at 1000 with
    // a height of 70 and a gap of 15 needs 1085, more than a screen of 1080 offers.
    l.Above = above || screen.y() + screen.height() < anchorBottom + height + gap;
    // The pane turns the balloon upwards just when it fits there inside the pane; otherwise it
    // stays below and may reach past the pane.
    if (!l.Above && !bounds.isEmpty() && bounds.y() + bounds.height() < anchorBottom + height + gap &&
        anchor.y() - height - gap >= bounds.y())
        l.Above = true;
    const int top = l.Above ? anchor.y() - height - gap : anchorBottom + gap;
    // A positive shift moves the balloon left of the control's edge.
    l.Window = QRect(anchor.x() - shift, top, width, height);
    return l;
}

TControlMsgHint::TControlMsgHint(QWidget* control)
    : QWidget(control, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput),
      FControl(control) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A click on the balloon reaches what lies under it (often the next field).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("ControlMsgHint"));
    // The message is stale once the field changes or loses the focus.
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    // For a composite control the line edit found inside it is watched. textEdited reports the
    // user's typing, not a setText by the program.
    if (!edit && control) edit = control->findChild<QLineEdit*>();
    // Stale: hidden for good, also while scrolled away.
    const auto drop = [this] {
        FAway = false;
        hide();
    };
    if (edit) connect(edit, &QLineEdit::textEdited, this, drop);
    if (auto* box = qobject_cast<QComboBox*>(control))
        connect(box, &QComboBox::activated, this, drop);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A balloon hidden while scrolled away still counts as open and must be dropped too.
        if ((!isVisible() && !FAway) || !FControl) return;
        auto inside = [this](QWidget* w) {
            // The climb passes window borders, so focus moving to a popup parented inside the
            // control does not close the balloon.
            for (; w; w = w->parentWidget())
                if (w == FControl) return true;
            return false;
        };
        if (inside(old) && !inside(now)) {
            FAway = false;
            hide();
        }
    });
}

TControlMsgHint::~TControlMsgHint() { Watch(false); }

QFont TControlMsgHint::BalloonFont() const {
    QFont f = StdFont();
    f.setPixelSize(FoneSize);
    return f;
}

QRect TControlMsgHint::AnchorRect() const {
    if (!FControl) return {};
    return RectOnScreen(FControl);
}

QRect TControlMsgHint::ScreenRect() const {
    QScreen* s = FControl ? FControl->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}

// Finds the viewport of the nearest scroll area around the control. An empty result means there is
// none, and callers then skip the pane checks.
QRect TControlMsgHint::PaneRect() const {
    for (QWidget* w = FControl; w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        if (area && area->viewport() == w)
            return RectOnScreen(w);
    }
    return {};
}

void TControlMsgHint::ShowHint(const QString& text, int gap, int shift, bool above) {
    FText = text;
    FGap = gap;
    FShift = shift;
    FAbove = above;
    FAnchor = AnchorRect();
    // The balloon widens to a wider control and stays so.
    FWidth = std::max(FWidth, FAnchor.width());
    const QRect pane = PaneRect();
    FLayout = LayoutBalloon(FAnchor, ScreenRect(), text, QFontMetrics(BalloonFont()), FWidth, gap,
                            shift, above, pane);
    setGeometry(FLayout.Window);
    // Watching starts even when the control is out of view now, so that Follow can show the
    // balloon once it scrolls in.
    Watch(true);
    FAway = !pane.isEmpty() && !pane.intersects(FAnchor);
    if (!FAway) show();
    update();
}

void TControlMsgHint::Follow() {
    // The balloon of a disabled control stays where it is.
    if (!FControl || !FControl->isEnabled()) return;
    const QRect now = AnchorRect();
    const QRect pane = PaneRect();
    if (!pane.isEmpty() && !pane.intersects(now)) {
        // Scrolled out of view: a balloon there would float over what lies beside the pane.
        if (isVisible()) {
            FAway = true;
            hide();
        }
        return;
    }
    // FAnchor is not updated on the way out, so a control scrolled back to its old spot compares
    // equal. The FAway test lets that case through to be shown again.
    if (now == FAnchor && !FAway) return;
    FAnchor = now;
    FLayout = LayoutBalloon(now, ScreenRect(), FText, QFontMetrics(BalloonFont()), FWidth, FGap,
                            FShift, FAbove, pane);
    setGeometry(FLayout.Window);
    // A dropped balloon has FAway false, so it is at most moved here and stays hidden.
    if (FAway) {
        FAway = false;
        show();
    }
}

// Starts by removing the old filters, so repeated calls pick up a changed chain of parents without
// leaving filters on the former ones.
void TControlMsgHint::Watch(bool on) {
    for (auto& w : FWatched)
        if (w) w->removeEventFilter(this);
    FWatched.clear();
    if (!on) return;
    // Ancestors are needed because a child gets no Move event when its parent moves.
    for (QWidget* w = FControl; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        FWatched << w;
    }
}

bool TControlMsgHint::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            Follow();
            break;
        case QEvent::Hide:
            // Ancestors are watched too, but just the control's own hiding ends the balloon.
            if (watched == FControl) {
                FAway = false;
                hide();
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void TControlMsgHint::paintEvent(QPaintEvent*) {
    using M = TBalloonMetrics;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(BKColor);
    const int w = width();
    const int body = FLayout.BodyHeight;
    const qreal tip = M::ArrowLeft + M::ArrowWidth / 2.0;
    QPainterPath path;
    int top = 0;
    // The arrow points at the control: under the body when the balloon is above, otherwise on top,
    // with the body and text pushed down by the arrow's height.
    if (FLayout.Above) {
        path.addRoundedRect(QRectF(0, 0, w, body), 6, 6);
        QPolygonF arrow{{qreal(M::ArrowLeft), qreal(body)},
                        {tip, qreal(body + M::ArrowHeight)},
                        {qreal(M::ArrowLeft + M::ArrowWidth), qreal(body)}};
        path.addPolygon(arrow);
    } else {
        QPolygonF arrow{{tip, 0.0},
                        {qreal(M::ArrowLeft), qreal(M::ArrowHeight)},
                        {qreal(M::ArrowLeft + M::ArrowWidth), qreal(M::ArrowHeight)}};
        path.addPolygon(arrow);
        path.addRoundedRect(QRectF(0, M::ArrowHeight, w, body), 6, 6);
        top = M::ArrowHeight;
    }
    path.setFillRule(Qt::WindingFill);
    ShapeTranslucentWindow(this, path);
    p.drawPath(path);
    p.setPen(FontColor);
    p.setFont(BalloonFont());
    for (int i = 0; i < FLayout.Lines.size(); ++i) {
        // Line pitch, margins and font must match those LayoutBalloon measured with, or the text
        // would outgrow the body.
        const QRect r(M::MarginX, top + M::MarginY + i * (FLayout.LineHeight + M::LineSpacing),
                      w - 2 * M::MarginX, FLayout.LineHeight + M::LineSpacing);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, FLayout.Lines[i]);
    }
}

void TBalloonSlot::Show(QWidget* control, const QString& text, int gap, int shift, bool above) {
    if (FChanged) Release();
    FChanged = false;
    // `control` counts just when a balloon is created; an existing one stays with its first
    // control until it is released.
    if (!FBalloon) FBalloon = new TControlMsgHint(control);
    FBalloon->ShowHint(text, gap, shift, above);
}

void TBalloonSlot::Release() {
    if (FBalloon) {
        FBalloon->hide();
        // Deletion waits for the event loop, as the call may come from within the balloon's own
        // event handling. Hiding takes it off the screen at once.
        FBalloon->deleteLater();
    }
    FBalloon = nullptr;
}

}  // namespace viewlib
