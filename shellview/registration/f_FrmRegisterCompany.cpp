/*
 * Runs the registration wizard as a frameless modal dialog. A plan drawn from the environment
 * fixes the pages and their captions; the first showing builds them, and a press of the next
 * button saves the page on display, then loads and attaches the one after it, until the last save
 * closes the dialog with mrOk. A page hands the registered company over through a callback into
 * FRegistered, which ShowRegiste passes out beside a result number. Pages change owner on the way:
 * the page list holds them while they have no parent, Qt while they are attached.
 */
#include "shellview/registration/f_FrmRegisterCompany.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <exception>

#include "shellview/registration/f_frameBaseInfo.h"
#include "shellview/registration/f_frameDetails.h"
#include "hostlib/HostMessages.h"
#include "svclib/IUIService.h"
#include "viewlib/controls/ImageButton.h"
#include "viewlib/controls/WindowPlace.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::registration {

// The configuration wins over the region. Codes are compared whole, so "31" and "3100" give the SH
// page while "3101" falls through to STD.
TRegPage IdentityPage(bool regCheckSBMM, const std::string& code) {
    if (regCheckSBMM) return TRegPage::SBMM;
    if (code == "31" || code == "3100") return TRegPage::SH;
    if (code == "33" || code == "3300") return TRegPage::ZJ;
    return TRegPage::STD;
}

// Captions run parallel to Pages, since the strip is built from the page count and the captions
// together: four of both, or five when SFQYZDBF() adds the backup page. The one-page plan has
// neither captions nor strip.
TWizardPlan PlanWizard(IRegisteEnv& env) {
    TWizardPlan plan;
    if (env.IsLogInByMorvel()) {
        plan.Pages = {TRegPage::TaxInfo};
        return plan;
    }
    plan.Strip = true;
    plan.Pages = {IdentityPage(env.IsRegCheckSBMM(), env.RegionCode()), TRegPage::TaxInfo,
                  TRegPage::TaxorCollect, TRegPage::PWDSet};
    plan.Captions = {"录入单位信息", "获取办税信息", "备案办税人员信息", "启用登录密码"};
    if (env.SFQYZDBF()) {
        plan.Pages.push_back(TRegPage::DBBackup);
        plan.Captions << "设置数据自动备份";
    }
    return plan;
}

// The region is the first two characters of the code, so "5001" counts as "50"; an empty code is
// allowed and matches neither region.
QString WelcomeText(IRegisteEnv& env) {
    QString text = TextWelcome;
    const std::string region = env.RegionCode().substr(0, 2);
    const auto codes = env.HostCodeList();
    if (region == "50" && std::find(codes.begin(), codes.end(), MerrowinHostCode) != codes.end())
        text = TextWelcomeMerrowin;
    else if (region == "65")
        text = TextWelcomeTavrel;
    // Tested last and outside the chain above, so for this system code the text with the name
    // filled in replaces whatever the region chose.
    if (env.CurrentSystemCode() == "M7")
        text = QString(TextWelcomeFormat).arg(Qs(env.SubAppName("M7")));
    return text;
}

// For a size of 864 x 539, a frame of 1280 x 800 at the origin and pagesTop 100, the centre is
// (639, 449) and the wizard's corner (208, 180). An empty area means the screen is unknown and
// skips the last correction.
QPoint WizardPlace(const QSize& size, const QRect& frame, int pagesTop, const QRect& area) {
    QRect place(QPoint(), size);
    place.moveCenter(QPoint(frame.center().x(), (pagesTop + frame.bottom()) / 2));
    // A low frame would centre the wizard over the title strip: with the frame's bottom at 599 and
    // pagesTop 100 the top comes out at 80 and is brought down to 100.
    place.moveTop(std::max(place.top(), pagesTop));
    return area.isEmpty() ? place.topLeft() : viewlib::KeptWithin(place, area).topLeft();
}

namespace {

// The host's main window and its page area, when the host shows them.
QWidget* HostPages() {
    // The first visible window of that name decides. If it has no page area the result is null,
    // just as when there is no such window, so callers need one test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == hostlib::MainFrameClass)
            return w->findChild<QWidget*>(QStringLiteral("PageScroller"));
    return nullptr;
}

}  // namespace

