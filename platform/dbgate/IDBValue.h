#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

namespace dbgate {

// One field of the current record of a query. The field is live: after the query moves to
// another record it shows that record's value. Conversions never raise: a value that does not
// convert gives 0, false or the empty text; NULL gives the same.
struct IDBValue : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{369DCD42-33C3-4A10-8AE6-BC6D7A7A017C}")
    // Non-zero numbers and the texts "1", "true", "t", "y", "yes" (any case) are true.
    virtual bool AsBoolean() = 0;
    // Exact: a text is parsed with its decimals, a REAL is taken to its nearest four decimals.
    virtual rtl::Currency AsCurrency() = 0;
    // From the text "yyyy-mm-dd[ hh:nn:ss[.zzz]]" (a "T" may stand for the blank) or from a
    // number of days since 1899-12-30.
    virtual rtl::TDateTime AsDateTime() = 0;
    virtual double AsFloat() = 0;
    // A REAL is rounded half to even; values beyond 32 bits are clamped to the range.
    virtual int32_t AsInteger() = 0;
    virtual int64_t AsInt64() = 0;
    // UTF-8 text; a REAL is written with at most 15 significant digits.
    virtual std::string AsString() = 0;
    // AsString without a copy: valid until the query moves on or this field is read again.
    virtual std::string_view AsText() = 0;
    // The same UTF-8 text: 8-bit texts are UTF-8 inside the program.
    virtual std::string AsAnsiString() = 0;
    virtual bool IsNull() = 0;

protected:
    ~IDBValue() = default;
};

}  // namespace dbgate
