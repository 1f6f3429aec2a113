#pragma once

// The fields of the platform's health-insurance policy records, one row each, in the order of
// their property tables (framework/FieldTable.h explains the columns).
//
// Column, how a policy's field is stored in Ulv_YKYJ_SYJKBXMXB_ZBX (withholdcore/core/
// f_YKYJFieldColumns.h): Text, Amount2 (rounded to 2 decimals when written), None (not stored).
// Table: Main (Ulv_YKYJ_SYJKBXMXB_ZBX), None (not stored). PushtotaxID is stored as LSID.

// A policy (TUlv_YKYK_ZBXSYJKBXItem). The captions are worked out by the manager at each read;
// DKZT from the month's income rows when listing, GH from the person.
// clang-format off
#define ULV_ZBXSYJKBX_ITEM_FIELDS(X)                                 \
    X(PushtotaxID, Str, Text, Text, Main, Set, NoGrid, {})           \
    X(NsrID, Str, Text, Text, Main, Set, NoGrid, {})                 \
    X(GJ, Str, Text, Text, Main, Set, NoGrid, {})                    \
    X(XM, Str, Text, Text, Main, Set, NoGrid, {})                    \
    X(ZZLX, Str, Text, Text, Main, Set, NoGrid, {})                  \
    X(ZZHM, Str, Text, Text, Main, Set, NoGrid, {})                  \
    X(SYSBM, Str, Text, Text, Main, Set, NoGrid, {})                 \
    X(NDBF, Curr, Money, Amount2, Main, Set, NoGrid, {})             \
    X(NDKDKBF, Curr, Money, Amount2, Main, Set, NoGrid, {})          \
    X(YDBF, Curr, Money, Amount2, Main, Set, NoGrid, {})             \
    X(YDKDKBF, Curr, Money, Amount2, Main, Set, NoGrid, {})          \
    X(BQKCJE, Curr, Money, Amount2, Main, Set, NoGrid, {})           \
    X(SJXGSJ, Str, Text, Text, Main, Set, NoGrid, {})                \
    X(BDSXRQ, Str, Text, Text, Main, Set, NoGrid, {})                \
    X(BDZT, Str, Text, Text, Main, Set, NoGrid, {})                  \
    X(BDZTCaption, Str, None, None, None, Calc, NoGrid, {})          \
    X(DKZT, Str, Text, None, None, Set, NoGrid, {})                  \
    X(DKZTCaption, Str, None, None, None, Calc, NoGrid, {})          \
    X(GH, Str, Text, None, None, Set, NoGrid, {})

// The listing's condition (TUlv_YKYJ_ZBXSYJKBXQueryCondition).
#define ULV_ZBXSYJKBX_CONDITION_FIELDS(X)                            \
    X(XM, Str, Text, None, None, Set, NoGrid, {})                    \
    X(BDZT, Str, Text, None, None, Set, NoGrid, {})                  \
    X(SYSBM, Str, Text, None, None, Set, NoGrid, {})                 \
    X(DKZT, Str, Text, None, None, Set, NoGrid, {})
// clang-format on