// Builds the fixed parts alone. The pages wait for InitProcedureView at the first showing, so a
// wizard that was never shown has an empty page list.
TFrmRegisteCompany::TFrmRegisteCompany(IRegisteEnv& env, QWidget* parent)
    : QDialog(parent), FEnv(env) {
    setObjectName("TFrmRegisteCompany");
    // Without a system caption the header has to stand in for it: eventFilter turns presses on it
    // into moves and presses on the cross into a request to leave.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(WizardWidth, WizardHeight);
    SetRegisteLook(this);

    pnlHeader = new viewlib::TVornPanel(this);
    pnlHeader->setObjectName("pnlHeader");
    pnlHeader->setGeometry(0, 0, WizardWidth, 65);
    pnlHeader->SetColor(QColor(29, 95, 168));
    pnlHeader->installEventFilter(this);
    // Made before lbl1, whose width is measured from this link's left edge: 864 - 140 = 724, less
    // 24 and 12, leaves 688.
    lbl_NetConfig = new QLabel("<u>网络设置</u>", pnlHeader);
    lbl_NetConfig->setObjectName("lbl_NetConfig");
    lbl_NetConfig->setGeometry(WizardWidth - 140, 0, 70, 65);
    lbl1 = new QLabel(TextWelcome, pnlHeader);
    lbl1->setObjectName("lbl1");
    // The welcome names the product, whose name may be long: the text has all the header up to
    // the link and wraps onto a second line rather than being cut.
    lbl1->setGeometry(24, 0, lbl_NetConfig->x() - 24 - 12, 65);
    lbl1->setWordWrap(true);
    lbl1->setStyleSheet("color: white; font-weight: bold; font-size: 14px;");
    lbl_NetConfig->setStyleSheet("color: white;");
    lbl_NetConfig->setCursor(Qt::PointingHandCursor);
    lbl_NetConfig->installEventFilter(this);
    img_Close = new QLabel("✕", pnlHeader);
    img_Close->setObjectName("img_Close");
    img_Close->setGeometry(WizardWidth - 50, 16, 32, 32);
    img_Close->setAlignment(Qt::AlignCenter);
    img_Close->setStyleSheet("color: white; font-size: 20px;");
    img_Close->setCursor(Qt::PointingHandCursor);
    img_Close->installEventFilter(this);

    pnlprocedure = new QWidget(this);
    pnlprocedure->setObjectName("pnlprocedure");
    pnlprocedure->setGeometry(1, 65, StripWidth, 104);
    imgProcedure = new QLabel(pnlprocedure);
    imgProcedure->setObjectName("imgProcedure");
    imgProcedure->setGeometry(0, 0, StripWidth, 104);
    lblTaxInfo = new QLabel("获取办税基础信息", pnlprocedure);
    lblTaxInfo->setObjectName("lblTaxInfo");
    lblTaxInfo->setGeometry(0, 30, StripWidth, 44);
    lblTaxInfo->setAlignment(Qt::AlignCenter);
    lblTaxInfo->setStyleSheet("font-size: 20px; color: rgb(255,132,0);");
    // Hidden until the plan is known; InitProcedureView shows either this heading or the strip
    // picture, as both lie in the same panel.
    lblTaxInfo->hide();

    pnlStep1 = new QWidget(this);
    pnlStep1->setObjectName("pnlStep1");
    pnlStep1->setGeometry(1, 170, StripWidth, RegPageHeight);

    btnNext = new viewlib::TPNGImageButton(this);
    btnNext->setObjectName("btnNext");
    btnNext->setGeometry((WizardWidth - 160) / 2, 480, 160, 40);
    btnNext->setCursor(Qt::PointingHandCursor);
    // The button's face is drawn here, so it needs no picture file. The last page may replace it,
    // see NextStep.
    QImage face(160, 40, QImage::Format_ARGB32);
    face.fill(Qt::transparent);
    {
        QPainter p(&face);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 132, 0));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, 160, 40), 4, 4);
        p.setPen(Qt::white);
        QFont f("微软雅黑");
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(QRect(0, 0, 160, 40), Qt::AlignCenter, "下一步");
    }
    btnNext->SetPngImg(face);
    btnNext->OnClick = [this] { btnNextClick(); };
}

// The attached page is a child of pnlStep1 and goes with it. The others were either never attached
// or detached again by NextStep, so no parent would free them.
TFrmRegisteCompany::~TFrmRegisteCompany() {
    // The pages not attached any more are owned by the list.
    for (TFrameRegBase* page : FPages)
        if (!page->parent()) delete page;
}

