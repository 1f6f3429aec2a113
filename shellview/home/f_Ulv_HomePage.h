#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QDate>
#include <QPixmap>
#include <QPointer>

#include "shellview/home/HomePageRules.h"
#include "viewlib/cells/f_MainViewIntf.h"
#include "svclib/IBaseFuncs.h"
#include "viewlib/forms/ViewEmbedding.h"

#include <QLabel>

class QDateEdit;
class QGridLayout;
class QTimer;

namespace shellview::forms {
class TFrmRQ;
}

namespace shellview::home {

class TFlowGridCell;

// A label that acts on click and turns red under the pointer.
class TLinkLabel : public QLabel {
public:
    explicit TLinkLabel(QWidget* parent);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void SetColour(uint32_t rgb);
};

// The page the entry plug-in shows in the host after login: the income month with its picker,
// the grid of function cells and the pending items. Messages reach it as the host's window
// messages (1041 to 1044, 3329).
// The page base of the entry views is to take the place of Tfrm_ViewBase here (host skin,
// context and base messages) once it is built.
class Tfrm_UlvHomePage : public viewlib::Tfrm_ViewBase {
public:
    using TToday = std::function<QDate()>;

    // `funcs` and `today` go to the year/month picker (by default the common functions and
    // the clock).
    explicit Tfrm_UlvHomePage(
        IHomeWorld& world, rtl::Ref<svclib::IBaseFuncs> funcs = nullptr,
        TToday today = [] { return QDate::currentDate(); });
    ~Tfrm_UlvHomePage() override;

    THomePageRules& Rules() { return FRules; }

    // --- controls carrying behaviour
    QWidget* pnlSDYF;
    QDateEdit* dtSDYF;
    QLabel* imgSDYF;
    QLabel* lblWXTS;
    QWidget* pnlSDYFSelect;
    forms::TFrmRQ* FrmRQ;
    QWidget* grdViewers;
    QWidget* pnlNews;
    QLabel* labNum;
    TLinkLabel* labMore;
    QLabel* imgmore;
    QLabel* pnlNewCent;
    QWidget* pnlNewDis;
    TLinkLabel* labMess[5];
    QLabel* labdate[5];
    QTimer* MsgTimer;
    QTimer* TimerDisMess;

    // --- handlers
    void FormShow();
    void FormActivate();
    void imgSDYFClick();
    void dtSDYFCloseUp();
    void PeriodSelected(QLabel* year, QLabel* month);
    void MsgTimerTimer();
    void TimerDisMessTimer();
    void labMoreClick();
    void BuildFunctionCells();
    void ShowPending(const TPendingView& view);
    // Handles one window message; false for one the page does not know.
    bool HandleMessage(uint32_t msg);

    const std::vector<TFlowGridCell*>& Cells() const { return FCells; }
    const std::vector<QPointer<TFlowGridCell>>& RefreshList() const { return FRefreshList; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void PostToSelf(uint32_t msg);
    // The first picture of the container whose name holds `key`.
    const QPixmap* Picture(const QString& key) const;
    void DrawPicture(QPainter& canvas, const QPixmap* picture, TRectI& rect) const;

    IHomeWorld& FWorld;
    THomePageRules FRules;
    TToday FToday;
    QGridLayout* FGrid = nullptr;
    std::vector<std::pair<QString, QPixmap>> FImgContainer;
    QPixmap FImgTitle, FImgWarn;
    std::vector<TFlowGridCell*> FCells;
    std::vector<QPointer<TFlowGridCell>> FRefreshList;
    bool FShown = false;
};

// The one home page of the process: created on the first call (again only when the host has
// released it) and handed to `show`; the result of `show`. `funcs` as for the page.
bool ShowHomePage(IHomeWorld& world, const std::function<bool(QWidget*)>& show,
                  rtl::Ref<svclib::IBaseFuncs> funcs = nullptr);

}  // namespace shellview::home
