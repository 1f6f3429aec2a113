#pragma once

// Saves a window, shown and laid out, as <build>/screens/<name> for scripts/screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <filesystem>

#include "buildpaths/BuildPaths.h"

namespace testsupport {

inline void SaveScreenshot(QWidget& widget, const char* name) {
    const std::filesystem::path dir = buildpaths::BuildPath("screens");
    std::filesystem::create_directories(dir);
    widget.show();
    QApplication::processEvents();
    const QPixmap shot = widget.grab();
    EXPECT_FALSE(shot.isNull()) << name;
    EXPECT_TRUE(shot.save(QString::fromStdString((dir / name).string()), "PNG")) << name;
}

}  // namespace testsupport
