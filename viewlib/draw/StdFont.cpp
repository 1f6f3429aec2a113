#include "viewlib/draw/StdFont.h"

#include <QStringList>

namespace viewlib {

const char* StdFontFamily() { return "Noto Sans CJK SC"; }

QFont StdFont() {
    QFont f;
    // Fallbacks when the CJK face is missing: Qt's font matching takes the first installed one.
    // Texts made at run time: Qt's font cache outlives the plug-in that asked, and must not keep
    // pointers into its constant data.
    f.setFamilies(QStringList{QString::fromLatin1(StdFontFamily()),
                              QString::fromLatin1("Noto Sans"), QString::fromLatin1("DejaVu Sans"),
                              QString::fromLatin1("sans-serif")});
    f.setPointSize(9);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

}  // namespace viewlib
