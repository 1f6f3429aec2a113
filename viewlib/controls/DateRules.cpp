/*
 * Turns typed text into calendar dates and dates into display text. NormalizeDateText runs the
 * chain: GetIsoText cuts the text down to digits and dashes and fills in the parts the mode leaves
 * out, ParseIsoDate checks the result, and FormatDate writes it back. The functions hold no state,
 * and a bad text shows up as an invalid QDate.
 */
#include "viewlib/controls/DateRules.h"

#include <QStringList>

namespace viewlib {

// A dash is added only after a digit, so runs of other characters count once. Once the limit is
// used up, further characters vanish and their digits run together: "2018-10-01" with one
// separator gives "2018-1001", which ParseIsoDate then refuses for its four-digit month.
QString ExtractDateDigits(const QString& text, int maxSeparators) {
    QString out;
    int seps = 0;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            out += c;
        } else if (!out.isEmpty() && seps < maxSeparators && !out.endsWith(QLatin1Char('-'))) {
            out += QLatin1Char('-');
            ++seps;
        }
    }
    return out;
}

QString GetIsoText(const QString& text, TCalendarMode mode) {
    if (text.trimmed().isEmpty()) return {};
    switch (mode) {
        case TCalendarMode::cmMonths:
            return ExtractDateDigits(text, 1) + QStringLiteral("-01");
        case TCalendarMode::cmYears:
            return ExtractDateDigits(text, 0) + QStringLiteral("-01-01");
        default:
            return ExtractDateDigits(text, 2);
    }
}

QDate ParseIsoDate(const QString& iso) {
    const QStringList parts = iso.split(QLatin1Char('-'));
    if (parts.size() != 3) return {};
    if (parts[0].size() != 4 || parts[1].isEmpty() || parts[1].size() > 2 || parts[2].isEmpty() ||
        parts[2].size() > 2)
        return {};
    bool ok1 = false, ok2 = false, ok3 = false;
    const int y = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2), d = parts[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || y < 1) return {};
    // QDate refuses 30 February and the like.
    return QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
}

QString DateFmtForMode(TCalendarMode mode) {
    switch (mode) {
        case TCalendarMode::cmMonths:
            return QStringLiteral("yyyy.m");
        case TCalendarMode::cmYears:
            return QStringLiteral("yyyy");
        default:
            return QStringLiteral("yyyy.m.d");
    }
}

QString FormatDate(const QDate& date, const QString& dateFmt) {
    if (!date.isValid()) return {};
    QString qtFmt = dateFmt;
    // Qt writes months with M; the views' formats use m as dates have no minutes.
    qtFmt.replace(QLatin1Char('m'), QLatin1Char('M'));
    return date.toString(qtFmt);
}

TNormalizedDate NormalizeDateText(const QString& text, TCalendarMode mode, const QString& dateFmt) {
    TNormalizedDate r;
    const QString iso = GetIsoText(text, mode);
    // Handled before parsing, because the null date of an empty text would otherwise set Ok to
    // false.
    if (text.trimmed().isEmpty()) {
        r.Ok = true;
        return r;
    }
    r.Date = ParseIsoDate(iso);
    r.Ok = r.Date.isValid();
    if (r.Ok) r.Text = FormatDate(r.Date, dateFmt);
    return r;
}

}  // namespace viewlib
