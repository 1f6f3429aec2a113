#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include "adminview/settings/DeptSet.h"
#include "viewlib/baseforms/DUDICustomForm.h"

// The department page of the earlier layout: department declaration of the current company.
namespace adminview::settings {

class TFrmDeptSet : public shellview::forms::Tfrm_DUDICustomForm {
public:
    explicit TFrmDeptSet(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

    QToolButton* btnSave;
    QTabWidget* pgConfig;
    QCheckBox* chkSFQYFBM;
    QLineEdit* edtBMBH;
    QLineEdit* edtBMMC;

    void btnSaveClick();
    void chkSFQYFBMClick();

private:
    // The edit's text, empty while it shows its placeholder.
    static std::string Typed(QLineEdit* edit, const char* hint);
    void ShowHint(QLineEdit* edit, const char* hint);
    void ShowTyped(QLineEdit* edit, const QString& text);

    const TAdminSettingsEnv& FEnv;
    TDeptSet FRules;
};

}  // namespace adminview::settings
