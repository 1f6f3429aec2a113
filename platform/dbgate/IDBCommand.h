#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/DBParam.h"
#include "dbgate/IDBBinding.h"
#include "rtl/Interface.h"

namespace dbgate {

// A statement or a script of statements that returns no rows. Without parameters the text may
// hold several statements separated by ";", run in order (each commits on its own unless a
// transaction is open; a failure stops the script). With parameters set (see IDBQuery) the text
// must be a single statement.
struct IDBCommand : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{97B4C0D7-4987-4D2D-9032-2995FE2EF9FA}")
    virtual std::string GetLastError() = 0;
    virtual void SetSQL(std::string_view sql) = 0;
    virtual bool Execute() = 0;
    // SetSQL and Execute.
    virtual bool ExecuteSQL(std::string_view sql) = 0;
    // Accepted for callers that switch it off after writing a batch of rows; it changes
    // nothing: transactions are what group statements here.
    virtual void SetAutoCommit(bool on) = 0;
    virtual void SetParam(std::string_view name, const DBParam& value) = 0;
    virtual void SetParam(int32_t index, const DBParam& value) = 0;
    virtual void ClearParams() = 0;
    // Runs the single statement `sql` with `values` bound by position (the first to the first
    // "?") without copying them; the command's own text and parameters stay as they are.
    virtual bool ExecuteWith(std::string_view sql, std::span<const DBParam> values) = 0;
    // The same with the values of several rows bound one row after another (a statement of many
    // rows), without gathering them into one list.
    virtual bool ExecuteWithRows(std::string_view sql,
                                 std::span<const std::vector<DBParam>> rows) = 0;
    // Runs the single statement `sql` with the values `bind` hands to the binding, in "?" order;
    // more values than the statement has fail it, as does an exception of `bind` (its text).
    virtual bool ExecuteBinding(std::string_view sql,
                                const std::function<void(IDBBinding&)>& bind) = 0;
    // Rows inserted, changed or deleted directly by the last Execute or ExecuteWith.
    virtual int64_t RowsAffected() = 0;

protected:
    ~IDBCommand() = default;
};

}  // namespace dbgate
