#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/f_ColumnInfoIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "host/window/IHostWindows.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "viewlib/import/f_ImportFlow.h"
#include "withholdview/reportfill/f_ReportFillRules.h"

class QLabel;
class QTimer;

namespace viewlib {
class TUlvEdit;
class TUlvSpeedButton;
class TVSTGridViewer;
}  // namespace viewlib

// The report fill view: one income item's rows of the current income month, page by page, with
// footer sums, the totals line, the search panel, in-grid editing and the actions of the item.
namespace withholdview {

class TFrm_YKYJView_ReportFill : public viewlib::Tfrm_CustomedViewer {
public:
    explicit TFrm_YKYJView_ReportFill(QWidget* owner = nullptr);
    ~TFrm_YKYJView_ReportFill() override;

    viewlib::TCloseAction CloseAction() const override { return viewlib::caFree; }

    // Takes the manager of `sdxm` (none for a code outside the report fill items).
    void SelectManager(const std::string& sdxm);
    withholdcore::IUlv_YKYJ_TaxItemManager* Manager() const { return FTaxItemManager.Get(); }
    bool IsWageManager() const;
    bool IsLabourManager() const;

    // The components that carry behaviour.
    QWidget* pnl_Operater;
    QWidget* pnlUintInfo;
    QLabel* lbl_NY;
    QLabel* lblBBInfo;
    QLabel* lblRS;
    QLabel* lblSRZE;
    QLabel* lblMSSRHJ;
    viewlib::TUlvSpeedButton* btnBack;
    viewlib::TUlvSpeedButton* btn_Add;
    viewlib::TPopControl* pc_Import;
    viewlib::TUlvSpeedButton* btnZXFJKCYT;
    viewlib::TPopControl* pc_ZDKC;
    viewlib::TPopControl* pc_Export;
    viewlib::TUlvSpeedButton* btnFind;
    viewlib::TPopControl* pc_Advance;
    QWidget* pnlSearchPanel;
    viewlib::TUlvEdit* edtEdtGH;
    viewlib::TUlvEdit* edtEdtXM;
    viewlib::TUlvEdit* edtEdtZZHM;
    viewlib::TUlvSpeedButton* btnSearch;
    viewlib::TUlvSpeedButton* btnClear;
    QWidget* pnlClientPanel;
    QWidget* pnlPageArea;
    viewlib::TUlvSpeedButton* btnPagePre;
    QLabel* lblPageInfo;
    viewlib::TUlvSpeedButton* btnPageNext;
    QLabel* lblPageRecCount;
    viewlib::TUlvEdit* edtPageNum;
    QTimer* tmrInitSystem;

    // View state.
    host::THandle MainViewHandle = 0;
    std::string SDYF;
    rtl::Ref<withholdcore::IUlv_DeclareInfo> DeclareInfo;
    bool IsDeclared = false;
    rtl::Ref<framework::IColumnInfos> ColumnInfos;
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItem> CurrentItem;
    QString BookmarkText;
    struct TPopItem {
        reportfill::TPopOwner Owner;
        viewlib::TPopRec Rec;
    };
    std::vector<TPopItem> PopItems;

    viewlib::TVSTGridViewer* Grid() const { return FGrid.get(); }
    // The entry of `key` (compared without case); nullptr for none.
    const viewlib::TPopRec* PopItem(const QString& key) const;
    void SetPopItemEnabled(const QString& key, bool enabled);

    // Start-up and loading.
    void tmrInitSystemTimer();
    void InitPopMenus();
    void ShowTSLHZInfo();
    void LoadDataOnTimer();
    // A message to show, or failed (the view closes).
    bool PrepareView(std::string& message);
    void InitColumns();
    void CheckDeclared();
    void LoadData(withholdcore::IUlv_YKYJ_TaxItems* errorItems, svclib::IProgressView* progress);
    void LoadDataAfterProcess();
    void ShowGridData(bool firstPage, bool userSort);
    void ShowPageInfo(bool firstPage);
    void UpdateActionStates();
    void ApplyUserSort(withholdcore::IUlv_YKYJ_TaxItems* items);
    void AddGridColumn(framework::IColumnInfo& info);
    void InitFooterColumn(framework::IColumnInfo& info);
    void ScrollGridLeft();
    void ResetHorzScroll();

