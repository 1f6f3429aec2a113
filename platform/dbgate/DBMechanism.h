#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "dbgate/Checkpointer.h"
#include "dbgate/DBParam.h"
#include "dbgate/IDBBinding.h"
#include "dbgate/IDBConnector.h"
#include "dbgate/IDBCursorSource.h"
#include "dbgate/DBRecord.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/ResultSet.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dbgate {

// The parameters set on a query or command: by name or by 0-based position, the last setting
// of a key wins.
class TParamList {
public:
    using Key = std::variant<std::string, int32_t>;
    void Set(Key key, const DBParam& value);
    void Set(int32_t index, const DBParam& value);
    void Clear() {
        FItems.clear();
        FByIndex.clear();
    }
    bool Empty() const { return FItems.empty(); }
    const std::vector<std::pair<Key, DBParam>>& Items() const { return FItems; }

private:
    // A name, or a position beyond the table of positions.
    void SetByKey(Key key, const DBParam& value);
    // SQLite's own bound on the number of a statement's values.
    static constexpr int32_t MaxIndexed = 32766;
    std::vector<std::pair<Key, DBParam>> FItems;
    // The place in FItems of each position set, -1 for none.
    std::vector<int32_t> FByIndex;
};

// The settings every connection takes when it opens (journal, durability, page cache): one
// text of SQLite pragmas. A raw SQLite connection that stands beside the product for a
// comparison takes them too.
inline constexpr const char* ConnectionPragmas =
    "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; "
    "PRAGMA synchronous = FULL; PRAGMA temp_store = MEMORY; "
    "PRAGMA cache_size = -32768; PRAGMA cache_spill = -32768;";

// The "Data Source" of a connection string, empty when there is none.
std::string DataSourceOf(std::string_view connectionString);

// The value of a column of the statement's current row; a text or blob points into the
// statement until it steps on.
TCell StatementCell(sqlite3_stmt* stmt, int column);

// A connection over one SQLite database. Queries and commands run their statements through
// Run; prepared single statements are kept in a small cache and reused.
class TDBMechanism final
    : public rtl::TInterfacedObject<IDBMechanism, IDBConnector, IDBCursorSource> {
public:
    explicit TDBMechanism(std::string connectionString);
    ~TDBMechanism() override;
    std::string ClassName() const override { return "TDBMechanism"; }

    // IDBMechanism
    std::string GetDBType() override { return "SQLITE"; }
    rtl::Ref<IDBConnector> GetDBConnector() override { return rtl::Ref<IDBConnector>(this); }
    std::string GetConnectionString() override;
    std::string GetLastError() override;
    void SetConnectionString(std::string_view text) override;
    rtl::Ref<IDBQuery> NewQuery() override;
    rtl::Ref<IDBCommand> NewCommand() override;
    bool TableExists(std::string_view table) override;
    bool FieldExists(std::string_view table, std::string_view field) override;
    bool StartTransaction() override;
    bool Commit() override;
    bool Rollback() override;
    bool InTransaction() override;

    // IDBConnector
    bool SetConnected(bool connected) override;
    bool GetConnected() override;

    // IDBCursorSource
    rtl::Ref<IDBCursor> NewCursor() override;

    // Runs every statement of `sql`, opening the connection when needed. Rows of a statement
    // that has columns go to `rows` (the last such statement wins) when it is given. With
    // parameters the text must hold one statement. `changes` receives the rows changed directly.
    // False with `error` (also kept as the connection's last error) on failure.
    bool Run(std::string_view sql, const TParamList& params, TResultSet* rows, int64_t& changes,
             std::string& error);
    // Run of a single statement without rows, `values` bound by position.
    bool Run(std::string_view sql, std::span<const DBParam> values, int64_t& changes,
             std::string& error);
    // The same with the values of the rows bound one row after another.
    bool Run(std::string_view sql, std::span<const std::vector<DBParam>> rows, int64_t& changes,
             std::string& error);
    // The same with the values `bind` hands over one by one.
    bool Run(std::string_view sql, const std::function<void(IDBBinding&)>& bind,
             int64_t& changes, std::string& error);

    // How a reader thread started: the count and the columns, or why it could not.
    struct TAheadStart {
        bool Ok = false;
        int64_t Count = 0;
        std::vector<std::string> Columns;
        std::string Error;
    };
    // Starts `reader` on the rows of `sql`, handed over through `feed` (see IDBQuery::OpenAhead),
    // and returns once `countSql` has run and the statement is prepared. The reader holds the
    // connection until its last row, or until the feed is cancelled.
    bool RunAhead(std::string_view countSql, std::string_view sql, const TParamList& params,
                  std::shared_ptr<TRowFeed> feed, TAheadStart& start, std::thread& reader);

    // For a cursor that steps a statement itself, holding Lock() from here until it finalizes
    // the statement: prepares `sql` (one statement) with `params` bound, opening the connection
    // when needed. False with `error` (also the connection's last error).
    bool PrepareLocked(std::string_view sql, const TParamList& params, sqlite3_stmt*& stmt,
                       std::string& error);
    // The database's text of the failure just met, kept as the connection's last error.
    std::string ErrorLocked();
    std::recursive_mutex& Lock() { return FLock; }

private:
    void ReadAhead(const std::string& countSql, const std::string& sql, const TParamList& params,
                   TRowFeed& feed, std::promise<TAheadStart>& started);
    bool BindLocked(sqlite3_stmt* stmt, const TParamList& params, std::string& error);
    bool BindLocked(sqlite3_stmt* stmt, std::span<const DBParam> values, std::string& error,
                    size_t first = 0);
    // Run with the values bound by `bind` (when `bound`, which needs a single statement).
    template <class Bind>
    bool RunLocked(std::string_view sql, bool bound, Bind bind, TResultSet* rows, int64_t& changes,
                   std::string& error);
    bool OpenLocked(std::string& error);
    void CloseLocked();
    bool ExecLocked(const char* sql, std::string& error);
    // One statement without rows through the statement cache (the savepoints of a save, one
    // per row).
    bool ExecCachedLocked(const std::string& sql, std::string& error);
    // Resynchronises the depth after the database ended a transaction by itself.
    void SyncDepthLocked();
    // The cache keyed by the statement's text, looked up by view: a save runs the same long
    // insert text for every row, which is then neither copied nor allocated again.
    struct TTextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct TCachedStatement {
        sqlite3_stmt* Stmt = nullptr;
        // When it last went back into the cache: a full cache gives up the one unused longest.
        uint64_t LastUse = 0;
    };
    using TStatementCache =
        std::unordered_map<std::string, TCachedStatement, TTextHash, std::equal_to<>>;
    // The cached statement of that text taken out of the cache (empty when none is), to be
    // handed back by ReturnToCache after its run.
    TStatementCache::node_type TakeCached(std::string_view sql);
    void ReturnToCache(TStatementCache::node_type entry);
    bool Fail(std::string& error, std::string text);

    std::recursive_mutex FLock;
    std::string FConnectionString;
    std::string FLastError;
    sqlite3* FDb = nullptr;
    int FDepth = 0;
    TStatementCache FCache;
    TStatementCache::node_type FRecent;
    uint64_t FCacheUses = 0;
    // Copies the log of a file database after large commits; stopped before FDb closes.
    std::unique_ptr<TCheckpointer> FCheckpointer;
};

}  // namespace dbgate
