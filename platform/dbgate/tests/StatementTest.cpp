#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "DBTestSupport.h"
#include "rtl/DateTime.h"

namespace dbgate {
namespace {

class StatementTest : public testing::DBFixture {
protected:
    void SetUp() override {
        DBFixture::SetUp();
        Exec("CREATE TABLE P (ID INTEGER PRIMARY KEY, NAME TEXT, N INTEGER, F REAL, D TEXT)");
    }
};

TEST_F(StatementTest, BoundValuesAreStoredUnchanged) {
    struct Case {
        const char* Column;
        const char* SetName;  // as the caller names the parameter
        const char* SqlName;  // as the statement spells it
        DBParam Value;
        const char* Stored;  // typeof() || ':' || value
    };
    const Case cases[] = {
        {"NAME", ":NAME", ":NAME", DBParam("O'Brien'); DROP TABLE P; --"),
         "text:O'Brien'); DROP TABLE P; --"},
        {"NAME", "NAME", ":NAME", DBParam(std::string("单引号'和\"双引号")),
         "text:单引号'和\"双引号"},
        {"NAME", "NAME", "@NAME", DBParam(), "null:"},
        {"NAME", "$NAME", "$NAME", DBParam(nullptr), "null:"},
        {"N", "N", ":N", DBParam(int64_t(9007199254740993)), "integer:9007199254740993"},
        {"N", "N", ":N", DBParam(true), "integer:1"},
        {"F", "F", ":F", DBParam(0.25), "real:0.25"},
        {"D", "D", ":D", DBParam::DateTime(rtl::EncodeDateTime(2024, 2, 29, 23, 59, 58)),
         "text:2024-02-29 23:59:58"},
        {"D", "D", ":D", DBParam::DateTime(rtl::EncodeDate(2020, 1, 5)),
         "text:2020-01-05 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        Exec("DELETE FROM P");
        auto cmd = DB->NewCommand();
        cmd->SetParam(c.SetName, c.Value);
        std::string column = c.Column;
        ASSERT_TRUE(cmd->ExecuteSQL("INSERT INTO P (" + column + ") VALUES (" + c.SqlName + ")"))
            << cmd->GetLastError();
        EXPECT_EQ(cmd->RowsAffected(), 1);
        EXPECT_EQ(
            Scalar("SELECT typeof(" + column + ") || ':' || ifnull(" + column + ", '') FROM P"),
            c.Stored);
    }
    EXPECT_TRUE(DB->TableExists("P"));
}

TEST_F(StatementTest, QueryParametersByNameAndPosition) {
    Exec("INSERT INTO P (NAME, N) VALUES ('a''b', 1), ('c', 2), ('a''b', 3)");
    auto q = DB->NewQuery();
    q->SetParam("NAME", "a'b");
    q->SetParam("MIN", 2);
    ASSERT_TRUE(q->OpenSQL("SELECT N FROM P WHERE NAME = :NAME AND N >= :MIN"))
        << q->GetLastError();
    ASSERT_EQ(q->GetRecordCount(), 1);
    EXPECT_EQ(q->GetRecord()->Field(0)->AsInteger(), 3);

    // Setting a parameter again replaces its value; the statement is reused from the cache.
    q->SetParam("MIN", 0);
    ASSERT_TRUE(q->Open());
    EXPECT_EQ(q->GetRecordCount(), 2);

    auto byPos = DB->NewQuery();
    byPos->SetParam(0, "c");
    byPos->SetParam(1, 2);
    ASSERT_TRUE(byPos->OpenSQL("SELECT count(*) FROM P WHERE NAME = ? AND N = ?"));
    EXPECT_EQ(byPos->GetRecord()->Field(0)->AsInteger(), 1);
}

// A statement of many rows binds its values by position, set in any order; a position set again
// keeps its place and takes the new value.
TEST_F(StatementTest, ManyPositionsAreBoundInAnyOrder) {
    constexpr int32_t Rows = 500;
    std::string sql = "INSERT INTO P (N) VALUES (?)";
    for (int32_t i = 1; i < Rows; ++i) sql += ", (?)";
    auto cmd = DB->NewCommand();
    cmd->SetParam(0, -1);
    for (int32_t i = Rows - 1; i >= 0; --i) cmd->SetParam(i, i + 1);
    ASSERT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError();
    EXPECT_EQ(Scalar("SELECT count(*) || '/' || sum(N) FROM P"), "500/125250");

    // The cached statement keeps none of the earlier values: the positions not set are null.
    cmd->ClearParams();
    cmd->SetParam(0, 7);
    Exec("DELETE FROM P");
    ASSERT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError();
    EXPECT_EQ(Scalar("SELECT count(*) || '/' || count(N) || '/' || sum(N) FROM P"), "500/1/7");
}

// Statements stay prepared between runs. More texts than the connection keeps, each run twice in
// a row and then again after all the others, and after the connection was closed and opened
// again, each run as its own text with its own values.
TEST_F(StatementTest, KeptStatementsRunAsTheirOwnTextWithTheirOwnValues) {
    constexpr int32_t Texts = 40;
    auto text = [](int32_t t) {
        return "INSERT INTO P (N, NAME) VALUES (?, '" + std::to_string(t) + "')";
    };
    auto cmd = DB->NewCommand();
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t t = 0; t < Texts; ++t) {
            for (int32_t k = 0; k < 2; ++k) {
                cmd->ClearParams();
                cmd->SetParam(0, t * 10 + k);
                ASSERT_TRUE(cmd->ExecuteSQL(text(t))) << cmd->GetLastError();
            }
        }
        if (round == 1) ASSERT_TRUE(DB->GetDBConnector()->SetConnected(false));
    }
    EXPECT_EQ(Scalar("SELECT count(*) || '/' || sum(NAME = CAST(N / 10 AS TEXT)) || '/' || "
                     "count(DISTINCT N) FROM P"),
              "240/240/80");
}

// Statements run again and again stay prepared while many texts run once between them: a full
// cache gives up the one unused longest, not one just put in. The connection's own list of its
// statements counts the runs of each since it was prepared.
TEST_F(StatementTest, StatementsInUseStayPreparedAmongManyTexts) {
    const std::vector<std::string> used = {
        "INSERT INTO P (N) VALUES (?)", "UPDATE P SET F = ? WHERE N = ?",
        "SELECT count(*) FROM P WHERE N >= ?", "DELETE FROM P WHERE N < ?"};
    constexpr int32_t Rounds = 60;
    auto cmd = DB->NewCommand();
    for (int32_t round = 0; round < Rounds; ++round) {
        // A text of its own each round, as a query over a changing list of persons would be.
        Exec("SELECT " + std::to_string(round) + " FROM P");
        ASSERT_TRUE(cmd->ExecuteWith(used[0], std::vector<DBParam>{DBParam(round)}))
            << cmd->GetLastError();
        ASSERT_TRUE(cmd->ExecuteWith(used[1], std::vector<DBParam>{DBParam(0.5), DBParam(round)}))
            << cmd->GetLastError();
        auto q = DB->NewQuery();
        q->SetParam(0, 0);
        ASSERT_TRUE(q->OpenSQL(used[2])) << q->GetLastError();
        ASSERT_TRUE(cmd->ExecuteWith(used[3], std::vector<DBParam>{DBParam(round - 5)}))
            << cmd->GetLastError();
    }
    for (const auto& sql : used) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(Scalar("SELECT run FROM sqlite_stmt WHERE sql = '" + sql + "'"),
                  std::to_string(Rounds));
    }
    EXPECT_EQ(Scalar("SELECT count(*) || '/' || min(N) || '/' || sum(F) FROM P"), "6/54/3.0");
}

