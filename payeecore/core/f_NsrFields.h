#pragma once

// The fields of the person record (TNsrItem), one row each, in the order of its property table.
// Members, getter and setter overrides, the property table, the select lists, the loader's
// readers and the insert and update binding all come from here (framework/FieldTable.h explains
// the columns). The schema script of the person tables and the person column file name the same
// fields; a test holds the three together.
//
// Column, how the field is stored (f_NsrColumns.h):
//   Key          the person's key NSRID, in every person table.
//   Text, Int, Bool
//   Date         a "yyyy-mm-dd" text.
//   Amount2/4    an amount rounded to 2 / 4 decimals when written.
//   Code         a text kept as an integer; a text that is no number is refused.
//   Number       a text kept as an integer, 0 when it is no number.
//   Stamp        a text written as the time of the write.
//   One          an integer written as 1 whatever the record holds.
//   UpdateText   a text written by an update only.
//   PhoneMask, AddressMask, BankMask, DateMask, EndDateMask
//                a text or date that holds its hidden-value marker is not stored: an insert
//                writes an empty text, an update leaves the stored value.
//   AddressPart, AddressKey
//                the parts of an address, hidden together when the AddressKey that ends their
//                run holds the address marker.
//   RowKey       a text that is part of the row's key beside the person's.
//   None         not stored.
// Table: Main (NSRJCXXZB), Attached (NSRJCXXFB, read and written for persons from abroad only),
// Change (NSRJCXXBDB, the change rows below), None.
// Access, beside framework/FieldTable.h's: Cells, a text that holds a row's cell list, which the
// record keeps packed (f_NsrImportText.h) and gives out as its JSON text.

