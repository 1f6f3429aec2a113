#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dbgate/DBParam.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "framework/FieldTable.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

// The stored side of a record whose table holds its field table's rows one to one: the column
// forms, a field's value as a bound parameter and a loaded value in the field's type. A record's
// storage code turns its field table into a list of TFieldColumn rows with
// ULV_FIELD_COLUMN(Row) and builds its statements from that list.
namespace framework {

namespace colform {
// Part of the row's key: the WHERE of update and delete.
struct Key {};
struct Text {};
struct Int {};
// An amount with its four decimals, stored exactly.
struct Money {};
// An amount rounded to 2 decimals when written.
struct Amount2 {};
// A date and time, "yyyy-mm-dd hh:nn:ss".
struct Stamp {};
// A date written as the text "yyyy-mm-dd", empty for none; a text that is no date reads as 0.
struct Day {};
}  // namespace colform

template <class Form, class V>
dbgate::DBParam StoredField(Form, const V& value) {
    return dbgate::DBParam(value);
}
inline dbgate::DBParam StoredField(colform::Amount2, rtl::Currency value) { return value.Round(2); }
inline dbgate::DBParam StoredField(colform::Stamp, rtl::TDateTime value) {
    return dbgate::DBParam::DateTime(value);
}
inline dbgate::DBParam StoredField(colform::Day, rtl::TDateTime value) {
    return value == 0 ? std::string() : rtl::FormatDateTime("yyyy-mm-dd", value);
}

// A loaded value in the member type T of the field table; NULL gives 0 or the empty text.
template <class T>
auto LoadedField(dbgate::IDBValue& value) {
    if constexpr (std::is_same_v<T, framework::field::Int>)
        return value.AsInteger();
    else if constexpr (std::is_same_v<T, framework::field::Money>)
        return value.AsCurrency();
    else if constexpr (std::is_same_v<T, framework::field::Date>)
        return value.IsNull() ? rtl::TDateTime(0) : value.AsDateTime();
    else
        return value.AsString();
}

// A loaded value of a column of the given form: the forms that store a value as another type
// than the member's read it back here.
template <class T, class Form>
auto LoadedField(Form, dbgate::IDBValue& value) {
    return LoadedField<T>(value);
}
template <class T>
rtl::TDateTime LoadedField(colform::Day, dbgate::IDBValue& value) {
    return rtl::TryParseDateTime(value.AsString()).value_or(0.0);
}

template <class Row>
struct TFieldColumn {
    const char* Name;
    bool Key;
    dbgate::DBParam (*Value)(Row&);
    void (*Read)(Row&, dbgate::IDBValue&);
};

// "A, B, C" of the columns.
template <class Row>
std::string FieldColumnList(const std::vector<TFieldColumn<Row>>& columns) {
    std::string text;
    for (const TFieldColumn<Row>& c : columns) {
        if (!text.empty()) text += ", ";
        text += c.Name;
    }
    return text;
}

// The names of the columns in their order, with the names before and after them.
template <class Row>
std::vector<std::string> FieldColumnNames(const std::vector<TFieldColumn<Row>>& columns,
                                          std::vector<std::string> before = {},
                                          const std::vector<std::string>& after = {}) {
    for (const TFieldColumn<Row>& c : columns) before.emplace_back(c.Name);
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// "?, ?, ?" for that many values.
inline std::string FieldPlaceholders(size_t count) {
    std::string marks;
    for (size_t i = 0; i < count; ++i) marks += i ? ", ?" : "?";
    return marks;
}

// Sets the row from the current record of a query that selected the columns in their order.
template <class Row>
void ReadFieldColumns(dbgate::IDBQuery& query, Row& row,
                      const std::vector<TFieldColumn<Row>>& columns) {
    auto record = query.GetRecord();
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].Read(row, *record->Field(static_cast<int32_t>(i)));
}

}  // namespace framework

// One TFieldColumn<Row> of a field-table row, for a Row interface with the field's getter and
// setter. A storage unit hands its field table a one-argument wrapper:
//     #define MY_COLUMN(...) ULV_FIELD_COLUMN(IMyRow, __VA_ARGS__)
//     static const std::vector<TFieldColumn<IMyRow>> columns{ULV_MY_FIELDS(MY_COLUMN)};
#define ULV_FIELD_COLUMN(Row, Name, Kind, CType, Column, Table, Access, Grid, Default)        \
    ::framework::TFieldColumn<Row>{                                                           \
        #Name, std::is_same_v<::framework::colform::Column, ::framework::colform::Key>,       \
        [](Row& row) {                                                                        \
            return ::framework::StoredField(::framework::colform::Column{}, row.Get##Name()); \
        },                                                                                    \
        [](Row& row, ::dbgate::IDBValue& value) {                                             \
            row.Set##Name(::framework::LoadedField<ULV_FIELD_TYPE(CType)>(                    \
                ::framework::colform::Column{}, value));                                      \
        }},

// The same for a field table whose rows say in Table whether they are stored: a row of Main
// gives its column, a row of None (a working field) nothing.
#define ULV_MAIN_FIELD_COLUMN(Row, Name, Kind, CType, Column, Table, Access, Grid, Default) \
    ULV_MAIN_FIELD_COLUMN_##Table(Row, Name, Kind, CType, Column, Table, Access, Grid, Default)
#define ULV_MAIN_FIELD_COLUMN_Main(...) ULV_FIELD_COLUMN(__VA_ARGS__)
#define ULV_MAIN_FIELD_COLUMN_None(...)
