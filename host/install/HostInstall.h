#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "host/InstallLayout.h"
#include "rtl/Interface.h"

// Laying down an installation folder: the libraries the host loads, the service configuration,
// the installation keys, the withholding client's folders, its database at the current schema
// level and its encrypted connection file, and the data files the build ships. The host's
// stand-in program and the fixture installations of tests both lay theirs out with these.
// `root` is the absolute installation folder.
// Throws rtl::Exception or std::filesystem::filesystem_error from every function that cannot do
// its part.
namespace host {

// Copies `source` to `target` through a partial file, flushed and renamed into place, so that a
// library a process has mapped keeps its file intact; creates the target's folder. A target with
// the source's size, modification time and mode is the copy placed before and stays as it is.
void PlaceFile(const std::filesystem::path& source, const std::filesystem::path& target);
// Places `built` in <root>/<folder> under its own name; returns the entry relative to the root
// ("Common/libglobalsvc.so").
std::string AddFile(const std::filesystem::path& root, const std::filesystem::path& built,
                    std::string_view folder = CommonEntry);

// Writes ServiceConfig.app with one profile named after the product code that loads `entries`
// in order, and makes it the default profile; a file that says so already is left as it is.
void WriteServiceConfig(const std::filesystem::path& root, const std::vector<std::string>& entries);

// Stores both installation keys and the salt of the wage rows' tags (its shipped value) in
// Common/Security.ini; an empty key text stores the shipped value.
void WriteInstallKeys(const std::filesystem::path& root, std::string_view dbConfigKey = {},
                      std::string_view configFileKey = {});
// The key text the installation holds under `name` (its Security.ini or the shipped value).
std::string InstallKey(const std::filesystem::path& root, std::string_view name);

// The withholding client's folders and the database's folder.
void MakeClientFolders(const std::filesystem::path& root);
// Creates the database `file`, or brings it up to the current schema level.
void CreateDatabase(const std::filesystem::path& file);
// The plain connection file naming `database` under MainConnectionName. A relative database
// path is taken from the installation's data folder (DataFolderEntry).
std::string ConnectionXml(std::string_view database);
// Encrypts `plain` with the installation's DBConfigKey into the client's connection file, unless
// the file there decrypts to `plain` already.
void WriteConnectionFile(const std::filesystem::path& root, std::string_view plain);
// The main connection (MainConnectionName) of the client's connection file, its database found
// as the client finds it: a relative name in the data folder; not yet connected. The decrypted
// file lives in the private temporary folder only while it is read.
rtl::Ref<dbgate::IDBMechanism> OpenMainConnection(const std::filesystem::path& root);

// The client's descriptor at ClientDescriptorEntry: <SUBAPP><VERSION>`version`</VERSION></SUBAPP>
// packaged with the installation's DBConfigKey. A descriptor that holds these bytes already is
// left as it is.
void WriteClientDescriptor(const std::filesystem::path& root, std::string_view version);

// The installation a program lies in: <root> when `program` is <root>/<ClientEntry>/<name> and
// <root> holds ServiceConfig.app; empty for a program elsewhere (in the build tree).
std::filesystem::path InstallationOfProgram(const std::filesystem::path& program);

// Copies every file below `shipped` to the same place below `root`, replacing copies that
// differ (PlaceFile).
// Left out: "temp" folders (what a run left behind) and Common/Security.ini (the installation
// keeps its own keys).
void CopyShippedFiles(const std::filesystem::path& shipped, const std::filesystem::path& root);

}  // namespace host
