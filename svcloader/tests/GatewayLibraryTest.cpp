// The gateway library as an outside program uses it, from a fixture installation.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "GatewayClient.h"
#include "testing/BuildPaths.h"
#include "testing/FixtureInstall.h"

namespace {

class GatewayLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Library = Install.Root() /
                  Install.AddFile(testsupport::BuildPath(ULV_SVCLOADER_SO), host::ClientEntry);
    }

    static nlohmann::json Parsed(const char* reply) {
        nlohmann::json back = nlohmann::json::parse(reply, nullptr, false);
        EXPECT_FALSE(back.is_discarded()) << reply;
        return back;
    }

    testsupport::TFixtureInstall Install;
    std::filesystem::path Library;
};

TEST_F(GatewayLibraryTest, ACProgramRunsTheWholeCycleTwice) {
    TGatewayClientRun run;
    RunGatewayClient(Library.c_str(), R"({"khdId":3})", R"({"khdId":"3","nsrsbh":"91X"})", &run);
    ASSERT_EQ(run.FailedStep, 0) << run.Note;

    const nlohmann::json refused = Parsed(run.NoDataBaseReply);
    EXPECT_EQ(refused["success"], false);
    EXPECT_EQ(refused["messageCode"], "10000001");
    EXPECT_EQ(refused["data"], nlohmann::json::object());
    // The Chinese text crosses as escapes only.
    EXPECT_NE(std::string(run.NoDataBaseReply).find(R"(\u5f53\u524d)"), std::string::npos);

    // The person operations are not provided yet: the component code.
    EXPECT_EQ(Parsed(run.WithDataBaseReply)["messageCode"], "10009999");
    EXPECT_EQ(Parsed(run.SecondCycleReply)["messageCode"], "10000001");
}

TEST_F(GatewayLibraryTest, TheLibraryLiesInTheClientsFolder) {
    EXPECT_EQ(Library.parent_path(), Install.ClientDir());
    EXPECT_TRUE(std::filesystem::is_regular_file(Library));
}

}  // namespace
