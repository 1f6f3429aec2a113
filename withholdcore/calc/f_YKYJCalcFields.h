#pragma once

// The fields of a calculation record (framework/FieldTable.h explains the columns), one row each
// in the order of its property table. The records are working objects: the run decides which of
// their fields each result table keeps, so every field is Table None here.
//
// Base fields, before the computed NSRID.
// clang-format off
#define ULV_YKYJ_CALC_BASE_FIELDS(X)                    \
    X(KJYWRID, Int, Int, Int, None, Set, NoGrid, 0)     \
    X(SDYF, Str, Text, Text, None, Set, NoGrid, {})

// The record's fields between its read-only SDXM and the unsigned counters FTYFS and Status.
#define ULV_YKYJ_CALC_ITEM_FIELDS(X)                                  \
    X(SDZM, Str, Text, Text, None, Set, NoGrid, {})                   \
    X(SRE, Curr, Money, Money, None, Set, NoGrid, {})                 \
    X(MSSR, Curr, Money, Money, None, Set, NoGrid, {})                \
    X(JCFY, Curr, Money, Money, None, Set, NoGrid, {})                \
    X(ZXKC, Curr, Money, Money, None, Set, NoGrid, {})                \
    X(QTKC, Curr, Money, Money, None, Set, NoGrid, {})                \
    X(ZXFJKC, Curr, Money, Money, None, Set, NoGrid, {})              \
    X(KCXMHJ, Curr, Money, Money, None, Set, NoGrid, {})              \
    X(YNSSDE, Curr, Money, Money, None, Set, NoGrid, {})              \
    X(SL, Curr, Money, Money, None, Set, NoGrid, {})                  \
    X(SSKCS, Curr, Money, Money, None, Set, NoGrid, {})               \
    X(YNSE, Curr, Money, Money, None, Set, NoGrid, {})                \
    X(JMSE, Curr, Money, Money, None, Set, NoGrid, {})                \
    X(YINGKJSE, Curr, Money, Money, None, Set, NoGrid, {})            \
    X(YKJSE, Curr, Money, Money, None, Set, NoGrid, {})               \
    X(YBTSE, Curr, Money, Money, None, Set, NoGrid, {})               \
    X(NJ, Curr, Money, Money, None, Set, NoGrid, {})                  \
    X(FY, Curr, Money, Money, None, Set, NoGrid, {})                  \
    X(ZYKCDJZE, Curr, Money, Money, None, Set, NoGrid, {})            \
    X(DYGZ, Curr, Money, Money, None, Set, NoGrid, {})                \
    X(DYGZJCFY, Curr, Money, Money, None, Set, NoGrid, {})            \
    X(YGZXJSDYJCFYECE, Curr, Money, Money, None, Set, NoGrid, {})
// clang-format on
