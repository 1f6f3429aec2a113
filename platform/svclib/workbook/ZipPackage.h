#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/Limits.h"

struct zip;
struct zip_file;

namespace workbook {

class ZipPackage;

// Reads one part in pieces; counts what it unpacks against the package's limits.
class PartStream {
public:
    PartStream(ZipPackage& owner, zip_file* file, uint64_t index, std::string name,
               uint64_t declared);
    ~PartStream();
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    // Up to `size` bytes into `buf`; 0 at the end of the part.
    // Throws workbook::EWorkbookError.
    size_t Read(char* buf, size_t size);
    // Starts the part again from its beginning; what was read of it no longer counts.
    // Throws workbook::EWorkbookError.
    void Restart();

private:
    ZipPackage& FOwner;
    zip_file* FFile;
    uint64_t FIndex;
    std::string FName;
    // The unpacked size the package's directory gives the part: it never unpacks to more.
    uint64_t FDeclared;
    uint64_t FRead = 0;
};

// A zip package opened read-only with the safety checks of the readers: every entry name is
// checked (absolute names and ".." are refused), the number of entries and the unpacked sizes
// are bounded: a part whose declared size passes the bounds is refused before anything of it is
// unpacked, and a part that unpacks to more than it declares is refused as soon as it does. Part
// names are looked up without regard to case, with "\" read as "/" and a leading "/" ignored, as
// the packaging rules allow.
class ZipPackage {
public:
    // `displayName` is the file name the messages show.
    // Throws workbook::EWorkbookError.
    static std::unique_ptr<ZipPackage> OpenFile(const std::filesystem::path& file,
                                                const Limits& limits);
    // Reads a package held in memory; the package keeps its own copy of the bytes.
    static std::unique_ptr<ZipPackage> OpenData(std::string data, const Limits& limits,
                                                std::string displayName);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool Has(std::string_view partName) const;
    // The whole part.
    // Throws workbook::EWorkbookError when it is missing or too large.
    std::string ReadAll(std::string_view partName);
    std::unique_ptr<PartStream> Open(std::string_view partName);
    // Entry names as stored, in package order.
    const std::vector<std::string>& Names() const { return FNames; }
    const std::string& DisplayName() const { return FDisplayName; }
    const Limits& GetLimits() const { return FLimits; }
    // Size of the package file (or of the bytes it was read from).
    uint64_t FileBytes() const { return FFileBytes; }

    // Normalised lookup key of a part name: "/", lower case, no leading "/".
    static std::string Key(std::string_view partName);
    // Whether an entry name may be unpacked: not absolute, no drive, no ".." segment.
    static bool IsSafeEntryName(std::string_view name);

private:
    friend class PartStream;
    ZipPackage(zip* archive, const Limits& limits, std::string displayName, std::string data);
    void Index();
    void Account(uint64_t bytes, uint64_t partTotal, const std::string& part);
    std::optional<uint64_t> Find(std::string_view partName) const;

    zip* FArchive;
    Limits FLimits;
    std::string FDisplayName;
    std::string FData;  // backing bytes of a package opened from memory
    std::vector<std::string> FNames;
    std::vector<uint64_t> FSizes;  // declared unpacked sizes, in package order
    std::unordered_map<std::string, uint64_t> FIndex;
    uint64_t FTotalRead = 0;
    uint64_t FFileBytes = 0;
};

// Resolves a relationship target against the part that holds the relationship: an absolute target
// ("/xl/worksheets/sheet1.xml") is taken from the package root, a relative one from the source
// part's folder; "." and ".." are applied. Nullopt when the result leaves the package.
std::optional<std::string> ResolvePartName(std::string_view sourcePart, std::string_view target);
// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" -> the
// package's "_rels/.rels".
std::string RelsPartName(std::string_view part);

}  // namespace workbook
