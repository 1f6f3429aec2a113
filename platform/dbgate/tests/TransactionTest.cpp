/*
 * Exercises nested transactions on one SQLite connection, first through direct calls on DB, then
 * through a scope object that rolls back on leaving its block unless committed. Each start opens a
 * level and each commit or rollback ends the innermost one, so work reaches the file when the
 * outermost level commits. Both fixtures create their tables before a test starts a transaction,
 * so rollbacks undo rows and not the schema. Results are read back as joined strings or counts, in
 * places from a second connection that cannot see uncommitted work.
 */
#include <gtest/gtest.h>

#include "DBTestSupport.h"
#include "dbgate/TransactionScope.h"

namespace dbgate {
namespace {

class TransactionTest : public testing::DBFixture {
protected:
    void SetUp() override {
        DBFixture::SetUp();
        Exec("CREATE TABLE T (V TEXT)");
    }
    // group_concat over no rows yields NULL; ifnull turns it into "", so an emptied table compares
    // equal to "".
    std::string Rows() { return Scalar("SELECT ifnull(group_concat(V, ','), '') FROM T"); }
    // A failed ASSERT here leaves this helper but not the calling test, which runs on with the
    // failure recorded.
    void Insert(const char* v) {
        auto cmd = DB->NewCommand();
        cmd->SetParam("V", v);
        ASSERT_TRUE(cmd->ExecuteSQL("INSERT INTO T VALUES (:V)")) << cmd->GetLastError();
    }
};

// The depth goes 1, 2, 3, then 2 after the commit, 1 after the rollback and 0 after the last
// commit.
TEST_F(TransactionTest, InnerRollbackKeepsOuterWork) {
    ASSERT_TRUE(DB->StartTransaction());
    Insert("outer1");
    ASSERT_TRUE(DB->StartTransaction());
    Insert("inner");
    ASSERT_TRUE(DB->StartTransaction());
    Insert("innermost");
    ASSERT_TRUE(DB->Commit());  // releases into "inner"
    EXPECT_TRUE(DB->InTransaction());
    ASSERT_TRUE(DB->Rollback());  // undoes "inner" and "innermost"
    EXPECT_TRUE(DB->InTransaction());
    Insert("outer2");
    ASSERT_TRUE(DB->Commit());
    EXPECT_FALSE(DB->InTransaction());
    EXPECT_EQ(Rows(), "outer1,outer2");

    // Another connection sees the committed rows.
    auto other = MakeDBService()->OpenSQLite("Other", (Folder / "test.db").string());
    ASSERT_TRUE(other);
    auto q = other->NewQuery();
    ASSERT_TRUE(q->OpenSQL("SELECT count(*) FROM T"));
    EXPECT_EQ(q->GetRecord()->Field(0)->AsInteger(), 2);
}

TEST_F(TransactionTest, OuterRollbackDiscardsCommittedInnerWork) {
    ASSERT_TRUE(DB->StartTransaction());
    ASSERT_TRUE(DB->StartTransaction());
    Insert("inner");
    // Succeeds, yet stores nothing for good: the row now belongs to the outer level and goes with
    // its rollback.
    ASSERT_TRUE(DB->Commit());
    ASSERT_TRUE(DB->Rollback());
    EXPECT_FALSE(DB->InTransaction());
    EXPECT_EQ(Rows(), "");
}

TEST_F(TransactionTest, DepthIsTrackedAndUnbalancedEndsFail) {
    EXPECT_FALSE(DB->InTransaction());
    EXPECT_FALSE(DB->Commit());
    EXPECT_FALSE(DB->GetLastError().empty());
    EXPECT_FALSE(DB->Rollback());
    for (int depth = 1; depth <= 4; ++depth) {
        ASSERT_TRUE(DB->StartTransaction());
        EXPECT_TRUE(DB->InTransaction()) << depth;
    }
    for (int depth = 4; depth >= 1; --depth) {
        EXPECT_TRUE(DB->InTransaction()) << depth;
        // Mixes both ways of ending a level: rollback at 4 and 2, commit at 3 and 1.
        ASSERT_TRUE(depth % 2 ? DB->Commit() : DB->Rollback());
    }
    EXPECT_FALSE(DB->InTransaction());
}

TEST_F(TransactionTest, ClosingTheConnectionRollsBack) {
    ASSERT_TRUE(DB->StartTransaction());
    ASSERT_TRUE(DB->StartTransaction());
    Insert("lost");
    ASSERT_TRUE(DB->GetDBConnector()->SetConnected(false));
    EXPECT_FALSE(DB->InTransaction());
    // The close dropped both open levels, so there is nothing left to commit.
    EXPECT_FALSE(DB->Commit());
    EXPECT_EQ(Rows(), "");
}

TEST_F(TransactionTest, TransactionEndedByTheScriptIsNoticed) {
    ASSERT_TRUE(DB->StartTransaction());
    Insert("kept");
    // Runs as plain SQL, past DB->Commit(), so InTransaction() must still follow the real state of
    // the connection.
    Exec("COMMIT");
    EXPECT_FALSE(DB->InTransaction());
    EXPECT_EQ(Rows(), "kept");
}

// A parent and a child row whose key is checked only at COMMIT.
class TransactionScopeTest : public testing::DBFixture {
protected:
    void SetUp() override {
        DBFixture::SetUp();
        Exec("PRAGMA foreign_keys = ON");
        Exec("CREATE TABLE PARENT (ID INTEGER PRIMARY KEY)");
        // With an immediate key the insert itself would fail, and no test could reach a failing
        // commit.
        Exec(
            "CREATE TABLE CHILD (ID INTEGER, PARENT_ID INTEGER REFERENCES PARENT (ID) "
            "DEFERRABLE INITIALLY DEFERRED)");
    }
    bool AddChild(int id, int parent) {
        auto cmd = DB->NewCommand();
        cmd->SetParam("ID", id);
        cmd->SetParam("P", parent);
        return cmd->ExecuteSQL("INSERT INTO CHILD VALUES (:ID, :P)");
    }
    // Counted from a second connection: only what was really committed.
    int64_t CommittedChildren() {
        auto other = Service->OpenSQLite("Other", (Folder / "test.db").string());
        auto q = other->NewQuery();
        // The function returns a value, so the fatal ASSERT_TRUE cannot be used here.
        EXPECT_TRUE(q->OpenSQL("SELECT count(*) FROM CHILD")) << q->GetLastError();
        return q->GetRecord()->Field(0)->AsInt64();
    }
};

TEST_F(TransactionScopeTest, AFailedCommitIsRolledBackAndTheNextBatchIsStored) {
    {
        TTransactionScope batch(*DB);
        ASSERT_TRUE(batch.Started());
        ASSERT_TRUE(AddChild(1, 99));  // no parent 99: refused by the commit only
        EXPECT_FALSE(batch.Commit());
        EXPECT_NE(batch.Error().find("FOREIGN KEY"), std::string::npos) << batch.Error();
        // SQLite keeps a transaction open when a deferred key fails its COMMIT. Without the
        // rollback the next batch would nest inside it, and its commit would not reach the file.
        EXPECT_FALSE(DB->InTransaction());
    }
    {
        TTransactionScope batch(*DB);
        Exec("INSERT INTO PARENT VALUES (1)");
        ASSERT_TRUE(AddChild(2, 1));
        EXPECT_TRUE(batch.Commit()) << batch.Error();
    }
    EXPECT_FALSE(DB->InTransaction());
    // Child 2 alone is counted; child 1 went with the failed batch.
    EXPECT_EQ(CommittedChildren(), 1);
}

TEST_F(TransactionScopeTest, AnUncommittedScopeRollsBackOnlyItsOwnWork) {
    ASSERT_TRUE(DB->StartTransaction());
    Exec("INSERT INTO PARENT VALUES (1)");
    {
        TTransactionScope inner(*DB);
        // Left without Commit(), so the end of the block undoes child 1 but keeps parent 1, which
        // child 2 needs at the outer commit.
        ASSERT_TRUE(AddChild(1, 1));
    }
    {
        TTransactionScope inner(*DB);
        ASSERT_TRUE(AddChild(2, 1));
        ASSERT_TRUE(inner.Commit());
    }
    EXPECT_TRUE(DB->InTransaction());
    ASSERT_TRUE(DB->Commit());
    EXPECT_EQ(Scalar("SELECT group_concat(ID) FROM CHILD"), "2");
    // Nothing to commit twice.
    TTransactionScope done(*DB);
    ASSERT_TRUE(done.Commit());
    // Started() stays true after the commit, so it does not tell whether the scope is still open.
    EXPECT_TRUE(done.Started());
    EXPECT_FALSE(done.Commit());
}

}  // namespace
}  // namespace dbgate
