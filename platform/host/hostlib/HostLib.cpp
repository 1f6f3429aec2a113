/*
 * Passes calls from plug-ins on to the one registered host shell. The shell's address sits in a
 * single atomic pointer, which RegisterHost sets and the forwarding functions read anew on each
 * call, so a newly registered shell takes effect at once. Without a shell, actions do nothing and
 * queries return a neutral value. Nothing here owns the shell or locks around a call, so threading
 * inside the shell is the shell's own concern.
 */
#include "hostlib/HostLib.h"

#include <atomic>

namespace hostlib {

namespace {

// Registered once on the GUI thread before any plug-in loads; read from any thread.
std::atomic<IHostShell*> gShell{nullptr};

}  // namespace

// Only swaps the pointer: the earlier shell isn't deleted, and calls already running on other
// threads aren't waited for. They go on with the shell they loaded, so it must stay alive until
// they return.
void RegisterHost(IHostShell* shell) { gShell.store(shell); }
IHostShell* RegisteredHost() { return gShell.load(); }

void SplashStatus(std::string_view text) {
    // The pointer is loaded once into a local, so the test and the call see the same shell. A
    // second load could return null if the host withdrew in between. The functions below keep to
    // this pattern.
    if (auto* s = gShell.load()) s->SplashStatus(text);
}
void StopSplashStatus() {
    if (auto* s = gShell.load()) s->StopSplashStatus();
}
void CloseSplash() {
    if (auto* s = gShell.load()) s->CloseSplash();
}
// The second argument is unnamed and doesn't reach the shell, whatever its value.
void InfoMsgBox(std::string_view text, int) {
    if (auto* s = gShell.load()) s->InfoMsgBox(text);
}
void DoPopupBalloon(THandle anchor, std::string_view text, TBalloonPlacement place) {
    if (auto* s = gShell.load()) s->PopupBalloon(anchor, text, place);
}
void CloseBalloons() {
    if (auto* s = gShell.load()) s->CloseBalloons();
}

THandle GetMainFrameHandle() {
    auto* s = gShell.load();
    return s ? s->MainFrameHandle() : -1;
}
// A null form is turned away here, before the shell is asked, and gives false just as a missing
// host does.
bool ModuleFormShowProc(THandle parent, QWidget* form, std::string_view params) {
    auto* s = gShell.load();
    return s && form && s->ShowModuleForm(parent, form, params);
}
// True without a host: there are no forms to close, so a caller that waits for success can go on.
bool CloseALLOtherForm() {
    auto* s = gShell.load();
    return !s || s->CloseOtherForms();
}
bool PostMessageTo(THandle window, uint32_t msg, intptr_t wParam, intptr_t lParam) {
    auto* s = gShell.load();
    return s && s->PostWindowMessage(window, msg, wParam, lParam);
}
intptr_t SendMessageTo(THandle window, uint32_t msg, intptr_t wParam, intptr_t lParam) {
    auto* s = gShell.load();
    return s ? s->SendWindowMessage(window, msg, wParam, lParam) : -1;
}
THandle FindWindowByClass(std::string_view name) {
    auto* s = gShell.load();
    return s ? s->FindWindowByClass(name) : -1;
}
// Cleared first so that it is false when no host answers. With a host the flag tells an empty
// reply from none.
std::string TakeNamedReply(std::string_view key, bool& found) {
    found = false;
    auto* s = gShell.load();
    return s ? s->TakeNamedReply(key, found) : std::string();
}
// Without a host this simply returns and the process keeps running, so callers can't rely on it to
// stop them.
void requestExit(int code) {
    if (auto* s = gShell.load()) s->RequestExit(code);
}

std::string GetAppPath() {
    auto* s = gShell.load();
    return s ? s->AppPath() : std::string();
}
std::string GetCurSubAppCode() {
    auto* s = gShell.load();
    return s ? s->CurSubAppCode() : std::string();
}
std::string GetCurFuncCode() {
    auto* s = gShell.load();
    return s ? s->CurFuncCode() : std::string();
}
std::string GetSubAppPath(std::string_view code) {
    auto* s = gShell.load();
    return s ? s->SubAppPath(code) : std::string();
}
// The caller's default also stands in for a missing host. It is copied into a new string, so the
// result doesn't depend on the buffer behind the view.
std::string GetUserConfigParam(std::string_view section, std::string_view key,
                               std::string_view defaultValue) {
    auto* s = gShell.load();
    return s ? s->UserConfigParam(section, key, defaultValue) : std::string(defaultValue);
}
std::string ktAppVerTypeCode() {
    auto* s = gShell.load();
    return s ? s->AppVerTypeCode() : std::string();
}
void SetAutoDBSaveRestoreEx(std::string_view params) {
    if (auto* s = gShell.load()) s->SetAutoDBSaveRestore(params);
}

std::string GetSubAppMoudleByPath(std::string_view libraryPath) {
    auto* s = gShell.load();
    return s ? s->ModuleSubAppCode(libraryPath) : std::string();
}
std::vector<std::string> GetALLProductCodeList() {
    auto* s = gShell.load();
    return s ? s->ProductCodes() : std::vector<std::string>();
}
std::string GetSubAppCommonUserConfigFile(std::string_view code) {
    auto* s = gShell.load();
    return s ? s->SubAppCommonUserConfigFile(code) : std::string();
}
void SetSubAppCommonUserConfigParam(std::string_view code, std::string_view section,
                                    std::string_view key, std::string_view value) {
    if (auto* s = gShell.load()) s->SetSubAppCommonUserConfigParam(code, section, key, value);
}
TSkin GetSkin() {
    auto* s = gShell.load();
    return s ? s->Skin() : TSkin();
}
// Without a host the result is a default-constructed record, not an error; RegisteredHost shows
// whether a host was there to ask.
TCompanyInfo GetCompanyInfoVO() {
    auto* s = gShell.load();
    return s ? s->CurrentCompany() : TCompanyInfo();
}
void SwitchCompanyContext(const TCompanyInfo& company) {
    if (auto* s = gShell.load()) s->SwitchCompanyContext(company);
}

}  // namespace hostlib
