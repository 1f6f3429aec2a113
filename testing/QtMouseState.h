#pragma once

// QTest's mouse state outlives a case. Its double click on a widget sends no release, so QTest
// and Qt take the button as still held and every later QTest mouse move in the process becomes a
// drag (a click after it selects instead of clicking); and its move to where the cursor already
// is, left there by an earlier case, sends no move at all (no hover, no cursor shape). Each case
// starts with no button held and the cursor where the program's first case found it, as a case
// run alone does.
#include <QCursor>
#include <QGuiApplication>
#include <QPoint>
#include <QPointF>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace testsupport {

class TMouseStateReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        if (!QGuiApplication::instance()) return;
        if (!FStart) FStart = QCursor::pos();
        // Qt itself took the double click's button as held too: a release, on no window.
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            qt_handleMouseEvent(nullptr, QPointF(*FStart), QPointF(*FStart), Qt::NoButton,
                                Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                                ++QTest::lastMouseTimestamp);
        if (QCursor::pos() != *FStart) QCursor::setPos(*FStart);
    }

private:
    std::optional<QPoint> FStart;
};

// Registered once a program by whichever header of the program's Qt set-up includes this one.
inline const bool MouseStateResetRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TMouseStateReset);
    return true;
}();

}  // namespace testsupport
