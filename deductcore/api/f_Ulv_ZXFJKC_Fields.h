#pragma once

#include "framework/FieldTable.h"

// The fields of the special additional deduction records, one row each (framework/FieldTable.h
// explains the columns). The interfaces declare their accessors from these tables in table order,
// the records generate members and properties from them and the store its columns.
//
// Column, how a field is stored (framework/f_FieldColumns.h): Key (part of the row's key),
//   Text, Int, Amount2 (rounded to 2 decimals when written), Stamp (a date and time),
//   Day (a date "yyyy-mm-dd"); None when not stored.
// Table: Main (the record's own table), None (a working or computed field).
// A date that is not set holds rtl::MinDateTime (0100-01-01), shown as an empty cell.

// The main record of one person, kind and year, in each kind's Ulv_ZXFJKC_<kind>ZB. ND is the
// year "YYYY", SDYF the income month of its last save, SBZT the report state (-1 unusable,
// 0 to be reported, 1 awaiting feedback, 2 reported, 3 report failed, 4 withdrawn), SFZDLL the
// browse-only flag, SFYPO whether a spouse is named.
// clang-format off
#define ULV_ZXFJKC_SBZB_FIELDS(X)                              \
    X(KJYWRID, Int, Int, Key, Main, Set, NoGrid, 0)            \
    X(NSRID, Str, Text, Key, Main, Set, NoGrid, {})            \
    X(ND, Str, Text, Key, Main, Set, InGrid, {})               \
    X(SDYF, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(GH, Str, Text, None, None, Calc, InGrid, {})             \
    X(XM, Str, Text, None, None, Calc, InGrid, {})             \
    X(ZZLX, Str, Text, None, None, Calc, InGrid, {})           \
    X(ZZHM, Str, Text, None, None, Calc, InGrid, {})           \
    X(SBZT, Int, Int, Int, Main, Set, NoGrid, 0)               \
    X(SBZTMC, Str, Text, None, None, Calc, InGrid, {})         \
    X(SFZDLL, Int, Int, Int, Main, Set, NoGrid, 0)             \
    X(FKXX, Str, Text, Text, Main, Set, InGrid, {})            \
    X(GXSJ, DateTime, Date, Stamp, Main, Set, InGrid, 0)       \
    X(POXM, Str, Text, Text, Main, Trim, NoGrid, {})           \
    X(POZZLX, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(POZZHM, Str, Text, Text, Main, Trim, NoGrid, {})         \
    X(SFYPO, Int, Int, Int, Main, Set, NoGrid, 0)

// The elderly-support record's own fields: only child ("10") or not ("20"), the share method and
// the monthly amount of the year.
#define ULV_ZXFJKC_SYLRZB_FIELDS(X)                            \
    X(DSZN, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(FTFS, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(BNDYKCJE, Curr, Money, Amount2, Main, Set, NoGrid, {})

// What every detail row holds: its record's keys, its number in the record (MXXH), validity,
// collection source ("0" taxpayer, "1" withholding agent), report state (2 reported), change
// kind (0 none, 1 modified, 2 deleted) and update time.
#define ULV_ZXFJKC_SBMXB_FIELDS(X)                             \
    X(KJYWRID, Int, Int, Key, Main, Set, NoGrid, 0)            \
    X(NSRID, Str, Text, Key, Main, Set, NoGrid, {})            \
    X(ND, Str, Text, Key, Main, Set, NoGrid, {})               \
    X(MXXH, Int, Int, Key, Main, Set, NoGrid, 0)               \
    X(KCYXQQ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)           \
    X(KCYXQZ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)           \
    X(CJLY, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(SBZT, Int, Int, Int, Main, Set, NoGrid, 0)               \
    X(SBZTMC, Str, Text, None, None, Calc, NoGrid, {})         \
    X(BGLX, Int, Int, Int, Main, Set, NoGrid, 0)               \
    X(GXSJ, DateTime, Date, Stamp, Main, Set, NoGrid, 0)

// Degree education: start of study, (expected) graduation, stage code.
#define ULV_ZXFJKC_XLJYMXB_FIELDS(X)                           \
    X(RXSJ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)             \
    X(BYSJ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)             \
    X(JYJD, Str, Text, Text, Main, Set, NoGrid, {})

// Vocational qualification: kind, issue date, certificate code, number and issuer.
#define ULV_ZXFJKC_FXLJYMXB_FIELDS(X)                          \
    X(JXJYLX, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(ZSQDSJ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)           \
    X(ZSMC, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(ZSBH, Str, Text, Text, Main, Trim, NoGrid, {})           \
    X(FZJG, Str, Text, Text, Main, Trim, NoGrid, {})

// A child: name, document, birth date, nationality, stage with its dates, end of education,
// country and school of study, share ratio (50 or 100), relationship to the person (子 or 女).
#define ULV_ZXFJKC_ZNJYMXB_FIELDS(X)                           \
    X(ZNXM, Str, Text, Text, Main, Trim, NoGrid, {})           \
    X(ZNZZLX, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(ZNZZHM, Str, Text, Text, Main, Trim, NoGrid, {})         \
    X(ZNCSNY, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)           \
    X(ZNGJDQ, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(SJYJD, Str, Text, Text, Main, Set, NoGrid, {})           \
    X(SJYRQQ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)           \
    X(SJYRQZ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)           \
    X(JYZZRQ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)           \
    X(JDGJDQ, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(JDXX, Str, Text, Text, Main, Trim, NoGrid, {})           \
    X(FPBL, Int, Int, Int, Main, Set, NoGrid, 0)               \
    X(GX, Str, Text, Text, Main, Set, NoGrid, {})

// The house of a housing loan: location, certificate, borrower (1 the taxpayer), whether each
// spouse deducts half for a home bought before marriage, and the share (50 or 100).
#define ULV_ZXFJKC_ZFDKZCMXB_FIELDS(X)                         \
    X(FWZLDZ_SHENG, Str, Text, Text, Main, Set, NoGrid, {})    \
    X(FWZLDZ_SHI, Str, Text, Text, Main, Set, NoGrid, {})      \
    X(FWZLDZ_QX, Str, Text, Text, Main, Set, NoGrid, {})       \
    X(FWZLDZ_JD, Str, Text, Text, Main, Set, NoGrid, {})       \
    X(FWZLDZ_XXDZ, Str, Text, Text, Main, Trim, NoGrid, {})    \
    X(FWZSLX, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(FWZSBH, Str, Text, Text, Main, Trim, NoGrid, {})         \
    X(JKR, Int, Int, Int, Main, Set, NoGrid, 0)                \
    X(HQST, Int, Int, Int, Main, Set, NoGrid, 0)               \
    X(KCBL, Int, Int, Int, Main, Set, NoGrid, 100)

// One loan of a house (DKLB 1 provident fund, 2 commercial), in Ulv_ZXFJKC_DKFSMXB; ZHHKYF is the
// last repayment month.
#define ULV_ZXFJKC_DKFSITEM_FIELDS(X)                          \
    X(KJYWRID, Int, Int, Key, Main, Set, NoGrid, 0)            \
    X(NSRID, Str, Text, Key, Main, Set, NoGrid, {})            \
    X(ND, Str, Text, Key, Main, Set, NoGrid, {})               \
    X(MXXH, Int, Int, Key, Main, Set, NoGrid, 0)               \
    X(DKLB, Int, Int, Key, Main, Set, NoGrid, 0)               \
    X(DKFS, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(JRJGMC, Str, Text, Text, Main, Trim, NoGrid, {})         \
    X(DKHTBH, Str, Text, Text, Main, Trim, NoGrid, {})         \
    X(SCHKRQ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)           \
    X(DKQX, Int, Int, Int, Main, Set, NoGrid, 0)               \
    X(ZHHKYF, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)           \
    X(KCYXQQ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)           \
    X(KCYXQZ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)

// A lease: work city, landlord, house, contract and lease dates, rent; the street of the house's
// location and its certificate's kind and number.
#define ULV_ZXFJKC_ZFZJZCMXB_FIELDS(X)                         \
    X(GZCS, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(CZFLX, Str, Text, Text, Main, Set, NoGrid, {})           \
    X(CZFMC, Str, Text, Text, Main, Trim, NoGrid, {})          \
    X(CZFZZLX, Str, Text, Text, Main, Set, NoGrid, {})         \
    X(CZFTYSHXYDM, Str, Text, Text, Main, Trim, NoGrid, {})    \
    X(FWZLDZ_SHENG, Str, Text, Text, Main, Set, NoGrid, {})    \
    X(FWZLDZ_SHI, Str, Text, Text, Main, Set, NoGrid, {})      \
    X(FWZLDZ_QX, Str, Text, Text, Main, Set, NoGrid, {})       \
    X(FWXXDZ, Str, Text, Text, Main, Trim, NoGrid, {})         \
    X(ZFZLHTBH, Str, Text, Text, Main, Trim, NoGrid, {})       \
    X(ZLRQQ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)            \
    X(ZLRQZ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)            \
    X(ZJJE, Curr, Money, Amount2, Main, Set, NoGrid, {})       \
    X(FWZLDZ_JD, Str, Text, Text, Main, Set, NoGrid, {})       \
    X(FWZSLX, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(ZSHM, Str, Text, Text, Main, Trim, NoGrid, {})

// A supported person: name, document, nationality, relationship, birth date.
#define ULV_ZXFJKC_SYLRMXB_FIELDS(X)                           \
    X(XM, Str, Text, Text, Main, Trim, NoGrid, {})             \
    X(ZZLX, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(ZZHM, Str, Text, Text, Main, Trim, NoGrid, {})           \
    X(GJDQ, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(YNSRGX, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(CSRQ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)

// A co-supporter of an elderly-support record, in Ulv_ZXFJKC_GTSYR: name, document,
// nationality, relationship ("7" for a resident identity card's holder) and birth date.
#define ULV_ZXFJKC_GTSYR_FIELDS(X)                             \
    X(KJYWRID, Int, Int, Key, Main, Set, NoGrid, 0)            \
    X(NSRID, Str, Text, Key, Main, Set, NoGrid, {})            \
    X(ND, Str, Text, Key, Main, Set, NoGrid, {})               \
    X(MXXH, Int, Int, Key, Main, Set, NoGrid, 0)               \
    X(XM, Str, Text, Text, Main, Trim, NoGrid, {})             \
    X(ZZLX, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(ZZHM, Str, Text, Text, Main, Trim, NoGrid, {})           \
    X(GJDQ, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(YNSRGX, Str, Text, Text, Main, Set, NoGrid, {})          \
    X(CSRQ, Date, Date, Day, Main, Set, NoGrid, rtl::MinDateTime)

// A patient of serious illness: relationship, name, document, nationality, the amount the person
// bore and the total medical expense.
#define ULV_ZXFJKC_DBYLMXB_FIELDS(X)                           \
    X(GX, Str, Text, Text, Main, Set, NoGrid, {})              \
    X(XM, Str, Text, Text, Main, Trim, NoGrid, {})             \
    X(ZZLX, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(ZZHM, Str, Text, Text, Main, Trim, NoGrid, {})           \
    X(GJDQ, Str, Text, Text, Main, Set, NoGrid, {})            \
    X(GRFDJE, Curr, Money, Amount2, Main, Set, NoGrid, {})     \
    X(YLZCZJE, Curr, Money, Amount2, Main, Set, NoGrid, {})

// The query condition's fields (not stored): work number, name, number and the report states
// 0 to 3 each on or off.
#define ULV_ZXFJKC_QUERY_FIELDS(X)                             \
    X(GH, Str, Text, None, None, Trim, NoGrid, {})             \
    X(XM, Str, Text, None, None, Trim, NoGrid, {})             \
    X(ZZHM, Str, Text, None, None, Trim, NoGrid, {})           \
    X(SBZT0, Enum, Bool, None, None, Set, NoGrid, true)        \
    X(SBZT1, Enum, Bool, None, None, Set, NoGrid, true)        \
    X(SBZT2, Enum, Bool, None, None, Set, NoGrid, true)        \
    X(SBZT3, Enum, Bool, None, None, Set, NoGrid, true)
// clang-format on

// A pure getter and setter of a field-table row (a getter only for Calc), for the interfaces.
#define ULV_ZXFJKC_PURE(Name, Kind, CType, Column, Table, Access, Grid, Default, ...) \
    ULV_ZXFJKC_PURE_##Access(Name, CType)
#define ULV_ZXFJKC_PURE_GET(Name, CType) virtual ULV_FIELD_GET(CType) Get##Name() = 0;
#define ULV_ZXFJKC_PURE_Set(Name, CType) \
    ULV_ZXFJKC_PURE_GET(Name, CType)     \
    virtual void Set##Name(ULV_FIELD_ARG(CType) value) = 0;
#define ULV_ZXFJKC_PURE_Trim ULV_ZXFJKC_PURE_Set
#define ULV_ZXFJKC_PURE_Own ULV_ZXFJKC_PURE_Set
#define ULV_ZXFJKC_PURE_Calc(Name, CType) ULV_ZXFJKC_PURE_GET(Name, CType)
