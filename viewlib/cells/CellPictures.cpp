/*
 * Paints the small pictures of the function cells, finds and draws a cell's picture, and keeps
 * counter captions up to date. The lookup returns a pointer into the caller's list, or null, and
 * the drawing function accepts either, so the two can be chained without a test between them. The
 * counter refresh stands apart from the pictures: it prunes the caller's list, asks each counted
 * line for new text and schedules repaints.
 */
#include "viewlib/cells/CellPictures.h"

#include <QFont>
#include <QPainter>

#include "viewlib/cells/f_MainViewCell.h"

namespace shellview::home {

namespace {

QFont MarkFont(int points) {
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(points);
    font.setBold(true);
    return font;
}

}  // namespace

QPixmap CellPicture(QColor colour, const QString& glyph) {
    QPixmap pm(40, 40);
    // A new pixmap has undefined content, so it is cleared first; the corners outside the rounded
    // square stay transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0, 0, 40, 40), 8, 8);
    p.setPen(Qt::white);
    p.setFont(MarkFont(14));
    p.drawText(QRectF(0, 0, 40, 40), Qt::AlignCenter, glyph);
    return pm;
}

QPixmap TitleMark() {
    QPixmap pm(4, 16);
    pm.fill(QColor(0x42, 0x85, 0xF4));
    return pm;
}

QPixmap WarnMark() {
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF5, 0x9A, 0x23));
    p.drawEllipse(QRectF(0, 0, 12, 12));
    p.setPen(Qt::white);
    p.setFont(MarkFont(7));
    p.drawText(QRectF(0, 0, 12, 12), Qt::AlignCenter, QStringLiteral("!"));
    return pm;
}

const QPixmap* FindCellImage(const TCellPictures& pictures, const QString& key) {
    // Every name contains the empty string, so without this test an empty key would return the
    // first picture.
    if (key.isEmpty()) return nullptr;
    for (const auto& [name, picture] : pictures)
        if (name.contains(key)) return &picture;
    return nullptr;
}

void DrawCellImage(QPainter& canvas, const QPixmap* picture, TRectI& r) {
    if (!picture || r.Right <= r.Left || r.Bottom <= r.Top) return;
    // The rectangle grows only to the right and down, and the caller sees the new size. A 40 x 40
    // picture in 48 x 18 at the origin makes it 48 x 40 and is drawn at (4, 0).
    if (r.Right - r.Left < picture->width()) r.Right = r.Left + picture->width();
    if (r.Bottom - r.Top < picture->height()) r.Bottom = r.Top + picture->height();
    canvas.drawPixmap((r.Left + r.Right - picture->width()) / 2,
                      (r.Top + r.Bottom - picture->height()) / 2, *picture);
}

bool RefreshCellCounters(std::vector<QPointer<TFlowGridCell>>& cells) {
    bool repainted = false;
    // Walking backwards lets erase shift only entries that were already handled.
    for (size_t i = cells.size(); i-- > 0;) {
        TFlowGridCell* control = cells[i];
        if (!control || !control->FlowCell() || !control->FlowCell()->GetAutoRefresh()) {
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ISubList& list = *control->FlowCell()->GetSubList();
        QString before, after;
        int n = 0;
        for (int k = 0; k < list.GetCount(); ++k) {
            rtl::Ref<ISubElement> item = list.GetItem(k);
            if (!item || !item->GetOnGetText()) continue;
            before += item->GetCaption().left(1);
            QString text = item->GetCaption();
            item->GetOnGetText()(k, item->GetTemplate(), text);
            item->SetCaption(text);
            after += text.left(1);
            ++n;
        }
        if (before.compare(after, Qt::CaseInsensitive) == 0) continue;
        if (!dynamic_cast<TNaturalPersonCell*>(control)) continue;
        const bool allZero = after == QString(n, QLatin1Char('0'));
        for (int k = 0; k < list.GetCount(); ++k)
            if (rtl::Ref<ISubElement> item = list.GetItem(k))
                item->SetVisible(k == 0 ? allZero : !allZero);
        control->update();
        repainted = true;
    }
    return repainted;
}

}  // namespace shellview::home
