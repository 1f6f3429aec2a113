#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The tax office's add-on channel below the client's folder: its install notice program and the
// state file "status.ini" with one section per taxpayer identification number.
namespace shellview {

// The first four characters of the region code.
std::string AreaCode4(std::string_view regionCode);
// <client>/Startup/Wrenox/
std::filesystem::path WrenoxFolder(const std::string& clientPath);
std::filesystem::path InstallNoticeProgram(const std::string& clientPath);

struct TWrenoxStatus {
    std::string Enable;
    std::string Filename;
};
// The add-on writes "status.ini"; a larger one is not read.
inline constexpr std::uintmax_t MaxWrenoxStatusBytes = 64 * 1024;
// The taxpayer's section of a "status.ini" text.
TWrenoxStatus ParseWrenoxStatus(std::string_view text, const std::string& taxNumber);
// The same from the channel's file; empty values when the file or section is missing or the file
// is too large.
TWrenoxStatus ReadWrenoxStatus(const std::string& clientPath, const std::string& taxNumber);

// The add-on program `filename` names, only when it lies inside the channel's folder (after
// resolving links) and is an executable regular file; empty otherwise, which counts as not
// installed.
std::filesystem::path InstalledAddOn(const std::string& clientPath, const std::string& filename);

}  // namespace shellview
