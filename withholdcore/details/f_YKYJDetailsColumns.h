#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBValue.h"
#include "framework/FieldTable.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

// How the details managers store a detail row's fields: each manager turns the rows of its field
// table whose Table is Main into a list of columns, each with the value it binds and how it reads
// the stored value back. The Column forms of the field tables:
//   Text, Int  as they are
//   Day        a date written "yyyy-mm-dd", empty for none (read back as 0)
//   Amount2    an amount rounded to two decimals
namespace withholdcore::details {

namespace column {
struct Text {};
struct Int {};
struct Day {};
struct Amount2 {};
}  // namespace column

template <class Form, class V>
dbgate::DBParam Stored(Form, const V& value) {
    return dbgate::DBParam(value);
}
inline dbgate::DBParam Stored(column::Amount2, rtl::Currency value) { return value.Round(2); }
inline dbgate::DBParam Stored(column::Day, rtl::TDateTime value) {
    return value == 0 ? std::string() : rtl::FormatDateTime("yyyy-mm-dd", value);
}

// The stored value as the field's member type.
template <class T>
auto Loaded(dbgate::IDBValue& value) {
    if constexpr (std::is_same_v<T, framework::field::Int>)
        return value.AsInteger();
    else if constexpr (std::is_same_v<T, framework::field::Money>)
        return value.AsCurrency();
    else if constexpr (std::is_same_v<T, framework::field::Date>)
        return rtl::TryParseDateTime(value.AsString()).value_or(0.0);
    else
        return value.AsString();
}

template <class Row>
struct TDetailColumn {
    const char* Name;
    dbgate::DBParam (*Value)(Row&);
    void (*Read)(Row&, dbgate::IDBValue&);
};

// "A, B, C" of the columns' names.
template <class Row>
std::string ColumnList(const std::vector<TDetailColumn<Row>>& columns) {
    std::string text;
    for (const auto& c : columns) text += (text.empty() ? "" : ", ") + std::string(c.Name);
    return text;
}

// "?, ?, ?" for that many values.
inline std::string Placeholders(size_t count) {
    std::string marks;
    for (size_t i = 0; i < count; ++i) marks += i ? ", ?" : "?";
    return marks;
}

}  // namespace withholdcore::details

// The column of one field table row: Row is the row's interface, whose Get<Name>/Set<Name> the
// column uses. Rows of other tables give nothing.
#define ULV_DETAIL_COLUMN_Main(Row, Name, CType, Column)                                        \
    ::withholdcore::details::TDetailColumn<Row>{                                                \
        #Name,                                                                                  \
        [](Row& row) {                                                                          \
            return ::withholdcore::details::Stored(::withholdcore::details::column::Column{},   \
                                                   row.Get##Name());                            \
        },                                                                                      \
        [](Row& row, ::dbgate::IDBValue& value) {                                               \
            row.Set##Name(::withholdcore::details::Loaded<ULV_FIELD_TYPE(CType)>(value));       \
        }},
#define ULV_DETAIL_COLUMN_None(Row, Name, CType, Column)
