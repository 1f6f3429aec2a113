/*
 * Holds a statement text, its parameters and the outcome of the last run, and leaves locking,
 * binding and stepping to the connection. Text and parameters last from run to run until they are
 * replaced or cleared.
 */
#pragma once

#include <string>

#include "dbgate/DBMechanism.h"
#include "dbgate/IDBCommand.h"

namespace dbgate {

class TDBCommand final : public rtl::TInterfacedObject<IDBCommand> {
public:
    explicit TDBCommand(rtl::Ref<TDBMechanism> connection) : FConnection(std::move(connection)) {}
    std::string ClassName() const override { return "TDBCommand"; }

    std::string GetLastError() override { return FLastError; }
    void SetSQL(std::string_view sql) override { FSQL = std::string(sql); }
    bool Execute() override;
    bool ExecuteSQL(std::string_view sql) override;
    bool ExecuteWith(std::string_view sql, std::span<const DBParam> values) override;
    bool ExecuteWithRows(std::string_view sql, std::span<const std::vector<DBParam>> rows) override;
    bool ExecuteBinding(std::string_view sql,
                        const std::function<void(IDBBinding&)>& bind) override;
    // Ignored: outside an open transaction SQLite commits a statement by itself.
    void SetAutoCommit(bool) override {}
    void SetParam(std::string_view name, const DBParam& value) override;
    // Positions count from 0, so index 1 binds SQLite's parameter 2; setting a position again
    // replaces its value.
    void SetParam(int32_t index, const DBParam& value) override;
    void ClearParams() override { FParams.Clear(); }
    int64_t RowsAffected() override { return FRowsAffected; }

private:
    rtl::Ref<TDBMechanism> FConnection;
    std::string FSQL;
    std::string FLastError;
    TParamList FParams;
    int64_t FRowsAffected = 0;
};

}  // namespace dbgate