// clang-format off
#define ULV_PERSON_FIELDS(X)                                                                   \
    X(GH, Str, Text, Text, Main, Own, InGrid, {})                                              \
    X(XM, Str, Text, Text, Main, Own, InGrid, {})                                              \
    X(ZZLX, Str, Text, Code, Main, Trim, InGrid, {})                                           \
    X(ZZHM, Str, Text, Text, Main, Trim, InGrid, {})                                           \
    X(NSRID, Str, Text, Key, Main, Trim, NoGrid, {})                                           \
    X(GJ, Str, Text, Text, Main, Trim, InGrid, {})                                             \
    X(GRGBZE, Curr, Money, Amount2, Main, Set, InGrid, {})                                     \
    X(XB, Int, Int, Int, Main, Set, InGrid, -1)                                                \
    X(CSNY, Date, Date, DateMask, Main, Set, InGrid, rtl::MinDateTime)                         \
    X(LXDH, Str, Text, PhoneMask, Main, Trim, InGrid, {})                                      \
    X(DZYX, Str, Text, Text, Main, Trim, InGrid, {})                                           \
    X(LXDZ, Str, Text, AddressMask, Main, Trim, InGrid, {})                                    \
    X(GZDW, Str, Text, Text, Main, Trim, NoGrid, {})                                           \
    X(NSRSBH, Str, Text, Text, Main, Trim, InGrid, {})                                         \
    X(GXBZ, Int, Int, One, Main, Set, NoGrid, 1)                                               \
    X(XMZW, Str, Text, Text, Attached, Trim, InGrid, {})                                       \
    X(YJLJSJ, Date, Date, Date, Attached, Set, InGrid, rtl::MinDateTime)                       \
    X(YJLJDD, Str, Text, Text, Attached, Trim, NoGrid, {})                                     \
    X(NSRZT, Int, Int, None, None, Set, InGrid, 0)                                             \
    X(SFGY, Enum, Bool, None, None, Set, InGrid, true)                                         \
    X(SFGD, Enum, Bool, None, None, Set, InGrid, false)                                        \
    X(SFCJLSGL, Enum, Bool, None, None, Set, InGrid, false)                                    \
    X(SDYF, Str, Text, None, None, Trim, NoGrid, {})                                           \
    X(BDYF, Str, Text, None, None, Trim, NoGrid, {})                                           \
    X(NSRJCXXFBPropList, Str, None, None, None, Calc, NoGrid, {})                              \
    X(UniqueID, Str, None, None, None, Calc, NoGrid, {})                                       \
    X(Tag, Str, Text, None, None, Set, NoGrid, {})                                             \
    X(YHZH, Str, Text, BankMask, Main, Set, InGrid, {})                                        \
    X(LastError, Intf, None, None, None, Calc, NoGrid, {})                                     \
    X(SFJWRY, Enum, Bool, Bool, Main, Set, InGrid, false)                                      \
    X(WYSBH, Str, Text, UpdateText, Main, Set, NoGrid, {})                                     \
    X(NSRBZ, Str, Text, Text, Main, Set, InGrid, {})                                           \
    X(JNRZDWMC, Str, Text, Text, Attached, Set, NoGrid, {})                                    \
    X(JNRZKJYWRBM, Str, Text, Text, Attached, Set, NoGrid, {})                                 \
    X(JNRZDWDZ, Str, Text, Text, Attached, Set, NoGrid, {})                                    \
    X(JNRZYZBM, Str, Text, Text, Attached, Set, NoGrid, {})                                    \
    X(JNSPDWMC, Str, Text, Text, Attached, Set, NoGrid, {})                                    \
    X(JNSPKJYWRBM, Str, Text, Text, Attached, Set, NoGrid, {})                                 \
    X(JNSPDWDZ, Str, Text, Text, Attached, Set, NoGrid, {})                                    \
    X(JNSPYZBM, Str, Text, Text, Attached, Set, NoGrid, {})                                    \
    X(JWPQDWMC, Str, Text, Text, Attached, Set, NoGrid, {})                                    \
    X(JWPQDWDZ, Str, Text, Text, Attached, Set, NoGrid, {})                                    \
    X(JWZFFMC, Str, Text, Text, Attached, Set, NoGrid, {})                                     \
    X(JWZFFDZ, Str, Text, Text, Attached, Set, NoGrid, {})                                     \
    X(JWZFFYZBM, Str, Text, Text, Attached, Set, NoGrid, {})                                   \
    X(YZBM, Str, Text, Text, Main, Set, NoGrid, {})                                            \
    X(SFBMD, Enum, Bool, Bool, Main, Set, NoGrid, false)                                       \
    X(XL, Str, Text, Text, Main, Set, InGrid, {})                                              \
    X(LXDZ_SHENG, Str, Text, AddressPart, Main, Set, InGrid, {})                               \
    X(LXDZ_SHI, Str, Text, AddressPart, Main, Set, InGrid, {})                                 \
    X(LXDZ_QX, Str, Text, AddressPart, Main, Set, InGrid, {})                                  \
    X(LXDZ_JD, Str, Text, AddressKey, Main, Set, InGrid, {})                                   \
    X(DZTXFS, Str, Text, Text, Main, Set, InGrid, "40")                                        \
    X(RZSGRQ, Date, Date, DateMask, Main, Set, InGrid, rtl::MinDateTime)                       \
    X(LZRQ, Date, Date, EndDateMask, Main, Set, InGrid, rtl::MinDateTime)                      \
    X(KHYH, Str, Text, BankMask, Main, Set, InGrid, {})                                        \
    X(ZZRDJXH, Str, Text, Text, Main, Set, NoGrid, {})                                         \
    X(RZZT, Int, Int, Int, Main, Set, InGrid, 0)                                               \
    X(SFCJ, Enum, Bool, Bool, Main, Set, InGrid, false)                                        \
    X(SFGL, Enum, Bool, Bool, Main, Set, InGrid, false)                                        \
    X(SFLS, Enum, Bool, Bool, Main, Set, InGrid, false)                                        \
    X(ZZRDZDAH, Str, Text, Text, Main, Set, NoGrid, {})                                        \
    X(SBZT, Int, Int, Int, Main, Set, InGrid, 0)                                               \
    X(CJZH, Str, Text, AddressMask, Main, Set, InGrid, {})                                     \
    X(LSZH, Str, Text, AddressMask, Main, Set, InGrid, {})                                     \
    X(HJSZD_SHENG, Str, Text, AddressPart, Main, Set, InGrid, {})                              \
    X(HJSZD_SHI, Str, Text, AddressPart, Main, Set, InGrid, {})                                \
    X(HJSZD_QX, Str, Text, AddressPart, Main, Set, InGrid, {})                                 \
    X(HJSZD_JD, Str, Text, AddressKey, Main, Set, InGrid, {})                                  \
    X(HJSZD_XXDZ, Str, Text, AddressMask, Main, Set, InGrid, {})                               \
    X(CSD, Str, Text, Text, Attached, Set, InGrid, {})                                         \
    X(SCRJSJ, Date, Date, Date, Attached, Set, InGrid, rtl::MinDateTime)                       \
    X(GXSJ, Str, Text, Stamp, Main, Set, InGrid, {})                                           \
    X(FKXX, Str, Text, Text, Main, Set, NoGrid, {})                                            \
    X(ErrorMsg, Str, Text, None, None, Set, NoGrid, {})                                        \
    X(ExcelContent, Str, Text, None, None, Cells, NoGrid, {})                                  \
    X(WJRLXDZ_SHENG, Str, Text, Text, Attached, Set, InGrid, {})                               \
    X(WJRLXDZ_SHI, Str, Text, Text, Attached, Set, InGrid, {})                                 \
    X(WJRLXDZ_QX, Str, Text, Text, Attached, Set, InGrid, {})                                  \
    X(WJRLXDZ_JD, Str, Text, Text, Attached, Set, InGrid, {})                                  \
    X(WJRLXDZ_XXDZ, Str, Text, Text, Attached, Set, InGrid, {})                                \
    X(QTZZLX, Str, Text, Text, Main, Set, InGrid, {})                                          \
    X(QTZZHM, Str, Text, Text, Main, Set, InGrid, {})                                          \
    X(GRTZBL, Curr, Money, Amount4, Main, Set, InGrid, {})                                     \
    X(ZW, Str, Text, Number, Main, Set, InGrid, {})                                            \
    X(NEWLXDZ_SHENG, Str, Text, AddressPart, Main, Set, InGrid, {})                            \
    X(NEWLXDZ_SHI, Str, Text, AddressPart, Main, Set, InGrid, {})                              \
    X(NEWLXDZ_QX, Str, Text, AddressPart, Main, Set, InGrid, {})                               \
    X(NEWLXDZ_JD, Str, Text, AddressKey, Main, Set, InGrid, {})                                \
    X(NEWLXDZ_XXDZ, Str, Text, AddressMask, Main, Set, InGrid, {})                             \
    X(XM_PY, Str, None, None, None, Calc, NoGrid, {})
// clang-format on

// The fields of a person's change row (TNsrBDItem), stored in the change-row table (Table
// Change, NSRJCXXBDB) under the person's key and SDYF (Column RowKey: written like a text and
// part of the row's key).
// clang-format off
#define ULV_PERSON_CHANGE_FIELDS(X)                                                            \
    X(NSRZT, Int, Int, Int, Change, Set, NoGrid, 0)                                            \
    X(SFGY, Enum, Bool, Bool, Change, Set, NoGrid, true)                                       \
    X(SFGD, Enum, Bool, Bool, Change, Set, NoGrid, false)                                      \
    X(SFCJLSGL, Enum, Bool, Bool, Change, Set, NoGrid, false)                                  \
    X(SDYF, Str, Text, RowKey, Change, Set, NoGrid, {})                                        \
    X(BDYF, Str, Text, Text, Change, Set, NoGrid, OpenEndMonth)
// clang-format on
