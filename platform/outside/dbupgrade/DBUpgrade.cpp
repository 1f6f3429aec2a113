/*
 * Brings a SQLite database up to a known schema level, kept in the database itself as
 * user_version. Both entry points read that level, refuse a database above the last script, and
 * run only the scripts above it. ApplyUpgrades puts all of them in one transaction;
 * ApplyUpgradeSteps commits each script with its own level, so earlier steps survive a later
 * failure.
 */
#include "dbupgrade/DBUpgrade.h"

#include "rtl/Format.h"

namespace dbupgrade {

int32_t CurrentSchemaLevel() {
    auto scripts = UpgradeScripts();
    return scripts.empty() ? 0 : scripts.back().Level;
}

// A database never upgraded reads as 0, SQLite's default, so -1 stays distinct as the sign of a
// failed read.
int32_t SchemaLevelOf(dbgate::IDBMechanism* db) {
    if (!db) return -1;
    auto query = db->NewQuery();
    if (!query || !query->OpenSQL("PRAGMA user_version") || query->Eof()) return -1;
    auto value = query->GetRecord()->Field(0);
    return value ? value->AsInteger() : -1;
}

namespace {

bool Upgrade(dbgate::IDBMechanism* db, std::string& error) {
    if (!db) {
        error = "No database to upgrade.";
        return false;
    }
    const int32_t level = SchemaLevelOf(db);
    const int32_t current = CurrentSchemaLevel();
    if (level < 0) {
        error = "Cannot read the database level: " + db->GetLastError();
        return false;
    }
    if (level > current) {
        error = rtl::Format("The database is at level %d, newer than this program's level %d.",
                            {level, current});
        return false;
    }
    // Leaves before a transaction is opened, so an up-to-date database is not written to.
    if (level == current) return true;

    if (!db->StartTransaction()) {
        error = "Cannot start the upgrade transaction: " + db->GetLastError();
        return false;
    }
    auto command = db->NewCommand();
    for (const auto& script : UpgradeScripts()) {
        // With the database at level 2 and scripts 1 to 4, only 3 and 4 run.
        if (script.Level <= level) continue;
        if (!command->ExecuteSQL(script.Sql)) {
            error =
                rtl::Format("Upgrade script %s failed: %s", {script.Name, command->GetLastError()});
            db->Rollback();
            return false;
        }
    }
    // The level is part of the database header, written inside the same transaction.
    if (!command->ExecuteSQL(rtl::Format("PRAGMA user_version = %d", {current})) || !db->Commit()) {
        // Either the command or the commit may have failed, so the message joins the error texts
        // of both objects.
        error = "Cannot record the database level: " + command->GetLastError() + " " +
                db->GetLastError();
        db->Rollback();
        return false;
    }
    return true;
}

bool UpgradeSteps(dbgate::IDBMechanism* db, std::span<const TUpgradeScript> scripts,
                  std::string& error) {
    if (!db) {
        error = "No database to upgrade.";
        return false;
    }
    int32_t level = SchemaLevelOf(db);
    // An empty list gives 0: a database at level 0 then succeeds with nothing to do, and any
    // higher one is refused.
    const int32_t last = scripts.empty() ? 0 : scripts.back().Level;
    if (level < 0) {
        error = "Cannot read the database level: " + db->GetLastError();
        return false;
    }
    if (level > last) {
        error = rtl::Format("The database is at level %d, newer than this program's level %d.",
                            {level, last});
        return false;
    }
    auto command = db->NewCommand();
    for (const auto& script : scripts) {
        if (script.Level <= level) continue;
        // Checked before the step's transaction opens, so there is nothing to roll back. At level
        // 1 a script numbered 3 is refused because 2 is expected; steps already committed stay.
        if (script.Level != level + 1) {
            error =
                rtl::Format("Upgrade script %s does not follow level %d.", {script.Name, level});
            return false;
        }
        if (!db->StartTransaction()) {
            error = "Cannot start the upgrade transaction: " + db->GetLastError();
            return false;
        }
        // The level is part of the database header, written inside the step's transaction.
        if (!command->ExecuteSQL(script.Sql) ||
            !command->ExecuteSQL(rtl::Format("PRAGMA user_version = %d", {script.Level}))) {
            error =
                rtl::Format("Upgrade script %s failed: %s", {script.Name, command->GetLastError()});
            db->Rollback();
            return false;
        }
        if (!db->Commit()) {
            error = rtl::Format("Cannot commit upgrade script %s: %s",
                                {script.Name, db->GetLastError()});
            // A failed commit can leave the transaction open, so it is ended here.
            db->Rollback();
            return false;
        }
        // The next script is measured against this level, not the one read at the start.
        level = script.Level;
    }
    return true;
}

}  // namespace

bool ApplyUpgradeSteps(dbgate::IDBMechanism* db, std::span<const TUpgradeScript> scripts,
                       std::string* error) {
    std::string text;
    bool ok = false;
    try {
        ok = UpgradeSteps(db, scripts, text);
    } catch (const std::exception& e) {
        text = e.what();
    }
    // Success clears the caller's text, so a message from an earlier call does not linger.
    if (error) *error = ok ? std::string() : text;
    return ok;
}

bool ApplyUpgrades(dbgate::IDBMechanism* db, std::string* error) {
    std::string text;
    bool ok = false;
    try {
        ok = Upgrade(db, text);
    } catch (const std::exception& e) {
        // An exception is turned into the same false and reason as an ordinary failure.
        text = e.what();
    }
    if (error) *error = ok ? std::string() : text;
    return ok;
}

}  // namespace dbupgrade
