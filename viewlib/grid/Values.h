#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include "rtl/Currency.h"
#include "rtl/DateTime.h"

Q_DECLARE_METATYPE(rtl::Currency)

namespace viewlib {

// Cell values travel as QVariant: integers as qlonglong, floats as double, amounts as
// rtl::Currency, dates as QDateTime in UTC (no daylight shifts), texts as QString, Null as an
// invalid QVariant.
QDateTime ToQDateTime(rtl::TDateTime dt);
rtl::TDateTime FromQDateTime(const QDateTime& dt);

bool IsCurrency(const QVariant& v);
// Registers with Qt, from the calling module, the types that views look up in Qt's type table:
// the amounts above and the check state of item views' cells. Qt keeps a type's first
// registration for the rest of the process and points into the module that made it: made by a
// plug-in, it dangles once the plug-in unloads and the next lookup of the type crashes. A program
// that loads view plug-ins calls this before it loads the first.
void RegisterSharedMetaTypes();
bool IsDate(const QVariant& v);
bool IsNull(const QVariant& v);
// Whether a cell's value stands for no date: null, the zero date (1899-12-30), or the stored
// form of a date not set (rtl::MinDateTime, 0100-01-01) and anything before it.
bool IsNoDate(const QVariant& v);

// The value as a number: numbers, amounts, dates (days since 1899-12-30) and number texts.
// Throws rtl::EConvertError for a text that is not a number.
double VariantToDouble(const QVariant& v);
// The value as text: amounts and floats in their short form, dates as date/time texts.
QString VariantText(const QVariant& v);
// Orders two values: numbers by value, dates by time, texts by code points; -1, 0 or 1.
int CompareVariants(const QVariant& a, const QVariant& b);

// Formats a number with a pattern: "0" and "#" digit places, "," thousands, "." decimal point,
// ";" between positive and negative (and zero) sections, quoted texts and other characters as
// they stand. A pattern without digit places shows only its own characters.
QString FormatFloat(const QString& pattern, double value);

}  // namespace viewlib
