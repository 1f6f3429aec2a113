/*
 * Draws a label either as plain text, with an optional asterisk mark and a link font under the
 * pointer, or as markup with inline styles. For markup, ParseMarkup flattens the caption into
 * single characters, each carrying its line, font and colours, and PaintMarkup places them one
 * after another. The caption is parsed again at each paint, so nothing has to be kept in step when
 * the text or font changes. Setters request a repaint, and those that move the text also announce
 * a new size hint.
 */
#include "viewlib/baseforms/UlvLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <array>

namespace shellview::forms {

namespace {

struct TNamedColor {
    const char* Name;
    QColor Color;
};

// The colour names of the markup (lower case).
const std::array<TNamedColor, 24> NamedColors{{
    {"clblack", QColor(0, 0, 0)},
    {"clmaroon", QColor(128, 0, 0)},
    {"clgreen", QColor(0, 128, 0)},
    {"clolive", QColor(128, 128, 0)},
    {"clnavy", QColor(0, 0, 128)},
    {"clpurple", QColor(128, 0, 128)},
    {"clteal", QColor(0, 128, 128)},
    {"clgray", QColor(128, 128, 128)},
    {"clsilver", QColor(192, 192, 192)},
    {"clred", QColor(255, 0, 0)},
    {"cllime", QColor(0, 255, 0)},
    {"clyellow", QColor(255, 255, 0)},
    {"clblue", QColor(0, 0, 255)},
    {"clfuchsia", QColor(255, 0, 255)},
    {"claqua", QColor(0, 255, 255)},
    {"clwhite", QColor(255, 255, 255)},
    {"clmoneygreen", QColor(192, 220, 192)},
    {"clskyblue", QColor(166, 202, 240)},
    {"clcream", QColor(255, 251, 240)},
    {"clmedgray", QColor(160, 160, 164)},
    {"clbtnface", QColor(240, 240, 240)},
    {"clbtnshadow", QColor(160, 160, 160)},
    {"clwindow", QColor(255, 255, 255)},
    {"clwindowtext", QColor(0, 0, 0)},
}};

// The value counts only when true is returned; callers check the text's length beforehand.
bool HexByte(const QString& text, qsizetype at, int& value) {
    bool ok = false;
    value = text.mid(at, 2).toInt(&ok, 16);
    return ok;
}

}  // namespace

QColor ReadMarkupColor(const QString& text, bool& ok) {
    ok = false;
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) {
        // The table's names are lower case, so the text is lowered once and compared exactly. An
        // unknown name leaves `ok` false, and ParseMarkup then keeps the colour it has.
        const std::string name = t.toLower().toStdString();
        for (const TNamedColor& c : NamedColors)
            if (name == c.Name) {
                ok = true;
                return c.Color;
            }
        return {};
    }
    if (t.startsWith(u'#')) {
        int r = 0, g = 0, b = 0;
        // Red comes first here: "#FF8000" gives 255, 128, 0.
        if (t.size() != 7 || !HexByte(t, 1, r) || !HexByte(t, 3, g) || !HexByte(t, 5, b)) return {};
        ok = true;
        return QColor(r, g, b);
    }
    if (t.startsWith(u'$')) {
        // "$00BBGGRR": blue, green and red from the fourth character on.
        int r = 0, g = 0, b = 0;
        // The order is reversed against '#': "$00FF0000" is blue. The two digits after '$' are not
        // read.
        if (t.size() != 9 || !HexByte(t, 3, b) || !HexByte(t, 5, g) || !HexByte(t, 7, r)) return {};
        ok = true;
        return QColor(r, g, b);
    }
    bool number = false;
    const qlonglong n = t.toLongLong(&number);
    // A plain number holds red in its lowest byte: 255 is red and 16711680 is blue. Text that is
    // no number counts as 0 and reads as black, with `ok` still set.
    const uint32_t v = number ? static_cast<uint32_t>(n) : 0;
    ok = true;
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

std::vector<TMarkupChar> ParseMarkup(const QString& caption, const QFont& font,
                                     const QColor& color) {
    std::vector<TMarkupChar> out;
    QFont f = font;
    QColor fc = color, bg;
    // A size is kept as the font gives it: in points or in pixels.
    qreal keptPoints = f.pointSizeF();
    // Qt gives -1 for whichever unit the font was not set in, so both are kept and the closing tag
    // restores the valid one.
    int keptPixels = f.pixelSize();
    QString keptFamily = f.family();
    // One earlier value is kept per kind of tag, not a stack. In
    // "<FC=clRed>a<FC=clBlue>b</FC>c</FC>d" the inner tag overwrites the kept colour with red, so
    // c and d are both red.
    QColor keptColor = fc, keptBg = bg;
    int line = 0;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == u'<') {
            const qsizetype close = caption.indexOf(u'>', i + 1);
            if (close < 0) break;  // the rest of the text is taken as the unclosed tag
            const QString tag = caption.mid(i + 1, close - i - 1);
            // The loop's own increment then steps past the '>'.
            i = close;
            const bool closing = tag.startsWith(u'/');
            const QString body = closing ? tag.mid(1) : tag;
            const qsizetype eq = body.indexOf(u'=');
            // Names are compared in upper case, so tags may be written in either case. A tag that
            // matches none of the names below is swallowed without effect.
            const QString name = (eq < 0 ? body : body.left(eq)).trimmed().toUpper();
            const QString value = eq < 0 ? QString() : body.mid(eq + 1).trimmed();
            if (name == QLatin1String("B")) {
                f.setBold(!closing);
            } else if (name == QLatin1String("I")) {
                f.setItalic(!closing);
            } else if (name == QLatin1String("U")) {
                f.setUnderline(!closing);
            } else if (name == QLatin1String("BR")) {
                if (!closing) ++line;
            } else if (name == QLatin1String("FS")) {
                if (closing) {
                    if (keptPixels > 0)
                        f.setPixelSize(keptPixels);
                    else
                        f.setPointSizeF(keptPoints);
                } else {
                    // Kept even if the new size turns out to be unusable, so the closing tag
                    // restores a size in any case.
                    keptPoints = f.pointSizeF();
                    keptPixels = f.pixelSize();
                    bool ok = false;
                    const int size = value.toInt(&ok);
                    if (ok && size > 0) f.setPointSize(size);
                }
            } else if (name == QLatin1String("FF")) {
                if (closing) {
                    f.setFamily(keptFamily);
                } else {
                    keptFamily = f.family();
                    if (!value.isEmpty()) f.setFamily(value);
                }
            } else if (name == QLatin1String("FC") || name == QLatin1String("COLOR")) {
                // FC changes the text colour and COLOR the background. The background starts
                // invalid, which PaintMarkup takes as no fill.
                QColor& current = name == QLatin1String("FC") ? fc : bg;
                QColor& kept = name == QLatin1String("FC") ? keptColor : keptBg;
                if (closing) {
                    current = kept;
                } else {
                    kept = current;
                    bool ok = false;
                    const QColor read = ReadMarkupColor(value, ok);
                    if (ok) current = read;
                }
            }
            continue;
        }
        // Control characters, line breaks among them, are dropped; only BR starts a new line.
        if (c.unicode() <= 31) continue;
        out.push_back({c, line, f, fc, bg});
    }
    return out;
}

