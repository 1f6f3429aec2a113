/*
 * Builds the monthly page and drives its start over the world it is given; without a world it
 * shows just the title and the company. TMainViewStart acts through TMainViewerSteps, which passes
 * its operations on to the world, the rules, the cells or the window. Show, activation and posted
 * messages enter through the event handlers and reach the start from there. The rules hold the
 * month, the year label and the picker flag, and Sync copies them to the widgets after a refresh
 * or a choice. The world is held by raw pointer and reference, so it must outlive the window.
 */
#include "adminview/mainview/f_MainViewer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QPalette>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "adminview/mainview/MainViewCells.h"
#include "adminview/mainview/MainViewRules.h"
#include "adminview/mainview/MainViewStart.h"
#include "adminview/mainview/Mindle.h"
#include "adminview/mainview/StartNotices.h"
#include "host/window/IHostWindows.h"
#include "hostlib/HostMessages.h"
#include "viewlib/views/FrmRQ.h"

namespace adminview {

namespace {

// Must stay the same sum as in the callback given to FRules->SetPostMessage, which posts a plain
// QEvent of User + msg. PostToSelf sends the same message as a TWindowMessageEvent instead, so
// customEvent has to recognise both forms.
constexpr QEvent::Type CountRefreshEvent = static_cast<QEvent::Type>(QEvent::User + MsgCountRefresh);

// Compares the text of the kind, not the pointer, and kind must not be null. A kind other than the
// two named here gets the general report's name. The result is UTF-8, which Sync decodes with
// fromUtf8.
const char* ReportName(const char* kind) {
    if (std::string_view(kind) == zedur::KindRestrictedShares) return "限售股转让所得报告表";
    if (std::string_view(kind) == zedur::KindSpecificIndustry) return "特定行业工资薪金报告表";
    return "扣缴所得税报告表";
}

QFont TextFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("微软雅黑"));
    // Pixels rather than points keep the text in step with the fixed margins and widths of this
    // page, whatever the screen's logical DPI.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

// The start's operations over the layout's world, the rules and the window.
class TMainViewerSteps final : public IMainViewStartSteps {
public:
    TMainViewerSteps(Tfrm_MainViewer& window, IMainViewWorld& world)
        : FWindow(window), FWorld(world) {}

