#pragma once

// Saves a window, shown and laid out, as <build>/screens/<name> for scripts/screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPixmap>
#include <QWidget>
#include <filesystem>

#include "buildpaths/BuildPaths.h"

namespace testsupport {

// The smallest screen a clerk works on: 1366x768 less a taskbar of 40, and a window manager's
// frame around a window that draws no title of its own.
inline constexpr int ClerkScreenWidth = 1366;
inline constexpr int ClerkScreenHeight = 768 - 40;
inline constexpr int FrameWidth = 8;
inline constexpr int FrameHeight = 32;

// A window or dialog a clerk opens fits that screen whole.
inline void ExpectFitsClerkScreen(const QWidget& widget, const char* name) {
    if (!widget.isWindow()) return;
    if (!qobject_cast<const QDialog*>(&widget) && !qobject_cast<const QMainWindow*>(&widget))
        return;
    const bool ownTitle = widget.windowFlags() & Qt::FramelessWindowHint;
    // Under a window manager the frame geometry holds the manager's frame already.
    const bool framed = widget.frameGeometry().size() != widget.size();
    const QSize outer = widget.frameGeometry().size().expandedTo(widget.size()) +
                        (ownTitle || framed ? QSize() : QSize(FrameWidth, FrameHeight));
    EXPECT_LE(outer.width(), ClerkScreenWidth) << name << " is too wide for the screen";
    EXPECT_LE(outer.height(), ClerkScreenHeight) << name << " is too high for the screen";
}

inline void SaveScreenshot(QWidget& widget, const char* name) {
    const std::filesystem::path dir = buildpaths::BuildPath("screens");
    std::filesystem::create_directories(dir);
    widget.show();
    QApplication::processEvents();
    const QPixmap shot = widget.grab();
    EXPECT_FALSE(shot.isNull()) << name;
    EXPECT_TRUE(shot.save(QString::fromStdString((dir / name).string()), "PNG")) << name;
    ExpectFitsClerkScreen(widget, name);
}

}  // namespace testsupport
