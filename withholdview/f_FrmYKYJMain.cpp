/*
 * Builds the step bar and work panel of the main view, works out how steps 2 to 4 should look, and
 * opens the chosen step's view in pnlMain. The constructor ends in FormCreate, which reads the
 * income month and fills States; the first show event then sizes the buttons, opens step 1 and
 * after it any step asked for earlier. InitYKYJData writes States and RefreshStepButtons only
 * draws from it, so they are called in that order, both at creation and when a refresh message
 * arrives. Button clicks and open-step messages end in the same click handlers, so both meet the
 * same checks.
 */
#include "withholdview/f_FrmYKYJMain.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <iterator>
#include <utility>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/IPlatformManager.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "framework/f_Accessors.h"
#include "rtl/Exceptions.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdview/f_FrmYKYJSelect.h"
#include "withholdview/f_GuideButton.h"
#include "withholdview/f_YKYJAccessors.h"
#include "withholdview/f_YKYJScheduleMgrs.h"
#include "withholdview/f_YKYJViewCenter.h"
#include "withholdview/f_YKYJViewCodes.h"

namespace withholdview {

using namespace withholdcore;

namespace {
// LayoutStepButtons passes the same left and right paddings to the width calculation that the row
// layout uses as margins, so change them here for both.
constexpr int MenuPaddingLeft = 20, MenuPaddingTop = 16, MenuPaddingRight = 20;
constexpr int SeparatorWidth = 34;

// Auto-fill is needed because a plain child widget otherwise lets its parent's background show
// instead of its own palette colour.
QWidget* WhitePanel(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    return w;
}
}  // namespace

Tfrm_YKYJView_Main::Tfrm_YKYJView_Main(QWidget* owner) : Tfrm_CustomedViewer(owner) {
    setObjectName("frm_YKYJView_Main");
    setWindowTitle(QStringLiteral("预扣预缴主界面"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pnlMenu = WhitePanel(this, "pnlMenu");
    pnlMenu->setFixedHeight(52);
    auto* row = new QHBoxLayout(pnlMenu);
    row->setContentsMargins(MenuPaddingLeft, MenuPaddingTop, MenuPaddingRight, 0);
    row->setSpacing(0);
    // Each button starts in style 1. Step 1 keeps it, since RefreshStepButtons restyles only steps
    // 2 to 4.
    auto step = [&](const char* name, const char* text) {
        auto* b = new TGuideButton(pnlMenu, name);
        b->setFixedHeight(36);
        b->setCursor(Qt::PointingHandCursor);
        b->SetGuideStyleIndex(1);
        b->SetText(QString::fromUtf8(text));
        row->addWidget(b, 0, Qt::AlignTop);
        return b;
    };
    auto split = [&](const char* name) {
        auto* s = new QWidget(pnlMenu);
        s->setObjectName(name);
        s->setFixedSize(SeparatorWidth, 36);
        row->addWidget(s, 0, Qt::AlignTop);
        return s;
    };
    // Both lambdas append to the row, so the order of these calls is the order from left to right.
    btnTXBB = step("btnTXBB", "1 收入及减除填写");
    btnSplit1 = split("btnSplit1");
    btnTaxCalc = step("btnTaxCalc", "2 税款计算");
    btnSplit2 = split("btnSplit2");
    btnTXFB = step("btnTXFB", "3 附表填写");
    btnSplit3 = split("btnSplit3");
    btnSBBBS = step("btnSBBBS", "4 申报表报送");
    row->addStretch(1);
    column->addWidget(pnlMenu);
    pnlMain = WhitePanel(this, "pnlMain");
    pnlMain->setContentsMargins(20, 0, 20, 0);
    column->addWidget(pnlMain, 1);

    connect(btnTXBB, &TGuideButton::clicked, this, &Tfrm_YKYJView_Main::btnTXBBClick);
    connect(btnTaxCalc, &TGuideButton::clicked, this, &Tfrm_YKYJView_Main::btnTaxCalcClick);
    connect(btnTXFB, &TGuideButton::clicked, this, &Tfrm_YKYJView_Main::btnTXFBClick);
    connect(btnSBBBS, &TGuideButton::clicked, this, &Tfrm_YKYJView_Main::btnSBBBSClick);
    // Must come after the buttons are created, because FormCreate ends in RefreshStepButtons,
    // which dereferences them.
    FormCreate();
}

// A failure to read the month is logged and leaves SDYF empty; the states are still worked out and
// the buttons drawn.
void Tfrm_YKYJView_Main::FormCreate() {
    try {
        rtl::Ref<IUlv_YKYJ_CategoryManager> category = withholdcore::Ulv_YKYJ_CategoryManager();
        rtl::Ref<IYKYJDeclareManager> declare;
        if (category) category->GetDeclareManager(declare);
        if (declare) SDYF = declare->GetSDYF();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJView_Main.FormCreate]") + e.what());
    }
    InitYKYJData();
    RefreshStepButtons();
}

// The three states are worked out one after another inside one try block. If the tax calculation
// manager cannot be created, for example, ScheduleState is already new while CalcState and
// DeclareState keep their earlier values.
void Tfrm_YKYJView_Main::InitYKYJData() {
    framework::DebugEnter("Tfrm_YKYJView_Main.InitYKYJData");
    try {
        TScheduleManagers m;
        auto show = [](const std::string& text) {
            framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
        };
        // Carrying forward would write into the month; the main view only reads it.
        m.Init(SDYF, false, show, false);
        // Cleared first so that an exception while the fill states are read leaves 0 and not the
        // result of an earlier refresh.
        States.ScheduleState = 0;
        // The fill states are passed as callables, so a summary is fetched only when
        // ScheduleStateOf calls its lambda.
        States.ScheduleState = ScheduleStateOf({
            [&] { return m.Reduction->GetJSSummarys()->GetFillState(); },
            [&] { return m.Reduction->GetMSSummarys()->GetFillState(); },
            [&] { return m.Health->GetSYJKBXSummarys()->GetFillState(); },
            [&] { return m.Pension->GetSYYLBXSummarys()->GetFillState(); },
        });
        rtl::Ref<withholdcore::IYKYJTaxCalcManager> calc = GetYKYJTaxCalcManager();
        if (!calc) throw rtl::Exception("创建预扣预缴累计不平均计税管理接口失败！");
        rtl::Ref<payeecore::INsrItems> persons;
        calc->UnCalcClerkList(persons);
        // A list of three persons gives 1; an empty or null list gives 0.
        States.CalcState = persons && persons->GetCount() > 0 ? 1 : 0;
        rtl::Ref<IUlv_DeclareInfo> info = CurrentDeclareInfo();
        States.DeclareState = info ? DeclareStateOf(info->GetSBFKBZ(), info->GetSBBZ()) : 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJView_Main.InitYKYJData]") + e.what());
    }
    framework::DebugLeave("Tfrm_YKYJView_Main.InitYKYJData");
}

// Steps count from 1. The loops over 1 to 4 dereference the result unchecked, so each of these
// numbers must keep a button; SelectStep does check for null.
TGuideButton* Tfrm_YKYJView_Main::StepButton(int step) const {
    switch (step) {
        case 1: return btnTXBB;
        case 2: return btnTaxCalc;
        case 3: return btnTXFB;
        case 4: return btnSBBBS;
        default: return nullptr;
    }
}

// Reads nothing from the managers: call InitYKYJData first when the data may have changed.
void Tfrm_YKYJView_Main::RefreshStepButtons() {
    for (int step = 2; step <= 4; ++step) {
        const TStepLook look = StepLook(step, States);
        StepButton(step)->SetGuideStyleIndex(look.Style);
        StepButton(step)->SetTextEx(look.TextEx);
    }
}

// The three separators of 34 pixels pass 102 as the last argument. A hidden separator keeps its
// width, so hiding step 4 does not change the input. The result is held at 0 or above because Qt
// rejects negative fixed sizes.
void Tfrm_YKYJView_Main::LayoutStepButtons() {
    const int w = StepButtonWidth(pnlMenu->width(), MenuPaddingLeft, MenuPaddingRight,
                                  btnSplit1->width() + btnSplit2->width() + btnSplit3->width());
    for (int step = 1; step <= 4; ++step) StepButton(step)->setFixedWidth(std::max(w, 0));
}

// Setting all four buttons in one pass keeps exactly one down: step 3 releases 1, 2 and 4. A step
// already down, or a number without a button, changes nothing.
void Tfrm_YKYJView_Main::SelectStep(int step) {
    TGuideButton* chosen = StepButton(step);
    if (!chosen || chosen->Down()) return;
    for (int s = 1; s <= 4; ++s) StepButton(s)->SetDown(s == step);
}

// The button is marked before the view opens, so if opening throws, the error is logged and the
// step stays marked. The view code travels in the parameter string under PARAM_Code.
void Tfrm_YKYJView_Main::OpenStep(int step, const char* code, const char* logName) {
    try {
        SelectStep(step);
        std::string params;
        SetParamValue(params, PARAM_Code, code);
        OpenYKYJView(HostValue, pnlMain, params);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + logName + "]" + e.what());
    }
}

