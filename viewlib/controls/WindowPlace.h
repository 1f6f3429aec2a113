#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where widgets are on the screen, for the popups, balloons and drags placed beside them. Qt maps
// a window's points by the place the window system last told it of; a window manager that chooses
// a dialog's place tells it late on a busy desktop, and until then Qt maps as if the dialog lay at
// the screen's corner. These ask the X server where such a window is and set Qt right first;
// elsewhere they are Qt's mapping.
namespace viewlib {

// Sets Qt's idea of the place of `w`'s window to where the window system has it, when the window
// manager chose that place.
void SyncWindowPlace(const QWidget* w);
// From now on each time `window` (a top-level widget whose native window exists) is shown on the
// screen, Qt's idea of its place is set right as SyncWindowPlace does: then also what Qt places
// by itself beside the window's children (the drop-down of a plain combo box) is right.
void SyncWindowPlaceWhenShown(QWidget* window);
// Starts the window manager's move of `w`'s window from the press being handled (a title bar of
// the program's own), with Qt's idea of the window's place set right first: the window manager
// drags from the press as Qt maps it onto the screen. False when the window system moves nothing.
bool StartWindowDrag(QWidget* w);
// `local` of `w` on the screen.
QPoint PointOnScreen(const QWidget* w, const QPoint& local);
// The rectangle `w` covers on the screen.
QRect RectOnScreen(const QWidget* w);
// The available area of the screen `w` is on (of the primary screen while it has none).
QRect AvailableScreenOf(const QWidget* w);
// `r` moved as little as it takes to lie within `area`; one wider or higher than the area keeps
// its left or top edge on the area's. Popups and tips placed beside a control go through this.
QRect KeptWithin(QRect r, const QRect& area);

}  // namespace viewlib
