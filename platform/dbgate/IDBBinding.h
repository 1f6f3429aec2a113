#pragma once

#include <cstdint>
#include <string_view>

#include "rtl/Currency.h"

namespace dbgate {

// The values of a statement's "?" taken in order and bound as they come, each stored as a
// DBParam of the same kind would be (see DBParam): a statement of many rows needs no list of
// values first. A text is copied, so it may be a temporary.
class IDBBinding {
public:
    virtual void BindNull() = 0;
    virtual void BindInt(int64_t value) = 0;
    virtual void BindText(std::string_view value) = 0;
    virtual void BindMoney(rtl::Currency value) = 0;

protected:
    ~IDBBinding() = default;
};

}  // namespace dbgate