    void CloseSplash() override { FWorld.CloseSplash(); }
    void SetSplashStatus(std::string_view text) override { FWorld.SetSplashStatus(text); }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    // Returns before the message is handled; Qt owns and deletes the event. It reaches customEvent
    // when events are next processed, which may be inside a running start step, because
    // ProcessMessages pumps the queue.
    void PostToSelf(int msg) override {
        QCoreApplication::postEvent(&FWindow, new host::TWindowMessageEvent(msg, 0, 0));
    }
    void EnableWindow() override {
        // The window is the timer's context object, so the callback is dropped if the window is
        // destroyed within the 100 ms. The window is enabled first and only then made known to the
        // world as the main view.
        QTimer::singleShot(100, &FWindow, [w = &FWindow, world = &FWorld] {
            w->setEnabled(true);
            world->SetMainViewHandle(*w);
        });
    }
    void SendEnableToFrame() override { FWorld.SendEnableToFrame(); }
    std::string RegionCode() override { return FWorld.RegionCode(); }
    std::string CurSystemCode() override { return FWorld.CurSystemCode(); }
    std::string CurFuncCode() override { return FWorld.CurFuncCode(); }
    void RefreshFrameInfo() override { FWorld.RefreshFrameInfo(); }
    void SetMailIcon(std::string_view params) override { FWorld.SetNavMenuStyle(params); }
    void OpenStartFunction() override {
        const std::string code = FWorld.StartFunctionCode();
        // An empty code means that no function is to be opened at the start, which is not an error
        // and is not logged.
        if (code.empty()) return;
        std::string params;
        if (!FWorld.OpenFunction(code, params)) FWorld.Log("[Tfrm_MainViewer.OpenStartFunction]" + params);
    }
    void OpenInHostBrowser(std::string_view url, std::string_view options) override {
        FWorld.OpenInHostBrowser(url, options);
    }
    void CloseOtherForms() override { FWorld.CloseOtherForms(); }
    std::string SysConfig(std::string_view key) override { return FWorld.SysConfig(key); }
    std::string UserConfig(std::string_view section, std::string_view key,
                           std::string_view def) override {
        return FWorld.UserConfig(section, key, def);
    }
    void WriteUserConfig(std::string_view section, std::string_view key,
                         std::string_view value) override {
        FWorld.WriteUserConfig(section, key, value);
    }
    std::string FXTSUse() override { return FWorld.PluginSysConfig("IsFXTSUse"); }
    bool NewLayoutInstalled() override { return FWorld.NewLayoutInstalled(); }
    void ShowUpdateStep() override {
        // The splash closes even when there is no page to show afterwards, so a return below
        // cannot leave it standing over the window.
        FWorld.CloseSplash();
        const std::string folder = FWorld.LayoutFolder();
        // The two parts are joined without a separator, so one of them has to bring it. The
        // error_code overload turns an unreadable path into a plain "no" instead of an exception.
        const std::string file = folder + UpdateStepEntry;
        std::error_code ec;
        if (folder.empty() || !std::filesystem::is_regular_file(file, ec)) return;
        if (!FWorld.ShowGuidePage(file))
            FWorld.Log("[Tfrm_MainViewer.ShowUpdateStep]主程序无法显示引导页：" + file);
        // The mark is written once the page file was found, also when showing it failed and was
        // logged. With no folder or no file the method has already returned and the mark stays
        // unset.
        FWorld.WriteUserConfig("StartUpgrade", "DUDIUpdateShowed", "1");
    }
    void ShowNoticeIfDue() override {
        const std::filesystem::path folder = FWorld.NoticeFolder();
        if (folder.empty()) return;
        std::error_code ec;
        // The size is asked before reading, so an oversized file is never loaded into memory. A
        // missing file sets ec and ends the step quietly; a file of exactly MaxNoticeFileSize is
        // still read.
        const auto size = std::filesystem::file_size(folder / "Notice.xml", ec);
        if (ec || size > MaxNoticeFileSize) return;
        std::ifstream in(folder / "Notice.xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::optional<TNoticeWindow> window = ParseNoticeWindow(text.str());
        if (!window) return;
        // The region, the platform's permission, the current system and the time are gathered only
        // after a notice window was parsed, so an installation without a notice does not ask the
        // world for them.
        const TNoticeConditions when{FWorld.RegionCode(), FWorld.PlatformAllowsNotice(),
                                     FWorld.CurSystemCode(), FWorld.Now()};
        if (!NoticeDue(when, *window)) return;
        auto* dialog = new TfrmNotice(folder / "Notice.png", &FWindow);
        dialog->ShowModal();
    }
    void RefreshDeclareState() override { FWindow.RefreshDeclareState(); }
    void InitMenus() override {
        if (FWindow.FRules) FWindow.FRules->InitMenus();
    }
    void ShowNewLayoutHint(bool shown) override {
        FWindow.imgTips->setVisible(shown);
        FWindow.lblWXTS->setVisible(shown);
    }
    void InitFunctionCells() override {
        FWindow.FCells->InitFunctionCells(FWorld.NewLayoutInstalled());
        // The window is activated when it first appears; an embedded one may never be, so its
        // counters are fetched once here.
        PostToSelf(MsgCountRefresh);
    }
    void InitNotices() override {
        FWindow.FCells->InitNotices([w = &FWindow](int index) { w->OpenNotice(index); });
    }
    void RefreshCounts() override { FWindow.FCells->RefreshCounts(); }
    void UseCustomHint(bool enable) override { FWorld.UseCustomHint(enable); }
    void ShowHelps(std::string_view code) override { FWorld.ShowHelps(code); }
    void SignalRunning() override { FWorld.SignalRunning(); }
    void WritePID() override { FWorld.WritePID(); }
    std::string CertType() override { return FWorld.CertType(); }
    void SetSubAppCertType(std::string_view type) override { FWorld.SetSubAppCertType(type); }
    void ChuanHaoProtection() override { FWindow.FRules->ChuanHaoProtection(false); }
    std::string AgentTaxOfficeCode() override {
        zedur::TZedurAgent agent;
        return FWorld.Agent(agent) ? agent.TaxOfficeCode : std::string();
    }
    std::string AgentTaxNumber() override {
        zedur::TZedurAgent agent;
        return FWorld.Agent(agent) ? agent.Code : std::string();
    }
    bool ShowJSOnlineTips(std::string_view code) override {
        // Zero stands for no picture to show for this code at this time. The result tells the
        // start whether a dialog was really shown.
        const int picture = JSOnlineTipsPicture(code, FWorld.Now());
        if (picture == 0) return false;
        auto* dialog = new Tfrm_OnlineTips(picture, &FWindow);
        dialog->ShowModal();
        return true;
    }
    void CheckCertTypeSetting() override { FWorld.CheckCertTypeSetting(); }
    int CollectFeedbackInfos(bool withPreviousMonth) override {
        // Keeps the collected list for DownLoadFeedback, which takes no list of its own, so this
        // step has to run before it. A null list counts as 0, and a new collection replaces the
        // previous one.
        FFeedback = FWindow.FRules->CollectFeedbackInfos(withPreviousMonth);
        return FFeedback ? FFeedback->Count() : 0;
    }
    void InitPersons() override { FWorld.InitPersons(); }
    int64_t TickCount() override { return FClock.elapsed(); }
    void BeginFeedback() override {}
    void DownLoadFeedback() override {
        FWindow.FRules->DownLoadFeedback(FFeedback.Get(), FWorld.ProgressView().Get());
    }
    void EndFeedback() override {}
    void ReportHotSpot(std::string_view name, std::string_view value) override {
        if (auto hotSpot = FWorld.HotSpot()) hotSpot->RecordTiming(name, value, 0);
    }
    void RefreshManager() override {
        if (auto manager = FWorld.Manager()) manager->Refresh();
    }
    void StartSHCATimer() override { FWindow.tmrSHCA->start(); }
    void ShowMessage(std::string_view text) override { FWorld.ShowMessage(text); }
    int RiskPushCount() override { return FWorld.RiskPushCount(); }
    std::string RiskPushUrl() override { return FWorld.RiskPushUrl(); }
    QDate Today() override { return FWorld.Today(); }
    // Without rules the date is a null QDate, for which isValid() is false, so a caller has to
    // test it before formatting.
    QDate IncomeMonth() override { return FWindow.FRules ? FWindow.FRules->SDYF() : QDate(); }
    void ShowWSBCGWJKCGTX(std::string_view month) override { FWorld.ShowReminders(month); }
    void CheckJCFY() override { FWindow.FRules->CheckJCFY(); }
    void ShowSDYFPicker() override { FWindow.dtSDYF->setVisible(true); }
    int HealthScanState() override { return FWorld.HealthScanState(); }
    std::string SubAppCode() override { return FWorld.SubAppCode(); }
    void CheckUpgradeYKYJ() override { FWorld.CheckUpgrade(); }
    void RequestExit() override { FWorld.RequestExit(); }
    void ResetServices() override { FWorld.ResetServices(); }
    void CheckStartMindle() override {
        // Failures are logged and go no further, so a problem with this optional program does not
        // stop the steps of the start that follow.
        try {
            if (FWorld.UserConfig("Mindle", "Mindle_notstart", "0") == "1") return;
            TMindleInput input;
            input.RunMode = FWorld.StartParameter("runmode");
            input.AppDomain = FWorld.StartParameter("AppDomain");
            input.UserDataPath = FWorld.UserDataPath();
            input.TaxNumber = AgentTaxNumber();
            // Copies the fields of each company into the input, so the parameters are built from
            // plain values and do not depend on the world's list.
            for (const zedur::TKjywrEntry& c : FWorld.Companies())
                input.Companies.push_back(
                    {c.TaxNumber, c.Name, c.TaxOfficeCode, c.TaxOfficeName, c.IndustryCode});
            FWorld.StartMindle(GetMindleParams(input));
        } catch (const std::exception& e) {
            FWorld.Log(std::string("[Tfrm_MainViewer.CheckStartMindle]") + e.what());
        }
    }
    void ShowDUDIGuid() override {
        try {
            // The guide runs at most once for each window. An empty guide name or one that is not
            // XML returns before the flag is set, so a later call looks again.
            if (FGuideRun) return;
            const std::string folder = FWorld.LayoutFolder();
            const TGuideFile guide =
                GuideFile(FWorld.SysConfigOr("DUDIGuidFileName", DefaultGuideName), folder);
            if (guide.Relative.empty()) return;
            if (!guide.IsXml) {
                FWorld.Log(TextGuideNotXml + guide.Path);
                return;
            }
            // Set before RunGuide, so a call that arrives while the guide is still running returns
            // at once. It also stays set when RunGuide throws.
            FGuideRun = true;
            FWorld.Log("DUDIGuidXmlFile:" + guide.Path);
            std::string error;
            FWorld.RunGuide(folder, guide.Relative, error);
            FWorld.Log("DUDIGuidError:" + error);
        } catch (const std::exception& e) {
            FWorld.Log(std::string("[Tfrm_MainViewer.ShowDUDIGuid]") + e.what());
        }
    }
    void ShowAppNotice() override {
        // The dialog waits 500 ms and so does not block the step that asked for it. The callback
        // uses this object, which the window owns, and the window as context cancels it on
        // destruction.
        QTimer::singleShot(500, &FWindow, [this] {
            IMainViewWorld& world = FWorld;
            // The same action goes to the due check and to the dialog, so either of them can
            // record the notice as seen by writing "1". The next check reads that value, with "0"
            // as the default.
            const auto mark = [&world] { world.WriteUserConfig(AppNoticeSection, AppNoticeKey, "1"); };
            if (!AppNoticeDue(world.PersonCount(), world.UserConfig(AppNoticeSection, AppNoticeKey, "0"),
                              mark))
                return;
            auto* dialog = new Tfrm_AppNotice(mark, &FWindow);
            dialog->ShowModal();
        });
    }
    void Log(std::string_view text) override { FWorld.Log(text); }
    int DeclareMode() override {
        zedur::TZedurAgent agent;
        return FWorld.Agent(agent) ? agent.DeclareMode : 0;
    }
    bool OperatorLoginEnabled() override { return FWorld.OperatorLoginEnabled(); }
    bool IdentityCheckPassed() override { return FWorld.IdentityCheckPassed(); }
    bool CertificateExpired() override { return FWorld.CertificateExpired(); }
    void ShowSHCAOverdue() override { FWorld.ShowCertificateOverdue(); }

private:
    Tfrm_MainViewer& FWindow;
    IMainViewWorld& FWorld;
    // Carries the result of CollectFeedbackInfos over to DownLoadFeedback; null until the first
    // collection.
    rtl::Ref<zedur::IDeclareInfos> FFeedback;
    bool FGuideRun = false;
    // Started while the object is being constructed, so TickCount gives the milliseconds since
    // then. The values are good for differences, not as a time of day.
    QElapsedTimer FClock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

Tfrm_MainViewer::Tfrm_MainViewer(QWidget* owner, IMainViewWorld* world)
    : QWidget(owner), FWorld(world) {
    setObjectName("Tfrm_MainViewer");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    FTitle = new QLabel(QStringLiteral("代扣代缴 · 月度申报"), this);
    FTitle->setObjectName("lblTitle");
    FTitle->setFont(TextFont(22, true));
    FCompany = new QLabel(this);
    FCompany->setObjectName("lblCompany");
    FCompany->setFont(TextFont(14));
    layout->addWidget(FTitle);
    layout->addWidget(FCompany);
    if (FWorld) {
        // The bar has to come first: both calls append to the same vertical layout, which puts the
        // bar above the main panel, and the rules made here are used by the steps made there.
        CreatePeriodBar();
        CreateMainPanel();
    } else {
        layout->addStretch(1);
    }
}

// Defined here because the header only declares the classes behind its unique_ptr members, and
// deleting them needs the full types. Members go in reverse order of declaration, so FStart is
// destroyed before FSteps, to which it was given a reference.
Tfrm_MainViewer::~Tfrm_MainViewer() = default;

void Tfrm_MainViewer::CreateMainPanel() {
    auto* pnlMain = new QWidget(this);
    pnlMain->setObjectName("pnlMain");
    auto* column = new QVBoxLayout(pnlMain);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    grdViewers = new QWidget(pnlMain);
    grdViewers->setObjectName("grdViewers");
    grdNews = new QWidget(pnlMain);
    grdNews->setObjectName("grdNews");
    column->addWidget(grdViewers, 3);
    column->addWidget(grdNews, 2);
    // The cast holds because the constructor installs a QVBoxLayout. The factor of 1 gives the
    // panel the height left over by the heading and the bar, which the cells and the news then
    // share 3 to 2.
    static_cast<QVBoxLayout*>(layout())->addWidget(pnlMain, 1);
    FWorld->BindCells();
    FCells = std::make_unique<TMainViewCells>(grdViewers, grdNews);
    // The order matters: the start receives a reference to the steps, and the steps reach FCells
    // through the window, so both must exist before the start is used.
    FSteps = std::make_unique<TMainViewerSteps>(*this, *FWorld);
    FStart = std::make_unique<TMainViewStart>(*FSteps);
    tmrSHCA = new QTimer(this);
    tmrSHCA->setInterval(1000);
    // Fires once, a second after StartSHCATimer starts it; it is not running yet here.
    tmrSHCA->setSingleShot(true);
    connect(tmrSHCA, &QTimer::timeout, this, [this] { FStart->tmrSHCATimer(); });
    // A child widget does not fill its own background by default, so without this the white
    // palette colour would not be painted.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void Tfrm_MainViewer::OpenNotice(int index) {
    // The index counts from 0 and the configuration keys from 1, so index 0 reads "TaxNoticeUrl1"
    // and index 2 reads "TaxNoticeUrl3".
    const std::string url = FWorld->SysConfig("TaxNoticeUrl" + std::to_string(index + 1));
    if (url.empty()) {
        FWorld->ShowMessage(NoNoticePageText);
        return;
    }
    if (!FWorld->OpenUrl(url)) {
        FWorld->Log("[Tfrm_MainViewer.OpenNotice]无法打开通知网页：" + url);
        FWorld->ShowMessage(NoticePageFailedText);
    }
}

void Tfrm_MainViewer::CreatePeriodBar() {
    FRules = std::make_unique<TMainViewerRules>(*FWorld);
    // Posting lets the rules ask for a refresh from within their own work; the window handles it
    // after that work returns to the event loop. MsgCountRefresh arrives in customEvent as
    // CountRefreshEvent.
    FRules->SetPostMessage([this](int msg) {
        QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(QEvent::User + msg)));
    });
    auto* bar = new QWidget(this);
    bar->setObjectName("pnlPeriod");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* caption = new QLabel(QStringLiteral("税款所属月份"), bar);
    caption->setFont(TextFont(14));
    dtSDYF = new QPushButton(bar);
    dtSDYF->setObjectName("dtSDYF");
    dtSDYF->setFont(TextFont(14, true));
    dtSDYF->setMinimumWidth(130);
    dtSDYF->setCursor(Qt::PointingHandCursor);
    // The month appears near the end of the start; until then the layout's month is not known.
    dtSDYF->setVisible(false);
    connect(dtSDYF, &QPushButton::clicked, this, [this] { dtSDYFClick(); });
    row->addWidget(caption);
    row->addWidget(dtSDYF);
    // Label i belongs to kind i, and Sync relies on the same pairing. FStates has three places, so
    // DeclareKinds must not grow beyond three without enlarging that array.
    for (size_t i = 0; i < DeclareKinds.size(); ++i) {
        FStates[i] = new QLabel(bar);
        FStates[i]->setObjectName(QString("lblState%1").arg(DeclareKinds[i]));
        FStates[i]->setFont(TextFont(14));
        row->addSpacing(16);
        row->addWidget(FStates[i]);
    }
    imgTips = new QLabel(QStringLiteral("ⓘ"), bar);
    imgTips->setObjectName("imgTips");
    imgTips->setStyleSheet(QStringLiteral("color: #E64A3B;"));
    lblWXTS = new QLabel(
        QStringLiteral("温馨提示：本版面只用于办理2018年及以前的申报业务，2019年及之后的申报请切换到新的版面"),
        bar);
    lblWXTS->setObjectName("lblWXTS");
    lblWXTS->setFont(TextFont(12));
    lblWXTS->setStyleSheet(QStringLiteral("color: #E64A3B;"));
    lblWXTS->setWordWrap(true);
    imgTips->hide();
    lblWXTS->hide();
    row->addSpacing(16);
    row->addWidget(imgTips);
    row->addWidget(lblWXTS, 1);
    row->addStretch(0);
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);

