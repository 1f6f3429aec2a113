#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dbgate/DBParam.h"
#include "dbgate/IDBValue.h"
#include "payeecore/api/f_TaxNsrIntf.h"

// The stored side of the person field table (f_NsrFields.h): which fields the person tables
// hold, in which form, and how a loaded value reaches the record. Table and column names never
// come from outside text.
namespace payeecore {

// The person tables.
inline constexpr const char* NsrZBTable = "NSRJCXXZB";    // main rows, key KJYWRID + NSRID
inline constexpr const char* NsrFBTable = "NSRJCXXFB";    // attached rows of persons from abroad
inline constexpr const char* NsrBDBTable = "NSRJCXXBDB";  // change rows, key + SDYF
inline constexpr const char* ZZHMBHBTable = "ZZHMBHB";    // log of certificate changes

// The company's key column, first in every person table; the person's is the Key field.
inline constexpr const char* NsrAgentColumn = "KJYWRID";

enum class TNsrTable : uint8_t { None, Main, Attached, Change };

// How a field is stored; f_NsrFields.h describes each form.
enum class TNsrStore : uint8_t {
    None,
    Key,
    Text,
    Int,
    Bool,
    Date,
    Amount2,
    Amount4,
    Code,
    Number,
    Stamp,
    One,
    UpdateText,
    PhoneMask,
    AddressMask,
    BankMask,
    DateMask,
    EndDateMask,
    AddressPart,
    AddressKey,
    RowKey,
};

// One stored field of a record of interface I.
template <class I>
struct TStoredColumn {
    const char* Name;
    TNsrTable Table;
    TNsrStore Store;
    // The field's value in its stored form (for the masks: before the marker is judged).
    // Throws rtl::EConvertError for a Code that is no number.
    dbgate::DBParam (*Value)(I&);
    // Sets the field from a loaded value.
    void (*Read)(I&, dbgate::IDBValue&);
};
using TNsrColumn = TStoredColumn<INsrItem>;
using TNsrBDColumn = TStoredColumn<INsrBDItem>;

// A column of a person table that holds no field.
struct TNsrFixedColumn {
    const char* Name;
    TNsrTable Table;
    enum TValue : uint8_t { Zero, Today } Value;
};

// The stored fields, in field-table order: of the person, of a change row.
std::span<const TNsrColumn> NsrColumns();
std::span<const TNsrBDColumn> NsrBDColumns();
// The person's key column (NSRID), in every person table.
const char* NsrKeyColumn();

// A certificate-type code as the stored integer; a code that is not a number is refused.
// Throws rtl::EConvertError when the code is not a number.
int32_t NsrCodeValue(std::string_view code);
std::span<const TNsrFixedColumn> NsrFixedColumns();
const char* NsrTableName(TNsrTable table);

// The select list of the person loads: the person's key, then the main table's fields as
// "zb.<name>", with `attached` also the attached table's as "fb.<name>".
const std::string& NsrSelectList(bool attached);
// "<person key>, <change-row fields>", in field-table order.
const std::string& NsrBDSelectList();

}  // namespace payeecore
