#pragma once

#include <string>
#include <string_view>

#include "dbgate/IDBMechanism.h"

// The older withholding client's database, as the person view's "同步人员" and the one-time
// transfer at start-up both read it: its file is found through the client's connections or its
// encrypted connection file, and it is attached read-only to the current connection, so that
// the older file stays as it is and every copy runs inside the current connection's transaction.
namespace viewlib {

class TOlderDatabase {
public:
    static constexpr const char* DbcEntry = "AppComs/DB/GRSDSDB.dbc";
    static constexpr const char* ConnectionName = "ZEDURMainCon";
    // The schema name under which the older database is attached.
    static constexpr const char* Schema = "ULV_OLDDB";

    enum class TFailure { None, NoService, NoConnectionFile, Decrypt, Load, NoDataSource };

    // Over the current connection `target`, which is never taken for the older one.
    explicit TOlderDatabase(rtl::Ref<dbgate::IDBMechanism> target);
    // Detaches when attached.
    ~TOlderDatabase();
    TOlderDatabase(const TOlderDatabase&) = delete;
    TOlderDatabase& operator=(const TOlderDatabase&) = delete;

    // Finds the older connection: the running client's under ConnectionName, else the shared
    // database service's, else `dbcFile` decrypted into the private temporary folder (removed
    // again) and loaded with relative paths taken from `baseFolder`. The provider of the
    // connection becomes the client's own SQLite engine. On success File() is its database.
    TFailure Find(const std::string& dbcFile, const std::string& baseFolder);
    rtl::Ref<dbgate::IDBMechanism> Connection() const { return FSource; }
    const std::string& File() const { return FFile; }

    // Attaches the database `file` (File() after Find) read-only, by a bound path, under Schema;
    // false with Error(). A name left attached by an earlier run is detached first.
    bool Attach(const std::string& file);
    void Detach();
    bool Attached() const { return FAttached; }
    const std::string& Error() const { return FError; }

    // "ULV_OLDDB." + table.
    static std::string Table(std::string_view table);
    // "file:" + the path percent-encoded + "?mode=ro".
    static std::string ReadOnlyUri(const std::string& path);
    // The Data Source of a connection string ("Provider=...;Data Source=...", quoted or not).
    static std::string DataSourceOf(std::string_view connectionString);

private:
    rtl::Ref<dbgate::IDBMechanism> FTarget;
    rtl::Ref<dbgate::IDBMechanism> FSource;
    std::string FFile;
    std::string FError;
    bool FAttached = false;
};

}  // namespace viewlib
