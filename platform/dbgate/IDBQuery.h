#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbgate/DBParam.h"
#include "dbgate/IDBRecord.h"
#include "rtl/Interface.h"

namespace dbgate {

// A statement that returns rows. Open runs the statement to its end and keeps every row, so
// the record count is known at once and the connection is free again; rows are stored packed.
// Parameters (":NAME", "@NAME", "$NAME", "?", "?NNN") are bound with SetParam before Open and
// stay set until ClearParams; a parameter of the statement that is not set is NULL. With
// parameters set the text must be a single statement.
struct IDBQuery : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{4DF36505-4E53-421A-94BF-77D27B99BB95}")
    // The text of the last failure, empty after a success.
    virtual std::string GetLastError() = 0;
    virtual int32_t GetRecordCount() = 0;
    virtual void SetSQL(std::string_view sql) = 0;
    // Runs the set text; false (with GetLastError) on any failure, leaving no rows.
    virtual bool Open() = 0;
    // SetSQL and Open.
    virtual bool OpenSQL(std::string_view sql) = 0;
    // Open for a long read that the caller works through row by row: `countSQL` (with the same
    // parameters, giving one number: how many rows the text gives) and then the set text run in
    // one read transaction on a reader thread, and this returns as soon as the count is known.
    // GetRecordCount answers that count at once; rows arrive while the caller works: Eof, Next
    // and the fields wait for them. A reading that fails ends the rows there: once the caller
    // has reached that end, GetRecordCount answers 0 and GetLastError the reason. The
    // connection does no other work until the last row is read. Close stops the reading.
    virtual bool OpenAhead(std::string_view countSQL) = 0;
    virtual int32_t GetFieldCount() = 0;
    // Name of the field at a 0-based position; empty when out of range.
    virtual std::string GetFieldName(int32_t index) = 0;
    // The current record; its fields are NULL when the query is at its end.
    virtual rtl::Ref<IDBRecord> GetRecord() = 0;
    virtual bool Eof() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    // Drops the rows (the parameters stay).
    virtual void Close() = 0;
    // Binds a parameter by name (with or without its ":" / "@" / "$" mark).
    virtual void SetParam(std::string_view name, const DBParam& value) = 0;
    // Binds a parameter by its 0-based position in the statement.
    virtual void SetParam(int32_t index, const DBParam& value) = 0;
    virtual void ClearParams() = 0;

protected:
    ~IDBQuery() = default;
};

}  // namespace dbgate
