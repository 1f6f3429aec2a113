#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "payeeview/f_NsrViewRules.h"
#include "rtl/DateTime.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/import/f_ImportFlow.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace viewlib {
class TPopControl;
class TUlvComboBox;
class TUlvEdit;
class TktXPTolvikDateEdit;
struct TPopRec;
}  // namespace viewlib

namespace payeeview {

// The feature notice of the person view.
class TForm1 : public viewlib::Tfrm_DlgBase {
public:
    explicit TForm1(QWidget* parent = nullptr);
    QPushButton* btnClose;
    void btnCloseClick() { accept(); }
};

// The person information collection view ("人员信息采集"): the persons of the current income month
// found by the search, one page at a time, with counters, tabs for persons at home and from
// abroad, and the actions on them. The persons live in the person manager; the view keeps the
// lists it hands out only.
class TfrmNsrMgrView : public viewlib::Tfrm_CustomedViewer {
public:
    explicit TfrmNsrMgrView(QWidget* owner = nullptr);
    ~TfrmNsrMgrView() override;

    // --- state
    rtl::Ref<payeecore::ITaxNsrManager> NsrManager;
    std::unique_ptr<viewlib::TVSTGridViewer> GridViewer;
    int32_t ForeignTab = 0;
    std::string ColumnSetKey = "NSRJCXXB_ZGJ";
    bool SBZTLinkHot = false, XMLinkHot = false, RZZTLinkHot = false;
    std::string TemplateFile;
    // Persons per submission request; tests lower it to see batches over a short list.
    int32_t SubmitBatch = SubmitBatchSize;
    // The clock of the daily verification fetch.
    std::function<rtl::TDateTime()> Now = [] { return rtl::Now(); };
    // Opens the person editor: (person or none, mode) → 1 when it saved.
    std::function<int(payeecore::INsrItem*, int)> EditPerson;

    // --- controls
    QWidget* pnlMenu;
    QWidget* pnlSearch;
    QWidget* pnlCount;
    QWidget* pnlGrid;
    QWidget* pnlRight;
    QPushButton* btnChinese;
    QPushButton* btnForeigner;
    QPushButton* btnAdd;
    viewlib::TPopControl* btnImport;
    viewlib::TPopControl* btnExport;
    viewlib::TPopControl* btnTopAdvance;
    QPushButton* btnBSDJ;
    QPushButton* btnHQFK;
    QPushButton* btnClerkSyn;
    QPushButton* btnSearch;
    QPushButton* btnGNSM;
    QLabel* lblSDYF;
    viewlib::TUlvEdit* edtGH_search;
    viewlib::TUlvEdit* edtXM_search;
    viewlib::TUlvEdit* edtNSRSBH_search;
    viewlib::TUlvComboBox* cbxZZLX_search;
    viewlib::TUlvEdit* edtZZHM_search;
    viewlib::TUlvComboBox* cbxNSRZT_search;
    viewlib::TUlvComboBox* cbxRZZT_search;
    viewlib::TUlvComboBox* cbxSBZT_search;
    viewlib::TUlvComboBox* cbxSFJCLSGL_search;
    viewlib::TUlvComboBox* cbxSFGDTZZ_search;
    viewlib::TUlvComboBox* cbxSFGY_search;
    viewlib::TktXPTolvikDateEdit* dtGXSJ_Q;
    viewlib::TktXPTolvikDateEdit* dtGXSJ_Z;
    QCheckBox* chbBYWSR;
    QCheckBox* chbBYWSK;
    QCheckBox* chbSYWSR;
    QCheckBox* chbSYWSK;
    QPushButton* btn1;
    QPushButton* btn6;
    QLabel* lblZRS;
    QLabel* lblBYZJ;
    QLabel* lblFZCZT;
    QLabel* lblWXTS;
    QPushButton* btnPagePre;
    QPushButton* btnPageNext;
    QLabel* lblPageInfo;
    QLabel* lblPageRecCount;
    QLineEdit* edtPageNum;
    QPushButton* btnSBBBS;
    QTimer* tmFormInit;
    // The menu items the drop-down entries stand for.
    QAction* N_ImportFile;
    QAction* N_ModuleDownload;
    QAction* DoExportSelected;
    QAction* DoExportAll;
    QAction* miModify;
    QAction* miDel;
    QAction* N6;
    QAction* N12;
    QAction* CustomShowCol;
    QAction* HideUnNomalNSR;
    QAction* ShowUnNomalNSR;
    QAction* NYCSFZ;