    // Handlers.
    void btnFindClick();
    void btnSearchClick();
    void btnClearClick();
    void btnPageNextClick();
    void btnPagePrevClick();
    void btnPageNumClick();
    void edtPageNumChange();
    void DoSetNewPageSize();
    void pc_ImportPopSelect(const viewlib::TPopRec& rec);
    void pc_ExportPopSelect(const viewlib::TPopRec& rec);
    void pc_AdvancePopSelect(const viewlib::TPopRec& rec);
    void btn_AddClick();
    void btnBackClick();
    void btnZXFJKCYTClick();

    // Grid and row-editor callbacks.
    QWidget* CreateCellEditor(framework::IBusinessObject* row, int column, QWidget* parent);
    void GridDblClick();
    // Direction 1 next, 0 previous; the row then focused.
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItem> MoveToRow(int direction, bool& noNext, bool& noPrev);
    // 0 a row was inserted, 1 a row was updated.
    void AfterRowSaved(int kind);

    // Actions.
    void DoAddData();
    void DoModify();
    void DoDelete();
    void RemoveFromQueryItems(withholdcore::IUlv_YKYJ_TaxItems* items);
    void DoMonthDelete();
    void DoExport(const viewlib::TPopRec& rec);
    void DownloadTemplate();
    bool DoImport();
    bool DoImportFromPreMonth(const std::string& sourceMonth);
    bool DoImportExcel();
    bool DoImportZeroIncome();
    // The result window's handlers; its re-check is the import flow's own.
    void DoSaveSuccData(withholdcore::IUlv_YKYJ_TaxItems* items, int32_t& result);
    void ExportImportErrors(withholdcore::IUlv_YKYJ_TaxItems* items);
    void pc_ZDKCPopSelect(const viewlib::TPopRec& rec);
    void DoBatchModify();
    void DoColumnSet();
    // The mapping and the result window of the last workbook import.
    const import::TExcelColumnInfoRecs& ExcelColumnRecs() const { return FImport.Records; }
    import::TfrmYKYJShowExcelContent* ExcelContentView() const { return FImport.Window.data(); }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // An open cell edit is saved first; a refused one keeps the view open.
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void RebuildPopControls();
    void UpdateOperaterHeight();
    void RebuildGridColumns(bool hiddenOffColumns);
    rtl::Ref<withholdcore::IYKYJDeclareManager> DeclareManager() const;
    svclib::IProgressView* SharedProgress();

    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager> FTaxItemManager;
    std::unique_ptr<viewlib::TVSTGridViewer> FGrid;
    rtl::Ref<svclib::IProgressView> FProgress;
    import::TImportFlow FImport;
    bool FShown = false;
    bool FStartFailed = false;
};

// Steps of other units the view's actions call: the import options, the export's save dialog and
// the policy lists; tests replace them.
struct TReportFillHooks {
    // The import options of the wage item: 0 cancelled, 1 copy of the earlier month it sets in
    // `month`, 2 workbook, 3 zero-wage rows. The import's options dialog unless replaced.
    std::function<int(std::string& month, withholdcore::IUlv_YKYJ_TaxItemManager* manager)>
        PromtImp;
    // The save dialog of the export: the file chosen (empty when cancelled) and the filter (1
    // Excel, 2 text).
    std::function<std::string(const std::string& caption, const std::string& filter,
                              const std::string& name, int& filterIndex)>
        SelectExportFile;
    // The insurance policy lists of an income-item code.
    std::function<void(const std::string& code)> ShowSYJKBX;
    std::function<void(const std::string& code)> ShowSYYLBX;
};
TReportFillHooks& ReportFillHooks();

// Creates the report fill view of the parameter text's "SDXM" and answers its window handle;
// -1 on failure.
int32_t ShowReportFillExt(int32_t hostValue, const std::string& params);

}  // namespace withholdview
