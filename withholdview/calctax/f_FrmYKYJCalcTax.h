#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "framework/f_ColumnInfoIntf.h"
#include "host/window/IHostWindows.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"
#include "withholdview/calctax/f_YKYJCalcTaxRules.h"

namespace withholdview {

// The tax calculation step: calculates the month when it opens (downloading earlier months'
// cumulative figures first where the month needs them), then shows the results per income item
// on one tab each, with search, sorting, paging, recalculation of ticked rows, export and the
// per-person detail dialogs.
class Tfrm_YKYJCalcTax : public viewlib::Tfrm_CustomedViewer {
    Q_OBJECT
public:
    explicit Tfrm_YKYJCalcTax(QWidget* owner = nullptr);
    ~Tfrm_YKYJCalcTax() override;

    int32_t HostValue = 0;
    std::string SDYF;
    rtl::Ref<withholdcore::IUlv_DeclareInfo> DeclareInfo;
    bool ReadOnly = false;
    std::string ActiveItem;
    int CurrentPage = 1;
    host::THandle MainViewHandle = 0;
    // The global income month; the download is never made for January.
    std::function<std::string()> GlobalSDYF;

    rtl::Ref<withholdcore::IYKYJCalcItems> LoadedRows, FilteredRows, PageRows;
    rtl::Ref<framework::IColumnInfos> ColumnInfos;
    std::unique_ptr<viewlib::TVSTGridViewer> Grid;

    QWidget* pnl_Operater;
    QWidget* pnlUintInfo;
    QLabel* lbl_NY;
    QLabel* lblBBInfo;
    QLabel *lblRS, *lblSRZE, *lblYNSE, *lblYBTSE;
    QPushButton *btnReCalc, *btnExport, *btnFind;
    QWidget* pnlSearchPanel;
    QLineEdit *edtEdtGH, *edtEdtXM, *edtEdtZZHM;
    QPushButton *btnSearch, *btnClear;
    QWidget* pnlClientPanel;
    QWidget* pnlSDXM;
    QWidget* pnlPageBtn;
    // In the order of layout of the tab table.
    std::array<QPushButton*, calctax::TabCount> Tabs;
    QLabel *lblSDXMRS, *lblSDXMSRE, *lblSDXMYKJSE;
    QWidget* pnlClient;
    QWidget* pnlPageArea;
    QPushButton* btnPagePre;
    QLabel* lblPageRecCount;
    QPushButton* btnPageNext;
    QLabel* lblPageInfo;
    QLineEdit* edtPageNum;

    void DoInitFormData();
    void DoInitPageBtn();
    void ShowTSLHZInfo();
    void SelectFirstTab();
    void TabClick(int tab);
    void LoadData();
    void DoFilter();
    void ShowGridData(bool reset);
    void RefrashPageInfo(bool reset);
    void btnReCalcClick();
    void btnExportClick();
    // The rows to export first, as the grid lists them: the filtered rows page by page, the page
    // shown in the grid's own order.
    rtl::Ref<withholdcore::IYKYJCalcItems> ShownOrder();
    void btnFindClick();
    void btnSearchClick();
    void btnClearClick();
    void btnPagePreClick();
    void btnPageNextClick();
    void edtPageNumExit();
    void VSTDblClickEvent();
    // True while a download, calculation or load runs.
    bool Busy() const { return FBusy; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void DoInitColumns();
    void DoInitVSTColumns();
    void ShowItemSummary();
    void NotifyMainView();
    void LayoutOperater();
    int PageSize() const;
    bool FShown = false;
    bool FBusy = false;
    int FStoredPageSize = 0;
};

// Opens the view in the host control (the main view's work panel); its window handle, or -1.
int32_t ShowCalcTaxInfo(int32_t hostValue, QWidget* hostPanel);
// The view the last ShowCalcTaxInfo made, while it lives.
Tfrm_YKYJCalcTax* CalcTaxInstance();

}  // namespace withholdview
