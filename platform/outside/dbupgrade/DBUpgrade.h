#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dbgate/IDBMechanism.h"

namespace dbupgrade {

// One numbered upgrade script; level N brings a database from level N-1 to N.
struct TUpgradeScript {
    int32_t Level;
    const char* Name;
    std::string_view Sql;
};

// The scripts built into the program, in level order 1, 2, 3, ...
std::span<const TUpgradeScript> UpgradeScripts();

// The level of a database on which every built-in script has run.
int32_t CurrentSchemaLevel();

// The database's level (PRAGMA user_version); -1 when it cannot be read.
int32_t SchemaLevelOf(dbgate::IDBMechanism* db);

// Runs the scripts above the database's level in one transaction and records the new level.
// A database already at the current level is left alone; one at a higher level (written by a
// newer program) is refused. On failure nothing is changed and `error` (when given) says why.
bool ApplyUpgrades(dbgate::IDBMechanism* db, std::string* error = nullptr);

}  // namespace dbupgrade
