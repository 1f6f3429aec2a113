#pragma once

// Include in one source of a test program that prints reports: the font library under Qt keeps
// a cache it never frees, and the leak checker of the sanitizer build is told so.
extern "C" __attribute__((visibility("default"), used)) inline const char*
__lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
