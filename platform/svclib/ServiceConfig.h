#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/IniFile.h"

namespace svclib {

// The service configuration file "ServiceConfig.app" (format: see IServiceConfig.h), read into
// memory. Library paths are resolved against the folder of the file.
class TServiceConfig {
public:
    static constexpr const char* FileName = "ServiceConfig.app";
    static constexpr const char* DefaultSection = "Default";

    // An empty configuration: no profiles.
    TServiceConfig();
    // Parses the text; `folder` must be absolute.
    TServiceConfig(std::string_view text, std::filesystem::path folder);

    // Reads the file; false with `error` when it is missing or unreadable.
    static bool LoadFile(const std::filesystem::path& path, TServiceConfig& config,
                         std::string& error);

    const std::filesystem::path& Folder() const { return FFolder; }
    bool HasProfile(std::string_view name) const;
    // [Default] Profile=, or "Default" when it is not given.
    std::string DefaultProfile() const;
    // The profile named by the product code when there is one, else DefaultProfile().
    std::string ProfileFor(std::string_view productCode) const;
    // The profile's Plugin<n> values in the order of n (other keys are ignored).
    std::vector<std::string> PluginEntries(std::string_view profile) const;

    // The absolute path of a library entry: relative, without a ".." part, inside `folder`.
    // "\" counts as a separator. False with `error` for anything else.
    static bool ResolvePluginPath(const std::filesystem::path& folder, std::string_view entry,
                                  std::filesystem::path& path, std::string& error);

private:
    rtl::TIniFile FIni;
    std::filesystem::path FFolder;
};

}  // namespace svclib
