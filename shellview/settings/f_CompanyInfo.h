/*
 * Declares the payment mode page and the company information page, each a client form combined
 * with a shared sheet or field set that holds the common widgets and logic. Both take the settings
 * environment by reference, so it must outlive them.
 */
#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/settings/CompanyFields.h"
#include "viewlib/settings/CompanyInfo.h"
#include "viewlib/settings/PayModeSheet.h"

namespace viewlib {
class TUlvComboBox;
class TVornPanel;
}  // namespace viewlib

// The payment mode page and the company information page.
namespace shellview::settings {

class Tfrm_PayTaxModelSet : public forms::Tfrm_CustomEx, public TPayModeSheet {
public:
    // The form base is built before the sheet, which is why the sheet can already be given the
    // form and its tool bar here.
    explicit Tfrm_PayTaxModelSet(const TSettingsEnv& env, QWidget* owner = nullptr)
        : Tfrm_CustomEx(owner), TPayModeSheet(env, *this, *ModuleToolbar, false) {}

protected:
    void showEvent(QShowEvent* e) override;
};

class Tfrm_CompanyInfo : public forms::Tfrm_CustomEx, public TCompanyFields {
public:
    explicit Tfrm_CompanyInfo(const TSettingsEnv& env, QWidget* owner = nullptr);

    QLineEdit* edtBMBH;
    QLabel* lblBMBH;

    void LoadCompany();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    const TSettingsEnv& FEnv;
    TCompanyInfo FRules;
    // The tool bar's action for btnSave; visibility is switched through it, not through the
    // button.
    QAction* FSaveAction = nullptr;
    bool FLoaded = false;
};

}  // namespace shellview::settings
