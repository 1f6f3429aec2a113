#pragma once

// One QApplication for every case of a host test program (offscreen, set by the test runner).
#include <QApplication>
#include <gtest/gtest.h>

namespace host::qttest {

class QtShellApp : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "host_shell_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) FApp = new QApplication(argc, argv);
    }
    void TearDown() override { delete FApp; }

private:
    QApplication* FApp = nullptr;
};

inline ::testing::Environment* const QtShellAppEnv =
    ::testing::AddGlobalTestEnvironment(new QtShellApp);

}  // namespace host::qttest
