#include <gtest/gtest.h>
TEST(LoginViewerTest, Placeholder) {}
