#pragma once

#include <QDate>
#include <QString>

// Dates typed into the date edit, apart from any widget: what is left of a typed text, whether
// it is a date and how it shows.
namespace viewlib {

enum class TCalendarMode { cmDays, cmMonths, cmYears };

// The digits of `text` with "-" for every other character, at most `maxSeparators` of them and
// never in front: "2018年10月1日" gives "2018-10-1" with two.
QString ExtractDateDigits(const QString& text, int maxSeparators);
// The text reduced for the mode: days keep two separators, months one and get "-01", years none
// and get "-01-01". Empty for an empty text.
QString GetIsoText(const QString& text, TCalendarMode mode);
// "yyyy-m-d" with one to two digit month and day; invalid (null) unless it is a real date.
QDate ParseIsoDate(const QString& iso);
// The display format for a mode: "yyyy.m.d", "yyyy.m" or "yyyy".
QString DateFmtForMode(TCalendarMode mode);
// `date` in a display format of the letters y, m and d (m and d without a leading zero,
// mm and dd with one).
QString FormatDate(const QDate& date, const QString& dateFmt);

struct TNormalizedDate {
    bool Ok = false;
    QDate Date;    // null for an empty text
    QString Text;  // the text in the display format (empty for an empty text)
};
// A typed text reduced and read as a date of the mode; Ok false when it is no date.
TNormalizedDate NormalizeDateText(const QString& text, TCalendarMode mode, const QString& dateFmt);

}  // namespace viewlib
