#pragma once

#include <QRect>
#include <memory>
#include <string>

#include "viewlib/forms/DlgBase.h"
#include "withholdview/reduction/f_YKYJJMSECtrl.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace viewlib {
class TVSTGridViewer;
}

// The row editor of the reduction schedule (the detail rows of one summary: item, nature and
// amount) and the list of saved details whose income amount is gone.
namespace withholdview {

class Tfrm_YKYJJMSEEdit : public viewlib::Tfrm_CustomedDlg {
    Q_OBJECT
public:
    Tfrm_YKYJJMSEEdit();

    TJMSEEditController Ctrl;
    QLabel* lblValueXM = nullptr;
    QLabel* lblValueZZLX = nullptr;
    QLabel* lblValueZZHM = nullptr;
    QLabel* lblValueSDXM = nullptr;
    QLabel* lblZJMSE = nullptr;
    QLabel* lblValueJMSE = nullptr;
    QTreeWidget* VSTEdit = nullptr;
    QPushButton* btnBtnPrev = nullptr;
    QPushButton* btnBtnNext = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    void Prepare(rtl::Ref<withholdcore::IUlv_YKYJ_JMSummary> summary, bool editable,
                 TJMRefresh refresh, TJMNavigate navigate);
    void btnBtnPrevClick();
    void btnBtnNextClick();
    void btnSaveClick();
    // A click at `pos` (viewport coordinates) on a cell.
    void VSTEditClick(int row, int column, const QPoint& pos);
    void EditCell(int row, int column);
    // One row's texts from the working copy.
    void RefreshRow(int row);
    static QRect AddRect(const QRect& cell);
    static QRect DeleteRect(const QRect& cell);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void ShowHeader();
    // Ends the cell edit still open: false when the cell refused its value (the reason told).
    bool EndCellEdit();
    void RefreshGrid();
    void UpdateButtons();
};

// The dialog of the process, made at the first call and kept.
Tfrm_YKYJJMSEEdit* JMSEEditInstance();
// Frees the dialog: the plug-in's final procedure, before the services it holds end.
void FreeJMSEEditInstance();
// Shows the editor modally on a summary of the schedule view.
void ShowJMSEEdit(rtl::Ref<withholdcore::IUlv_YKYJ_JMSummary> summary, bool editable,
                  TJMRefresh refresh, TJMNavigate navigate);

class Tfrm_ErrorJMSXItemList : public viewlib::Tfrm_CustomedDlg {
    Q_OBJECT
public:
    Tfrm_ErrorJMSXItemList(rtl::Ref<withholdcore::IUlv_YKYJ_JMXXManager> manager,
                           rtl::Ref<withholdcore::IUlv_YKYJ_JMSummarys> stale, bool editable);
    ~Tfrm_ErrorJMSXItemList() override;

    QWidget* pnlClient = nullptr;
    std::unique_ptr<viewlib::TVSTGridViewer> Grid;
    QPushButton* btnClear = nullptr;
    QPushButton* btn1 = nullptr;

    void btnClearClick();

private:
    rtl::Ref<withholdcore::IUlv_YKYJ_JMXXManager> FManager;
};

// Shows the stale-detail list modally when it holds rows; in a declared month it only shows.
void ShowJMSXErrorList(const std::string& baseTitle,
                       rtl::Ref<withholdcore::IUlv_YKYJ_JMXXManager> manager,
                       rtl::Ref<withholdcore::IUlv_YKYJ_JMSummarys> stale, bool editable);

}  // namespace withholdview