    // A child of the window that is put in no layout, so it can float over the page. For the same
    // reason it needs the explicit resize below and is placed by dtSDYFClick.
    pnlSDYFSelect = new QWidget(this);
    pnlSDYFSelect->setObjectName("pnlSDYFSelect");
    pnlSDYFSelect->hide();
    FPicker = new shellview::forms::TFrmRQ(pnlSDYFSelect, FWorld->BaseFuncs(),
                                           [world = FWorld] { return world->Today(); });
    pnlSDYFSelect->resize(FPicker->size());
    FPicker->SetOnSelect([this](QLabel* year, QLabel* month) { SDYFSelected(year, month); });
}

void Tfrm_MainViewer::SetCompany(const QString& name, const QString& taxNumber) {
    // The host hands over the taxpayer number alone when it switched without the company's name.
    FCompany->setText(name.isEmpty() ? QStringLiteral("扣缴义务人：%1").arg(taxNumber)
                                     : QStringLiteral("扣缴义务人：%1（%2）").arg(name, taxNumber));
}

QString Tfrm_MainViewer::CompanyText() const { return FCompany->text(); }

void Tfrm_MainViewer::RefreshDeclareState() {
    if (!FRules) return;
    // After a failed reload the page goes on to show what the rules still hold, rather than
    // staying half updated.
    try {
        FRules->RefreshDeclareState();
    } catch (const std::exception& e) {
        FWorld->Log(std::string("[Tfrm_MainViewer.RefreshDeclareState]") + e.what());
    }
    // The button appears only with a valid month, since an invalid date formats to an empty text
    // and would leave a blank button.
    dtSDYF->setVisible(FRules->SDYF().isValid());
    Sync();
}

