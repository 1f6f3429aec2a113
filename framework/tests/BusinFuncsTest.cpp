#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "GlobalVarsEnv.h"
#include "dbgate/DBService.h"
#include "dbgate/IDBService.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_BusinFuncsImpl.h"
#include "framework/f_BusinFuncsIntf.h"
#include "framework/f_VarConstImpl.h"
#include "rtl/Format.h"

namespace framework {
namespace {

// One statement a command ran: its text, the key range bound to it and whether a transaction
// was open.
struct TRan {
    std::string SQL;
    int64_t Lower = 0, Upper = 0;
    bool InTransaction = false;
};

// Passes every call to the real command and records what ran.
class TRecordingCommand : public rtl::TInterfacedObject<dbgate::IDBCommand> {
public:
    TRecordingCommand(rtl::Ref<dbgate::IDBCommand> inner, rtl::Ref<dbgate::IDBMechanism> db,
                      std::vector<TRan>& log)
        : FInner(std::move(inner)), FDB(std::move(db)), FLog(log) {}

    std::string GetLastError() override { return FInner->GetLastError(); }
    void SetSQL(std::string_view sql) override {
        FSQL = sql;
        FInner->SetSQL(sql);
    }
    bool Execute() override {
        FLog.push_back({FSQL, FLower, FUpper, FDB->InTransaction()});
        return FInner->Execute();
    }
    bool ExecuteSQL(std::string_view sql) override {
        SetSQL(sql);
        return Execute();
    }
    bool ExecuteWith(std::string_view sql, std::span<const dbgate::DBParam> values) override {
        FLog.push_back({std::string(sql), FLower, FUpper, FDB->InTransaction()});
        return FInner->ExecuteWith(sql, values);
    }
    bool ExecuteWithRows(std::string_view sql,
                         std::span<const std::vector<dbgate::DBParam>> rows) override {
        FLog.push_back({std::string(sql), FLower, FUpper, FDB->InTransaction()});
        return FInner->ExecuteWithRows(sql, rows);
    }
    bool ExecuteBinding(std::string_view sql,
                        const std::function<void(dbgate::IDBBinding&)>& bind) override {
        FLog.push_back({std::string(sql), FLower, FUpper, FDB->InTransaction()});
        return FInner->ExecuteBinding(sql, bind);
    }
    void SetAutoCommit(bool on) override { FInner->SetAutoCommit(on); }
    void SetParam(std::string_view name, const dbgate::DBParam& value) override {
        if (name == "LOWER") FLower = value.Int();
        if (name == "UPPER") FUpper = value.Int();
        FInner->SetParam(name, value);
    }
    void SetParam(int32_t index, const dbgate::DBParam& value) override {
        FInner->SetParam(index, value);
    }
    void ClearParams() override { FInner->ClearParams(); }
    int64_t RowsAffected() override { return FInner->RowsAffected(); }

private:
    rtl::Ref<dbgate::IDBCommand> FInner;
    rtl::Ref<dbgate::IDBMechanism> FDB;
    std::vector<TRan>& FLog;
    std::string FSQL;
    int64_t FLower = 0, FUpper = 0;
};

// The host's connection, with every command recorded.
class TRecordingDB : public rtl::TInterfacedObject<dbgate::IDBMechanism> {
public:
    explicit TRecordingDB(rtl::Ref<dbgate::IDBMechanism> inner) : FInner(std::move(inner)) {}

    std::string GetDBType() override { return FInner->GetDBType(); }
    rtl::Ref<dbgate::IDBConnector> GetDBConnector() override { return FInner->GetDBConnector(); }
    std::string GetConnectionString() override { return FInner->GetConnectionString(); }
    std::string GetLastError() override { return FInner->GetLastError(); }
    void SetConnectionString(std::string_view text) override { FInner->SetConnectionString(text); }
    rtl::Ref<dbgate::IDBQuery> NewQuery() override { return FInner->NewQuery(); }
    rtl::Ref<dbgate::IDBCommand> NewCommand() override {
        return rtl::MakeRef<TRecordingCommand>(FInner->NewCommand(), FInner, Ran);
    }
    bool TableExists(std::string_view table) override { return FInner->TableExists(table); }
    bool FieldExists(std::string_view table, std::string_view field) override {
        return FInner->FieldExists(table, field);
    }
    bool StartTransaction() override { return FInner->StartTransaction(); }
    bool Commit() override { return FInner->Commit(); }
    bool Rollback() override { return FInner->Rollback(); }
    bool InTransaction() override { return FInner->InTransaction(); }