// Values handed over with the text are bound by position and stored unchanged; the command's own
// parameters are neither used nor changed, and too many values run nothing.
TEST_F(StatementTest, ValuesHandedWithTheTextAreBoundByPosition) {
    auto cmd = DB->NewCommand();
    cmd->SetParam(0, 99);
    const std::vector<DBParam> values = {DBParam("O'Brien'); --"), DBParam(int64_t(7)),
                                         DBParam(rtl::Currency::Parse("12.34")), DBParam()};
    const std::string insert = "INSERT INTO P (NAME, N, F, D) VALUES (?, ?, ?, ?)";
    ASSERT_TRUE(cmd->ExecuteWith(insert, values)) << cmd->GetLastError();
    EXPECT_EQ(cmd->RowsAffected(), 1);
    ASSERT_TRUE(cmd->ExecuteWith(insert, std::span(values).first(2))) << cmd->GetLastError();
    EXPECT_EQ(Scalar("SELECT group_concat(NAME || '|' || N || '|' || ifnull(F, '-') || '|' || "
                     "typeof(D), ';') FROM P"),
              "O'Brien'); --|7|12.34|null;O'Brien'); --|7|-|null");

    const std::vector<DBParam> tooMany = {DBParam(1), DBParam(2), DBParam(3), DBParam(4),
                                          DBParam(5)};
    EXPECT_FALSE(cmd->ExecuteWith(insert, tooMany));
    EXPECT_FALSE(cmd->GetLastError().empty());
    EXPECT_EQ(Scalar("SELECT count(*) FROM P"), "2");

    // The command's own parameter is still its own.
    ASSERT_TRUE(cmd->ExecuteSQL("INSERT INTO P (N) VALUES (?)")) << cmd->GetLastError();
    EXPECT_EQ(Scalar("SELECT count(*) FROM P WHERE N = 99"), "1");
}

