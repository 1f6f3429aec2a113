#pragma once

#include <QPushButton>

#include "viewlib/baseforms/CustomDlgNew.h"
#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/settings/LogPwdSheet.h"

// The login password page and the dialog that proves the password before it is switched off:
// the shared bodies on the client's forms.
namespace shellview::settings {

// Asks for the current login password; Verified() once it matched.
class Tfrm_CancelLogSet : public forms::Tfrm_CustomDlgNew, public TCancelLogBody {
public:
    explicit Tfrm_CancelLogSet(const TSettingsEnv& env, QWidget* owner = nullptr);

    QPushButton* btnSave;
    QPushButton* btnCancel;

    void btnSaveClick();
    void btnCancelClick();
};

class Tfrm_LogPwdMgr : public forms::Tfrm_CustomEx, public TLogPwdSheet {
public:
    explicit Tfrm_LogPwdMgr(const TSettingsEnv& env, QWidget* owner = nullptr)
        : Tfrm_CustomEx(owner), TLogPwdSheet(env, *this, *ModuleToolbar) {}

private:
    bool ConfirmCancelLogin(std::string& password) override;
};

}  // namespace shellview::settings
