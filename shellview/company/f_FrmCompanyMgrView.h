#pragma once

#include <QLabel>
#include <QRect>
#include <QTableWidget>
#include <memory>

#include "shellview/company/CompanyMgrRules.h"
#include "viewlib/baseforms/BalloonPopup.h"
#include "viewlib/baseforms/CustomDlgNew.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/UlvEdit.h"

// The multi-company manager: lists the companies the user works with, searches, adds, deletes,
// annotates and enters them. Accepted with the chosen company in Rules().Chosen, or none.
namespace shellview::company {

inline constexpr const char* MgrTitle = "单位管理";
inline constexpr const char* MgrCaption = "多企业管理";
inline constexpr int MgrWidth = 920;
inline constexpr int MgrHeight = 560;
inline constexpr int MgrRowHeight = 30;
inline constexpr int MgrHeaderHeight = 35;
// The balloon of a remark stays ten times as long as a tool tip's.
inline constexpr int RemarkBalloonFactor = 10;

class TFrmCompanyMgrView : public forms::Tfrm_CustomDlgNew {
public:
    explicit TFrmCompanyMgrView(ICompanyMgrEnv& env, QWidget* owner = nullptr);
    ~TFrmCompanyMgrView() override;

    TCompanyMgrRules& Rules() { return FRules; }
    bool FirstDisplay() const { return FFirstDisplay; }

    viewlib::TUlvEdit* edtNSRSBH;
    viewlib::TUlvEdit* edtNSRMC;
    viewlib::TUlvSpeedButton* btnSearch;
    viewlib::TUlvSpeedButton* btnAdd;
    viewlib::TUlvSpeedButton* btnDelete;
    viewlib::TUlvCheckBox* chbAll;
    QTableWidget* VSTMain;
    QWidget* pnl_KjywrInfo;
    QLabel* lbl_QYZS;
    QLabel* lbl_YSB;
    QLabel* lbl_WSB;

    void RefreshKjywrInfos();
    void UpdateKjywrInfoTip();
    void btnAddClick();
    void btnDeleteClick();
    void btnSearchClick() { RefreshKjywrInfos(); }
    void sbtn_CloseClick();
    void chbAllClick();
    // The grid's click at a point of its viewport, and Enter on the focused row.
    void VSTMainClick(const QPoint& pos);
    void VSTMainEnter();
    void VSTMainMouseMove(const QPoint& pos);
    void VSTMainHeaderClick(int column);
    // Starts editing the remark of a row.
    void EditRemark(int row);
    // Rows whose box is ticked.
    std::vector<int> TickedRows() const;

    // What the balloon shows now; empty while hidden.
    const std::string& BalloonText() const { return FBalloonText; }
    forms::TBalloonPopup& Balloon() { return FBalloon; }
    bool OverIcon() const { return FOverIcon; }
    // The enter icon's rectangle inside its cell.
    static QRect IconRectIn(const QRect& cell);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void FormShow();
    void FillGrid();
    void Arrange();
    void SetRowTicked(int row, bool on);
    void SyncTicksToSelection();
    void RowTickChanged(int row);
    void RemarkEdited(int row);
    void ShowBalloon(const std::string& text, const QPoint& at);
    void HideBalloon();
    void CloseWith(TEnterResult result);

    ICompanyMgrEnv& FEnv;
    TCompanyMgrRules FRules;
    forms::TBalloonPopup FBalloon;
    std::string FBalloonText;
    bool FFirstDisplay = true;
    bool FShownBefore = false;
    int FInitialWidth = MgrWidth;
    bool FOverIcon = false, FOverRemark = false;
    int FLastRemarkRow = -1;
    int FSortColumn = colNumber;
    bool FSortAscending = true;
    // Re-entry guards of the tick, selection and edit handlers.
    bool FSyncing = false;
    bool FReady = false;
};

// The manager as the company manager's multi-company selector: one view, made at the first call
// and kept while the selector lives.
// The top left corner of a window of `size` centred over `over`, moved into `area` (the
// screen's work area; empty: anywhere).
QPoint CentredOver(const QSize& size, const QRect& over, const QRect& area);

class TCompanyMgrSelector : public rtl::TInterfacedObject<admincore::IDKDJMutilSelector> {
public:
    explicit TCompanyMgrSelector(std::unique_ptr<ICompanyMgrEnv> env) : FEnv(std::move(env)) {}
    std::string ClassName() const override { return "TFrmCompanyMgrView"; }
    void Select(framework::IKjywrInfos* companies,
                rtl::Ref<framework::IKjywrInfo>& company) override;

private:
    std::unique_ptr<ICompanyMgrEnv> FEnv;
    // Declared after the services it uses, so it goes first.
    std::unique_ptr<TFrmCompanyMgrView> FView;
};

}  // namespace shellview::company
