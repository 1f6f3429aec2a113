#include "viewlib/draw/StdFont.h"

#include <QStringList>

namespace viewlib {

const char* StdFontFamily() { return "Noto Sans CJK SC"; }

QFont StdFont() {
    QFont f;
    // Fallbacks when the CJK face is missing: Qt's font matching takes the first installed one.
    f.setFamilies(QStringList{QString::fromLatin1(StdFontFamily()), QStringLiteral("Noto Sans"),
                              QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    f.setPointSize(9);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

}  // namespace viewlib
