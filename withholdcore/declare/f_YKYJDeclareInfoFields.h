#pragma once

// The fields of a declaration record, one row each, in the order of its property table and of
// the columns it loads and saves (framework/FieldTable.h explains the columns). The schema
// script of Ulv_YKYJ_SBZB names the same columns and MARK, which no record holds.
//
// Column, how the field is stored:
//   Key       part of the row's key (KJYWRID, SDYF, SBCS).
//   Text, Int
//   Money     an amount with its four decimals, stored exactly.
//   Stamp     a date and time, "yyyy-mm-dd hh:nn:ss".
// Table: Main (Ulv_YKYJ_SBZB).

// Every declaration record.
// clang-format off
#define ULV_DECLARE_INFO_FIELDS(X)                               \
    X(KJYWRID, Int, Int, Key, Main, Set, NoGrid, 0)              \
    X(SDYF, Str, Text, Key, Main, Set, NoGrid, {})               \
    X(KJYF, Str, Text, Text, Main, Set, NoGrid, {})              \
    X(WYSBH, Str, Text, Text, Main, Set, NoGrid, {})             \
    X(SBRS, Int, Int, Int, Main, Set, NoGrid, 0)                 \
    X(SBRC, Int, Int, Int, Main, Set, NoGrid, 0)                 \
    X(SBCS, Int, Int, Key, Main, Set, NoGrid, 0)                 \
    X(SRE, Curr, Money, Money, Main, Set, NoGrid, {})            \
    X(YNSE, Curr, Money, Money, Main, Set, NoGrid, {})           \
    X(YINGKJSE, Curr, Money, Money, Main, Set, NoGrid, {})       \
    X(YKJSE, Curr, Money, Money, Main, Set, NoGrid, {})          \
    X(YBTSE, Curr, Money, Money, Main, Set, NoGrid, {})          \
    X(SBLX, Int, Int, Int, Main, Set, NoGrid, 0)                 \
    X(SBBZ, Int, Int, Int, Main, Set, NoGrid, 0)                 \
    X(SBSJ, DateTime, Date, Stamp, Main, Set, NoGrid, 0)         \
    X(SBFKBZ, Int, Int, Int, Main, Set, NoGrid, 0)               \
    X(FKSJ, DateTime, Date, Stamp, Main, Set, NoGrid, 0)         \
    X(SBFKXX, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(ZFBZ, Int, Int, Int, Main, Set, NoGrid, 0)                 \
    X(ZFPCH, Str, Text, Text, Main, Set, NoGrid, {})             \
    X(KKFKBZ, Int, Int, Int, Main, Set, NoGrid, 0)               \
    X(KKFKXX, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(YZPZXH, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(YHDZSPHM, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(MD5BM, Str, Text, Text, Main, Set, NoGrid, {})
// clang-format on

// The withholding declaration's record adds these.
// clang-format off
#define ULV_YKYJ_DECLARE_INFO_FIELDS(X)                          \
    X(SCSJ, DateTime, Date, Stamp, Main, Set, NoGrid, 0)         \
    X(ZFSJ, DateTime, Date, Stamp, Main, Set, NoGrid, 0)
// clang-format on
