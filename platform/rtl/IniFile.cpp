#include "rtl/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/Text.h"

namespace rtl {

namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A name that would not read back as itself is refused rather than written wrong. A key line
// must not look like a comment or a section, nor hold the "=" that ends the key.
void CheckName(std::string_view name, bool isKey) {
    bool ok = !name.empty() && Trim(name) == name && !HasLineBreak(name);
    if (ok && isKey) {
        ok = name[0] != ';' && name[0] != '[' && name.find('=') == std::string_view::npos;
    }
    if (!ok) {
        throw EConvertError(std::string(isKey ? "invalid INI key '" : "invalid INI section '") +
                            std::string(name) + "'");
    }
}

void CheckValue(std::string_view value) {
    if (HasLineBreak(value)) throw EConvertError("INI value holds a line break");
}

std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
    return what + " '" + path.string() + "': " + std::strerror(errno);
}

}  // namespace

TIniFile::TIniFile(std::filesystem::path path) : FPath(std::move(path)) {
    std::error_code ec;
    if (!std::filesystem::exists(FPath, ec)) return;
    std::ifstream in(FPath, std::ios::binary);
    if (!in || std::filesystem::is_directory(FPath, ec)) {
        throw EFileError(ErrnoText("cannot read INI file", FPath));
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw EFileError(ErrnoText("cannot read INI file", FPath));
    Parse(text);
}

TIniFile TIniFile::FromText(std::string_view text, std::filesystem::path path) {
    TIniFile ini;
    ini.FPath = std::move(path);
    ini.Parse(text);
    return ini;
}

void TIniFile::Parse(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string_view::npos) eol = text.size();
        const std::string line = Trim(text.substr(pos, eol - pos));
        pos = eol + 1;
        if (eol + 1 < text.size() && text[eol] == '\r' && text[eol + 1] == '\n') ++pos;

        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            current = &GetOrAddSection(Trim(std::string_view(line).substr(1, line.size() - 2)));
            continue;
        }
        const size_t eq = line.find('=');
        // Lines outside a section and lines without "=" carry nothing readable.
        if (!current || eq == std::string::npos) continue;
        std::string key = Trim(std::string_view(line).substr(0, eq));
        if (key.empty()) continue;
        // The first of duplicate keys wins, as a read would find it first.
        if (current->Keys.try_emplace(key, current->Entries.size()).second) {
            current->Entries.push_back({std::move(key), Trim(line.substr(eq + 1))});
        }
    }
}

const TIniFile::Entry* TIniFile::Section::Find(std::string_view key) const {
    auto it = Keys.find(key);
    return it == Keys.end() ? nullptr : &Entries[it->second];
}

void TIniFile::Section::Reindex() {
    Keys.clear();
    for (size_t i = 0; i < Entries.size(); ++i) Keys.try_emplace(Entries[i].Key, i);
}

const TIniFile::Section* TIniFile::FindSection(std::string_view name) const {
    auto it = FSectionIndex.find(name);
    return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

TIniFile::Section* TIniFile::FindSection(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

TIniFile::Section& TIniFile::GetOrAddSection(std::string_view name) {
    if (Section* s = FindSection(name)) return *s;
    FSectionIndex.try_emplace(std::string(name), FSections.size());
    FSections.push_back({std::string(name), {}, {}});
    return FSections.back();
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    if (const Section* s = FindSection(section)) {
        if (const Entry* e = s->Find(key)) return e->Value;
    }
    return std::string(def);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
    return StrToIntDef(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const std::string v = ReadString(section, key, "");
    if (v == "1" || SameText(v, "true")) return true;
    if (v == "0" || SameText(v, "false")) return false;
    return def;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    return StrToFloatDef(ReadString(section, key, ""), def);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    CheckName(section, false);
    CheckName(key, true);
    CheckValue(value);
    Section& s = GetOrAddSection(section);
    if (auto it = s.Keys.find(key); it != s.Keys.end()) {
        s.Entries[it->second].Value = value;
        return;
    }
    s.Keys.try_emplace(std::string(key), s.Entries.size());
    s.Entries.push_back({std::string(key), std::string(value)});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    return s && s->Find(key) != nullptr;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const auto& s : FSections) names.push_back(s.Name);
    return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section)) {
        for (const auto& e : s->Entries) keys.push_back(e.Key);
    }
    return keys;
}

void TIniFile::EraseSection(std::string_view section) {
    if (std::erase_if(FSections, [&](const Section& s) { return SameText(s.Name, section); }) == 0)
        return;
    FSectionIndex.clear();
    for (size_t i = 0; i < FSections.size(); ++i) FSectionIndex.try_emplace(FSections[i].Name, i);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    if (Section* s = FindSection(section)) {
        if (std::erase_if(s->Entries, [&](const Entry& e) { return SameText(e.Key, key); }) > 0)
            s->Reindex();
    }
}

std::string TIniFile::ToText() const {
    std::string out;
    for (const auto& s : FSections) {
        out += '[' + s.Name + "]\n";
        for (const auto& e : s.Entries) out += e.Key + '=' + e.Value + '\n';
        out += '\n';
    }
    return out;
}

void TIniFile::UpdateFile() const {
    if (FPath.empty()) throw EFileError("INI file has no name");
    std::filesystem::path dir = FPath.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw EFileError("cannot create folder '" + dir.string() + "': " + ec.message());

    // Readers see either the old or the new content, never a half-written file.
    ReplaceFileAtomically(FPath, ToText());
}

}  // namespace rtl
