#include "viewlib/views/f_FileInUse.h"

#include <QFile>
#include <QString>

namespace withholdview::reportfill {

bool FileInUse(const std::string& file) {
    QFile f(QString::fromStdString(file));
    if (!f.exists()) return false;
    if (!f.open(QIODevice::ReadWrite)) return true;
    f.close();
    return false;
}

}  // namespace withholdview::reportfill
