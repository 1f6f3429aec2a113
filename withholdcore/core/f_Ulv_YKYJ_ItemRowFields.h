#pragma once

#include "framework/FieldTable.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemFields.h"

// The properties that the six item rows add after the 26 of the income row, one row each, in the
// order of their property tables (framework/FieldTable.h explains the columns; the Column and
// Table forms are those of f_Ulv_YKYJ_TaxItemFields.h, plus the ones below). The item managers
// build their select lists and their insert and update binding from these tables too.
//
// Column forms beyond the income row's:
//   Bool         a Boolean kept as 0 or 1.
//   Part         a deduction part: its own stored fields go to the columns of their names.
//   PartLJ       the wage row's cumulative part: the same names followed by "LJ", the sum to
//                ZXFJKCHJLJ.
// The parts are read-only interface properties; the row creates them and keeps them for its
// whole life.

// The wage row (TUlv_YKYJ_TaxItemGZXJ).
// clang-format off
#define ULV_TAXITEM_GZXJ_FIELDS(X)                                                             \
    X(BQZXKC, Intf, None, Part, Wage, Calc, NoGrid, {})                                        \
    X(BQZXFJKC, Intf, None, Part, Wage, Calc, NoGrid, {})                                      \
    X(LJZXFJKC, Intf, None, PartLJ, Wage, Calc, NoGrid, {})                                    \
    X(BQQTKC, Intf, None, Part, Wage, Calc, NoGrid, {})
// clang-format on

// The labour, royalty and franchise rows (TUlv_YKYJ_TaxItemLWBC, ...GCSD, ...TXQSYFSD).
// clang-format off
#define ULV_TAXITEM_FGZXJ_FIELDS(X)                                                            \
    X(BQQTKC, Intf, None, Part, Item, Calc, NoGrid, {})                                        \
    X(FY, Curr, Money, Amount, Item, Set, InGrid, {})
// clang-format on

// The annual one-off bonus row (TUlv_YKYJ_TaxItemQNJ).
// clang-format off
#define ULV_TAXITEM_QNJ_FIELDS(X)                                                              \
    X(BQQTKC, Intf, None, Part, Item, Calc, NoGrid, {})                                        \
    X(DYGZ, Curr, Money, Amount, Item, Set, InGrid, {})                                        \
    X(DYGZJCFY, Curr, Money, Amount, Item, Set, InGrid, {})                                    \
    X(YGZXJSDYJCFYECE, Curr, Money, Amount, Item, Set, InGrid, {})
// clang-format on

// The annuity receipt row (TUlv_YKYJ_TaxItemNJLQ).
// clang-format off
#define ULV_TAXITEM_NJLQ_FIELDS(X)                                                             \
    X(YWSJFE, Curr, Money, Amount, Item, Set, InGrid, {})                                      \
    X(QBJFE, Curr, Money, Amount, Item, Set, InGrid, {})                                       \
    X(FTYFS, Int, Int, Int, Item, Set, InGrid, 0)                                              \
    X(SFYCXLQ, Enum, Bool, Bool, Item, Set, InGrid, false)                                     \
    X(BQQTKC, Intf, None, Part, Item, Calc, NoGrid, {})
// clang-format on
