#pragma once

#include <QDialog>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWindow>
#include <memory>
#include <vector>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "shellview/registration/ProcedureFlow.h"
#include "shellview/registration/RegisteEnv.h"
#include "shellview/registration/f_frameRegBase.h"

namespace viewlib {
class TPNGImageButton;
class TVornPanel;
}  // namespace viewlib

// The registration wizard: the identity page, then the detail pages, forward only, with the
// step strip above them.
namespace shellview::registration {

enum class TRegPage { STD, SBMM, SH, ZJ, TaxInfo, TaxorCollect, PWDSet, DBBackup };

inline constexpr const char* TextWelcome = "欢迎进入Tavrel，初次使用请按本向导操作";
inline constexpr const char* TextWelcomeMerrowin = "欢迎进入Merrowin，初次使用请按本向导操作";
inline constexpr const char* TextWelcomeTavrel = "欢迎进入Tavrel";
inline constexpr const char* TextWelcomeFormat = "欢迎进入%1，初次使用请按本向导操作";
inline constexpr const char* TextLeaveWizard = "软件设置还未完成，是否确认要退出系统？";
inline constexpr const char* MerrowinHostCode = "07570100010000";
inline constexpr int WizardWidth = 864;
inline constexpr int WizardHeight = 539;
inline constexpr int StripWidth = 862;

// The identity page by the configuration and the region code (compared as whole texts).
TRegPage IdentityPage(bool regCheckSBMM, const std::string& regionCode);

// The pages of the wizard and their step captions; no strip in the one-page mode.
struct TWizardPlan {
    std::vector<TRegPage> Pages;
    QStringList Captions;
    bool Strip = false;
};
TWizardPlan PlanWizard(IRegisteEnv& env);

// The welcome text by region code, host codes and system code.
QString WelcomeText(IRegisteEnv& env);

// Where a wizard of `size` stands over the host's main window `frame` (screen coordinates) whose
// pages begin at `pagesTop`, within the screen's `area`: centred across the frame and down its
// pages, so that the frame's title strip with the company's name stays in view; where the area
// is too low for that, the wizard's foot stays on the screen.
QPoint WizardPlace(const QSize& size, const QRect& frame, int pagesTop, const QRect& area);

class TFrmRegisteCompany : public QDialog {
public:
    explicit TFrmRegisteCompany(IRegisteEnv& env, QWidget* parent = nullptr);
    ~TFrmRegisteCompany() override;

    // 0 finished (the registered company out, possibly none), 3 left, -1 otherwise.
    int32_t ShowRegiste(rtl::Ref<framework::IKjywrInfo>& company);
    void InitProcedureView();
    void NextStep();
    void btnNextClick();
    void img_CloseClick();
    void lbl_NetConfigClick();

    int PageCount() const { return static_cast<int>(FPages.size()); }
    int CurrentIndex() const { return FIndex; }
    TFrameRegBase* Page(int i) const { return FPages[static_cast<size_t>(i)]; }
    TFrameRegBase* CurrentPage() const { return FCurrent; }
    const rtl::Ref<framework::IKjywrInfo>& Registered() const { return FRegistered; }
    // The step the strip shows (1-based); 0 without a strip.
    int PaintedStep() const { return FPaintedStep; }
    bool HasStrip() const { return static_cast<bool>(FFlow); }

    viewlib::TVornPanel* pnlHeader;
    QLabel* lbl1;
    QLabel* lbl_NetConfig;
    QLabel* img_Close;
    QWidget* pnlprocedure;
    QLabel* imgProcedure;
    QLabel* lblTaxInfo;
    QWidget* pnlStep1;
    viewlib::TPNGImageButton* btnNext;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddPage(TFrameRegBase* page);
    TFrameRegBase* MakePage(TRegPage kind);
    void PaintStrip(int step);
    void Attach(TFrameRegBase* page);
    // Over the host's main window, when it shows one (see WizardPlace).
    void PlaceOverHost();

    IRegisteEnv& FEnv;
    std::vector<TFrameRegBase*> FPages;
    int FIndex = 0;
    TFrameRegBase* FCurrent = nullptr;
    rtl::Ref<IProcedureFlow> FFlow;
    rtl::Ref<framework::IKjywrInfo> FRegistered;
    int FPaintedStep = 0;
    bool FBusy = false;
    // The main window not yet shown by the window system when the wizard was placed.
    QPointer<QWindow> FHostWindow;
};

// The wizard as the company manager's registration view. It makes the wizard when asked and
// frees it when it closes; the interface's own count never frees more than itself.
class TRegisteViewIntf : public rtl::TInterfacedObject<admincore::IDKDJRegisteView> {
public:
    explicit TRegisteViewIntf(std::unique_ptr<IRegisteEnv> env) : FEnv(std::move(env)) {}
    std::string ClassName() const override { return "TFrmRegisteCompany"; }
    int32_t ShowRegiste(admincore::IDKDJRegisteInfo* request,
                        rtl::Ref<framework::IKjywrInfo>& company) override;

private:
    std::unique_ptr<IRegisteEnv> FEnv;
};

}  // namespace shellview::registration