    // --- the view's sequence
    void InitForm(std::string& message, bool& closeFlag);
    void tmFormInitTimer();
    void InitControlsValue();
    void ClearQueryCondition();
    void LoadData(bool withProgress);
    void ShowGridData(bool resetToFirstPage, bool applySort);
    void UpdateActionStates();
    void ShowCounts();
    void SortBySavedColumn(payeecore::INsrItems* list);
    void InitColumns();
    void ScrollGridToLeft();
    void ShowNotice(bool onlyOnce);
    void ShowRYDJTips();
    void ShowSFZ15Tipss();
    // The search controls as values.
    TSearchValues SearchValues() const;

    // --- events
    void btnPagePreClick();
    void btnPageNextClick();
    void edtPageNumChange();
    void edtPageNumExit();
    void btnChineseClick();
    void btnForeignerClick();
    void btnSearchClick();
    void HideUnNomalNSRClick();
    void ShowUnNomalNSRClick();
    void CustomShowColClick();
    void GridHeaderClick(viewlib::TVSTColumn* column, bool ascending);
    // Sets the link flags for the cell at (row, column) with the pointer `x` pixels into it.
    // `area` is the part of the grid under the mouse (the scrolling part when null).
    void GridMouseMove(int row, int column, int x, QWidget* area = nullptr);
    void GridCellClick(payeecore::INsrItem* person);
    void GridDblClick();
    void btnGNSMClick() { ShowNotice(false); }

    // --- actions
    void AddNSR();
    void ModifyNSR();
    // EditPerson with the view's balloon hints off while the editor is open.
    int RunEditor(payeecore::INsrItem* person, int mode);
    // Refreshes the verification states of the month's persons under verification, once a day.
    void GetIdentityVerifyResult();
    void DeleteNSR();
    void RemoveFromQueryItems(payeecore::INsrItems* list);
    // Exports `persons` as a workbook or a text file with the grid's visible columns; `tab` is
    // the tab the proposed file name follows (0 home, 1 abroad, else neither).
    void DoExport(const std::vector<payeecore::INsrItem*>& persons, int32_t tab);
    void DoExportSelectedClick();
    void DoExportAllClick();
    void SetExportFlagsFromGrid();
    void RestoreExportFlags();
    void DownloadTemplate();
    void SubmitPersons();
    // The outcome of one failed submission batch, under `title`.
    void ShowBatchResult(const QString& title, framework::IErrorInfo* error);
    void FetchFeedback();
    void OpenReportFill();
    // --- the workbook import of persons
    void DoImportExcel();
    // The chosen workbook; empty when none was chosen or it does not exist.
    std::string SelectImportFile();
    // The result window's submit, re-check and failure export.
    void SaveImportedPersons(framework::IItems* succeeded, int& result);
    void RecheckImport(const std::string& file, framework::IItems* succeeded,
                       framework::IItems* failed,
                       withholdview::import::TExcelColumnInfoRecs& records, int& result);
    void ExportImportErrors(framework::IItems* failed, framework::IColumnInfos* columns,
                            int& result);
    // The last import's mapping and its result window (shown over the view, on pnlImport).
    withholdview::import::TImportFlow ImportFlow;
    QWidget* pnlImport = nullptr;
    // Copies the persons of the older client after the question ("同步人员").
    void SyncClerks();
    // The export flags of the manager's columns before an export, by property name.
    std::vector<std::pair<std::string, bool>> SavedExportFlags;
    // The grid's visibility per property name of the last export ("1"/"0").
    std::string GridVisibility;

    // The persons ticked in the grid.
    std::vector<payeecore::INsrItem*> SelectedPersons();
    // The person of a shown row.
    payeecore::INsrItem* PersonAt(int row) const;
    bool SearchShown() const { return FSearchShown; }
    // A later action: the user is told it is not offered yet.
    // 查询已复制人员: the persons whose document numbers stand on the clipboard, of the shown
    // tab's kind; the manager's message when the query fails.
    void N12Click();
    void QueryNsrByClipboard();
    // "特殊情形处理": the special-situation entry, then the list again when it stored a person.
    void NYCSFZClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void AutoCreateVST();
    void InitPopControl();
    void CreateGridColumn(framework::IColumnInfo& column);
    void BuildGridColumns(framework::IColumnInfos& columns);
    void SwitchTab(int32_t tab);
    void PopSelect(const viewlib::TPopRec& rec);
    void SetAbnormalEntries(bool hidden);
    void LayoutMenuHeight();
    std::string AgentKey() const;
    int32_t PageSize() const;

    rtl::Ref<framework::IColumnInfos> FShownColumns;
    bool FSearchShown = false;
    // The management editions' month check boxes make the menu bar higher.
    int FExtraHeight = 0;
    bool FShown = false;
    // The first load has run; until then the view takes no click.
    bool FFirstLoadDone = false;
    int FHotRow = -1, FHotColumn = -1;
};

// The host's entry: a new person view and its handle, or -1.
int32_t ShowNSRInfoMgr(int32_t, int32_t, int32_t);

}  // namespace payeeview
