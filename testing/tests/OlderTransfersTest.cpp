// The two copies from the older client over one fixture older installation: after the one-time
// transfer at start-up, the person view's "同步人员" finds nobody left to copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dbgate/DBService.h"
#include "framework/f_ServiceFramework.h"
#include "payeecore/core/tests/NsrDBTestEnv.h"
#include "payeeview/f_IncrementalDataTransfer.h"
#include "shellview/transfer/f_DataBaseTransfer.h"
#include "shellview/transfer/f_Logger.h"
#include "testing/OlderInstall.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Runs both copies in turn over one older installation and compares the row count of NSRJCXXZB
// after each: 2 after the start-up transfer and still 2 after the person view's, so a second copy
// of the same people would show as a larger number.
TEST(OlderTransfersTest, AfterTheTransferThePersonViewFindsNobody) {
    payeecore::testenv::TNsrDBEnv env;
    const fs::path root = env.Platform().InstallRoot;
    auto service = dbgate::MakeDBService();
    // Registered before either copy is made, so that code asking the factory for the default
    // IDBService gets this instance.
    env.Factory().RegisterNamedService(dbgate::IDBService::IID, framework::DefaultServiceName,
                                       rtl::Query<rtl::IInterface>(service));
    fs::create_directories(root / "Common");
    std::ofstream(root / "Common/libsvclib.so") << "marker";
    fs::create_directories(root / "AppComs/Main");
    std::ofstream(root / "AppComs/Main/ZrStatic.cfg") << "[StaticInfo]\nEXECDEVICETYPE=\n";
    shellview::transfer::ResetTransferLogger(root / "log");
    {
        // The enclosing block ends the fixture object's life before the transfer starts.
        TOlderInstall older(root / "AppModules/ZEDUR");
        older.Company(5, "91110000000000005X", "有效单位");
        older.Company(6, "91110000000000006X", "作废单位", 0);
        older.Person(5, "P1", 10, "110105199008080011", "居民");
        older.Person(5, "P2", 227, "E11223344", "境外护照", 1);
        older.Person(5, "P3", 999, "X0001", "其他证件");
        older.Person(5, "P4", 208, "P99887766", "外国护照");
        older.Person(6, "P6", 10, "110105199008080022", "作废单位员工");
    }
    shellview::transfer::TDBTransfer transfer;
    // With the question answered here and the random number fixed at its lower bound, the run
    // needs no user and repeats exactly.
    transfer.AskUser = [] { return true; };
    transfer.Random = [](int32_t low, int32_t) { return low; };
    ASSERT_TRUE(transfer.Run());
    EXPECT_EQ(env.Count("SELECT COUNT(*) FROM NSRJCXXZB"), 2);

    // Added after the first transfer, so that run did not have this entry to go by.
    env.Platform().AddSubApp("93", "原税制", root / "AppModules/ZEDUR");
    payeeview::TClerkIncrementalTrans persons;
    // False alone would not tell "nothing to do" from a failure; the text checked next does.
    EXPECT_FALSE(persons.Transfer(nullptr));
    EXPECT_EQ(persons.ResultText, "当前无人员需要同步。");
    EXPECT_EQ(env.Count("SELECT COUNT(*) FROM NSRJCXXZB"), 2);
}

}  // namespace
}  // namespace testsupport
