/*
 * Reads the host's state into one value, carries skin settings over to Qt fonts and palettes,
 * finds skin files and moves work to the GUI thread. RunOnGuiThread is the core of the last part:
 * it runs a call in place or hands it to the main frame, and FreeForm deletes forms through it.
 * The functions keep no state of their own between calls.
 */
#include "viewlib/baseforms/FormHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>

#include "framework/f_Debug.h"
#include "hostlib/HostLib.h"
#include "viewlib/baseforms/FrameMessaging.h"

namespace shellview::forms {

THostContext InitHostContext() {
    THostContext c;
    c.MainFrame = hostlib::GetMainFrameHandle();
    c.AppPath = hostlib::GetAppPath();
    c.SubAppCode = hostlib::GetCurSubAppCode();
    // Needs the code stored just before, so these two steps must stay in this order.
    c.SubAppPath = hostlib::GetSubAppPath(c.SubAppCode);
    c.FuncCode = hostlib::GetCurFuncCode();
    c.Company = hostlib::GetCompanyInfoVO();
    c.SkinScheme = hostlib::GetSkin().SkinScheme;
    return c;
}

void SetBackground(QWidget& widget, const QColor& color) {
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Window, color);
    widget.setPalette(pal);
    // Without this a child widget would not paint the new Window colour.
    widget.setAutoFillBackground(true);
}

void ApplySkinFont(QWidget& form, const hostlib::TSkin& skin) {
    QFont f = form.font();
    // A size of 0 or less is no valid point size; the form then keeps its own.
    if (skin.SysFontSize > 0) f.setPointSize(skin.SysFontSize);
    form.setFont(f);
    QPalette pal = form.palette();
    pal.setColor(QPalette::WindowText, SkinColor(skin.SysFontColor));
    pal.setColor(QPalette::Text, SkinColor(skin.SysFontColor));
    form.setPalette(pal);
}

std::string ResolveSkinFile(std::string_view name, std::string_view appPath) {
    if (name.empty()) return {};
    std::error_code ec;
    const std::filesystem::path own{std::string(name)};
    // With an error code the check reports failure as "no such file" instead of throwing.
    if (std::filesystem::is_regular_file(own, ec)) return std::string(name);
    // The parts are joined as they stand, so the separator must come with one of them: "/app/" and
    // "skin/a.png" give "/app/skin/a.png".
    const std::string below = std::string(appPath) + std::string(name);
    if (std::filesystem::is_regular_file(below, ec)) return below;
    return {};
}

bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

int32_t RunOnGuiThread(const std::function<int32_t()>& call, std::string_view what) {
    if (OnGuiThread()) return call();
    // Without a frame the hand-over would run nothing; the form is refused instead of being
    // touched off the GUI thread.
    if (FindMainFrame() <= 0) {
        framework::DebugLogError("[" + std::string(what) + "]后台线程中无主窗口可转交，窗体未打开。");
        return -1;
    }
    // The call may refer to locals of the caller, as the one in CreateForm does, so it has to
    // finish before this function returns.
    const hostlib::TMainThreadCall handed = call;
    return static_cast<int32_t>(CallInMainFrameThread(handed));
}

void FreeForm(QWidget* form) {
    if (!form) return;
    RunOnGuiThread(
        [form]() -> int32_t {
            delete form;
            return 0;
        },
        "FreeForm");
}

void FitDialogToWorkArea(QWidget& dialog) {
    const QScreen* s = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    dialog.setGeometry(s->availableGeometry());
}

bool ForceForeground(QWidget* window) {
    if (!window) return false;
    if (window->isMinimized()) window->showNormal();
    if (window->isActiveWindow()) return true;
    window->raise();
    window->activateWindow();
    // Activation is only a request to the window system, so the outcome is read back.
    return window->isActiveWindow();
}

void NotifyHelp() { NotifyMainFrame(hostlib::MsgHelp); }

}  // namespace shellview::forms
