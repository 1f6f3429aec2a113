#include "svclib/BaseFuncs.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"

namespace svclib {

// --- identifiers and names

std::string TBaseFuncs::NewSerialNo() {
    std::array<unsigned char, 16> bytes{};
    if (!TakeRandomBytes(bytes.data(), bytes.size())) {
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        text += Hex[b >> 4];
        text += Hex[b & 0x0F];
    }
    return text;
}

std::string TBaseFuncs::NewFileStamp() {
    // The last stamp handed out, in milliseconds: a second call within the same millisecond
    // takes the next one, so stamps never repeat within the process.
    static std::mutex lock;
    static int64_t last = 0;
    int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    {
        std::lock_guard<std::mutex> guard(lock);
        if (ms <= last) ms = last + 1;
        last = ms;
    }
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

std::string TBaseFuncs::GetTempFileName(std::string_view ext) {
    std::string suffix(ext);
    if (!suffix.empty() && suffix.front() != '.') suffix.insert(suffix.begin(), '.');
    return winapi::NewTempFile("ulv", suffix).string();
}

void TBaseFuncs::SetTempFolder(std::string_view folder, int32_t /*flag*/) {
    std::lock_guard lock(FTempFolderLock);
    FTempFolder = folder;
}

std::string TBaseFuncs::GetTempFolder() {
    std::lock_guard lock(FTempFolderLock);
    return FTempFolder;
}

// --- money

rtl::Currency TBaseFuncs::RoundCurrency(int32_t digits, rtl::Currency amount) {
    if (digits >= 4) return amount;
    if (digits >= 0) return amount.Round(digits);
    // Tens, hundreds ...: 10^14 units is the most that the scaled 64-bit value can hold.
    int64_t unit = rtl::Currency::Scale;
    for (int32_t i = 0; i < std::min(-digits, 14); ++i) unit *= 10;
    int64_t raw = amount.Raw();
    int64_t q = raw / unit;
    int64_t r = raw % unit;
    if (2 * (r < 0 ? -r : r) >= unit) q += raw < 0 ? -1 : 1;
    return rtl::Currency::FromRaw(q * unit);
}

double TBaseFuncs::RoundFloat(int32_t digits, double amount) {
    if (!std::isfinite(amount) || digits > 15) return amount;
    if (digits >= 0 && digits <= 4) {
        // The text's rounding without the text: its 15 significant digits lie within 0.5e-14 of
        // the value, and the scaled double within 2^-53, so a value farther than 1e-14 of its
        // scale from a half rounds as the text does, to the double the text reads back as.
        static constexpr double Scales[] = {1, 10, 100, 1000, 10000};
        const double scale = Scales[digits];
        const double scaled = std::fabs(amount) * scale;
        if (scaled < 1e12) {
            const double whole = std::floor(scaled);
            const double part = scaled - whole;
            if (std::fabs(part - 0.5) > scaled * 1e-14) {
                const double units = part > 0.5 ? whole + 1 : whole;
                // The text of a value rounded to zero has no sign.
                if (units == 0) return 0.0;
                return amount < 0 ? -(units / scale) : units / scale;
            }
        }
    }
    if (digits >= 0) return rtl::StrToFloat(rtl::FloatToFixed(amount, digits));
    double unit = std::pow(10.0, -digits);
    return std::round(amount / unit) * unit;
}

std::string TBaseFuncs::FormatCurrency(rtl::Currency amount) { return amount.ToString(); }

}  // namespace svclib
