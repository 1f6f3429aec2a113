/*
 * Stores a batch of workbook records in a two-table SQLite file and rebuilds the records from it.
 * WriteBatchFile makes an empty private work file, lets WriteTables fill it inside one transaction
 * and renames it once the connection is closed. ReadBatchFile checks type and size first, opens
 * the file read-only with limits set, then hands over to ReadTables. ReadTables takes the Excel
 * table before SheetData, because the sheet counts found there bound each cell row. Both
 * directions build their field lists from the same key arrays, so a column's position agrees
 * between INSERT and SELECT.
 */
#include "xlsreader/contract/BatchFile.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include "xlsreader/contract/ListFiles.h"
#include "xlsreader/contract/ReaderContract.h"

namespace xlsreader {

namespace fs = std::filesystem;

namespace {

// The tables' names and fields, named once here; the texts' fields are numbered from 1.
constexpr const char* SheetDataTable = "SheetData";
constexpr const char* ExcelTable = "Excel";
constexpr const char* SheetDataKeys[] = {"MyID", "ExcelID", "SheetID", "MyRowID"};
constexpr const char* TextField = "Text";
constexpr const char* ExcelKeys[] = {"ExcelID", "SheetCount", "ExcelFileName"};
constexpr const char* SheetNameField = "SheetName";

// A hostile file cannot keep a query running: the statement is stopped after this many steps of
// the virtual machine.
constexpr int ProgressSteps = 1000;
// 1000 steps times 200000 calls gives about 200 million steps for one whole read.
constexpr int MaxProgressCalls = 200000;

struct TDbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct TStmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using TDb = std::unique_ptr<sqlite3, TDbClose>;
using TStmt = std::unique_ptr<sqlite3_stmt, TStmtFinalize>;

// Builds the named fields, then the numbered ones, for example "Text1, Text2". A null keyType
// gives bare names for INSERT and SELECT; any other value, even an empty one, also adds the types
// CREATE TABLE needs. The numbered part always starts with a comma, so something must come before
// it.
std::string FieldList(const char* const* keys, size_t count, const char* numbered, int numbers,
                      const char* keyType) {
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        if (!s.empty()) s += ", ";
        s += keys[i];
        if (keyType) s += std::string(" ") + keyType;
    }
    for (int i = 1; i <= numbers; ++i) {
        s += std::string(", ") + numbered + std::to_string(i);
        if (keyType) s += " TEXT NOT NULL";
    }
    return s;
}

std::string SheetDataFields(bool typed) {
    return FieldList(SheetDataKeys, std::size(SheetDataKeys), TextField, ReadColumns,
                     typed ? "INTEGER NOT NULL" : nullptr);
}

std::string ExcelFields(bool typed) {
    // The typed form is put together by hand because its keys differ in type: two integers and a
    // text. The empty keyType passed for the names is not null, so they still get TEXT NOT NULL.
    if (!typed) return FieldList(ExcelKeys, std::size(ExcelKeys), SheetNameField, MaxSheets, nullptr);
    return std::string(ExcelKeys[0]) + " INTEGER NOT NULL, " + ExcelKeys[1] + " INTEGER NOT NULL, " +
           ExcelKeys[2] + " TEXT NOT NULL" + FieldList(nullptr, 0, SheetNameField, MaxSheets, "");
}

std::string Placeholders(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? ",?" : "?";
    return s;
}

bool Exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    // The message is copied into error before it is freed; sqlite3_free accepts null.
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

TStmt Prepare(sqlite3* db, const std::string& sql, std::string& error) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(s);
        return nullptr;
    }
    return TStmt(s);
}

// SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the text must stay alive and
// unchanged until the statement has been stepped. An empty string still has a non-null data
// pointer, so it is stored as empty text and satisfies NOT NULL.
void BindText(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), int(text.size()), SQLITE_STATIC);
}

