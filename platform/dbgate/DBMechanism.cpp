#include "dbgate/DBMechanism.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <future>
#include <new>
#include <system_error>
#include <tuple>
#include <utility>

#include "dbgate/DBCommand.h"
#include "dbgate/DBCursor.h"
#include "dbgate/DBQuery.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/Text.h"
#include "rtl/Thread.h"

namespace dbgate {

namespace {

constexpr int BusyTimeoutMs = 5000;
constexpr size_t StatementCacheSize = 32;
// A reader hands its rows over once the chunk they fill has less room than a usual row takes:
// batches then waste no memory, and the first rows still come early.
constexpr size_t FeedBatchRoom = 4096;

// Only blanks and ";" left after a statement.
bool BlankTail(const char* p, const char* end) {
    for (; p < end; ++p)
        if (*p != ';' && static_cast<unsigned char>(*p) > ' ') return false;
    return true;
}

int ParamIndex(sqlite3_stmt* stmt, const std::string& name) {
    if (name.empty()) return 0;
    if (std::string_view(":@$?").find(name[0]) != std::string_view::npos)
        return sqlite3_bind_parameter_index(stmt, name.c_str());
    for (char mark : {':', '@', '$'}) {
        std::string marked = mark + name;
        if (int i = sqlite3_bind_parameter_index(stmt, marked.c_str())) return i;
    }
    return 0;
}

// The REAL `d` reads back as the money value `c`.
bool ReadsBackAs(double d, rtl::Currency c) {
    // Below 2^52 ten-thousandths the REAL nearest the value is within half a ten-thousandth of
    // it, so it reads back without the exact check: every amount a company has.
    constexpr int64_t Exact = int64_t{1} << 52;
    if (c.Raw() > -Exact && c.Raw() < Exact) return true;
    try {
        return rtl::Currency::FromDouble(d) == c;
    } catch (const rtl::Exception&) {
        return false;  // rounded beyond the money range
    }
}

int BindMoney(sqlite3_stmt* stmt, int i, rtl::Currency c) {
    if (c.Raw() % rtl::Currency::Scale == 0)
        return sqlite3_bind_int64(stmt, i, c.Raw() / rtl::Currency::Scale);
    double d = c.ToDouble();
    if (ReadsBackAs(d, c)) return sqlite3_bind_double(stmt, i, d);
    // Beyond what a REAL carries exactly: keep the decimal text.
    std::string text = c.ToString(4);
    return sqlite3_bind_text64(stmt, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int BindValue(sqlite3_stmt* stmt, int i, const DBParam& v) {
    switch (v.GetKind()) {
        case DBParam::Kind::Null:
            return sqlite3_bind_null(stmt, i);
        case DBParam::Kind::Text:
            // The parameter list outlives the statement's run, so no copy is needed.
            return sqlite3_bind_text64(stmt, i, v.Text().data(), v.Text().size(), SQLITE_STATIC,
                                       SQLITE_UTF8);
        case DBParam::Kind::Int64:
            return sqlite3_bind_int64(stmt, i, v.Int());
        case DBParam::Kind::Float:
            return sqlite3_bind_double(stmt, i, v.Float());
        case DBParam::Kind::Money:
            return BindMoney(stmt, i, v.Money());
        case DBParam::Kind::DateTime: {
            std::string text = rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", v.Date());
            return sqlite3_bind_text64(stmt, i, text.data(), text.size(), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
        }
    }
    return SQLITE_MISUSE;
}

void ReadRow(sqlite3_stmt* stmt, int columns, TResultSet& rows) {
    rows.BeginRow();
    for (int c = 0; c < columns; ++c) {
        const TCell cell = StatementCell(stmt, c);
        switch (cell.Kind) {
            case TCell::Type::Int:
                rows.AddInt(cell.Int);
                break;
            case TCell::Type::Float:
                rows.AddFloat(cell.Float);
                break;
            case TCell::Type::Text:
                rows.AddText(cell.Bytes);
                break;
            case TCell::Type::Blob:
                rows.AddBlob(cell.Bytes);
                break;
            default:
                rows.AddNull();
                break;
        }
    }
    rows.EndRow();
}

}  // namespace

TCell StatementCell(sqlite3_stmt* stmt, int column) {
    // The column found once and its value read as it is stored: each sqlite3_column_* call finds
    // the column again and checks for a failed allocation, which reading a stored value never
    // makes (no conversion), and a report reads about fifty values a row.
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return {TCell::Type::Int, sqlite3_value_int64(value), 0, {}};
        case SQLITE_FLOAT:
            return {TCell::Type::Float, 0, sqlite3_value_double(value), {}};
        case SQLITE_TEXT: {
            auto p = reinterpret_cast<const char*>(sqlite3_value_text(value));
            return {TCell::Type::Text, 0, 0,
                    std::string_view(p ? p : "", size_t(sqlite3_value_bytes(value)))};
        }
        case SQLITE_BLOB: {
            auto p = static_cast<const char*>(sqlite3_value_blob(value));
            return {TCell::Type::Blob, 0, 0,
                    std::string_view(p ? p : "", size_t(sqlite3_value_bytes(value)))};
        }
        default:
            return {};
    }
}

void TParamList::Set(int32_t index, const DBParam& value) {
    // Statements of many rows bind thousands of values by position, and a save binds every
    // column of every row: found by a table, not by a walk through the list per value.
    if (index < 0 || index >= MaxIndexed) return SetByKey(index, value);
    const auto at = static_cast<size_t>(index);
    if (at == FByIndex.size()) {
        FByIndex.push_back(-1);
    } else if (at > FByIndex.size()) {
        FByIndex.resize(at + 1, -1);
    }
    if (FByIndex[at] >= 0) {
        FItems[static_cast<size_t>(FByIndex[at])].second = value;
        return;
    }
    FByIndex[at] = static_cast<int32_t>(FItems.size());
    FItems.emplace_back(std::piecewise_construct, std::forward_as_tuple(index),
                        std::forward_as_tuple(value));
}

void TParamList::Set(Key key, const DBParam& value) {
    if (const int32_t* index = std::get_if<int32_t>(&key)) return Set(*index, value);
    SetByKey(std::move(key), value);
}

void TParamList::SetByKey(Key key, const DBParam& value) {
    for (auto& item : FItems) {
        if (item.first == key) {
            item.second = value;
            return;
        }
    }
    FItems.emplace_back(std::move(key), value);
}

std::string DataSourceOf(std::string_view connectionString) {
    // key=value pairs split by ";"; a value in double quotes runs to its closing quote ("" is a
    // quote) so that a path holding ";" is taken whole.
    size_t at = 0;
    while (at < connectionString.size()) {
        size_t eq = connectionString.find('=', at);
        if (eq == std::string_view::npos) break;
        const std::string key = rtl::Trim(connectionString.substr(at, eq - at));
        size_t v = eq + 1;
        while (v < connectionString.size() && connectionString[v] == ' ') ++v;
        std::string value;
        if (v < connectionString.size() && connectionString[v] == '"') {
            for (++v; v < connectionString.size(); ++v) {
                if (connectionString[v] != '"') {
                    value += connectionString[v];
                } else if (v + 1 < connectionString.size() && connectionString[v + 1] == '"') {
                    value += '"';
                    ++v;
                } else {
                    break;
                }
            }
            at = connectionString.find(';', v);
        } else {
            at = connectionString.find(';', v);
            value = rtl::Trim(connectionString.substr(v, at == std::string_view::npos
                                                             ? std::string_view::npos
                                                             : at - v));
        }
        if (rtl::SameText(key, "Data Source")) return value;
        if (at == std::string_view::npos) break;
        ++at;
    }
    return {};
}

TDBMechanism::TDBMechanism(std::string connectionString)
    : FConnectionString(std::move(connectionString)) {}

TDBMechanism::~TDBMechanism() { CloseLocked(); }

bool TDBMechanism::Fail(std::string& error, std::string text) {
    error = text;
    FLastError = std::move(text);
    return false;
}

std::string TDBMechanism::GetConnectionString() {
    std::lock_guard lock(FLock);
    return FConnectionString;
}

std::string TDBMechanism::GetLastError() {
    std::lock_guard lock(FLock);
    return FLastError;
}

void TDBMechanism::SetConnectionString(std::string_view text) {
    std::lock_guard lock(FLock);
    if (FDb && DataSourceOf(text) != DataSourceOf(FConnectionString)) CloseLocked();
    FConnectionString = std::string(text);
}

rtl::Ref<IDBQuery> TDBMechanism::NewQuery() {
    return rtl::MakeRef<TDBQuery>(rtl::Ref<TDBMechanism>(this));
}

rtl::Ref<IDBCommand> TDBMechanism::NewCommand() {
    return rtl::MakeRef<TDBCommand>(rtl::Ref<TDBMechanism>(this));
}

rtl::Ref<IDBCursor> TDBMechanism::NewCursor() {
    return rtl::MakeRef<TDBCursor>(rtl::Ref<TDBMechanism>(this));
}

bool TDBMechanism::PrepareLocked(std::string_view sql, const TParamList& params,
                                 sqlite3_stmt*& stmt, std::string& error) {
    stmt = nullptr;
    if (rtl::TrimView(sql).empty()) return Fail(error, "No SQL text to run.");
    if (!FDb && !OpenLocked(error)) return false;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(FDb, sql.data(), int(sql.size()), &stmt, &tail) != SQLITE_OK)
        return Fail(error, sqlite3_errmsg(FDb));
    const bool single = stmt && BlankTail(tail, sql.data() + sql.size());
    if (single && BindLocked(stmt, params, error)) return true;
    sqlite3_finalize(stmt);
    stmt = nullptr;
    return single ? false : Fail(error, "A cursor reads a single SQL statement.");
}

std::string TDBMechanism::ErrorLocked() {
    std::string error;
    Fail(error, FDb ? sqlite3_errmsg(FDb) : "The connection is closed.");
    return error;
}

bool TDBMechanism::OpenLocked(std::string& error) {
    std::string path = DataSourceOf(FConnectionString);
    if (path.empty()) return Fail(error, "The connection string names no Data Source.");
    if (path != ":memory:") {
        if (path.find("..") != std::string::npos)
            return Fail(error, "The database path must not contain \"..\".");
        // The database holds persons' data: a folder or file made here is the user's alone.
        // SQLite gives the -wal and -shm files the mode of the database file.
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        try {
            if (!parent.empty()) rtl::CreatePrivateFolders(parent);
        } catch (const std::exception& e) {
            return Fail(error, std::string("Cannot create the database folder: ") + e.what());
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    sqlite3* db = nullptr;
    // Every call on the handle runs under FLock, so SQLite's own per-call mutex would only
    // add cost (it shows on wide result sets).
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return Fail(error, "Cannot open the database: " + msg);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // The journal switch also reads the file, so a file that is no database fails here.
    // Savepoint journals and sort spills stay in memory: a large run inside a savepoint would
    // otherwise write them to a temporary file. Durability rests on the WAL, not on these.
    // A month's run changes tens of megabytes of pages in one transaction: with SQLite's 2 MB
    // cache it made about a hundred thousand single-page reads and writes. The cache grows only
    // as far as pages are used. With 32 MB instead of 64 a hundred thousand persons' run reads
    // some 3000 pages more (from the system's file cache, milliseconds) and writes as many, a
    // million persons' run reads and writes as many as before: the other 32 MB were a fifth of
    // the hundred thousand's whole memory.
    // Changed pages beyond the cache's 32 MB go to the log before the commit, so a transaction's
    // memory stays bounded whatever it changes. The figure is negative (KiB) on purpose: SQLite
    // also reads it as a yes/no in one byte, and a page count that is a multiple of 256 (262144
    // was) turns spilling off, keeping every changed page in memory until the commit.
    char* msg = nullptr;
    rc = sqlite3_exec(db, ConnectionPragmas, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        std::string text = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        sqlite3_close_v2(db);
        return Fail(error, "Cannot open the database: " + text);
    }
    if (path != ":memory:") {
        // By a whole path: its thread opens the file later, whatever the folder then.
        std::error_code ec;
        const auto whole = std::filesystem::absolute(path, ec);
        FCheckpointer = std::make_unique<TCheckpointer>(ec ? path : whole.string());
        sqlite3_wal_hook(db, &TCheckpointer::OnCommit, FCheckpointer.get());
    }
    FDb = db;
    FDepth = 0;
    return true;
}

void TDBMechanism::CloseLocked() {
    for (auto& [sql, cached] : FCache) sqlite3_finalize(cached.Stmt);
    FCache.clear();
    if (FRecent) sqlite3_finalize(FRecent.mapped().Stmt);
    FRecent = {};
    // Its connection closes first, so that this one, the last, folds the log into the file.
    if (FDb) sqlite3_wal_hook(FDb, nullptr, nullptr);
    FCheckpointer.reset();
    if (FDb) sqlite3_close_v2(FDb);  // rolls back an open transaction
    FDb = nullptr;
    FDepth = 0;
}

bool TDBMechanism::SetConnected(bool connected) {
    std::lock_guard lock(FLock);
    if (!connected) {
        CloseLocked();
        return true;
    }
    std::string error;
    return FDb || OpenLocked(error);
}

bool TDBMechanism::GetConnected() {
    std::lock_guard lock(FLock);
    return FDb != nullptr;
}

TDBMechanism::TStatementCache::node_type TDBMechanism::TakeCached(std::string_view sql) {
    if (FRecent && FRecent.key() == sql) return std::move(FRecent);
    auto it = FCache.find(sql);
    if (it == FCache.end()) return {};
    return FCache.extract(it);
}

void TDBMechanism::ReturnToCache(TStatementCache::node_type entry) {
    sqlite3_reset(entry.mapped().Stmt);
    sqlite3_clear_bindings(entry.mapped().Stmt);
    entry.mapped().LastUse = ++FCacheUses;
    // The statement run last waits outside the table, so a statement run again and again is
    // never hashed; the one it displaces goes into the table.
    std::swap(FRecent, entry);
    if (!entry) return;
    if (FCache.size() >= StatementCacheSize - 1) {
        // The least recently used: the table's first entry is often the one put in last, and
        // giving that up prepared a run's own statements again and again.
        const auto oldest = std::min_element(
            FCache.begin(), FCache.end(),
            [](const auto& a, const auto& b) { return a.second.LastUse < b.second.LastUse; });
        sqlite3_finalize(oldest->second.Stmt);
        FCache.erase(oldest);
    }
    auto inserted = FCache.insert(std::move(entry));
    // The same text was run nested; one copy is enough.
    if (!inserted.inserted) sqlite3_finalize(inserted.node.mapped().Stmt);
}

namespace {

// A cache entry for a statement prepared anew; empty (the statement finalized by the caller)
// when the text cannot be copied.
template <class Cache>
typename Cache::node_type NewCacheEntry(std::string_view sql, sqlite3_stmt* stmt) {
    try {
        Cache one;
        one.emplace(std::string(sql), typename Cache::mapped_type{stmt});
        return one.extract(one.begin());
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace

bool TDBMechanism::Run(std::string_view sql, const TParamList& params, TResultSet* rows,
                       int64_t& changes, std::string& error) {
    std::lock_guard lock(FLock);
    return RunLocked(
        sql, !params.Empty(),
        [&](sqlite3_stmt* stmt) { return BindLocked(stmt, params, error); }, rows, changes, error);
}

bool TDBMechanism::Run(std::string_view sql, std::span<const DBParam> values, int64_t& changes,
                       std::string& error) {
    std::lock_guard lock(FLock);
    return RunLocked(
        sql, !values.empty(),
        [&](sqlite3_stmt* stmt) { return BindLocked(stmt, values, error); }, nullptr, changes,
        error);
}

bool TDBMechanism::Run(std::string_view sql, std::span<const std::vector<DBParam>> rows,
                       int64_t& changes, std::string& error) {
    std::lock_guard lock(FLock);
    const auto bind = [&](sqlite3_stmt* stmt) {
        size_t first = 0;
        for (const auto& values : rows) {
            if (!BindLocked(stmt, values, error, first)) return false;
            first += values.size();
        }
        return true;
    };
    return RunLocked(sql, !rows.empty(), bind, nullptr, changes, error);
}

namespace {

// Binds the values handed over at the next parameter; the first failure stops the binding.
class TStatementBinding final : public IDBBinding {
public:
    // `texts` hold the texts bound until the statement has run.
    TStatementBinding(sqlite3_stmt* stmt, std::deque<std::string>& texts)
        : FStmt(stmt), FTexts(texts), FCount(sqlite3_bind_parameter_count(stmt)) {}

    void BindNull() override {
        Next([&](int i) { return sqlite3_bind_null(FStmt, i); });
    }
    void BindInt(int64_t value) override {
        Next([&](int i) { return sqlite3_bind_int64(FStmt, i, value); });
    }
    void BindText(std::string_view value) override {
        Next([&](int i) {
            // Kept here rather than copied by SQLite, whose allocation costs a batch a tenth
            // of its binding; short texts need no allocation of their own.
            const std::string& text = FTexts.emplace_back(value);
            return sqlite3_bind_text64(FStmt, i, text.data(), text.size(), SQLITE_STATIC,
                                       SQLITE_UTF8);
        });
    }
    void BindMoney(rtl::Currency value) override {
        Next([&](int i) { return dbgate::BindMoney(FStmt, i, value); });
    }

    // SQLITE_OK, or the first failure: SQLITE_RANGE for a value beyond the last parameter.
    int Result() const { return FResult; }
    int Count() const { return FCount; }

private:
    template <class Bind>
    void Next(Bind bind) {
        if (FResult != SQLITE_OK) return;
        if (FNext > FCount) {
            FResult = SQLITE_RANGE;
            return;
        }
        FResult = bind(FNext++);
    }

    sqlite3_stmt* FStmt;
    std::deque<std::string>& FTexts;
    int FCount;
    int FNext = 1;
    int FResult = SQLITE_OK;
};

}  // namespace

bool TDBMechanism::Run(std::string_view sql, const std::function<void(IDBBinding&)>& bind,
                       int64_t& changes, std::string& error) {
    std::lock_guard lock(FLock);
    std::deque<std::string> texts;
    const auto bindAll = [&](sqlite3_stmt* stmt) {
        TStatementBinding binding(stmt, texts);
        try {
            bind(binding);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            return Fail(error, e.what());
        }
        if (binding.Result() == SQLITE_RANGE)
            return Fail(error, "The statement has no parameter " +
                                   rtl::IntToStr(int64_t(binding.Count())) + ".");
        if (binding.Result() != SQLITE_OK) return Fail(error, sqlite3_errmsg(FDb));
        return true;
    };
    return RunLocked(sql, true, bindAll, nullptr, changes, error);
}

template <class Bind>
bool TDBMechanism::RunLocked(std::string_view sql, bool bound, Bind bind, TResultSet* rows,
                             int64_t& changes, std::string& error) {
    changes = 0;
    if (rtl::TrimView(sql).empty()) return Fail(error, "No SQL text to run.");
    if (!FDb && !OpenLocked(error)) return false;

    // sqlite3_prepare reads the given number of bytes; the text needs no terminating NUL.
    const char* p = sql.data();
    const char* end = p + sql.size();
    for (bool first = true;; first = false) {
        TStatementCache::node_type cached = first ? TakeCached(sql) : TStatementCache::node_type{};
        sqlite3_stmt* stmt = cached ? cached.mapped().Stmt : nullptr;
        bool single = stmt != nullptr;
        if (!stmt) {
            const char* tail = nullptr;
            int rc = sqlite3_prepare_v3(FDb, p, int(end - p), first ? SQLITE_PREPARE_PERSISTENT : 0,
                                        &stmt, &tail);
            if (rc != SQLITE_OK) return Fail(error, sqlite3_errmsg(FDb));
            if (!stmt) break;  // only blanks or comments were left
            p = tail;
            if (first && BlankTail(p, end)) {
                single = true;
            } else if (first) {
                // Something follows: a further statement, or only a comment.
                sqlite3_stmt* probe = nullptr;
                int probed = sqlite3_prepare_v2(FDb, p, int(end - p), &probe, nullptr);
                single = probed == SQLITE_OK && probe == nullptr;
                sqlite3_finalize(probe);
            }
            if (single) cached = NewCacheEntry<TStatementCache>(sql, stmt);
        }
        // Hands the statement back to the cache (a whole single text) or finalizes it, also
        // when a bad_alloc leaves this loop.
        struct Holder {
            TDBMechanism* Self;
            sqlite3_stmt* Stmt;
            TStatementCache::node_type Entry;
            ~Holder() {
                if (Entry)
                    Self->ReturnToCache(std::move(Entry));
                else
                    sqlite3_finalize(Stmt);
            }
        } holder{this, stmt, std::move(cached)};

        if (bound) {
            if (!single) return Fail(error, "Bound parameters need a single SQL statement.");
            if (!bind(stmt)) return false;
        }

        const int columns = sqlite3_column_count(stmt);
        const bool collect = rows && columns > 0;
        if (collect) {
            std::vector<std::string> names;
            names.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c) {
                const char* name = sqlite3_column_name(stmt, c);
                names.emplace_back(name ? name : "");
            }
            rows->Reset(std::move(names));
        }
        const int64_t before = sqlite3_total_changes64(FDb);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            if (collect) ReadRow(stmt, columns, *rows);
        if (rc != SQLITE_DONE) {
            if (collect) rows->Clear();
            return Fail(error, sqlite3_errmsg(FDb));
        }
        // changes() keeps the count of the last DML statement, so only a statement that
        // changed something adds it.
        if (sqlite3_total_changes64(FDb) != before) changes += sqlite3_changes64(FDb);
        if (single) break;
    }
    return true;
}

bool TDBMechanism::BindLocked(sqlite3_stmt* stmt, const TParamList& params, std::string& error) {
    const int count = sqlite3_bind_parameter_count(stmt);
    for (const auto& [key, value] : params.Items()) {
        const auto name = std::get_if<std::string>(&key);
        int index = 0;
        if (name) {
            index = ParamIndex(stmt, *name);
        } else {
            int32_t pos = std::get<int32_t>(key);
            index = pos >= 0 && pos < count ? pos + 1 : 0;
        }
        if (index == 0) {
            const std::string shown = name ? *name : rtl::IntToStr(std::get<int32_t>(key));
            return Fail(error, "The statement has no parameter " + shown + ".");
        }
        if (BindValue(stmt, index, value) != SQLITE_OK) return Fail(error, sqlite3_errmsg(FDb));
    }
    return true;
}

bool TDBMechanism::BindLocked(sqlite3_stmt* stmt, std::span<const DBParam> values,
                              std::string& error, size_t first) {
    const size_t count = static_cast<size_t>(sqlite3_bind_parameter_count(stmt));
    if (first + values.size() > count)
        return Fail(error, "The statement has no parameter " + rtl::IntToStr(int64_t(count)) + ".");
    for (size_t i = 0; i < values.size(); ++i) {
        if (BindValue(stmt, static_cast<int>(first + i) + 1, values[i]) != SQLITE_OK)
            return Fail(error, sqlite3_errmsg(FDb));
    }
    return true;
}

bool TDBMechanism::RunAhead(std::string_view countSql, std::string_view sql,
                            const TParamList& params, std::shared_ptr<TRowFeed> feed,
                            TAheadStart& start, std::thread& reader) {
    std::promise<TAheadStart> started;
    auto header = started.get_future();
    reader = rtl::StartThread([self = rtl::Ref<TDBMechanism>(this), count = std::string(countSql),
                               text = std::string(sql), params, feed = std::move(feed),
                               started = std::move(started)]() mutable {
        self->ReadAhead(count, text, params, *feed, started);
    });
    start = header.get();
    if (!start.Ok) reader.join();
    return start.Ok;
}

void TDBMechanism::ReadAhead(const std::string& countSql, const std::string& sql,
                             const TParamList& params, TRowFeed& feed,
                             std::promise<TAheadStart>& started) {
    std::lock_guard lock(FLock);
    sqlite3_stmt* stmt = nullptr;
    bool began = false;
    bool announced = false;
    // Ends the read transaction this reader began, whatever happened.
    auto finish = [&] {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        if (!began) return;
        began = false;
        std::string ignored;
        if (!ExecLocked("COMMIT", ignored)) ExecLocked("ROLLBACK", ignored);
    };
    auto failed = [&](std::string error) {
        finish();
        if (announced) {
            feed.Finish(false, std::move(error));
        } else {
            TAheadStart start;
            start.Error = std::move(error);
            started.set_value(std::move(start));
        }
    };
    std::string error;
    // The database's own text for the call that just failed.
    auto failedHere = [&] {
        Fail(error, sqlite3_errmsg(FDb));
        failed(error);
    };
    try {
        if (!FDb && !OpenLocked(error)) return failed(error);
        // The count and the rows come from one snapshot of the database.
        if (sqlite3_get_autocommit(FDb)) {
            if (!ExecLocked("BEGIN", error)) return failed(error);
            began = true;
        }
        TAheadStart start;
        start.Ok = true;
        if (sqlite3_prepare_v2(FDb, countSql.c_str(), -1, &stmt, nullptr) != SQLITE_OK || !stmt)
            return failedHere();
        if (!BindLocked(stmt, params, error)) return failed(error);
        if (sqlite3_step(stmt) != SQLITE_ROW) return failedHere();
        start.Count = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        stmt = nullptr;

        if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK || !stmt)
            return failedHere();
        if (!BindLocked(stmt, params, error)) return failed(error);
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            const char* name = sqlite3_column_name(stmt, c);
            start.Columns.emplace_back(name ? name : "");
        }
        started.set_value(std::move(start));
        announced = true;

        auto batch = std::make_unique<TResultSet>();
        int rc = SQLITE_DONE;
        while (!feed.Cancelled() && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ReadRow(stmt, columns, *batch);
            if (batch->ChunkRoom() >= FeedBatchRoom) continue;
            feed.Publish(std::move(batch));
            batch = std::make_unique<TResultSet>();
        }
        if (!feed.Cancelled() && rc != SQLITE_DONE) return failedHere();
        if (batch->RowCount() > 0) feed.Publish(std::move(batch));
        finish();
        feed.Finish(true, {});
    } catch (const std::exception& e) {
        failed(e.what());
    }
}

bool TDBMechanism::ExecLocked(const char* sql, std::string& error) {
    if (!FDb && !OpenLocked(error)) return false;
    char* msg = nullptr;
    int rc = sqlite3_exec(FDb, sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) return true;
    std::string text = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return Fail(error, text);
}

bool TDBMechanism::ExecCachedLocked(const std::string& sql, std::string& error) {
    if (!FDb && !OpenLocked(error)) return false;
    TStatementCache::node_type entry = TakeCached(sql);
    if (!entry) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
            return Fail(error, sqlite3_errmsg(FDb));
        }
        entry = NewCacheEntry<TStatementCache>(sql, stmt);
        if (!entry) {
            sqlite3_finalize(stmt);
            return Fail(error, "Out of memory.");
        }
    }
    if (sqlite3_step(entry.mapped().Stmt) != SQLITE_DONE) {
        std::string text = sqlite3_errmsg(FDb);
        sqlite3_finalize(entry.mapped().Stmt);
        return Fail(error, text);
    }
    ReturnToCache(std::move(entry));
    return true;
}

void TDBMechanism::SyncDepthLocked() {
    if (FDepth > 0 && (!FDb || sqlite3_get_autocommit(FDb))) FDepth = 0;
}

bool TDBMechanism::TableExists(std::string_view table) {
    TParamList params;
    params.Set(0, DBParam(table));
    TResultSet rows;
    int64_t changes = 0;
    std::string error;
    return Run("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
               "COLLATE NOCASE UNION ALL SELECT 1 FROM sqlite_temp_master "
               "WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE",
               params, &rows, changes, error) &&
           rows.RowCount() > 0;
}

bool TDBMechanism::FieldExists(std::string_view table, std::string_view field) {
    TParamList params;
    params.Set(0, DBParam(table));
    params.Set(1, DBParam(field));
    TResultSet rows;
    int64_t changes = 0;
    std::string error;
    return Run("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE", params, &rows,
               changes, error) &&
           rows.RowCount() > 0;
}

bool TDBMechanism::StartTransaction() {
    std::lock_guard lock(FLock);
    SyncDepthLocked();
    std::string error;
    // Writers take the lock at once, so two connections never deadlock upgrading a read lock.
    if (FDepth == 0 ? !ExecLocked("BEGIN IMMEDIATE", error)
                    : !ExecCachedLocked("SAVEPOINT ulv_sp_" + rtl::IntToStr(FDepth), error)) {
        return false;
    }
    ++FDepth;
    return true;
}

bool TDBMechanism::Commit() {
    std::lock_guard lock(FLock);
    std::string error;
    if (FDepth > 0 && (!FDb || sqlite3_get_autocommit(FDb))) {
        FDepth = 0;
        return Fail(error, "The transaction was already rolled back by the database.");
    }
    if (FDepth == 0) return Fail(error, "No transaction is open.");
    if (FDepth == 1) {
        if (!ExecLocked("COMMIT", error)) return false;  // still open: the caller rolls back
        FDepth = 0;
        return true;
    }
    if (!ExecCachedLocked("RELEASE ulv_sp_" + rtl::IntToStr(FDepth - 1), error)) return false;
    --FDepth;
    return true;
}

bool TDBMechanism::Rollback() {
    std::lock_guard lock(FLock);
    SyncDepthLocked();
    std::string error;
    if (FDepth == 0) return Fail(error, "No transaction is open.");
    if (FDepth == 1) {
        bool ok = ExecLocked("ROLLBACK", error);
        FDepth = sqlite3_get_autocommit(FDb) ? 0 : 1;
        return ok;
    }
    std::string name = "ulv_sp_" + rtl::IntToStr(FDepth - 1);
    std::string sql = "ROLLBACK TO " + name + "; RELEASE " + name;
    if (!ExecLocked(sql.c_str(), error)) return false;
    --FDepth;
    return true;
}

bool TDBMechanism::InTransaction() {
    std::lock_guard lock(FLock);
    SyncDepthLocked();
    return FDepth > 0;
}

}  // namespace dbgate