    std::vector<TRan> Ran;

private:
    rtl::Ref<dbgate::IDBMechanism> FInner;
};

// The root over a fixture installation whose host hands out a recorded connection to the
// client's database, a table T with a text column V, and a counting message pump.
class BusinFuncsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FEnv.Install().AddClient();
        FInner = FDBService->OpenSQLite("Host", FEnv.Install().DatabaseFile().string());
        FDB = rtl::MakeRef<TRecordingDB>(FInner);
        FEnv.Platform().Connections[TGlobalVars::MainConnectionName] = FDB;
        Exec("CREATE TABLE T(V TEXT)");
        FFuncs = FEnv.Root()->GetBusinFuncs();
        SetMessagePump([this] { ++FPumped; });
    }
    void TearDown() override { SetMessagePump({}); }

    void Exec(const std::string& sql) { ASSERT_TRUE(FInner->NewCommand()->ExecuteSQL(sql)); }

    // Rows with the keys first..last and the value `v`.
    void Fill(int first, int last, const char* v = "a") {
        Exec(
            rtl::Format("WITH RECURSIVE k(n) AS (SELECT %d UNION ALL SELECT n+1 FROM k WHERE "
                        "n<%d) INSERT INTO T(rowid, V) SELECT n, '%s' FROM k",
                        {first, last, v}));
        FDB->Ran.clear();
    }

    int64_t Count(const std::string& sql) {
        auto query = FInner->NewQuery();
        EXPECT_TRUE(query->OpenSQL(sql));
        return query->GetRecord()->Field(0)->AsInt64();
    }

    // The key ranges of the statements that ran.
    std::vector<std::pair<int64_t, int64_t>> Ranges() const {
        std::vector<std::pair<int64_t, int64_t>> ranges;
        for (const TRan& r : FDB->Ran) ranges.emplace_back(r.Lower, r.Upper);
        return ranges;
    }

    testenv::TGlobalVarsEnv FEnv;
    rtl::Ref<dbgate::IDBService> FDBService = dbgate::MakeDBService();
    rtl::Ref<dbgate::IDBMechanism> FInner;
    rtl::Ref<TRecordingDB> FDB;
    rtl::Ref<IBusinFuncs> FFuncs;
    int FPumped = 0;
};

using TRanges = std::vector<std::pair<int64_t, int64_t>>;

struct TBlockCase {
    int First, Last;
    TRanges Ranges;
};

TEST_F(BusinFuncsTest, DeletesInBlocksOfTheConfiguredSizeInOneTransaction) {
    const TBlockCase cases[] = {
        {1, 4500, {{0, 2001}, {2001, 4001}, {4001, 6001}}},
        {1, 6000, {{0, 2001}, {2001, 4001}, {4001, 6001}}},
        // One key more than three blocks hold: the fourth block is cut, empty as it is.
        {1, 6001, {{0, 2001}, {2001, 4001}, {4001, 6001}, {6001, 8001}}},
        {101, 150, {{100, 2101}}},
    };
    for (const TBlockCase& c : cases) {
        SCOPED_TRACE(c.Last);
        Fill(c.First, c.Last);
        std::string errMsg = "old";
        EXPECT_TRUE(FFuncs->BlockDeleteTable("T", "", errMsg));
        EXPECT_EQ(errMsg, "");
        EXPECT_EQ(Ranges(), c.Ranges);
        for (const TRan& r : FDB->Ran) {
            EXPECT_EQ(r.SQL, "DELETE FROM T WHERE ROWID>:LOWER and ROWID<=:UPPER ");
            EXPECT_TRUE(r.InTransaction);
        }
        EXPECT_EQ(Count("SELECT count(*) FROM T"), 0);
        EXPECT_FALSE(FInner->InTransaction());
    }
}

TEST_F(BusinFuncsTest, MessagesRunBeforeTheQueryAroundEveryBlockAndAtTheEnd) {
    Fill(1, 4500);
    std::string errMsg;
    ASSERT_TRUE(FFuncs->BlockDeleteTable("T", "", errMsg));
    EXPECT_EQ(FPumped, 1 + 2 * 3 + 1);
}

TEST_F(BusinFuncsTest, AnEmptySelectionRunsNoStatement) {
    Fill(1, 10);
    std::string errMsg;
    EXPECT_TRUE(FFuncs->BlockDeleteTable("T", "V='b'", errMsg));
    EXPECT_TRUE(FDB->Ran.empty());
    EXPECT_EQ(Count("SELECT count(*) FROM T"), 10);
}

