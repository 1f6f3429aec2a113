#pragma once

#include <string>

#include "dbgate/IDBMechanism.h"
#include "rtl/Exceptions.h"

namespace dbgate {

// A transaction (a savepoint inside one already open) that is rolled back unless committed.
// A commit that fails is rolled back at once: left open, it would turn every later transaction
// of the connection into a savepoint inside it, and their work would be lost with the
// connection.
class TTransactionScope {
public:
    explicit TTransactionScope(IDBMechanism& db) : FDB(db), FOpen(db.StartTransaction()) {
        if (!FOpen) FError = db.GetLastError();
    }
    ~TTransactionScope() {
        if (FOpen) FDB.Rollback();
    }
    TTransactionScope(const TTransactionScope&) = delete;
    TTransactionScope& operator=(const TTransactionScope&) = delete;

    // False when the transaction could not begin (a busy database): nothing may be written.
    bool Started() const { return FOpen || FCommitted; }
    // False when it never began or the database refused the commit; Error then says why.
    bool Commit() {
        if (!FOpen) return false;
        FOpen = false;
        if (FDB.Commit()) {
            FCommitted = true;
            return true;
        }
        FError = FDB.GetLastError();
        // A database that already rolled back by itself has nothing left to undo.
        if (FDB.InTransaction()) FDB.Rollback();
        return false;
    }
    const std::string& Error() const { return FError; }

private:
    IDBMechanism& FDB;
    bool FOpen;
    bool FCommitted = false;
    std::string FError;
};

// The scope for code that throws: it begins or throws, and commits or throws (rolled back), with
// the database's text.
class TRequiredTransaction {
public:
    explicit TRequiredTransaction(IDBMechanism& db) : FScope(db) {
        if (!FScope.Started()) throw rtl::Exception(FScope.Error());
    }
    void Commit() {
        if (!FScope.Commit()) throw rtl::Exception(FScope.Error());
    }

private:
    TTransactionScope FScope;
};

}  // namespace dbgate
