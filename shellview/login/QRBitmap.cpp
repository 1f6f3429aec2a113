/*
 * Turns text into a QR symbol through libqrencode and the symbol into a 24-bit BMP file.
 * EncodeToBitmapFile checks and converts the text, lets the library encode it, copies the result
 * into a TQRSymbol and passes that through WriteSymbol to SymbolBitmap, which builds the whole
 * file in memory. An empty symbol stands for failure along this path: it gives empty bytes, and
 * then no file is written. GenerateQRCode applies this to the download address, using the folder,
 * address and log supplied by its TQRCodeEnv.
 */
#include "shellview/login/QRBitmap.h"

#include <qrencode.h>

#include <exception>
#include <memory>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/FileSafety.h"
#include "rtl/Text.h"

namespace shellview::login {

namespace {

// Larger settings would make bitmaps of no use on a screen; refused rather than allocated.
constexpr int MaxModuleSize = 64;
constexpr int MaxMargin = 64;

// Writes the low byte first, as BMP headers require whatever the machine's own order: 54 in four
// bytes becomes 36 00 00 00 in hex.
void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The library allocates its results itself, so they have to go back through its own free
// functions, not through delete.
struct TSymbolFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
// Frees the whole chain with the codes in it, so an entry's code is only borrowed and must not be
// given to TSymbolFree as well.
struct TListFree {
    void operator()(QRcode_List* list) const { QRcode_List_free(list); }
};

// Copies the modules, so the result outlives the library's object. A null code, which is how a
// failed encoding arrives, becomes an empty symbol.
TQRSymbol ToSymbol(const QRcode* code) {
    TQRSymbol symbol;
    if (!code || code->width <= 0) return symbol;
    symbol.Width = code->width;
    symbol.Modules.assign(code->data, code->data + static_cast<size_t>(code->width) * code->width);
    return symbol;
}

QRecLevel Level(int level) {
    switch (level) {
        case 1:
            return QR_ECLEVEL_M;
        case 2:
            return QR_ECLEVEL_Q;
        case 3:
            return QR_ECLEVEL_H;
        default:
            return QR_ECLEVEL_L;
    }
}

// Algorithm of the encoder choice: raw bytes when 8-bit only, else the mode analysis with the
// 8-bit hint.
std::unique_ptr<QRcode, TSymbolFree> EncodeOne(const std::string& data,
                                               const TQREncodeSettings& s) {
    // Version 1 is the smallest size to try; the library takes a larger one when the text needs
    // it. CaseSensitive matters only in the string branch.
    QRcode* code = nullptr;
    if (s.EightBit)
        code = QRcode_encodeData(static_cast<int>(data.size()),
                                 reinterpret_cast<const unsigned char*>(data.data()), 1,
                                 Level(s.Level));
    else
        code = QRcode_encodeString(data.c_str(), 1, Level(s.Level), QR_MODE_8,
                                   s.CaseSensitive ? 1 : 0);
    return std::unique_ptr<QRcode, TSymbolFree>(code);
}

bool WriteSymbol(const TQRSymbol& symbol, const std::filesystem::path& file,
                 const TQREncodeSettings& settings) {
    const std::string bytes = SymbolBitmap(symbol, settings);
    if (bytes.empty()) return false;
    rtl::ReplaceFileAtomically(file, bytes);
    return true;
}

bool EndsWithBmp(const std::string& name) {
    // The length test comes first because size() - 4 would wrap around for a shorter name and make
    // substr throw.
    return name.size() >= 4 && rtl::SameText(name.substr(name.size() - 4), ".bmp");
}

}  // namespace

std::string SymbolBitmap(const TQRSymbol& symbol, const TQREncodeSettings& s) {
    // 177 modules is the side of the largest QR version. With the other limits a side is at most
    // (177 + 2 × 64) × 64 = 19520 pixels, so the byte counts below fit in 32 bits.
    if (symbol.Width <= 0 || symbol.Width > 177 || s.ModuleSize < 1 ||
        s.ModuleSize > MaxModuleSize || s.Margin < 0 || s.Margin > MaxMargin ||
        symbol.Modules.size() != static_cast<size_t>(symbol.Width) * symbol.Width)
        return {};
    const int side = (symbol.Width + 2 * s.Margin) * s.ModuleSize;
    // BMP rows are padded to a multiple of 4 bytes. A 21-module symbol with margin 2 and size 5
    // has a side of 125 pixels: 375 bytes of colour, 376 a row, and 54 + 47000 bytes in the file.
    const int rowBytes = (side * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes) * side;
    std::string out;
    out.reserve(54 + imageBytes);
    out += "BM";
    PutLE(out, 54 + imageBytes, 4);
    PutLE(out, 0, 4);
    PutLE(out, 54, 4);
    PutLE(out, 40, 4);
    PutLE(out, static_cast<uint32_t>(side), 4);
    // A positive height declares the rows as bottom-up, which the last loop must match.
    PutLE(out, static_cast<uint32_t>(side), 4);
    PutLE(out, 1, 2);
    PutLE(out, 24, 2);
    PutLE(out, 0, 4);
    PutLE(out, imageBytes, 4);
    PutLE(out, 2835, 4);
    PutLE(out, 2835, 4);
    PutLE(out, 0, 4);
    PutLE(out, 0, 4);

    auto pixel = [](uint32_t rgb) {
        // Stored blue, green, red.
        return std::string{static_cast<char>(rgb & 0xFF), static_cast<char>((rgb >> 8) & 0xFF),
                           static_cast<char>((rgb >> 16) & 0xFF)};
    };
    const std::string fore = pixel(s.Foreground);
    const std::string back = pixel(s.Background);
    // Rows top-down as the symbol reads; written bottom-up below.
    std::vector<std::string> rows(static_cast<size_t>(side));
    std::string blank;
    for (int x = 0; x < side; ++x) blank += back;
    blank.resize(static_cast<size_t>(rowBytes), '\0');
    for (auto& row : rows) row = blank;
    for (int y = 0; y < symbol.Width; ++y) {
        std::string row = blank;
        for (int x = 0; x < symbol.Width; ++x) {
            // Only bit 0 tells dark from light; the library uses the higher bits for other marks.
            if (!(symbol.Modules[static_cast<size_t>(y) * symbol.Width + x] & 1)) continue;
            // Replaces three bytes by three, so the row length never changes. With margin 2 and
            // size 5, module 0 covers pixels 10 to 14, bytes 30 to 44.
            for (int p = 0; p < s.ModuleSize; ++p)
                row.replace(static_cast<size_t>(((s.Margin + x) * s.ModuleSize + p) * 3), 3, fore);
        }
        for (int k = 0; k < s.ModuleSize; ++k)
            rows[static_cast<size_t>((y + s.Margin) * s.ModuleSize + k)] = row;
    }
    for (int y = side - 1; y >= 0; --y) out += rows[static_cast<size_t>(y)];
    return out;
}

bool EncodeToBitmapFile(std::string_view text, const std::filesystem::path& fileName,
                        const TQREncodeSettings& settings) {
    if (fileName.empty()) return false;
    const std::string data = settings.Utf8 ? std::string(text) : rtl::FromGbk(text);
    // Checked after the conversion, since UTF-8 can be longer than GBK. A zero byte is refused
    // because the string functions of the library would stop at it.
    if (data.empty() || data.size() > MaxQRTextBytes || data.find('\0') != std::string::npos)
        return false;
    if (!settings.Structured)
        return WriteSymbol(ToSymbol(EncodeOne(data, settings).get()), fileName, settings);

    std::string base = fileName.string();
    std::string suffix;
    // "code.BMP" is split into "code" and ".BMP", so the first part is named "code-01.BMP".
    if (EndsWithBmp(base)) {
        suffix = base.substr(base.size() - 4);
        base.resize(base.size() - 4);
    }
    std::unique_ptr<QRcode_List, TListFree> list(
        settings.EightBit
            ? QRcode_encodeDataStructured(static_cast<int>(data.size()),
                                          reinterpret_cast<const unsigned char*>(data.data()), 1,
                                          Level(settings.Level))
            : QRcode_encodeStringStructured(data.c_str(), 1, Level(settings.Level), QR_MODE_8,
                                            settings.CaseSensitive ? 1 : 0));
    if (!list) return false;
    int number = 1;
    for (QRcode_List* entry = list.get(); entry; entry = entry->next, ++number) {
        // Parts are written while the list is walked, so a false from here on can leave earlier
        // parts on disk.
        if (!entry->code) return false;
        char part[8];
        std::snprintf(part, sizeof part, "-%.2d", number);
        if (!WriteSymbol(ToSymbol(entry->code), base + part + suffix, settings)) return false;
    }
    return true;
}

TQRCodeEnv DefaultQRCodeEnv() {
    // The getters are called each time a function is used, not when the environment is made.
    TQRCodeEnv env;
    env.IdentifyURL = [] { return framework::GlobalVarsSysConfig()->GetIdentifyURL(); };
    env.TempPath = [] {
        return std::filesystem::path(framework::GlobalVarsSubAppInfo()->GetTempPath());
    };
    env.LogError = [](std::string_view text) { framework::DebugLogError(text); };
    return env;
}

bool GenerateQRCode(const TQRCodeEnv& env, std::filesystem::path& fileName) {
    fileName.clear();
    try {
        const std::string url = env.IdentifyURL();
        // A missing address is an ordinary false and is not logged.
        if (url.empty()) return false;
        const std::filesystem::path folder = env.TempPath();
        rtl::CreatePrivateFolders(folder);
        // Set before the encoding, so the name can be filled in even when the result is false;
        // callers have to go by the result.
        fileName = folder / QRCodeFileName;
        TQREncodeSettings settings;
        settings.Utf8 = true;
        if (!EncodeToBitmapFile(url + "/download.html", fileName, settings))
            throw std::runtime_error("二维码编码失败。");
        return true;
    } catch (const std::exception& e) {
        env.LogError(std::string("[GenerateQRCode]") + e.what() + "生成二维码异常。");
        return false;
    }
}

}  // namespace shellview::login
