#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtl/Text.h"

namespace rtl {

// An INI file held in memory. Sections and keys compare case-insensitively (ASCII); values are
// UTF-8 and kept exactly (including "=" and ";"; blanks at their ends are trimmed on reading).
// Every read takes a default. Changes are written by UpdateFile, atomically (temporary file in the
// same folder, then rename).
class TIniFile {
public:
    // Reads the file when it exists; a missing file is an empty INI.
    // Throws rtl::EFileError when the file exists but cannot be read.
    explicit TIniFile(std::filesystem::path path);
    // Parses INI text held in memory (decrypted files); UpdateFile then writes to `path`.
    static TIniFile FromText(std::string_view text, std::filesystem::path path = {});

    const std::filesystem::path& FileName() const { return FPath; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    // "1"/"0" and "true"/"false" (any case); anything else gives def.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    double ReadFloat(std::string_view section, std::string_view key, double def) const;

    // Throws rtl::EConvertError for a name that would not read back as itself (empty, blanks at the
    // ends, a line break; in a key also "=" or a leading ";" or "[") and for a value with a line
    // break.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    // Stored as "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const;  // key names
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    std::string ToText() const;
    // Writes the file atomically, creating missing folders; a replaced file keeps its permissions,
    // a new one is private to the user.
    // Throws rtl::EFileError when it cannot.
    void UpdateFile() const;

private:
    struct Entry {
        std::string Key, Value;
    };
    // Positions by name, case folded: a file of many sections or keys parses in linear time.
    using TNameIndex = std::unordered_map<std::string, size_t, TextHashNoCase, TextEqualNoCase>;
    struct Section {
        std::string Name;
        std::vector<Entry> Entries;
        TNameIndex Keys;
        const Entry* Find(std::string_view key) const;
        void Reindex();
    };
    TIniFile() = default;
    void Parse(std::string_view text);
    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    Section& GetOrAddSection(std::string_view name);

    std::filesystem::path FPath;
    std::vector<Section> FSections;
    TNameIndex FSectionIndex;
};

}  // namespace rtl
