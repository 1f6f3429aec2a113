#pragma once

// One QApplication for every case of a host test program (offscreen, set by the test runner).
#include <QApplication>
#include <gtest/gtest.h>

#include "testing/QtMouseState.h"

namespace host::qttest {

class QtShellApp : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "host_shell_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) FApp = new QApplication(argc, argv);
        // The cases load and unload the plug-ins several times in one process; a type the
        // plug-ins put into variants is registered here first, so that Qt's registry never
        // keeps a description from an unloaded plug-in.
        QMetaType::fromType<Qt::Alignment>().id();
    }
    void TearDown() override { delete FApp; }

private:
    QApplication* FApp = nullptr;
};

inline ::testing::Environment* const QtShellAppEnv =
    ::testing::AddGlobalTestEnvironment(new QtShellApp);

}  // namespace host::qttest
