/*
 * Tests whether an existing file is held by looking for lock files beside it, then probing for a
 * record lock, then opening it for reading and writing. ConfirmFileNameToWrite first turns the
 * name into a clean absolute path and checks its folder, then runs that test, and changes the
 * caller's path only when every check passes.
 */
#include "viewlib/views/f_FileInUse.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace viewlib {

namespace {

// A lock by fcntl or flock of another process on the whole file.
bool WriteLockHeld(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    // Start 0 with length 0 covers the file to its end, however long it grows.
    probe.l_len = 0;
    // F_GETLK places no lock: the kernel overwrites the probe with a conflicting lock or sets
    // F_UNLCK. Since the probe asks for a write lock, another process's read lock conflicts too.
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool LockFileBeside(const QFileInfo& info) {
    const QString dir = info.absolutePath() + u'/';
    const QString name = info.fileName();
    return QFileInfo::exists(dir + QStringLiteral("~$") + name) ||
           QFileInfo::exists(dir + QStringLiteral(".~lock.") + name + u'#');
}

}  // namespace

bool FileInUse(const std::string& file) {
    const QString name = QString::fromStdString(file);
    const QFileInfo info(name);
    if (!info.exists() || info.isDir()) return false;
    if (LockFileBeside(info) || WriteLockHeld(name)) return true;
    QFile f(name);
    // ReadWrite without Truncate keeps the content. A file the user may not write fails here and
    // so counts as in use.
    if (!f.open(QIODevice::ReadWrite)) return true;
    f.close();
    return false;
}

bool ConfirmFileNameToWrite(std::string& path) {
    const QString trimmed = QString::fromStdString(path).trimmed();
    if (trimmed.isEmpty()) return false;
    // A relative name is taken from the current folder: in /home/u, "out/../a.xls" becomes
    // /home/u/a.xls. An absolute name is only cleaned.
    const QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(trimmed)));
    if (info.fileName().isEmpty() || info.isDir() || !QFileInfo(info.absolutePath()).isDir())
        return false;
    if (FileInUse(info.absoluteFilePath().toStdString())) return false;
    path = info.absoluteFilePath().toStdString();
    return true;
}

std::string FileInUseText(const std::string& shownName) {
    return "\"" + shownName + "\"文件正在被使用，请先关闭该文件，再进行本操作。";
}

}  // namespace viewlib
