#include "viewlib/views/f_FileInUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace withholdview::reportfill {

bool FileInUse(const std::string& file) {
    QFile f(QString::fromStdString(file));
    if (!f.exists()) return false;
    const QFileInfo info(f);
    if (QFileInfo::exists(info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() + "#")))
        return true;
    if (!f.open(QIODevice::ReadWrite)) return true;
    f.close();
    return false;
}

std::string FileInUseText(const std::string& shownName) {
    return "\"" + shownName + "\"文件正在被使用，请先关闭该文件，再进行本操作。";
}

}  // namespace withholdview::reportfill
