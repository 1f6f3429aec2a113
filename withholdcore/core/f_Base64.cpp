/*
 * Turns Base64 text into bytes in one pass: a compile-time table maps each character to its
 * six-bit value, four values gather in a 24-bit group, and each full group yields three bytes. A
 * rejected text returns the empty string, so bytes gathered before the bad character are never
 * handed out.
 */
#include "withholdcore/core/f_Base64.h"

#include <array>
#include <cstdint>

namespace withholdcore {

namespace {

constexpr int8_t NotInAlphabet = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    table.fill(NotInAlphabet);
    constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(Alphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr auto DecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64DecodeStr(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return {};
    size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text[text.size() - 2] == '=') ++padding;
    if (padding == 1 && text[text.size() - 2] == '=') return {};  // "x=y=" and the like

    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    const size_t data = text.size() - padding;
    uint32_t group = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int8_t value = 0;
        if (i < data) {
            value = DecodeTable[static_cast<uint8_t>(text[i])];
            if (value == NotInAlphabet) return {};
        }
        // Padding places enter as zero bits so that the last group is complete. "QUI=" gives 16,
        // 20, 8, 0, hence 0x414200: the bytes "A", "B" and a zero that the final resize drops.
        group = (group << 6) | static_cast<uint32_t>(value);
        if (i % 4 == 3) {
            bytes += static_cast<char>(group >> 16);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
        }
    }
    bytes.resize(bytes.size() - padding);
    return bytes;
}

}  // namespace withholdcore
