#pragma once

#include <cstdint>
#include <functional>

// The messages between the entry plug-ins, their pages and the host's main frame
// ("Tfrm_MainFrame"). Handles are ids of the host's window registry, never addresses.
namespace hostlib {

inline constexpr const char* MainFrameClass = "Tfrm_MainFrame";

// To the client's main view.
inline constexpr uint32_t MsgCompanySwitched = 1043;
inline constexpr uint32_t MsgLogined = 1044;
// To the frame.
inline constexpr uint32_t MsgHelp = 1296;
// wParam: the address of a TMainThreadCall; the host runs it on its GUI thread and answers its
// result.
inline constexpr uint32_t MsgCallInMainThread = 1366;
inline constexpr uint32_t WM_COPYDATA = 0x004A;
// Copy-data codes to the frame.
inline constexpr uintptr_t CopyPageDestroyed = 1302;  // "<function code>|<page handle>"
inline constexpr uintptr_t CopyFrameFunction = 1316;  // empty text
inline constexpr uintptr_t CopyPageArea = 1329;       // "max" or "reset"
inline constexpr uintptr_t CopyInnerEnable = 3074;    // "enable=1" or "enable=0", with a reply
// From the host to a page.
inline constexpr uint32_t MsgPageClose = 1280;
inline constexpr uint32_t MsgPageSkin = 1303;
inline constexpr uint32_t MsgPageNotify = 1334;
inline constexpr uint32_t MsgPageHostObject = 1335;
// To the earlier layout's main page, with lParam PageShowAgainFromHost: run its show again.
inline constexpr uint32_t MsgPageShowAgain = 5451;
inline constexpr intptr_t PageShowAgainFromHost = 4;
// A page that processes messages in the middle of its own work holds this property true
// meanwhile: the host does not destroy it under its feet (a switch of layout waits).
inline constexpr const char* PageBusyProperty = "ulvPageBusy";

// The reply key of an inner message.
inline constexpr const char* InnerReplyKey = "innnerMsgParamUUID";

using TMainThreadCall = std::function<int32_t()>;

// lParam of WM_COPYDATA: a private copy of an 8-bit text with its terminating zero.
struct TCopyData {
    uintptr_t Code;
    uint32_t Size;  // text length + 1
    const char* Data;
    // Set only by the host program when it sends: plug-ins leave it false, so a window can tell
    // the host's requests from those of other senders.
    bool FromHost = false;
};

}  // namespace hostlib
