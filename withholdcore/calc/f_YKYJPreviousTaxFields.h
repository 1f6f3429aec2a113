#pragma once

// The own fields of a previous-period record (framework/FieldTable.h explains the columns), one
// row each in the order of its property table, each with the element of the tax authority's
// answer row that carries it. Every field is a column of Ulv_YKYJ_WYLJB (Table Main); money is
// stored with two decimals (Money2).
//
// ULV_YKYJ_PRETAX_TABLE(T, X) calls T(X, <the eight columns>, Element) per row; the two views
// below hand X either the eight columns or the name and the element.
// clang-format off
#define ULV_YKYJ_PRETAX_TABLE(T, X)                                           \
    T(X, SDXM, Str, Text, Text, Main, Set, NoGrid, {}, sdxmDm)                \
    T(X, SRE, Curr, Money, Money2, Main, Set, NoGrid, {}, ljsre)              \
    T(X, MSSR, Curr, Money, Money2, Main, Set, NoGrid, {}, ljmssr)            \
    T(X, ZXKC, Curr, Money, Money2, Main, Set, NoGrid, {}, ljzxkcHj)          \
    T(X, ZXFJKC, Curr, Money, Money2, Main, Set, NoGrid, {}, ljzxfjkcHj)      \
    T(X, QTKC, Curr, Money, Money2, Main, Set, NoGrid, {}, ljqtkcHj)          \
    T(X, JMSE, Curr, Money, Money2, Main, Set, NoGrid, {}, ljjmse)            \
    T(X, YKJSE, Curr, Money, Money2, Main, Set, NoGrid, {}, ljyiyujse)        \
    T(X, GXBZ, Int, Int, Int, Main, Set, NoGrid, 0, -)                        \
    T(X, ZNJYZC, Curr, Money, Money2, Main, Set, NoGrid, {}, ljznjyzc)        \
    T(X, SYLRZC, Curr, Money, Money2, Main, Set, NoGrid, {}, ljsylrzc)        \
    T(X, ZFDKLXZC, Curr, Money, Money2, Main, Set, NoGrid, {}, ljzfdklxzc)    \
    T(X, ZFZJZC, Curr, Money, Money2, Main, Set, NoGrid, {}, ljzfzjzc)        \
    T(X, JXJYZC, Curr, Money, Money2, Main, Set, NoGrid, {}, ljjxjyzc)        \
    T(X, ZYKCDJZE, Curr, Money, Money2, Main, Set, NoGrid, {}, ljzykcdjze)
// clang-format on

#define ULV_YKYJ_PRETAX_AS_FIELD(X, Name, Kind, CType, Column, Table, Access, Grid, Default, \
                                 Element)                                                    \
    X(Name, Kind, CType, Column, Table, Access, Grid, Default)
// The money fields with the element that carries them: X(Name, Element).
#define ULV_YKYJ_PRETAX_AS_AMOUNT(X, Name, Kind, CType, Column, Table, Access, Grid, Default, \
                                  Element)                                                    \
    ULV_YKYJ_PRETAX_AMOUNT_##Column(X, Name, Element)
#define ULV_YKYJ_PRETAX_AMOUNT_Money2(X, Name, Element) X(Name, Element)
#define ULV_YKYJ_PRETAX_AMOUNT_Text(X, Name, Element)
#define ULV_YKYJ_PRETAX_AMOUNT_Int(X, Name, Element)

// The record's own fields in the eight columns of a field table.
#define ULV_YKYJ_PRETAX_FIELDS(X) ULV_YKYJ_PRETAX_TABLE(ULV_YKYJ_PRETAX_AS_FIELD, X)
// The amounts of an answer row: X(Name, Element) in table order.
#define ULV_YKYJ_PRETAX_AMOUNTS(X) ULV_YKYJ_PRETAX_TABLE(ULV_YKYJ_PRETAX_AS_AMOUNT, X)
