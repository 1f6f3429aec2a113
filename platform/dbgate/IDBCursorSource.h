#pragma once

#include "dbgate/IDBCursor.h"
#include "rtl/Interface.h"

namespace dbgate {

// A connection that makes cursors over itself; asked for through the connection's
// QueryInterface (IDBMechanism).
struct IDBCursorSource : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{DC593A83-27E1-4824-97DB-D011DE88CCEF}")
    // A new cursor, closed, holding a reference to the connection.
    virtual rtl::Ref<IDBCursor> NewCursor() = 0;

protected:
    ~IDBCursorSource() = default;
};

}  // namespace dbgate
