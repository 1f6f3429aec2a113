#include "shellview/login/EntryViews.h"

#include <QApplication>
#include <QPointer>

#include "shellview/company/f_AddCompanyBMXX.h"
#include "shellview/company/f_FrmCZYDataCollect.h"
#include "shellview/company/f_SelectBM.h"
#include "shellview/company/f_SelectQYXX.h"
#include "shellview/login/LoginDialogs.h"
#include "shellview/login/f_LoginViewer.h"

namespace shellview::login {

namespace {

// The application owns the windows: they go when it quits.
template <class T>
T* Owned(T* window) {
    QPointer<T> kept(window);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [kept] { delete kept.data(); });
    return window;
}

}  // namespace

void InstallEntryViews(admincore::IDKDJCompanyManager& manager) {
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

}  // namespace shellview::login
