#pragma once

#include <QPushButton>

#include "shellview/company/CompanyEnv.h"
#include "viewlib/forms/DlgBase.h"

namespace viewlib {
class TUlvEdit;
}

// The department number of a company that filed department declaration but has none yet.
namespace shellview::company {

inline constexpr const char* HintSetBMBH = "请输入3位以内数字";
inline constexpr const char* TextBMBHDigits = "部门编号只能为三位以内的数字";

// The common functions' number check of a department number: one to three digits.
bool IsDeptNumber(svclib::IBaseFuncs& funcs, const std::string& number);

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