bool WriteTables(sqlite3* db, const std::vector<TMyExcel>& records, std::string& error) {
    if (!Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", error)) return false;
    if (!Exec(db, std::string("CREATE TABLE ") + SheetDataTable + " (" + SheetDataFields(true) + ")",
              error) ||
        !Exec(db, std::string("CREATE TABLE ") + ExcelTable + " (" + ExcelFields(true) + ")", error))
        return false;
    auto rows = Prepare(db,
                        std::string("INSERT INTO ") + SheetDataTable + " (" +
                            SheetDataFields(false) + ") VALUES (" +
                            Placeholders(int(std::size(SheetDataKeys)) + ReadColumns) + ")",
                        error);
    auto books = Prepare(db,
                         std::string("INSERT INTO ") + ExcelTable + " (" + ExcelFields(false) +
                             ") VALUES (" + Placeholders(int(std::size(ExcelKeys)) + MaxSheets) +
                             ")",
                         error);
    if (!rows || !books) return false;
    // excelId advances only for stored workbooks, so the numbers have no gaps: sheet counts 2, 0,
    // 1 give the ids 0 and 1. myId runs on through the whole batch, so the first workbook there
    // takes 1 to 40 and the next begins at 41.
    int excelId = 0, myId = 1;
    for (const auto& r : records) {
        if (r.SheetCount <= 0) continue;
        // The smaller of the two counts keeps the index inside Sheets, and the same number is
        // stored as the workbook's SheetCount.
        const int sheets = std::min<int>(r.SheetCount, int(r.Sheets.size()));
        for (int s = 0; s < sheets; ++s)
            for (int row = 0; row < ReadRows; ++row) {
                // A statement that has been stepped must be reset before SQLite accepts new
                // bindings. Old bindings outlive the reset, but all 24 are set again here.
                sqlite3_reset(rows.get());
                sqlite3_bind_int(rows.get(), 1, myId++);
                sqlite3_bind_int(rows.get(), 2, excelId);
                sqlite3_bind_int(rows.get(), 3, s);
                sqlite3_bind_int(rows.get(), 4, row);
                // Parameters count from 1 and the first four are keys, so column 0 goes to
                // parameter 5 (Text1) and column 19 to parameter 24 (Text20).
                for (int c = 0; c < ReadColumns; ++c)
                    BindText(rows.get(), 5 + c, r.Sheets[size_t(s)].At(c, row));
                if (sqlite3_step(rows.get()) != SQLITE_DONE) {
                    error = sqlite3_errmsg(db);
                    return false;
                }
            }
        sqlite3_reset(books.get());
        sqlite3_bind_int(books.get(), 1, excelId);
        sqlite3_bind_int(books.get(), 2, sheets);
        const std::string name = CutUtf8(r.FileName, MaxFileNameBytes);
        BindText(books.get(), 3, name);
        // The cut names need storage that lasts until the step below, since BindText passes only
        // pointers.
        std::string names[MaxSheets];
        // All ten name fields are bound, the unused ones with empty text: the columns refuse NULL,
        // and ReadTables refuses a non-empty name beyond the sheet count.
        for (int s = 0; s < MaxSheets; ++s) {
            names[s] = s < sheets ? CutUtf8(r.SheetNames[size_t(s)], MaxSheetNameBytes) : "";
            BindText(books.get(), 4 + s, names[s]);
        }
        if (sqlite3_step(books.get()) != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
            return false;
        }
        ++excelId;
    }
    // Both INSERT statements are finalized before the schema changes again and the transaction is
    // committed.
    rows.reset();
    books.reset();
    // The indexes after the rows: one sort instead of one insert per row.
    return Exec(db,
                std::string("CREATE UNIQUE INDEX SheetData_MyID ON ") + SheetDataTable +
                    "(MyID); CREATE INDEX SheetData_ExcelID ON " + SheetDataTable +
                    "(ExcelID, SheetID, MyRowID); CREATE INDEX Excel_ExcelID ON " + ExcelTable +
                    "(ExcelID); COMMIT",
                error);
}

// Called by SQLite every ProgressSteps steps. A non-zero answer, first given on call 200001, ends
// the running statement with SQLITE_INTERRUPT.
int StopRunaway(void* calls) { return ++*static_cast<int*>(calls) > MaxProgressCalls; }

// Looks the name up in the schema and accepts it only as a real table, so a view called "Excel" is
// refused before anything is selected from it.
bool TableIsPlain(sqlite3* db, const char* name, std::string& error) {
    auto s = Prepare(db, "SELECT type FROM sqlite_master WHERE name = ?", error);
    if (!s) return false;
    sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
    if (sqlite3_step(s.get()) != SQLITE_ROW ||
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0))
                             ? reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0))
                             : "") != "table") {
        error = std::string("批次文件缺少表") + name;
        return false;
    }
    return true;
}

