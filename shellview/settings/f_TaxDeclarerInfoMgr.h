#pragma once

#include <string>

#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/settings/ClerkSheet.h"

// The tax clerk page: the shared clerk tab on the client's form.
namespace shellview::settings {

class Tfrm_TaxDeclarerInfoMgr : public forms::Tfrm_CustomEx, public TClerkSheet {
public:
    explicit Tfrm_TaxDeclarerInfoMgr(const TSettingsEnv& env, QWidget* owner = nullptr)
        : Tfrm_CustomEx(owner), TClerkSheet(env, *this, *ModuleToolbar) {}

    // Shows the text, then puts the focus on `control`.
    void ShowOperateInfo(const std::string& text, QWidget* control);
};

}  // namespace shellview::settings
