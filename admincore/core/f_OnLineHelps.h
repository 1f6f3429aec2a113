#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The online help list file "OnLineHelps.xml": the business guides and frequent questions of
// each screen, the online assistant's page of each function code and the learning-centre
// entries. The client only reads it.
namespace admincore {

// One Item; a missing child element reads as an empty text.
struct TXMLItemType {
    std::string Display;
    std::string Key;
    std::string Value;
    std::string Remark;
};

// The document element OnLineHelps with its four lists, items in document order. A missing
// list reads as empty; of several lists of one name only the first counts. Element names
// match exactly ("OLCJWTLIst" is spelled with a capital I).
struct TXMLOnLineHelpsType {
    std::vector<TXMLItemType> OLYWZYList;
    std::vector<TXMLItemType> OLCJWTLIst;
    std::vector<TXMLItemType> OLHelpList;
    std::vector<TXMLItemType> KeyValueList;
};

// Bounds of what the reader accepts; anything larger is refused before it is parsed.
inline constexpr size_t OnLineHelpsMaxBytes = 4 * 1024 * 1024;
inline constexpr size_t OnLineHelpsMaxItems = 20000;
inline constexpr size_t OnLineHelpsMaxText = 8 * 1024;

// Parses the file's bytes (UTF-8, UTF-16 with a byte order mark, or GBK when the declaration
// says so). Throws rtl::Exception with the reason for a file that is too large, not well-formed,
// in another encoding, without the document element, or with too many items or too long a text.
TXMLOnLineHelpsType ParseOnLineHelps(std::string_view bytes);
// Reads and parses the file. Throws rtl::Exception as ParseOnLineHelps, or when it cannot be read.
TXMLOnLineHelpsType LoadOnLineHelps(const std::filesystem::path& fileName);

}  // namespace admincore
