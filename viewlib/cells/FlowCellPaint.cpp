/*
 * Lays out and paints a function cell and answers where the pointer is in it. Painting runs from
 * the frame through the key icon and the title to the sub-items, and stores in each painted
 * sub-item the HitRect its text took up. Hover tracking and click lookup read those rectangles, so
 * they follow the last paint and find nothing before the first one. The state between calls lives
 * in the sub-items (HitRect and Hot), not here. Text is measured with the font last set on the
 * canvas, so SetFont has to come before measuring, wrapping or drawing.
 */
#include "viewlib/cells/FlowCellPaint.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>

namespace shellview::home {

// The low byte is red: FrameHotColor 0xF48542 becomes red 0x42, green 0x85, blue 0xF4.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void TPainterCanvas::SetFont(const TCellFont& font) {
    QFont f(font.Name);
    f.setPointSize(font.Size);
    f.setUnderline(font.Underline);
    f.setBold(font.Bold);
    FPainter.setFont(f);
    // A QFont carries no colour, so it is kept here until TextOut sets the pen.
    FColor = font.Color;
}

// Measured on the painter's device, as the text is drawn there: a font resolved for the screen
// can differ from it (another resolution, an image).
int TPainterCanvas::TextWidth(const QString& text) {
    return FPainter.fontMetrics().horizontalAdvance(text);
}

int TPainterCanvas::TextHeight(const QString&) { return FPainter.fontMetrics().height(); }

void TPainterCanvas::TextOut(int x, int y, const QString& text) {
    FPainter.setPen(ToQColor(FColor));
    // drawText expects the baseline, so the ascent is added to turn the top edge into it.
    FPainter.drawText(x, y + FPainter.fontMetrics().ascent(), text);
}

void TPainterCanvas::RoundRect(const TRectI& r, TColor pen) {
    // Save and restore keep the pen, brush and antialiasing of the frame away from the text drawn
    // afterwards.
    FPainter.save();
    FPainter.setRenderHint(QPainter::Antialiasing);
    FPainter.setPen(ToQColor(pen));
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawRoundedRect(
        QRectF(r.Left + 0.5, r.Top + 0.5, r.Right - r.Left - 1, r.Bottom - r.Top - 1), 5, 5);
    FPainter.restore();
}

void TPainterCanvas::FocusRect(const TRectI& r) {
    FPainter.save();
    FPainter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    FPainter.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the width and height it is given;
    // the -1 keeps the frame inside the exclusive right and bottom edges.
    FPainter.drawRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
    FPainter.restore();
}

