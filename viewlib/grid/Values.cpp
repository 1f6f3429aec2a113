/*
 * Converts cell values between QVariant, numbers, dates and text, orders them, and formats numbers
 * by pattern. Dates cross over as days counted from one UTC epoch, so a date can be compared or
 * computed as a plain double. VariantToDouble is the common ground for comparing values that are
 * not both text. FormatFloat picks one section of the pattern by the sign of the value, has Parse
 * break it into literals and digit counts, and has Digits write the number. Nothing here keeps
 * state between calls.
 */
#include "viewlib/grid/Values.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace viewlib {

namespace {
// Day 0 of TDateTime. Made at each use: a QDateTime is no plain value to keep at function scope.
QDateTime Epoch() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc()); }
}  // namespace

// Rounding to whole milliseconds comes before the cast, which would otherwise cut a product such
// as 999.9999 down to 999. The count is linear on both sides of day 0: 0.5 gives 1899-12-30 12:00
// and -1.25 gives 1899-12-28 18:00.
QDateTime ToQDateTime(rtl::TDateTime dt) {
    const double ms = std::round(dt * 86400000.0);
    return Epoch().addMSecs(static_cast<qint64>(ms));
}

// An invalid QDateTime comes out as 0, since msecsTo answers 0 for it.
rtl::TDateTime FromQDateTime(const QDateTime& dt) {
    return static_cast<double>(Epoch().msecsTo(dt.toTimeZone(QTimeZone::utc()))) / 86400000.0;
}

bool IsCurrency(const QVariant& v) { return v.metaType() == QMetaType::fromType<rtl::Currency>(); }
void RegisterSharedMetaTypes() {
    qRegisterMetaType<rtl::Currency>();
    qRegisterMetaType<Qt::CheckState>();
}
bool IsDate(const QVariant& v) { return v.metaType().id() == QMetaType::QDateTime; }
bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Numbers and texts answer false, even a 0. The zero date must match exactly, so 1899-12-30 06:00
// (0.25) is still a date. The half day added to MinDateTime absorbs small differences in the
// stored value.
bool IsNoDate(const QVariant& v) {
    if (IsNull(v)) return true;
    if (!IsDate(v)) return false;
    const rtl::TDateTime d = FromQDateTime(v.toDateTime());
    return d == 0 || d < rtl::MinDateTime + 0.5;
}

// Null and blank text count as 0, while other text must be a complete number in C notation: "1e3"
// gives 1000, "1,234" throws.
double VariantToDouble(const QVariant& v) {
    if (IsNull(v)) return 0;
    if (IsCurrency(v)) return v.value<rtl::Currency>().ToDouble();
    if (IsDate(v)) return FromQDateTime(v.toDateTime());
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            throw rtl::EConvertError("'" + s.toStdString() +
                                     "' is not a valid floating point value");
        return d;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) throw rtl::EConvertError("the value is not a number");
    return d;
}

