#pragma once

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include "adminview/settings/AdminSettingsEnv.h"
#include "viewlib/baseforms/DUDICustomForm.h"
#include "viewlib/settings/TaxClerk.h"

namespace viewlib {
class TUlvComboBox;
}

// The earlier layout's tax clerk page: the operator record's clerk data, saved through the
// operator manager.
namespace adminview::settings {

class Tfrm_TaxDeclarerInfoMgr : public shellview::forms::Tfrm_DUDICustomForm {
public:
    explicit Tfrm_TaxDeclarerInfoMgr(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

    QToolButton* btnSave;
    QTabWidget* pgcInfo;
    QLineEdit* edtName;
    QLineEdit* edtMobilePhone;
    QLineEdit* edtTelePhone;
    viewlib::TUlvComboBox* cbbJob;
    QLineEdit* edtAddress;

    void btnSaveClick();

private:
    void LoadClerk();

    const TAdminSettingsEnv& FEnv;
    shellview::settings::TTaxClerk FRules;
};

}  // namespace adminview::settings
