#pragma once

#include "framework/FieldTable.h"

// The fields of the income row (TUlv_YKYJ_TaxItem) and of its three deduction parts, one row
// each, in the order of their property tables (framework/FieldTable.h explains the first eight
// columns). Members, getter and setter overrides and the property tables come from here, and so
// do the column lists of the four income tables (f_Ulv_YKYJ_IncomeColumns.cpp): a field is
// stored where its Table column places it, in the form its Column names, read and written
// through its Path. The schema scripts hold the same columns; a test holds them together.
//
// Column, how the field is stored:
//   Int, Bool    an integer; a Boolean as 0 or 1.
//   Text
//   Given        a text written from the row but never read back: the loader sets it itself
//                (the person's id from the linked person, the item from the manager).
//   Date         a "yyyy-MM-dd" text.
//   Amount       an amount rounded to two decimals when written.
//   Part, PartLJ a deduction part (f_Ulv_YKYJ_ItemRowFields.h); its own rows place its fields.
//   None         not stored.
// Table, where the field is stored: None, or In(places...), a place for each column of it:
//   G(n), F(n), Q(n), N(n)  the n-th column of the wage (Ulv_YKYJ_GZXJB), non-wage (..._FGZXJB),
//                bonus (..._QNJMXB) or annuity (..._NJLQMXB) table, counted from 1 in insert
//                order; a second argument Key (part of the row's key for update and delete) or
//                Insert (written by the insert only), Set (insert and update) when left out.
//   GLJ(n)       the n-th column of the wage table, holding the field of the wage row's
//                cumulative part under the field's name followed by "LJ" (or the name given as
//                a second argument).
// Fields of Access Calc and of Column Given are written, never read back.
// Path, the way from an income row to the object whose getter and setter the column uses:
//   Row (the row), BQZXKC, BQZXFJKC (and its cumulative twin for GLJ), BQQTKC (the deduction
//   parts), Fee (the expense deduction of a labour, manuscript or franchise row), QNJ, NJLQ
//   (the bonus and annuity rows).
//
// Access beyond FieldTable.h's forms:
//   Link         the row's own copy of a person field: member and a getter that reads through the
//                linked person, both written by hand; the property uses them.
//   LinkRO       the same with a read-only property (GJ is written through the interface only).

// clang-format off
#define ULV_TAXITEM_FIELDS(X)                                                                  \
    X(KJYWRID, Int, Int, Int, In(G(1, Key), F(1, Key), Q(1, Key), N(1, Key)), Set, NoGrid, 0, Row) \
    X(GXBZ, Int, Int, Int, In(G(34), F(21), Q(24), N(25)), Set, NoGrid, 0, Row)                \
    X(NSRID, Str, Text, Given, In(G(2, Key), F(2, Key), Q(2, Key), N(2, Key)), Link, NoGrid, {}, Row) \
    X(GH, Str, Text, None, None, Link, InGrid, {}, Row)                                        \
    X(XM, Str, Text, None, None, Link, InGrid, {}, Row)                                        \
    X(ZZLX, Str, Text, None, None, Link, InGrid, {}, Row)                                      \
    X(ZZHM, Str, Text, None, None, Link, InGrid, {}, Row)                                      \
    X(GJ, Str, Text, None, None, LinkRO, InGrid, {}, Row)                                      \
    X(QSRQ, Date, Date, Date, In(G(4, Key), F(3, Key), Q(3, Key), N(3, Insert)), Set, InGrid, rtl::MinDateTime, Row) \
    X(ZZRQ, Date, Date, Date, In(G(5, Key), F(4, Key), Q(4, Key), N(4, Insert)), Set, InGrid, rtl::MinDateTime, Row) \
    X(SDXM, Str, Text, Given, In(G(7, Key), F(6, Key), Q(6, Key), N(6, Key)), Set, InGrid, {}, Row) \
    X(SDYF, Str, Text, Text, In(G(6, Key), F(5, Key), Q(5, Key), N(5, Key)), Set, NoGrid, {}, Row) \
    X(KJYF, Str, Text, Text, In(G(8), F(7), Q(7), N(7)), Set, NoGrid, {}, Row)                \
    X(SJLY, Int, Int, Int, In(G(9), F(8), Q(8), N(8)), Set, NoGrid, 0, Row)                   \
    X(SRE, Curr, Money, Amount, In(G(10), F(9), Q(9), N(9)), Set, InGrid, {}, Row)            \
    X(MSSD, Curr, Money, Amount, In(G(11), F(10), Q(10), N(14)), Set, InGrid, {}, Row)        \
    X(KCJJCHJ, Curr, None, Amount, In(G(31), F(18), Q(20), N(21)), Calc, InGrid, {}, Row)     \
    X(QTJE, Curr, None, Amount, In(G(29), F(16), Q(18), N(19)), Calc, NoGrid, {}, Row)        \
    X(JMSE, Curr, Money, Amount, In(G(32), F(19), Q(22), N(23)), Set, InGrid, {}, Row)        \
    X(ZYKCDJZE, Curr, Money, Amount, In(G(43), F(23), Q(21), N(22)), Set, InGrid, {}, Row)    \
    X(YKJSE, Curr, Money, Amount, In(G(33), F(20), Q(23), N(24)), Set, InGrid, {}, Row)       \
    X(BZ, Str, Text, Text, In(G(35), F(22), Q(25), N(26)), Set, InGrid, {}, Row)              \
    X(Tag, Str, Text, None, None, Set, NoGrid, {}, Row)                                        \
    X(ErrorMsg, Str, Text, None, None, Set, NoGrid, {}, Row)                                   \
    X(ExcelContent, Str, Text, None, None, Set, NoGrid, {}, Row)                               \
    X(WYID, Str, Text, Text, In(G(3, Insert)), Set, NoGrid, {}, Row)