// Takes one of three paths: where the world does not run the start, the page fills itself, with
// its hint, cells and notices on the first show only; otherwise the first show runs the start, and
// later shows just reload the month's state.
void Tfrm_MainViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!FWorld) return;
    const bool first = !FShown;
    // Set before any work, because the start can process messages and a further show event may
    // arrive inside it. That one then counts as a later show and does not begin the start again.
    FShown = true;
    if (!FWorld->RunsStart()) {
        RefreshDeclareState();
        if (first) {
            FSteps->ShowNewLayoutHint(FWorld->NewLayoutInstalled());
            FCells->InitFunctionCells(FWorld->NewLayoutInstalled());
            FSteps->InitNotices();
        }
        return;
    }
    if (!first) {
        // Back from another page (a declaration, say): the month's state may have changed.
        RefreshDeclareState();
        return;
    }
    try {
        FStart->FormShow();
    } catch (const std::exception& e) {
        FWorld->Log(std::string("[Tfrm_MainViewer.FormShow]") + e.what());
    }
}

void Tfrm_MainViewer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt sends this event on losing activation as well as on gaining it, hence the isActiveWindow
    // test. FStart exists only together with a world, so testing it first also guards the use of
    // FWorld.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FStart &&
        FWorld->RunsStart())
        FStart->FormActivate();
}

