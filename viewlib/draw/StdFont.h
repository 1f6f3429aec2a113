#pragma once

#include <QFont>

namespace viewlib {

// The one font every view draws its text with: a sans-serif face that holds the CJK glyphs
// (Noto Sans CJK SC where installed), 9 points.
QFont StdFont();

// The family name StdFont asks for first.
const char* StdFontFamily();

}  // namespace viewlib
