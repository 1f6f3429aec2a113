#pragma once

// How checks name Qt's values when they fail: a date as its text instead of its bytes. Every
// Qt test unit reads this through the tests' shared precompiled Qt header, so that all units of
// a program print a date alike.
#include <QDate>
#include <ostream>

inline void PrintTo(const QDate& date, std::ostream* out) {
    *out << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : "(invalid date)");
}