void Tfrm_MainViewer::customEvent(QEvent* event) {
    // A plain event from the rules refreshes the cells directly; a TWindowMessageEvent goes to the
    // start, which decides by the message number.
    if (event->type() == CountRefreshEvent) {
        ++FCountRefreshes;
        if (FCells) FCells->RefreshCounts();
    } else if (event->type() == host::TWindowMessageEvent::EventType() && FStart) {
        auto* message = static_cast<host::TWindowMessageEvent*>(event);
        // The host must not destroy the window while a message runs (the start processes
        // messages inside it, a switch of layout among them).
        struct TBusy {
            Tfrm_MainViewer& Window;
            explicit TBusy(Tfrm_MainViewer& w) : Window(w) {
                // Only the outermost message changes the property. With one message nested in
                // another the count goes 0, 1, 2, 1, 0: the property is set at the first step and
                // cleared at the last, also when an exception leaves the block.
                if (Window.FHandling++ == 0) Window.setProperty(hostlib::PageBusyProperty, true);
            }
            ~TBusy() {
                if (--Window.FHandling == 0) Window.setProperty(hostlib::PageBusyProperty, false);
            }
        } busy(*this);
        try {
            if (message->Msg == hostlib::WM_COPYDATA) {
                // LParam carries a pointer, so the sender has to keep the data alive until the
                // event has been handled.
                const auto* data = reinterpret_cast<const hostlib::TCopyData*>(message->LParam);
                if (data && data->Data && data->Size > 0)
                    FStart->CopyData(std::string_view(data->Data, data->Size - 1), data->FromHost);
            } else {
                // Only counted here; what the refresh does is left to FStart->Message. The plain
                // event above is counted in the same field, so the total covers both forms.
                if (message->Msg == MsgCountRefresh) ++FCountRefreshes;
                FStart->Message(static_cast<int>(message->Msg), message->LParam);
            }
        } catch (const std::exception& e) {
            FWorld->Log(std::string("[Tfrm_MainViewer.WndProc]") + e.what());
        }
    }
    QWidget::customEvent(event);
}

