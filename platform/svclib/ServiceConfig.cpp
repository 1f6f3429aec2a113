#include "svclib/ServiceConfig.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "rtl/Format.h"
#include "rtl/Text.h"

namespace svclib {

namespace {

constexpr std::string_view PluginKey = "Plugin";

// The number n of a key "Plugin<n>"; -1 for any other key.
int32_t PluginNumber(std::string_view key) {
    if (!rtl::StartsText(PluginKey, key) || key.size() == PluginKey.size()) return -1;
    std::string_view digits = key.substr(PluginKey.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return rtl::StrToIntDef(digits, -1);
}

}  // namespace

TServiceConfig::TServiceConfig() : FIni(rtl::TIniFile::FromText("")) {}

TServiceConfig::TServiceConfig(std::string_view text, std::filesystem::path folder)
    : FIni(rtl::TIniFile::FromText(text)), FFolder(std::move(folder)) {}

bool TServiceConfig::LoadFile(const std::filesystem::path& path, TServiceConfig& config,
                              std::string& error) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec || !std::filesystem::is_regular_file(full, ec)) {
        error = rtl::Format("服务配置文件不存在：%s", {path.string()});
        return false;
    }
    std::ifstream in(full, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        error = rtl::Format("读取服务配置文件失败：%s", {full.string()});
        return false;
    }
    config = TServiceConfig(text.str(), full.parent_path());
    return true;
}

bool TServiceConfig::HasProfile(std::string_view name) const {
    return !name.empty() && FIni.SectionExists(name);
}

std::string TServiceConfig::DefaultProfile() const {
    std::string name = rtl::Trim(FIni.ReadString(DefaultSection, "Profile", ""));
    return name.empty() ? std::string(DefaultSection) : name;
}

std::string TServiceConfig::ProfileFor(std::string_view productCode) const {
    std::string code = rtl::Trim(productCode);
    return HasProfile(code) ? code : DefaultProfile();
}

std::vector<std::string> TServiceConfig::PluginEntries(std::string_view profile) const {
    std::vector<std::pair<int32_t, std::string>> numbered;
    for (const std::string& key : FIni.ReadSection(profile)) {
        int32_t n = PluginNumber(key);
        if (n >= 0) numbered.emplace_back(n, FIni.ReadString(profile, key, ""));
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> entries;
    for (auto& [n, value] : numbered) entries.push_back(std::move(value));
    return entries;
}

bool TServiceConfig::ResolvePluginPath(const std::filesystem::path& folder, std::string_view entry,
                                       std::filesystem::path& path, std::string& error) {
    std::string text = rtl::ReplaceAll(rtl::Trim(entry), "\\", "/");
    std::filesystem::path rel(text);
    bool refused = text.empty() || rel.is_absolute() || text.front() == '/' ||
                   text.find('\0') != std::string::npos || !folder.is_absolute();
    for (const auto& part : rel) {
        if (part == "..") refused = true;
    }
    if (refused) {
        error = rtl::Format("服务配置中的组件路径无效：%s", {std::string(entry)});
        return false;
    }
    path = (folder / rel).lexically_normal();
    return true;
}

}  // namespace svclib
