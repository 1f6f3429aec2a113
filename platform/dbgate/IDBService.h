#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbgate/IDBMechanism.h"
#include "rtl/Interface.h"

namespace dbgate {

// The database library's one service: named connections loaded from a connection file.
//
// Connection file (UTF-8 XML, no DTD):
//   <Connections>
//     <Connection Name="UlvKHDMainCon" Type="SQLITE" Database="UlvKHD.db"/>
//   </Connections>
// Type must be SQLITE. Database is absolute or relative ("\" is read as "/"); a path with ".."
// is refused. A relative one must stay inside the folder it resolves against, links included;
// an absolute one whose file is gone is looked for by its name in that folder (a moved
// installation).
struct IDBService : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{3447FD57-8ED5-4A50-9801-8E67A0CF7277}")
    // The loaded connection of that name (ASCII case ignored), empty when none.
    virtual rtl::Ref<IDBMechanism> GetConnection(std::string_view name) = 0;
    // Loads every connection of the file, replacing loaded ones of the same name; connections
    // open on first use. When `baseFolderOrName` is an existing folder, relative database paths
    // resolve against it; otherwise they resolve against the file's folder and the argument is
    // the connection the caller wants: a non-empty name that the file lacks fails. The two
    // flags are accepted and not used. False (nothing loaded, GetLastError set) for a missing or
    // malformed file, an unknown type, a missing or refused database path.
    virtual bool LoadConnectionFile(std::string_view baseFolderOrName, std::string_view xmlPath,
                                    int32_t flag1, int32_t flag2) = 0;
    // Opens (creating when missing) the SQLite database at `dbPath` and holds it under `name`;
    // empty (GetLastError set) when it cannot be opened or the path holds "..".
    virtual rtl::Ref<IDBMechanism> OpenSQLite(std::string_view name, std::string_view dbPath) = 0;
    virtual std::string GetLastError() = 0;

protected:
    ~IDBService() = default;
};

// The library's export: fills *out with a counted IDBService*.
using NewDBServiceProc = void (*)(void** out);
constexpr const char* NewDBServiceExport = "NewDBService";

}  // namespace dbgate
