#pragma once

// The fields of the platform's pension-policy records, one row each, in published order
// (framework/FieldTable.h explains the columns).
//
// Column, how a policy's field is stored in Ulv_YKYJ_SYYLBXMXB_ZBX:
//   Text      a text.
//   Amount2   an amount rounded to 2 decimals when written.
//   None      not stored.
// Table: Main (Ulv_YKYJ_SYYLBXMXB_ZBX), None (not stored). PushtotaxID is stored as LSID.

// A downloaded policy (TUlv_YKYJ_ZBXSYYLBXItem). DKZT is worked out when listing; GH comes from
// the person.
// clang-format off
#define ULV_ZBXSYYLBX_ITEM_FIELDS(X)                            \
    X(PushtotaxID, Str, Text, Text, Main, Set, NoGrid, {})      \
    X(NsrID, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(XM, Str, Text, Text, Main, Set, NoGrid, {})               \
    X(GJ, Str, Text, Text, Main, Set, NoGrid, {})               \
    X(ZZLX, Str, Text, Text, Main, Set, NoGrid, {})             \
    X(ZZHM, Str, Text, Text, Main, Set, NoGrid, {})             \
    X(SYYLZHBH, Str, Text, Text, Main, Set, NoGrid, {})         \
    X(BSJYM, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(NDBF, Curr, Money, Amount2, Main, Set, NoGrid, {})        \
    X(YDBF, Curr, Money, Amount2, Main, Set, NoGrid, {})        \
    X(JFQQ, Str, Text, Text, Main, Set, NoGrid, {})             \
    X(JFQZ, Str, Text, Text, Main, Set, NoGrid, {})             \
    X(SBKCYF, Str, Text, Text, Main, Set, NoGrid, {})           \
    X(BQKCJE, Curr, Money, Amount2, Main, Set, NoGrid, {})      \
    X(SJXGSJ, Str, Text, Text, Main, Set, NoGrid, {})           \
    X(BDZT, Str, Text, Text, Main, Set, NoGrid, {})             \
    X(DKZT, Str, Text, None, None, Set, NoGrid, {})             \
    X(DKZTCaption, Str, None, None, None, Calc, NoGrid, {})     \
    X(YDPJBF, Curr, Money, Amount2, Main, Set, NoGrid, {})      \
    X(GH, Str, Text, None, None, Set, NoGrid, {})

// The listing's condition (TUlv_YKYJ_ZBXSYYLBXQueryCondition): parts to look for, the exact
// deduction state.
#define ULV_ZBXSYYLBX_CONDITION_FIELDS(X)                       \
    X(XM, Str, Text, None, None, Set, NoGrid, {})               \
    X(SYYLZHBH, Str, Text, None, None, Set, NoGrid, {})         \
    X(BSJYM, Str, Text, None, None, Set, NoGrid, {})            \
    X(DKZT, Str, Text, None, None, Set, NoGrid, {})
// clang-format on
