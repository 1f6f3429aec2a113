#pragma once

#include <QPushButton>

#include "shellview/company/CompanyEnv.h"
#include "viewlib/forms/DlgBase.h"

namespace viewlib {
class TUlvComboBox;
class TUlvEdit;
}  // namespace viewlib

// The operator collector: the tax clerk's name, mobile, fixed line, post and address, stored
// through the operator manager. Created once at start-up and hidden between uses.
namespace shellview::company {

class Tfrm_CZYDataCollect : public viewlib::Tfrm_CustomedDlg {
public:
    explicit Tfrm_CZYDataCollect(TCompanyEnv env, QWidget* parent = nullptr);

    viewlib::TUlvEdit* edt_XM;
    viewlib::TUlvEdit* edt_SJ;
    viewlib::TUlvEdit* edt_GDDH;
    viewlib::TUlvComboBox* cbb_GW;
    viewlib::TUlvEdit* edt_LXDZ;
    QPushButton* btnSave1;

    // False without showing anything when the operator already has a name; otherwise shows the
    // dialog modally and answers true.
    bool Collect();
    // The checks of the form, in order; false after showing the failure and focusing its field.
    bool CheckInput();
    void btnSave1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TCompanyEnv FEnv;
};

rtl::Ref<admincore::IDKDJOperatorCollector> OperatorCollectorOf(Tfrm_CZYDataCollect* dialog);

}  // namespace shellview::company
