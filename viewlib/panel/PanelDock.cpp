/*
 * Arranges widgets docked in one panel, the site, and draws a grabber with a close box for each.
 * Zones shares the site's area out among the living clients, and DockFrameGeometry splits a zone
 * into grabber, close box and client area. Layout, painting and mouse handling all use these two,
 * so the box that is drawn is the box that is hit. The manager works as an event filter on the
 * site, and Dock and Undock change the client list before calling Layout.
 */
#include "viewlib/panel/PanelDock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace viewlib {

namespace {

bool IsStrip(TAlign a) { return a == TAlign::alTop || a == TAlign::alBottom; }

}  // namespace

TDockFrameGeometry DockFrameGeometry(TAlign siteAlign, const QRect& zone) {
    TDockFrameGeometry g;
    // Edges as exclusive right/bottom coordinates, the way the frame is drawn.
    const int l = zone.left(), t = zone.top(), r = l + zone.width(), b = t + zone.height();
    g.Upright = IsStrip(siteAlign);
    if (g.Upright) {
        // QRect built from two points includes both corners, hence the - 1 on exclusive edges. In
        // the other branch a zone 200 wide at 0 has r = 200, and its close box spans x 185 to 197.
        g.Grabber = QRect(QPoint(l, t), QPoint(l + DockGrabberSize - 1, b - 1));
        g.CloseBox = QRect(QPoint(l + 1, t + 1), QPoint(l + 11, t + 11));
        g.Client = zone.adjusted(DockGrabberSize, 0, 0, 0);
    } else {
        g.Grabber = QRect(QPoint(l, t), QPoint(r - 1, t + DockGrabberSize - 1));
        g.CloseBox = QRect(QPoint(r - 15, t + 1), QPoint(r - 3, t + 11));
        g.Client = zone.adjusted(0, DockGrabberSize, 0, 0);
    }
    return g;
}

// Opens a collapsed site to the size of the incoming window; a site that already has a height or
// width keeps it.
QRect DockAutoSizeBounds(TAlign siteAlign, const QRect& bounds, const QRect& source) {
    QRect r = bounds;
    switch (siteAlign) {
        case TAlign::alTop:
            if (r.height() == 0) r.setHeight(source.height());
            break;
        // The lower edge stays put, so the site grows upwards: top 400 with height 0 and a source
        // 80 high gives top 320 and height 80. The right-hand case moves the left edge likewise.
        case TAlign::alBottom:
            if (r.height() == 0)
                r = QRect(r.left(), r.top() - source.height(), r.width(), source.height());
            break;
        case TAlign::alLeft:
            if (r.width() == 0) r.setWidth(source.width());
            break;
        case TAlign::alRight:
            if (r.width() == 0)
                r = QRect(r.left() - source.width(), r.top(), source.width(), r.height());
            break;
        default:
            break;
    }
    return r;
}

TVornPanelDockManager::TVornPanelDockManager(TVornPanel* site) : QObject(site), FSite(site) {
    FCaptionFont.setPointSize(8);
    FSite->installEventFilter(this);
    // The grabber colours follow the focus, which moves between the clients, not the site.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if ((old && FSite->isAncestorOf(old)) || (now && FSite->isAncestorOf(now)))
                FSite->update();
        });
}

TVornPanelDockManager::~TVornPanelDockManager() = default;

void TVornPanelDockManager::SetShowDockClientCaptions(bool on) {
    if (on == FShowCaptions) return;
    FShowCaptions = on;
    FSite->update();
}

QList<QWidget*> TVornPanelDockManager::Clients() const {
    QList<QWidget*> out;
    // Destroyed clients are skipped, so positions here can differ from those in FClients. Zones
    // counts the same filtered list, which lets callers pair the two by index.
    for (const QPointer<QWidget>& c : FClients)
        if (c) out.append(c.data());
    return out;
}

void TVornPanelDockManager::Dock(QWidget* client, const QRect& source) {
    if (!client || Clients().contains(client)) return;
    // The site is resized before the client joins the list, so the Layout call below works with
    // the final area.
    if (FAutoSize && FSite->Align() != TAlign::alNone) {
        const QRect bounds = DockAutoSizeBounds(FSite->Align(), FSite->geometry(), source);
        if (bounds != FSite->geometry()) FSite->setGeometry(bounds);
    }
    if (client->parentWidget() != FSite) client->setParent(FSite);
    FClients.append(client);
    Layout();
    // Needed because setParent hides a widget; coming after Layout, it shows the client already in
    // place.
    client->show();
    FSite->update();
}

void TVornPanelDockManager::Undock(QWidget* client) {
    const qsizetype i = FClients.indexOf(client);
    if (i < 0) return;
    FClients.removeAt(i);
    client->hide();
    Layout();
    FSite->update();
    // Sent last, when the remaining clients have their new zones; the client is hidden but has not
    // been given another parent here.
    emit Undocked(client);
}

