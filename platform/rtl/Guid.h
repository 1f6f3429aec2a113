#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rtl {

// A 16-byte interface or class identifier. Text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct Guid {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    std::array<uint8_t, 8> D4{};

    // Parses the braced text in any letter case; usable at compile time, where bad text is a
    // compile error.
    static constexpr Guid Parse(std::string_view text) {
        auto g = TryParseImpl(text);
        if (!g) throw std::invalid_argument("invalid GUID text");
        return *g;
    }
    static std::optional<Guid> TryParse(std::string_view text) { return TryParseImpl(text); }

    // Upper-case text with braces.
    std::string ToString() const;
    bool IsNull() const { return *this == Guid{}; }

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;

private:
    static constexpr int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    static constexpr std::optional<uint64_t> Hex(std::string_view s) {
        uint64_t v = 0;
        for (char c : s) {
            int h = HexValue(c);
            if (h < 0) return std::nullopt;
            v = v * 16 + static_cast<uint64_t>(h);
        }
        return v;
    }
    static constexpr std::optional<Guid> TryParseImpl(std::string_view t) {
        if (t.size() != 38 || t[0] != '{' || t[37] != '}' || t[9] != '-' || t[14] != '-' ||
            t[19] != '-' || t[24] != '-')
            return std::nullopt;
        Guid g;
        auto d1 = Hex(t.substr(1, 8));
        auto d2 = Hex(t.substr(10, 4));
        auto d3 = Hex(t.substr(15, 4));
        if (!d1 || !d2 || !d3) return std::nullopt;
        g.D1 = static_cast<uint32_t>(*d1);
        g.D2 = static_cast<uint16_t>(*d2);
        g.D3 = static_cast<uint16_t>(*d3);
        constexpr size_t pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
        for (int i = 0; i < 8; ++i) {
            auto b = Hex(t.substr(pos[i], 2));
            if (!b) return std::nullopt;
            g.D4[i] = static_cast<uint8_t>(*b);
        }
        return g;
    }
};

}  // namespace rtl

template <>
struct std::hash<rtl::Guid> {
    size_t operator()(const rtl::Guid& g) const noexcept {
        uint64_t a = (uint64_t(g.D1) << 32) | (uint64_t(g.D2) << 16) | g.D3;
        uint64_t b = 0;
        for (auto x : g.D4) b = (b << 8) | x;
        return std::hash<uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};
