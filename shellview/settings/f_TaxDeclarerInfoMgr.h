#pragma once

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include "viewlib/baseforms/CustomFormEx.h"
#include "viewlib/settings/TaxClerk.h"

namespace viewlib {
class TUlvComboBox;
}

// The tax clerk page: the operator record's clerk data, saved through the operator manager.
namespace shellview::settings {

class Tfrm_TaxDeclarerInfoMgr : public forms::Tfrm_CustomEx {
public:
    explicit Tfrm_TaxDeclarerInfoMgr(const TSettingsEnv& env, QWidget* owner = nullptr);

    QToolButton* btnSave;
    QTabWidget* pgcInfo;
    QLineEdit* edtName;
    QLineEdit* edtMobilePhone;
    QLineEdit* edtTelePhone;
    viewlib::TUlvComboBox* cbbJob;
    QLineEdit* edtAddress;

    void btnSaveClick();
    // Shows the text, then puts the focus on `control`.
    void ShowOperateInfo(const std::string& text, QWidget* control);

private:
    void LoadClerk();

    const TSettingsEnv& FEnv;
    TTaxClerk FRules;
};

}  // namespace shellview::settings
