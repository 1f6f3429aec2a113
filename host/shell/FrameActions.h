#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <vector>

#include "EntryPlugin.h"

// The frame's menu of the entry plug-in's frame actions: the multi-company manager, the switch to
// the earlier layout, the user manual, the earlier layout's settings centre and help. Each shows
// only when the plug-in exports it and, where it has one, its visibility query answers "1".
namespace host {

// How an export is called: each through its own type (a call through another type is undefined).
enum class TFrameCallKind {
    // void(handle, value, char** buffer): the buffer holds the address of a parameter text.
    Buffer,
    // void(handle, value, value).
    Values,
    // int32_t(handle, value, char** buffer).
    BufferInt,
};

struct TFrameAction {
    const char* Export;
    const char* Title;
    // The export that answers "ChannelCanVisible"; nullptr: always shown.
    const char* VisibleWhen;
    // The first argument: the frame's handle (the owner of what it opens) or 0.
    bool FrameOwned;
    TFrameCallKind Kind = TFrameCallKind::Buffer;
};

const std::vector<TFrameAction>& FrameActions();

// Whether the plug-in offers `action` now.
bool FrameActionOffered(TEntryPlugin& entry, const TFrameAction& action);

// Calls the plug-in's export of `action` through its type; false when it has none.
bool CallFrameAction(TEntryPlugin& entry, const TFrameAction& action, intptr_t first);

// Adds the menu to `frame`; `entry` gives the entry plug-in running when the menu opens (none
// while the host changes layout).
void InstallFrameMenu(QMainWindow& frame, std::function<TEntryPlugin*()> entry,
                      intptr_t frameHandle);

}  // namespace host
