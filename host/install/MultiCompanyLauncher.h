#pragma once

#include <filesystem>

// The program the multi-company desktop launcher of the application-mode page starts.
namespace host {

// Writes "<root>/Morvel_SH" (MultiCompanyLauncherEntry), a script that runs `program` (the host)
// on the installation `root` with the arguments it was given; an existing one is replaced
// whole, unless it is that script with mode 0700 already. False when either path holds a control character (no line of a script can hold it) or
// the file could not be written.
bool LayMultiCompanyLauncher(const std::filesystem::path& root,
                             const std::filesystem::path& program);

}  // namespace host
