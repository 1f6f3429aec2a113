#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace dbgate {

// A value bound to a statement parameter. Money is bound exactly (whole amounts as integers,
// others as a REAL that reads back to the same four decimals, or as text when no REAL does);
// a date and time is bound as the text "yyyy-mm-dd hh:nn:ss".
class DBParam {
public:
    enum class Kind : uint8_t { Null, Text, Int64, Float, Money, DateTime };

    DBParam() = default;
    DBParam(std::nullptr_t) {}
    DBParam(const char* v) : FKind(v ? Kind::Text : Kind::Null), FText(v ? v : "") {}
    DBParam(std::string_view v) : FKind(Kind::Text), FText(v) {}
    DBParam(const std::string& v) : FKind(Kind::Text), FText(v) {}
    DBParam(std::string&& v) : FKind(Kind::Text), FText(std::move(v)) {}
    DBParam(bool v) : FKind(Kind::Int64), FInt(v ? 1 : 0) {}
    DBParam(int v) : FKind(Kind::Int64), FInt(v) {}
    DBParam(unsigned v) : FKind(Kind::Int64), FInt(v) {}
    DBParam(long v) : FKind(Kind::Int64), FInt(v) {}
    DBParam(long long v) : FKind(Kind::Int64), FInt(v) {}
    DBParam(double v) : FKind(Kind::Float), FFloat(v) {}
    DBParam(rtl::Currency v) : FKind(Kind::Money), FInt(v.Raw()) {}

    // TDateTime is a double, so a date needs its own name.
    static DBParam DateTime(rtl::TDateTime v) {
        DBParam p;
        p.FKind = Kind::DateTime;
        p.FFloat = v;
        return p;
    }

    Kind GetKind() const { return FKind; }
    const std::string& Text() const { return FText; }
    int64_t Int() const { return FInt; }
    double Float() const { return FFloat; }
    rtl::Currency Money() const { return rtl::Currency::FromRaw(FInt); }
    rtl::TDateTime Date() const { return FFloat; }

private:
    Kind FKind = Kind::Null;
    std::string FText;
    int64_t FInt = 0;
    double FFloat = 0;
};

}  // namespace dbgate
