#pragma once

// The fields of the tax-deferred pension schedule's records, one row each, in the order of their
// property tables (framework/FieldTable.h explains the columns).
//
// Column, how a policy row's field is stored in Ulv_YKYJ_SYYLBXMXB:
//   Text, Int
//   Amount2   an amount rounded to 2 decimals when written.
//   None      not stored.
// Table: Main (Ulv_YKYJ_SYYLBXMXB), None (not stored).

// A policy row (TUlv_YKYJ_SYYLBXItem). KJYWRID is written but never read back: the loader takes
// the current agent's id. The person's id is stored beside these fields, from the person.
// clang-format off
#define ULV_SYYLBX_ITEM_FIELDS(X)                              \
    X(KJYWRID, Int, Int, Int, Main, Set, NoGrid, 0)            \
    X(SDYF, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(SYYLZHBH, Str, Text, Text, Main, Set, NoGrid, {})        \
    X(SBKCYF_Q, Str, Text, Text, Main, Set, NoGrid, {})        \
    X(SBKCYF_Z, Str, Text, Text, Main, Set, NoGrid, {})        \
    X(BSJYM, Str, Text, Text, Main, Set, NoGrid, {})           \
    X(NDBF, Curr, Money, Amount2, Main, Set, NoGrid, {})       \
    X(YDBF, Curr, Money, Amount2, Main, Set, NoGrid, {})       \
    X(BQKCJE, Curr, Money, Amount2, Main, Set, NoGrid, {})     \
    X(SJLY, Int, Int, Int, Main, Set, NoGrid, 0)

// A summary (TUlv_YKYJ_SYYLBXSummaryItem): nothing of it is stored.
#define ULV_SYYLBX_SUMMARY_FIELDS(X)                           \
    X(KJYWRID, Int, Int, None, None, Set, NoGrid, 0)           \
    X(SDYF, Str, Text, None, None, Set, NoGrid, {})            \
    X(BXHJ, Curr, Money, None, None, Set, NoGrid, {})          \
    X(SRE, Curr, Money, None, None, Set, NoGrid, {})

// The query condition's own fields (TUlv_YKYJ_SYYLBXQueryCondition).
#define ULV_SYYLBX_CONDITION_FIELDS(X)                         \
    X(SDYF, Str, Text, None, None, Set, NoGrid, {})            \
    X(KJYWRID, Int, Int, None, None, Set, NoGrid, 0)
// clang-format on
