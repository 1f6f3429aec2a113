/*
 * Maps the result of ApplyUpgradeSteps to 0 or -1, keeping its reason in FLastError.
 */
#include "outside/dbupgrade/DBUpgradeService.h"

namespace dbupgrade {

int32_t TDBUpgradeService::Upgrade(std::string_view, dbgate::IDBMechanism* db, std::string_view) {
    return ApplyUpgradeSteps(db, FScripts, &FLastError) ? 0 : -1;
}

}  // namespace dbupgrade
