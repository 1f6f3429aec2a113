/*
 * Measures, places and paints tool tips as balloons. Once UseCustomHint has installed the
 * application's event filter, a tool tip event goes to ActivateHint, which cuts the text by GBK
 * bytes, picks a side of the mouse and paints frame and text into one image that paintEvent
 * copies. The switch, the mode and the pauses are shared by all hint objects: building a
 * Tfrm_KTDKDJHint overwrites both pauses, and building or destroying a TCustomHint turns the
 * switch on or off.
 */
#include "viewlib/views/KTDKDJHint.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <atomic>

#include "framework/f_Debug.h"
#include "rtl/Text.h"
#include "viewlib/controls/Compositing.h"

namespace shellview::forms {

namespace {

std::atomic<bool> GTaxManagement{false};
// The custom-hint switch: read by every balloon window.
bool GCustomHint = false;
int GHintHidePause = 2500;
int GHintPause = 500;
constexpr const char* HintFontName = "微软雅黑";

// Bytes of the character that starts at `s[i]` in GBK (GB18030 four-byte forms included).
size_t CharBytes(std::string_view s, size_t i) {
    // A byte below 0x81, or the last byte of the text, counts as one. A second byte from 0x30 to
    // 0x39 marks a four-byte form if four bytes are there; otherwise the character takes two.
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x81 || i + 1 >= s.size()) return 1;
    const auto b2 = static_cast<unsigned char>(s[i + 1]);
    if (b2 >= 0x30 && b2 <= 0x39 && i + 3 < s.size()) return 4;
    return 2;
}

// Counts bytes but moves by whole characters: after 53 ASCII bytes a two-byte character would
// reach 55, so the first piece ends at 53 and the character opens the next. Exactly 54 bytes stay
// in one piece, and an empty line still gives one empty piece.
void CutLine(std::string_view line, std::vector<std::string>& out) {
    size_t start = 0, pos = 0;
    while (pos < line.size()) {
        const size_t n = std::min(CharBytes(line, pos), line.size() - pos);
        if (pos + n - start > static_cast<size_t>(HintLineBytes)) {
            out.emplace_back(line.substr(start, pos - start));
            start = pos;
        }
        pos += n;
    }
    out.emplace_back(line.substr(start));
}

QFont PixelFont(int pixels) {
    QFont f(QString::fromUtf8(HintFontName));
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

void SetHintTaxManagementMode(bool on) { GTaxManagement.store(on); }
bool HintTaxManagementMode() { return GTaxManagement.load(); }

std::vector<std::string> HintLines(std::string_view gbk) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        // Searching raw bytes works because no byte of a multi-byte GBK character is 0x0A. What
        // follows the last line feed is a line too: "a\n" gives "a" and an empty line, and an
        // empty text gives one empty line.
        const size_t lf = gbk.find('\n', start);
        std::string_view line =
            gbk.substr(start, lf == std::string_view::npos ? gbk.npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        CutLine(line, lines);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

THintMetrics MeasureHint(std::string_view gbk, int zhWidth, int zhHeight,
                         const std::function<int(std::string_view)>& width) {
    THintMetrics m;
    m.Lines = HintLines(gbk);
    // A tenth of the height is added and cut to a whole pixel: 17 gives a step of 18, so three
    // lines take 54.
    m.LineStep = zhHeight + static_cast<int>(zhHeight * 0.1);
    const bool broken = gbk.find('\n') != std::string_view::npos;
    if (broken) {
        m.Width = 27 * zhWidth;
        m.Height = static_cast<int>(m.Lines.size()) * m.LineStep;
    } else if (gbk.size() <= static_cast<size_t>(HintLineBytes - 1)) {
        m.Width = width(gbk);
        m.Height = zhHeight;
    } else {
        // 54 bytes are 27 two-byte characters, here with half a character to spare. An unbroken
        // text of exactly 54 bytes already comes here, as the measured case ends at 53.
        m.Width = 27 * zhWidth + zhWidth / 2;
        // One step per piece: a character moved past a cut can add a piece to length / 54.
        m.Height = static_cast<int>(m.Lines.size()) * m.LineStep;
    }
    return m;
}

TDrawHint::TDrawHint() : Font(PixelFont(13)) {}

// Measures with the font as it stands now; after a change of Font the metrics are stale until the
// next call.
void TDrawHint::SetHint(const QString& text) {
    FText = text;
    const std::string gbk = rtl::ToGbk(text.toStdString());
    const QFontMetrics fm(Font);
    const QString zh = QStringLiteral("中");
    FMetrics = MeasureHint(gbk, fm.horizontalAdvance(zh), fm.height(), [&fm](std::string_view s) {
        return fm.horizontalAdvance(QString::fromStdString(rtl::FromGbk(s)));
    });
}

void TDrawHint::HintTextOut(QPainter& p, int x, int top, bool taxManagement) const {
    try {
        p.save();
        p.setFont(Font);
        p.setPen(taxManagement ? QColor(110, 110, 110) : QColor(51, 51, 51));
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(BackColor);
        const QFontMetrics fm(Font);
        for (size_t i = 0; i < FMetrics.Lines.size(); ++i) {
            const QString line = QString::fromStdString(rtl::FromGbk(FMetrics.Lines[i]));
            p.drawText(x, top + static_cast<int>(i) * FMetrics.LineStep + fm.ascent(), line);
        }
        p.restore();
    } catch (const std::exception&) {
        p.restore();
        framework::DebugLogError("[TDrawHint.HintTextOut]" + FText.toStdString());
    }
}

TBalloonShape BalloonShape(const QRect& frame, int arrowStyle) {
    const int l = frame.left(), t = frame.top();
    // Added up by hand because QRect::right() and bottom() lie one pixel short of these sums. A
    // 130 x 60 frame at (0, 0) with the arrow up gives a body at (2, 11) of 124 x 47 and the arrow
    // (56, 11), (64, 2), (72, 11).
    const int r = frame.left() + frame.width(), b = frame.top() + frame.height();
    TBalloonShape s;
    if (arrowStyle == ArrowDown)
        s.Body = QRect(l + 2, t, (r - 4) - (l + 2), (b - 13) - t);
    else
        s.Body = QRect(l + 2, t + 11, (r - 4) - (l + 2), (b - 2) - (t + 11));
    const int base = s.Body.left() + (s.Body.width() - HintArrowWidth) / 2;
    const int edge = arrowStyle == ArrowDown ? s.Body.top() + s.Body.height() : s.Body.top();
    const int apex = arrowStyle == ArrowDown ? edge + HintArrowHeight : edge - HintArrowHeight;
    s.Arrow << QPoint(base, edge) << QPoint(base + HintArrowWidth / 2, apex)
            << QPoint(base + HintArrowWidth, edge);
    return s;
}

TDrawFrame::TDrawFrame() {
    if (HintTaxManagementMode()) {
        BorderColor = QColor(195, 209, 176);
        FillColor = QColor(224, 242, 202);
    } else {
        BorderColor = QColor(156, 224, 241);
        FillColor = QColor(231, 244, 251);
    }
}

void TDrawFrame::Draw(QPainter& p) const {
    const TBalloonShape s = BalloonShape(Frame, ArrowStyle);
    QPainterPath body;
    body.addRoundedRect(QRectF(s.Body), 1, 1);
    QPainterPath arrow;
    arrow.addPolygon(QPolygonF(s.Arrow));
    arrow.closeSubpath();
    // One united outline keeps the border from crossing the arrow's base; the half-pixel shift
    // below centres the one-pixel pen on pixels.
    const QPainterPath outline = body.united(arrow);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outline, FillColor);
    p.strokePath(outline.translated(0.5, 0.5), QPen(BorderColor, 1));
    p.restore();
}

THintPlacement PlaceHint(QPoint mouse, QSize size, const QRect& desktop) {
    THintPlacement pl;
    QRect r(mouse, size);
    r.translate(-size.width() / 2, 0);
    pl.TextTop = 24;
    pl.ArrowStyle = ArrowUp;
    // On a desktop from 0 to 768 a balloon 60 high at y 700 ends at 760 and stays below; at y 720
    // it would end at 780, so it moves to 645 through 705.
    if (r.top() + r.height() > desktop.top() + desktop.height()) {
        // Above the point: its bottom 15 pixels over its former top.
        const int bottom = r.top() - 15;
        r.moveTop(bottom - r.height());
        pl.ArrowStyle = ArrowDown;
        pl.TextTop = 15;
    }
    pl.Window = r;
    return pl;
}

Tfrm_KTDKDJHint::Tfrm_KTDKDJHint()
    : lbl_Font(PixelFont(13)),
      lbl_ng_Font(PixelFont(19)),
      lbl_ng_FontColor(110, 110, 110),
      lbl_ng_BorderColor(193, 210, 168),
      lbl_ng_BgkColor(Qt::white) {
    GHintHidePause = HintHidePause();
    GHintPause = HintPause();
}

int Tfrm_KTDKDJHint::HintHidePause() const {
    bool ok = false;
    const int v = edt_HHPause.trimmed().toInt(&ok);
    return ok ? v : 60000;
}

int Tfrm_KTDKDJHint::HintPause() const {
    bool ok = false;
    const int v = edt_HintPause.trimmed().toInt(&ok);
    return ok ? v : 500;
}

int ApplicationHintHidePause() { return GHintHidePause; }
int ApplicationHintPause() { return GHintPause; }

TCustomHint::TCustomHint()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("TCustomHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window's corners outside the balloon show what lies below.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    GCustomHint = true;
    Desktop = [this] {
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    };
}

// The switch is one for all windows: destroying any TCustomHint turns it off, even while another
// lives.
TCustomHint::~TCustomHint() { GCustomHint = false; }

void TCustomHint::ActivateHint(QPoint mouse, const QString& text) {
    if (!GCustomHint) {
        QToolTip::showText(mouse, text);
        return;
    }
    const bool tax = HintTaxManagementMode();
    // Measured with the font it is drawn in.
    FDrawHint.Font = tax ? FConfig.lbl_ng_Font : FConfig.lbl_Font;
    FDrawHint.SetHint(text);
    const THintMetrics& m = FDrawHint.Metrics();
    // 15 pixels on each side of the text; the 39 are 24 + 15, the room above and below it,
    // exchanged when the arrow points down.
    const QSize size(m.Width + 30, m.Height + 39);
    const THintPlacement pl = PlaceHint(mouse, size, Desktop());
    FTextTop = pl.TextTop;
    FFrame.Frame = QRect(QPoint(0, 0), size);
    FFrame.ArrowStyle = pl.ArrowStyle;
    if (tax) {
        FFrame.BorderColor = FConfig.lbl_ng_BorderColor;
        FFrame.FillColor = FConfig.lbl_ng_BgkColor;
    } else {
        FFrame.BorderColor = QColor(227, 228, 232);
        FFrame.FillColor = Qt::white;
    }
    FDrawHint.BackColor = FFrame.FillColor;
    FBitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
    FBitmap.fill(Qt::transparent);
    {
        QPainter p(&FBitmap);
        FFrame.Draw(p);
        FDrawHint.HintTextOut(p, HintTextLeft, FTextTop, tax);
    }
    FShownText = text;
    setGeometry(pl.Window);
    show();
    raise();
    update();
    // Each showing starts its own timer; one left from a different text finds FShownText changed
    // and does nothing. With `this` as context it never runs after the window is gone.
    QTimer::singleShot(ApplicationHintHidePause(), this, [this, text] {
        if (FShownText == text) HideHint();
    });
}

void TCustomHint::HideHint() {
    FShownText.clear();
    hide();
}

void TCustomHint::paintEvent(QPaintEvent*) {
    viewlib::ShapeTranslucentWindow(this, FBitmap);
    QPainter p(this);
    p.drawImage(0, 0, FBitmap);
}

namespace {

// Turns the application's tool tips into balloons of one hint window while the switch is on.
class THintRouter : public QObject {
public:
    QPointer<TCustomHint> Hint;
    // Installed on the application, so it sees the events of other objects before they do.
    // Returning true for a tool tip keeps Qt from showing its own; the events that hide the
    // balloon return false and still reach their target.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!Hint) return false;
        switch (e->type()) {
            case QEvent::ToolTip: {
                auto* w = qobject_cast<QWidget*>(watched);
                if (!w) return false;
                const QString tip = w->toolTip();
                if (tip.isEmpty()) {
                    Hint->HideHint();
                    return false;
                }
                Hint->ActivateHint(static_cast<QHelpEvent*>(e)->globalPos(), tip);
                return true;
            }
            case QEvent::Leave:
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
                if (Hint->isVisible()) Hint->HideHint();
                return false;
            default:
                return false;
        }
    }
};

THintRouter* GRouter = nullptr;

}  // namespace

void UseCustomHint(bool enable) {
    if (enable) {
        if (!GRouter) {
            GRouter = new THintRouter;
            GRouter->Hint = new TCustomHint;
            qApp->installEventFilter(GRouter);
        }
        // Needed on a repeated call too, since destroying another TCustomHint clears the switch.
        GCustomHint = true;
        return;
    }
    GCustomHint = false;
    if (GRouter) {
        // The filter goes first so that no event reaches the router during the deletes. The window
        // has no parent and must be deleted here; the QPointer gives null if it is already gone,
        // which delete accepts.
        qApp->removeEventFilter(GRouter);
        delete GRouter->Hint.data();
        delete GRouter;
        GRouter = nullptr;
    }
}

bool CustomHintOn() { return GCustomHint; }
TCustomHint* ApplicationHint() { return GRouter ? GRouter->Hint.data() : nullptr; }

}  // namespace shellview::forms
