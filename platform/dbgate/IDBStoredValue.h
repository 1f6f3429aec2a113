#pragma once

#include "dbgate/Cell.h"
#include "rtl/Interface.h"

namespace dbgate {

// A field that also hands out its value as stored, so a number is read without making its
// text. Asked for through the field's QueryInterface.
struct IDBStoredValue : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{5B0E7C2A-3F41-4D8E-9A6B-2C71D4E8F903}")
    // Bytes stay valid until the query moves on or the field is read again.
    virtual TCell AsCell() = 0;

protected:
    ~IDBStoredValue() = default;
};

}  // namespace dbgate
