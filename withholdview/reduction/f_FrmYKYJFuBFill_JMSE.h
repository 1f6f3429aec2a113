#pragma once

#include <QRect>
#include <cstdint>
#include <string>

#include "viewlib/forms/ViewEmbedding.h"
#include "withholdview/reduction/f_YKYJJMSECtrl.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace viewlib {
class TPopControl;
}

// The reduction schedule view of the month: reductions and exemptions per person and income
// item on two tabs, the totals, the filter, the row editor, import, template and export.
namespace withholdview {

class TUlvTabControl;

class Tfrm_YKYJFuBFill_JMSE : public viewlib::Tfrm_CustomedViewer {
    Q_OBJECT
public:
    explicit Tfrm_YKYJFuBFill_JMSE(QWidget* owner);

    TJMSEViewController Ctrl;
    QLabel* lbl_NY = nullptr;
    QLabel* lblBBInfo = nullptr;
    QLabel* lblRC = nullptr;
    QLabel* lblJSJE = nullptr;
    QLabel* lblMSSR = nullptr;
    QPushButton* btnBack = nullptr;
    viewlib::TPopControl* pcImport = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnFind = nullptr;
    QWidget* pnlSearchPanel = nullptr;
    QLineEdit* edtGH = nullptr;
    QLineEdit* edtXM = nullptr;
    QLineEdit* edtZZHM = nullptr;
    QComboBox* cbxTXZT = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnClear = nullptr;
    TUlvTabControl* btnJS = nullptr;
    TUlvTabControl* btnMS = nullptr;
    QWidget* pnlJS = nullptr;
    QWidget* pnlMS = nullptr;
    QTreeWidget* VSTJS = nullptr;
    QTreeWidget* VSTMS = nullptr;
    QTimer* tmrInit = nullptr;

    void tmrInitTimer();
    void RefreshTSL();
    void RefreshGrids();
    void btnEditClick();
    void btnExportClick();
    void btnFindClick();
    void btnSearchClick();
    void btnClearClick();
    void btnJSClick();
    void btnMSClick();
    void pcImportPopSelect(const QString& name);
    QTreeWidget* ActiveGrid() const;
    TJMNavResult NavigateRow(bool forward);
    static QRect FillRect(const QRect& cell);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowTab(TJMTab tab);
    void FillGrid(QTreeWidget* grid, withholdcore::IUlv_YKYJ_JMSummarys& items);
};

// The host's Show function of "06-03-01-00": the window handle of the new view, or -1.
int32_t ShowJMFuBInfoExt(int32_t hostValue, const std::string& params);

}  // namespace withholdview
