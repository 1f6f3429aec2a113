#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbgate/DBParam.h"
#include "dbgate/IDBRecord.h"
#include "rtl/Interface.h"

namespace dbgate {

// One statement read forward, a row at a time, straight from the database: a value is read only
// when the caller asks for it, and no row is kept. For long reads that are worked through once
// (a file written from a select); IDBQuery where the rows are counted, revisited or kept.
// Parameters are set as on IDBQuery (by 0-based position). A cursor is used by one thread.
//
// From a successful Open until the last row has been passed, a failure or Close, the cursor
// holds its connection: other threads wait for it, while the thread that opened it may still
// run other statements on the connection (not ones that change the tables being read).
struct IDBCursor : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{19F2E2D9-0333-4044-8EA3-09E2E6410CAD}")
    // The text of the last failure, empty after a success.
    virtual std::string GetLastError() = 0;
    // The text: one statement.
    virtual void SetSQL(std::string_view sql) = 0;
    virtual void SetParam(int32_t index, const DBParam& value) = 0;
    virtual void ClearParams() = 0;
    // Runs the set text up to its first row (Eof when it has none). False with GetLastError
    // when it does not prepare, bind or run; the cursor is then at its end.
    virtual bool Open() = 0;
    virtual bool Eof() = 0;
    // Moves to the next row; at the end it does nothing. False with GetLastError when the
    // database fails on the way, which ends the rows there.
    virtual bool Next() = 0;
    // The columns of the text last opened, also once its rows have ended.
    virtual int32_t GetFieldCount() = 0;
    // Name of the column at a 0-based position; empty when out of range.
    virtual std::string GetFieldName(int32_t index) = 0;
    // The current row; its fields follow the cursor and read NULL at the end, after Close and
    // after the next Open.
    virtual rtl::Ref<IDBRecord> GetRecord() = 0;
    // Ends the reading early and frees the connection; the parameters stay.
    virtual void Close() = 0;

protected:
    ~IDBCursor() = default;
};

}  // namespace dbgate
