/*
 * Decides what a one-line box may hold and how its content is shown, working on plain strings.
 * AcceptsKey and Paste both build the text that would result and let AcceptsText judge it whole,
 * so one set of limits serves typing and pasting. ShapeText formats typed text exactly through
 * rtl::Currency and falls back to the double-based Shape when it cannot. AmountError is a
 * separate, stricter check that returns a message.
 */
#include "viewlib/controls/EditRules.h"

#include <algorithm>
#include <cmath>

namespace viewlib {

namespace {

const QChar YuanSign(0xFFE5);

}  // namespace

// The infinite bounds of the other styles let the range test in AcceptsText pass for any finite
// value.
double TEditRules::MinValue() const {
    if (Style == TInputStyle::ISPercent) return AllowNegative ? -100.0 : 0.0;
    return -HUGE_VAL;
}

double TEditRules::MaxValue() const { return Style == TInputStyle::ISPercent ? 100.0 : HUGE_VAL; }

bool TEditRules::AcceptsText(const QString& text) const {
    if (MaxLength > 0 && text.size() > MaxLength) return false;
    if (!Numeric()) return true;
    int start = 0;
    if (!text.isEmpty() && text[0] == QLatin1Char('-')) {
        // Refused here because the range test would miss it: a lone "-" reads as 0, which lies
        // within 0 to 100.
        if (!AllowNegative && Style == TInputStyle::ISPercent) return false;
        start = 1;
    }
    bool point = false;
    int decimals = 0;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (point) return false;
            point = true;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        } else if (point) {
            ++decimals;
        }
    }
    if (MaxDecimals() >= 0 && decimals > MaxDecimals()) return false;
    // Unfinished input such as "", "-" or "." reads as 0 and so stays inside the bounds, while
    // "100.5" in a percentage is refused.
    const double v = ValueOf(text);
    return v >= MinValue() && v <= MaxValue();
}

bool TEditRules::AcceptsKey(const QString& text, int selStart, int selLength, QChar ch) const {
    if (!Numeric()) {
        // Control characters pass before the length test, so they are taken even when the box is
        // full.
        if (ch.unicode() < 0x20) return true;
    } else {
        const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (!digit && ch != QLatin1Char('.') && ch != QLatin1Char('-')) return false;
        // A sign goes only in front.
        if (ch == QLatin1Char('-') && selStart != 0) return false;
    }
    QString next = text;
    // The selection is replaced before judging, so a full box still takes a key typed over
    // selected text.
    next.replace(selStart, selLength, ch);
    return AcceptsText(next);
}

namespace {

bool IsLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == '\r' || u == '\n' || u == '\v' || u == '\f' || u == 0x85 || u == 0x2028 ||
           u == 0x2029;
}

// The text without the line breaks at its ends.
QString WithoutEndBreaks(const QString& text) {
    // Both loops keep first <= last, so a text made only of line breaks comes out empty.
    qsizetype first = 0, last = text.size();
    while (first < last && IsLineBreak(text[first])) ++first;
    while (last > first && IsLineBreak(text[last - 1])) --last;
    return text.mid(first, last - first);
}

}  // namespace

bool TEditRules::MultiLine(const QString& text) {
    const QString inner = WithoutEndBreaks(text);
    return std::any_of(inner.begin(), inner.end(), IsLineBreak);
}

QString TEditRules::MultiLineRefusal() {
    return QStringLiteral("此处只能填写一行内容，不能粘贴多行文本。");
}

std::optional<QString> TEditRules::Paste(const QString& text, int selStart, int selLength,
                                         const QString& pasted) const {
    // Lines run together would pass for one value ("王强李四张三" as a name): refused.
    if (MultiLine(pasted)) return std::nullopt;
    QString clean = WithoutEndBreaks(pasted);
    // Both signs go in any numeric style. simplified() first turns tabs and other blanks into
    // spaces so that one remove catches them all: "￥1, 200" becomes "1200". Text boxes keep the
    // pasted line as it is.
    if (Numeric()) {
        clean.remove(QLatin1Char(','));
        clean.remove(YuanSign);
        clean.remove(QLatin1Char('%'));
        clean = clean.simplified().remove(QLatin1Char(' '));
    }
    QString next = text;
    next.replace(selStart, selLength, clean);
    if (!AcceptsText(next)) return std::nullopt;
    return next;
}

