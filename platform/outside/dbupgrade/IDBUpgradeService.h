#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbgate/IDBMechanism.h"
#include "rtl/Interface.h"

// The database-upgrade service as the company services reach it: by GUID, held by the factory
// under the name "Default".
namespace dbupgrade {

struct IDBUpgradeService : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{DCF6BA48-7A22-409A-9E72-954E7B1BC88D}")
    // Brings `db` up to the structure this program knows; `fileName` names the decrypted upgrade
    // file, `extra` is reserved. 0, or -1 with the reason in GetLastError.
    virtual int32_t Upgrade(std::string_view fileName, dbgate::IDBMechanism* db,
                            std::string_view extra) = 0;
    virtual std::string GetLastError() = 0;

protected:
    ~IDBUpgradeService() = default;
};

}  // namespace dbupgrade
