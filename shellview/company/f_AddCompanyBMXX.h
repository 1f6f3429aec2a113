#pragma once

#include <string>

#include <QPushButton>

#include "shellview/company/CompanyEnv.h"
#include "viewlib/settings/DeptRules.h"
#include "viewlib/forms/DlgBase.h"

class QCheckBox;

namespace viewlib {
class TUlvEdit;
}

// The branch setter: switches department declaration on or off for a company and sets its
// department number and name.
namespace shellview::company {

class TPlaceholder;

inline constexpr const char* TextBranchSaved = "部门设置成功。";

class TFrmAddCompanyBMXX : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TFrmAddCompanyBMXX(TCompanyEnv env, QWidget* parent = nullptr);

    QCheckBox* chkSFQYFBM;
    viewlib::TUlvEdit* edtBMBH;
    viewlib::TUlvEdit* edtBMMC;
    QPushButton* btnSave;
    QPushButton* btnCancel;

    // Shows the dialog for `company`; true when it ends with OK.
    bool BranchSet(framework::IKjywrInfo* company);
    void chkSFQYFBMClick();
    void btnSaveClick();
    // Fills the edits from the company (the dialog's show).
    void FillFromCompany();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TCompanyEnv FEnv;
    rtl::Ref<framework::IKjywrInfo> FCompany;
    TPlaceholder* FNumberHint;
    TPlaceholder* FNameHint;
};

rtl::Ref<admincore::IDKDJBranchSetter> BranchSetterOf(TFrmAddCompanyBMXX* dialog);

}  // namespace shellview::company
