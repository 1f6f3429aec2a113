/*
 * Checks two functions around a vendor crypt library: a lookup that reads an XML configuration
 * file and returns the library path stored for a type code, and a builder that joins an
 * installation root and a bare file name into a path under the vendors folder. The lookup tests
 * share a fixture that writes the XML text to one file in a temporary folder, while the path tests
 * need no files. A missing or malformed file and a refused path raise rtl::Exception; an unknown
 * type is an empty optional instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "vendors/cryptlib/CryptConfig.h"
#include "rtl/Exceptions.h"
#include "winapi/TempDir.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using vendors::FindCryptLibPath;
using vendors::VendorLibraryPath;

class CryptConfigTest : public ::testing::Test {
protected:
    fs::path Write(std::string_view xml) {
        const fs::path file = FDir / "cryptConfig.xml";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned. Truncating lets a loop write a shorter text over a longer
        // one.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << xml;
        return file;
    }

    fs::path FDir = winapi::NewTempFolder("cryptconfig");
    // Declared after FDir because members are initialised in declaration order and the guard takes
    // the finished path.
    winapi::TRemoveGuard FGuard{FDir};
};

TEST_F(CryptConfigTest, FindsTheFirstEntryOfTheType) {
    const fs::path file = Write(R"(<?xml version="1.0" encoding="UTF-8"?>
<CRYPTCONFIG>
  <!-- a comment among the entries -->
  <Other><NAME>0011</NAME><LIBPATH>libother.so</LIBPATH></Other>
  <crypt><NAME> 0012 </NAME><LIBPATH>libspaced.so</LIBPATH></crypt>
  <crypt><NAME>0011</NAME><LIBPATH>
      libfirst.so
  </LIBPATH></crypt>
  <CRYPT><NAME>0011</NAME><LIBPATH>libsecond.so</LIBPATH></CRYPT>
  <Crypt><NAME>0016</NAME></Crypt>
</CRYPTCONFIG>)");
    struct TCase {
        const char* Type;
        std::optional<std::string> LibPath;
    } cases[] = {
        {"0011", "libfirst.so"},  // CRYPT in any case, LIBPATH trimmed, the first one wins
        {"0012", std::nullopt},   // the code compares exactly
        {"0016", ""},             // an entry without LIBPATH
        {"0099", std::nullopt},
        {"", std::nullopt},
    };
    // An empty optional means no entry matched, while an empty string means one matched but names
    // no library; the comparison keeps the two apart.
    for (const TCase& c : cases) EXPECT_EQ(FindCryptLibPath(file, c.Type), c.LibPath) << c.Type;
}

TEST_F(CryptConfigTest, MissingOrMalformedFileRaisesTheSystemsText) {
    EXPECT_THROW(
        {
            try {
                FindCryptLibPath(FDir / "none.xml", "0011");
            } catch (const rtl::Exception& e) {
                EXPECT_EQ(std::string(e.what()),
                          "证书配置文件[" + (FDir / "none.xml").string() + "]不存在。");
                // Passed on so that the outer EXPECT_THROW sees it. A catch block alone would let
                // the test pass if nothing were thrown.
                throw;
            }
        },
        rtl::Exception);
    for (std::string_view xml : {"", "<CRYPTCONFIG><CRYPT>", "not xml at all"}) {
        const fs::path file = Write(xml);
        try {
            FindCryptLibPath(file, "0011");
            ADD_FAILURE() << xml;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      "证书配置文件[" + file.string() + "]不是合法的XML文件。");
        }
    }
}

TEST(VendorLibraryPathTest, AcceptsOnlyFileNamesInTheVendorFolder) {
    EXPECT_EQ(VendorLibraryPath("/opt/ulv/", "libulvcrypt.so"), "/opt/ulv/vendors/libulvcrypt.so");
    EXPECT_EQ(VendorLibraryPath("/opt/ulv", "lib.v2.so"), "/opt/ulv/vendors/lib.v2.so");
    // Two dots in a row are refused even inside a name, while single dots as in lib.v2.so pass.
    // The last entry gives its length, 7, because a view made from the plain literal would end at
    // the null after "lib".
    const std::string_view bad[] = {"",
                                    ".",
                                    "..",
                                    "../Common/libsvclib.so",
                                    "/usr/lib/libc.so.6",
                                    "sub/libulvcrypt.so",
                                    "a\\b.so",
                                    "lib..so",
                                    std::string_view("lib\0.so", 7)};
    for (std::string_view libPath : bad) {
        EXPECT_THROW(VendorLibraryPath("/opt/ulv/", libPath), rtl::Exception) << libPath;
    }
    // The file name is one accepted above, so the refusal can only come from the root, which has
    // to be absolute.
    EXPECT_THROW(VendorLibraryPath("relative/root", "libulvcrypt.so"), rtl::Exception);
}

}  // namespace
}  // namespace framework
