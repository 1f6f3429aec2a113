#pragma once

#include <QPixmap>
#include <QRect>
#include <cstdint>
#include <memory>

#include "deductview/listviews/f_ZXFJKCListActions.h"
#include "deductview/listviews/f_ZXFJKCListCtrl.h"
#include "viewlib/forms/ViewEmbedding.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QAbstractButton;
class QCheckBox;
class QWidget;

namespace viewlib {
class TPopControl;
class TVSTGridViewer;
}  // namespace viewlib

namespace framework {
struct IBusinessObject;
}

// The list view of one deduction kind: the year's records of every person with their report
// state, searched by work number, name, number and state; add, edit and delete go through the
// kind's editor and manager.
namespace deductview {

class TFrm_ZXFJKCList : public viewlib::Tfrm_CustomedViewer {
    Q_OBJECT
public:
    TFrm_ZXFJKCList(QWidget* owner, TZXFJKCKind kind);
    ~TFrm_ZXFJKCList() override;

    TZXFJKCListCtrl Ctrl;
    TZXFJKCListActions Actions{Ctrl};

    QFrame* pnlTip = nullptr;
    // The window caption: embedded in the host, the view has no title bar to show it.
    QLabel* lblCaption = nullptr;
    QLabel* lbl_NY = nullptr;
    QLabel* imgTips = nullptr;
    QLabel* lblWXTS = nullptr;
    QWidget* pnl_Operater = nullptr;
    QAbstractButton* btn_Add = nullptr;
    viewlib::TPopControl* btn_Import = nullptr;
    QAbstractButton* btn_Delete = nullptr;
    QAbstractButton* btn_SB = nullptr;
    QAbstractButton* btn_HQFK = nullptr;
    QAbstractButton* btnDownLoad = nullptr;
    viewlib::TPopControl* btn_Exp = nullptr;
    QWidget* pnlSearchMain = nullptr;
    QLineEdit* edtEdtGH = nullptr;
    QLineEdit* edtEdtXM = nullptr;
    QLineEdit* edtEdtZZHM = nullptr;
    QCheckBox* chkWBS = nullptr;
    QCheckBox* chkBSCLZ = nullptr;
    QCheckBox* chkBSCG = nullptr;
    QCheckBox* chkBSSB = nullptr;
    QAbstractButton* btnQX = nullptr;
    QAbstractButton* btnQBX = nullptr;
    QAbstractButton* btnSearch = nullptr;
    QAbstractButton* btnClear = nullptr;
    QWidget* tbcClientPanel = nullptr;
    QTimer* tmrInit = nullptr;
    QMenu* pm_Import = nullptr;
    QAction* N_ImportFile = nullptr;
    QAction* N_ModuleDownload = nullptr;
    QMenu* pm_Exp = nullptr;
    QAction* N_ExpSelect = nullptr;
    QAction* N_ExpAll = nullptr;
    QPixmap imgEdit;
    QPixmap imgViewFK;

    // Created on show.
    viewlib::TVSTGridViewer* Grid() const { return FGrid.get(); }
    // The images' places relative to an operation cell's top left (empty until first drawn).
    QRect EditImageRect() const { return FEditRect; }
    QRect FeedbackImageRect() const { return FFeedbackRect; }

    void tmrInitTimer();
    void LoadData();
    void ShowGridData();
    void btnSearchClick();
    void btnClearClick();
    void btnQXClick();
    void btnQBXClick();
    void btn_AddClick();
    void btn_DeleteClick();
    // The actions towards the tax authority and the file system; while one runs the action
    // buttons are disabled, so that a click during its progress can't start it again.
    void btn_SBClick();
    void btn_HQFKClick();
    void btnDownLoadClick();
    void N_ModuleDownloadClick();
    void N_ExpSelectClick();
    void N_ExpAllClick();
    // The editors' callbacks.
    void VSTIterateEvent(viewlib::TVSTGridViewer* grid, bool forward,
                         rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB>& record, bool& atStart,
                         bool& atEnd);
    void AfterEditorSave(int mode);
    // Draws the operation cell's images into a cell of the main grid.
    void PaintOperationCell(class QPainter& painter, const QRect& cell, int row);

protected:
    void showEvent(class QShowEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormShow();
    void DoInitVSTColumns();
    void InitFooterColumn(viewlib::TVSTColumn& column);
    void InitPopControl();
    void VSTClickEvent(framework::IBusinessObject* row);
    void VSTDblClickEvent();
    void VSTMouseMove(const QPoint& pos);
    void EditSelected();
    void OpenEditor(deductcore::IUlv_ZXFJKC_SBZB* record);
    std::vector<deductcore::IUlv_ZXFJKC_SBZB*> SelectedRecords() const;
    std::vector<deductcore::IUlv_ZXFJKC_SBZB*> GridRecords() const;
    // Runs an action with the action buttons disabled.
    template <class F>
    void Busy(const char* method, F&& body);
    // Imports the workbooks of a folder the user chooses; the run ends by reloading this view.
    void N_ImportFileClick();
    TZXFJKCSearch Search() const;
    deductcore::IUlv_ZXFJKC_SBZB* RecordAt(int row) const;
    template <class F>
    void Guarded(const char* method, F&& body);

    std::unique_ptr<viewlib::TVSTGridViewer> FGrid;
    QRect FEditRect, FFeedbackRect;
    bool FOverEdit = false, FOverFeedback = false;
    bool FShown = false;
};

// The creators: the new view's handle in the host's registry, or -1. A second view of a kind
// closes the first.
int32_t ShowFillReport(TZXFJKCKind kind, int32_t hostValue);
int32_t ShowFillJXJYReport(int32_t hostValue);
int32_t ShowFillZFZJReport(int32_t hostValue);
int32_t ShowFillZNJYReport(int32_t hostValue);
int32_t ShowFillDBYLReport(int32_t hostValue);
int32_t ShowFillZFDKReport(int32_t hostValue);
int32_t ShowFillSYLRReport(int32_t hostValue);
// The open view of a kind, nullptr for none.
TFrm_ZXFJKCList* CurrentView(TZXFJKCKind kind);

}  // namespace deductview
