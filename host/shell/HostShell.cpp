/*
 * Serves the plug-ins' requests to the host: message boxes, balloons, pages in the main frame,
 * window messages, sub-application folders and settings. Window and page work goes through
 * FWindows and the frame; while no frame is attached, those calls return a neutral answer such as
 * -1, false or empty text. Posting and sending window messages can start on any thread, since both
 * hand the work to the GUI thread and wait for it. Sub-application lookups all rest on the
 * code-to-folder map given at construction.
 */
#include "HostShell.h"

#include <QApplication>
#include <QLabel>
#include <QMetaObject>
#include <QThread>
#include <filesystem>

#include "FunctionTable.h"
#include "HostUIService.h"
#include "host/InstallLayout.h"
#include "rtl/HandOver.h"
#include "rtl/IniFile.h"
#include "hostlib/ParamString.h"

namespace host {

namespace {

bool OnGuiThread() { return QThread::currentThread() == qApp->thread(); }

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

THostShell::THostShell(THostWindows& windows, std::string installRoot,
                       std::map<std::string, std::string, std::less<>> subApps)
    : FWindows(windows), FInstallRoot(std::move(installRoot)), FSubApps(std::move(subApps)) {
    // InfoMsgBox calls this without a test, so whatever replaces it must be callable too.
    FMessageBox = [](const std::string& text) { ShowInfoBox(QString::fromStdString(text)); };
}

void THostShell::SplashStatus(std::string_view text) {
    if (FSplash) FSplash->SetStatus(text);
}

void THostShell::CloseSplash() {
    if (FSplash) FSplash->close();
}

void THostShell::InfoMsgBox(std::string_view text) { FMessageBox(std::string(text)); }

void THostShell::PopupBalloon(hostlib::THandle anchor, std::string_view text,
                              hostlib::TBalloonPlacement place) {
    QWidget* target = FWindows.FindWindow(anchor);
    // A top-level tool tip without a parent; FBalloons keeps track of it so that CloseBalloons can
    // remove it.
    auto* balloon = new QLabel(FromUtf8(text), nullptr, Qt::ToolTip);
    balloon->setObjectName("Balloon");
    balloon->setStyleSheet("background:#fffbe6;border:1px solid #d4b106;padding:6px;");
    // The size must be settled before placing: Above and Left subtract the balloon's own height or
    // width. With the anchor's top at 200 and a balloon 30 high, Above puts it at 170.
    balloon->adjustSize();
    // Without an anchor window the balloon is still shown, at whatever place the window system
    // gives it.
    if (target) {
        const QRect r(target->mapToGlobal(QPoint(0, 0)), target->size());
        QPoint at;
        switch (place) {
        case hostlib::TBalloonPlacement::Above: at = QPoint(r.left(), r.top() - balloon->height()); break;
        case hostlib::TBalloonPlacement::Right: at = QPoint(r.right(), r.top()); break;
        case hostlib::TBalloonPlacement::Left: at = QPoint(r.left() - balloon->width(), r.top()); break;
        case hostlib::TBalloonPlacement::Below: at = r.bottomLeft(); break;
        }
        balloon->move(at);
    }
    balloon->show();
    FBalloons.emplace_back(balloon);
}

void THostShell::CloseBalloons() {
    for (auto& b : FBalloons)
        if (b) b->deleteLater();
    FBalloons.clear();
}

hostlib::THandle THostShell::MainFrameHandle() { return FFrame ? FFrame->Handle() : -1; }

bool THostShell::ShowModuleForm(hostlib::THandle parent, QWidget* form, std::string_view) {
    if (!FFrame || !form) return false;
    // Every page goes into the frame's container, whichever parent handle the plug-in names.
    (void)parent;
    // The page is filed under the current function's code; CloseOtherForms later recognises the
    // home page by that code.
    FFrame->ShowPage(form, FCurFunc);
    return true;
}

bool THostShell::CloseOtherForms() {
    if (!FFrame) return true;
    // "Other" than the entry's own main page: it stays in the frame (and is released with the
    // entry), whichever layout shows it.
    THandle keep = NoWindow;
    // If no page carries the home code, `keep` stays NoWindow and no page is singled out to stay.
    for (const auto& [handle, code] : FFrame->Pages())
        if (code == HomePageCode) keep = handle;
    return FFrame->CloseOtherPages(keep);
}

bool THostShell::PostWindowMessage(hostlib::THandle window, uint32_t msg, intptr_t wParam,
                                   intptr_t lParam) {
    // The direct call is required here: a blocking queued call made from the GUI thread to itself
    // would deadlock.
    if (OnGuiThread()) return FWindows.PostMessage(window, msg, wParam, lParam);
    bool posted = false;
    rtl::THandOver handOver;
    // The lambda refers to this function's locals, which works because the blocking connection
    // holds the caller here until the lambda has run.
    QMetaObject::invokeMethod(
        qApp,
        [&] { handOver.Run([&] { posted = FWindows.PostMessage(window, msg, wParam, lParam); }); },
        Qt::BlockingQueuedConnection);
    handOver.Done();
    return posted;
}

intptr_t THostShell::SendWindowMessage(hostlib::THandle window, uint32_t msg, intptr_t wParam,
                                       intptr_t lParam) {
    // A message from another thread is handled on the GUI thread while the sender waits.
    auto send = [&]() -> intptr_t {
        // Tested inside `send`, thus on the GUI thread right before delivery: a window closed
        // while the call was queued gives -1.
        if (!FWindows.IsWindow(window)) return -1;
        return FWindows.SendMessage(window, msg, wParam, lParam);
    };
    if (OnGuiThread()) return send();
    intptr_t result = -1;
    rtl::THandOver handOver;
    QMetaObject::invokeMethod(
        qApp, [&] { handOver.Run([&] { result = send(); }); }, Qt::BlockingQueuedConnection);
    handOver.Done();
    return result;
}

void THostShell::RequestExit(int code) {
    // Stored before the handler runs, and kept even when no handler is set.
    FExitCode = code;
    if (FExit) FExit(code);
}

std::string THostShell::SubAppPath(std::string_view code) {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    auto it = FSubApps.find(code);
    return it == FSubApps.end() ? std::string() : it->second;
}

std::string THostShell::UserConfigParam(std::string_view section, std::string_view key,
                                        std::string_view defaultValue) {
    // The file name is appended directly, so FInstallRoot has to end with a separator. The file
    // object is made anew for each call.
    return rtl::TIniFile(FInstallRoot + "UserConfig.ini").ReadString(section, key, defaultValue);
}

hostlib::THandle THostShell::FindWindowByClass(std::string_view name) {
    if (!FFrame) return -1;
    // The "class" is matched against Qt object names, the frame first and then its pages; -1 when
    // none fits.
    if (FFrame->objectName() == FromUtf8(name)) return FFrame->Handle();
    // The pages the frame shows, by the object name their plug-in gave them.
    for (const auto& [handle, code] : FFrame->Pages())
        if (QWidget* page = FWindows.FindWindow(handle);
            page && page->objectName() == FromUtf8(name))
            return handle;
    return -1;
}

std::string THostShell::TakeNamedReply(std::string_view key, bool& found) {
    // Reset first, so that a missing frame reads as "no reply" and not as an empty one.
    found = false;
    return FFrame ? FFrame->TakeReply(std::string(key), found) : std::string();
}

void THostShell::SetAutoDBSaveRestore(std::string_view params) {
    using shellview::GetParamValue;
    // Starts from defaults and replaces FBackup as a whole at the end: a switch left out of
    // `params` is turned off, not kept from the last call. Only the exact text "1" turns one on.
    TBackupSettings s;
    s.Enable = GetParamValue(params, "Enable") == "1";
    s.HintWhenBak = GetParamValue(params, "HintWhenBak") == "1";
    s.BackupPath = GetParamValue(params, "BackupPath");
    s.AutoDelete = GetParamValue(params, "AutoDelete") == "1";
    try {
        const std::string count = GetParamValue(params, "SaveLastCnt");
        // Held within 1 to 100: "0" gives 1 and "500" gives 100. Text that is no number, or one
        // too large for int, throws and leaves the default count.
        if (!count.empty()) s.SaveLastCnt = std::max(1, std::min(100, std::stoi(count)));
    } catch (const std::exception&) {
    }
    FBackup = s;
}

std::string THostShell::ModuleSubAppCode(std::string_view libraryPath) {
    // Normalised first so that the prefix test works on plain paths: "/a/../b/x.so" is compared as
    // "/b/x.so".
    const std::string path = std::filesystem::path(libraryPath).lexically_normal().string();
    for (const auto& [code, folder] : FSubApps)
        if (!folder.empty() && path.rfind(folder, 0) == 0) return code;
    return {};
}

std::vector<std::string> THostShell::ProductCodes() {
    std::vector<std::string> codes;
    std::error_code ec;
    for (const auto& [code, folder] : FSubApps)
        if (std::filesystem::is_directory(folder, ec)) codes.push_back(code);
    return codes;
}

std::string THostShell::SubAppCommonUserConfigFile(std::string_view code) {
    const std::string folder = SubAppPath(code);
    // The folder is joined without a separator, so the map's folders must end with "/". An unknown
    // code gives an empty name, which the setter below takes as nothing to write.
    return folder.empty() ? std::string() : folder + "UserData/CommonUserConfig.ini";
}

void THostShell::SetSubAppCommonUserConfigParam(std::string_view code, std::string_view section,
                                                std::string_view key, std::string_view value) {
    const std::string file = SubAppCommonUserConfigFile(code);
    if (file.empty()) return;
    try {
        // UserData may not exist before the first setting is written. A failure here or in writing
        // is shown to the user and does not reach the plug-in.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        rtl::TIniFile ini(file);
        ini.WriteString(section, key, value);
        ini.UpdateFile();
    } catch (const std::exception& e) {
        InfoMsgBox(e.what());
    }
}

void THostShell::SwitchCompanyContext(const hostlib::TCompanyInfo& company) {
    // Kept even without a frame; only the caption depends on one.
    FCompany = company;
    if (FFrame) FFrame->SetCaption(std::string(ProductCode) + " — " + company.Name);
}

}  // namespace host