void Tfrm_YKYJView_Main::btnTXBBClick() {
    OpenStep(1, CODE_SELECT_SDXM, "Tfrm_YKYJView_Main.btnTXBBClick");
}
void Tfrm_YKYJView_Main::btnTaxCalcClick() {
    OpenStep(2, CODE_CALC_TAX, "Tfrm_YKYJView_Main.btnTaxCalcClick");
}
void Tfrm_YKYJView_Main::btnTXFBClick() {
    OpenStep(3, CODE_SELECT_FUB, "Tfrm_YKYJView_Main.btnTXFBClick");
}

// The month is read afresh here, not taken from SDYF. A refusal returns before OpenStep, so the
// step that was open stays marked and in view.
void Tfrm_YKYJView_Main::btnSBBBSClick() {
    try {
        const std::string month = framework::GlobalVarsSystemBusinessInfo()->GetSDYF();
        if (!DeclareStepOpen(month, Today())) {
            framework::GlobalVarsUIService()->ShowMessage(TextBeforeDeclarePeriod, "",
                                                          svclib::mkInfo);
            return;
        }
    } catch (const std::exception& e) {
        // A check that fails with an exception counts as a refusal: the step does not open.
        framework::DebugLogError(std::string("[Tfrm_YKYJView_Main.btnSBBBSClick]") + e.what());
        return;
    }
    OpenStep(4, CODE_DECLARE, "Tfrm_YKYJView_Main.btnSBBBSClick");
}

