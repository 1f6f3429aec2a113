/*
 * Declares two pages that each join the common form base with a shared settings part, so the
 * fields and most of the behaviour come from the second base.
 */
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "adminview/settings/AdminSettingsEnv.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/settings/CompanyFields.h"
#include "viewlib/settings/CompanyInfo.h"
#include "viewlib/settings/PayModeSheet.h"

namespace viewlib {
class TUlvComboBox;
class TVornPanel;
}  // namespace viewlib

// The earlier layout's payment mode page and company information page.
namespace adminview::settings {

// The form must stay the first base: bases are built in order, and TPayModeSheet's constructor is
// given the form's ModuleToolbar.
class Tfrm_PayTaxModelSet : public shellview::forms::Tfrm_DUDICustomForm,
                            public shellview::settings::TPayModeSheet {
public:
    explicit Tfrm_PayTaxModelSet(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
};

class Tfrm_CompanyInfo : public shellview::forms::Tfrm_DUDICustomForm,
                         public shellview::settings::TCompanyFields {
public:
    explicit Tfrm_CompanyInfo(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

    void LoadCompany();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // A reference, so the environment has to live longer than the page.
    const TAdminSettingsEnv& FEnv;
    shellview::settings::TCompanyInfo FRules;
    // Set after the first load; later showings then leave the edits alone.
    bool FLoaded = false;
};

}  // namespace adminview::settings
