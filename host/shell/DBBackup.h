#pragma once

#include <filesystem>
#include <string>

#include "host/InstallLayout.h"

// The automatic backup of the client's database when the host closes: an online copy through
// SQLite's backup, into the installation's backup folder, keeping the newest copies.
namespace host {

inline constexpr const char* BackupEntry = BackupFolderEntry;

// Copies `database` into `folder` as "UlvKHD_<stamp>.db" (mode 0600; the folder 0700), then
// deletes the oldest copies beyond `keep`. False with the reason in `error`; a failed copy
// leaves no file behind.
bool BackupDatabase(const std::filesystem::path& database, const std::filesystem::path& folder,
                    const std::string& stamp, int keep, std::string& error);

}  // namespace host
