#pragma once

#include <map>
#include <mutex>
#include <string>

#include "dbgate/IDBService.h"
#include "rtl/Text.h"

namespace dbgate {

class TDBService final : public rtl::TInterfacedObject<IDBService> {
public:
    std::string ClassName() const override { return "TDBService"; }

    rtl::Ref<IDBMechanism> GetConnection(std::string_view name) override;
    bool LoadConnectionFile(std::string_view baseFolderOrName, std::string_view xmlPath,
                            int32_t flag1, int32_t flag2) override;
    rtl::Ref<IDBMechanism> OpenSQLite(std::string_view name, std::string_view dbPath) override;
    std::string GetLastError() override;

private:
    bool Fail(std::string text);

    std::mutex FLock;
    std::map<std::string, rtl::Ref<IDBMechanism>, rtl::TextLessNoCase> FConnections;
    std::string FLastError;
};

// A new database service (what the library's export hands out).
rtl::Ref<IDBService> MakeDBService();

// The connection string for an SQLite database file.
std::string SQLiteConnectionString(const std::string& absolutePath);

}  // namespace dbgate
