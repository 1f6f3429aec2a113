#pragma once

#include "rtl/Interface.h"

namespace dbgate {

// The switch of a connection. A closed connection opens again by itself on its next use.
struct IDBConnector : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{1AA1C7E8-5BE2-43A7-8A3A-8ED2D874C747}")
    // Opens (creating the database file and its folder when missing) or closes the connection.
    // Closing rolls back an open transaction. False, with the connection's last error, when the
    // database cannot be opened.
    virtual bool SetConnected(bool connected) = 0;
    virtual bool GetConnected() = 0;

protected:
    ~IDBConnector() = default;
};

}  // namespace dbgate
