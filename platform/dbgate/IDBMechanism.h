#pragma once

#include <string>
#include <string_view>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBConnector.h"
#include "dbgate/IDBQuery.h"
#include "rtl/Interface.h"

namespace dbgate {

// One database connection (SQLite: WAL journal synced in full, foreign keys on, 5 s busy
// timeout). A database file it creates, with its folders, is readable by its user only.
// Transactions nest: the outermost StartTransaction begins a transaction, an inner one opens a
// savepoint; an inner Rollback undoes only the work since its StartTransaction, the outermost
// Commit or Rollback ends everything.
struct IDBMechanism : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{0A375635-B6CB-4859-8E08-AD839F88BF38}")
    // "SQLITE".
    virtual std::string GetDBType() = 0;
    virtual rtl::Ref<IDBConnector> GetDBConnector() = 0;
    // "Provider=...;Data Source=<absolute path>"; the provider part is not used.
    virtual std::string GetConnectionString() = 0;
    virtual std::string GetLastError() = 0;
    // A different data source closes the connection; it opens on the next use.
    virtual void SetConnectionString(std::string_view text) = 0;
    virtual rtl::Ref<IDBQuery> NewQuery() = 0;
    virtual rtl::Ref<IDBCommand> NewCommand() = 0;
    // Table (or view) names and field names are compared without regard to ASCII case.
    virtual bool TableExists(std::string_view table) = 0;
    virtual bool FieldExists(std::string_view table, std::string_view field) = 0;
    virtual bool StartTransaction() = 0;
    // False when no transaction is open or the database refuses; a transaction that the
    // database has already rolled back by itself is reported as a failure of Commit.
    virtual bool Commit() = 0;
    virtual bool Rollback() = 0;
    // True at any depth.
    virtual bool InTransaction() = 0;

protected:
    ~IDBMechanism() = default;
};

}  // namespace dbgate