// clang-format on

// Special deductions of the period (TUlv_YKYJ_BQZXKC), stored with the wage row.
// clang-format off
#define ULV_BQZXKC_FIELDS(X)                                                                   \
    X(JBYLAOBXF, Curr, Money, Amount, In(G(12)), Set, InGrid, {}, BQZXKC)                      \
    X(JBYLBXF, Curr, Money, Amount, In(G(13)), Set, InGrid, {}, BQZXKC)                        \
    X(SYBXF, Curr, Money, Amount, In(G(14)), Set, InGrid, {}, BQZXKC)                          \
    X(ZFGJJ, Curr, Money, Amount, In(G(15)), Set, InGrid, {}, BQZXKC)                          \
    X(BQZXKCHJ, Curr, None, Amount, In(G(16)), Calc, InGrid, {}, BQZXKC)
// clang-format on

// Special additional deductions (TUlv_YKYJ_BQZXFJKC). A wage row keeps the month's part and the
// cumulative one; the cumulative fields go to the same names followed by "LJ", its sum to
// ZXFJKCHJLJ.
// clang-format off
#define ULV_BQZXFJKC_FIELDS(X)                                                                 \
    X(ZNJYZC, Curr, Money, Amount, In(G(17), GLJ(36)), Set, InGrid, {}, BQZXFJKC)              \
    X(DBYLZC, Curr, Money, Amount, In(G(18), GLJ(37)), Set, InGrid, {}, BQZXFJKC)              \
    X(JXJYZC, Curr, Money, Amount, In(G(19), GLJ(38)), Set, InGrid, {}, BQZXFJKC)              \
    X(SYLRZC, Curr, Money, Amount, In(G(20), GLJ(39)), Set, InGrid, {}, BQZXFJKC)              \
    X(ZFDKLXZC, Curr, Money, Amount, In(G(21), GLJ(40)), Set, InGrid, {}, BQZXFJKC)            \
    X(ZFZJZC, Curr, Money, Amount, In(G(22), GLJ(41)), Set, InGrid, {}, BQZXFJKC)              \
    X(BQZXFJKCHJ, Curr, None, Amount, In(G(23), GLJ(42, "ZXFJKCHJLJ")), Calc, InGrid, {}, BQZXFJKC)
// clang-format on

// Other deductions (TUlv_YKYJ_BQQTKC), stored with every kind of row. TJJCFY is set by the
// owning row and not stored.
// clang-format off
#define ULV_BQQTKC_FIELDS(X)                                                                   \
    X(NJ, Curr, Money, Amount, In(G(24), F(11), Q(11), N(15)), Set, InGrid, {}, BQQTKC)        \
    X(SYJKBX, Curr, Money, Amount, In(G(25), F(12), Q(12), N(16)), Set, InGrid, {}, BQQTKC)    \
    X(SYYLBX, Curr, Money, Amount, In(G(26), F(13), Q(13), N(17)), Set, InGrid, {}, BQQTKC)    \
    X(QT, Curr, Money, Amount, In(G(28), F(15), Q(17), N(18)), Set, InGrid, {}, BQQTKC)        \
    X(JCFY, Curr, Money, Amount, In(G(27), F(14), Q(26), N(27)), Set, InGrid, {}, BQQTKC)      \
    X(BQQTKCHJ, Curr, None, Amount, In(G(30), F(17), Q(19), N(20)), Calc, InGrid, {}, BQQTKC)  \
    X(TJJCFY, Enum, Bool, None, None, Set, NoGrid, false, BQQTKC)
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
