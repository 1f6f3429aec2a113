#pragma once

#include <filesystem>

// Where the user's data and the logs of every module lie: one rule, read from the environment.
namespace winapi {

// The user data folder: $ULV_USER_DATA_DIR, else $XDG_DATA_HOME/ulvkhd, else
// ~/.local/share/ulvkhd (relative settings are ignored, as the XDG rules say).
std::filesystem::path UserDataDir();

// The log folder: UserDataDir() / "log" when $ULV_USER_DATA_DIR names the user data; else, for an
// installation named by $ULV_INSTALL_DIR, or else the one a module of the process published as in
// use (PublishInstallationInUse), its own "log" folder, so that each installation in use keeps
// its log beside it; else UserDataDir() / "log". Every log of the system lies in it or in a
// folder below it.
std::filesystem::path LogDir();

// Publishes `root` (absolute) as the installation the process uses, for every module of the
// process: the gateway, loaded from an installation by a program that names none, keeps the
// client's log in that installation. The first publisher's stays; `root` must stay readable
// until WithdrawInstallationInUse(owner). False when another owner published one.
bool PublishInstallationInUse(const char* root, const void* owner);
void WithdrawInstallationInUse(const void* owner);

// The network exchanges' logs: LogDir() / "NetworkInteraction".
std::filesystem::path NetworkLogDir();

}  // namespace winapi
