/*
 * Checks the QR-code bitmaps by reading the written bytes back: header fields through LE and
 * single pixels through Pixel, which relies on LE for the width. The tests start from the encoder
 * with its default look, go on to a hand-made symbol with other colours and sizes, and end with
 * the download code, whose address, folder and error log come in as callbacks. Files are written
 * below a temporary folder made for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "shellview/login/QRBitmap.h"
#include "winapi/TempDir.h"

// The QR-code bitmaps: size, border, colours, the structured parts and the download code.
namespace shellview::login {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so check the size or the writing call before
// reading fields from it.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Goes from the highest byte down, so the bytes 0x91 0 0 0 give 145. There is no range check: at +
// count must lie within the bytes.
uint32_t LE(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// The pixel at (x, y) counted from the top, as RGB.
uint32_t Pixel(const std::string& bmp, int x, int y) {
    // The width at offset 18 serves as the height too, so this works for square bitmaps. Rows are
    // padded to a multiple of 4 bytes: 145 pixels take 435 bytes, stored as 436. Rows are stored
    // from the bottom up, so y = 0 is the last one.
    const int side = static_cast<int>(LE(bmp, 18, 4));
    const int rowBytes = (side * 3 + 3) / 4 * 4;
    const size_t at =
        54 + static_cast<size_t>(side - 1 - y) * rowBytes + static_cast<size_t>(x) * 3;
    // A pixel is stored as blue, green, red; read with the lowest byte first it becomes 0xRRGGBB.
    return LE(bmp, at, 3);
}

class QRBitmapTest : public ::testing::Test {
protected:
    winapi::TRemoveGuard Dir{winapi::NewTempFolder("qrbitmap")};
};

// A version 2 symbol has 25 modules a side: 25 * 5 + 2 * 10 = 145 pixels.
TEST_F(QRBitmapTest, AVersionTwoSymbolIs145PixelsWithATenPixelBorder) {
    const fs::path file = Dir.Path() / "code.bmp";
    ASSERT_TRUE(EncodeToBitmapFile("https://etax.example/dl.html", file, {}));
    const std::string bmp = ReadAll(file);
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(LE(bmp, 18, 4), 145u);
    EXPECT_EQ(LE(bmp, 22, 4), 145u);
    EXPECT_EQ(LE(bmp, 28, 2), 24u);
    // 54 header bytes and 145 rows of 436 bytes, padding included.
    EXPECT_EQ(bmp.size(), 54u + 436u * 145u);
    for (int i = 0; i < 145; ++i) {
        for (int band = 0; band < 10; ++band) {
            ASSERT_EQ(Pixel(bmp, i, band), 0xFFFFFFu) << i << "," << band;
            ASSERT_EQ(Pixel(bmp, band, i), 0xFFFFFFu) << band << "," << i;
            ASSERT_EQ(Pixel(bmp, i, 144 - band), 0xFFFFFFu);
            ASSERT_EQ(Pixel(bmp, 144 - band, i), 0xFFFFFFu);
        }
    }
    // The finder pattern's dark corner module fills pixels 10 to 14.
    EXPECT_EQ(Pixel(bmp, 10, 10), 0u);
    EXPECT_EQ(Pixel(bmp, 14, 14), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Readable and writable by the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(QRBitmapTest, ColoursAndModuleSizeAreTheCallers) {
    // Two modules a side, given row by row: dark at (0,0) and (1,1).
    TQRSymbol symbol{2, {1, 0, 0, 1}};
    TQREncodeSettings settings;
    settings.Margin = 1;
    settings.ModuleSize = 3;
    settings.Foreground = 0x102030;
    settings.Background = 0xA0B0C0;
    const std::string bmp = SymbolBitmap(symbol, settings);
    // The margin counts in modules: (2 + 2 * 1) * 3 = 12. The first dark module covers pixels 3 to
    // 5 in both directions, the second 6 to 8.
    ASSERT_EQ(LE(bmp, 18, 4), 12u);
    EXPECT_EQ(Pixel(bmp, 0, 0), 0xA0B0C0u);
    EXPECT_EQ(Pixel(bmp, 3, 3), 0x102030u);
    EXPECT_EQ(Pixel(bmp, 5, 5), 0x102030u);
    EXPECT_EQ(Pixel(bmp, 6, 3), 0xA0B0C0u);
    EXPECT_EQ(Pixel(bmp, 8, 8), 0x102030u);
    // Out of range: nothing.
    EXPECT_TRUE(SymbolBitmap({}, settings).empty());
    settings.ModuleSize = 0;
    EXPECT_TRUE(SymbolBitmap(symbol, settings).empty());
    // A width of 3 needs nine modules; with two the symbol is refused instead of being read past
    // its end.
    EXPECT_TRUE(SymbolBitmap({3, {1, 0}}, {}).empty());
}

// The part number goes before the extension, whose spelling is kept, or at the end of a name
// without one. The plain name itself is not written.
TEST_F(QRBitmapTest, StructuredPartsAreNumbered) {
    TQREncodeSettings settings;
    settings.Structured = true;
    const std::string text = "https://etax.example/download.html?from=client";
    ASSERT_TRUE(EncodeToBitmapFile(text, Dir.Path() / "parts.BMP", settings));
    EXPECT_TRUE(fs::exists(Dir.Path() / "parts-01.BMP"));
    EXPECT_TRUE(fs::exists(Dir.Path() / "parts-02.BMP"));
    EXPECT_FALSE(fs::exists(Dir.Path() / "parts.BMP"));
    ASSERT_TRUE(EncodeToBitmapFile(text, Dir.Path() / "plain", settings));
    EXPECT_TRUE(fs::exists(Dir.Path() / "plain-01"));
    EXPECT_TRUE(fs::exists(Dir.Path() / "plain-02"));
}

// An empty path, an empty text and a text one byte over the limit are refused before a file is
// created.
TEST_F(QRBitmapTest, RefusedInputsWriteNothing) {
    EXPECT_FALSE(EncodeToBitmapFile("x", "", {}));
    EXPECT_FALSE(EncodeToBitmapFile("", Dir.Path() / "empty.bmp", {}));
    EXPECT_FALSE(
        EncodeToBitmapFile(std::string(MaxQRTextBytes + 1, 'a'), Dir.Path() / "big.bmp", {}));
    EXPECT_FALSE(fs::exists(Dir.Path() / "empty.bmp"));
    EXPECT_FALSE(fs::exists(Dir.Path() / "big.bmp"));
}

TEST_F(QRBitmapTest, TheDownloadCode) {
    std::string url = "https://e.example";
    std::vector<std::string> errors;
    TQRCodeEnv env;
    env.IdentifyURL = [&] { return url; };
    env.TempPath = [&] { return Dir.Path() / "temp"; };
    env.LogError = [&](std::string_view text) { errors.emplace_back(text); };
    fs::path file;
    ASSERT_TRUE(GenerateQRCode(env, file));
    EXPECT_EQ(file, Dir.Path() / "temp" / "ewm.bmp");
    EXPECT_EQ(LE(ReadAll(file), 18, 4), 145u);
    struct stat info {};
    ASSERT_EQ(::stat((Dir.Path() / "temp").c_str(), &info), 0);
    // The folder did not exist before; it is created for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Removed so that the check below proves the refused call wrote nothing. That call also clears
    // the path left from the successful one, and an empty address is not logged as an error.
    fs::remove(file);
    url.clear();
    EXPECT_FALSE(GenerateQRCode(env, file));
    EXPECT_TRUE(file.empty());
    EXPECT_FALSE(fs::exists(Dir.Path() / "temp" / "ewm.bmp"));
    EXPECT_TRUE(errors.empty());

    // An address as long as the limit fails in the encoding, and this, unlike the empty address,
    // is logged once.
    url = std::string(MaxQRTextBytes, 'a');
    EXPECT_FALSE(GenerateQRCode(env, file));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "[GenerateQRCode]二维码编码失败。生成二维码异常。");
}

}  // namespace
}  // namespace shellview::login
