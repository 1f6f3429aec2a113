#include "rtl/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "rtl/Exceptions.h"
#include "rtl/FloatText.h"

namespace rtl {

namespace {

constexpr int kSignificantDigits = 15;

// A finite value as 15 significant decimal digits: 0.Digits * 10^Exponent, trailing zeros
// removed. Zero has no digits.
struct DecimalDigits {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

DecimalDigits ToDecimal(long double v) {
    DecimalDigits r;
    if (v == 0) return r;
    char buf[64];
    const double narrow = static_cast<double>(v);
    if (static_cast<long double>(narrow) == v) {
        // A double's digits as printf gives them (to_chars rounds the same), at a tenth of
        // its time: a load turns every stored amount into text.
        const auto end = std::to_chars(buf, buf + sizeof buf - 1, narrow,
                                       std::chars_format::scientific, kSignificantDigits - 1);
        *end.ptr = '\0';
    } else {
        std::snprintf(buf, sizeof buf, "%.*Le", kSignificantDigits - 1, v);
    }
    const char* p = buf;
    if (*p == '-') {
        r.Negative = true;
        ++p;
    }
    r.Digits.reserve(kSignificantDigits);
    for (; *p != 'e'; ++p)
        if (*p != '.') r.Digits += *p;
    r.Exponent = std::atoi(p + 1) + 1;
    r.Digits.erase(r.Digits.find_last_not_of('0') + 1);
    return r;
}

// Keeps `decimals` digits after the point, rounding half away from zero on the decimal digits.
DecimalDigits RoundDecimals(DecimalDigits d, int decimals) {
    long long keep = static_cast<long long>(d.Exponent) + decimals;
    if (keep >= static_cast<long long>(d.Digits.size())) return d;
    if (keep < 0 || (keep == 0 && d.Digits[0] < '5')) return DecimalDigits{};
    bool up = d.Digits[keep] >= '5';
    d.Digits.resize(keep);
    if (up) {
        long long k = keep - 1;
        while (k >= 0 && d.Digits[k] == '9') d.Digits[k--] = '0';
        if (k >= 0) {
            ++d.Digits[k];
        } else {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        }
    }
    d.Digits.erase(d.Digits.find_last_not_of('0') + 1);
    if (d.Digits.empty()) return DecimalDigits{};
    return d;
}

std::string FixedText(const DecimalDigits& d, int decimals) {
    // One buffer: amounts are written a few million times in a report.
    const int digits = static_cast<int>(d.Digits.size());
    std::string text;
    text.reserve(static_cast<size_t>(std::max(d.Exponent, 1) + decimals + 2));
    if (d.Negative && !d.Digits.empty()) text += '-';
    if (d.Exponent <= 0) text += '0';
    for (int k = 0; k < d.Exponent; ++k) text += k < digits ? d.Digits[k] : '0';
    if (decimals > 0) {
        text += '.';
        for (int k = 0; k < decimals; ++k) {
            long long idx = static_cast<long long>(d.Exponent) + k;
            text += idx >= 0 && idx < digits ? d.Digits[idx] : '0';
        }
    }
    return text;
}

const char* NonFiniteText(long double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

std::string GeneralText(long double v) {
    if (!std::isfinite(v)) return NonFiniteText(v);
    DecimalDigits d = ToDecimal(v);
    if (d.Digits.empty()) return "0";
    // Plain notation from 0.0001 up to 15 integer digits, as the class library switches.
    if (d.Exponent >= -3 && d.Exponent <= kSignificantDigits) {
        int decimals = std::max(0, static_cast<int>(d.Digits.size()) - d.Exponent);
        return FixedText(d, decimals);
    }
    std::string text = d.Negative ? "-" : "";
    text += d.Digits[0];
    if (d.Digits.size() > 1) text += '.' + d.Digits.substr(1);
    return text + 'E' + std::to_string(d.Exponent - 1);
}

[[noreturn]] void Invalid(std::string_view fmt) {
    throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

// Exact general text of an amount: no trailing zeros, no point for whole values.
std::string CurrencyText(Currency c) {
    std::string text = c.ToString(4);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

size_t CodePointCount(std::string_view s) {
    size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

// The first `count` code points of s.
std::string_view CodePointPrefix(std::string_view s, size_t count) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == count)
            return s.substr(0, i);
    }
    return s;
}

struct DirectiveInfo {
    bool LeftAlign = false;
    bool ZeroPad = false;
    int Width = -1;
    int Precision = -1;
    char Type = 0;  // lower case
};

std::string ArgText(const FormatArg::Value& v) {
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) return GeneralText(*d);
    if (auto c = std::get_if<Currency>(&v)) return CurrencyText(*c);
    return std::string(std::get<std::string_view>(v));
}

// Sign, then at least `minDigits` digits.
std::string WithMinDigits(bool negative, std::string digits, int minDigits) {
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, minDigits - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string HexText(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
    return buf;
}

std::string FixedArg(const FormatArg::Value& v, int decimals, std::string_view fmt) {
    if (auto c = std::get_if<Currency>(&v)) {
        if (decimals <= 4) return c->ToString(decimals);
        return c->ToString(4) + std::string(decimals - 4, '0');
    }
    if (auto d = std::get_if<double>(&v)) return FloatToFixed(*d, decimals);
    if (auto i = std::get_if<int64_t>(&v)) {
        std::string text = std::to_string(*i);
        return decimals > 0 ? text + '.' + std::string(decimals, '0') : text;
    }
    Invalid(fmt);
}

std::string Directive(const DirectiveInfo& info, const FormatArg::Value& v, std::string_view fmt) {
    switch (info.Type) {
        case 's':
        case 'q': {
            std::string text = ArgText(v);
            if (info.Precision >= 0) text = std::string(CodePointPrefix(text, info.Precision));
            if (info.Type == 's') return text;
            std::string quoted = "'";
            for (char ch : text) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
            return quoted + "'";
        }
        case 'd': {
            auto i = std::get_if<int64_t>(&v);
            if (!i) Invalid(fmt);
            uint64_t mag = *i < 0 ? 0 - static_cast<uint64_t>(*i) : static_cast<uint64_t>(*i);
            return WithMinDigits(*i < 0, std::to_string(mag), info.Precision);
        }
        case 'x': {
            auto i = std::get_if<int64_t>(&v);
            if (!i) Invalid(fmt);
            return WithMinDigits(false, HexText(*i), info.Precision);
        }
        case 'f':
            return FixedArg(v, info.Precision >= 0 ? info.Precision : 2, fmt);
    }
    Invalid(fmt);
}

std::string Padded(const DirectiveInfo& info, std::string text) {
    if (info.Width < 0) return text;
    size_t len = CodePointCount(text);
    size_t width = static_cast<size_t>(info.Width);
    if (len >= width) return text;
    size_t fill = width - len;
    if (info.LeftAlign) return text + std::string(fill, ' ');
    if (info.ZeroPad && info.Type != 's' && info.Type != 'q') {
        size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
        return text.insert(at, fill, '0');
    }
    return std::string(fill, ' ') + text;
}

bool ReadCount(std::string_view fmt, size_t& i, int& out) {
    if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return false;
    out = 0;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        if (out > 10000) Invalid(fmt);
        out = out * 10 + (fmt[i++] - '0');
    }
    return true;
}

}  // namespace

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args) {
    std::string out;
    auto next = args.begin();
    size_t i = 0;
    while (i < fmt.size()) {
        size_t pct = fmt.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(fmt.substr(i));
            break;
        }
        out.append(fmt.substr(i, pct - i));
        i = pct + 1;
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        DirectiveInfo info;
        for (; i < fmt.size() && (fmt[i] == '-' || fmt[i] == '0'); ++i)
            (fmt[i] == '-' ? info.LeftAlign : info.ZeroPad) = true;
        ReadCount(fmt, i, info.Width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            if (!ReadCount(fmt, i, info.Precision)) Invalid(fmt);
        }
        if (i >= fmt.size()) Invalid(fmt);
        char type = fmt[i++];
        info.Type = (type >= 'A' && type <= 'Z') ? char(type + 32) : type;
        if (next == args.end()) Invalid(fmt);
        out += Padded(info, Directive(info, (next++)->Get(), fmt));
    }
    return out;
}

