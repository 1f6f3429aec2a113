#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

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

// Where the database a connection file names lies ("\\" read as "/"). A relative name lies inside
// `base`: one with ".." is refused, and so is one that a link leads out of `base`. An absolute name
// is kept while its file exists; when it is gone and `base` holds a file of the same name, that
// file serves (the installation was moved since the name was written). Empty, with `error` set,
// when refused. Never throws.
std::string ResolveDatabasePath(const std::filesystem::path& base, std::string_view database,
                                std::string& error);

// The connection string for an SQLite database file.
std::string SQLiteConnectionString(const std::string& absolutePath);

}  // namespace dbgate
