#pragma once

#include <QPushButton>

#include "adminview/settings/AdminSettingsEnv.h"
#include "viewlib/baseforms/DUDICustomDlg.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/settings/LogPwdSheet.h"

// The earlier layout's login password page and the dialog that proves the password before it
// is switched off: the shared bodies on the layout's forms.
namespace adminview::settings {

// Asks for the current login password; Verified() once it matched. Made with new: it frees
// itself once its modal loop has ended.
class Tfrm_CancelLogSet : public shellview::forms::Tfrm_DUDICustomDlg,
                          public shellview::settings::TCancelLogBody {
public:
    explicit Tfrm_CancelLogSet(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

    QPushButton* btnSaveSBMS;
    QPushButton* btnCloseSBMS;

    void btnSaveSBMSClick();
    void btnCloseSBMSClick();
};

class Tfrm_LogPwdMgr : public shellview::forms::Tfrm_DUDICustomForm,
                       public shellview::settings::TLogPwdSheet {
public:
    explicit Tfrm_LogPwdMgr(const TAdminSettingsEnv& env, QWidget* owner = nullptr)
        : Tfrm_DUDICustomForm(owner), TLogPwdSheet(env, *this, *ModuleToolbar), FAdminEnv(env) {}

private:
    bool ConfirmCancelLogin(std::string& password) override;

    const TAdminSettingsEnv& FAdminEnv;
};

}  // namespace adminview::settings
