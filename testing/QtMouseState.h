#pragma once

// QTest's double click on a widget sends no release, so QTest takes the button as still held:
// every later QTest mouse move in the process, in any case, becomes a drag (a click after it
// selects instead of clicking). Each case starts with no button held, as a case run alone does.
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

class TMouseButtonsReleased : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
    }
};

// Registered once a program by whichever header of the program's Qt set-up includes this one.
inline const bool MouseButtonsReleasedRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TMouseButtonsReleased);
    return true;
}();

}  // namespace testsupport
