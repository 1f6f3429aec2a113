#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "adminview/settings/AdminSettingsEnv.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/settings/CompanyInfo.h"

namespace viewlib {
class TUlvComboBox;
class TVornPanel;
}  // namespace viewlib

// The earlier layout's payment mode page and company information page.
namespace adminview::settings {

class Tfrm_PayTaxModelSet : public shellview::forms::Tfrm_DUDICustomForm {
public:
    explicit Tfrm_PayTaxModelSet(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

    QToolButton* tbtSave;
    QTabWidget* pgConfig;
    QRadioButton* rbSFXY;
    viewlib::TVornPanel* pnlSFXY;
    QLabel* lblSFXY;
    QRadioButton* rbYHD;
    viewlib::TVornPanel* pnlYHD;
    QLabel* lblYHD;

    void FormShow();
    void tbtSaveClick();
    void rbSFXYClick();
    void rbYHDClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Tick(bool sfxy);

    const TAdminSettingsEnv& FEnv;
    shellview::settings::TPayTaxModel FRules;
    bool FLoaded = false;
};

class Tfrm_CompanyInfo : public shellview::forms::Tfrm_DUDICustomForm {
public:
    explicit Tfrm_CompanyInfo(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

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

    void LoadCompany();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    const TAdminSettingsEnv& FEnv;
    shellview::settings::TCompanyInfo FRules;
    bool FLoaded = false;
};

}  // namespace adminview::settings