void Tfrm_MainViewer::dtSDYFClick() {
    const bool show = !FPicker->Shown();
    if (show) {
        // Worked out at each opening, since the button moves with the layout. The panel goes 2
        // pixels below the button's left edge and is raised above its sibling widgets.
        const QPoint under = dtSDYF->mapTo(this, QPoint(0, dtSDYF->height() + 2));
        pnlSDYFSelect->move(under);
        pnlSDYFSelect->raise();
    }
    FPicker->SetPickerVisible(show);
}

void Tfrm_MainViewer::SDYFSelected(QLabel* year, QLabel* month) {
    // The button opens and closes the picker without telling the rules, so their flag is brought
    // up to date before they act on the choice. Otherwise Sync would compare against an old value.
    FRules->SetPickerVisible(FPicker->Shown());
    // A month chosen (or the current-month link) closes the picker before what the choice
    // starts: the add dialog, a question or a message opens over the page, not under a picker
    // left drawn on it until the choice is done.
    if (month || !year) FPicker->SetPickerVisible(false);
    // The rules receive the year on display before the choice itself, since a month label alone
    // does not say which year it belongs to.
    FRules->SetYearLabel(FPicker->lblNF->text());
    FRules->SDYFSelected(year ? std::optional<QString>(year->text()) : std::nullopt,
                         month ? std::optional<QString>(month->text()) : std::nullopt);
    Sync();
}