// Left to Qt, a dialog without an owner is centred on the screen less a guessed caption height:
// on a clerk's screen its top then lies across the main window's title strip, whose blue is the
// wizard's header's, and the company's name the first step puts there looks cut in half.
void TFrmRegisteCompany::PlaceOverHost() {
    QWidget* pages = HostPages();
    if (!pages) return;
    const QRect frame = pages->window()->frameGeometry();
    const QRect shown = viewlib::RectOnScreen(pages);
    move(WizardPlace(size(), frame, shown.top(), viewlib::AvailableScreenOf(pages)));
    // Until the window manager has shown the main window, Qt's word on its place is a guess: the
    // wizard takes its place again once the main window is shown.
    QWindow* host = pages->window()->windowHandle();
    // The comparison with FHostWindow keeps a repeated placing from registering the same window
    // again. The pointer is a QPointer, so it turns null if the main window goes first.
    if (host && !host->isExposed() && host != FHostWindow) {
        FHostWindow = host;
        host->installEventFilter(this);
    }
}

// Serves two unrelated sources: the main window's first exposure, and mouse presses on the header,
// the cross and the network link. Returning true ends the press here; false lets the watched
// object handle the event as well.
bool TFrmRegisteCompany::eventFilter(QObject* watched, QEvent* event) {
    if (FHostWindow && watched == FHostWindow && event->type() == QEvent::Expose &&
        FHostWindow->isExposed()) {
        // This wait ends after one exposure. The filter and pointer are cleared before placing
        // again, so PlaceOverHost starts afresh and may wait anew if it has to.
        FHostWindow->removeEventFilter(this);
        FHostWindow = nullptr;
        if (isVisible()) PlaceOverHost();
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == pnlHeader) {
            // Moving by the header, as a caption would.
            viewlib::StartWindowDrag(this);
            return false;
        }
        if (watched == img_Close) {
            img_CloseClick();
            return true;
        }
        if (watched == lbl_NetConfig) {
            lbl_NetConfigClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The pages are made here rather than in the constructor, and the strip is painted after them
// because FFlow comes from the same plan. A spontaneous showing, such as a restore from minimised,
// keeps the place the user gave the window.
void TFrmRegisteCompany::showEvent(QShowEvent* event) {
    // Before the window system maps the window: it shows at its place at once.
    if (!event->spontaneous()) PlaceOverHost();
    QDialog::showEvent(event);
    // Its pages' drop-downs open beside their fields even while the window manager places it.
    viewlib::SyncWindowPlaceWhenShown(this);
    FEnv.CloseSplash();
    lbl1->setText(WelcomeText(FEnv));
    InitProcedureView();
    if (FFlow) PaintStrip(1);
    raise();
    activateWindow();
}

// The page is made without a parent, so the caller must put it on FPages or it would leak.
// FRegistered stays null until some page uses the hand-over.
TFrameRegBase* TFrmRegisteCompany::MakePage(TRegPage kind) {
    TFrameRegBase* page = nullptr;
    switch (kind) {
        case TRegPage::STD:
            page = new TFrameBaseInfo_STD(FEnv, nullptr);
            break;
        case TRegPage::SBMM:
            page = new TframeBaseInfo_SBMM(FEnv, nullptr);
            break;
        case TRegPage::SH:
            page = new TframeBaseInfo_SH(FEnv, nullptr);
            break;
        case TRegPage::ZJ:
            page = new TframeBaseInfo_ZJ(FEnv, nullptr);
            break;
        case TRegPage::TaxInfo:
            page = new TframeTaxInfo(FEnv, nullptr);
            break;
        case TRegPage::TaxorCollect:
            page = new TframeTaxorCollect(FEnv, nullptr);
            break;
        case TRegPage::PWDSet:
            page = new TframePWDSet(FEnv, nullptr);
            break;
        case TRegPage::DBBackup:
            page = new TframeDBBackup(FEnv, nullptr);
            break;
    }
    // The typed hand-over of the registered company; the wizard keeps a counted reference.
    page->SetHandOver(
        [this](rtl::Ref<framework::IKjywrInfo> company) { FRegistered = std::move(company); });
    return page;
}

void TFrmRegisteCompany::InitProcedureView() {
    // A later showing keeps the pages already made, with what was typed in them.
    if (!FPages.empty()) return;
    TEnvTrace trace(FEnv, "TFrmRegisteCompany.InitProcedureView");
    try {
        const TWizardPlan plan = PlanWizard(FEnv);
        imgProcedure->setVisible(plan.Strip);
        lblTaxInfo->setVisible(!plan.Strip);
        for (TRegPage kind : plan.Pages) AddPage(MakePage(kind));
        // Set after the pages are added, so wherever FFlow exists PageCount() is at least 1;
        // PaintStrip's clamp relies on that.
        if (plan.Strip)
            FFlow = rtl::MakeRef<TProcedureFlow>(static_cast<uint8_t>(plan.Pages.size()),
                                                 plan.Captions);
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[TFrmRegisteCompany.InitProcedureView]") + e.what());
    }
}

// Just the first page is loaded at once. NextStep loads the later ones when their turn comes,
// after the pages before them have saved.
void TFrmRegisteCompany::AddPage(TFrameRegBase* page) {
    FPages.push_back(page);
    if (FPages.size() == 1) {
        page->LoadInfo();
        Attach(page);
    }
}

void TFrmRegisteCompany::Attach(TFrameRegBase* page) {
    FCurrent = page;
    page->setParent(pnlStep1);
    page->move(0, 0);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    page->show();
}

void TFrmRegisteCompany::PaintStrip(int step) {
    if (!FFlow) return;
    QPixmap picture(imgProcedure->size());
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        FFlow->LocateFlow(painter, step, imgProcedure->size());
    }
    imgProcedure->setPixmap(picture);
    FPaintedStep = std::clamp(step, 1, PageCount());
}

void TFrmRegisteCompany::btnNextClick() {
    // A save pumps events through the progress view: a second click must not start another.
    if (FBusy) return;
    FBusy = true;
    btnNext->setEnabled(false);
    // A failed step is logged and goes no further, so control still reaches the two resets below;
    // without them the button would stay dead.
    try {
        NextStep();
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[TFrmRegisteCompany.btnNextClick]") + e.what());
    }
    btnNext->setEnabled(true);
    FBusy = false;
}

// Saving comes first, and a refusal leaves everything as it was. With four pages, saves at indexes
// 0 to 2 move on and the save at index 3 closes the dialog.
void TFrmRegisteCompany::NextStep() {
    const int n = PageCount();
    if (n == 0) return;
    if (FIndex >= n) FIndex = n - 1;
    if (!FPages[static_cast<size_t>(FIndex)]->SaveInfo()) return;
    if (FIndex == n - 1) {
        done(svclib::mrOk);
        return;
    }
    ++FIndex;
    // Once a page is saved the wizard goes forward only: the cross disappears, and reject() is
    // empty, so Esc does not close the dialog either.
    lbl_NetConfig->hide();
    img_Close->hide();
    if (imgProcedure->isVisibleTo(this) && FFlow) {
        imgProcedure->clear();
        // The index counts from 0 and the strip from 1: page index 1 is step 2.
        PaintStrip(FIndex + 1);
    }
    if (FCurrent) {
        FCurrent->hide();
        // Detaching gives the page back to the list, and the destructor deletes it.
        FCurrent->setParent(nullptr);
    }
    TFrameRegBase* page = FPages[static_cast<size_t>(FIndex)];
    // Loaded before it is attached, so the page appears already filled.
    page->LoadInfo();
    Attach(page);
    if (FIndex == n - 1) {
        const QString picture = Qs(FEnv.ImagesPath()) + "BeginAPP.png";
        // Without the picture file the last page keeps the drawn face.
        if (QFile::exists(picture)) btnNext->LoadPngImg(picture);
    }
}

void TFrmRegisteCompany::img_CloseClick() {
    // mrCancel reaches ShowRegiste as result 3; a refusal leaves the wizard open.
    if (FEnv.Confirm(TextLeaveWizard)) done(svclib::mrCancel);
}

void TFrmRegisteCompany::lbl_NetConfigClick() { FEnv.ShowNetConfig(); }

// The company is written only on mrOk, and may still be null then. An unexpected dialog result and
// a logged exception both end in -1.
int32_t TFrmRegisteCompany::ShowRegiste(rtl::Ref<framework::IKjywrInfo>& company) {
    TEnvTrace trace(FEnv, "TFrmRegisteCompany.ShowRegiste");
    try {
        const int result = viewlib::ModalRunner().Exec(*this);
        hide();
        if (result == svclib::mrOk) {
            company = FRegistered;
            return 0;
        }
        if (result == svclib::mrCancel) return 3;
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[TFrmRegisteCompany.ShowRegiste]") + e.what());
    }
    return -1;
}

int32_t TRegisteViewIntf::ShowRegiste(admincore::IDKDJRegisteInfo*,
                                      rtl::Ref<framework::IKjywrInfo>& company) {
    // Cleared first, so a caller's old reference does not survive a wizard that was left or
    // failed.
    company = nullptr;
    // Nothing escapes to the company manager's plug-in.
    try {
        // The wizard lives on the stack and is gone, pages included, before the caller goes on;
        // the company outlives it through its counted reference.
        TFrmRegisteCompany wizard(*FEnv);
        return wizard.ShowRegiste(company);
    } catch (const std::exception& e) {
        FEnv->LogError(std::string("[TFrmRegisteCompany.ShowRegiste]") + e.what());
    }
    return -1;
}

}  // namespace shellview::registration
