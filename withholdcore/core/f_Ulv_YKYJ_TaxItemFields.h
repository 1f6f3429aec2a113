#pragma once

#include "framework/FieldTable.h"

// The fields of the income row (TUlv_YKYJ_TaxItem) and of its three deduction parts, one row
// each, in the order of their property tables (framework/FieldTable.h explains the columns).
// Members, getter and setter overrides and the property tables come from here; the item managers
// build their select lists and their insert and update binding from the Column and Table columns.
//
// Column, how the field is stored in an item table:
//   Key          part of the row's identity (KJYWRID, NSRID, QSRQ, ZZRQ, SDXM, SDYF).
//   Int, Text
//   Date         a "yyyy-MM-dd" text.
//   Amount       an amount with four decimals.
//   None         not stored.
// Table: Item (the item's main table), Wage (the wage table only), Part (the columns that the
// owning row's manager maps the part to), None.
//
// Access beyond FieldTable.h's forms:
//   Link         the row's own copy of a person field: member and a getter that reads through the
//                linked person, both written by hand; the property uses them.
//   LinkRO       the same with a read-only property (GJ is written through the interface only).

// clang-format off
#define ULV_TAXITEM_FIELDS(X)                                                                  \
    X(KJYWRID, Int, Int, Key, Item, Set, NoGrid, 0)                                            \
    X(GXBZ, Int, Int, Int, Item, Set, NoGrid, 0)                                               \
    X(NSRID, Str, Text, Key, Item, Link, NoGrid, {})                                           \
    X(GH, Str, Text, None, None, Link, InGrid, {})                                             \
    X(XM, Str, Text, None, None, Link, InGrid, {})                                             \
    X(ZZLX, Str, Text, None, None, Link, InGrid, {})                                           \
    X(ZZHM, Str, Text, None, None, Link, InGrid, {})                                           \
    X(GJ, Str, Text, None, None, LinkRO, InGrid, {})                                           \
    X(QSRQ, Date, Date, Key, Item, Set, InGrid, rtl::MinDateTime)                              \
    X(ZZRQ, Date, Date, Key, Item, Set, InGrid, rtl::MinDateTime)                              \
    X(SDXM, Str, Text, Key, Item, Set, InGrid, {})                                             \
    X(SDYF, Str, Text, Key, Item, Set, NoGrid, {})                                             \
    X(KJYF, Str, Text, Text, Item, Set, NoGrid, {})                                            \
    X(SJLY, Int, Int, Int, Item, Set, NoGrid, 0)                                               \
    X(SRE, Curr, Money, Amount, Item, Set, InGrid, {})                                         \
    X(MSSD, Curr, Money, Amount, Item, Set, InGrid, {})                                        \
    X(KCJJCHJ, Curr, None, Amount, Item, Calc, InGrid, {})                                     \
    X(QTJE, Curr, None, Amount, Item, Calc, NoGrid, {})                                        \
    X(JMSE, Curr, Money, Amount, Item, Set, InGrid, {})                                        \
    X(ZYKCDJZE, Curr, Money, Amount, Item, Set, InGrid, {})                                    \
    X(YKJSE, Curr, Money, Amount, Item, Set, InGrid, {})                                       \
    X(BZ, Str, Text, Text, Item, Set, InGrid, {})                                              \
    X(Tag, Str, Text, None, None, Set, NoGrid, {})                                             \
    X(ErrorMsg, Str, Text, None, None, Set, NoGrid, {})                                        \
    X(ExcelContent, Str, Text, None, None, Set, NoGrid, {})                                    \
    X(WYID, Str, Text, Text, Wage, Set, NoGrid, {})
// clang-format on

// Special deductions of the period (TUlv_YKYJ_BQZXKC); the columns of the wage table carry the
// same names.
// clang-format off
#define ULV_BQZXKC_FIELDS(X)                                                                   \
    X(JBYLAOBXF, Curr, Money, Amount, Part, Set, InGrid, {})                                   \
    X(JBYLBXF, Curr, Money, Amount, Part, Set, InGrid, {})                                     \
    X(SYBXF, Curr, Money, Amount, Part, Set, InGrid, {})                                       \
    X(ZFGJJ, Curr, Money, Amount, Part, Set, InGrid, {})                                       \
    X(BQZXKCHJ, Curr, None, Amount, Part, Calc, InGrid, {})
// clang-format on

// Special additional deductions (TUlv_YKYJ_BQZXFJKC). A wage row's cumulative part goes to the
// same names followed by "LJ", its sum to ZXFJKCHJLJ; the wage manager maps them.
// clang-format off
#define ULV_BQZXFJKC_FIELDS(X)                                                                 \
    X(ZNJYZC, Curr, Money, Amount, Part, Set, InGrid, {})                                      \
    X(DBYLZC, Curr, Money, Amount, Part, Set, InGrid, {})                                      \
    X(JXJYZC, Curr, Money, Amount, Part, Set, InGrid, {})                                      \
    X(SYLRZC, Curr, Money, Amount, Part, Set, InGrid, {})                                      \
    X(ZFDKLXZC, Curr, Money, Amount, Part, Set, InGrid, {})                                    \
    X(ZFZJZC, Curr, Money, Amount, Part, Set, InGrid, {})                                      \
    X(BQZXFJKCHJ, Curr, None, Amount, Part, Calc, InGrid, {})
// clang-format on

// Other deductions (TUlv_YKYJ_BQQTKC). TJJCFY is set by the owning row and not stored.
// clang-format off
#define ULV_BQQTKC_FIELDS(X)                                                                   \
    X(NJ, Curr, Money, Amount, Part, Set, InGrid, {})                                          \
    X(SYJKBX, Curr, Money, Amount, Part, Set, InGrid, {})                                      \
    X(SYYLBX, Curr, Money, Amount, Part, Set, InGrid, {})                                      \
    X(QT, Curr, Money, Amount, Part, Set, InGrid, {})                                          \
    X(JCFY, Curr, Money, Amount, Part, Set, InGrid, {})                                        \
    X(BQQTKCHJ, Curr, None, Amount, Part, Calc, InGrid, {})                                    \
    X(TJJCFY, Enum, Bool, None, None, Set, NoGrid, false)
// clang-format on

// The Link forms: the member is the row's own copy; getter and setter are written by hand.
#define ULV_FIELD_MEMBER_Link ULV_FIELD_MEMBER_Set
#define ULV_FIELD_MEMBER_LinkRO ULV_FIELD_MEMBER_Set
#define ULV_FIELD_ACCESSORS_Link(Name, CType)  \
    ULV_FIELD_GET(CType) Get##Name() override; \
    void Set##Name(ULV_FIELD_ARG(CType) value) override;
#define ULV_FIELD_ACCESSORS_LinkRO ULV_FIELD_ACCESSORS_Link
#define ULV_FIELD_PROP_Link(Name, Kind) ULV_PROP_ACC(Name, Kind, Get##Name, Set##Name)
#define ULV_FIELD_PROP_LinkRO(Name, Kind) ULV_PROP_ACC_RO(Name, Kind, Get##Name)
