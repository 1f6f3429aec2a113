#include "dbgate/DBCommand.h"

#include <new>

namespace dbgate {

bool TDBCommand::Execute() {
    FLastError.clear();
    FRowsAffected = 0;
    try {
        return FConnection->Run(FSQL, FParams, nullptr, FRowsAffected, FLastError);
    } catch (const std::bad_alloc&) {
        FLastError = "Out of memory.";
        return false;
    }
}

bool TDBCommand::ExecuteWith(std::string_view sql, std::span<const DBParam> values) {
    FLastError.clear();
    FRowsAffected = 0;
    try {
        return FConnection->Run(sql, values, FRowsAffected, FLastError);
    } catch (const std::bad_alloc&) {
        FLastError = "Out of memory.";
        return false;
    }
}

bool TDBCommand::ExecuteWithRows(std::string_view sql,
                                 std::span<const std::vector<DBParam>> rows) {
    FLastError.clear();
    FRowsAffected = 0;
    try {
        return FConnection->Run(sql, rows, FRowsAffected, FLastError);
    } catch (const std::bad_alloc&) {
        FLastError = "Out of memory.";
        return false;
    }
}

bool TDBCommand::ExecuteSQL(std::string_view sql) {
    SetSQL(sql);
    return Execute();
}

void TDBCommand::SetParam(std::string_view name, const DBParam& value) {
    FParams.Set(std::string(name), value);
}

void TDBCommand::SetParam(int32_t index, const DBParam& value) { FParams.Set(index, value); }

}  // namespace dbgate
