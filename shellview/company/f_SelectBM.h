#pragma once

#include <vector>

#include "shellview/company/CompanyEnv.h"
#include "viewlib/forms/DlgBase.h"

class QTableWidget;

// The branch selector: the company declares by departments and the user picks the one to enter.
namespace shellview::company {

class Tfrm_SelectBM : public viewlib::Tfrm_CustomedDlg {
public:
    explicit Tfrm_SelectBM(TCompanyEnv env, QWidget* parent = nullptr);
    ~Tfrm_SelectBM() override;

    QTableWidget* VSTMain;

    // Shows the departments (one company record each); the one entered, or none.
    rtl::Ref<framework::IKjywrInfo> Select(framework::IKjywrInfos* departments);
    // A click on a cell: the focused row's record is the result and the dialog ends with OK.
    void VSTMainClick();
    const rtl::Ref<framework::IKjywrInfo>& Result() const { return FResult; }

    // The close button: no result.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCompanyEnv FEnv;
    // The grid's viewport, watched for the mouse until the dialog goes.
    QWidget* FViewport = nullptr;
    std::vector<rtl::Ref<framework::IKjywrInfo>> FDepartments;
    rtl::Ref<framework::IKjywrInfo> FResult;
};

rtl::Ref<admincore::IDKDJBranchSelector> BranchSelectorOf(Tfrm_SelectBM* dialog);

}  // namespace shellview::company
