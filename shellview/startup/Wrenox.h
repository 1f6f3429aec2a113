#pragma once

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
// The taxpayer's section of "status.ini"; empty values when the file or section is missing.
TWrenoxStatus ReadWrenoxStatus(const std::string& clientPath, const std::string& taxNumber);

// The add-on program `filename` names, only when it lies inside the channel's folder (after
// resolving links) and is an executable regular file; empty otherwise, which counts as not
// installed.
std::filesystem::path InstalledAddOn(const std::string& clientPath, const std::string& filename);

}  // namespace shellview
