#pragma once

#include "adminview/settings/AdminSettingsEnv.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/settings/ClerkSheet.h"

// The earlier layout's tax clerk page: the shared clerk tab on the layout's form.
namespace adminview::settings {

class Tfrm_TaxDeclarerInfoMgr : public shellview::forms::Tfrm_DUDICustomForm,
                                public shellview::settings::TClerkSheet {
public:
    explicit Tfrm_TaxDeclarerInfoMgr(const TAdminSettingsEnv& env, QWidget* owner = nullptr)
        : Tfrm_DUDICustomForm(owner), TClerkSheet(env, *this, *ModuleToolbar) {}
};

}  // namespace adminview::settings
