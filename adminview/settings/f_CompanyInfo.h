#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "adminview/settings/AdminSettingsEnv.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/settings/CompanyInfo.h"
#include "viewlib/settings/PayModeSheet.h"

namespace viewlib {
class TUlvComboBox;
class TVornPanel;
}  // namespace viewlib

// The earlier layout's payment mode page and company information page.
namespace adminview::settings {

class Tfrm_PayTaxModelSet : public shellview::forms::Tfrm_DUDICustomForm,
                            public shellview::settings::TPayModeSheet {
public:
    explicit Tfrm_PayTaxModelSet(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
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
