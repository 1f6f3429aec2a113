#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/DBMechanism.h"
#include "dbgate/DBRecord.h"
#include "dbgate/IDBCursor.h"

struct sqlite3_stmt;

namespace dbgate {

// The statement of a cursor and whether it stands on a row. Fields and the record share it
// with the cursor, so they stay valid (reading NULL) after the cursor has moved past its end,
// opened again or gone.
struct TStatementRow {
    sqlite3_stmt* Stmt = nullptr;
    bool OnRow = false;
    uint64_t Generation = 0;
    std::vector<std::string> Columns;

    // The statement stands on its next row.
    void Stepped() { ++FRowNumber; }
    // The value of a column of the current row; NULL off a row or for a stale generation.
    TCell Get(int32_t column, uint64_t generation);
    // First column of that name (ASCII case ignored), -1 when none.
    int32_t IndexOf(std::string_view name) const;

private:
    // Each value read once a row: a writer reads many of them twice (an element, a total), and
    // texts stay where the statement keeps them until it steps.
    std::vector<TCell> FCells;
    std::vector<uint64_t> FReadAt;
    uint64_t FRowNumber = 1;
};

class TCursorValue final : public TCellValue<TCursorValue> {
public:
    TCursorValue(std::shared_ptr<TStatementRow> row, int32_t column)
        : FRow(std::move(row)), FColumn(column), FGeneration(FRow->Generation) {}
    std::string ClassName() const override { return "TCursorValue"; }
    TCell Cell() { return FRow->Get(FColumn, FGeneration); }

private:
    std::shared_ptr<TStatementRow> FRow;
    int32_t FColumn;
    uint64_t FGeneration;
};

class TDBCursor final : public rtl::TInterfacedObject<IDBCursor> {
public:
    explicit TDBCursor(rtl::Ref<TDBMechanism> connection);
    ~TDBCursor() override { Close(); }
    std::string ClassName() const override { return "TDBCursor"; }

    std::string GetLastError() override { return FLastError; }
    void SetSQL(std::string_view sql) override { FSQL = std::string(sql); }
    void SetParam(int32_t index, const DBParam& value) override { FParams.Set(index, value); }
    void ClearParams() override { FParams.Clear(); }
    bool Open() override;
    bool Eof() override { return !FRow->OnRow; }
    bool Next() override;
    int32_t GetFieldCount() override { return int32_t(FRow->Columns.size()); }
    std::string GetFieldName(int32_t index) override;
    rtl::Ref<IDBRecord> GetRecord() override;
    void Close() override;

private:
    // Steps once; at the end or a failure the statement is finalized and the connection freed.
    bool Step();
    // Finalizes the statement and lets the connection go.
    void Finish();

    rtl::Ref<TDBMechanism> FConnection;
    std::string FSQL;
    std::string FLastError;
    TParamList FParams;
    std::shared_ptr<TStatementRow> FRow;
    std::unique_lock<std::recursive_mutex> FHold;
    rtl::Ref<IDBRecord> FRecord;
};

}  // namespace dbgate
