#pragma once

// The operator's fields, one row each, in the order of its property table and of the columns it
// loads and saves (framework/FieldTable.h explains the columns).
//
// Column, how the field is stored:
//   Text
//   Secret    the password's hashed form: loaded, written only by the password save.
//   Flag      1 or 0.
//   Int
//   Stamp     a date and time, "yyyy-mm-dd hh:nn:ss".
//   None      not stored.
// Table: Main (CZYXXB), None.
// Access, beyond the framework's: Post (GW: the member holds the code, the getter and setter
// speak post names), Secret (member and getter, read-only property).
// clang-format off
#define ULV_CZY_FIELDS(X)                                        \
    X(XM, Str, Text, Text, Main, Set, NoGrid, {})                \
    X(SJ, Str, Text, Text, Main, Set, NoGrid, {})                \
    X(GDDH, Str, Text, Text, Main, Set, NoGrid, {})              \
    X(GW, Str, Text, Text, Main, Post, NoGrid, {})               \
    X(LXDZ, Str, Text, Text, Main, Set, NoGrid, {})              \
    X(MM, Str, Text, Secret, Main, Secret, NoGrid, {})           \
    X(SFQY, Enum, Bool, Flag, Main, Own, NoGrid, false)          \
    X(SFJZMM, Enum, Bool, Flag, Main, Set, NoGrid, false)        \
    X(GXBZ, Int, Int, Int, Main, Set, NoGrid, 0)                 \
    X(GXSJ, DateTime, Date, Stamp, Main, Set, NoGrid, 0)         \
    X(WYSBH, Str, Text, Text, Main, Set, NoGrid, {})             \
    X(YHM, Str, Text, None, None, Set, NoGrid, {})
// clang-format on

#define ULV_FIELD_MEMBER_Post ULV_FIELD_MEMBER_Set
#define ULV_FIELD_MEMBER_Secret ULV_FIELD_MEMBER_Set
#define ULV_FIELD_ACCESSORS_Post(Name, CType)  \
    ULV_FIELD_GET(CType) Get##Name() override; \
    void Set##Name(ULV_FIELD_ARG(CType) value) override;
#define ULV_FIELD_ACCESSORS_Secret(Name, CType) ULV_FIELD_GETTER(Name, CType)
#define ULV_FIELD_PROP_Post(Name, Kind) ULV_PROP_ACC(Name, Kind, Get##Name, Set##Name)
#define ULV_FIELD_PROP_Secret(Name, Kind) ULV_PROP_RO(Name, Kind)
