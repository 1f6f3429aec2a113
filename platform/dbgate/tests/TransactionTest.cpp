#include <gtest/gtest.h>

#include "DBTestSupport.h"

namespace dbgate {
namespace {

class TransactionTest : public testing::DBFixture {
protected:
    void SetUp() override {
        DBFixture::SetUp();
        Exec("CREATE TABLE T (V TEXT)");
    }
    std::string Rows() { return Scalar("SELECT ifnull(group_concat(V, ','), '') FROM T"); }
    void Insert(const char* v) {
        auto cmd = DB->NewCommand();
        cmd->SetParam("V", v);
        ASSERT_TRUE(cmd->ExecuteSQL("INSERT INTO T VALUES (:V)")) << cmd->GetLastError();
    }
};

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
    EXPECT_FALSE(DB->Commit());
    EXPECT_EQ(Rows(), "");
}

TEST_F(TransactionTest, TransactionEndedByTheScriptIsNoticed) {
    ASSERT_TRUE(DB->StartTransaction());
    Insert("kept");
    Exec("COMMIT");
    EXPECT_FALSE(DB->InTransaction());
    EXPECT_EQ(Rows(), "kept");
}

}  // namespace
}  // namespace dbgate