TUlvLabel::TUlvLabel(QWidget* parent) : TUlvLabel(QString(), parent) {}

TUlvLabel::TUlvLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Taken from the font at construction; a later setFont does not reach it, so callers that
    // change the font set the link font too.
    FLinkFont = font();
    FLinkFont.setUnderline(true);
}

void TUlvLabel::SetIsHtml(bool v) {
    FIsHtml = v;
    update();
}
void TUlvLabel::SetIsLink(bool v) {
    FIsLink = v;
    update();
}
void TUlvLabel::SetLinkFont(const QFont& f) {
    FLinkFont = f;
    update();
}
void TUlvLabel::SetMarked(bool v) {
    FMarked = v;
    // The mark shifts the text to the right, which changes sizeHint, so layouts must ask again.
    updateGeometry();
    update();
}
void TUlvLabel::SetMarkColor(const QColor& c) {
    FMarkColor = c;
    update();
}
void TUlvLabel::SetMarkPadding(int v) {
    FMarkPadding = v;
    updateGeometry();
    update();
}

// With a padding of 4 the text starts 5 pixels in. sizeHint and paintEvent both use this value, so
// the room reserved matches the shift.
int TUlvLabel::TextLeft() const { return FMarked ? FMarkPadding + 1 : 0; }

QFont TUlvLabel::TextFont() const { return FIsLink && FHover ? FLinkFont : font(); }