// Runs once, from the first show event. Step 4 must be shown or hidden before the pending step is
// opened, because OpenStepByCode turns down a hidden button.
void Tfrm_YKYJView_Main::FormShow() {
    LayoutStepButtons();
    btnTXBBClick();
    try {
        const bool hasSub22 = framework::GlobalVarsPlatformManager()->IsSubAppEnabled("22");
        btnSBBBS->setVisible(!hasSub22);
        btnSplit3->setVisible(!hasSub22);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJView_Main.FormShow]") + e.what());
    }
    // The exchange empties the field before the call, so a request is used up once. It replaces
    // step 1, which was opened just above.
    if (!FPendingStep.empty()) OpenStepByCode(std::exchange(FPendingStep, {}));
}

// The position in the table gives the step number, index 0 being step 1, so the table must stay in
// StepButton's order. True means that the request was stored or passed to the click handler; the
// handlers return nothing, so it is also the answer when the declaration period refuses step 4.
bool Tfrm_YKYJView_Main::OpenStepByCode(const std::string& code) {
    static const std::pair<const char*, void (Tfrm_YKYJView_Main::*)()> steps[] = {
        {CODE_SELECT_SDXM, &Tfrm_YKYJView_Main::btnTXBBClick},
        {CODE_CALC_TAX, &Tfrm_YKYJView_Main::btnTaxCalcClick},
        {CODE_SELECT_FUB, &Tfrm_YKYJView_Main::btnTXFBClick},
        {CODE_DECLARE, &Tfrm_YKYJView_Main::btnSBBBSClick},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (code != steps[i].first) continue;
        if (!FShown) {
            FPendingStep = code;
            return true;
        }
        // isHidden() looks at the button's own hidden flag, so a button is not refused merely
        // because a window above it is not on screen.
        if (StepButton(static_cast<int>(i) + 1)->isHidden()) return false;
        (this->*steps[i].second)();
        return true;
    }
    return false;
}

// FShown has to be set before FormShow runs; otherwise OpenStepByCode would store the pending code
// again and not open it.
void Tfrm_YKYJView_Main::showEvent(QShowEvent* e) {
    Tfrm_CustomedViewer::showEvent(e);
    if (FShown) return;
    FShown = true;
    FormShow();
}

void Tfrm_YKYJView_Main::resizeEvent(QResizeEvent* e) {
    Tfrm_CustomedViewer::resizeEvent(e);
    LayoutStepButtons();
}

bool Tfrm_YKYJView_Main::event(QEvent* e) {
    if (e->type() == host::TWindowMessageEvent::EventType() &&
        static_cast<host::TWindowMessageEvent*>(e)->Msg == CONST_UI_MSG_RefreshMain) {
        try {
            framework::DebugWriteLog("[Tfrm_YKYJView_Main.WndProc]: CONST_UI_MSG_RefreshMain");
            InitYKYJData();
            RefreshStepButtons();
            // A chooser that is not open is null and skipped. For the others InitNodeItems must
            // come first, since RefreshUI only draws the rows it has loaded.
            for (Tfrm_SelectBase* chooser :
                 {static_cast<Tfrm_SelectBase*>(SelectSDXMInstance()),
                  static_cast<Tfrm_SelectBase*>(SelectFuBInstance())}) {
                if (!chooser) continue;
                chooser->InitNodeItems();
                chooser->RefreshUI();
            }
        } catch (const std::exception& ex) {
            framework::DebugLogError(std::string("[Tfrm_YKYJView_Main.WndProc]") + ex.what());
        }
        return true;
    }
    if (e->type() == host::TWindowMessageEvent::EventType() &&
        static_cast<host::TWindowMessageEvent*>(e)->Msg == host::CONST_UI_MSG_OpenStep) {
        // LParam carries the address of a null-terminated view code. It is copied into a
        // std::string during the call, so the sender's buffer is not needed afterwards. A zero
        // LParam answers 0 in Result.
        const intptr_t text = static_cast<host::TWindowMessageEvent*>(e)->LParam;
        const bool opened = text && OpenStepByCode(reinterpret_cast<const char*>(text));
        static_cast<host::TWindowMessageEvent*>(e)->Result = opened ? 1 : 0;
        return true;
    }
    return Tfrm_CustomedViewer::event(e);
}

}  // namespace withholdview
