#pragma once

#include "framework/FieldTable.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemFields.h"

// The properties that the six item rows add after the 26 of the income row, one row each, in the
// order of their property tables (the columns are those of f_Ulv_YKYJ_TaxItemFields.h). The
// column lists of the income tables come from these rows too.
//
// The parts (Column Part, PartLJ) are read-only interface properties; the row creates them and
// keeps them for its whole life. Their own field rows place their stored fields: a wage row's
// cumulative part (PartLJ) under the same names followed by "LJ", the sum as ZXFJKCHJLJ.

// The wage row (TUlv_YKYJ_TaxItemGZXJ).
// clang-format off
#define ULV_TAXITEM_GZXJ_FIELDS(X)                                                             \
    X(BQZXKC, Intf, None, Part, None, Calc, NoGrid, {}, Row)                                   \
    X(BQZXFJKC, Intf, None, Part, None, Calc, NoGrid, {}, Row)                                 \
    X(LJZXFJKC, Intf, None, PartLJ, None, Calc, NoGrid, {}, Row)                               \
    X(BQQTKC, Intf, None, Part, None, Calc, NoGrid, {}, Row)
// clang-format on

// The labour, royalty and franchise rows (TUlv_YKYJ_TaxItemLWBC, ...GCSD, ...TXQSYFSD).
// clang-format off
#define ULV_TAXITEM_FGZXJ_FIELDS(X)                                                            \
    X(BQQTKC, Intf, None, Part, None, Calc, NoGrid, {}, Row)                                   \
    X(FY, Curr, Money, Amount, In(F(24)), Set, InGrid, {}, Fee)
// clang-format on

// The annual one-off bonus row (TUlv_YKYJ_TaxItemQNJ).
// clang-format off
#define ULV_TAXITEM_QNJ_FIELDS(X)                                                              \
    X(BQQTKC, Intf, None, Part, None, Calc, NoGrid, {}, Row)                                   \
    X(DYGZ, Curr, Money, Amount, In(Q(14)), Set, InGrid, {}, QNJ)                              \
    X(DYGZJCFY, Curr, Money, Amount, In(Q(15)), Set, InGrid, {}, QNJ)                          \
    X(YGZXJSDYJCFYECE, Curr, Money, Amount, In(Q(16)), Set, InGrid, {}, QNJ)
// clang-format on

// The annuity receipt row (TUlv_YKYJ_TaxItemNJLQ).
// clang-format off
#define ULV_TAXITEM_NJLQ_FIELDS(X)                                                             \
    X(YWSJFE, Curr, Money, Amount, In(N(10)), Set, InGrid, {}, NJLQ)                           \
    X(QBJFE, Curr, Money, Amount, In(N(11)), Set, InGrid, {}, NJLQ)                            \
    X(FTYFS, Int, Int, Int, In(N(12)), Set, InGrid, 0, NJLQ)                                   \
    X(SFYCXLQ, Enum, Bool, Bool, In(N(13)), Set, InGrid, false, NJLQ)                          \
    X(BQQTKC, Intf, None, Part, None, Calc, NoGrid, {}, Row)
// clang-format on