// The stored type is tested before the value is fetched, because sqlite3_column_text would turn a
// number into text. NULL, numbers and blobs therefore fail. The length is checked before the copy,
// and copying by length keeps embedded NUL bytes.
bool Text(sqlite3_stmt* s, int column, size_t maxBytes, std::string& out) {
    if (sqlite3_column_type(s, column) != SQLITE_TEXT) return false;
    const int bytes = sqlite3_column_bytes(s, column);
    if (bytes < 0 || size_t(bytes) > maxBytes) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    out.assign(text ? text : "", size_t(bytes));
    return true;
}

// The value is fetched with 64 bits and compared before it is narrowed: 4294967301 is refused,
// whereas a 32-bit fetch would have made it 5. On failure out keeps its old value.
bool Int(sqlite3_stmt* s, int column, int lo, int hi, int& out) {
    if (sqlite3_column_type(s, column) != SQLITE_INTEGER) return false;
    const sqlite3_int64 v = sqlite3_column_int64(s, column);
    if (v < lo || v > hi) return false;
    out = int(v);
    return true;
}

bool ReadTables(sqlite3* db, std::vector<TMyExcel>& records, std::string& error) {
    if (!TableIsPlain(db, ExcelTable, error) || !TableIsPlain(db, SheetDataTable, error))
        return false;
    const std::string bad = "批次文件内容错误";
    // Sorting by ExcelID lets the loop compare each id with the number of records so far. Ids 0,
    // 1, 3 fail at the third row, where 2 is due, and 0, 0 fails at the second.
    auto books = Prepare(db,
                         std::string("SELECT ") + ExcelFields(false) + " FROM " + ExcelTable +
                             " ORDER BY ExcelID",
                         error);
    if (!books) return false;
    int rc;
    while ((rc = sqlite3_step(books.get())) == SQLITE_ROW) {
        int id = 0, count = 0;
        TMyExcel r;
        if (records.size() >= size_t(MaxBatchWorkbooks) ||
            !Int(books.get(), 0, 0, MaxBatchWorkbooks - 1, id) || id != int(records.size()) ||
            !Int(books.get(), 1, 1, MaxSheets, count) ||
            !Text(books.get(), 2, MaxFileNameBytes, r.FileName)) {
            error = bad;
            return false;
        }
        r.SheetCount = count;
        // All ten fields are read, so a name stored beyond the sheet count is found as well.
        for (int s = 0; s < MaxSheets; ++s)
            if (!Text(books.get(), 3 + s, MaxSheetNameBytes, r.SheetNames[size_t(s)]) ||
                (s >= count && !r.SheetNames[size_t(s)].empty())) {
                error = bad;
                return false;
            }
        // The sheets are created now, with empty cells, so that the second pass can index them
        // directly.
        r.Sheets.resize(size_t(count));
        records.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) {
        error = rc == SQLITE_INTERRUPT ? "批次文件读取超出限制" : sqlite3_errmsg(db);
        return false;
    }
    // Every stored row of every stored sheet exactly once.
    std::vector<std::vector<uint32_t>> seen(records.size());
    // One 32-bit mask per sheet is enough, as a sheet has 20 rows: row 3 sets the bit with value
    // 8.
    for (size_t i = 0; i < records.size(); ++i) seen[i].assign(size_t(records[i].SheetCount), 0);
    auto rows = Prepare(db,
                        std::string("SELECT ") + SheetDataFields(false) + " FROM " +
                            SheetDataTable + " ORDER BY MyID",
                        error);
    if (!rows) return false;
    size_t total = 0;
    int lastId = 0;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        int myId = 0, excel = 0, sheet = 0, row = 0;
        // The order of these tests matters: excel must be in range before it selects the record
        // whose SheetCount bounds sheet, and all three indexes before the mask is looked up. With
        // no records the upper bound for excel is -1, so any row is refused.
        if (!Int(rows.get(), 0, lastId + 1, INT32_MAX, myId) ||
            !Int(rows.get(), 1, 0, int(records.size()) - 1, excel) ||
            !Int(rows.get(), 2, 0, records[size_t(excel)].SheetCount - 1, sheet) ||
            !Int(rows.get(), 3, 0, ReadRows - 1, row) ||
            (seen[size_t(excel)][size_t(sheet)] & (1u << row)) != 0) {
            error = bad;
            return false;
        }
        lastId = myId;
        seen[size_t(excel)][size_t(sheet)] |= 1u << row;
        auto& cells = records[size_t(excel)].Sheets[size_t(sheet)];
        // Result columns count from 0, so the texts start at 4 here although they were bound from
        // parameter 5.
        for (int c = 0; c < ReadColumns; ++c)
            if (!Text(rows.get(), 4 + c, MaxCellTextBytes, cells.At(c, row))) {
                error = bad;
                return false;
            }
        ++total;
    }
    if (rc != SQLITE_DONE) {
        error = rc == SQLITE_INTERRUPT ? "批次文件读取超出限制" : sqlite3_errmsg(db);
        return false;
    }
    // The masks have ruled out repeated rows, so an equal total proves that none is missing.
    // Workbooks of 2 and 1 sheets must give 3 * 20 = 60 rows.
    size_t expected = 0;
    for (const auto& r : records) expected += size_t(r.SheetCount) * ReadRows;
    if (total != expected) {
        error = bad;
        return false;
    }
    return true;
}

}  // namespace

