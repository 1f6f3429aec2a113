#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DBTestSupport.h"
#include "dbgate/IDBCursorSource.h"
#include "dbgate/IDBStoredValue.h"

namespace dbgate {
namespace {

class CursorTest : public testing::DBFixture {
protected:
    void SetUp() override {
        DBFixture::SetUp();
        Exec("CREATE TABLE V (ID INTEGER PRIMARY KEY, N NUMERIC, T TEXT, B BLOB)");
        Exec(
            "INSERT INTO V VALUES (1, 42, '纳税人', x'00ff'), (2, 1234.5678, ' 7 ', NULL), "
            "(3, NULL, '2019-03-31', x''), (4, -9007199254740993, '', 'text in a blob'), "
            "(5, 0.1, '<&>', NULL)");
    }
    rtl::Ref<IDBCursor> NewCursor() {
        auto source = rtl::Query<IDBCursorSource>(DB);
        EXPECT_TRUE(source);
        return source ? source->NewCursor() : nullptr;
    }
    // A cursor opened on `sql` that must succeed.
    rtl::Ref<IDBCursor> Open(std::string_view sql) {
        auto c = NewCursor();
        c->SetSQL(sql);
        EXPECT_TRUE(c->Open()) << c->GetLastError();
        return c;
    }
};

// Every conversion of every value is the one a query gives for the same row.
TEST_F(CursorTest, ValuesReadAsAQueryReadsThem) {
    const char* sql = "SELECT ID, N, T, B, N * 2 AS D, NULL AS E FROM V ORDER BY ID";
    auto q = DB->NewQuery();
    ASSERT_TRUE(q->OpenSQL(sql)) << q->GetLastError();
    auto c = Open(sql);
    ASSERT_EQ(c->GetFieldCount(), 6);
    EXPECT_EQ(c->GetFieldName(4), "D");
    EXPECT_EQ(c->GetFieldName(6), "");
    auto record = c->GetRecord();
    int rows = 0;
    for (; !c->Eof(); q->Next(), ++rows) {
        ASSERT_FALSE(q->Eof());
        for (int32_t f = 0; f < 6; ++f) {
            SCOPED_TRACE(std::to_string(rows) + ":" + std::to_string(f));
            auto mine = record->Field(f);
            auto theirs = q->GetRecord()->Field(f);
            const TCell a = rtl::Query<IDBStoredValue>(mine)->AsCell();
            const TCell b = rtl::Query<IDBStoredValue>(theirs)->AsCell();
            EXPECT_EQ(a.Kind, b.Kind);
            EXPECT_EQ(a.Int, b.Int);
            EXPECT_EQ(a.Float, b.Float);
            EXPECT_EQ(a.Bytes, b.Bytes);
            EXPECT_EQ(mine->IsNull(), theirs->IsNull());
            EXPECT_EQ(mine->AsString(), theirs->AsString());
            EXPECT_EQ(mine->AsText(), theirs->AsText());
            EXPECT_EQ(mine->AsInteger(), theirs->AsInteger());
            EXPECT_EQ(mine->AsInt64(), theirs->AsInt64());
            EXPECT_EQ(mine->AsCurrency(), theirs->AsCurrency());
            EXPECT_EQ(mine->AsFloat(), theirs->AsFloat());
            EXPECT_EQ(mine->AsBoolean(), theirs->AsBoolean());
            EXPECT_EQ(mine->AsDateTime(), theirs->AsDateTime());
            // A value read again in the same row is the same.
            EXPECT_EQ(mine->AsText(), theirs->AsText());
        }
        ASSERT_TRUE(c->Next()) << c->GetLastError();
    }
    EXPECT_EQ(rows, 5);
    EXPECT_TRUE(q->Eof());
}

TEST_F(CursorTest, FieldsFollowTheCursorAndReadNullAtTheEnd) {
    auto c = NewCursor();
    c->SetSQL("SELECT ID, T FROM V WHERE ID >= ?1 AND ID <= ?2 ORDER BY ID DESC");
    c->SetParam(0, 2);
    c->SetParam(1, 4);
    ASSERT_TRUE(c->Open()) << c->GetLastError();
    auto id = c->GetRecord()->FieldByName("id");
    auto text = c->GetRecord()->FieldByName("T");
    EXPECT_FALSE(c->GetRecord()->FieldByName("NOSUCH"));
    std::vector<std::string> seen;
    for (; !c->Eof(); c->Next()) seen.push_back(id->AsString() + "|" + text->AsString());
    EXPECT_EQ(seen, (std::vector<std::string>{"4|", "3|2019-03-31", "2| 7 "}));
    EXPECT_TRUE(id->IsNull());
    EXPECT_EQ(text->AsText(), "");
    // At the end nothing moves, and the columns are still told.
    EXPECT_TRUE(c->Next());
    EXPECT_TRUE(c->Eof());
    EXPECT_EQ(c->GetFieldCount(), 2);

    // Opened again with other values: the fields of the last opening are stale.
    c->SetParam(1, 2);
    ASSERT_TRUE(c->Open()) << c->GetLastError();
    EXPECT_TRUE(id->IsNull());
    EXPECT_EQ(c->GetRecord()->Field(0)->AsInteger(), 2);
    // No row at all.
    c->SetParam(0, 9);
    c->SetParam(1, 9);
    ASSERT_TRUE(c->Open()) << c->GetLastError();
    EXPECT_TRUE(c->Eof());
    EXPECT_EQ(c->GetFieldCount(), 2);
    EXPECT_TRUE(c->GetRecord()->Field(0)->IsNull());
}

TEST_F(CursorTest, FailuresToOpenLeaveTheCursorAtItsEnd) {
    struct TCase {
        const char* Sql;
        const char* Error;
    };
    const TCase cases[] = {
        {"SELECT NOSUCH FROM V", "no such column"},
        {"SELECT ID FROM V; SELECT T FROM V", "single SQL statement"},
        {"  ", "No SQL text"},
        {"SELECT ID FROM V WHERE ID = ?1", "no parameter 1"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.Sql);
        auto c = NewCursor();
        c->SetSQL(t.Sql);
        // A value beyond the statement's parameters (the first has one, but the value is
        // bound to the second).
        c->SetParam(1, 5);
        EXPECT_FALSE(c->Open());
        EXPECT_NE(c->GetLastError().find(t.Error), std::string::npos) << c->GetLastError();
        EXPECT_TRUE(c->Eof());
        EXPECT_EQ(c->GetFieldCount(), 0);
        // The connection is free for the next statement.
        EXPECT_EQ(Scalar("SELECT count(*) FROM V"), "5");
    }
}

TEST_F(CursorTest, AFailureWhileReadingEndsTheRows) {
    // abs() of the smallest integer overflows: the statement fails at that row.
    auto c = Open(
        "SELECT CASE WHEN ID = 3 THEN abs(-9223372036854775807 - 1) ELSE ID END FROM V "
        "ORDER BY ID");
    auto value = c->GetRecord()->Field(0);
    EXPECT_EQ(value->AsInteger(), 1);
    ASSERT_TRUE(c->Next());
    EXPECT_EQ(value->AsInteger(), 2);
    EXPECT_FALSE(c->Next());
    EXPECT_NE(c->GetLastError().find("overflow"), std::string::npos) << c->GetLastError();
    EXPECT_TRUE(c->Eof());
    EXPECT_TRUE(value->IsNull());
    EXPECT_FALSE(DB->InTransaction());
    Exec("UPDATE V SET T = 'after' WHERE ID = 1");
}

// The cursor holds the connection until its end, a failure or Close; the thread that opened it
// may run other statements meanwhile.
TEST_F(CursorTest, TheConnectionIsHeldUntilTheReadingEnds) {
    for (int stop : {0, 1, 5}) {
        SCOPED_TRACE(stop);
        auto c = Open("SELECT ID FROM V ORDER BY ID");
        EXPECT_EQ(Scalar("SELECT T FROM V WHERE ID = 5"), "<&>");
        std::atomic<bool> done{false};
        std::thread other([&] {
            auto q = DB->NewQuery();
            EXPECT_TRUE(q->OpenSQL("SELECT count(*) FROM V")) << q->GetLastError();
            done = true;
        });
        for (int i = 0; i < stop; ++i) {
            EXPECT_FALSE(done);
            c->Next();
        }
        // Stopped early by Close, by dropping the cursor, or at the end of the rows.
        if (stop == 0) c->Close();
        if (stop == 1) c = nullptr;
        other.join();
        EXPECT_TRUE(done);
    }
}

TEST_F(CursorTest, FieldsOutliveTheCursor) {
    auto c = Open("SELECT T FROM V ORDER BY ID");
    auto text = c->GetRecord()->Field(0);
    EXPECT_EQ(text->AsString(), "纳税人");
    c->Close();
    EXPECT_TRUE(text->IsNull());
    EXPECT_EQ(c->GetFieldCount(), 0);
    ASSERT_TRUE(c->Open()) << c->GetLastError();
    auto again = c->GetRecord()->Field(0);
    c = nullptr;
    EXPECT_TRUE(again->IsNull());
    EXPECT_EQ(again->AsString(), "");
}

}  // namespace
}  // namespace dbgate
