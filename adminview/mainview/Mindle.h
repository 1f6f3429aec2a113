#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The sibling tool the earlier layout starts beside its main window, and the first-run guide.
namespace adminview {

struct TMindleCompany {
    std::string TaxNumber;
    std::string Name;
    std::string TaxOfficeCode;
    std::string TaxOfficeName;
    std::string IndustryCode;
};

struct TMindleInput {
    // The host's start parameters "runmode" and "AppDomain".
    std::string RunMode;
    std::string AppDomain;
    std::string UserDataPath;
    std::string TaxNumber;
    std::vector<TMindleCompany> Companies;
};

// The tool's arguments, one per piece, each the Base64 of "name=value": "runmode=hvk" (only in
// that mode), "dkdjpath=", "AppDomain=" ("DUDI2.1" when the host gave none), "qysh=" and, with
// companies, "nsrlist=" with their JSON array.
std::vector<std::string> GetMindleParams(const TMindleInput& input);
// The companies as an indented JSON array; every character outside printable ASCII and "/" are
// escaped ("\uXXXX", "\/").
std::string MindleCompanyJson(const std::vector<TMindleCompany>& companies);

// The guide's file name ends in ".xml" in any case.
bool GuideFileNameValid(const std::filesystem::path& file);

}  // namespace adminview