fs::path WriteBatchFile(const fs::path& folder, const std::string& listName, int k,
                        const std::vector<TMyExcel>& records, std::string& error) {
    const fs::path work = folder / BatchWorkFileName(listName, k);
    // The file is made private before SQLite opens it.
    if (!detail::WritePrivateFile(work, {}, error)) return {};
    bool ok = false;
    {
        // The connection lives only in this block, so it is closed before the file is renamed or
        // deleted.
        sqlite3* raw = nullptr;
        // Without SQLITE_OPEN_CREATE SQLite can only use the file made above and keeps its 0600
        // mode. An empty file counts as an empty database.
        const int rc = sqlite3_open_v2(work.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // A failed open can still hand back a connection, which must be closed too, so it gets its
        // owner before rc is looked at.
        TDb db(raw);
        if (rc != SQLITE_OK) error = raw ? sqlite3_errmsg(raw) : "无法创建批次文件";
        else ok = WriteTables(db.get(), records, error);
    }
    fs::path published;
    if (ok) published = detail::PublishNoReplace(work, folder, BatchFileName(listName, k));
    if (published.empty()) {
        // Only a failed rename needs a message here; otherwise error already holds the reason from
        // WriteTables or the open.
        if (ok) error = "无法发布批次文件" + (folder / BatchFileName(listName, k)).string();
        ::unlink(work.c_str());
    }
    return published;
}

bool ReadBatchFile(const fs::path& file, std::vector<TMyExcel>& records, std::string& error) {
    records.clear();
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is refused even when it leads to a
    // regular file.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "批次文件不存在：" + file.string();
        return false;
    }
    if (uint64_t(st.st_size) > MaxBatchFileBytes) {
        error = "批次文件过大：" + file.string();
        return false;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW,
                                   nullptr);
    TDb db(raw);
    if (rc != SQLITE_OK) {
        error = raw ? sqlite3_errmsg(raw) : "无法打开批次文件";
        return false;
    }
    // These settings must come before the first statement. They bar SQL that could damage the
    // database file and restrict which functions and virtual tables its own schema may use.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // A single string, blob or row may take 1048576 + 65536 = 1114112 bytes; beyond that SQLite
    // reports an error.
    sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, int(MaxRecordTextBytes) + (64 << 10));
    // The count belongs to the connection, not to a statement, so all queries of this read share
    // one allowance.
    int calls = 0;
    sqlite3_progress_handler(db.get(), ProgressSteps, StopRunaway, &calls);
    const bool ok = ReadTables(db.get(), records, error);
    // ReadTables may fail with some records already filled; callers get either the whole batch or
    // nothing.
    if (!ok) records.clear();
    return ok;
}

}  // namespace xlsreader
