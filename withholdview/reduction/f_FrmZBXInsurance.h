#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewlib/forms/DlgBase.h"
#include "withholdview/reduction/f_ZBXInsuranceCtrl.h"

class QLineEdit;
class QPushButton;

namespace viewlib {
class TVSTGridViewer;
}

// The platform policy lists: health policies (TTfrmZBXSYJKBX) and pension vouchers
// (TTfrmZBXSYYLBX), with the query panel, the deduction-state filter, download, automatic
// deduction, export and print of the ticked rows.
namespace withholdview {

class TTfrmZBXInsurance : public viewlib::Tfrm_CustomedDlg {
    Q_OBJECT
public:
    TTfrmZBXInsurance(TZBXKind kind, std::unique_ptr<TZBXListController> ctrl);
    ~TTfrmZBXInsurance() override;

    std::unique_ptr<TZBXListController> Ctrl;
    QWidget* pnlTools = nullptr;
    QPushButton* btnAutoFill = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPrint = nullptr;
    QWidget* pnlQuery = nullptr;
    QLineEdit* edtXM = nullptr;
    QLineEdit* edtSYSBM = nullptr;
    QLineEdit* edtSYYLZHBH = nullptr;
    QLineEdit* edtBSJYM = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnAll = nullptr;
    QPushButton* btnDone = nullptr;
    QPushButton* btnUnDone = nullptr;
    QWidget* pnlData = nullptr;
    std::unique_ptr<viewlib::TVSTGridViewer> Grid;
    // The company's current certificate type (the certificate manager's).
    std::function<std::string()> CAType;

    // The showing's work: the month check and the first load.
    void FormShow();
    void btnAutoFillClick();
    void btnDownloadClick();
    void btnQueryClick();
    void btnSearchClick();
    void btnExportClick();
    void btnPrintClick();
    void FilterButtonClick(QPushButton* button);
    // The grid's text of a cell.
    QString CellText(framework::IBusinessObject* row, int column);
    TZBXQuery Query() const;
    std::vector<framework::IBusinessObject*> Selected() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void RefreshGrid();
    bool FShownOnce = false;
};

// Shows a new list modally for the income item; 0 when it closed, -1 on failure.
int32_t ShowSYJKBX(const std::string& sdxm);
int32_t ShowSYYLBX(const std::string& sdxm);

}  // namespace withholdview
