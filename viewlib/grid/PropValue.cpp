/*
 * Moves values between the properties of business rows and QVariant, and builds the readers that
 * turn a row's property into a number for a sum. TPropValueObject goes through a class's property
 * table and converts by property kind, while TBusinessValueObject passes plain text both ways.
 * Reading turns a failure into Null, but writing lets conversion and range errors reach the
 * caller. Sum readers end in SumAddend, which falls back on the row's property text when the value
 * is Null.
 */
#include "viewlib/grid/PropValue.h"

#include <cmath>
#include <limits>
#include <typeinfo>

#include "rtl/Exceptions.h"
#include "viewlib/grid/Values.h"

namespace viewlib {

namespace {

// Gives nullptr for a null row and for one whose object is not a TBusinessObject; callers treat
// both as having no properties.
framework::TBusinessObject* ObjectOf(framework::IBusinessObject* row) {
    return row ? dynamic_cast<framework::TBusinessObject*>(row->GetObject()) : nullptr;
}

// Maps by the type held at the moment, since a variant property has no fixed one; whatever is not
// listed here, an empty variant included, becomes Null.
QVariant FromVariantKind(const framework::TPropValue& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return QVariant(qlonglong(*i));
    if (auto* d = std::get_if<double>(&v)) return QVariant(*d);
    if (auto* c = std::get_if<rtl::Currency>(&v)) return QVariant::fromValue(*c);
    if (auto* s = std::get_if<std::string>(&v)) return QVariant(QString::fromStdString(*s));
    return {};
}

// Null and blank text count as 0 and text must be a whole number: " 42 " gives 42, while "2.5"
// throws EConvertError. Other values go through double and are rounded half away from zero, so a
// numeric 2.5 gives 3.
int64_t ToInteger(const QVariant& value) {
    if (IsNull(value)) return 0;
    if (value.metaType().id() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok) throw rtl::EConvertError("'" + s.toStdString() + "' is not a valid integer value");
        return n;
    }
    if (value.metaType().id() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    const double d = VariantToDouble(value);
    // The limit lies just below 2^63 (about 9.223e18), so llround cannot overflow; NaN and
    // infinities are refused here too.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        throw rtl::ERangeError("the value is out of the integer range");
    return static_cast<int64_t>(std::llround(d));
}

// What a row adds to a sum: the value's number, a Null value's as the row's property text.
double SumAddend(framework::IBusinessObject* row, const std::string& name, QVariant value) {
    // Needs the row as well as the value, because a Null may only mean that the typed read gave
    // nothing while the row still has a text for the name.
    if (IsNull(value) && row) value = QString::fromStdString(row->GetPropTextByName(name));
    return VariantToDouble(value);
}

// The value of a resolved property of the object.
QVariant ValueOf(framework::TBusinessObject& obj, const framework::TPropInfo* info) {
    // Covers the getter as well as each std::get, which throws when the value held does not match
    // the declared kind; either way the caller gets Null.
    try {
        if (!info || !info->Get) return {};
        const framework::TPropValue v = info->Get(obj);
        switch (info->Kind) {
            case framework::pkInteger:
            case framework::pkInt64:
            case framework::pkEnumeration:
            case framework::pkSet:
                return QVariant(qlonglong(std::get<int64_t>(v)));
            case framework::pkString:
                return QVariant(QString::fromStdString(std::get<std::string>(v)));
            case framework::pkFloat:
            case framework::pkTime:
                return QVariant(std::get<double>(v));
            case framework::pkCurrency:
                return QVariant::fromValue(std::get<rtl::Currency>(v));
            case framework::pkDateTime:
                return QVariant(ToQDateTime(std::get<double>(v)));
            case framework::pkDate:
                // DateOf drops the time of day, so two moments of one day show and compare as the
                // same date.
                return QVariant(ToQDateTime(rtl::DateOf(std::get<double>(v))));
            case framework::pkClass:
                return QVariant(
                    qulonglong(reinterpret_cast<uintptr_t>(std::get<rtl::TObject*>(v))));
            case framework::pkInterface:
                return QVariant(qulonglong(
                    reinterpret_cast<uintptr_t>(std::get<rtl::Ref<rtl::IInterface>>(v).Get())));
            case framework::pkVariant:
                return FromVariantKind(v);
            default:
                return QVariant(QString::fromStdString(obj.PropValueText(*info)));
        }
    } catch (...) {
        return {};
    }
}

}  // namespace

TSumReader IPropValueObject::SumReader(std::string_view prop) {
    // Holds a copy of the name but only a pointer to this object, so the value object must outlive
    // the reader.
    return [this, name = std::string(prop)](framework::IBusinessObject* row) {
        return SumAddend(row, name, GetValue(row, name));
    };
}

std::vector<TSumReader> IPropValueObject::SumReaders(const std::vector<std::string>& props) {
    std::vector<TSumReader> readers;
    readers.reserve(props.size());
    for (const std::string& prop : props) readers.push_back(SumReader(prop));
    return readers;
}

QVariant TPropValueObject::GetValue(framework::IBusinessObject* row, std::string_view prop) {
    try {
        framework::TBusinessObject* obj = ObjectOf(row);
        if (!obj) return {};
        return ValueOf(*obj, obj->PropTable().Find(prop));
    } catch (...) {
        return {};
    }
}

TSumReader TPropValueObject::SumReader(std::string_view prop) {
    // A value object of its own that answers GetValue otherwise keeps reading through it.
    if (typeid(*this) != typeid(TPropValueObject)) return IPropValueObject::SumReader(prop);
    // The rows of a grid are mostly of one class: its property is looked up once.
    struct TResolved {
        const framework::TPropTable* Table = nullptr;
        const framework::TPropInfo* Info = nullptr;
    };
    // The lambda is mutable because it keeps the last table and property between calls. It does
    // not capture the value object, and each copy of the reader carries its own cache.
    return [name = std::string(prop),
            last = TResolved()](framework::IBusinessObject* row) mutable -> double {
        QVariant value;
        try {
            if (framework::TBusinessObject* obj = ObjectOf(row)) {
                const framework::TPropTable& table = obj->PropTable();
                // Tables are told apart by address, so a lookup happens only when the class
                // changes: rows of classes A, A, B, A cost three. A property that was not found is
                // remembered as nullptr and reads as Null.
                if (&table != last.Table) last = {&table, table.Find(name)};
                value = ValueOf(*obj, last.Info);
            }
        } catch (...) {
            value = QVariant();
        }
        // Outside the try on purpose: a failed read becomes Null and falls back on the text, but a
        // text that is no number must throw, so that the summing code can leave the row out.
        return SumAddend(row, name, value);
    };
}

void TPropValueObject::SetValue(framework::IBusinessObject* row, std::string_view prop,
                                const QVariant& value) {
    framework::TBusinessObject* obj = ObjectOf(row);
    if (!obj) return;
    const framework::TPropInfo* info = obj->PropTable().Find(prop);
    if (!info || !info->Set) return;
    switch (info->Kind) {
        case framework::pkInteger:
        case framework::pkInt64:
        case framework::pkEnumeration: {
            const int64_t n = ToInteger(value);
            // Only pkInteger and pkEnumeration are held to the property's own bounds; with a
            // MinValue of 0 and a MaxValue of 255, 256 throws before the setter runs and the
            // object keeps its old value.
            if (info->Kind != framework::pkInt64 && (n < info->MinValue || n > info->MaxValue))
                throw rtl::ERangeError(std::string(info->Name) + ": " + std::to_string(n) +
                                       " is out of range");
            info->Set(*obj, n);
            return;
        }
        case framework::pkSet:
            info->Set(*obj, ToInteger(value));
            return;
        case framework::pkString:
            info->Set(*obj, value.toString().toStdString());
            return;
        case framework::pkFloat:
        case framework::pkTime:
        case framework::pkDate:
        case framework::pkDateTime: {
            const double d = VariantToDouble(value);
            // A date property never stores a time of day: 45000.75 is written as 45000, the same
            // cut ValueOf makes when reading.
            info->Set(*obj, info->Kind == framework::pkDate ? rtl::DateOf(d) : d);
            return;
        }
        case framework::pkCurrency: {
            // Through text, so that an amount keeps its exact decimals.
            rtl::Currency c;
            if (IsCurrency(value))
                c = value.value<rtl::Currency>();
            else if (IsNull(value))
                c = rtl::Currency();
            else if (value.metaType().id() == QMetaType::QString)
                c = rtl::Currency::Parse(value.toString().toStdString());
            else
                c = rtl::Currency::FromDouble(VariantToDouble(value));
            info->Set(*obj, c);
            return;
        }
        case framework::pkVariant: {
            // The order decides the type stored: Null empties the variant, text stays text even if
            // it looks like a number, and a date is kept as its double. What remains, such as a
            // Boolean, is stored as an integer.
            if (IsNull(value)) {
                info->Set(*obj, std::monostate{});
            } else if (value.metaType().id() == QMetaType::QString) {
                info->Set(*obj, value.toString().toStdString());
            } else if (IsCurrency(value)) {
                info->Set(*obj, value.value<rtl::Currency>());
            } else if (value.metaType().id() == QMetaType::Double || IsDate(value)) {
                info->Set(*obj, VariantToDouble(value));
            } else {
                info->Set(*obj, ToInteger(value));
            }
            return;
        }
        default:
            // Object and interface references are never made from numbers.
            return;
    }
}

QVariant TBusinessValueObject::GetValue(framework::IBusinessObject* row, std::string_view prop) {
    // A null row gives Null, whereas an empty property text comes back as a non-null empty string.
    if (!row) return {};
    return QString::fromStdString(row->GetPropTextByName(prop));
}

void TBusinessValueObject::SetValue(framework::IBusinessObject* row, std::string_view prop,
                                    const QVariant& value) {
    if (row) row->SetPropTextByName(prop, value.toString().toStdString());
}

}  // namespace viewlib
