/*
 * Runs a handler and turns whatever it throws into a log entry and an error message box, so that
 * the caller gets control back normally.
 */
#include "viewlib/controls/SlotGuard.h"

#include <exception>
#include <string>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "svclib/IUIService.h"

namespace viewlib {

void RunSlot(const char* name, const std::function<void()>& body) {
    std::string text;
    try {
        body();
        return;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "未知错误。";
    }
    // Logged first, so a failing message box loses no record.
    try {
        framework::DebugLogError(std::string("[") + name + "]" + text);
        if (auto ui = framework::GlobalVarsUIService()) ui->ShowMessage(text, "", svclib::mkError);
    } catch (...) {
        // Nothing may leave the boundary, not even a failing message box.
    }
}

}  // namespace viewlib
