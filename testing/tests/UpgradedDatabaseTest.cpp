// A placed database is the one the upgrade scripts make, only copied.
#include "testing/UpgradedDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "winapi/TempDir.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Every table, index, view and trigger with its SQL, in name order.
std::string Schema(const fs::path& file) {
    auto db = dbgate::MakeDBService()->OpenSQLite("schema", file.string());
    EXPECT_TRUE(db);
    // ASSERT macros cannot be used in a function that returns a value, so a failed open is
    // recorded above and left by hand here.
    if (!db) return {};
    std::string error;
    EXPECT_TRUE(dbupgrade::ApplyUpgrades(db.Get(), &error)) << error;
    auto query = db->NewQuery();
    // SQLite keeps a null sql for the indexes it makes itself, and joining text with null gives
    // null; ifnull keeps such a row's type and name in the result.
    EXPECT_TRUE(query->OpenSQL("SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM "
                               "sqlite_master ORDER BY type, name"))
        << query->GetLastError();
    std::string text = "level " + std::to_string(dbupgrade::SchemaLevelOf(db.Get())) + "\n";
    for (; !query->Eof(); query->Next()) text += query->GetRecord()->Field(0)->AsString() + "\n";
    return text;
}

TEST(UpgradedDatabaseTest, APlacedDatabaseIsTheUpgradedOneAndTheUsersAlone) {
    const fs::path folder = winapi::NewTempFolder("upgraded");
    // An ASSERT leaves the test early; the guard's destructor runs then too.
    winapi::TRemoveGuard guard(folder);
    const fs::path placed = folder / "sub/placed.db";
    PlaceUpgradedDatabase(placed);
    ASSERT_TRUE(fs::is_regular_file(placed));
    // Exactly 0600: a bit set for group or others fails the comparison as much as a missing one.
    // The folder "sub", which the test does not make itself, must come out as 0700.
    EXPECT_EQ(fs::status(placed).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(placed.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    const std::string schema = Schema(placed);
    // The newline closes the number, so that level 1 is not found inside "level 12".
    EXPECT_NE(schema.find("level " + std::to_string(dbupgrade::CurrentSchemaLevel()) + "\n"),
              std::string::npos)
        << schema;
    // Nothing has written upgraded.db before, so its schema comes from the upgrade run inside
    // Schema.
    EXPECT_EQ(schema, Schema(folder / "upgraded.db"));
}

TEST(UpgradedDatabaseTest, AnExistingFileIsLeftAsItIs) {
    const fs::path folder = winapi::NewTempFolder("upgraded");
    winapi::TRemoveGuard guard(folder);
    const fs::path file = folder / "kept.db";
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the next call looks at it.
    std::ofstream(file) << "kept";
    PlaceUpgradedDatabase(file);
    std::ifstream in(file);
    std::string text;
    in >> text;
    // Reading stops at white space; a SQLite file in its place would begin with "SQLite" and fail
    // here.
    EXPECT_EQ(text, "kept");
}

}  // namespace
}  // namespace testsupport