TEST_F(BusinFuncsTest, TheConditionFollowsTheBlockRange) {
    Fill(1, 3000, "a");
    Fill(3001, 5000, "b");
    std::string errMsg;
    EXPECT_TRUE(FFuncs->BlockDeleteTable("T", "V='b'", errMsg));
    // The selection's keys run from 3001 to 5000.
    EXPECT_EQ(Ranges(), (TRanges{{3000, 5001}}));
    EXPECT_EQ(FDB->Ran[0].SQL, "DELETE FROM T WHERE ROWID>:LOWER and ROWID<=:UPPER AND V='b'");
    EXPECT_EQ(Count("SELECT count(*) FROM T"), 3000);
    EXPECT_EQ(Count("SELECT count(*) FROM T WHERE V='b'"), 0);
}

TEST_F(BusinFuncsTest, UpdatesInBlocks) {
    Fill(1, 4500);
    std::string errMsg;
    EXPECT_TRUE(FFuncs->BlockUpdateTable("T", "V='u'", "", errMsg));
    EXPECT_EQ(Ranges(), (TRanges{{0, 2001}, {2001, 4001}, {4001, 6001}}));
    EXPECT_EQ(FDB->Ran[0].SQL, "UPDATE T SET V='u' WHERE ROWID>:LOWER and ROWID<=:UPPER ");
    EXPECT_EQ(Count("SELECT count(*) FROM T WHERE V='u'"), 4500);
}

struct TFailCase {
    const char* Name;
    bool Updating;
    const char* Message;
};

