/*
 * Runs SQL through the connection and keeps only the outcome: success, the error text and the
 * count of changed rows. The execute methods go through one guard and differ in where the values
 * come from: the stored list, a span, rows or a callback. Only Execute and ExecuteSQL use the
 * stored parameters.
 */
#include "dbgate/DBCommand.h"

#include <new>
#include <string>

namespace dbgate {

namespace {

// Runs `run` with the command's error and count cleared; running out of memory fails the run.
template <class Run>
bool Guarded(std::string& error, int64_t& affected, Run run) {
    error.clear();
    affected = 0;
    try {
        return run();
    } catch (const std::bad_alloc&) {
        error = "Out of memory.";
        return false;
    }
}

}  // namespace

bool TDBCommand::Execute() {
    return Guarded(FLastError, FRowsAffected, [&] {
        return FConnection->Run(FSQL, FParams, nullptr, FRowsAffected, FLastError);
    });
}

bool TDBCommand::ExecuteWith(std::string_view sql, std::span<const DBParam> values) {
    return Guarded(FLastError, FRowsAffected,
                   [&] { return FConnection->Run(sql, values, FRowsAffected, FLastError); });
}

bool TDBCommand::ExecuteWithRows(std::string_view sql, std::span<const std::vector<DBParam>> rows) {
    // The rows are bound end to end: two rows of three values fill parameters 1 to 6, so the text
    // needs a placeholder for each value.
    return Guarded(FLastError, FRowsAffected,
                   [&] { return FConnection->Run(sql, rows, FRowsAffected, FLastError); });
}

bool TDBCommand::ExecuteBinding(std::string_view sql,
                                const std::function<void(IDBBinding&)>& bind) {
    return Guarded(FLastError, FRowsAffected,
                   [&] { return FConnection->Run(sql, bind, FRowsAffected, FLastError); });
}

bool TDBCommand::ExecuteSQL(std::string_view sql) {
    // The text stays stored, so a later Execute runs it again.
    SetSQL(sql);
    return Execute();
}

void TDBCommand::SetParam(std::string_view name, const DBParam& value) {
    FParams.Set(std::string(name), value);
}

void TDBCommand::SetParam(int32_t index, const DBParam& value) { FParams.Set(index, value); }

}  // namespace dbgate
