/*
 * Creates the windows of the login flow, wraps each in the interface the company manager expects
 * and puts it into the manager's slots. A shared list remembers the windows so they can be deleted
 * later, after the slots are emptied.
 */
#include "shellview/login/EntryViews.h"

#include <QApplication>
#include <QPointer>
#include <vector>

#include "rtl/PluginOwned.h"
#include "shellview/company/f_AddCompanyBMXX.h"
#include "shellview/company/f_FrmCZYDataCollect.h"
#include "shellview/company/f_SelectBM.h"
#include "shellview/company/f_SelectQYXX.h"
#include "shellview/login/LoginDialogs.h"
#include "shellview/login/f_LoginViewer.h"

namespace shellview::login {

namespace {

// The windows made here, until FreeEntryViews deletes them; the list goes with the plug-in's
// free.
std::vector<QPointer<QWidget>>& Made() {
    // QPointer turns null when a window is deleted elsewhere, so the list never holds a dangling
    // pointer.
    static rtl::TPluginOwned<std::vector<QPointer<QWidget>>> made;
    return made.Get();
}

template <class T>
T* Owned(T* window) {
    Made().emplace_back(window);
    return window;
}

}  // namespace

void InstallEntryViews(admincore::IDKDJCompanyManager& manager) {
    // The login slot doubles as the mark that the windows exist; once it is emptied, they can be
    // installed again.
    if (!QApplication::instance() || manager.GetLoginView()) return;
    const company::TCompanyEnv env = company::DefaultCompanyEnv();
    manager.SetLoginView(LoginViewOf(Owned(new Tfrm_LoginViewer(DefaultLoginEnv()))));
    manager.SetWelcomeView(WelcomeViewOf(Owned(new TfrmDudiWelcome)));
    manager.SetOperatorCollector(
        company::OperatorCollectorOf(Owned(new company::Tfrm_CZYDataCollect(env))));
    manager.SetCompanyPicker(company::CompanyPickerOf(Owned(new company::TfrmSelectQYXX(env))));
    manager.SetBranchSetter(company::BranchSetterOf(Owned(new company::TFrmAddCompanyBMXX(env))));
    manager.SetBranchSelector(company::BranchSelectorOf(Owned(new company::Tfrm_SelectBM(env))));
}

void FreeEntryViews(admincore::IDKDJCompanyManager& manager) {
    manager.SetLoginView(nullptr);
    manager.SetWelcomeView(nullptr);
    manager.SetOperatorCollector(nullptr);
    manager.SetCompanyPicker(nullptr);
    manager.SetBranchSetter(nullptr);
    manager.SetBranchSelector(nullptr);
    // Runs after the slots are cleared, so the manager can't reach a deleted window. Deleting a
    // null entry does nothing.
    for (QPointer<QWidget>& window : Made()) delete window.data();
    Made().clear();
}

}  // namespace shellview::login
