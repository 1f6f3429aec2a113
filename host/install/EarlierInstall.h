#pragma once

#include <filesystem>
#include <vector>

// Laying down the earlier layout (sub-application "93") in <root>/AppModules/ZEDUR: its entry
// plug-in, its own copy of the service library, its business and company modules, its database
// at the level of its scripts, its packaged service configuration (profile "ZEDUR") and its
// system configuration when it has none.
// Throws rtl::Exception or std::filesystem::filesystem_error when a part cannot be laid down.
namespace host {

struct TEarlierParts {
    std::filesystem::path EntryPlugin;     // libadminview.so; empty leaves the layout out
    std::filesystem::path ServiceLibrary;  // copied, never linked: a world of its own
    std::filesystem::path BusinessModule;  // libzedur.so
    std::filesystem::path CompanyModule;   // libCastorel.so
    // The shared libraries the modules find beside themselves (the rendezvous, the host's library).
    std::vector<std::filesystem::path> Neighbours;
};

void LayDownEarlierLayout(const std::filesystem::path& root, const TEarlierParts& parts);

}  // namespace host
