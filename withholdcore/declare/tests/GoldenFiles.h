#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rtl/TaxMLNamespace.h"
#include "rtl/Text.h"

// The golden files of the declaration's documents write the TaxML namespace as a placeholder, so
// that its value stays defined in one place.
namespace withholdcore::testenv {

inline constexpr const char* TaxMLNamespacePlaceholder = "@TAXML_NS@";

// The golden file as the generator writes it: the placeholder replaced by the namespace.
inline std::string ReadGolden(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return rtl::ReplaceAll(text, TaxMLNamespacePlaceholder, rtl::TaxMLNamespace);
}

// Expects `text` to be the golden file; with ULV_UPDATE_GOLDEN set, rewrites the file first.
inline void ExpectGolden(const std::string& text, const std::filesystem::path& path) {
    if (std::getenv("ULV_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary)
            << rtl::ReplaceAll(text, rtl::TaxMLNamespace, TaxMLNamespacePlaceholder);
    }
    EXPECT_EQ(text, ReadGolden(path)) << path;
}

}  // namespace withholdcore::testenv
