/*
 * Checks Base64DecodeStr, which takes encoded text and returns the raw bytes in a string. One
 * table pins known pairs, a second lists malformed texts that must come back as an empty string,
 * and the last test encodes a byte range itself and expects it back. Since empty text also decodes
 * to an empty string, the result alone does not tell a refusal from empty input.
 */
#include <gtest/gtest.h>

#include <string>

#include "withholdcore/core/f_Base64.h"

namespace withholdcore {
namespace {

TEST(Base64Test, Decodes) {
    struct Case {
        const char* What;
        std::string Text;
        std::string Bytes;
    };
    // The zero-byte row uses the count constructor because a literal of zero bytes would be read
    // as an empty string.
    const Case cases[] = {
        {"empty", "", ""},
        {"no padding", "TWFu", "Man"},
        {"one padding character drops one byte", "TWE=", "Ma"},
        {"two drop two", "TQ==", "M"},
        {"several groups", "aGVsbG8gd29ybGQ=", "hello world"},
        {"the last two letters of the alphabet", "+/+/", "\xFB\xFF\xBF"},
        {"all bits", "////", "\xFF\xFF\xFF"},
        {"zero bytes", "AAAA", std::string(3, '\0')},
        {"GBK bytes of a name", "1cXI/Q==", "\xD5\xC5\xC8\xFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(Base64DecodeStr(c.Text), c.Bytes) << c.What;
}

TEST(Base64Test, RefusesWhatIsNotStrictBase64) {
    struct Case {
        const char* What;
        std::string Text;
    };
    // The length 4 keeps the embedded zero; without it the text would end as "TW" and test the
    // length rule instead.
    const Case cases[] = {
        {"five characters", "TWFuT"},
        {"one character", "T"},
        {"three characters", "TWE"},
        {"a line break is not skipped", "TWFu\nTWFu"},
        {"a trailing line break", "TWE=\r\n"},
        {"a blank", "TW u"},
        {"a character outside the alphabet", "TW-u"},
        {"a URL-safe letter", "TW_u"},
        {"padding inside", "TQ==TWFu"},
        {"padding before the last two places", "T==="},
        {"only padding", "===="},
        {"padding then a letter", "TW=u"},
        {"a zero byte", std::string("TW\0u", 4)},
        {"a byte above 0x7F", "TW\xC3u"},
    };
    for (const Case& c : cases) EXPECT_EQ(Base64DecodeStr(c.Text), "") << c.What;
}

TEST(Base64Test, EveryByteValueSurvives) {
    // 256 bytes, 0 to 255, encoded by hand so that the decoder meets every six-bit value.
    static const char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes, text;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // 256 is 85 * 3 + 1, so the last group holds only byte 255: its bits give index 63 and then
    // 48, and the text ends in "/w==".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast keeps bytes from 128 up from being sign-extended into the upper bits where char
        // is signed.
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        text += Alphabet[group >> 18];
        text += Alphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? Alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? Alphabet[group & 63] : '=';
    }
    EXPECT_EQ(Base64DecodeStr(text), bytes);
}

}  // namespace
}  // namespace withholdcore