void Tfrm_MainViewer::Sync() {
    if (!FRules) return;
    // Copies in one direction, from the rules to the widgets, so it can be repeated without
    // changing the month.
    dtSDYF->setText(FRules->SDYF().toString(SDYFFormat));
    // An empty label means the rules have no year to impose, and the picker keeps its own.
    if (!FRules->YearLabel().isEmpty()) FPicker->lblNF->setText(FRules->YearLabel());
    if (FPicker->Shown() != FRules->PickerVisible()) FPicker->SetPickerVisible(FRules->PickerVisible());
    TMainFrameBusiness& business = FRules->Business();
    for (size_t i = 0; i < DeclareKinds.size(); ++i) {
        const char* kind = DeclareKinds[i];
        const bool shown = business.KindShown(kind);
        const QDate month = FRules->SDYF();
        // The validity test comes first, so MonthServed only ever gets a real month in six digits,
        // such as "201902" for February 2019.
        const bool served = month.isValid() &&
                            TMainFrameBusiness::MonthServed(month.toString("yyyyMM").toStdString());
        FStates[i]->setVisible(shown && served);
        // The state is looked up only for labels that are visible; a hidden label keeps its old
        // text until it is shown again.
        if (!shown || !served) continue;
        QString state;
        // Caught for each kind separately, so one failing lookup leaves its label with the report
        // name and nothing after the colon, while the other kinds are still updated.
        try {
            state = QString::fromStdString(business.GetDeclareStateText(kind));
        } catch (const std::exception& e) {
            FWorld->Log(std::string("[Tfrm_MainViewer.GetDeclareStateText]") + e.what());
        }
        FStates[i]->setText(QString::fromUtf8(ReportName(kind)) + QStringLiteral("：") + state);
    }
}

}  // namespace adminview