TEST_F(BusinFuncsTest, AFailingBlockLeavesTheTableAsItWas) {
    // Key 4500 lies in the third block; the database refuses to change it.
    Exec(
        "CREATE TRIGGER NoDelete BEFORE DELETE ON T WHEN OLD.rowid = 4500 "
        "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    Exec(
        "CREATE TRIGGER NoUpdate BEFORE UPDATE ON T WHEN OLD.rowid = 4500 "
        "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    Fill(1, 4500);
    const TFailCase cases[] = {
        {"delete", false, "分段删除[T]表ROWID为[4001-6001]间数据时出错！"},
        {"update", true, "分段更新[T]表ROWID为[4001-6001]间数据时出错！"},
    };
    for (const TFailCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FDB->Ran.clear();
        std::string errMsg;
        const bool done = c.Updating ? FFuncs->BlockUpdateTable("T", "V='u'", "", errMsg)
                                     : FFuncs->BlockDeleteTable("T", "", errMsg);
        EXPECT_FALSE(done);
        EXPECT_EQ(errMsg, c.Message);
        EXPECT_EQ(FDB->Ran.size(), 3u);
        EXPECT_EQ(Count("SELECT count(*) FROM T WHERE V='a'"), 4500);
        EXPECT_FALSE(FInner->InTransaction());
    }
}

TEST_F(BusinFuncsTest, InsideTheCallersTransactionOnlyTheBlocksAreUndone) {
    Fill(1, 4500);
    Exec(
        "CREATE TRIGGER NoDelete BEFORE DELETE ON T WHEN OLD.rowid = 4500 "
        "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    ASSERT_TRUE(FInner->StartTransaction());
    Exec("INSERT INTO T(rowid, V) VALUES(9000, 'c')");
    std::string errMsg;
    EXPECT_FALSE(FFuncs->BlockDeleteTable("T", "", errMsg));
    EXPECT_TRUE(FInner->InTransaction());
    EXPECT_EQ(Count("SELECT count(*) FROM T"), 4501);
    ASSERT_TRUE(FInner->Commit());
    EXPECT_EQ(Count("SELECT count(*) FROM T WHERE V='c'"), 1);
}

TEST_F(BusinFuncsTest, BadArgumentsAndQueriesAreAnsweredWithTheirTexts) {
    struct TCase {
        const char* Table;
        const char* SetClause;  // nullptr: delete
        const char* Message;
    } cases[] = {
        {"  ", nullptr, "表名不能为空！"},
        {"", "V='u'", "表名不能为空！"},
        {"T", " ", "更新字段信息不能为空！"},
        {"T; DROP TABLE CSB", nullptr, "删除[T; DROP TABLE CSB]表数据时出错！"},
        {"T WHERE 1=1;", "V='u'", "更新[T WHERE 1=1;]表数据时出错！"},
        {"NOPE", nullptr, "查询[NOPE]表数据时出错！"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        std::string errMsg;
        const bool done = c.SetClause ? FFuncs->BlockUpdateTable(c.Table, c.SetClause, "", errMsg)
                                      : FFuncs->BlockDeleteTable(c.Table, "", errMsg);
        EXPECT_FALSE(done);
        EXPECT_EQ(errMsg, c.Message);
        EXPECT_TRUE(FDB->Ran.empty());
    }
    EXPECT_TRUE(FInner->TableExists("CSB"));
}

TEST_F(BusinFuncsTest, ABlockSizeOfZeroFailsBeforeAnyBlock) {
    FEnv.Root()->GetSysConfig()->SetBlockSize(0);
    Fill(1, 10);
    std::string errMsg;
    EXPECT_FALSE(FFuncs->BlockDeleteTable("T", "", errMsg));
    EXPECT_EQ(errMsg, "Division by zero");
    EXPECT_TRUE(FEnv.Logged("[TBusinFuncs.BlockDeleteTable]Division by zero"));
    EXPECT_TRUE(FDB->Ran.empty());
    EXPECT_EQ(Count("SELECT count(*) FROM T"), 10);
}

TEST_F(BusinFuncsTest, TheKeyOnSQLiteIsTheRowId) {
    for (const char* table : {"T", "CSB", "NOPE"}) EXPECT_EQ(FFuncs->GetKeyField(table), "ROWID");
}

TEST_F(BusinFuncsTest, ParametersAreStoredTrimmedAndUpperCasedAndUpdatedInPlace) {
    const std::regex time(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    auto row = [&](const char* column) {
        auto query = FInner->NewQuery();
        EXPECT_TRUE(query->OpenSQL(std::string("SELECT ") + column +
                                   " FROM CSB WHERE CSLX='SB CS' AND CSM='MONTH'"));
        return query->GetRecord()->Field(0)->AsString();
    };
    EXPECT_TRUE(FFuncs->UpdateDKDJCSB(" sb cs ", " Month", " 202103 ", " 首次 "));
    EXPECT_EQ(row("CSZ"), "202103");
    EXPECT_EQ(row("BZ"), "首次");
    EXPECT_TRUE(std::regex_match(row("GXSJ"), time));

    EXPECT_TRUE(FFuncs->UpdateDKDJCSB("SB CS", "month", "202104", ""));
    EXPECT_EQ(Count("SELECT count(*) FROM CSB"), 1);
    EXPECT_EQ(row("CSZ"), "202104");
    EXPECT_EQ(row("BZ"), "");

    // A value with a quote is stored as it is.
    EXPECT_TRUE(FFuncs->UpdateDKDJCSB("SB CS", "month", "it's", ""));
    EXPECT_EQ(row("CSZ"), "it's");

    EXPECT_FALSE(FFuncs->UpdateDKDJCSB(" ", "month", "1", ""));
    EXPECT_FALSE(FFuncs->UpdateDKDJCSB("SB", "  ", "1", ""));
    Exec("DROP TABLE CSB");
    EXPECT_FALSE(FFuncs->UpdateDKDJCSB("SB", "month", "1", ""));
}

TEST_F(BusinFuncsTest, NamesCarryTheCurrentAgentsCode) {
    FEnv.Root()->GetKjywrInfo()->SetKJYWRBM("1101");
    EXPECT_EQ(FFuncs->MakeObjectName("个税 2019-A_b"), "1101____2019_A_b");

    const std::string temp = FEnv.Root()->GetDUDIAppInfo()->GetTempPath();
    const std::string name = FFuncs->MakeFileName("SB", ".zip");
    ASSERT_EQ(name.rfind(temp, 0), 0u) << name;
    EXPECT_TRUE(std::regex_match(name.substr(temp.size()), std::regex(R"(SB_1101_\d{17}\.zip)")))
        << name;
}

TEST_F(BusinFuncsTest, TheRootKeepsOneOfEachObject) {
    EXPECT_EQ(FEnv.Root()->GetBusinFuncs().Get(), FFuncs.Get());
    auto periods = FEnv.Root()->GetSystemBusinessInfo();
    ASSERT_TRUE(periods);
    EXPECT_EQ(periods->GetDQYF().size(), 6u);
    EXPECT_EQ(periods->GetSDYF(), periods->GetKJYF());
    EXPECT_EQ(FEnv.Root()->GetSystemBusinessInfo().Get(), periods.Get());
}

}  // namespace
}  // namespace framework