// The values of several rows follow one another: the second row's first value binds to the
// marks after the first row's; more values than marks run nothing.
TEST_F(StatementTest, ValuesOfRowsAreBoundOneRowAfterAnother) {
    auto cmd = DB->NewCommand();
    const std::vector<std::vector<DBParam>> rows = {{DBParam("a"), DBParam(int64_t(1))},
                                                    {DBParam("b"), DBParam(int64_t(2))},
                                                    {DBParam("c"), DBParam()}};
    ASSERT_TRUE(cmd->ExecuteWithRows("INSERT INTO P (NAME, N) VALUES (?, ?), (?, ?), (?, ?)", rows))
        << cmd->GetLastError();
    EXPECT_EQ(cmd->RowsAffected(), 3);
    EXPECT_EQ(Scalar("SELECT group_concat(NAME || '|' || ifnull(N, '-'), ';') FROM P"),
              "a|1;b|2;c|-");

    EXPECT_FALSE(cmd->ExecuteWithRows("INSERT INTO P (NAME, N) VALUES (?, ?), (?, ?)", rows));
    EXPECT_FALSE(cmd->GetLastError().empty());
    EXPECT_EQ(Scalar("SELECT count(*) FROM P"), "3");
}

// Values handed over one by one are stored as the same values in DBParam would be: the same
// type and value in a column without affinity, for every kind a batch binds.
TEST_F(StatementTest, ValuesBoundOneByOneAreStoredAsTheirParams) {
    Exec("CREATE TABLE V (X)");
    const auto money = [](int64_t raw) { return rtl::Currency::FromRaw(raw); };
    // The largest amount whose REAL is taken without the exact check, one beyond it, and one
    // whose REAL does not read back.
    constexpr int64_t Exact = int64_t{1} << 52;
    struct Case {
        const char* What;
        std::function<void(IDBBinding&)> Bind;
        DBParam Param;
        const char* Stored;  // typeof() || ':' || quote(), a REAL to four decimals
    };
    const Case cases[] = {
        {"null", [](IDBBinding& b) { b.BindNull(); }, DBParam(), "null:NULL"},
        {"integer", [](IDBBinding& b) { b.BindInt(9007199254740993); },
         DBParam(int64_t(9007199254740993)), "integer:9007199254740993"},
        {"text", [](IDBBinding& b) { b.BindText(std::string("单引号'")); }, DBParam("单引号'"),
         "text:'单引号'''"},
        {"empty text", [](IDBBinding& b) { b.BindText(std::string_view()); }, DBParam(""),
         "text:''"},
        {"whole amount", [&](IDBBinding& b) { b.BindMoney(money(-120000)); },
         DBParam(money(-120000)), "integer:-12"},
        {"amount with cents", [&](IDBBinding& b) { b.BindMoney(money(123400)); },
         DBParam(money(123400)), "real:12.3400"},
        {"largest quick amount", [&](IDBBinding& b) { b.BindMoney(money(Exact - 1)); },
         DBParam(money(Exact - 1)), "real:450359962737.0495"},
        {"first checked amount", [&](IDBBinding& b) { b.BindMoney(money(-Exact - 3)); },
         DBParam(money(-Exact - 3)), "real:-450359962737.0499"},
        {"amount beyond a REAL", [&](IDBBinding& b) { b.BindMoney(money(9007199254740993)); },
         DBParam(money(9007199254740993)), "text:'900719925474.0993'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Exec("DELETE FROM V");
        auto cmd = DB->NewCommand();
        const std::string insert = "INSERT INTO V (X) VALUES (?)";
        ASSERT_TRUE(cmd->ExecuteBinding(insert, c.Bind)) << cmd->GetLastError();
        EXPECT_EQ(cmd->RowsAffected(), 1);
        ASSERT_TRUE(cmd->ExecuteWith(insert, std::span(&c.Param, 1))) << cmd->GetLastError();
        EXPECT_EQ(Scalar("SELECT group_concat(typeof(X) || ':' || iif(typeof(X) = 'real', "
                         "printf('%.4f', X), quote(X)), ';') FROM V"),
                  std::string(c.Stored) + ";" + c.Stored);
    }
}

// Too many values, or a binding that throws, run nothing and leave the statement fit for the
// next run.
TEST_F(StatementTest, BindingMistakesFailWithoutRunning) {
    auto cmd = DB->NewCommand();
    const std::string insert = "INSERT INTO P (NAME, N) VALUES (?, ?)";
    EXPECT_FALSE(cmd->ExecuteBinding(insert, [](IDBBinding& b) {
        for (int i = 0; i < 3; ++i) b.BindInt(i);
    }));
    EXPECT_NE(cmd->GetLastError().find("no parameter"), std::string::npos) << cmd->GetLastError();
    EXPECT_FALSE(cmd->ExecuteBinding(insert, [](IDBBinding& b) {
        b.BindText("half");
        throw std::runtime_error("the row could not be read");
    }));
    EXPECT_EQ(cmd->GetLastError(), "the row could not be read");
    EXPECT_EQ(Scalar("SELECT count(*) FROM P"), "0");
    // The values of a failed run do not stay bound: the missing one is NULL.
    ASSERT_TRUE(cmd->ExecuteBinding(insert, [](IDBBinding& b) { b.BindText("next"); }))
        << cmd->GetLastError();
    EXPECT_EQ(Scalar("SELECT NAME || '|' || ifnull(N, '-') FROM P"), "next|-");
}

TEST_F(StatementTest, ParameterMistakesFailWithoutRunning) {
    struct Case {
        const char* What;
        const char* Sql;
        bool ByName;
    };
    const Case cases[] = {
        {"unknown name", "INSERT INTO P (N) VALUES (:N)", true},
        {"position beyond the statement", "INSERT INTO P (N) VALUES (?)", false},
        {"several statements", "INSERT INTO P (N) VALUES (1); INSERT INTO P (N) VALUES (:X)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto cmd = DB->NewCommand();
        if (c.ByName)
            cmd->SetParam("X", 5);
        else
            cmd->SetParam(3, 5);
        EXPECT_FALSE(cmd->ExecuteSQL(c.Sql));
        EXPECT_FALSE(cmd->GetLastError().empty());
        EXPECT_EQ(Scalar("SELECT count(*) FROM P"), "0");
        cmd->ClearParams();
    }
}

TEST_F(StatementTest, ScriptsRunEveryStatementAndStopAtTheFirstFailure) {
    auto cmd = DB->NewCommand();
    ASSERT_TRUE(
        cmd->ExecuteSQL(" -- a script\n"
                        "INSERT INTO P (N) VALUES (1);\n"
                        "INSERT INTO P (N) VALUES (2); ; \n"
                        "UPDATE P SET NAME = 'x';   /* done */ "))
        << cmd->GetLastError();
    EXPECT_EQ(cmd->RowsAffected(), 4);  // two inserts and two updated rows
    EXPECT_EQ(Scalar("SELECT group_concat(N || NAME) FROM P"), "1x,2x");

    EXPECT_FALSE(
        cmd->ExecuteSQL("DELETE FROM P WHERE N = 1; INSERT INTO NOPE VALUES (1); "
                        "DELETE FROM P"));
    EXPECT_NE(cmd->GetLastError().find("NOPE"), std::string::npos) << cmd->GetLastError();
    EXPECT_EQ(Scalar("SELECT group_concat(N) FROM P"), "2");  // the first statement ran

    EXPECT_FALSE(cmd->ExecuteSQL("   "));
    EXPECT_FALSE(cmd->ExecuteSQL("INSERT INTO P (ID) VALUES (2); INSERT INTO P (ID) VALUES (2)"));
    cmd->SetAutoCommit(false);  // changes nothing
    EXPECT_TRUE(cmd->ExecuteSQL("CREATE TABLE Q (A); DROP TABLE Q;"));
    EXPECT_EQ(cmd->RowsAffected(), 0);
}

TEST_F(StatementTest, FailingQueryLeavesNoRows) {
    auto q = DB->NewQuery();
    ASSERT_TRUE(q->OpenSQL("SELECT 1"));
    EXPECT_FALSE(q->OpenSQL("SELECT * FROM MISSING_TABLE"));
    EXPECT_NE(q->GetLastError().find("MISSING_TABLE"), std::string::npos);
    EXPECT_EQ(q->GetRecordCount(), 0);
    EXPECT_TRUE(q->Eof());
    EXPECT_FALSE(q->GetRecord()->Field(0));
    EXPECT_FALSE(q->OpenSQL(""));
    ASSERT_TRUE(q->OpenSQL("SELECT 2"));
    EXPECT_TRUE(q->GetLastError().empty());
}

TEST_F(StatementTest, TableAndFieldExistenceIgnoreCase) {
    Exec("CREATE VIEW V AS SELECT NAME FROM P");
    struct Case {
        const char* Table;
        const char* Field;
        bool Table_, Field_;
    } cases[] = {
        {"P", "NAME", true, true},  {"p", "name", true, true},   {"v", "Name", true, true},
        {"P", "NOPE", true, false}, {"NOPE", "N", false, false}, {"P'; --", "N", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Table) + "." + c.Field);
        EXPECT_EQ(DB->TableExists(c.Table), c.Table_);
        EXPECT_EQ(DB->FieldExists(c.Table, c.Field), c.Field_);
    }
}

TEST_F(StatementTest, ManyRowsLoadAndCount) {
    ASSERT_TRUE(DB->StartTransaction());
    auto cmd = DB->NewCommand();
    cmd->SetSQL("INSERT INTO P (NAME, N, F) VALUES (:NAME, :N, :F)");
    const int rows = 20000;
    for (int i = 0; i < rows; ++i) {
        cmd->SetParam("NAME", i % 3 ? DBParam("名" + std::to_string(i)) : DBParam());
        cmd->SetParam("N", i);
        cmd->SetParam("F", i / 4.0);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }
    ASSERT_TRUE(DB->Commit());
    auto q = DB->NewQuery();
    ASSERT_TRUE(q->OpenSQL("SELECT NAME, N, F FROM P ORDER BY N"));
    ASSERT_EQ(q->GetRecordCount(), rows);
    auto rec = q->GetRecord();
    int i = 0;
    for (; !q->Eof(); q->Next(), ++i) {
        ASSERT_EQ(rec->Field(1)->AsInteger(), i);
        ASSERT_EQ(rec->Field(0)->IsNull(), i % 3 == 0);
        if (i % 3) {
            ASSERT_EQ(rec->Field(0)->AsString(), "名" + std::to_string(i));
        }
        ASSERT_EQ(rec->Field(2)->AsFloat(), i / 4.0);
    }
    EXPECT_EQ(i, rows);
}

TEST_F(StatementTest, ConnectionOpensOnUseWithItsSettings) {
    auto connector = DB->GetDBConnector();
    EXPECT_TRUE(connector->GetConnected());
    EXPECT_TRUE(connector->SetConnected(false));
    EXPECT_FALSE(connector->GetConnected());
    EXPECT_EQ(Scalar("PRAGMA foreign_keys"), "1");  // reopened by the query
    EXPECT_TRUE(connector->GetConnected());
    EXPECT_EQ(Scalar("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Scalar("PRAGMA busy_timeout"), "5000");
    // Changed pages beyond the cache go to the log before the commit: "0" means never, and a
    // large transaction then holds every page it changed in memory.
    EXPECT_NE(Scalar("PRAGMA cache_spill"), "0");
    EXPECT_EQ(DB->GetDBType(), "SQLITE");

    Exec(
        "CREATE TABLE PARENT (ID INTEGER PRIMARY KEY);"
        "CREATE TABLE CHILD (PID INTEGER REFERENCES PARENT (ID))");
    auto cmd = DB->NewCommand();
    EXPECT_FALSE(cmd->ExecuteSQL("INSERT INTO CHILD VALUES (7)"));  // foreign keys are on
}

}  // namespace
}  // namespace dbgate
