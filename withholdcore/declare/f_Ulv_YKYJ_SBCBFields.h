#pragma once

// The fields of a declaration-summary row (TUlv_YKYJ_SBCBItem), one row each, in the order of its
// property table and of the columns it loads and saves (framework/FieldTable.h explains the
// columns). The schema script of Ulv_YKYJ_SBCB names the same columns.
//
// Column, how the field is stored:
//   Key       part of the row's key (KJYWRID, SDYF, SDXM): the WHERE of update and delete.
//   Text, Int
//   Amount2   an amount rounded to 2 decimals when written.
// Table: Main (Ulv_YKYJ_SBCB).

// clang-format off
#define ULV_SBCB_FIELDS(X)                                   \
    X(KJYWRID, Int, Int, Key, Main, Set, NoGrid, 0)          \
    X(SDYF, Str, Text, Key, Main, Set, NoGrid, {})           \
    X(KJYF, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(SDXM, Str, Text, Key, Main, Set, NoGrid, {})           \
    X(SBRC, Int, Int, Int, Main, Set, NoGrid, 0)             \
    X(SBRS, Int, Int, Int, Main, Set, NoGrid, 0)             \
    X(SRE, Curr, Money, Amount2, Main, Set, NoGrid, {})      \
    X(MSSD, Curr, Money, Amount2, Main, Set, NoGrid, {})     \
    X(KCJJCHJ, Curr, Money, Amount2, Main, Set, NoGrid, {})  \
    X(YBTSE, Curr, Money, Amount2, Main, Set, NoGrid, {})    \
    X(GXBZ, Int, Int, Int, Main, Set, NoGrid, 0)
// clang-format on
