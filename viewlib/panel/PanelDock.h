#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include "viewlib/panel/VornPanel.h"

class QPainter;

namespace viewlib {

// Width of the caption strip beside or above every docked client.
inline constexpr int DockGrabberSize = 14;

// Where a docked client's frame parts lie inside its zone: the grabber strip, the close glyph
// box in it and what is left for the client. A panel aligned top or bottom is a horizontal strip,
// so its grabbers stand upright at the left edge of each zone.
struct TDockFrameGeometry {
    QRect Grabber;
    QRect CloseBox;
    QRect Client;
    bool Upright = false;
};
TDockFrameGeometry DockFrameGeometry(TAlign siteAlign, const QRect& zone);

// The bounds an auto-sized dock site takes when a client is dropped on it: a zero extent along
// its alignment is taken from the dock source's rectangle, moving bottom and right sites so that
// their outer edge stays. Other sites keep their bounds.
QRect DockAutoSizeBounds(TAlign siteAlign, const QRect& bounds, const QRect& source);

// Makes a panel a dock site: docked clients share the panel's contents, each below or beside a
// grabber with its caption and a close box; a click in the close box undocks and hides it.
class TVornPanelDockManager : public QObject {
    Q_OBJECT

public:
    explicit TVornPanelDockManager(TVornPanel* site);
    ~TVornPanelDockManager() override;

    TVornPanel* Site() const { return FSite; }
    bool ShowDockClientCaptions() const { return FShowCaptions; }
    void SetShowDockClientCaptions(bool on);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool on) { FAutoSize = on; }

    // Docks a client into the site; source is the rectangle it was dragged from (site parent's
    // coordinates), used by an auto-sized site with no extent yet.
    void Dock(QWidget* client, const QRect& source = {});
    // Takes a client out of the site and hides it; it stays the site's child.
    void Undock(QWidget* client);
    QList<QWidget*> Clients() const;
    // Zone of each client, in site coordinates, in docking order.
    QList<QRect> Zones() const;
    void Layout();
    // Paints every client's grabber (or plain frame) onto the site.
    void PaintSite(QPainter& p) const;

signals:
    void Undocked(QWidget* client);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void PaintDockFrame(QPainter& p, QWidget* client, const QRect& zone) const;

    TVornPanel* FSite;
    QList<QPointer<QWidget>> FClients;
    bool FShowCaptions = true;
    bool FAutoSize = false;
    bool FInPaint = false;
    QFont FCaptionFont{QStringLiteral("Verdana")};
};

}  // namespace viewlib