double TEditRules::ValueOf(const QString& text) const {
    QString t = text.trimmed();
    if (Style == TInputStyle::IsCurrency && t.startsWith(YuanSign)) t.remove(0, 1);
    if (Style == TInputStyle::ISPercent && t.endsWith(QLatin1Char('%'))) t.chop(1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

std::optional<rtl::Currency> TEditRules::CurrencyOf(const QString& text) {
    // Must be a named variable: the string_view below points into its buffer during the call.
    const QByteArray utf8 = text.toUtf8();
    return rtl::Currency::TryParse(std::string_view(utf8.constData(), utf8.size()));
}

// Rounds to DecimalLength, with a negative length counted as 0. ShapeText avoids this path for
// readable numbers of up to four decimals, where rounding would alter what was typed.
QString TEditRules::Shape(double value, bool focused) const {
    const QString fixed = QString::number(value, 'f', DecimalLength < 0 ? 0 : DecimalLength);
    if (focused) return fixed;
    switch (Style) {
        case TInputStyle::ISPercent:
            return fixed + QLatin1Char('%');
        case TInputStyle::IsCurrency:
            return YuanSign + fixed;
        default:
            return fixed;
    }
}

namespace {

// The typed number without the style's decoration and blanks.
QString Bare(QString t) {
    t = t.trimmed();
    t.remove(YuanSign);
    t.remove(QLatin1Char('%'));
    t.remove(QLatin1Char(','));
    return t;
}

// At least one digit is required, so "", "-" and "." fail while "5." and ".5" pass. The 0x80 test
// keeps out the digits of other scripts, which isDigit also accepts.
bool IsPlainNumber(const QString& t) {
    int i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('.')) {
            if (point) return false;
            point = true;
        } else if (t[i].isDigit() && t[i].unicode() < 0x80) {
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

}  // namespace

QString TEditRules::ShapeText(const QString& text, bool focused) const {
    if (!Numeric()) return text;
    const QString bare = Bare(text);
    const int decimals = DecimalLength < 0 ? 0 : DecimalLength;
    // Unreadable text ends up here as the value 0, for example "0.00" with two decimals.
    if (!IsPlainNumber(bare) || decimals > 4) return Shape(ValueOf(bare), focused);
    QString fixed;
    const QByteArray utf8 = bare.toUtf8();
    const auto money = rtl::Currency::TryParse(std::string_view(utf8.constData(), utf8.size()));
    // Trunc tells whether the shown decimals lose anything. With two decimals "12.3" equals its
    // truncation and becomes "12.30", while "12.345" differs from 12.34 and falls to the next
    // branch.
    if (money && (decimals >= 4 || money->Trunc(decimals) == *money)) {
        fixed = QString::fromStdString(money->ToString(decimals));
    } else if (money) {
        // More decimals than the field shows: kept as typed, for the check to refuse, never
        // rounded away (typing 15000 after "0.00" must not end as 0.00).
        fixed = bare;
    } else {
        // Beyond the money range: the digits as typed, the decimals padded.
        fixed = bare;
        // Counts the decimals already typed so that only the missing zeros are added. With two
        // decimals, a text ending in ".5" has one and gets one more zero; a whole number first
        // gets its point.
        const qsizetype point = fixed.indexOf(QLatin1Char('.'));
        const qsizetype have = point < 0 ? 0 : fixed.size() - point - 1;
        if (point < 0 && decimals > 0) fixed += QLatin1Char('.');
        if (have < decimals) fixed += QString(decimals - have, QLatin1Char('0'));
    }
    if (focused) return fixed;
    switch (Style) {
        case TInputStyle::ISPercent:
            return fixed + QLatin1Char('%');
        case TInputStyle::IsCurrency:
            return YuanSign + fixed;
        default:
            return fixed;
    }
}

bool TEditRules::IsNumberText(const QString& text) { return IsPlainNumber(Bare(text)); }

// The checks run from general to specific and the first failure gives the message: unreadable or
// out of range, then negative, then too many decimals.
QString TEditRules::AmountError(const QString& caption, const QString& text, bool mayBeNegative,
                                int decimals) {
    // A caption may carry the mark of a required field.
    QString label = caption;
    if (label.startsWith(QLatin1Char('*'))) label.remove(0, 1);
    const QString bare = Bare(text);
    if (bare.isEmpty()) return {};
    const QByteArray utf8 = bare.toUtf8();
    const auto money = rtl::Currency::TryParse(std::string_view(utf8.constData(), utf8.size()));
    if (!money) {
        // Tells the two reasons for a failed parse apart: a well-formed number must be too large,
        // anything else is no amount.
        if (IsPlainNumber(bare))
            return QStringLiteral("项目[%1]数据超过了最大范围，请检查！").arg(label);
        return QStringLiteral("项目[%1]不是正确的金额！").arg(label);
    }
    if (!mayBeNegative && *money < rtl::Currency())
        return QStringLiteral("项目[%1]不能小于零！").arg(label);
    // With two decimals "1.500" passes because truncating changes nothing, while "0.0015" becomes
    // 0 and is refused. The default of -1 skips the test.
    if (decimals >= 0 && decimals < 4 && money->Trunc(decimals) != *money)
        return QStringLiteral("项目[%1]不是正确的金额！").arg(label);
    return {};
}

}  // namespace viewlib
