#pragma once

#include <span>
#include <string>
#include <string_view>

#include "outside/dbupgrade/DBUpgrade.h"
#include "outside/dbupgrade/IDBUpgradeService.h"

namespace dbupgrade {

// The stand-in of the outside upgrade service: the numbered scripts built into the program, one
// step at a time (ApplyUpgradeSteps). The upgrade file only has to be there; its content belongs
// to the outside service and is not read. Hosts and tests register an instance with the factory.
class TDBUpgradeService : public rtl::TInterfacedObject<IDBUpgradeService> {
public:
    TDBUpgradeService() : FScripts(UpgradeScripts()) {}
    // Tests hand in their own steps.
    explicit TDBUpgradeService(std::span<const TUpgradeScript> scripts) : FScripts(scripts) {}
    std::string ClassName() const override { return "TDBUpgradeService"; }

    int32_t Upgrade(std::string_view fileName, dbgate::IDBMechanism* db,
                    std::string_view extra) override;
    std::string GetLastError() override { return FLastError; }

private:
    std::span<const TUpgradeScript> FScripts;
    std::string FLastError;
};

}  // namespace dbupgrade
