#pragma once

// The fields of the health insurance schedule's records, one row each, in the order of their
// property tables (framework/FieldTable.h explains the columns).
//
// Column, how a detail row's field is stored in Ulv_YKYJ_SYJKBXMXB:
//   Text, Int
//   Day       a date written "yyyy-mm-dd".
//   Amount2   an amount rounded to 2 decimals when written.
//   None      not stored.
// Table: Main (Ulv_YKYJ_SYJKBXMXB), None (not stored).

// A detail row (TUlv_YKYJ_SYJKBXItem). KJYWRID is written but never read back: the loader takes
// the current agent's id. The person's id is stored beside these fields, from the person.
// clang-format off
#define ULV_SYJKBX_ITEM_FIELDS(X)                              \
    X(KJYWRID, Int, Int, Int, Main, Set, NoGrid, 0)            \
    X(SYSBM, Str, Text, Text, Main, Set, NoGrid, {})           \
    X(SDYF, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(QSRQ, Date, Date, Day, Main, Set, NoGrid, 0)             \
    X(ZZRQ, Date, Date, Day, Main, Set, NoGrid, 0)             \
    X(NDBF, Curr, Money, Amount2, Main, Set, NoGrid, {})       \
    X(YDBF, Curr, Money, Amount2, Main, Set, NoGrid, {})       \
    X(BQKCJE, Curr, Money, Amount2, Main, Set, NoGrid, {})     \
    X(BDSXRQ, DateTime, Date, Day, Main, Set, NoGrid, 0)       \
    X(LSID, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(BZ, Str, Text, Text, Main, Set, NoGrid, {})              \
    X(SJLY, Int, Int, Int, Main, Set, NoGrid, 0)

// A summary (TUlv_YKYJ_SYJKBXSummaryItem): nothing of it is stored.
#define ULV_SYJKBX_SUMMARY_FIELDS(X)                           \
    X(BXHJ, Curr, Money, None, None, Set, NoGrid, {})          \
    X(KJYWRID, Int, Int, None, None, Set, NoGrid, 0)

// The query condition's own field (TUlv_YKYJ_SYJKBXQueryCondition).
#define ULV_SYJKBX_CONDITION_FIELDS(X)                         \
    X(SDYF, Str, Text, None, None, Set, NoGrid, {})
// clang-format on
