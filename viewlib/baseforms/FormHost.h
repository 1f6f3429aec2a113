#pragma once

#include <QColor>
#include <QThread>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "hostlib/IHostShell.h"

// What the base forms share: the host context a form takes once when it is made, the skin, and
// the rule that forms are made, shown modally and destroyed on the GUI thread only.
namespace shellview::forms {

// The host context, read through hostlib when a form is made and never refreshed.
struct THostContext {
    hostlib::THandle MainFrame = -1;
    std::string AppPath;
    std::string SubAppCode;
    std::string SubAppPath;
    std::string FuncCode;
    hostlib::TCompanyInfo Company;
    // The dialogs' skin scheme name.
    std::string SkinScheme;
};
THostContext InitHostContext();

// 0xRRGGBB as the host's skin gives it.
inline QColor SkinColor(uint32_t rgb) { return QColor::fromRgb(rgb); }

// The font size and colour of the skin on the form and its colour as the form's background.
void ApplySkinFont(QWidget& form, const hostlib::TSkin& skin);
void SetBackground(QWidget& widget, const QColor& color);

// The file of a skin picture named by the host: the name itself when a file of that name exists,
// else the name below the application path when that exists; empty when neither does or the name
// is empty.
std::string ResolveSkinFile(std::string_view name, std::string_view appPath);

// True on the thread of the application object (also when there is none yet).
bool OnGuiThread();

// Runs `call` on the GUI thread: at once there, else through the host frame's GUI-thread call,
// waiting for its result. Without a host frame nothing runs: -1, and `what` is logged.
int32_t RunOnGuiThread(const std::function<int32_t()>& call, std::string_view what);

// Makes a form on the GUI thread from any thread; nullptr when it could not be handed over.
template <class T, class... A>
T* CreateForm(A&&... args) {
    T* form = nullptr;
    RunOnGuiThread(
        [&]() -> int32_t {
            form = new T(std::forward<A>(args)...);
            return 0;
        },
        "CreateForm");
    return form;
}

// Destroys a form on the GUI thread from any thread. A form that cannot be handed over is left
// to its owner (logged): destroying widgets off the GUI thread is never safe.
void FreeForm(QWidget* form);

// Sets `dialog`'s bounds to the work area of its screen (the desktop without the task bar).
void FitDialogToWorkArea(QWidget& dialog);

// Brings `window` to the front (restoring it when minimised); whether it is the active window
// afterwards. The window system may refuse; nothing else is tried then.
bool ForceForeground(QWidget* window);

// F1: the host frame is asked for help (message 1296); nothing without a frame.
void NotifyHelp();

}  // namespace shellview::forms
