#include "payeecore/core/f_NsrColumns.h"

#include <array>
#include <string_view>
#include <type_traits>

#include "framework/FieldTable.h"
#include "framework/f_Accessors.h"
#include "payeecore/core/f_NsrFields.h"
#include "rtl/DateTime.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace payeecore {

namespace {

using dbgate::DBParam;
using S = TNsrStore;

// A stored date text; the empty date when it is empty or does not parse.
rtl::TDateTime DateOfText(const std::string& text) {
    if (text.empty()) return rtl::MinDateTime;
    return rtl::TryParseTolerantDateTime(text).value_or(rtl::MinDateTime);
}

rtl::Currency Rounded(rtl::Currency value, int32_t digits) {
    return framework::GetBaseFuncs()->RoundCurrency(digits, value);
}

// The stored form of a field's value.
template <TNsrStore Form, class T>
DBParam Stored(const T& value) {
    if constexpr (Form == S::Date || Form == S::DateMask || Form == S::EndDateMask) {
        return rtl::FormatDateTime("yyyy-mm-dd", value);
    } else if constexpr (Form == S::Amount2) {
        return Rounded(value, 2);
    } else if constexpr (Form == S::Amount4) {
        return Rounded(value, 4);
    } else if constexpr (Form == S::Code) {
        return NsrCodeValue(value);
    } else if constexpr (Form == S::Number) {
        return rtl::StrToIntDef(rtl::Trim(value), 0);
    } else {
        return value;
    }
}

// A loaded value as the setter of a field of `Form` takes it. Texts are handed over as views of
// the loaded row: the record copies them once.
template <TNsrStore Form, class CType>
auto Loaded(dbgate::IDBValue& v) {
    if constexpr (Form == S::Date || Form == S::DateMask || Form == S::EndDateMask) {
        return DateOfText(v.AsString());
    } else if constexpr (Form == S::Number) {
        return rtl::IntToStr(v.AsInteger());
    } else if constexpr (std::is_same_v<CType, framework::field::Money>) {
        return v.AsCurrency();
    } else if constexpr (std::is_same_v<CType, framework::field::Bool>) {
        return v.AsBoolean();
    } else if constexpr (std::is_same_v<CType, framework::field::Int>) {
        return v.AsInteger();
    } else {
        return v.AsText();
    }
}

#define ULV_STORED_COLUMN(I, Name, CType, Column, Table)                                       \
    TStoredColumn<I>{#Name, TNsrTable::Table, S::Column,                                        \
                     [](I& p) { return Stored<S::Column>(p.Get##Name()); },                    \
                     [](I& p, dbgate::IDBValue& v) {                                            \
                         p.Set##Name(Loaded<S::Column, framework::field::CType>(v));            \
                     }},
#define ULV_NSR_COLUMN(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    ULV_NSR_COLUMN_##Table(INsrItem, Name, CType, Column, Table)
#define ULV_NSRBD_COLUMN(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    ULV_NSR_COLUMN_##Table(INsrBDItem, Name, CType, Column, Table)
#define ULV_NSR_COLUMN_None(...)
#define ULV_NSR_COLUMN_Main ULV_STORED_COLUMN
#define ULV_NSR_COLUMN_Attached ULV_STORED_COLUMN
#define ULV_NSR_COLUMN_Change ULV_STORED_COLUMN

const TNsrColumn Columns[] = {ULV_PERSON_FIELDS(ULV_NSR_COLUMN)};
const TNsrBDColumn BDColumns[] = {ULV_PERSON_CHANGE_FIELDS(ULV_NSRBD_COLUMN)};

#undef ULV_NSR_COLUMN_Change
#undef ULV_NSR_COLUMN_Attached
#undef ULV_NSR_COLUMN_Main
#undef ULV_NSR_COLUMN_None
#undef ULV_NSRBD_COLUMN
#undef ULV_NSR_COLUMN
#undef ULV_STORED_COLUMN

const TNsrFixedColumn FixedColumns[] = {
    // Kept for the stored layout; nothing reads it.
    {"XDGJM", TNsrTable::Main, TNsrFixedColumn::Zero},
    // The day of the row's last write.
    {"GXSJ", TNsrTable::Attached, TNsrFixedColumn::Today},
    {"GXSJ", TNsrTable::Change, TNsrFixedColumn::Today},
};

// The person's key first, as every select of persons begins.
std::string SelectList(bool attached) {
    std::string list = std::string("zb.") + NsrKeyColumn();
    for (const auto& column : Columns) {
        if (column.Store == S::Key || (column.Table == TNsrTable::Attached && !attached)) continue;
        list += column.Table == TNsrTable::Main ? ", zb." : ", fb.";
        list += column.Name;
    }
    return list;
}

}  // namespace

std::span<const TNsrColumn> NsrColumns() { return Columns; }

std::span<const TNsrBDColumn> NsrBDColumns() { return BDColumns; }

std::span<const TNsrFixedColumn> NsrFixedColumns() { return FixedColumns; }

int32_t NsrCodeValue(std::string_view code) { return rtl::StrToInt(rtl::Trim(code)); }

const char* NsrKeyColumn() {
    static const char* const key = [] {
        for (const auto& column : Columns) {
            if (column.Store == S::Key) return column.Name;
        }
        return "";
    }();
    return key;
}

const char* NsrTableName(TNsrTable table) {
    switch (table) {
        case TNsrTable::Main:
            return NsrZBTable;
        case TNsrTable::Attached:
            return NsrFBTable;
        case TNsrTable::Change:
            return NsrBDBTable;
        case TNsrTable::None:
            break;
    }
    return "";
}

const std::string& NsrSelectList(bool attached) {
    static rtl::TPluginOwned<const std::string> own;
    static rtl::TPluginOwned<const std::string> all;
    return attached ? all.Get([] { return SelectList(true); })
                    : own.Get([] { return SelectList(false); });
}

const std::string& NsrBDSelectList() {
    static rtl::TPluginOwned<const std::string> list;
    return list.Get([] {
        std::string text = NsrKeyColumn();
        for (const auto& column : BDColumns) text += std::string(", ") + column.Name;
        return text;
    });
}

}  // namespace payeecore
