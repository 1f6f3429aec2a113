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

// Runs the scripts of `scripts` above the database's level one by one, each in its own
// transaction together with its level, so that a failing step leaves the database at the level
// and with the data of the last good one. `scripts` run in level order without a gap; a
// database above the last level is refused. False with the reason in `error` (when given).
bool ApplyUpgradeSteps(dbgate::IDBMechanism* db, std::span<const TUpgradeScript> scripts,
                       std::string* error = nullptr);

}  // namespace dbupgrade
