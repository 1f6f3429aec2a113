#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "viewlib/baseforms/CustomFormEx.h"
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
    explicit Tfrm_PayTaxModelSet(const TSettingsEnv& env, QWidget* owner = nullptr)
        : Tfrm_CustomEx(owner), TPayModeSheet(env, *this, *ModuleToolbar, false) {}

protected:
    void showEvent(QShowEvent* e) override;
};

class Tfrm_CompanyInfo : public forms::Tfrm_CustomEx {
public:
    explicit Tfrm_CompanyInfo(const TSettingsEnv& env, QWidget* owner = nullptr);

    QToolButton* btnSave;
    QTabWidget* pgInfo;
    QLineEdit* edtKJYWRBM;
    QLineEdit* edtKJYWRMC;
    QLineEdit* edtZGSWJG;
    QLineEdit* edtCWFZR;
    QLineEdit* edtFDDBR;
    QLineEdit* edtTrade;
    QLineEdit* edtForm;
    QLineEdit* edtAddr;
    QLineEdit* edtPostCode;
    QLineEdit* edtTelphone;
    QLineEdit* edtEmail;
    viewlib::TUlvComboBox* cbbIsListed;
    QLineEdit* edtTotalCapitalStock;
    QLineEdit* edtBMBH;
    QLabel* lblBMBH;

    void LoadCompany();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    const TSettingsEnv& FEnv;
    TCompanyInfo FRules;
    bool FLoaded = false;
};

}  // namespace shellview::settings