QString VariantText(const QVariant& v) {
    if (IsNull(v)) return {};
    if (IsCurrency(v)) return QString::fromStdString(v.value<rtl::Currency>().ToString());
    if (IsDate(v)) {
        const QDateTime dt = v.toDateTime();
        // Midnight is taken to mean a date without a time, so 00:00 is never shown.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
    if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Nulls are equal to each other and sort before everything else. A text against a number is
// compared as a number, so a text that is none makes this throw.
int CompareVariants(const QVariant& a, const QVariant& b) {
    const bool na = IsNull(a), nb = IsNull(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    const bool textA = a.metaType().id() == QMetaType::QString;
    const bool textB = b.metaType().id() == QMetaType::QString;
    if (textA && textB) {
        const int c = a.toString().compare(b.toString());
        return (c > 0) - (c < 0);
    }
    const double x = VariantToDouble(a), y = VariantToDouble(b);
    return (x > y) - (x < y);
}

namespace {

struct Section {
    QString prefix, suffix;  // literal text before the first and after the last digit place
    int intZeros = 0;        // "0" places before the point
    // decZeros is the position of the last "0" after the point, not a count: "0.0#" gives 1 of 2
    // places, "0.#0" gives 2 of 2.
    int decZeros = 0, decPlaces = 0;
    bool thousands = false;
    bool hasDigits = false;
    QString literalOnly;  // the whole section when it has no digit places
};

// Splits a pattern at ";" outside quotes.
QStringList SplitSections(const QString& pattern) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        // Quotes stay in the pieces because Parse reads them again; a ";" between them does not
        // split.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Added even when empty, so the list has at least one entry and "0;" yields two.
    out << cur;
    return out;
}

// Reads one section character by character. Unquoted "0", "#", "," and the first "." steer the
// format; the rest is literal text. For "0.00%" the result is two decimal places and the suffix
// "%", and the value is not multiplied by 100.
Section Parse(const QString& s) {
    Section sec;
    QString literal;
    bool afterPoint = false, seenDigit = false;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? sec.suffix : sec.prefix) += c, literal += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (seenDigit && !sec.suffix.isEmpty()) {
                // Literal text between digit places is dropped, as numbers are written whole.
                sec.suffix.clear();
            }
            seenDigit = true;
            if (afterPoint) {
                ++sec.decPlaces;
                if (c == u'0') sec.decZeros = sec.decPlaces;
            } else if (c == u'0') {
                ++sec.intZeros;
            }
            continue;
        }
        if (c == u'.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (c == u',') {
            sec.thousands = true;
            continue;
        }
        (seenDigit ? sec.suffix : sec.prefix) += c;
        literal += c;
    }
    sec.hasDigits = seenDigit || afterPoint;
    if (!sec.hasDigits) sec.literalOnly = literal;
    return sec;
}

// Expects a value that is not negative, because a minus sign would be counted as a digit in
// padding and grouping. With "#,##0.0#", 1234.5 becomes "1234.50", loses its optional last zero
// and ends as "1,234.5".
QString Digits(const Section& sec, double v) {
    const QString fixed = QString::number(v, 'f', sec.decPlaces);
    QString intPart = fixed.section(u'.', 0, 0), decPart = fixed.section(u'.', 1, 1);
    while (decPart.size() > sec.decZeros && decPart.endsWith(u'0')) decPart.chop(1);
    if (intPart == u"0" && sec.intZeros == 0) intPart.clear();
    while (intPart.size() < sec.intZeros) intPart.prepend(u'0');
    if (sec.thousands) {
        // Going from right to left keeps the positions still to be visited valid after each
        // insert.
        for (int i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, u',');
    }
    QString out = intPart;
    if (!decPart.isEmpty()) out += u'.' + decPart;
    // With "#.#" a zero loses both its parts, so one "0" is put back.
    if (out.isEmpty()) out = QStringLiteral("0");
    return out;
}

}  // namespace

QString FormatFloat(const QString& pattern, double value) {
    if (pattern.isEmpty()) return QString::number(value, 'g', 15);
    const QStringList sections = SplitSections(pattern);
    int index = 0;
    double v = value;
    // The negative section gets the value without its sign and must show the sign itself: -2.5
    // with "0.00;(0.00)" gives "(2.50)". With a single section the minus is written after the
    // prefix.
    if (value < 0 && sections.size() > 1) {
        index = 1;
        v = -value;
    } else if (value == 0 && sections.size() > 2) {
        index = 2;
    }
    const Section sec = Parse(sections[index]);
    if (!sec.hasDigits) return sec.literalOnly;
    QString digits = Digits(sec, std::fabs(v));
    // Rounded to nothing: no minus sign in front of zero.
    const bool negative = v < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return sec.prefix + (negative ? QStringLiteral("-") : QString()) + digits + sec.suffix;
}

}  // namespace viewlib
