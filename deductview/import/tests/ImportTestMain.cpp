/*
 * Runs the tests under a live QApplication, which Qt widgets need.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "testing/QtMouseState.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
