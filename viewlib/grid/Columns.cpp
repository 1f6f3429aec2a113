/*
 * Keeps a grid's column descriptions and turns footer summaries into text. FormatValue takes the
 * footer's own display format or, when that is empty, DefaultFormat, whose number formats mostly
 * carry a second part after a semicolon for negative values. Dates, unless counted, bypass the
 * number formatter and get the format as a literal prefix.
 */
#include "viewlib/grid/Columns.h"

#include <QLocale>

#include "viewlib/grid/Values.h"

namespace viewlib {

QFont& TVSTColumn::GetFont() {
    // Merely asking for the font makes HasFont() true from then on.
    if (!FFont) FFont.emplace();
    return *FFont;
}

TVSTColumn* TVSTColumns::Add() {
    // Each column is its own heap object, so pointers handed out survive the vector's growth,
    // until Clear().
    FItems.push_back(std::make_unique<TVSTColumn>());
    return FItems.back().get();
}

int TVSTColumns::IndexOfFieldName(const QString& fieldName) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->PropName == fieldName) return static_cast<int>(i);
    return -1;
}

TVSTColumn* TVSTColumns::GetColumn(int index) const {
    return index >= 0 && index < Count() ? FItems[index].get() : nullptr;
}

std::vector<TVSTFooterColumn*> TVSTColumns::FooterColumns() const {
    std::vector<TVSTFooterColumn*> out;
    out.reserve(FItems.size());
    for (const auto& c : FItems) out.push_back(c->GetFooterColumn());
    return out;
}

namespace {

// The amount pattern of the locale: digits with the currency's decimals, and its symbol.
QString CurrencyFormatPattern() {
    const QLocale loc;
    QString digits = QStringLiteral(",0.") + QString(2, u'0');
    QString symbol = loc.currencySymbol(QLocale::CurrencySymbol);
    // Commas and dots in the symbol are quoted to keep them literal in the pattern: "kr." becomes
    // "kr'.'".
    QString quoted;
    for (QChar c : symbol)
        quoted += (c == u',' || c == u'.') ? QStringLiteral("'") + c + u'\'' : QString(c);
    if (quoted.isEmpty()) return digits;
    // A formatted sample shows the symbol's side and whether a plain or no-break space is used:
    // "$1.00" leads to "$,0.00", "1,00 €" to ",0.00 €".
    const QString sample = loc.toCurrencyString(1.0);
    const bool symbolFirst = sample.startsWith(symbol);
    const bool blank = sample.contains(u' ') || sample.contains(QChar(0xA0));
    if (symbolFirst) return quoted + (blank ? QStringLiteral(" ") : QString()) + digits;
    return digits + (blank ? QStringLiteral(" ") : QString()) + quoted;
}

}  // namespace

QString TVSTFooterColumn::DefaultFormat(const QVariant& value) const {
    if (FSummaryType == stNone) return {};
    const bool currency = IsCurrency(value), date = IsDate(value);
    QString tmpl;
    switch (FSummaryType) {
        case stSum:
            tmpl = currency ? "%s;-%s" : date ? "" : "0.00;-0.00";
            break;
        case stMin:
            tmpl = currency ? "MIN=%s;MIN=-%s" : date ? "MIN=" : "MIN=0.00;MIN=-0.00";
            break;
        case stMax:
            tmpl = currency ? "MAX=%s;MAX=-%s" : date ? "MAX=" : "MAX=0.00;MAX=-0.00";
            break;
        case stCount:
            return QStringLiteral("0");
        case stAvg:
            tmpl = currency ? "AVG=%s;AVG=-%s" : date ? "AVG=" : "AVG=0.00;AVG=-0.00";
            break;
        default:
            return {};
    }
    // Fills both halves: with "$,0.00", stMin yields "MIN=$,0.00;MIN=-$,0.00".
    if (currency) tmpl.replace(QStringLiteral("%s"), CurrencyFormatPattern());
    return tmpl;
}

QString TVSTFooterColumn::FormatValue(const QVariant& value) const {
    if (IsNull(value)) return {};
    if (FSummaryType == stNone) return VariantText(value);
    const QString format = FDisplayFormat.isEmpty() ? DefaultFormat(value) : FDisplayFormat;
    // A count of dates is itself a number, so it takes the numeric path.
    if (IsDate(value) && FSummaryType != stCount) {
        const QDateTime dt = value.toDateTime();
        const QLocale loc;
        // Midnight prints the date alone, and 1899-12-30, day zero of OLE dates, the time alone;
        // midnight is tested first, so day zero at 00:00 prints as a date.
        QString text;
        if (dt.time() == QTime(0, 0))
            text = loc.toString(dt.date(), QLocale::ShortFormat);
        else if (dt.date() == QDate(1899, 12, 30))
            text = loc.toString(dt.time(), QLocale::ShortFormat);
        else
            text = loc.toString(dt, QLocale::ShortFormat);
        return format + text;
    }
    return FormatFloat(format, VariantToDouble(value));
}

}  // namespace viewlib
