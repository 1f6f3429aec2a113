/*
 * Finds the host's main frame and sends it plain messages, text through WM_COPYDATA, and requests
 * that get a reply. Each send looks the frame up again through FindMainFrame, so no handle is
 * cached between calls. A request with a reply goes out under a fresh key, and the reply is then
 * collected from hostlib under that key. The navigation menu style takes another path: a function
 * exported by the running program is called directly.
 */
#include "viewlib/baseforms/FrameMessaging.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "hostlib/HostLib.h"
#include "framework/f_Accessors.h"
#include "svclib/IBaseFuncs.h"
#include "hostlib/ParamString.h"

namespace shellview {

hostlib::THandle FindMainFrame() {
    const hostlib::THandle frame = hostlib::GetMainFrameHandle();
    // Zero and negative handles both count as no frame, and the callers test the result the same
    // way.
    if (frame > 0) return frame;
    return hostlib::FindWindowByClass(hostlib::MainFrameClass);
}

void NotifyMainFrame(uint32_t msg) { SendMainFrameMessage(msg, 0, 0); }

intptr_t SendMainFrameMessage(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    const hostlib::THandle frame = FindMainFrame();
    if (frame <= 0) return -1;
    return hostlib::SendMessageTo(frame, msg, wParam, lParam);
}

namespace {

intptr_t SendCopyData(hostlib::THandle frame, uintptr_t code, std::string_view text) {
    // The host reads a private, zero-terminated copy that lives until the send returns.
    std::vector<char> copy(text.begin(), text.end());
    // The terminator counts in the size sent: "abc" travels as 4 bytes.
    copy.push_back('\0');
    hostlib::TCopyData data{code, static_cast<uint32_t>(copy.size()), copy.data()};
    return hostlib::SendMessageTo(frame, hostlib::WM_COPYDATA, 0,
                                  reinterpret_cast<intptr_t>(&data));
}

}  // namespace

bool CallHostSetCustomNavMenuStyle(std::string_view menuCode, std::string_view params) {
    // The running program's own exports: the host is already loaded.
    using TSetStyle = bool (*)(const char*, const char*);
    void* self = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (!self) return false;
    auto setStyle = reinterpret_cast<TSetStyle>(::dlsym(self, "SetCustomNavMenuStyle"));
    ::dlclose(self);
    if (!setStyle) return false;
    // A string_view need not end in a zero, so both are copied into strings before c_str() is
    // passed on.
    const std::string code(menuCode), text(params);
    return setStyle(code.c_str(), text.c_str());
}

void SendMainFrameCopyData(uintptr_t code, std::string_view text) {
    const hostlib::THandle frame = FindMainFrame();
    if (frame > 0) SendCopyData(frame, code, text);
}

intptr_t CallInMainFrameThread(const hostlib::TMainThreadCall& call) {
    // Only the address of `call` travels, so the object must stay alive until the send returns.
    return SendMainFrameMessage(hostlib::MsgCallInMainThread, reinterpret_cast<intptr_t>(&call),
                                0);
}

std::string NewShortGuid() {
    // 32 hexadecimal digits, grouped as a GUID is written.
    const std::string hex = framework::GetBaseFuncs()->NewSerialNo();
    if (hex.size() != 32) return hex.substr(0, 40);
    // Groups of 8-4-4-4-12 make 36 characters: "0123456789ABCDEF0123456789ABCDEF" becomes
    // "01234567-89AB-CDEF-0123-456789ABCDEF". A serial of another length is returned ungrouped,
    // cut to 40 characters.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20);
}

intptr_t SendInnerMessage(uintptr_t code, std::string& params) {
    const hostlib::THandle frame = FindMainFrame();
    // Without a frame the caller's `params` stay untouched.
    if (frame <= 0) return -1;
    const std::string key = NewShortGuid();
    params = SetParamValue(params, hostlib::InnerReplyKey, key);
    const intptr_t result = SendCopyData(frame, code, params);
    bool found = false;
    // The reply is taken only after the send has returned, so the host must have stored it under
    // this key by then.
    params = DeleteParamValue(hostlib::TakeNamedReply(key, found), hostlib::InnerReplyKey);
    return result;
}

}  // namespace shellview