namespace {

int Width(const TRectI& r) { return r.Right - r.Left; }
int Height(const TRectI& r) { return r.Bottom - r.Top; }
bool IsEmpty(const TRectI& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
bool Contains(const TRectI& r, QPoint p) {
    return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
}

// Length of the character starting at i (a surrogate pair is one character).
int CharLen(const QString& s, int i) {
    return (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
}

// Bottom and extent of text drawn by lines into t.
struct TDrawn {
    TRectI Rect;
    int Lines = 0;
};

TDrawn DrawWrapped(TCellCanvas& canvas, const QString& text, const TRectI& t, bool flushRight) {
    const QStringList lines = WrapText(canvas, text, Width(t));
    int top = t.Top, bottom = t.Top, widest = 0;
    for (const QString& line : lines) {
        const int w = canvas.TextWidth(line);
        canvas.TextOut(flushRight ? t.Right - w : t.Left, top, line);
        bottom = top + canvas.TextHeight(line);
        top = bottom + 4;
        widest = std::max(widest, w);
    }
    // The caption's own extent, on the right side when flush right, so that hover and clicks
    // meet the text.
    TRectI r{t.Left, t.Top, t.Left + widest, bottom};
    if (flushRight) r = {t.Right - widest, t.Top, t.Right, bottom};
    return {r, static_cast<int>(lines.size())};
}

// Height of text wrapped for width w: lines, their heights and 4 pixels between them.
int WrappedHeight(TCellCanvas& canvas, const QString& text, int w) {
    const int n = static_cast<int>(WrapText(canvas, text, w).size());
    // Two lines of 16 pixels make 2 * 16 + 4 = 36, the same steps DrawWrapped takes.
    return n * canvas.TextHeight(text) + (n - 1) * 4;
}

TCellFont SubItemFont(TCellFont font, const ISubElement& item, bool horizontal, bool wide) {
    font.Color = item.GetColor();
    // Horizontal lists are 11 points whatever the parent's width, vertical ones 10 under a wide
    // parent; only otherwise does the item's own size count.
    font.Size = horizontal ? 11 : wide ? 10 : item.GetFontSize();
    font.Underline = item.GetFontStyleKind() == 1;
    font.Bold = item.GetFontStyleKind() == 2;
    return font;
}

// Moves t in from top and bottom so that the title and sub-items sit in its middle.
void CentreVertically(IFlowCell& cell, TCellCanvas& canvas, TRectI& t, TCellFont font,
                      const TCellFont& titleFont, bool wide) {
    // Measures with the same fonts and wrapping as the painting below, so a change to one has to
    // be made in the other too.
    canvas.SetFont(titleFont);
    const int w = Width(t);
    int h = WrappedHeight(canvas, cell.GetTitle(), w);
    const rtl::Ref<ISubList> list = cell.GetSubList();
    if (list && list->GetCount() > 0) {
        const bool horizontal = list->GetHorizontal();
        for (int i = 0; i < list->GetCount(); ++i) {
            const rtl::Ref<ISubElement> item = list->GetItem(i);
            if (!item || !item->GetVisible()) continue;
            font = SubItemFont(font, *item, horizontal, wide);
            canvas.SetFont(font);
            // A horizontal list is one row, so the first visible item's line height stands for all
            // of it.
            if (horizontal) {
                h += canvas.TextHeight(item->GetCaption());
                break;
            }
            h += WrappedHeight(canvas, item->GetCaption(), w);
        }
        if (!horizontal) h += (list->GetCount() - 1) * 4;
    }
    h += 8;
    // Leaves the title font on the canvas, also on the early return: PaintFlowCell draws the title
    // right after this call without setting the font itself.
    canvas.SetFont(titleFont);
    if (h <= 0) return;
    const int d = Height(t);
    // A box 100 high with content of 60 moves in by 20 at the top and the bottom. Content taller
    // than the box gives a negative inset, which moves the top up and the bottom down.
    const int inset = std::min(static_cast<int>(std::ceil((d - h) / 2.0)), d / 2);
    t.Top += inset;
    t.Bottom -= inset;
}

// Runs the sub-item's icon event on t: false when the icon would not end above c's bottom (the
// item's HitRect is emptied then); otherwise t becomes the part right of the icon.
bool IconStep(ISubElement& item, TCellCanvas& canvas, TRectI& t, const TRectI& c) {
    // Without an icon event t stays as it is, so the caption starts at the left edge. The item's
    // font must already be set, because the icon is as high as one line of its caption.
    const TDrawIndexIconEvent draw = item.GetOnDrawIcon();
    if (!draw) return true;
    TRectI i{t.Left, t.Top, t.Left + 16, t.Top + canvas.TextHeight(item.GetCaption())};
    // The comparison is strict: an icon from 80 to 96 is refused when c ends at 96.
    if (i.Bottom < c.Bottom) {
        draw(canvas.Painter(), item.GetIconIndex(), i);
        t = {i.Right + 4, i.Top, t.Right, i.Bottom};
        return true;
    }
    // Emptied so that hover and clicks no longer find the item where an earlier paint had put it.
    if (!IsEmpty(item.GetHitRect())) item.SetHitRect({});
    return false;
}

// s is the space still free: a horizontal list moves its left edge, a vertical one its top. c
// stays unchanged as the limit for icons, and the first icon that does not fit ends the painting
// of the list.
void PaintSubItems(ISubList& list, bool titled, TCellCanvas& canvas, const TRectI& c,
                   TCellFont font, bool wide) {
    TRectI s = c;
    const bool horizontal = list.GetHorizontal();
    // A horizontal list without a title puts the caption at the right edge and the icon at the
    // left. s is not advanced in this mode.
    const bool inlineMode = !titled && horizontal;
    for (int i = 0; i < list.GetCount(); ++i) {
        const rtl::Ref<ISubElement> item = list.GetItem(i);
        if (!item || !item->GetVisible()) continue;
        font = SubItemFont(font, *item, horizontal, wide);
        canvas.SetFont(font);
        TRectI t = s;
        if (inlineMode) {
            const TDrawn cap = DrawWrapped(canvas, item->GetCaption(), t, true);
            // Reaches from the text to the right edge and leaves the icon at the left out.
            item->SetHitRect({cap.Rect.Left, t.Top, s.Right, cap.Rect.Bottom});
            TRectI left{t.Left, t.Top, cap.Rect.Left, t.Bottom};
            if (!IconStep(*item, canvas, left, c)) return;
            continue;
        }
        if (item->GetIconAfterText()) {
            const TDrawn cap = DrawWrapped(canvas, item->GetCaption(), t, false);
            item->SetHitRect(cap.Rect);
            t = {cap.Rect.Right + 4, cap.Rect.Top, s.Right, cap.Rect.Bottom};
            if (!IconStep(*item, canvas, t, c)) return;
        } else {
            if (!IconStep(*item, canvas, t, c)) return;
            // IconStep has moved t past the icon, so both the caption and the HitRect begin to its
            // right.
            t = DrawWrapped(canvas, item->GetCaption(), t, list.GetRightAligned()).Rect;
            item->SetHitRect(t);
        }
        if (horizontal) {
            s.Left = t.Right + 4;
            if (Width(t) < 2) return;
        } else {
            s.Top += Height(t) + 1;
        }
    }
}

}  // namespace

QStringList WrapText(TCellCanvas& canvas, const QString& text, int w) {
    QStringList lines;
    if (w <= 0) return lines;
    int start = 0;
    while (start < text.size()) {
        // Every prefix is measured, the last character's too: a line that takes one character
        // more than fits runs past the cell's frame.
        int fit = start;
        // Grows the line by whole characters and measures the whole prefix each time, since
        // kerning can make it differ from the sum of its characters. With characters 10 wide and w
        // = 35, "abcdefg" becomes "abc", "def" and "g".
        for (int end = start + CharLen(text, start); end <= text.size();) {
            if (canvas.TextWidth(text.mid(start, end - start)) > w) break;
            fit = end;
            // Leaves before CharLen would read the position after the last character.
            if (end == text.size()) break;
            end += CharLen(text, end);
        }
        // Not even one character fits; going on would repeat the same start forever.
        if (fit == start) break;
        lines << text.mid(start, fit - start);
        start = fit;
    }
    return lines;
}

void PaintFlowCell(IFlowCell& cell, TCellCanvas& canvas, const TRectI& client,
                   const TCellPaintState& state) {
    // A client of 200 x 100 gives a frame from (4, 4) to (196, 96). The content then runs from (8,
    // 8) to (192, 92) with a border and from (8, 4) to (192, 96) without one.
    const TRectI r{client.Left + 4, client.Top + 4, client.Right - 4, client.Bottom - 4};
    const bool bordered = cell.GetBordered();
    if (bordered) canvas.RoundRect(r, state.Hovered ? FrameHotColor : FrameColor);
    TRectI c = r;
    if (bordered)
        c = {r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4};
    else
        c = {r.Left + 4, r.Top, r.Right - 4, r.Bottom};

    // A lambda, so that its early returns end only the content and the hover frames below are
    // still drawn.
    const auto paint = [&] {
        if (const TDrawKeyIconEvent draw = cell.GetOnDrawIcon()) {
            TRectI p = c;
            p.Right = p.Left + 48;
            draw(canvas.Painter(), cell.GetIconKey(), p);
            // The key icon takes its 48 pixels and the text starts 8 further on: content that
            // began at 8 has its text at 64.
            c.Left += Width(p);
        }
        c.Left += 8;
        if (Width(c) <= 0) return;
        TCellFont font;
        font.Name = QString::fromUtf8("微软雅黑");
        canvas.SetFont(font);
        const QString title = cell.GetTitle();
        if (!title.isEmpty()) {
            TCellFont titleFont = font;
            titleFont.Color = AdminViewBuild ? cell.GetTitleColor() : TitleFontColor;
            titleFont.Size = TitleFontSize;
            TRectI t = c;
            CentreVertically(cell, canvas, t, font, titleFont, state.Wide);
            // Sub-items start 4 pixels below the title's last line, while c keeps its full bottom
            // edge.
            c.Top = DrawWrapped(canvas, title, t, false).Rect.Bottom + 4;
            font = titleFont;
        }
        const rtl::Ref<ISubList> list = cell.GetSubList();
        if (!list || list->GetCount() == 0) return;
        PaintSubItems(*list, !title.isEmpty(), canvas, c, font, state.Wide);
    };
    paint();

    // Hover frames of the hot sub-items; a repaint clears them with the item's Hot.
    if (const rtl::Ref<ISubList> list = cell.GetSubList()) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const rtl::Ref<ISubElement> item = list->GetItem(i);
            if (!item || !item->GetHot() || !item->GetHoverFrame()) continue;
            const TRectI h = item->GetHitRect();
            if (IsEmpty(h)) continue;
            // Grown by one pixel on each side, the same area in which TrackSubItemHover counts the
            // pointer as inside.
            canvas.FocusRect({h.Left - 1, h.Top - 1, h.Right + 1, h.Bottom + 1});
        }
    }
}

