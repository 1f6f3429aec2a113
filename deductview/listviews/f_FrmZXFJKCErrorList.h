#pragma once

#include <memory>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "rtl/Interface.h"
#include "viewlib/forms/DlgBase.h"

class QLabel;
class QPushButton;
class QWidget;

namespace viewlib {
class TVSTGridViewer;
}

// The persons whose deduction records can no longer be changed or reported, because they left
// the company: shown once by a list view after its first load.
namespace deductview {

class TFrm_ZXFJKCErrorList : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TFrm_ZXFJKCErrorList(rtl::Ref<deductcore::IUlv_ZXFJKC_SBZBs> records);
    ~TFrm_ZXFJKCErrorList() override;

    QWidget* pnlHint = nullptr;
    QLabel* lblHint = nullptr;
    QWidget* pnlClient = nullptr;
    QPushButton* btnClose = nullptr;
    viewlib::TVSTGridViewer* Grid() const { return FGrid.get(); }

    void btnCloseClick();

protected:
    void showEvent(class QShowEvent* e) override;

private:
    void FormShow();
    void InitColumns();
    void ShowGridData();

    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZBs> FRecords;
    std::unique_ptr<viewlib::TVSTGridViewer> FGrid;
};

// Shows the records modally when there is at least one; nothing otherwise.
void ShowErrorList(rtl::Ref<deductcore::IUlv_ZXFJKC_SBZBs> records);

}  // namespace deductview
