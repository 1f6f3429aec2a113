/*
 * Each export picks a page class and a log name and hands both to ShowPage, which does the common
 * work: create the form over the shared environment, offer it to the host's container, and turn
 * failures into false.
 */
#include "adminview/settings/SettingsPages.h"

#include <exception>
#include <string>

#include "adminview/settings/f_AppModeSet.h"
#include "adminview/settings/f_CompanyInfo.h"
#include "adminview/settings/f_DeclareSecuritySet.h"
#include "adminview/settings/f_DeptSet.h"
#include "adminview/settings/f_LogPwdMgr.h"
#include "adminview/settings/f_TaxDeclarerInfoMgr.h"
#include "adminview/settings/f_TaxInfoMgr.h"
#include "framework/f_Debug.h"
#include "hostlib/HostLib.h"
#include "viewlib/baseforms/FormHost.h"

namespace adminview::settings {

namespace {

// Catches exceptions of every kind, so a page that fails to build does not throw into the caller.
// The name serves the log line only.
template <class Page>
bool ShowPage(const char* name, intptr_t container) {
    try {
        // Pages such as TfrmAppModeSet keep a reference to the environment they are given, so this
        // has to be the lasting AdminSettingsEnv() and not a local copy.
        Page* page = shellview::forms::CreateForm<Page>(AdminSettingsEnv());
        if (!page) return false;
        if (hostlib::ModuleFormShowProc(static_cast<hostlib::THandle>(container), page, ""))
            return true;
        // Reached when the host refused the page: it was not handed over, so it is destroyed here.
        delete page;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + name + "]" + e.what());
    } catch (...) {
        framework::DebugLogError(std::string("[") + name + "]");
    }
    return false;
}

}  // namespace

bool ShowDeptSet(intptr_t container) { return ShowPage<TFrmDeptSet>("ShowDeptSet", container); }

bool ShowAppModeSet(intptr_t container) {
    return ShowPage<TfrmAppModeSet>("ShowAppModeSet", container);
}

bool ShowDeclareSecuritySet(intptr_t container) {
    return ShowPage<Tfrm_DeclareSecuritySet>("ShowDeclareSecuritySet", container);
}

bool ShowDeclareModeSet(intptr_t container) {
    return ShowPage<Tfrm_DeclareModeSet>("ShowDeclareModeSet", container);
}

bool ShowPayTaxModeSet(intptr_t container) {
    return ShowPage<Tfrm_PayTaxModelSet>("ShowPayTaxModeSet", container);
}

bool ShowCompanyInfo(intptr_t container) {
    return ShowPage<Tfrm_CompanyInfo>("ShowCompanyInfo", container);
}

bool ShowTaxorInfo(intptr_t container) {
    return ShowPage<Tfrm_TaxDeclarerInfoMgr>("ShowTaxorInfo", container);
}

bool ShowLogPwdMgr(intptr_t container) {
    return ShowPage<Tfrm_LogPwdMgr>("ShowLogPwdMgr", container);
}

bool ShowTaxInfoMgr(intptr_t container) {
    return ShowPage<Tfrm_TaxInfoMgr>("ShowTaxInfoMgr", container);
}

}  // namespace adminview::settings
