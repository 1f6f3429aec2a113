#pragma once

#include <optional>

#include <QChar>

#include "rtl/Currency.h"
#include <QString>

// The input rules of the one-line edits, apart from any widget: which keys and pasted texts a
// box takes, its number and the text it shows focused and not focused.
namespace viewlib {

enum class TInputStyle { ISText, ISPercent, ISNumber, IsCurrency };

struct TEditRules {
    TInputStyle Style = TInputStyle::ISText;
    // Decimals shown by the numeric styles; typing is not cut at this count.
    int DecimalLength = 0;
    // Whether the bound field may hold a negative amount. A number box takes a leading minus
    // sign either way (what was typed is checked as typed, see AmountError); a percentage
    // without it keeps its lower bound 0.
    bool AllowNegative = false;
    // Longest text in characters; 0 is no limit.
    int MaxLength = 0;

    bool Numeric() const { return Style != TInputStyle::ISText; }
    // Whether typing `ch` over the selection [selStart, selStart + selLength) of `text` is taken.
    bool AcceptsKey(const QString& text, int selStart, int selLength, QChar ch) const;
    // The text after pasting `pasted` over the selection, or nothing when the paste is refused
    // (the text stays as it was). Line breaks at the ends of the pasted text are dropped (a
    // copied cell ends with one); a text of several lines is refused (see MultiLine). Numeric
    // styles drop blanks, thousands separators and the style's own "￥" or "%" from the pasted
    // text first.
    std::optional<QString> Paste(const QString& text, int selStart, int selLength,
                                 const QString& pasted) const;
    // Whether a text holds a line break between two lines (CR, LF, VT, FF, NEL, U+2028,
    // U+2029): "王强\n李四" does, "王强\r\n" does not. A one-line box takes no such text.
    static bool MultiLine(const QString& text);
    // What the box says when it refuses a text of several lines.
    static QString MultiLineRefusal();
    // Whether `text` is a text the box may hold while typing ("" and a lone "-" included).
    bool AcceptsText(const QString& text) const;
    // The number of a numeric text without its decoration; 0 for empty or unreadable text.
    double ValueOf(const QString& text) const;
    // The text of `value` in the style's shape: plain fixed while focused, with "￥" before or
    // "%" after while not.
    QString Shape(double value, bool focused) const;
    // The shape of a typed text, exact: "5000" gives "5000.00", "-5000" "-5000.00"; more
    // decimals than shown (other than zeros) stay as typed ("12.345"), and a number beyond the
    // money range keeps its digits ("99999999999999999" gives "99999999999999999.00"): never a
    // rounded value.
    QString ShapeText(const QString& text, bool focused) const;
    // Why a typed amount cannot be taken, empty when it can: a negative number where the field
    // may not hold one ("项目[本期收入]不能小于零！"), or a number beyond the money range
    // ("项目[本期收入]数据超过了最大范围，请检查！"). Decoration as ShapeText; an empty text is 0.
    // A leading "*" (the mark of a required field) is no part of the label.
    // A plain number once the style's decoration and blanks are gone ("12.5", "-3", "￥1,200").
    static bool IsNumberText(const QString& text);
    // With `decimals` 0 or more, an amount with more decimal places than that (other than
    // trailing zeros) is refused too ("项目[本期收入]不是正确的金额！"): "0.0015000" is no
    // two-decimal amount and is never stored rounded.
    static QString AmountError(const QString& caption, const QString& text, bool mayBeNegative,
                               int decimals = -1);
    // Money keeps the four decimals of a stored amount; other styles any number of them.
    int MaxDecimals() const { return Style == TInputStyle::IsCurrency ? 4 : -1; }
    // The exact amount of a money text (decoration and thousands separators allowed); nothing
    // for a text that is no amount.
    static std::optional<rtl::Currency> CurrencyOf(const QString& text);
    // The bounds a percentage keeps (0 to 100, or -100 to 100 with AllowNegative).
    double MinValue() const;
    double MaxValue() const;
};

}  // namespace viewlib
