#pragma once

#include <QString>
#include <cstdint>

#include "viewlib/forms/DlgBase.h"

class QMenu;
class QToolButton;

namespace viewlib {
class TUlvComboBox;
class TUlvEdit;
class TUlvRadioButton;
class TUlvSpeedButton;
class TVSTGridViewer;
}  // namespace viewlib

// The batch-modify dialog ("批量修改"): one column of the report fill grid, an operator, a value
// and the range of rows. It only collects and checks the choice; the view hands the rows to the
// item manager.
namespace withholdview {

struct TEditColResult {
    QString Column;        // the chosen column's caption
    int ColumnIndex = -1;  // the grid column with that caption
    QString Value;
    uint8_t Operator = 0;  // 1 "=", 2 "＋", 3 "－", 4 "×", 5 "÷"; 0 none
    uint8_t Scope = 1;     // 0 selected rows, 1 current page, 2 all rows
};

class TFrm_EditCol : public viewlib::Tfrm_CustomedDlg {
public:
    TFrm_EditCol(viewlib::TVSTGridViewer& grid, bool isWage, QWidget* parent = nullptr);

    viewlib::TUlvComboBox* CBoxCol = nullptr;
    QToolButton* BtnOperater = nullptr;
    QMenu* pm1 = nullptr;
    viewlib::TUlvEdit* EditValue = nullptr;
    viewlib::TUlvComboBox* cbxKCBZ = nullptr;
    viewlib::TUlvRadioButton* rbOnlySelect = nullptr;
    viewlib::TUlvRadioButton* rbOnlyCurrPage = nullptr;
    viewlib::TUlvRadioButton* rbOnlyAllPage = nullptr;
    viewlib::TUlvSpeedButton* btnOk = nullptr;
    viewlib::TUlvSpeedButton* btnColse = nullptr;

    int Operator() const { return FOperator; }
    // The operator menu's item of `op` (1..5) chosen.
    void N1Click(int op);
    void CBoxColSelect();
    void cbxKCBZSelect();
    void btnOkClick();
    void btnColseClick();
    TEditColResult Result() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    viewlib::TVSTGridViewer& FGrid;
    int FOperator = 1;
};

// Fills and shows the dialog; true when the user confirmed, with `result` filled.
bool ShowEditCol(viewlib::TVSTGridViewer& grid, const QString& caption, TEditColResult& result,
                 bool isWage);

}  // namespace withholdview