QList<QRect> TVornPanelDockManager::Zones() const {
    const QList<QWidget*> clients = Clients();
    QList<QRect> zones;
    const qsizetype n = clients.size();
    if (n == 0) return zones;
    const QRect area = FSite->contentsRect();
    // A strip site puts its clients side by side, any other site stacks them.
    const bool across = IsStrip(FSite->Align());
    const int total = across ? area.width() : area.height();
    int pos = across ? area.left() : area.top();
    for (qsizetype i = 0; i < n; ++i) {
        // Each end is computed from the whole length, so rounding leaves no gap: 100 pixels for
        // three clients end at 33, 66 and 100, giving widths 33, 33 and 34.
        const int end = (across ? area.left() : area.top()) + int(total * (i + 1) / n);
        zones.append(across ? QRect(pos, area.top(), end - pos, area.height())
                            : QRect(area.left(), pos, area.width(), end - pos));
        pos = end;
    }
    return zones;
}

void TVornPanelDockManager::Layout() {
    const QList<QWidget*> clients = Clients();
    const QList<QRect> zones = Zones();
    for (qsizetype i = 0; i < clients.size(); ++i)
        clients[i]->setGeometry(DockFrameGeometry(FSite->Align(), zones[i]).Client);
}

void TVornPanelDockManager::PaintSite(QPainter& p) const {
    const QList<QWidget*> clients = Clients();
    const QList<QRect> zones = Zones();
    for (qsizetype i = 0; i < clients.size(); ++i) PaintDockFrame(p, clients[i], zones[i]);
}

void TVornPanelDockManager::PaintDockFrame(QPainter& p, QWidget* client, const QRect& zone) const {
    const TDockFrameGeometry g = DockFrameGeometry(FSite->Align(), zone);
    p.save();
    if (!FShowCaptions) {
        p.setPen(sys::BtnShadow());
        p.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect reaches one pixel further right and down than the
        // rectangle, hence the reduction.
        p.drawRect(g.Grabber.adjusted(0, 0, -1, -1));
        p.restore();
        return;
    }
    const QWidget* focus = QApplication::focusWidget();
    // Focus in a child of the client, such as an edit field, counts as well.
    const bool active = focus && (focus == client || client->isAncestorOf(focus));
    p.fillRect(g.Grabber, active ? sys::ActiveCaption() : sys::InactiveCaption());
    p.setPen(active ? sys::CaptionText() : sys::InactiveCaptionText());
    p.setFont(FCaptionFont);
    const QString text = client->windowTitle();
    if (g.Upright) {
        // Read from bottom to top, baseline just inside the grabber's right edge.
        p.save();
        // The + 1 turns Qt's inclusive edge into an exclusive one: bottom() 99 gives 100 - 3 = 97.
        // The origin is moved before rotating, and the inner save keeps both away from the close
        // glyph.
        p.translate(g.Grabber.right() + 1 - 2, g.Grabber.bottom() + 1 - 3);
        p.rotate(-90);
        p.drawText(QPoint(0, 0), text);
        p.restore();
    } else {
        p.drawText(g.Grabber.adjusted(2, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    // The close glyph: a cross inside its box.
    const QRect box = g.CloseBox.adjusted(3, 3, -3, -3);
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
    p.restore();
}

bool TVornPanelDockManager::eventFilter(QObject* watched, QEvent* e) {
    if (watched != FSite) return QObject::eventFilter(watched, e);
    switch (e->type()) {
        case QEvent::Paint: {
            // The event sent below passes through this filter again; returning false then lets the
            // site paint itself instead of recursing.
            if (FInPaint) return false;
            // The site paints itself first; the frames go on top.
            FInPaint = true;
            QCoreApplication::sendEvent(FSite, e);
            FInPaint = false;
            QPainter p(FSite);
            PaintSite(p);
            // The site has already painted, so passing the event on would paint it again over the
            // frames.
            return true;
        }
        case QEvent::Resize:
        // The site's geometry is already the new one when Resize arrives, and the event still goes
        // on to the site.
        case QEvent::LayoutRequest:
            Layout();
            break;
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton) break;
            const QList<QWidget*> clients = Clients();
            const QList<QRect> zones = Zones();
            for (qsizetype i = 0; i < clients.size(); ++i)
                if (DockFrameGeometry(FSite->Align(), zones[i])
                        .CloseBox.contains(me->position().toPoint())) {
                    // Undock alters FClients, but the loop runs over copies and ends here; true
                    // keeps the press from the site.
                    Undock(clients[i]);
                    return true;
                }
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace viewlib
