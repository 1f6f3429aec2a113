#pragma once

#include <QEvent>
#include <cstdint>

class QWidget;

// The host's windows as plug-ins see them: every window is known by a handle, an id in the host's
// registry of guarded widget pointers, so no plug-in keeps a raw pointer to another one's widget;
// window messages travel as Qt events (sent: handled before the call returns; posted: queued).
namespace host {

using THandle = int32_t;
constexpr THandle NoWindow = -1;

// The embedding protocol between the host window and a view.
constexpr uint32_t CONST_UI_MSG_AttachView = 0x8301;         // host to view, sent
constexpr uint32_t CONST_UI_MSG_ViewHandleChanged = 0x8302;  // view to host, posted
constexpr uint32_t CONST_UI_MSG_ViewClosed = 0x8303;         // view to host, sent
// Host to a view of several steps, sent: lParam is the zero-terminated view code of the step
// to open, which the view opens as its own button does.
constexpr uint32_t CONST_UI_MSG_OpenStep = 0x8304;

// The width and height of AttachView's first parameter (0: no size).
constexpr intptr_t MakeSizeParam(int32_t width, int32_t height) {
    return static_cast<intptr_t>((static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32) |
                                 static_cast<uint32_t>(height));
}
constexpr int32_t SizeParamWidth(intptr_t p) {
    return static_cast<int32_t>(static_cast<uint64_t>(p) >> 32);
}
constexpr int32_t SizeParamHeight(intptr_t p) {
    return static_cast<int32_t>(static_cast<uint64_t>(p) & 0xFFFFFFFFu);
}

// A window message delivered to a widget.
class TWindowMessageEvent : public QEvent {
public:
    // One fixed number for every module: each plug-in holds its own copy of this header's code,
    // so a number registered at run time would differ between the host and its plug-ins.
    static constexpr QEvent::Type EventType() {
        return static_cast<QEvent::Type>(QEvent::User + 0x301);
    }
    TWindowMessageEvent(uint32_t msg, intptr_t wParam, intptr_t lParam)
        : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam) {}
    uint32_t Msg;
    intptr_t WParam;
    intptr_t LParam;
    intptr_t Result = 0;
};

struct IHostWindows {
    // The handle of a widget; the same widget keeps its handle until it is destroyed.
    virtual THandle RegisterWindow(QWidget* widget) = 0;
    // nullptr when no living widget has that handle.
    virtual QWidget* FindWindow(THandle handle) = 0;
    virtual bool IsWindow(THandle handle) = 0;
    // Delivers the message at once; the handler's result, 0 when there is no such window.
    virtual intptr_t SendMessage(THandle handle, uint32_t msg, intptr_t wParam,
                                 intptr_t lParam) = 0;
    // Queues the message; false when there is no such window.
    virtual bool PostMessage(THandle handle, uint32_t msg, intptr_t wParam, intptr_t lParam) = 0;

protected:
    ~IHostWindows() = default;
};

}  // namespace host
