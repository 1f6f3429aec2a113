#pragma once

#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "viewlib/settings/TaxClerk.h"

namespace viewlib {
class TUlvComboBox;
}

// The tax clerk page's body, the same in both view plug-ins (each page adds only its form): the
// "办税人员信息" tab with the operator record's clerk data, saved through the clerk rules.
namespace shellview::settings {

class TClerkSheet {
public:
    QToolButton* btnSave;
    QTabWidget* pgcInfo;
    QLineEdit* edtName;
    QLineEdit* edtMobilePhone;
    QLineEdit* edtTelePhone;
    viewlib::TUlvComboBox* cbbJob;
    QLineEdit* edtAddress;

    void btnSaveClick();

protected:
    // Lays the tab out on `page` under its toolbar and shows the stored clerk; the environment
    // must outlive the page.
    TClerkSheet(const TSettingsEnv& env, QWidget& page, QToolBar& toolbar);
    ~TClerkSheet() = default;
    TClerkSheet(const TClerkSheet&) = delete;
    TClerkSheet& operator=(const TClerkSheet&) = delete;

    const TSettingsEnv& FEnv;

private:
    void LoadClerk();

    TTaxClerk FRules;
};

}  // namespace shellview::settings
