#pragma once

// One QApplication for every case of a test program (offscreen platform, set by the test runner).
#include <QApplication>
#include <gtest/gtest.h>

#include "testing/QtMouseState.h"

namespace viewlib::qttest {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "viewlib_tests";
            static char* argv[] = {name, nullptr};
            FApp = new QApplication(argc, argv);
        }
    }
    void TearDown() override {
        delete FApp;
        FApp = nullptr;
    }

private:
    QApplication* FApp = nullptr;
};

inline ::testing::Environment* const QtAppEnv =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace viewlib::qttest
