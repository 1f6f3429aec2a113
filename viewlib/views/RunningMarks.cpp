/*
 * Publishes that a client is running through small files: an event file holding "1" and an ini
 * file with the process id. Both paths start in UserFolder, and each writer makes its folder
 * before it writes the file.
 */
#include "viewlib/views/RunningMarks.h"

#include <fcntl.h>
#include <unistd.h>

#include <QStandardPaths>

#include "rtl/IniFile.h"

namespace shellview {

namespace fs = std::filesystem;

namespace {

// An empty answer means the platform has no such location; the temporary folder then takes its
// place.
fs::path UserFolder(QStandardPaths::StandardLocation where) {
    QString base = QStandardPaths::writableLocation(where);
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return fs::path(base.toStdString()) / "Kelmora";
}

// Errors are dropped here, so a folder that could not be made shows only when the file is written.
void MakePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
}

}  // namespace

fs::path NamedEventFile(const std::string& name) {
    return UserFolder(QStandardPaths::RuntimeLocation) / "events" / name;
}

void SetNamedEvent(const std::string& name) {
    const fs::path file = NamedEventFile(name);
    MakePrivateFolder(file.parent_path());
    // Truncating keeps the content at one byte however often the event is set.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!::write(fd, "1", 1);
    ::close(fd);
}

fs::path DkdjInfoFile() {
    return UserFolder(QStandardPaths::GenericConfigLocation) / "Common" / "dkdjinfo.ini";
}

void WriteRunningPID(const fs::path& file, std::string_view version) {
    MakePrivateFolder(file.parent_path());
    rtl::TIniFile ini(file);
    ini.WriteString("info", "pid", std::to_string(::getpid()));
    if (!version.empty()) ini.WriteString("info", "ver", version);
    ini.UpdateFile();
}

}  // namespace shellview
