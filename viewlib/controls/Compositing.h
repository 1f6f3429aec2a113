#pragma once

class QImage;
class QPainterPath;
class QRegion;
class QWidget;

namespace viewlib {

// Whether a translucent top-level window shows what lies below it. An X desktop without a
// compositing manager draws the transparent parts black: shadows and balloon corners then
// stay away or are cut out by a mask.
bool TranslucentWindowsShown();

// Cuts a translucent top-level window to `shape` where translucency is not shown; elsewhere
// the window keeps no mask.
void ShapeTranslucentWindow(QWidget* window, const QRegion& shape);
void ShapeTranslucentWindow(QWidget* window, const QPainterPath& shape);
// The shape of the pixels an image covers.
void ShapeTranslucentWindow(QWidget* window, const QImage& picture);

}  // namespace viewlib
