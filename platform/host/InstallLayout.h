#pragma once

// Where the parts of an installation lie, relative to its root. The host finds everything from
// the root; the service library finds the root from its own place (<root>/Common).
namespace host {

inline constexpr const char* ProductCode = "UlvKHD";
// The withholding client's main connection in its connection file.
inline constexpr const char* MainConnectionName = "UlvKHDMainCon";
inline constexpr const char* CommonEntry = "Common";
inline constexpr const char* ServiceLibraryEntry = "Common/libsvclib.so";
inline constexpr const char* ServiceConfigEntry = "ServiceConfig.app";
// The database library the client loads from the root.
inline constexpr const char* DBGateEntry = "libdbgate.so";
// The withholding client's folder.
inline constexpr const char* ClientEntry = "AppModules/UlvKHD";
// The earlier layout's folder (sub-application "93") and its entry plug-in there.
inline constexpr const char* EarlierLayoutEntry = "AppModules/ZEDUR";
inline constexpr const char* EarlierLayoutPlugin = "libadminview.so";
inline constexpr const char* EarlierLayoutCode = "93";
// The withholding client's descriptor (its version, packaged): the earlier layout takes its
// presence for "the new client is installed".
inline constexpr const char* ClientDescriptorEntry = "AppComs/Main/UlvKHDAppComs.app";
inline constexpr const char* ConnectionFileEntry = "AppModules/UlvKHD/AppComs/DB/UlvKHDDB.dbc";
// The folder of the agents' databases: a connection file names its database relative to it, so
// that the installation keeps working wherever it is moved.
inline constexpr const char* DataFolderEntry = "Data";
inline constexpr const char* DatabaseName = "UlvKHD.db";
inline constexpr const char* DatabaseEntry = "Data/UlvKHD.db";
// Where the host puts the copies of the database when it closes.
inline constexpr const char* BackupFolderEntry = "Data/Backup";
// The program the multi-company desktop launcher starts: the host lays it into the root.
inline constexpr const char* MultiCompanyLauncherEntry = "Morvel_SH";

}  // namespace host