QSize TUlvLabel::sizeHint() const {
    const QFontMetrics fm(TextFont());
    // An empty text measures as one blank.
    const QString t = text().isEmpty() ? QStringLiteral(" ") : text();
    return {fm.horizontalAdvance(t) + TextLeft() + 2, fm.height() + 2};
}

void TUlvLabel::enterEvent(QEnterEvent* e) {
    // Recorded for labels that are not links as well, so turning the link on under the pointer
    // shows the link font at once.
    FHover = true;
    if (FIsLink) update();
    QLabel::enterEvent(e);
}

void TUlvLabel::leaveEvent(QEvent* e) {
    FHover = false;
    if (FIsLink) update();
    QLabel::leaveEvent(e);
}

void TUlvLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Markup takes its own path: the mark, the link font, the alignment and the disabled look
    // below apply to plain text only.
    if (FIsHtml) {
        PaintMarkup(p);
        return;
    }
    if (!testAttribute(Qt::WA_TranslucentBackground)) p.fillRect(rect(), palette().window());
    QRect r = contentsRect();
    if (FMarked) {
        p.setPen(FMarkColor);
        p.setFont(font());
        // The mark is drawn two pixels lower and in the normal font, so hovering does not alter
        // it.
        p.drawText(r.translated(0, 2), static_cast<int>(alignment()), QStringLiteral("*"));
        r.setLeft(r.left() + TextLeft());
    }
    p.setFont(TextFont());
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    if (!isEnabled()) {
        p.setPen(palette().color(QPalette::Light));
        // The light copy, one pixel down and right, must come first so that the dark text lies
        // over it and looks engraved.
        p.drawText(r.translated(1, 1), flags, text());
        p.setPen(palette().color(QPalette::Dark));
        p.drawText(r, flags, text());
        return;
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, flags, text());
}

void TUlvLabel::PaintMarkup(QPainter& p) {
    if (!testAttribute(Qt::WA_TranslucentBackground)) p.fillRect(rect(), palette().window());
    const QRect client = contentsRect();
    // All rows take their height from the label's own font; a larger FS size does not make its row
    // taller.
    const int lineHeight = QFontMetrics(font()).boundingRect(QStringLiteral("Ag")).height();
    const std::vector<TMarkupChar> chars =
        ParseMarkup(text(), font(), palette().color(QPalette::WindowText));
    int x = client.left(), line = 0;
    for (const TMarkupChar& c : chars) {
        // Lines can jump by more than one, since BR tags in a row leave no character behind for
        // the empty lines.
        if (c.Line != line) {
            line = c.Line;
            x = client.left();
        }
        const QFontMetrics fm(c.Font);
        const int w = fm.horizontalAdvance(c.Char);
        const int bottom = client.top() + (line + 1) * lineHeight;
        // Only the character's left edge is tested, so one that crosses the right border is still
        // drawn in part. The loop goes on past the border, because a later line starts at the left
        // again.
        if (x < client.right() && bottom - lineHeight < client.bottom()) {
            if (c.Background.isValid())
                p.fillRect(QRect(x, bottom - lineHeight, w, lineHeight), c.Background);
            p.setFont(c.Font);
            p.setPen(c.Color);
            // drawText takes the baseline, so the descent is subtracted; characters of different
            // sizes then share the row's bottom edge.
            p.drawText(x, bottom - fm.descent(), QString(c.Char));
        }
        x += w;
    }
}

}  // namespace shellview::forms
