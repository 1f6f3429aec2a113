#pragma once

#include <string>
#include <vector>

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "framework/f_ColumnInfoIntf.h"
#include "viewlib/forms/DlgBase.h"

class QCheckBox;
class QTreeWidget;

namespace viewlib {
class TUlvSpeedButton;
}

// The user's column set of one grid ("显示列设置"): which columns are shown, which are summed in
// the footer and their order, stored per module key by the column-set manager. The report fill
// view and the person view open it.
namespace withholdview {

class Tfrm_ColumnSet : public viewlib::Tfrm_CustomedDlg {
public:
    explicit Tfrm_ColumnSet(QWidget* parent = nullptr);

    // Shows the items of `moduleKey` built from `columns` with the stored choices; on a saved
    // change the choices are applied to `columns`. `resetSource` gives the defaults of "重置".
    // True when the dialog ended with OK (also after a failed save); false on cancel or an
    // exception (logged).
    bool Execute(framework::IColumnInfos* columns, const std::string& moduleKey, bool showSumColumn,
                 framework::IColumnInfos* resetSource);

    viewlib::TUlvSpeedButton* btnOk;
    viewlib::TUlvSpeedButton* btnCancel;
    viewlib::TUlvSpeedButton* btnReset;
    viewlib::TUlvSpeedButton* BtnUP;
    viewlib::TUlvSpeedButton* BtnDown;
    QTreeWidget* VSTColumnSet;
    QCheckBox* chkSFXS;
    QCheckBox* chkSFHJ;

    std::vector<rtl::Ref<admincore::IColumnSetItem>> Items;
    bool Changed = false;

    // A click on the show (column 2) or sum (column 3) picture of a row.
    void ClickPicture(int row, int column);
    void chkSFXSMouseUp();
    void BtnUPClick();
    void BtnDownClick();
    void btnReSetClick();
    void btnOKClick();
    void btnCancelClick();

private:
    void FillTree();
    void Move(int delta, const char* noSelection);

    framework::IColumnInfos* FColumnInfoList = nullptr;
    framework::IColumnInfos* FResetSource = nullptr;
    std::string FModuleKey;
    bool FShowSum = true;
};

}  // namespace withholdview
