#pragma once

// The fields of the reduction schedule's records, one row each, in the order of their property
// tables (framework/FieldTable.h explains the columns).
//
// Column, how a detail row's field is stored in Ulv_YKYJ_JMMXB:
//   Text, Int
//   Amount2   an amount rounded to 2 decimals when written.
//   None      not stored.
// Table: Main (Ulv_YKYJ_JMMXB), None (a working field).

// A detail row (TUlv_YKYJ_JMItem). KJYWRID is written but never read back: the loader takes the
// current agent's id.
// clang-format off
#define ULV_JM_ITEM_FIELDS(X)                                \
    X(KJYWRID, Int, Int, Int, Main, Set, NoGrid, 0)          \
    X(NSRID, Str, Text, Text, Main, Set, NoGrid, {})         \
    X(SDYF, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(SDXM, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(JMSX, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(JMXZ, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(JMJE, Curr, Money, Amount2, Main, Set, NoGrid, {})     \
    X(SJLY, Int, Int, Int, Main, Set, NoGrid, 0)             \
    X(JMFS, Int, Int, Int, Main, Set, NoGrid, 0)             \
    X(Tag, Str, Text, None, None, Set, NoGrid, {})

// A summary (TUlv_YKYJ_JMSummary): nothing of it is stored.
#define ULV_JM_SUMMARY_FIELDS(X)                             \
    X(KJYWRID, Int, Int, None, None, Set, NoGrid, 0)         \
    X(NSRID, Str, Text, None, None, Set, NoGrid, {})         \
    X(SDYF, Str, Text, None, None, Set, NoGrid, {})          \
    X(SDXM, Str, Text, None, None, Set, NoGrid, {})          \
    X(JMJE, Curr, Money, None, None, Set, NoGrid, {})        \
    X(JMFS, Int, Int, None, None, Set, NoGrid, 0)

// The query condition's own fields (TUlv_YKYJ_JMQueryCondition).
#define ULV_JM_CONDITION_FIELDS(X)                           \
    X(KJYWRID, Int, Int, None, None, Set, NoGrid, 0)         \
    X(SDYF, Str, Text, None, None, Set, NoGrid, {})          \
    X(JMDM, Str, Text, None, None, Set, NoGrid, {})          \
    X(JMFS, Int, Int, None, None, Set, NoGrid, 0)            \
    X(TXZT, Int, Int, None, None, Set, NoGrid, 0)
// clang-format on
