#include <gtest/gtest.h>

#include <cstdlib>

#include "winapi/TempDir.h"

namespace {

// Every debugger of the test program writes below the private temporary folder, never into the
// user's own data folder.
class TUserDataEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        auto dir = winapi::PrivateTempDir() / "userdata";
        setenv("ULV_USER_DATA_DIR", dir.c_str(), 1);
    }
};

const auto* const GEnvironment = ::testing::AddGlobalTestEnvironment(new TUserDataEnvironment);

}  // namespace
