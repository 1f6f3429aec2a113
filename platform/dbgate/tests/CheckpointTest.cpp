#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "DBTestSupport.h"
#include "dbgate/TransactionScope.h"

namespace dbgate {
namespace {

// Commits large enough that the log is copied into the database file after them.
class CheckpointTest : public testing::DBFixture {
protected:
    // A row fills about a page: `rows` rows are as many pages of log.
    static constexpr int RowsPerCommit = 1500;
    static constexpr uintmax_t PageSize = 4096;

    void SetUp() override {
        DBFixture::SetUp();
        Exec("CREATE TABLE T (N INTEGER, V TEXT)");
    }
    void CommitRows(int first) {
        TTransactionScope scope(*DB);
        ASSERT_TRUE(scope.Started()) << scope.Error();
        Exec(("WITH RECURSIVE c(n) AS (SELECT " + std::to_string(first) +
              " UNION ALL SELECT n + 1 FROM c WHERE n < " +
              std::to_string(first + RowsPerCommit - 1) +
              ") INSERT INTO T SELECT n, printf('%.3900c', 'x') FROM c")
                 .c_str());
        ASSERT_TRUE(scope.Commit()) << scope.Error();
    }
    std::filesystem::path File() const { return Folder / "test.db"; }
    std::filesystem::path Log() const { return Folder / "test.db-wal"; }
    // Rows and the file's soundness as a fresh connection reads them.
    void ExpectStored(int rows) {
        auto other = Service->OpenSQLite("Other", File().string());
        ASSERT_TRUE(other);
        auto q = other->NewQuery();
        ASSERT_TRUE(q->OpenSQL("SELECT count(*), count(DISTINCT N) FROM T")) << q->GetLastError();
        EXPECT_EQ(q->GetRecord()->Field(0)->AsInteger(), rows);
        EXPECT_EQ(q->GetRecord()->Field(1)->AsInteger(), rows);
        ASSERT_TRUE(q->OpenSQL("PRAGMA integrity_check")) << q->GetLastError();
        EXPECT_EQ(q->GetRecord()->Field(0)->AsString(), "ok");
        q = nullptr;
        other->GetDBConnector()->SetConnected(false);
    }
};

TEST_F(CheckpointTest, ALargeCommitReachesTheFileWhileTheConnectionStaysOpen) {
    CommitRows(1);
    // The copy runs on its own; the wait is bounded only against a copy that never comes.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::filesystem::file_size(File()) < RowsPerCommit * PageSize &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(std::filesystem::file_size(File()), RowsPerCommit * PageSize);
    EXPECT_TRUE(DB->GetDBConnector()->GetConnected());
    ExpectStored(RowsPerCommit);
}

TEST_F(CheckpointTest, ClosingWhileTheLogIsCopiedLosesNothing) {
    auto connector = DB->GetDBConnector();
    for (int round = 0; round < 3; ++round) {
        CommitRows(round * RowsPerCommit + 1);
        // The last connection to close folds the log into the file and removes it.
        ASSERT_TRUE(connector->SetConnected(false));
        EXPECT_FALSE(std::filesystem::exists(Log())) << round;
        EXPECT_GE(std::filesystem::file_size(File()), (round + 1) * RowsPerCommit * PageSize);
        ASSERT_TRUE(connector->SetConnected(true)) << DB->GetLastError();
    }
    ExpectStored(3 * RowsPerCommit);
}

TEST_F(CheckpointTest, CommitsGoOnWhileTheLogIsCopied) {
    for (int round = 0; round < 5; ++round) CommitRows(round * RowsPerCommit + 1);
    ExpectStored(5 * RowsPerCommit);
    ASSERT_TRUE(DB->GetDBConnector()->SetConnected(false));  // the last connection
    EXPECT_FALSE(std::filesystem::exists(Log()));
    EXPECT_GE(std::filesystem::file_size(File()), 5 * RowsPerCommit * PageSize);
}

// A transaction that changes more pages than the cache holds writes the others to the log before
// it commits: its memory stays at the cache's size however much it changes.
TEST_F(CheckpointTest, ATransactionLargerThanTheCacheSpillsToTheLogBeforeCommit) {
    constexpr int Rows = 20000;  // about 80 MB of pages against a 32 MB cache
    const auto logSize = [&] {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(Log(), ec);
        return ec ? uintmax_t{0} : size;
    };
    TTransactionScope scope(*DB);
    ASSERT_TRUE(scope.Started()) << scope.Error();
    Exec(("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < " +
          std::to_string(Rows) + ") INSERT INTO T SELECT n, printf('%.3900c', 'x') FROM c")
             .c_str());
    EXPECT_GT(logSize(), PageSize * 100);
    // Every changed page held in memory would be about 88 MB.
    int cache = 0, highest = 0;
    sqlite3_status(SQLITE_STATUS_PAGECACHE_OVERFLOW, &cache, &highest, 0);
    EXPECT_LT(cache, 40 << 20);
    ASSERT_TRUE(scope.Commit()) << scope.Error();
    EXPECT_GE(logSize() + std::filesystem::file_size(File()), Rows * PageSize);
    ExpectStored(Rows);
}

}  // namespace
}  // namespace dbgate
