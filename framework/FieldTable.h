#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "rtl/CompactString.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"

// What a record's field table turns into inside the record class. A field table is an X-macro
// list next to the record, one row per field:
//
// X(Name, Kind, CType, Column, Table, Access, Grid, Default)
//   Name     the published name; the member is F<Name>, the operations Get<Name> / Set<Name>.
//   Kind     the property kind (a framework::prop kind: Str, Int, Enum, Date, Curr, Intf, ...).
//   CType    the member type: Text (a compact text), Int (int32_t), Bool, Date (rtl::TDateTime),
//            Money (rtl::Currency); None for a computed property.
//   Column   how the field is stored in its table; the record's storage code defines the forms.
//   Table    which of the record's tables holds it; None when it is not stored.
//   Access   Set   member, getter and setter, the property writes the member;
//            Trim  the same, but the setter (and the property) trims blanks from a text;
//            Own   member and getter; the setter is written by hand and the property uses it;
//            Calc  no member: a read-only property of a getter written by hand.
//   Grid     InGrid when the record's column file has a column for it, NoGrid when not.
//   Default  the member's initial value.
// A record's storage code may read further columns after Default; the forms here ignore them.
//
// Inside the class:
//     ULV_PERSON_FIELDS(ULV_FIELD_ACCESSORS)      getter and setter overrides
//     ULV_PERSON_FIELDS(ULV_FIELD_MEMBER)         the members, in table order
//     ULV_PROPERTIES(T, Base) { ULV_PERSON_FIELDS(ULV_FIELD_PROP) }
// The interface keeps its own hand-written order of operations; the overrides only follow it.
namespace framework::field {

using Text = rtl::TCompactString;
using Int = int32_t;
using Bool = bool;
using Date = rtl::TDateTime;
using Money = rtl::Currency;

// The types an interface uses for a member type: texts are handed out as std::string and taken
// as std::string_view, everything else by value.
template <class T>
struct Api {
    using Get = T;
    using Arg = T;
};
template <>
struct Api<Text> {
    using Get = std::string;
    using Arg = std::string_view;
};

}  // namespace framework::field

#define ULV_FIELD_TYPE(CType) ::framework::field::CType
#define ULV_FIELD_GET(CType) ::framework::field::Api<ULV_FIELD_TYPE(CType)>::Get
#define ULV_FIELD_ARG(CType) ::framework::field::Api<ULV_FIELD_TYPE(CType)>::Arg

// --- members
#define ULV_FIELD_MEMBER(Name, Kind, CType, Column, Table, Access, Grid, Default, ...) \
    ULV_FIELD_MEMBER_##Access(Name, CType, Default)
#define ULV_FIELD_MEMBER_Set(Name, CType, Default) ULV_FIELD_TYPE(CType) F##Name = Default;
#define ULV_FIELD_MEMBER_Trim ULV_FIELD_MEMBER_Set
#define ULV_FIELD_MEMBER_Own ULV_FIELD_MEMBER_Set
#define ULV_FIELD_MEMBER_Calc(Name, CType, Default)

// --- getter and setter overrides
#define ULV_FIELD_ACCESSORS(Name, Kind, CType, Column, Table, Access, Grid, Default, ...) \
    ULV_FIELD_ACCESSORS_##Access(Name, CType)
#define ULV_FIELD_GETTER(Name, CType) \
    ULV_FIELD_GET(CType) Get##Name() override { return ULV_FIELD_GET(CType)(F##Name); }
#define ULV_FIELD_ACCESSORS_Set(Name, CType) \
    ULV_FIELD_GETTER(Name, CType)            \
    void Set##Name(ULV_FIELD_ARG(CType) value) override { F##Name = value; }
#define ULV_FIELD_ACCESSORS_Trim(Name, CType) \
    ULV_FIELD_GETTER(Name, CType)             \
    void Set##Name(ULV_FIELD_ARG(CType) value) override { F##Name = ::rtl::TrimView(value); }
#define ULV_FIELD_ACCESSORS_Own(Name, CType) \
    ULV_FIELD_GETTER(Name, CType)            \
    void Set##Name(ULV_FIELD_ARG(CType) value) override;
#define ULV_FIELD_ACCESSORS_Calc(Name, CType)

// --- property rows
#define ULV_FIELD_PROP(Name, Kind, CType, Column, Table, Access, Grid, Default, ...) \
    ULV_FIELD_PROP_##Access(Name, Kind);
#define ULV_FIELD_PROP_Set(Name, Kind) ULV_PROP(Name, Kind)
#define ULV_FIELD_PROP_Trim(Name, Kind) ULV_PROP_ACC(Name, Kind, F##Name, Set##Name)
#define ULV_FIELD_PROP_Own ULV_FIELD_PROP_Trim
#define ULV_FIELD_PROP_Calc(Name, Kind) ULV_PROP_ACC_RO(Name, Kind, Get##Name)