bool TrackSubItemHover(IFlowCell& cell, QPoint pt, bool* overItem) {
    bool changed = false, over = false;
    if (const rtl::Ref<ISubList> list = cell.GetSubList()) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const rtl::Ref<ISubElement> item = list->GetItem(i);
            if (!item || !item->GetHoverFrame()) continue;
            const TRectI h = item->GetHitRect();
            if (IsEmpty(h)) continue;
            // The grown frames of neighbouring lines can overlap: HitRects from 20 to 36 and from
            // 37 to 53 both take in y = 36, and then both items are hot.
            const bool inside = Contains({h.Left - 1, h.Top - 1, h.Right + 1, h.Bottom + 1}, pt);
            over = over || inside;
            // Only a change is written and reported, so moving within one item returns false while
            // overItem still says true.
            if (inside != item->GetHot()) {
                item->SetHot(inside);
                changed = true;
            }
        }
    }
    if (overItem) *overItem = over;
    return changed;
}

bool ClearSubItemHover(IFlowCell& cell) {
    bool changed = false;
    if (const rtl::Ref<ISubList> list = cell.GetSubList()) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const rtl::Ref<ISubElement> item = list->GetItem(i);
            // HoverFrame is not asked here, so an item whose frame was switched off while it was
            // hot is cleared as well.
            if (item && item->GetHot()) {
                item->SetHot(false);
                changed = true;
            }
        }
    }
    return changed;
}

rtl::Ref<ISubElement> SubItemAt(IFlowCell& cell, QPoint pt) {
    if (const rtl::Ref<ISubList> list = cell.GetSubList()) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const rtl::Ref<ISubElement> item = list->GetItem(i);
            // Uses the HitRect without the extra pixel of the hover test, so a click on the dotted
            // frame itself misses the item. An emptied HitRect holds no point and is passed over.
            if (item && Contains(item->GetHitRect(), pt)) return item;
        }
    }
    return {};
}

}  // namespace shellview::home
