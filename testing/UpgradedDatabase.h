#pragma once

#include <filesystem>

namespace testsupport {

// Lays a new database at the current schema level at `file` where no file is yet (an existing
// one is left as it is): a copy of one that the upgrade scripts built once per build folder and
// set of scripts. Running every script costs about a second of CPU under the sanitizers, the
// copy a few milliseconds; opening the copy and calling dbupgrade::ApplyUpgrades finds it at
// its level, as it would a fresh one after the upgrade.
void PlaceUpgradedDatabase(const std::filesystem::path& file);

}  // namespace testsupport
