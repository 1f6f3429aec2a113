#pragma once

#include <QPushButton>

#include "shellview/company/CompanyEnv.h"
#include "viewlib/settings/DeptRules.h"
#include "viewlib/forms/DlgBase.h"

namespace viewlib {
class TUlvEdit;
}

// The department number of a company that filed department declaration but has none yet.
namespace shellview::company {

inline constexpr const char* HintSetBMBH = "请输入3位以内数字";

class TfrmSetBMBH : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TfrmSetBMBH(TCompanyEnv env, QWidget* parent = nullptr);

    viewlib::TUlvEdit* edtBMBH;
    QPushButton* btnSave;
    void btnSaveClick();

private:
    TCompanyEnv FEnv;
};

// Shows the dialog modally for the current company. Its close button cancels: the home page
// asks again at the next login.
void ShowSetBMBH(const TCompanyEnv& env = DefaultCompanyEnv());

}  // namespace shellview::company
