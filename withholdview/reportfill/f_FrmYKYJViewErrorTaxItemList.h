#pragma once

#include <QString>
#include <memory>

#include "viewlib/forms/DlgBase.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"

class QCheckBox;
class QLabel;

namespace viewlib {
class TUlvRadioButton;
class TUlvSpeedButton;
class TVSTGridViewer;
}  // namespace viewlib

// Two small dialogs of the report fill view: the rows whose data check failed when the month
// was loaded ("清除" deletes exactly those rows), and the range of the special-deduction
// pre-fill.
namespace withholdview {

class Tfrm_ErrorTaxItemList : public viewlib::Tfrm_CustomedDlg {
public:
    Tfrm_ErrorTaxItemList(const QString& itemName, withholdcore::IUlv_YKYJ_TaxItemManager* manager,
                          withholdcore::IUlv_YKYJ_TaxItems* errorItems, QWidget* parent = nullptr);
    ~Tfrm_ErrorTaxItemList() override;

    viewlib::TUlvSpeedButton* btn1;
    viewlib::TUlvSpeedButton* btnClear;
    viewlib::TUlvSpeedButton* btnSave;
    viewlib::TVSTGridViewer* Grid() const { return FGrid.get(); }

    void btn1Click();
    void btnClearClick();

private:
    void InitColumns();

    QString ItemName;
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItems> ErrorItems;
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager> TaxItemManager;
    std::unique_ptr<viewlib::TVSTGridViewer> FGrid;
};

// Shows the error list modally when `errorItems` holds rows; otherwise nothing.
void ShowErrorTaxItemList(const QString& itemName, withholdcore::IUlv_YKYJ_TaxItemManager* manager,
                          withholdcore::IUlv_YKYJ_TaxItems* errorItems);

// The range of the special-deduction pre-fill ("提示").
class Tfrm_YKYJSelect : public viewlib::Tfrm_CustomedDlg {
public:
    explicit Tfrm_YKYJSelect(QWidget* parent = nullptr);

    viewlib::TUlvRadioButton* rbfw1;
    viewlib::TUlvRadioButton* rbfw2;
    QCheckBox* cbEnter;
    QLabel* lblDown;
    viewlib::TUlvSpeedButton* btnEnter;
    viewlib::TUlvSpeedButton* btnCanle;
    QString Message;

    void cbEnterClick();
    void btnEnterClick();
    void btnCanleClick();
    // "下载更新": downloads deduction data from the tax authority after the user agreed.
    void lblDownClick();
};

// 1 confirmed (`range` 1 all persons or 2 the selected ones, `flag` 1), 2 cancelled (`message`
// the dialog's, empty). In: range 2 preselects "选中人员".
int SelectPrefillRange(int& range, int& flag, QString& message);

}  // namespace withholdview
