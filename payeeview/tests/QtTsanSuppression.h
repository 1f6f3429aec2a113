#pragma once

// Include in one source of a test program run under ThreadSanitizer: Qt is not built with it, so
// the allocations its own pooled threads make look like races. The reports are dropped only for
// allocations made from within Qt's libraries; the program's own code stays checked.
extern "C" __attribute__((visibility("default"), used)) inline const char*
__tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n";
}
