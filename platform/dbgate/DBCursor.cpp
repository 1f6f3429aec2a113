/*
 * Reads a query row by row straight from a live SQLite statement, without collecting the rows.
 * Open prepares the statement and steps to the first row, Next steps on, and the end, a failure or
 * Close finalizes it. The cursor holds the connection's lock all that time, so other threads' work
 * on that connection waits. Record and fields reach the statement through a shared row state,
 * which tells them when they are out of date.
 */
#include "dbgate/DBCursor.h"

#include <sqlite3.h>

#include <new>

#include "rtl/Text.h"

namespace dbgate {

namespace {

// The current row of a cursor: one field object per column, made on first use and reused.
class TCursorRecord final : public rtl::TInterfacedObject<IDBRecord> {
public:
    explicit TCursorRecord(std::shared_ptr<TStatementRow> row) : FRow(std::move(row)) {}
    std::string ClassName() const override { return "TCursorRecord"; }

    rtl::Ref<IDBValue> Field(int32_t index) override {
        // The first call and each reopening land here, as the column count may have changed.
        // Within one opening the same field objects serve every row.
        if (FGeneration != FRow->Generation) {
            FFields.clear();
            FFields.resize(FRow->Columns.size());
            FGeneration = FRow->Generation;
        }
        if (index < 0 || size_t(index) >= FFields.size()) return {};
        auto& f = FFields[size_t(index)];
        if (!f) f = rtl::MakeRef<TCursorValue>(FRow, index);
        return f;
    }
    rtl::Ref<IDBValue> FieldByName(std::string_view name) override {
        const int32_t i = FRow->IndexOf(name);
        return i < 0 ? rtl::Ref<IDBValue>() : Field(i);
    }

private:
    std::shared_ptr<TStatementRow> FRow;
    std::vector<rtl::Ref<IDBValue>> FFields;
    uint64_t FGeneration = UINT64_MAX;
};

}  // namespace

TCell TStatementRow::Get(int32_t column, uint64_t generation) {
    if (generation != Generation || !OnRow || column < 0 || size_t(column) >= Columns.size())
        return {};
    if (FReadAt.size() != Columns.size()) {
        FReadAt.assign(Columns.size(), 0);
        FCells.resize(Columns.size());
    }
    const auto c = size_t(column);
    // A stamp of 0 matches no row, since row numbers start at 1 and grow even across reopening. A
    // cell stamped 2 is read again once the row number is 3, so text kept by the statement is not
    // used after a step.
    if (FReadAt[c] != FRowNumber) {
        FCells[c] = StatementCell(Stmt, column);
        FReadAt[c] = FRowNumber;
    }
    return FCells[c];
}

int32_t TStatementRow::IndexOf(std::string_view name) const {
    for (size_t c = 0; c < Columns.size(); ++c)
        if (rtl::SameText(Columns[c], name)) return int32_t(c);
    return -1;
}

TDBCursor::TDBCursor(rtl::Ref<TDBMechanism> connection)
    : FConnection(std::move(connection)), FRow(std::make_shared<TStatementRow>()) {}

bool TDBCursor::Open() {
    Close();
    FLastError.clear();
    // The mutex must be released by the thread that took it, so the cursor has to be read to its
    // end or closed on the thread that opened it.
    FHold = std::unique_lock(FConnection->Lock());
    sqlite3_stmt* stmt = nullptr;
    bool ok = false;
    try {
        ok = FConnection->PrepareLocked(FSQL, FParams, stmt, FLastError);
        if (ok) {
            const int columns = sqlite3_column_count(stmt);
            FRow->Columns.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c) {
                const char* name = sqlite3_column_name(stmt, c);
                FRow->Columns.emplace_back(name ? name : "");
            }
        }
    } catch (const std::bad_alloc&) {
        FLastError = "Out of memory while opening the rows.";
        ok = false;
    }
    // Stored even after a failure, so that Finish also finalizes a statement left by an exception.
    FRow->Stmt = stmt;
    if (!ok) {
        Finish();
        FRow->Columns.clear();
        return false;
    }
    return Step();
}

bool TDBCursor::Step() {
    const int rc = sqlite3_step(FRow->Stmt);
    FRow->Stepped();
    FRow->OnRow = rc == SQLITE_ROW;
    if (FRow->OnRow) return true;
    // Fetched before Finish, which gives up the lock and with it the hold on the connection's
    // error text.
    if (rc != SQLITE_DONE) FLastError = FConnection->ErrorLocked();
    Finish();
    return rc == SQLITE_DONE;
}

bool TDBCursor::Next() {
    FLastError.clear();
    // At the end this succeeds without stepping; callers find the end by Eof. An empty result
    // likewise opens with success.
    return FRow->OnRow ? Step() : true;
}

std::string TDBCursor::GetFieldName(int32_t index) {
    if (index < 0 || size_t(index) >= FRow->Columns.size()) return {};
    return FRow->Columns[size_t(index)];
}

rtl::Ref<IDBRecord> TDBCursor::GetRecord() {
    if (!FRecord) FRecord = rtl::MakeRef<TCursorRecord>(FRow);
    return FRecord;
}

void TDBCursor::Finish() {
    FRow->OnRow = false;
    sqlite3_finalize(FRow->Stmt);
    // Cleared because Finish runs again on Close, and finalizing null does nothing. The columns
    // stay, so their names can still be read after the last row.
    FRow->Stmt = nullptr;
    if (FHold.owns_lock()) FHold.unlock();
}

void TDBCursor::Close() {
    Finish();
    // Fields handed out before read NULL from here on.
    ++FRow->Generation;
    FRow->Columns.clear();
}

}  // namespace dbgate