namespace {

// The text of a double of whole cents below 10^13 (nearly every stored amount), made from the
// cents: such a double lies within 2^-53 of its cents, closer than half a unit of the 15th
// digit, so its 15 significant digits are the cents' own. Gives the end, nullptr for any other
// double.
char* CentsText(double v, char* out) {
    if (!(std::fabs(v) < 1e13) || v == 0) return nullptr;
    const auto cents = static_cast<long long>(std::nearbyint(v * 100));
    if (static_cast<double>(cents) / 100 != v) return nullptr;
    const unsigned long long whole = static_cast<unsigned long long>(std::llabs(cents)) / 100;
    const auto fraction = static_cast<int>(std::llabs(cents) % 100);
    char* p = out;
    if (cents < 0) *p++ = '-';
    p = std::to_chars(p, out + FloatToCharsRoom, whole).ptr;
    if (fraction != 0) {
        *p++ = '.';
        *p++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) *p++ = static_cast<char>('0' + fraction % 10);
    }
    return p;
}

}  // namespace

std::string FloatToStr(double v) {
    char buf[FloatToCharsRoom];
    if (char* end = CentsText(v, buf)) return std::string(buf, end);
    return GeneralText(v);
}

char* FloatToChars(double v, char* out) {
    if (char* end = CentsText(v, out)) return end;
    const std::string text = GeneralText(v);
    return std::copy(text.begin(), text.end(), out);
}

std::string FloatToStr(long double v) { return GeneralText(v); }

std::string FloatToFixed(double v, int decimals) {
    if (!std::isfinite(v)) return NonFiniteText(v);
    if (decimals < 0) decimals = 0;
    return FixedText(RoundDecimals(ToDecimal(v), decimals), decimals);
}

}  // namespace rtl
