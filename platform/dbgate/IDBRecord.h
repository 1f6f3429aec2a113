#pragma once

#include <cstdint>
#include <string_view>

#include "dbgate/IDBValue.h"
#include "rtl/Interface.h"

namespace dbgate {

// The current record of a query (live: it follows the query's position).
struct IDBRecord : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{A504AE60-A8FC-459A-BBE3-0611BCACAD8D}")
    // The field at a 0-based position in the select list; empty when out of range.
    virtual rtl::Ref<IDBValue> Field(int32_t index) = 0;
    // The field of that name, compared without regard to ASCII case; where a join gives two
    // columns of one name, the first. Empty when the result has no such column.
    virtual rtl::Ref<IDBValue> FieldByName(std::string_view name) = 0;

protected:
    ~IDBRecord() = default;
};

}  // namespace dbgate
