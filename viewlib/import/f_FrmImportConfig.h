#pragma once

#include <QString>
#include <string>

#include "viewlib/forms/DlgBase.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace viewlib {
class TUlvComboBox;
}

// The options the report fill shows before it fills the wage item's month: copy an earlier
// declared month, import the standard template, or generate zero-wage rows.
namespace withholdview::import {

enum TImportChoice : int32_t { icNone = 0, icCopyHistory = 1, icImport = 2, icZeroWage = 3 };

// "yyyy年MM月" -> "YYYYMM"; empty for another text.
std::string HistoryMonthValue(const std::string& line);

class TFrm_ImportConfig : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TFrm_ImportConfig(withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ* manager,
                               QWidget* parent = nullptr);

    // Month: the month being filled ("YYYYMM").
    void InitImportForm(const std::string& month);
    void RBtnLSYFClick();
    void RBtnImportClick();
    void RBtn0GZClick();
    void btnOKClick();
    void btnBtnCloseClick();
    void SetOkCaption(const QString& text);

    int32_t Choice() const { return FChoice; }
    // For choice 1 the chosen earlier month ("YYYYMM", empty while "－请选择－" is chosen);
    // otherwise the month being filled.
    std::string Month() const;

    QLabel* lblTitle;
    QWidget* pnlHistory;
    QRadioButton* RBtnLSYF;
    viewlib::TUlvComboBox* cbxExistsYF;
    QLabel* imgNote;
    QLabel* lblNote;
    QRadioButton* RBtnImport;
    QRadioButton* RBtn0GZ;
    QPushButton* btnOk;
    QPushButton* btnBtnClose;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Choose(int32_t choice);
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ> FManager;
    int32_t FChoice = icNone;
    std::string FMonth;
};

// Shows the options; true on OK with the choice and the month (see TFrm_ImportConfig::Month).
bool ShowPromtImp(std::string& month, int32_t& choice,
                  withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ* manager);

}  // namespace withholdview::import
