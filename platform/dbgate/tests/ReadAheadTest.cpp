#include <gtest/gtest.h>

#include <string>

#include "DBTestSupport.h"

namespace dbgate {
namespace {

constexpr int Rows = 3000;

// Names long enough that the rows fill several hand-over batches.
std::string NameOf(int i) { return "名" + std::to_string(i) + std::string(300, '.'); }

class ReadAheadTest : public testing::DBFixture {
protected:
    void SetUp() override {
        DBFixture::SetUp();
        Exec("CREATE TABLE P (ID INTEGER PRIMARY KEY, GRP INTEGER, NAME TEXT)");
        ASSERT_TRUE(DB->StartTransaction());
        auto cmd = DB->NewCommand();
        cmd->SetSQL("INSERT INTO P (ID, GRP, NAME) VALUES (:ID, :GRP, :NAME)");
        for (int i = 0; i < Rows; ++i) {
            cmd->SetParam("ID", i);
            cmd->SetParam("GRP", i % 2);
            cmd->SetParam("NAME", NameOf(i));
            ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
        }
        ASSERT_TRUE(DB->Commit());
    }

    // Opens the odd rows ahead, latest first.
    rtl::Ref<IDBQuery> OpenOdd() {
        auto q = DB->NewQuery();
        q->SetSQL("SELECT ID, NAME FROM P WHERE GRP = :G ORDER BY ID DESC");
        q->SetParam("G", 1);
        EXPECT_TRUE(q->OpenAhead("SELECT count(*) FROM P WHERE GRP = :G")) << q->GetLastError();
        return q;
    }
};

TEST_F(ReadAheadTest, RowsArriveInOrderBehindTheCount) {
    auto q = OpenOdd();
    ASSERT_EQ(q->GetRecordCount(), Rows / 2);
    ASSERT_EQ(q->GetFieldCount(), 2);
    EXPECT_EQ(q->GetFieldName(1), "NAME");
    auto id = q->GetRecord()->Field(0);
    auto name = q->GetRecord()->FieldByName("NAME");
    int seen = 0;
    for (int expected = Rows - 1; !q->Eof(); q->Next(), expected -= 2, ++seen) {
        ASSERT_EQ(id->AsInteger(), expected);
        ASSERT_EQ(name->AsText(), NameOf(expected));
    }
    EXPECT_EQ(seen, Rows / 2);
    EXPECT_EQ(q->GetRecordCount(), Rows / 2);
    // The rows stay for another pass, and the connection is free again.
    q->First();
    EXPECT_EQ(id->AsInteger(), Rows - 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM P"), std::to_string(Rows));
}

TEST_F(ReadAheadTest, TheCountAndTheRowsShareOneSnapshot) {
    auto q = OpenOdd();
    // Another connection adds rows once the count is known; the reader does not see them.
    auto other = Service->OpenSQLite("Other", (Folder / "test.db").string());
    ASSERT_TRUE(other);
    auto cmd = other->NewCommand();
    ASSERT_TRUE(cmd->ExecuteSQL("INSERT INTO P (ID, GRP, NAME) VALUES (100000, 1, 'late')"))
        << cmd->GetLastError();
    int seen = 0;
    for (; !q->Eof(); q->Next()) ++seen;
    EXPECT_EQ(seen, Rows / 2);
    EXPECT_EQ(q->GetRecordCount(), Rows / 2);
}

TEST_F(ReadAheadTest, ACallersTransactionIsReadAndLeftOpen) {
    ASSERT_TRUE(DB->StartTransaction());
    Exec("DELETE FROM P WHERE ID < 2000");
    auto q = OpenOdd();
    EXPECT_EQ(q->GetRecordCount(), (Rows - 2000) / 2);
    int seen = 0;
    for (; !q->Eof(); q->Next()) ++seen;
    EXPECT_EQ(seen, (Rows - 2000) / 2);
    EXPECT_TRUE(DB->InTransaction());
    ASSERT_TRUE(DB->Rollback());
    EXPECT_EQ(Scalar("SELECT count(*) FROM P"), std::to_string(Rows));
}

TEST_F(ReadAheadTest, StoppingEarlyFreesTheConnection) {
    for (int stop : {0, 1, 700}) {
        auto q = OpenOdd();
        for (int i = 0; i < stop && !q->Eof(); ++i) q->Next();
        if (stop % 2) {
            q->Close();
            EXPECT_EQ(q->GetRecordCount(), 0);
        }
        q = nullptr;  // a query dropped while its reader runs
        Exec("UPDATE P SET NAME = 'x' WHERE ID = 1");
        EXPECT_FALSE(DB->InTransaction()) << stop;
    }
    // A plain Open after a read-ahead on the same query.
    auto q = OpenOdd();
    q->ClearParams();
    ASSERT_TRUE(q->OpenSQL("SELECT NAME FROM P WHERE ID = 1")) << q->GetLastError();
    EXPECT_EQ(q->GetRecordCount(), 1);
    EXPECT_EQ(q->GetRecord()->Field(0)->AsString(), "x");
}

TEST_F(ReadAheadTest, AFailureWhileReadingEndsTheRowsAndTheCount) {
    auto q = DB->NewQuery();
    // abs() of the smallest integer overflows: the statement fails at that row.
    q->SetSQL(
        "SELECT CASE WHEN ID = 2000 THEN abs(-9223372036854775807 - 1) ELSE ID END FROM P "
        "ORDER BY ID");
    ASSERT_TRUE(q->OpenAhead("SELECT count(*) FROM P")) << q->GetLastError();
    EXPECT_EQ(q->GetRecordCount(), Rows);
    int seen = 0;
    for (; !q->Eof(); q->Next()) ++seen;
    EXPECT_LE(seen, 2000);
    EXPECT_NE(q->GetLastError().find("overflow"), std::string::npos) << q->GetLastError();
    EXPECT_EQ(q->GetRecordCount(), 0);
    EXPECT_FALSE(DB->InTransaction());
    EXPECT_EQ(Scalar("SELECT count(*) FROM P"), std::to_string(Rows));
}

TEST_F(ReadAheadTest, AFailureIsToldWhenTheCallerReachesIt) {
    auto q = DB->NewQuery();
    q->SetSQL("SELECT CASE WHEN ID = 0 THEN abs(-9223372036854775807 - 1) ELSE ID END FROM P");
    ASSERT_TRUE(q->OpenAhead("SELECT count(*) FROM P")) << q->GetLastError();
    // The connection is free only once the reader has stopped: it has failed by now.
    EXPECT_FALSE(DB->InTransaction());
    EXPECT_EQ(q->GetRecordCount(), Rows);
    EXPECT_EQ(q->GetLastError(), "");
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->GetRecordCount(), 0);
    EXPECT_NE(q->GetLastError().find("overflow"), std::string::npos) << q->GetLastError();
}

TEST_F(ReadAheadTest, FailuresToStartRunNothing) {
    struct Case {
        const char* Sql;
        const char* CountSql;
    };
    const Case cases[] = {
        {"SELECT ID FROM P WHERE GRP = :G", "SELECT count(*) FROM NOSUCH"},
        {"SELECT NOSUCH FROM P WHERE GRP = :G", "SELECT count(*) FROM P WHERE GRP = :G"},
        {"SELECT ID FROM P WHERE GRP = :G", "SELECT count(*) FROM P WHERE GRP = :OTHER"},
    };
    for (const Case& c : cases) {
        auto q = DB->NewQuery();
        q->SetSQL(c.Sql);
        q->SetParam("G", 1);
        EXPECT_FALSE(q->OpenAhead(c.CountSql)) << c.CountSql;
        EXPECT_FALSE(q->GetLastError().empty()) << c.CountSql;
        EXPECT_EQ(q->GetRecordCount(), 0);
        EXPECT_TRUE(q->Eof());
        EXPECT_FALSE(DB->InTransaction());
    }
}

}  // namespace
}  // namespace dbgate
