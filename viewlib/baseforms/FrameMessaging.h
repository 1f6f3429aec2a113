#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostlib/HostMessages.h"
#include "hostlib/IHostShell.h"

// Messages from the entry plug-ins to the host's main frame, found through hostlib (its handle,
// else the window of the class "Tfrm_MainFrame").
namespace shellview {

// -1 when there is no frame.
hostlib::THandle FindMainFrame();
// Nothing when there is no frame.
void NotifyMainFrame(uint32_t msg);
// The host's result, -1 when there is no frame.
intptr_t SendMainFrameMessage(uint32_t msg, intptr_t wParam, intptr_t lParam);
// WM_COPYDATA with a private copy of `text`; nothing when there is no frame.
void SendMainFrameCopyData(uintptr_t code, std::string_view text);
// Runs `call` on the host's GUI thread (message 1366); -1 when there is no frame.
intptr_t CallInMainFrameThread(const hostlib::TMainThreadCall& call);
// An inner request with a reply: `params` goes out with a fresh reply key and comes back as the
// host's reply without that key (empty when the host gave none). -1 when there is no frame.
intptr_t SendInnerMessage(uintptr_t code, std::string& params);
// The host program's export "SetCustomNavMenuStyle" with the menu code and the style's parameter
// string; false when the host has no such export.
bool CallHostSetCustomNavMenuStyle(std::string_view menuCode, std::string_view params);
// A new GUID as text without braces.
std::string NewShortGuid();

}  // namespace shellview
