#pragma once

#include <string>

#include <QPushButton>

#include "shellview/company/CompanyEnv.h"
#include "viewlib/forms/DlgBase.h"

class QCheckBox;

namespace viewlib {
class TUlvEdit;
}

// The branch setter: switches department declaration on or off for a company and sets its
// department number and name.
namespace shellview::company {

class TPlaceholder;

inline constexpr const char* HintBMBH = "请输入3位以内数字，如: 1，101";
inline constexpr const char* HintBMMC = "请输入10位以内汉字、数字、字母";
inline constexpr const char* TextBMBHUsed = "当前部门编号已被本企业使用，请输入其他部门编号。";
inline constexpr const char* TextBranchSaved = "部门设置成功。";
// The light and dark greys of the department edits.
inline const QColor DeptHintColor(206, 206, 206);
inline const QColor DeptTextColor(102, 102, 102);

// The input check of the department number and name: their hints are the rules. Empty when
// both pass, else the hint of the first failing field (`numberFailed` tells which).
std::string CheckBranchInput(const std::string& number, const std::string& name,
                             bool& numberFailed);

// The department parameter text (BMBH, BMMC, FBMSBSFQY) through the common functions.
std::string BranchParams(svclib::IBaseFuncs& funcs, const std::string& number,
                         const std::string& name, const std::string& enabled);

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
