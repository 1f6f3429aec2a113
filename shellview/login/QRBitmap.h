#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// QR codes as 24-bit bitmap files, encoded by libqrencode: the code of the mobile application's
// download page that the login window shows.
namespace shellview::login {

inline constexpr const char* QRCodeFileName = "ewm.bmp";
inline constexpr const char* TextLoadAppCodeFailed = "加载APP二维码失败，请联系服务提供商。";
// Longer texts are refused: a symbol holds at most 2953 bytes.
inline constexpr size_t MaxQRTextBytes = 2953;

struct TQREncodeSettings {
    int Margin = 2;      // quiet zone, in modules
    int ModuleSize = 5;  // pixels per module
    bool EightBit = false;
    bool CaseSensitive = true;
    bool Structured = false;
    int Level = 0;  // 0 L, 1 M, 2 Q, 3 H
    bool Utf8 = true;
    uint32_t Foreground = 0x000000;  // RGB
    uint32_t Background = 0xFFFFFF;
};

// One symbol: `width` modules a side, bit 0 of each byte set for a dark module.
struct TQRSymbol {
    int Width = 0;
    std::vector<uint8_t> Modules;
};

// The bytes of a bottom-up 24-bit bitmap file of `symbol`: (width + 2 × margin) × size pixels a
// side. Empty for an empty symbol or settings out of range.
std::string SymbolBitmap(const TQRSymbol& symbol, const TQREncodeSettings& settings);

// Encodes `text` and writes its bitmap to `fileName` (0600). In structured-append mode one file
// per symbol, "<base>-NN<.bmp>" with the suffix in its own case when the name ends in ".bmp",
// else "<name>-NN". A text that is not UTF-8 is GBK and converted first. False when nothing
// could be encoded or written (a missing name, no symbol, a failed write).
bool EncodeToBitmapFile(std::string_view text, const std::filesystem::path& fileName,
                        const TQREncodeSettings& settings);

// What the download code needs.
struct TQRCodeEnv {
    std::function<std::string()> IdentifyURL;
    // The client's private temporary folder.
    std::function<std::filesystem::path()> TempPath;
    std::function<void(std::string_view)> LogError;
};
TQRCodeEnv DefaultQRCodeEnv();

// The download page's code as TempPath/ewm.bmp; false (nothing written) with no IdentifyURL or
// when encoding fails (logged).
bool GenerateQRCode(const TQRCodeEnv& env, std::filesystem::path& fileName);

}  // namespace shellview::login
