#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// What a running client leaves for outside programs on the desktop: named events as files in the
// user's runtime folder, and "dkdjinfo.ini" with its process id in the user's configuration
// folder. Both layouts write the same places.
namespace shellview {

// Set while a client of either layout starts, for the programs that wait for it.
inline constexpr const char* RunEventName = "Quorn30_DUDI_RUN";

// A named event of the desktop session: a file in the user's runtime folder that is written
// when the event is set.
std::filesystem::path NamedEventFile(const std::string& name);
// Sets the event: the file (0600) in a private folder; nothing when it cannot be written.
void SetNamedEvent(const std::string& name);

// "dkdjinfo.ini" in the user's configuration folder.
std::filesystem::path DkdjInfoFile();
// Writes "pid" (and "ver" when `version` is not empty) into section "info" of `file`, making its
// folder private. Throws rtl::Exception when the file cannot be written.
void WriteRunningPID(const std::filesystem::path& file, std::string_view version);

}  // namespace shellview
