#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "ClientBenchEnv.h"
#include "dbgate/DBParam.h"
#include "rtl/Currency.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

// The raw anchor of the saving benchmarks: statements made before the clock runs, written with
// one prepared statement in one transaction on a plain sqlite3 connection of their own.
namespace benchenv {

// Binds a statement value as the database gate binds it.
inline void Bind(sqlite3_stmt* stmt, int index, const dbgate::DBParam& value) {
    using K = dbgate::DBParam::Kind;
    switch (value.GetKind()) {
        case K::Null:
            sqlite3_bind_null(stmt, index);
            break;
        case K::Text:
            sqlite3_bind_text(stmt, index, value.Text().c_str(), -1, SQLITE_STATIC);
            break;
        case K::Int64:
            sqlite3_bind_int64(stmt, index, value.Int());
            break;
        case K::Float:
            sqlite3_bind_double(stmt, index, value.Float());
            break;
        case K::Money:
            if (value.Int() % rtl::Currency::Scale == 0)
                sqlite3_bind_int64(stmt, index, value.Int() / rtl::Currency::Scale);
            else
                sqlite3_bind_double(stmt, index,
                                    static_cast<double>(value.Int()) / rtl::Currency::Scale);
            break;
        case K::DateTime:
            sqlite3_bind_double(stmt, index, value.Float());
            break;
    }
}

// Writes `statements` (all of the first one's text) in one transaction on `db`.
inline void RawInsert(sqlite3* db, const std::vector<withholdcore::TYKYJSQL>& statements) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, statements.front().SQL.c_str(), -1, &stmt, nullptr) == SQLITE_OK,
          sqlite3_errmsg(db));
    for (const auto& statement : statements) {
        for (size_t p = 0; p < statement.Params.size(); ++p)
            Bind(stmt, static_cast<int>(p) + 1, statement.Params[p]);
        Check(sqlite3_step(stmt) == SQLITE_DONE, sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
}

}  // namespace benchenv
