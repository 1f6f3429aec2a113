/*
 * Shows the rows of one income item for the current month in a paged grid, with search, import,
 * export, deletion, batch change and pre-fill around it. The manager chosen by SelectManager holds
 * the rows, the query condition and the page state; an action calls the manager, then ShowGridData
 * copies the current page into the grid and ShowTSLHZInfo reads the totals again. The constructor
 * builds widgets, the first show creates the grid, and a one-shot timer then initialises the
 * manager, builds the columns and loads the rows. SelectManager therefore has to run before the
 * view is first shown. For a month already declared the same view works read-only.
 */
#include "withholdview/reportfill/f_FrmYKYJReportFill.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "viewlib/controls/SlotGuard.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "viewlib/views/f_VSTIterator.h"
#include "withholdview/f_YKYJAccessors.h"
#include "withholdview/f_YKYJValueObjects.h"
#include "withholdview/f_YKYJViewCenter.h"
#include "withholdview/f_YKYJViewCodes.h"
#include "viewlib/import/f_FrmImportConfig.h"
#include "withholdview/reduction/f_FrmZBXInsurance.h"
#include "viewlib/views/f_FrmColumnSet.h"
#include "withholdview/reportfill/f_FrmEditCol.h"
#include "withholdview/reportfill/f_FrmYJYKReportEdit.h"
#include "withholdview/reportfill/f_FrmYKYJViewErrorTaxItemList.h"
#include "viewlib/views/f_ReportFillWidgets.h"
#include "withholdview/reportfill/f_YKYJPropertyEditLink.h"

namespace withholdview {

using namespace withholdcore;
using reportfill::TPopOwner;

namespace {

constexpr const char* ClassTag = "TFrm_YKYJView_ReportFill.";

// The handlers here mostly catch their exceptions and go on, so this line in the log is the trace
// that is left. A failure in FormShow starts with "[TFrm_YKYJView_ReportFill.FormShow]".
void LogError(const char* op, const std::exception& e) {
    framework::DebugLogError(std::string("[") + ClassTag + op + "]" + e.what());
}

using TTrace = framework::TDebugScope;

void Message(const QString& text) {
    framework::GlobalVarsUIService()->ShowMessage(text.toStdString(), "", svclib::mkInfo);
}

QWidget* WhitePanel(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // white set above would not show.
    w->setAutoFillBackground(true);
    return w;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, bool bold = false) {
    return reportfill::TextLabel(parent, name, text, bold);
}

using reportfill::Button;

viewlib::TPopControl* Pop(QWidget* parent, const char* name, const QString& text) {
    auto* p = new viewlib::TPopControl(parent);
    p->setObjectName(name);
    p->Text = text;
    p->DefaultText = text;
    p->setFixedSize(90, 30);
    return p;
}

viewlib::TUlvEdit* SearchEdit(QWidget* parent, const char* name) {
    auto* e = new viewlib::TUlvEdit(parent);
    e->setObjectName(name);
    e->SetMaxTextLength(40);
    e->setFixedSize(160, 30);
    return e;
}

QString Amount(const rtl::Currency& c) { return QString::fromStdString(c.ToString()); }

}  // namespace

// Builds the widgets, connects the handlers and ends with FormCreate. No manager is chosen yet, so
// the month, the title and the totals are placeholders that FormShow and ShowTSLHZInfo replace.
TFrm_YKYJView_ReportFill::TFrm_YKYJView_ReportFill(QWidget* owner) : Tfrm_CustomedViewer(owner) {
    setObjectName("frm_YKYJView_ReportFill");
    resize(1100, 640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnl_Operater = WhitePanel(this, "pnl_Operater");
    auto* operater = new QVBoxLayout(pnl_Operater);
    operater->setContentsMargins(20, 0, 20, 0);
    operater->setSpacing(0);
    pnlUintInfo = WhitePanel(pnl_Operater, "pnlUintInfo");
    pnlUintInfo->setFixedHeight(36);
    auto* info = new QHBoxLayout(pnlUintInfo);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(4);
    lbl_NY = Label(pnlUintInfo, "lbl_NY", QStringLiteral("2018年07月"), true);
    lblBBInfo = Label(pnlUintInfo, "lblBBInfo", QStringLiteral("扣缴个人所得税报告表填写"), true);
    lblRS = Label(pnlUintInfo, "lblRS", QStringLiteral("0"), true);
    lblSRZE = Label(pnlUintInfo, "lblSRZE", QStringLiteral("0.00"), true);
    lblMSSRHJ = Label(pnlUintInfo, "lblMSSRHJ", QStringLiteral("0.00"), true);
    info->addWidget(lbl_NY);
    info->addWidget(lblBBInfo);
    info->addSpacing(30);
    info->addWidget(Label(pnlUintInfo, "lblRSCaption", QStringLiteral("申报总人数：")));
    info->addWidget(lblRS);
    info->addWidget(Label(pnlUintInfo, "lblRSUnit", QStringLiteral(" 人")));
    info->addSpacing(20);
    info->addWidget(Label(pnlUintInfo, "lblSRZECaption", QStringLiteral("收入总额：")));
    info->addWidget(lblSRZE);
    info->addWidget(Label(pnlUintInfo, "lblSRZEUnit", QStringLiteral(" 元")));
    info->addSpacing(20);
    info->addWidget(Label(pnlUintInfo, "lblMSSRHJCaption", QStringLiteral("免税收入合计：")));
    info->addWidget(lblMSSRHJ);
    info->addWidget(Label(pnlUintInfo, "lblMSSRHJUnit", QStringLiteral(" 元")));
    info->addStretch(1);
    operater->addWidget(pnlUintInfo);

    auto* tools = WhitePanel(pnl_Operater, "pnlTools");
    tools->setFixedHeight(50);
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 10, 0, 10);
    toolRow->setSpacing(10);
    btnBack = Button(tools, "btnBack", QStringLiteral("返回"), 70);
    btn_Add = Button(tools, "btn_Add", QStringLiteral("添加"), 70);
    pc_Import = Pop(tools, "pc_Import", QStringLiteral("导入"));
    btnZXFJKCYT = Button(tools, "btnZXFJKCYT", QStringLiteral("预填专项附加扣除"), 140);
    // Stays hidden until PrepareView finds that the manager is the wage one.
    btnZXFJKCYT->hide();
    pc_ZDKC = Pop(tools, "pc_ZDKC", QStringLiteral("自动扣除"));
    // The automatic deductions are reached through pc_Advance, whose M_SYJKBX and M_SYYLBX entries
    // are passed on to pc_ZDKCPopSelect.
    pc_ZDKC->hide();
    pc_Export = Pop(tools, "pc_Export", QStringLiteral("导出"));
    btnFind = Button(tools, "btnFind", QStringLiteral("展开查询条件"), 110);
    pc_Advance = Pop(tools, "pc_Advance", QStringLiteral("更多操作"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnBack, btn_Add, pc_Import, btnZXFJKCYT, pc_ZDKC})
        toolRow->addWidget(w);
    toolRow->addStretch(1);
    toolRow->addWidget(pc_Export);
    toolRow->addWidget(btnFind);
    toolRow->addWidget(pc_Advance);
    operater->addWidget(tools);

    pnlSearchPanel = WhitePanel(pnl_Operater, "pnlSearchPanel");
    pnlSearchPanel->setFixedHeight(110);
    auto* search = new QHBoxLayout(pnlSearchPanel);
    search->setContentsMargins(0, 20, 0, 20);
    search->setSpacing(8);
    edtEdtGH = SearchEdit(pnlSearchPanel, "edtEdtGH");
    edtEdtXM = SearchEdit(pnlSearchPanel, "edtEdtXM");
    edtEdtZZHM = SearchEdit(pnlSearchPanel, "edtEdtZZHM");
    search->addWidget(Label(pnlSearchPanel, "lblGH", QStringLiteral("工号")));
    search->addWidget(edtEdtGH);
    search->addSpacing(12);
    search->addWidget(Label(pnlSearchPanel, "lblXM", QStringLiteral("姓名")));
    search->addWidget(edtEdtXM);
    search->addSpacing(12);
    search->addWidget(Label(pnlSearchPanel, "lblZZHM", QStringLiteral("证照号码")));
    search->addWidget(edtEdtZZHM);
    search->addSpacing(20);
    btnSearch = Button(pnlSearchPanel, "btnSearch", QStringLiteral("查询"), 70);
    btnClear = Button(pnlSearchPanel, "btnClear", QStringLiteral("重置"), 70);
    search->addWidget(btnSearch);
    search->addWidget(btnClear);
    search->addStretch(1);
    // Starts folded. UpdateOperaterHeight counts this panel's height only while it is shown, so a
    // change of its visibility has to be followed by that call.
    pnlSearchPanel->hide();
    operater->addWidget(pnlSearchPanel);
    column->addWidget(pnl_Operater);

    pnlClientPanel = WhitePanel(this, "pnlClientPanel");
    pnlClientPanel->setContentsMargins(20, 0, 20, 0);
    // Empty for now: FormShow puts the grid's frame into this layout.
    new QVBoxLayout(pnlClientPanel);
    pnlClientPanel->layout()->setContentsMargins(20, 0, 20, 0);
    column->addWidget(pnlClientPanel, 1);

    pnlPageArea = WhitePanel(this, "pnlPageArea");
    pnlPageArea->setFixedHeight(56);
    auto* page = new QHBoxLayout(pnlPageArea);
    page->setContentsMargins(20, 13, 20, 13);
    page->setSpacing(8);
    btnPagePre = Button(pnlPageArea, "btnPagePre", QStringLiteral("上一页"), 70);
    lblPageInfo = Label(pnlPageArea, "lblPageInfo", QStringLiteral("0/0"));
    btnPageNext = Button(pnlPageArea, "btnPageNext", QStringLiteral("下一页"), 70);
    lblPageRecCount = Label(pnlPageArea, "lblPageRecCount", QStringLiteral("共0条记录"));
    edtPageNum = new viewlib::TUlvEdit(pnlPageArea);
    edtPageNum->setObjectName("edtPageNum");
    edtPageNum->SetInputStyle(viewlib::TInputStyle::ISNumber);
    edtPageNum->SetDecimalLength(0);
    edtPageNum->setAlignment(Qt::AlignCenter);
    edtPageNum->setFixedSize(70, 30);
    edtPageNum->setText(QStringLiteral("0"));
    page->addStretch(1);
    page->addWidget(btnPagePre);
    page->addWidget(lblPageInfo);
    page->addWidget(btnPageNext);
    page->addSpacing(12);
    page->addWidget(lblPageRecCount);
    page->addWidget(Label(pnlPageArea, "lblPageSize", QStringLiteral("  每页显示条数")));
    page->addWidget(edtPageNum);
    column->addWidget(pnlPageArea);

    tmrInitSystem = new QTimer(this);
    tmrInitSystem->setObjectName("tmrInitSystem");
    // Single shot, started at the end of FormShow: the long start-up load then runs from the event
    // loop and not inside showEvent.
    tmrInitSystem->setSingleShot(true);
    tmrInitSystem->setInterval(10);
    connect(tmrInitSystem, &QTimer::timeout, this,
            viewlib::Slot("tmrInitSystemTimer", [this] { tmrInitSystemTimer(); }));

    connect(btnBack, &QAbstractButton::clicked, this,
            viewlib::Slot("btnBackClick", [this] { btnBackClick(); }));
    connect(btn_Add, &QAbstractButton::clicked, this,
            viewlib::Slot("btn_AddClick", [this] { btn_AddClick(); }));
    connect(btnZXFJKCYT, &QAbstractButton::clicked, this,
            viewlib::Slot("btnZXFJKCYTClick", [this] { btnZXFJKCYTClick(); }));
    connect(btnFind, &QAbstractButton::clicked, this,
            viewlib::Slot("btnFindClick", [this] { btnFindClick(); }));
    connect(btnSearch, &QAbstractButton::clicked, this,
            viewlib::Slot("btnSearchClick", [this] { btnSearchClick(); }));
    connect(btnClear, &QAbstractButton::clicked, this,
            viewlib::Slot("btnClearClick", [this] { btnClearClick(); }));
    connect(btnPageNext, &QAbstractButton::clicked, this,
            viewlib::Slot("btnPageNextClick", [this] { btnPageNextClick(); }));
    connect(btnPagePre, &QAbstractButton::clicked, this,
            viewlib::Slot("btnPagePrevClick", [this] { btnPagePrevClick(); }));
    // textEdited reports typing but not setText, so the capped text that edtPageNumChange writes
    // back does not call it again.
    connect(edtPageNum, &QLineEdit::textEdited, this,
            viewlib::Slot("edtPageNumChange", [this] { edtPageNumChange(); }));
    connect(edtPageNum, &QLineEdit::returnPressed, this,
            viewlib::Slot("DoSetNewPageSize", [this] { DoSetNewPageSize(); }));
    // Enter sends returnPressed and then editingFinished, so the handler runs twice. The second
    // run finds the size already in use and returns before it saves or redraws anything.
    connect(edtPageNum, &QLineEdit::editingFinished, this,
            viewlib::Slot("DoSetNewPageSize", [this] { DoSetNewPageSize(); }));
    pc_Import->OnPopSelect = viewlib::Slot(
        "pc_ImportPopSelect",
        [this](viewlib::TPopControl*, const viewlib::TPopRec& r) { pc_ImportPopSelect(r); });
    pc_Export->OnPopSelect = viewlib::Slot(
        "pc_ExportPopSelect",
        [this](viewlib::TPopControl*, const viewlib::TPopRec& r) { pc_ExportPopSelect(r); });
    pc_Advance->OnPopSelect = viewlib::Slot(
        "pc_AdvancePopSelect",
        [this](viewlib::TPopControl*, const viewlib::TPopRec& r) { pc_AdvancePopSelect(r); });
    FormCreate();
}

TFrm_YKYJView_ReportFill::~TFrm_YKYJView_ReportFill() {
    // The page field loses the focus while the widgets go: its handler must not reach this view.
    QObject::disconnect(edtPageNum, nullptr, this, nullptr);
}

// Asks the category manager anew at each call. The result is null when there is no category
// manager or it hands none out, so callers test it before use.
rtl::Ref<IYKYJDeclareManager> TFrm_YKYJView_ReportFill::DeclareManager() const {
    rtl::Ref<IUlv_YKYJ_CategoryManager> category = withholdcore::Ulv_YKYJ_CategoryManager();
    rtl::Ref<IYKYJDeclareManager> declare;
    if (category) category->GetDeclareManager(declare);
    return declare;
}

// Created at first use and kept in FProgress. The raw pointer returned stays valid as long as this
// view holds that reference, so callers need not release it.
svclib::IProgressView* TFrm_YKYJView_ReportFill::SharedProgress() {
    if (!FProgress) FProgress = framework::GlobalVarsUIService()->GetProgressView();
    return FProgress.Get();
}

// Reads the month and its declaration state once, for the life of the view. DeclareInfo may stay
// null, which CheckDeclared takes as not declared.
void TFrm_YKYJView_ReportFill::FormCreate() {
    try {
        if (rtl::Ref<IYKYJDeclareManager> declare = DeclareManager()) {
            SDYF = declare->GetSDYF();
            declare->GetCurDeclareInfo(DeclareInfo);
        }
        // A column list of the view's own. InitColumns and DoColumnSet fill it from the manager's
        // list, so user settings and the read-only state can be laid over it.
        ColumnInfos = rtl::Ref<framework::IColumnInfos>(rtl::MakeRef<framework::TColumnInfos>());
        UpdateOperaterHeight();
    } catch (const std::exception& e) {
        LogError("FormCreate", e);
    }
}

// Turns the item code into an item kind and takes that kind's manager from the category manager.
// The old manager is dropped first, so an unknown code leaves none; PrepareView then throws, and
// LoadDataOnTimer logs it.
void TFrm_YKYJView_ReportFill::SelectManager(const std::string& sdxm) {
    FTaxItemManager = nullptr;
    rtl::Ref<IUlv_YKYJ_CategoryManager> category = withholdcore::Ulv_YKYJ_CategoryManager();
    if (!category) return;
    // The codes come from the dictionary and not from constants here. Without a dictionary they
    // keep their defaults. The labour item also brings two sub-codes, gathered in LWBCSub.
    reportfill::TItemCodes codes;
    if (auto dict = framework::GetCodeDictService()->GetSDXMCodeDict()) {
        codes.GZXJ = dict->GetZCGZXJCode();
        codes.GCSD = dict->GetGCCode();
        codes.LWBC = dict->GetLWBCCode();
        codes.TXQSYFSD = dict->GetTXQSYFCode();
        codes.QNJ = dict->GetQNYCXJJCode();
        codes.NJLQ = dict->GetQYNJCode();
        codes.LWBCSub = {dict->GetYBLWBCCode(), dict->GetQTLWBCCode()};
    }
    using K = reportfill::TItemKind;
    using W = withholdcore::TYKYJItemKind;
    const auto handOut = [&](W kind) { FTaxItemManager = YKYJItemManager(*category, kind); };
    switch (reportfill::ItemOfSDXM(sdxm, codes)) {
        case K::GZXJ:
            return handOut(W::GZXJ);
        case K::GCSD:
            return handOut(W::GCSD);
        case K::LWBC:
            return handOut(W::LWBC);
        case K::TXQSYFSD:
            return handOut(W::TXQSYFSD);
        case K::QNJ:
            return handOut(W::QNJ);
        case K::NJLQ:
            return handOut(W::NJLQ);
        case K::None:
            return;
    }
}

// Asks which interface the manager answers to, not which code was opened. No manager gives false,
// so this can be called at any time.
bool TFrm_YKYJView_ReportFill::IsWageManager() const {
    return FTaxItemManager && rtl::Query<IUlv_YKYJ_TaxItemManagerGZXJ>(FTaxItemManager);
}

bool TFrm_YKYJView_ReportFill::IsLabourManager() const {
    return FTaxItemManager && rtl::Query<IUlv_YKYJ_TaxItemManagerLWBC>(FTaxItemManager);
}

void TFrm_YKYJView_ReportFill::showEvent(QShowEvent* e) {
    Tfrm_CustomedViewer::showEvent(e);
    // Show events come again after the window was hidden. FormShow must run once, or a second grid
    // would be built and the start-up load would run again.
    if (FShown) return;
    FShown = true;
    FormShow();
}

void TFrm_YKYJView_ReportFill::resizeEvent(QResizeEvent* e) {
    Tfrm_CustomedViewer::resizeEvent(e);
    // The grid exists only from FormShow on, and resize events can come before that.
    if (FGrid) FGrid->Frame().UpdateScrollBars();
    // DoImportExcel takes the import window out of the layout, so it has to follow the view's size
    // by hand.
    if (auto* window = FImport.Window.data()) window->setGeometry(rect());
}

void TFrm_YKYJView_ReportFill::closeEvent(QCloseEvent* e) {
    // An open cell editor gets the chance to save before the view closes. When it refuses, the
    // event is ignored and the view stays open with the typed text.
    if (FGrid && !FGrid->Frame().EndEditing()) {
        e->ignore();
        return;
    }
    Tfrm_CustomedViewer::closeEvent(e);
}

// Without a manager the title stays empty and the timer is started all the same; PrepareView then
// reports the lack. The window title set here also matters later: InitColumns and DoColumnSet use
// it as the key of the user's column settings.
void TFrm_YKYJView_ReportFill::FormShow() {
    try {
        const QString name =
            FTaxItemManager ? QString::fromStdString(FTaxItemManager->GetSDXMName()) : QString();
        setWindowTitle(name);
        lblBBInfo->setText(name);
        lbl_NY->setText(reportfill::MonthText(SDYF));
        if (FTaxItemManager && FTaxItemManager->GetPageInfo())
            edtPageNum->setText(QString::number(
                reportfill::ClampPageSize(FTaxItemManager->GetPageInfo()->GetPageSize())));
        FGrid = std::make_unique<viewlib::TVSTGridViewer>(pnlClientPanel);
        pnlClientPanel->layout()->addWidget(&FGrid->Frame());
        viewlib::InitVst(FGrid.get(), true, true);
        FGrid->SetEditable(true);
        FGrid->SetValueObject(std::make_shared<TTaxItemValueObject>(FTaxItemManager));
        FGrid->Events.OnCreateEditor = [this](framework::IBusinessObject* row, int column,
                                              QWidget* parent) {
            return CreateCellEditor(row, column, parent);
        };
        FGrid->Events.OnDblClick = viewlib::Slot(
            "GridDblClick", [this](framework::IBusinessObject*, int) { GridDblClick(); });
        reportfill::ShowEmptyFooters(*FGrid);
        // Last on purpose: the timer's work fills the grid, so the grid, its value object and its
        // events have to be in place.
        tmrInitSystem->start();
    } catch (const std::exception& e) {
        LogError("FormShow", e);
    }
}

// Gives the top area a fixed height from its parts: 36 for the month line and 50 for the buttons
// make 86, and the open search panel adds 110 for 196. isVisibleTo tells whether the panel would
// show with the view; plain isVisible is false while the view itself is not yet on screen, as in
// the constructor.
void TFrm_YKYJView_ReportFill::UpdateOperaterHeight() {
    const int search = pnlSearchPanel->isVisibleTo(this) ? pnlSearchPanel->height() : 0;
    pnl_Operater->setFixedHeight(search + pnlUintInfo->height() + 50);
}

// --- action entries

void TFrm_YKYJView_ReportFill::InitPopMenus() {
    // PopItems is the list the menus are made from. RebuildPopControls fills the three controls
    // from it, and enabled states are kept in it.
    PopItems.clear();
    // Stays false when the configuration cannot be read: the menus are still built, with that
    // choice off.
    bool canSyylbx = false;
    try {
        canSyylbx = framework::GlobalVarsSysConfig()->GetCanSyylbxUse();
    } catch (const std::exception& e) {
        LogError("InitPopMenus", e);
    }
    // The first argument tells whether the item is wage or labour, the two for which
    // pc_ZDKCPopSelect has a code to pass on.
    for (const auto& entry :
         reportfill::PopEntries(IsWageManager() || IsLabourManager(), canSyylbx)) {
        viewlib::TPopRec rec;
        rec.ItemCaption = QString::fromUtf8(entry.Caption);
        rec.ItemName = QString::fromUtf8(entry.Key);
        rec.ItemVisible = entry.Visible;
        PopItems.push_back({entry.Owner, rec});
    }
    RebuildPopControls();
}

// Empties the three controls and fills them again in list order. An entry whose owner is neither
// Import nor Export lands in pc_Advance.
void TFrm_YKYJView_ReportFill::RebuildPopControls() {
    pc_Import->ClearItems();
    pc_Export->ClearItems();
    pc_Advance->ClearItems();
    for (const TPopItem& item : PopItems) {
        viewlib::TPopControl* owner = item.Owner == TPopOwner::Import   ? pc_Import
                                      : item.Owner == TPopOwner::Export ? pc_Export
                                                                        : pc_Advance;
        owner->AddItem(item.Rec);
    }
}

// The pointer leads into PopItems and is good only until InitPopMenus fills that list again. Case
// is ignored, and an unknown key gives null.
const viewlib::TPopRec* TFrm_YKYJView_ReportFill::PopItem(const QString& key) const {
    for (const TPopItem& item : PopItems)
        if (item.Rec.ItemName.compare(key, Qt::CaseInsensitive) == 0) return &item.Rec;
    return nullptr;
}

// Works on the list and refills the controls only when a flag really changed, since
// UpdateActionStates calls this for several keys at each redraw. An unknown key changes nothing.
void TFrm_YKYJView_ReportFill::SetPopItemEnabled(const QString& key, bool enabled) {
    bool changed = false;
    for (TPopItem& item : PopItems) {
        if (item.Rec.ItemName.compare(key, Qt::CaseInsensitive) != 0) continue;
        changed = changed || item.Rec.ItemEnabled != enabled;
        item.Rec.ItemEnabled = enabled;
    }
    if (changed) RebuildPopControls();
}

// --- start-up

void TFrm_YKYJView_ReportFill::tmrInitSystemTimer() {
    tmrInitSystem->stop();
    // The menus come first: the load below switches entries on and off by key, and
    // SetPopItemEnabled finds nothing before they exist.
    InitPopMenus();
    ShowTSLHZInfo();
    LoadDataOnTimer();
    // The load, or an import offered during it, may have changed the rows, so the totals are read
    // a second time.
    ShowTSLHZInfo();
}

// Gets the manager and the columns ready. A refused Init returns false with the manager's text in
// message, while a manager that was not set throws; the caller closes the view in the first case
// and logs the second.
bool TFrm_YKYJView_ReportFill::PrepareView(std::string& message) {
    // Lets pending paints through before the long Init. The caller has disabled the view, so
    // clicks handled here start nothing in it.
    QApplication::processEvents();
    if (!FTaxItemManager) throw rtl::Exception("FTaxItemManager = nil");
    if (FTaxItemManager->Init() != 0) {
        message = FTaxItemManager->GetLastError()->GetErrorMsg();
        return false;
    }
    // Init has read the page size anew.
    edtPageNum->setText(
        QString::number(reportfill::ClampPageSize(FTaxItemManager->GetPageInfo()->GetPageSize())));
    InitColumns();
    btnZXFJKCYT->setVisible(IsWageManager());
    rtl::Ref<IYKYJDeclareManager> declare = DeclareManager();
    // Asks the declare manager directly, because CheckDeclared has not set IsDeclared yet at this
    // point. Without a declare manager the button stays enabled.
    btnZXFJKCYT->setEnabled(!(declare && declare->IsDeclared()));
    return true;
}

// The start-up sequence, run with the view disabled: prepare, find out whether the month is
// declared, load, offer an import for an empty wage month, and at the end list the rows the check
// refused.
void TFrm_YKYJView_ReportFill::LoadDataOnTimer() {
    TTrace trace(std::string(ClassTag) + "LoadDataOnTimer");
    setEnabled(false);
    try {
        std::string message;
        const bool ok = PrepareView(message);
        if (!message.empty()) Message(QString::fromStdString(message));
        if (!ok) {
            FStartFailed = true;
            setEnabled(true);
            close();
            return;
        }
        FTaxItemManager->ResetQuery();
        rtl::Ref<IUlv_YKYJ_TaxItems> errors = FTaxItemManager->NewTaxItems();
        // Has to come before LoadData, which checks rows only in an undeclared month; the import
        // offer and the error list below depend on the same flag.
        CheckDeclared();
        LoadData(errors.Get(), SharedProgress());
        if (IsWageManager() && !IsDeclared) LoadDataAfterProcess();
        FTaxItemManager->GetNsrItems();
        if (!IsDeclared)
            ShowErrorTaxItemList(QString::fromStdString(FTaxItemManager->GetSDXMName()),
                                 FTaxItemManager.Get(), errors.Get());
    } catch (const std::exception& e) {
        LogError("LoadDataOnTimer", e);
    }
    // Reached after an exception too, so a failed load does not leave the view disabled.
    setEnabled(true);
}

// Starts from the manager's columns and lays the user's saved settings over them. The settings are
// found by window title, so FormShow must have set the title before.
void TFrm_YKYJView_ReportFill::InitColumns() {
    TTrace trace(std::string(ClassTag) + "InitColumns");
    try {
        ColumnInfos->Clear();
        ColumnInfos->Assign(FTaxItemManager->GetColumnInfos().Get());
        if (rtl::Ref<admincore::IColumnSetManager> sets = ColumnSetManager())
            sets->ApplyColumnSetItems(windowTitle().toStdString(), ColumnInfos.Get());
        RebuildGridColumns(false);
    } catch (const std::exception& e) {
        LogError("InitColumns", e);
    }
}

// Rebuilds the grid's columns from ColumnInfos, with the fixed check column in front. With
// hiddenOffColumns false, a column that is neither visible nor exported is left out; with true it
// is added and stays invisible by its own flag.
void TFrm_YKYJView_ReportFill::RebuildGridColumns(bool hiddenOffColumns) {
    FGrid->Columns.Clear();
    viewlib::TVSTColumn* check = FGrid->Columns.Add();
    check->SetWidth(30);
    check->SetFixed(true);
    check->SetCaption(QString());
    reportfill::SetEmptyFooter(*check);
    for (int32_t i = 0; i < ColumnInfos->GetCount(); ++i) {
        rtl::Ref<framework::IColumnInfo> info = ColumnInfos->GetItem(i);
        if (!info) continue;
        if (!hiddenOffColumns && !info->GetVisible() && !info->GetIsExport()) continue;
        AddGridColumn(*info);
        // InitFooterColumn works on the last column of the grid, so it has to follow AddGridColumn
        // at once, before another column is added.
        InitFooterColumn(*info);
    }
    FGrid->BuildColumns();
}

// Copies one column description into a new grid column. When the start-up builds the columns,
// CheckDeclared has not run yet and goes over them afterwards; when DoColumnSet rebuilds them
// later, IsDeclared already takes effect here.
void TFrm_YKYJView_ReportFill::AddGridColumn(framework::IColumnInfo& info) {
    viewlib::TVSTColumn* c = FGrid->Columns.Add();
    c->SetTag(QString::fromStdString(info.GetTag()));
    c->SetVisible(info.GetVisible());
    c->SetCaption(QString::fromStdString(info.GetCaption()));
    c->SetPropName(QString::fromStdString(info.GetPropName()));
    c->SetFixed(info.GetFix());
    c->SetWidth(info.GetWidth());
    c->SetReadOnly(!info.GetIsImport());
    // A declared month's columns are read-only in this view's copy only.
    c->Editable = info.GetEditable() && !IsDeclared;
    const reportfill::TColumnLook look = reportfill::LookOf(info.GetColumnType());
    c->SetAlignment(look.Alignment);
    c->SetDataType(static_cast<uint8_t>(look.DataType));
}

void TFrm_YKYJView_ReportFill::InitFooterColumn(framework::IColumnInfo& info) {
    viewlib::TVSTColumn* c = FGrid->Columns.GetColumn(FGrid->Columns.Count() - 1);
    viewlib::TVSTFooterColumn* foot = c->GetFooterColumn();
    using K = reportfill::TFooterKind;
    // The footer follows from the property name, the type and the tag: a caption, a row count, a
    // sum or nothing. The first two both use the count summary and differ in the display format.
    switch (reportfill::FooterOf(info.GetPropName(), info.GetColumnType(), info.GetTag())) {
        case K::TotalText:
            foot->SetSummaryType(viewlib::stCount);
            foot->SetDisplayFormat(QString::fromUtf8(reportfill::FooterTotalText));
            break;
        case K::RowCount:
            foot->SetSummaryType(viewlib::stCount);
            foot->SetDisplayFormat(QString::fromUtf8(reportfill::FooterCountFormat));
            break;
        case K::Sum:
            foot->SetSummaryType(viewlib::stSum);
            foot->SetDisplayFormat(QString::fromUtf8(reportfill::FooterSumFormat));
            foot->SetAlignment(1);
            break;
        case K::None:
            reportfill::SetEmptyFooter(*c);
            break;
    }
}

// A status of 2 counts as declared; no DeclareInfo counts as not declared. For a declared month it
// turns off adding, the listed menu entries and cell editing, and tells the user once. The menus
// and the grid columns must exist by then.
void TFrm_YKYJView_ReportFill::CheckDeclared() {
    IsDeclared = DeclareInfo && DeclareInfo->GetSBBZ() == 2;
    if (!IsDeclared) return;
    btn_Add->setEnabled(false);
    for (const char* key : reportfill::DeclaredDisabledKeys())
        SetPopItemEnabled(QString::fromUtf8(key), false);
    Message(QStringLiteral("您本月[") + reportfill::MonthText(SDYF) +
            QStringLiteral("]数据已经申报，不能修改明细数据！"));
    FGrid->SetEditable(false);
    // The view's own column copy only: the manager's descriptions stay shared and editable.
    for (int i = 0; i < FGrid->Columns.Count(); ++i) FGrid->Columns.GetColumn(i)->Editable = false;
    for (int32_t i = 0; i < ColumnInfos->GetCount(); ++i)
        if (auto info = ColumnInfos->GetItem(i)) info->SetEditable(false);
}

// Queries the manager with the three search fields and shows the first page. Every caller gets
// this filter, so a reload after an import is narrowed by what still stands in the fields. The
// rows are checked only when an error list is passed and the month is not declared; the list then
// takes the refused ones.
void TFrm_YKYJView_ReportFill::LoadData(IUlv_YKYJ_TaxItems* errorItems,
                                        svclib::IProgressView* progress) {
    TTrace trace(std::string(ClassTag) + "LoadData");
    rtl::Ref<IUlv_YKYJ_TaxQueryCondition> condition = FTaxItemManager->GetQueryCondition();
    // Clears what an earlier query left, before the three fields are set again.
    condition->ResetConditions(false);
    condition->SetGH(edtEdtGH->text().trimmed().toStdString());
    condition->SetXM(edtEdtXM->text().trimmed().toStdString());
    condition->SetZZHM(edtEdtZZHM->text().trimmed().toStdString());
    if (!progress) progress = SharedProgress();
    const bool check = errorItems && !IsDeclared;
    rtl::Ref<IUlv_YKYJ_TaxItems> all = FTaxItemManager->GetAllTaxItems();
    // On -1 the manager's message is shown and the method returns before the redraw, so the grid
    // keeps the rows it had.
    if (FTaxItemManager->LoadObjects(all, true, check, condition.Get(), progress,
                                     check ? errorItems : nullptr) == -1) {
        viewlib::ShowResultInfo(QStringLiteral("查询结果"), FTaxItemManager->GetLastError().Get(),
                                QStringLiteral("关闭"));
        return;
    }
    ShowGridData(true, true);
    ScrollGridLeft();
}

// Offers the import wizard when the wage month has no rows but persons are registered. With rows
// present it returns at once, as LoadData has already drawn them.
void TFrm_YKYJView_ReportFill::LoadDataAfterProcess() {
    TTrace trace(std::string(ClassTag) + "LoadDataAfterProcess");
    try {
        rtl::Ref<IUlv_YKYJ_TaxItems> all = FTaxItemManager->GetAllTaxItems();
        if (all && all->GetCount() > 0) return;
        rtl::Ref<payeecore::ITaxNsrManager> persons = payeecore::TaxNsrManager();
        rtl::Ref<payeecore::INsrItems> month;
        if (persons) month = persons->GetAllNsrItems();
        if (month && month->GetCount() > 0) {
            const std::string text = "您本月[" + reportfill::MonthText(SDYF).toStdString() +
                                     "]还没有生成过正常工资薪金明细数据。\r\n"
                                     "需要使用自动导入正常工资薪金数据向导吗？";
            if (framework::GlobalVarsUIService()->Confirm(text, "") == svclib::mrYes) DoImport();
        }
    } catch (const std::exception& e) {
        LogError("LoadDataAfterProcess", e);
    }
    // Runs whether the offer was taken, refused or failed, so the grid shows what the manager
    // holds by now.
    ShowGridData(true, true);
}

// Copies the manager's current page into the grid without a new query. firstPage goes back to page
// 1, and userSort lays the saved sort over the page. Code that changes the manager's lists calls
// this to make the change visible.
void TFrm_YKYJView_ReportFill::ShowGridData(bool firstPage, bool userSort) {
    TTrace trace(std::string(ClassTag) + "ShowGridData");
    UpdateActionStates();
    FGrid->BeginUpdate();
    // Must run before the page is fetched: it may set the page index to 1, and GetPageTaxItems
    // follows that index. The other way round, the label would say page 1 over the rows of the old
    // page.
    ShowPageInfo(firstPage);
    FGrid->DataList.clear();
    rtl::Ref<IUlv_YKYJ_TaxItems> page = FTaxItemManager->GetPageTaxItems();
    // The sort is handed the page's list, not the full one.
    if (page && userSort) ApplyUserSort(page.Get());
    for (int32_t i = 0; page && i < page->GetCount(); ++i)
        FGrid->DataList.push_back(rtl::Query<framework::IBusinessObject>(page->GetTaxItem(i)));
    FGrid->EndUpdate();
    FGrid->RefreshData();
}

// Writes the page label, such as "2/5" for the second of five pages, and lets the buttons follow:
// on the first page the previous button is off, on the last one the next button.
void TFrm_YKYJView_ReportFill::ShowPageInfo(bool firstPage) {
    rtl::Ref<framework::IPageInfo> info = FTaxItemManager->GetPageInfo();
    if (firstPage) info->SetPageIndex(1);
    lblPageInfo->setText(
        QStringLiteral("%1/%2").arg(info->GetPageIndex()).arg(info->GetPageCount()));
    lblPageRecCount->setText(QStringLiteral("共%1条记录").arg(info->GetRecordCount()));
    btnPageNext->setEnabled(!info->IsLast());
    btnPagePre->setEnabled(!info->IsFirst());
}

// Sets the actions by what the manager holds now. The entries that need rows come first and the
// declared month's rules second, so a declared month keeps its entries off even when rows are
// there.
void TFrm_YKYJView_ReportFill::UpdateActionStates() {
    rtl::Ref<IUlv_YKYJ_TaxItems> all = FTaxItemManager->GetAllTaxItems();
    const bool rows = all && all->GetCount() > 0;
    for (const char* key : reportfill::RowsNeededKeys()) SetPopItemEnabled(key, rows);
    pc_Export->setEnabled(rows);
    if (IsDeclared) {
        btn_Add->setEnabled(false);
        for (const char* key : reportfill::DeclaredDisabledKeys())
            if (QString::fromUtf8(key) != QLatin1String("M_ImportFile"))
                SetPopItemEnabled(QString::fromUtf8(key), false);
    }
}

// Applies the sort the user saved, if there is one. Without a settings manager, a direction or a
// field name the manager's order stays, and a failing sort is logged so that the page is still
// shown.
void TFrm_YKYJView_ReportFill::ApplyUserSort(IUlv_YKYJ_TaxItems* items) {
    rtl::Ref<admincore::IColumnSetManager> sets = ColumnSetManager();
    if (!sets || !items) return;
    admincore::TColSortDirection direction = admincore::sdNull;
    std::string field;
    sets->GetSortColumn(direction, field);
    if (direction == admincore::sdNull || field.empty()) return;
    try {
        items->SortBy(field, "", direction == admincore::sdAsc, true);
    } catch (const std::exception& e) {
        LogError("ApplyUserSort", e);
    }
}

// Shows the manager's totals for the item, not sums over the visible page, and posts a refresh to
// the main view. It is called after actions that change rows, which keeps that view in step as
// well.
void TFrm_YKYJView_ReportFill::ShowTSLHZInfo() {
    if (!FTaxItemManager) {
        framework::DebugLogError("[TFrm_YKYJView_ReportFill.ShowTSLHZInfo] FTaxItemManager = nil");
        return;
    }
    try {
        lblRS->setText(QString::number(FTaxItemManager->GetSummarySBRS()));
        lblSRZE->setText(Amount(FTaxItemManager->GetSummarySRE()));
        lblMSSRHJ->setText(Amount(FTaxItemManager->GetSummaryMSSD()));
        PostRefreshMain(MainViewHandle);
    } catch (const std::exception& e) {
        LogError("ShowTSLHZInfo", e);
    }
}

void TFrm_YKYJView_ReportFill::ScrollGridLeft() {
    if (!FGrid) return;
    FGrid->Frame().Main()->horizontalScrollBar()->setValue(0);
}

void TFrm_YKYJView_ReportFill::ResetHorzScroll() {
    if (!FGrid) return;
    // The frame has a horizontal bar of its own besides the one of the tree, which ScrollGridLeft
    // sets.
    FGrid->Frame().HorzBar()->setValue(0);
}

// --- search and paging

void TFrm_YKYJView_ReportFill::btnFindClick() {
    const bool show = !pnlSearchPanel->isVisibleTo(this);
    pnlSearchPanel->setVisible(show);
    // After setVisible, because the height is worked out from the panel's new visibility.
    UpdateOperaterHeight();
    btnFind->SetDown(show);
    btnFind->setText(show ? QStringLiteral("收折查询条件") : QStringLiteral("展开查询条件"));
}

void TFrm_YKYJView_ReportFill::btnSearchClick() {
    try {
        rtl::Ref<IUlv_YKYJ_TaxItems> errors = FTaxItemManager->NewTaxItems();
        // Passing an error list is what makes LoadData ask for the row check. The rows collected
        // are not shown here, unlike at the start.
        LoadData(errors.Get(), nullptr);
    } catch (const std::exception& e) {
        LogError("btnSearchClick", e);
    }
}

// Only empties the fields. The grid keeps its rows until the next load.
void TFrm_YKYJView_ReportFill::btnClearClick() {
    edtEdtGH->clear();
    edtEdtXM->clear();
    edtEdtZZHM->clear();
}

void TFrm_YKYJView_ReportFill::btnPageNextClick() {
    try {
        FTaxItemManager->GetPageInfo()->Next();
        // The first false keeps the index that Next has just set; true would send the view back to
        // page 1.
        ShowGridData(false, false);
    } catch (const std::exception& e) {
        LogError("btnPageNextClick", e);
    }
}

void TFrm_YKYJView_ReportFill::btnPagePrevClick() {
    try {
        FTaxItemManager->GetPageInfo()->Prior();
        ShowGridData(false, false);
    } catch (const std::exception& e) {
        LogError("btnPagePrevClick", e);
    }
}

void TFrm_YKYJView_ReportFill::btnPageNumClick() { DoSetNewPageSize(); }

void TFrm_YKYJView_ReportFill::edtPageNumChange() {
    // CapTypedPageSize gives false while the typed number is within the limit, and nothing
    // happens. Above it the user is told, and the field takes the capped text.
    QString capped;
    if (!reportfill::CapTypedPageSize(edtPageNum->text(), capped)) return;
    Message(QString::fromUtf8(reportfill::PageSizeTooLargeText));
    edtPageNum->setText(capped);
}

// Takes over the typed page size: the text is turned into a usable number and written back, and an
// unchanged size ends here. This makes leaving the field without a change free of saving and
// redrawing.
void TFrm_YKYJView_ReportFill::DoSetNewPageSize() {
    try {
        if (!FTaxItemManager) return;
        const int size = reportfill::PageSizeOf(edtPageNum->text());
        edtPageNum->setText(QString::number(size));
        rtl::Ref<framework::IPageInfo> info = FTaxItemManager->GetPageInfo();
        if (size == info->GetPageSize()) return;
        info->SetPageSize(size);
        // Saves the size the page info reports after the change, not the typed one, so the stored
        // value is the one in use.
        framework::GetGlobalVars()->GetDUDIAppInfo()->WriteUserConfig(
            "SysConfig", "PageSize", std::to_string(info->GetPageSize()));
        // Goes back to page 1, since the old index may no longer exist: 100 rows make five pages
        // at 20 a page, but two at 50.
        ShowGridData(true, true);
    } catch (const std::exception& e) {
        LogError("DoSetNewPageSize", e);
    }
}

// --- actions

void TFrm_YKYJView_ReportFill::pc_ImportPopSelect(const viewlib::TPopRec& rec) {
    if (rec.ItemName == QLatin1String("M_ImportFile"))
        DoImport();
    else if (rec.ItemName == QLatin1String("M_ModuleDownload"))
        DownloadTemplate();
}

void TFrm_YKYJView_ReportFill::pc_ExportPopSelect(const viewlib::TPopRec& rec) { DoExport(rec); }

void TFrm_YKYJView_ReportFill::pc_AdvancePopSelect(const viewlib::TPopRec& rec) {
    // Keys are compared with their case here, while PopItem and SetPopItemEnabled ignore it. A new
    // entry needs the same spelling in both places.
    const QString& key = rec.ItemName;
    if (key == QLatin1String("M_DefCol"))
        DoColumnSet();
    else if (key == QLatin1String("M_EditCol"))
        DoBatchModify();
    else if (key == QLatin1String("M_Modify"))
        DoModify();
    else if (key == QLatin1String("M_Del"))
        DoDelete();
    else if (key == QLatin1String("M_MonthDelete"))
        DoMonthDelete();
    else if (key == QLatin1String("M_SYJKBX") || key == QLatin1String("M_SYYLBX"))
        pc_ZDKCPopSelect(rec);
}

void TFrm_YKYJView_ReportFill::btn_AddClick() { DoAddData(); }

void TFrm_YKYJView_ReportFill::btnBackClick() { close(); }

// Disables the view while a manager call runs; the progress view pumps events meanwhile.
struct TBusy {
    explicit TBusy(QWidget* w) : W(w), Was(w->isEnabled()) { W->setEnabled(false); }
    // Puts back the state it found and not simply true. When the start-up load has disabled the
    // view and an import runs inside it, the inner guard leaves the view disabled, and the outer
    // code enables it when it is done.
    ~TBusy() { W->setEnabled(Was); }
    QWidget* W;
    bool Was;
};

void TFrm_YKYJView_ReportFill::DoAddData() {
    TTrace trace(std::string(ClassTag) + "DoAddData");
    try {
        if (!FTaxItemManager) return;
        // A new row has no neighbours to step to, so no row and no move callback are passed. The
        // result is 0 when something was saved while the editor was open; AfterRowSaved has then
        // already run for each save it reported.
        if (ShowYKYJReportEdit(
                FTaxItemManager.Get(), nullptr, reportedit::ModeAdd,
                [this](int kind) { AfterRowSaved(kind); }, nullptr) == 0) {
            ShowGridData(false, false);
            ShowTSLHZInfo();
        }
    } catch (const std::exception& e) {
        LogError("DoAddData", e);
    }
}

// Several selected rows go to the batch change, none brings a prompt, and a single one opens in
// the editor, read-only in a declared month. Double-clicks arrive here too.
void TFrm_YKYJView_ReportFill::DoModify() {
    TTrace trace(std::string(ClassTag) + "DoModify");
    try {
        if (!FTaxItemManager) return;
        const auto selected = FGrid->GetMainList();
        if (selected.size() > 1) {
            DoBatchModify();
            return;
        }
        if (selected.empty()) {
            Message(QStringLiteral("请选择修改数据！"));
            return;
        }
        // The selection and the focused row can differ, and the editor works from the focus. So
        // the selected row is looked up and made current first.
        const int index =
            static_cast<int>(std::find(FGrid->DataList.begin(), FGrid->DataList.end(),
                                       rtl::Ref<framework::IBusinessObject>(selected.front())) -
                             FGrid->DataList.begin());
        QTreeView* tree = FGrid->Frame().Main();
        // A row that is not in the list gives an index equal to the list's size, and the focus
        // then stays where it is. Column 0 is the check column, so column 1 takes the focus.
        if (index < int(FGrid->DataList.size()))
            tree->setCurrentIndex(FGrid->Model().index(index, 1));
        auto row = rtl::Query<IUlv_YKYJ_TaxItem>(FGrid->GetFocusedData());
        if (!row) throw rtl::Exception("表格数据的关联对象为NIL！");
        CurrentItem = row;
        // MoveToRow takes a new bookmark at each step, so GotoBookmark below returns to the row
        // the user stepped to last.
        BookmarkText = FGrid->GetBookmark();
        if (ShowYKYJReportEdit(
                FTaxItemManager.Get(), row.Get(),
                IsDeclared ? reportedit::ModeView : reportedit::ModeEdit,
                [this](int kind) { AfterRowSaved(kind); },
                [this](int direction, bool& noNext, bool& noPrev) {
                    return MoveToRow(direction, noNext, noPrev);
                }) == 0) {
            ShowTSLHZInfo();
            FGrid->GotoBookmark();
        }
    } catch (const std::exception& e) {
        LogError("DoModify", e);
    }
}

// Asks first, with the person's name for one row and the number for several. The chosen rows are
// collected in a new list for the manager, and the manager's result text is shown whether the
// deletion worked or not.
void TFrm_YKYJView_ReportFill::DoDelete() {
    TTrace trace(std::string(ClassTag) + "DoDelete");
    try {
        if (!FTaxItemManager) return;
        const auto selected = FGrid->GetMainList();
        if (selected.empty()) {
            Message(QStringLiteral("请选择要删除的信息！"));
            return;
        }
        const std::string question =
            selected.size() > 1
                ? "确认要删除这[" + std::to_string(selected.size()) + "]条信息？"
                : "确认要删除[" + selected.front()->GetPropTextByName("XM") + "]这条信息？";
        if (framework::GlobalVarsUIService()->Confirm(question, "") != svclib::mrYes) return;
        rtl::Ref<IUlv_YKYJ_TaxItems> rows = FTaxItemManager->NewTaxItems();
        for (framework::IBusinessObject* row : selected) {
            auto item = rtl::Query<IUlv_YKYJ_TaxItem>(row);
            if (!item) throw rtl::Exception("表格数据的关联对象为nil！");
            rows->AddTaxItem(item);
        }
        int32_t result;
        {
            // The block ends this guard before the result window opens, so the view is enabled
            // again by then.
            TBusy busy(this);
            result = FTaxItemManager->SaveObjects(rows.Get(), "SAVETYPE=DELETE;", SharedProgress());
        }
        viewlib::ShowResultInfo(QStringLiteral("删除结果"), FTaxItemManager->GetLastError().Get(),
                                QStringLiteral("关闭"));
        if (result == 0) {
            RemoveFromQueryItems(rows.Get());
            ShowGridData(false, false);
            ShowTSLHZInfo();
        }
    } catch (const std::exception& e) {
        LogError("DoDelete", e);
    }
}

// Takes deleted rows out of the loaded list, which saves a new query. Only rows the manager tagged
// SAVERESULT "1" go; a row whose deletion was refused stays visible.
void TFrm_YKYJView_ReportFill::RemoveFromQueryItems(IUlv_YKYJ_TaxItems* items) {
    TTrace trace(std::string(ClassTag) + "RemoveFromQueryItems");
    try {
        rtl::Ref<IUlv_YKYJ_TaxItems> all = FTaxItemManager->GetAllTaxItems();
        for (int32_t i = 0; all && items && i < items->GetCount(); ++i) {
            rtl::Ref<IUlv_YKYJ_TaxItem> row = items->GetTaxItem(i);
            if (!row || row->GetTagValue("SAVERESULT") != "1") continue;
            // Looked up afresh for each row, because every removal shifts the indexes behind it. A
            // negative index means the row is not in the loaded list.
            const int32_t at = all->IndexOfTaxItem(row.Get());
            if (at >= 0) all->Delete(at);
        }
    } catch (const std::exception& e) {
        LogError("RemoveFromQueryItems", e);
    }
}

void TFrm_YKYJView_ReportFill::DoMonthDelete() {
    if (!FTaxItemManager) return;
    const std::string month = reportfill::MonthText(SDYF).toStdString();
    const std::string name = FTaxItemManager->GetSDXMName();
    if (framework::GlobalVarsUIService()->Confirm(
            "确定删除整月[" + month + "]的" + name + "明细数据吗？", "") != svclib::mrYes)
        return;
    int32_t result;
    {
        TBusy busy(this);
        // No rows are passed: the save type alone asks for the whole month.
        result = FTaxItemManager->SaveObjects(nullptr, "SAVETYPE=DELFFYF;", SharedProgress());
    }
    if (result == -1) {
        viewlib::ShowResultInfo(QStringLiteral("整月清除"), FTaxItemManager->GetLastError().Get(),
                                QStringLiteral("关闭"));
    } else {
        // The full list is emptied in one step, since no list of single rows was sent that could
        // be matched against it.
        if (auto all = FTaxItemManager->GetAllTaxItems()) all->Clear();
        ShowGridData(true, false);
        Message(QString::fromStdString(month + "的" + name + "明细数据删除成功！"));
    }
    // Read again after a failure as well, so the totals shown are those the manager reports now.
    ShowTSLHZInfo();
}

void TFrm_YKYJView_ReportFill::DoExport(const viewlib::TPopRec& rec) {
    TTrace trace(std::string(ClassTag) + "DoExport");
    try {
        if (!FTaxItemManager) return;
        const std::string name = FTaxItemManager->GetSDXMName();
        int filterIndex = 1;
        std::string file = ReportFillHooks().SelectExportFile(
            "导出" + name, "导出EXCEL文件（*.xls）|*.xls|导出文本文件（*.txt）|*.txt",
            SDYF + "_" + name, filterIndex);
        if (file.empty()) return;
        file = reportfill::ExportFileName(file, filterIndex);
        if (!reportfill::CanWriteFile(file)) return;
        rtl::Ref<framework::IExportInfo> info = FTaxItemManager->NewExportInfo();
        info->SetFileName(file);
        // Filter 2 is the text file and gives type 0; otherwise the type is 1 for Excel. With the
        // default hook, "a.txt" counts as filter 2 and "a.xls" as filter 1.
        info->SetFileType(filterIndex == 2 ? 0 : 1);
        // Only M_ExportCurPage exports the page shown. Other entries of this menu take the full
        // loaded list, across its pages.
        rtl::Ref<IUlv_YKYJ_TaxItems> source = rec.ItemName == QLatin1String("M_ExportCurPage")
                                                  ? FTaxItemManager->GetPageTaxItems()
                                                  : FTaxItemManager->GetAllTaxItems();
        rtl::Ref<framework::IItems> rows = info->GetItems();
        for (int32_t i = 0; rows && source && i < source->GetCount(); ++i)
            rows->Add(rtl::Ref<rtl::IInterface>(source->GetTaxItem(i)));
        {
            TBusy busy(this);
            FTaxItemManager->ExportObjects(info.Get(), SharedProgress());
        }
        viewlib::ShowResultInfo(QStringLiteral("导出结果"), FTaxItemManager->GetLastError().Get(),
                                QStringLiteral("关闭"));
    } catch (const std::exception& e) {
        LogError("DoExport", e);
    }
}

void TFrm_YKYJView_ReportFill::DownloadTemplate() {
    if (FTaxItemManager) FTaxItemManager->DownLoadTemplet();
}

// An item other than wages goes straight to the Excel import. For wages the user picks the source:
// 1 copies another month, 2 reads Excel, 3 makes zero-income rows, and another answer does
// nothing. The result tells whether the chosen way reported success.
bool TFrm_YKYJView_ReportFill::DoImport() {
    TTrace trace(std::string(ClassTag) + "DoImport");
    bool imported = false;
    try {
        if (!FTaxItemManager) return false;
        if (!IsWageManager()) {
            imported = DoImportExcel();
        } else {
            // Goes in as the current month, and the prompt may change it; the month copy below
            // uses what comes back.
            std::string month = SDYF;
            switch (ReportFillHooks().PromtImp(month, FTaxItemManager.Get())) {
                case 1:
                    imported = DoImportFromPreMonth(month);
                    break;
                case 2:
                    imported = DoImportExcel();
                    break;
                case 3:
                    imported = DoImportZeroIncome();
                    break;
                default:
                    break;
            }
        }
        if (imported) ScrollGridLeft();
    } catch (const std::exception& e) {
        LogError("DoImport", e);
    }
    return imported;
}

bool TFrm_YKYJView_ReportFill::DoImportFromPreMonth(const std::string& sourceMonth) {
    TTrace trace(std::string(ClassTag) + "DoImportFromPreMonth");
    try {
        auto wage = rtl::Query<IUlv_YKYJ_TaxItemManagerGZXJ>(FTaxItemManager);
        if (!wage) return true;
        // No month filters nothing: every month's rows would be copied.
        if (sourceMonth.empty()) {
            Message(QStringLiteral("请选择需要复制的历史月份。"));
            return false;
        }
        rtl::Ref<IUlv_YKYJ_TaxItems> all = FTaxItemManager->GetAllTaxItems();
        // Rows already loaded may be changed by the copy, so the user has to agree first. An empty
        // month is copied without a question.
        if (all && all->GetCount() > 0 &&
            framework::GlobalVarsUIService()->Confirm(
                "您选择的所得期间已经存在收入数据，继续进行导入可能修改现有的数据，是否继续导入？",
                "") != svclib::mrYes)
            return false;
        TBusy busy(this);
        svclib::IProgressView* progress = SharedProgress();
        progress->Show();
        // The copy takes the first half of the progress bar and the reload the second. Each
        // BeginSubRange needs its EndSubRange, on the failing path too, before the view goes on
        // with the shared progress.
        progress->BeginSubRange(0, 50);
        QApplication::processEvents();
        const int32_t result = wage->ImportFromPreMonth(sourceMonth, "", progress, nullptr);
        progress->EndSubRange();
        if (result == -1) {
            progress->Hide();
            viewlib::ShowResultInfo(QStringLiteral("导入结果"),
                                    FTaxItemManager->GetLastError().Get(), QStringLiteral("关闭"));
            return false;
        }
        viewlib::ShowResultInfo(QStringLiteral("复制结果"), FTaxItemManager->GetLastError().Get(),
                                QStringLiteral("关闭"));
        progress->BeginSubRange(50, 100);
        rtl::Ref<IUlv_YKYJ_TaxItems> errors = FTaxItemManager->NewTaxItems();
        // The copy was made by the manager, so the rows are queried again rather than patched into
        // the grid.
        LoadData(errors.Get(), progress);
        progress->EndSubRange();
        progress->Hide();
        ShowTSLHZInfo();
        return true;
    } catch (const std::exception& e) {
        LogError("DoImportFromPreMonth", e);
        return false;
    }
}

bool TFrm_YKYJView_ReportFill::DoImportExcel() {
    TTrace trace(std::string(ClassTag) + "DoImportExcel");
    try {
        const std::string file = framework::GlobalVarsUIService()->SelectOpenFile(
            "导入Excel文件", "导入文件（*.xls;*.xlsx）|*.xls;*.xlsx", "");
        // A cancelled dialog gives an empty name; a name that does not exist is treated the same
        // way.
        if (file.empty() || !QFileInfo::exists(QString::fromStdString(file))) return false;
        // The previous mapping and result window go with the previous flow.
        delete FImport.Window.data();
        FImport = import::IncomeImportFlow(this, FTaxItemManager.Get());
        // The field stays out of the import unless the configuration allows it. Unlike in
        // InitPopMenus, a failing read ends the import here, through the catch below.
        if (!framework::GlobalVarsSysConfig()->GetCanSyylbxUse())
            FImport.LeftOutFields = {"SYYLBX"};
        // The window can stay open after this method has returned, so the callbacks capture the
        // view and none of the locals.
        FImport.OnSubmit = [this](framework::IItems* rows, int& result) {
            DoSaveSuccData(rtl::Query<IUlv_YKYJ_TaxItems>(rows).Get(), result);
        };
        FImport.OnExport = [this](framework::IItems* rows, framework::IColumnInfos*, int&) {
            ExportImportErrors(rtl::Query<IUlv_YKYJ_TaxItems>(rows).Get());
        };
        bool shown = false;
        {
            TBusy busy(this);
            shown = import::RunExcelImport(FImport, file);
        }
        // The result window covers the view until it is closed.
        if (auto* window = FImport.Window.data()) {
            // Out of the layout it takes no space from the grid and lies over the whole view;
            // resizeEvent keeps it at that size.
            if (layout()) layout()->removeWidget(window);
            window->setGeometry(rect());
            window->raise();
        }
        return shown;
    } catch (const std::exception& e) {
        LogError("DoImportExcel", e);
        return false;
    }
}

// Saves the rows the import window submits and reloads the view. When two rows share a key the
// later one wins, and result tells the window how it went.
void TFrm_YKYJView_ReportFill::DoSaveSuccData(IUlv_YKYJ_TaxItems* items, int32_t& result) {
    TTrace trace(std::string(ClassTag) + "DoSaveSuccData");
    // Set before anything can throw, so an exception is reported as a failure.
    result = -1;
    try {
        TBusy busy(this);
        svclib::IProgressView* progress = SharedProgress();
        progress->Show();
        progress->BeginSubRange(0, 50);
        rtl::Ref<IUlv_YKYJ_TaxItems> rows = FTaxItemManager->NewTaxItems();
        // Runs from the end so that the later of two equal rows is met first. With the keys A, B,
        // A, the last A is added, then B, and the first A is dropped; the list to save holds the
        // last A and B, in that order. No items gives -1 as the start, and the loop does not run.
        for (int32_t i = items ? items->GetCount() - 1 : -1; i >= 0; --i) {
            rtl::Ref<IUlv_YKYJ_TaxItem> row = items->GetTaxItem(i);
            if (row && rows->IndexOfRowKey(row->GetRowKey()) < 0) rows->AddTaxItem(row);
        }
        result = FTaxItemManager->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", progress);
        progress->EndSubRange();
        if (result == 0) {
            // The saved rows leave the submitted list, so they are not offered for saving a second
            // time. After a failure the list is left as it was.
            items->Clear();
            progress->BeginSubRange(50, 100);
            rtl::Ref<IUlv_YKYJ_TaxItems> errors = FTaxItemManager->NewTaxItems();
            LoadData(errors.Get(), progress);
            progress->EndSubRange();
            ShowTSLHZInfo();
        }
        progress->Hide();
        viewlib::ShowResultInfo(QStringLiteral("保存结果"), FTaxItemManager->GetLastError().Get(),
                                QStringLiteral("关闭"));
    } catch (const std::exception& e) {
        LogError("DoSaveSuccData", e);
    }
}

// Writes the rows the import refused to an Excel file. The suggested name joins the item, the
// month and the withholding agent; without agent data those parts stay empty.
void TFrm_YKYJView_ReportFill::ExportImportErrors(IUlv_YKYJ_TaxItems* items) {
    std::string agentName, agentCode;
    if (auto agent = framework::GlobalVarsKjywrInfo()) {
        agentName = agent->GetKJYWRMC();
        agentCode = agent->GetKJYWRBM();
    }
    std::string file = framework::GlobalVarsUIService()->SelectSaveFile(
        "导出Excel文件", "导出EXCEL文件（*.xls）|*.xls",
        FTaxItemManager->GetSDXMName() + "错误数据_" + SDYF + "_" + agentName + "(" + agentCode +
            ")");
    if (file.empty()) return;
    // Trimmed before the extension is looked at, so a blank at the end is not taken for part of
    // it.
    file = QString::fromStdString(file).trimmed().toStdString();
    // The dialog's default extension.
    if (QFileInfo(QString::fromStdString(file)).suffix().isEmpty()) file += ".xls";
    if (!reportfill::CanWriteFile(file)) return;
    // A file held open elsewhere could not be replaced, so the user is told by name before the
    // export starts.
    if (reportfill::FileInUse(file)) {
        Message(QString::fromStdString(reportfill::FileInUseText(file)));
        return;
    }
    rtl::Ref<framework::IExportInfo> info = FTaxItemManager->NewExportInfo();
    info->SetFileName(file);
    info->SetFileType(1);
    rtl::Ref<framework::IItems> rows = info->GetItems();
    for (int32_t i = 0; rows && items && i < items->GetCount(); ++i)
        rows->Add(rtl::Ref<rtl::IInterface>(items->GetTaxItem(i)));
    {
        TBusy busy(this);
        FTaxItemManager->ExportErrorObjects(info.Get(), SharedProgress());
    }
    viewlib::ShowResultInfo(QStringLiteral("导出结果"), FTaxItemManager->GetLastError().Get(),
                            QStringLiteral("关闭"));
}

// Makes zero-income wage rows for registered persons: the manager first picks the persons for the
// month, then builds rows for them. Finding no such person is not an error, but it returns false,
// since nothing was made.
bool TFrm_YKYJView_ReportFill::DoImportZeroIncome() {
    TTrace trace(std::string(ClassTag) + "DoImportZeroIncome");
    try {
        auto wage = rtl::Query<IUlv_YKYJ_TaxItemManagerGZXJ>(FTaxItemManager);
        if (!wage) return true;
        TBusy busy(this);
        svclib::IProgressView* progress = SharedProgress();
        progress->Show();
        progress->BeginSubRange(0, 40);
        QApplication::processEvents();
        rtl::Ref<payeecore::INsrItems> persons;
        const int32_t loaded =
            FTaxItemManager->LoadNsrByOption(persons, true, SDYF, 0, progress, nullptr);
        progress->EndSubRange();
        if (loaded == -1) {
            progress->Hide();
            viewlib::ShowResultInfo(QStringLiteral("生成结果"),
                                    FTaxItemManager->GetLastError().Get(), QStringLiteral("关闭"));
            return false;
        }
        if (!persons || persons->GetCount() == 0) {
            progress->Hide();
            Message(QStringLiteral("当月不存在没有工资信息的员工。"));
            return false;
        }
        progress->BeginSubRange(40, 95);
        std::string params;
        framework::GlobalVarsBaseFuncs()->SetParamValue(params, "SDXM", "0101");
        // The manager's own full list is handed in, so the result is shown by ShowGridData alone,
        // without another query.
        const int32_t made = wage->GenerateZeroSRObjects(
            persons.Get(), FTaxItemManager->GetAllTaxItems().Get(), progress, params);
        progress->EndSubRange();
        if (made == -1) {
            progress->Hide();
            viewlib::ShowResultInfo(QStringLiteral("生成结果"),
                                    FTaxItemManager->GetLastError().Get(), QStringLiteral("关闭"));
            return false;
        }
        ShowGridData(true, false);
        ShowTSLHZInfo();
        progress->Hide();
        Message(QString::fromStdString("系统已根据人员登记信息生成了[" + SDYF +
                                       "]月份的工资薪金数据，请检查！"));
        return true;
    } catch (const std::exception& e) {
        LogError("DoImportZeroIncome", e);
        return false;
    }
}

// Opens one of the two deduction windows with the code of the item, "0100" for wages and "0401"
// for labour. For another item it only writes a log line.
void TFrm_YKYJView_ReportFill::pc_ZDKCPopSelect(const viewlib::TPopRec& rec) {
    std::string code;
    if (IsWageManager())
        code = "0100";
    else if (IsLabourManager())
        code = "0401";
    else {
        framework::DebugLogError("该项目不能进行自动抵扣！");
        return;
    }
    try {
        if (rec.ItemName == QLatin1String("M_SYJKBX"))
            ReportFillHooks().ShowSYJKBX(code);
        else if (rec.ItemName == QLatin1String("M_SYYLBX"))
            ReportFillHooks().ShowSYYLBX(code);
    } catch (...) {
        // The window may have changed rows before it failed, so the view is reloaded here too, and
        // the exception then goes on to the caller.
        rtl::Ref<IUlv_YKYJ_TaxItems> errors = FTaxItemManager->NewTaxItems();
        LoadData(errors.Get(), SharedProgress());
        throw;
    }
    rtl::Ref<IUlv_YKYJ_TaxItems> errors = FTaxItemManager->NewTaxItems();
    LoadData(errors.Get(), SharedProgress());
    ShowTSLHZInfo();
}

// Pre-fills the special deductions of the wage rows for the ticked persons or for everybody. It
// needs loaded rows, as the persons are taken from them. The outside module runs first, and the
// wage manager fills the rows only when that succeeded.
void TFrm_YKYJView_ReportFill::btnZXFJKCYTClick() {
    TTrace trace(std::string(ClassTag) + "btnZXFJKCYTClick");
    auto wage = rtl::Query<IUlv_YKYJ_TaxItemManagerGZXJ>(FTaxItemManager);
    if (!wage) return;
    if (FGrid->DataList.empty()) {
        Message(QStringLiteral("请在所有人员的收入信息填写完成后，再使用该预填功能。"));
        return;
    }
    const auto selected = FGrid->GetMainList();
    // Proposes range 2, the ticked rows, when some are ticked, and range 1, everybody, when none
    // are.
    int range = selected.empty() ? 1 : 2, flag = 1;
    QString message;
    if (SelectPrefillRange(range, flag, message) != 1) {
        if (!message.isEmpty()) Message(message);
        return;
    }
    // The dialog may come back with range 2 though nothing is ticked, so this is checked again
    // after it.
    if (range == 2 && selected.empty()) {
        Message(QStringLiteral("请选择需要自动预填的人员。"));
        return;
    }
    rtl::Ref<payeecore::ITaxNsrManager> personManager = payeecore::TaxNsrManager();
    if (!personManager) return;
    rtl::Ref<payeecore::INsrItems> persons = personManager->NewNsrItems();
    auto addPerson = [&](IUlv_YKYJ_TaxItem* row) {
        // A row without a person has nothing to pre-fill and is left out.
        if (row && row->GetNsrItem()) persons->AddNsr(row->GetNsrItem());
    };
    if (range == 2) {
        for (framework::IBusinessObject* row : selected)
            addPerson(rtl::Query<IUlv_YKYJ_TaxItem>(row).Get());
    } else {
        rtl::Ref<IUlv_YKYJ_TaxItems> all = FTaxItemManager->GetAllTaxItems();
        for (int32_t i = 0; all && i < all->GetCount(); ++i) addPerson(all->GetTaxItem(i).Get());
    }
    TBusy busy(this);
    svclib::IProgressView* progress = SharedProgress();
    // The outside module's own pre-fill runs first; an absent module is a failure too.
    rtl::Ref<viewlib::IUlv_ZXFJKC_CategoryManager> outside = viewlib::Ulv_ZXFJKC_CategoryManager();
    // The text for a module that cannot be had. When the module is there but fails, its own
    // message takes this place.
    std::string error = "创建专项附加扣除综合管理接口失败！";
    if (!outside || outside->AutoPrefill(persons.Get(), progress) != 0) {
        if (outside) error = outside->GetLastError() ? outside->GetLastError()->GetErrorMsg() : "";
        progress->Hide();
        framework::GlobalVarsUIService()->ShowResultText(error, "重计人员的扣除金额结果", "关闭");
        return;
    }
    std::string params;
    // The range and the flag travel in one parameter string: ticked rows with flag 1 give FW the
    // value 2 and FG the value 1.
    framework::GlobalVarsBaseFuncs()->SetParamValue(params, "FW",
                                                    std::to_string(range == 2 ? 2 : 1));
    framework::GlobalVarsBaseFuncs()->SetParamValue(params, "FG", std::to_string(flag));
    wage->AutoFillZXFJKC(persons.Get(), params, progress);
    const std::string text = FTaxItemManager->GetLastError()->GetErrorMsg();
    if (!text.empty()) Message(QString::fromStdString(text));
    // The amounts were changed by the manager, so the rows are loaded again before the totals are
    // read.
    rtl::Ref<IUlv_YKYJ_TaxItems> errors = FTaxItemManager->NewTaxItems();
    LoadData(errors.Get(), progress);
    ShowTSLHZInfo();
    progress->Hide();
    framework::DebugWriteLog("TFrm_YKYJView_ReportFill 自动预填 结束");
}

// Sets one column to a value, through an operator, on many rows at once. The dialog chooses the
// column, the operator, the value and the scope; with no rows in the grid it is not opened.
void TFrm_YKYJView_ReportFill::DoBatchModify() {
    if (!FTaxItemManager || FGrid->DataList.empty()) return;
    TEditColResult result;
    if (!ShowEditCol(*FGrid, QString::fromStdString(FTaxItemManager->GetSDXMName()), result,
                     IsWageManager()))
        return;
    rtl::Ref<IUlv_YKYJ_TaxItems> rows = FTaxItemManager->NewTaxItems();
    auto add = [&](framework::IBusinessObject* row) {
        if (auto item = rtl::Query<IUlv_YKYJ_TaxItem>(row)) rows->AddTaxItem(item);
    };
    // Scope 0 takes the ticked rows, 1 the current page, and another value the full loaded list,
    // including rows on pages the user does not see.
    if (result.Scope == 0) {
        for (framework::IBusinessObject* row : FGrid->GetMainList()) add(row);
    } else {
        rtl::Ref<IUlv_YKYJ_TaxItems> source = result.Scope == 1 ? FTaxItemManager->GetPageTaxItems()
                                                                : FTaxItemManager->GetAllTaxItems();
        for (int32_t i = 0; source && i < source->GetCount(); ++i)
            rows->AddTaxItem(source->GetTaxItem(i));
    }
    FTaxItemManager->ModifyEntireColumn(rows.Get(), reportfill::OperatorText(result.Operator),
                                        result.Column.toStdString(), result.Value.toStdString(),
                                        SharedProgress());
    viewlib::ShowResultInfo(QString::fromStdString(FTaxItemManager->GetSDXMName()),
                            FTaxItemManager->GetLastError().Get(), QStringLiteral("关闭"));
    // Stays on the current page, so the user sees the change where it was made.
    ShowGridData(false, false);
    ShowTSLHZInfo();
    ScrollGridLeft();
    ResetHorzScroll();
}

// Lets the user arrange the columns. The dialog starts from a new copy of the manager's columns,
// cut down to those that are enabled and either visible or exported; a declared month's copies are
// made read-only first.
void TFrm_YKYJView_ReportFill::DoColumnSet() {
    if (!FTaxItemManager) return;
    ColumnInfos->Clear();
    auto copy = rtl::Ref<framework::IColumnInfos>(rtl::MakeRef<framework::TColumnInfos>());
    copy->Assign(FTaxItemManager->GetColumnInfos().Get());
    for (int32_t i = 0; i < copy->GetCount(); ++i) {
        rtl::Ref<framework::IColumnInfo> info = copy->GetItem(i);
        if (info && info->GetEnable() && (info->GetVisible() || info->GetIsExport())) {
            if (IsDeclared) info->SetEditable(false);
            ColumnInfos->Add(info);
        }
    }
    Tfrm_ColumnSet dialog(this);
    if (!dialog.Execute(ColumnInfos.Get(), windowTitle().toStdString(), false, ColumnInfos.Get()))
        return;
    // True keeps columns the user has just switched off in the grid as invisible ones, where the
    // start-up build would leave out those that are not exported either.
    RebuildGridColumns(true);
    FGrid->Refresh();
}

// --- grid

QWidget* TFrm_YKYJView_ReportFill::CreateCellEditor(framework::IBusinessObject* row, int column,
                                                    QWidget* parent) {
    // No editor means the cell cannot be edited, which holds for a declared month whatever the
    // columns say.
    if (!FTaxItemManager || IsDeclared) return nullptr;
    // The editor gets the view's own callbacks, so a row saved from a cell refreshes the grid and
    // the totals the same way as one saved in the dialog.
    auto* link = new TPropertyEditLink_TaxBase(
        FTaxItemManager.Get(), *FGrid, parent, [this] { GridDblClick(); },
        [this](int kind) { AfterRowSaved(kind); });
    link->PrepareEdit(row, column);
    return link;
}

void TFrm_YKYJView_ReportFill::GridDblClick() {
    // Without a selected row a double-click is simply ignored; DoModify would answer it with a
    // prompt.
    if (FGrid->GetMainList().empty()) return;
    // An open cell edit is saved first; when it is refused nothing more happens.
    if (!FGrid->Frame().EndEditing()) return;
    DoModify();
}

// Steps for the editor opened by DoModify. It moves the focus in the grid itself, so the list
// follows the editor, and returns the row that has the focus afterwards.
rtl::Ref<IUlv_YKYJ_TaxItem> TFrm_YKYJView_ReportFill::MoveToRow(int direction, bool& noNext,
                                                                bool& noPrev) {
    viewlib::TVSTIteator it(*FGrid->Frame().Main());
    if (direction == 1) {
        // The end is found by trying: noNext turns true when the step could not be made. On the
        // last row, direction 1 gives noNext true and noPrev false.
        noNext = !it.Next();
        noPrev = false;
    } else {
        noPrev = !it.Prior();
        noNext = false;
    }
    BookmarkText = FGrid->GetBookmark();
    return rtl::Query<IUlv_YKYJ_TaxItem>(FGrid->GetFocusedData());
}

void TFrm_YKYJView_ReportFill::AfterRowSaved(int kind) {
    // After an update the row is already in the page, so a repaint and new totals are enough. An
    // insert changes the page and its record count, so the page is read again. Both ways also tell
    // the main view, the first through ShowTSLHZInfo.
    if (kind == 1) {
        FGrid->Refresh();
        ShowTSLHZInfo();
    } else {
        ShowGridData(false, false);
        PostRefreshMain(MainViewHandle);
    }
}

// --- hooks

TReportFillHooks& ReportFillHooks() {
    // Made at first use with the defaults below. The caller gets a reference, so single functions
    // can be replaced and DoImport, DoExport and pc_ZDKCPopSelect then use the new ones.
    static rtl::TPluginOwned<TReportFillHooks> hooks;
    return hooks.Get([] {
        TReportFillHooks h;
        h.PromtImp = [](std::string& month, IUlv_YKYJ_TaxItemManager* manager) {
            auto wage = rtl::Query<IUlv_YKYJ_TaxItemManagerGZXJ>(manager);
            int32_t choice = import::icNone;
            // A closed prompt, or a manager that is not the wage one, gives 0, which DoImport
            // takes as nothing to do.
            if (!wage || !import::ShowPromtImp(month, choice, wage.Get())) return 0;
            return static_cast<int>(choice);
        };
        // The UI service does not tell the filter chosen: a ".txt" name counts as the text filter.
        h.SelectExportFile = [](const std::string& caption, const std::string& filter,
                                const std::string& name, int& filterIndex) {
            std::string file =
                framework::GlobalVarsUIService()->SelectSaveFile(caption, filter, name);
            filterIndex = reportfill::HasExtension(file, ".txt") ? 2 : 1;
            return file;
        };
        h.ShowSYJKBX = [](const std::string& code) { ShowSYJKBX(code); };
        h.ShowSYYLBX = [](const std::string& code) { ShowSYYLBX(code); };
        return h;
    });
}

// --- entry

int32_t ShowReportFillExt(int32_t hostValue, const std::string& params) {
    framework::DebugEnter("ShowReportFillExt");
    // The answer to the host is a window handle or -1. Exceptions are caught and logged here, so
    // none reaches the host.
    int32_t handle = -1;
    try {
        const std::string sdxm = ParamValue(params, PARAM_SDXM);
        // Owned by nobody: the host closes it, and it frees itself then.
        auto* form = new TFrm_YKYJView_ReportFill(nullptr);
        (void)hostValue;
        // Before the handle goes out: once the host shows the window, FormShow and the start-up
        // load expect the manager to be chosen.
        form->SelectManager(sdxm);
        // The window that PostRefreshMain notifies when rows or totals change.
        form->MainViewHandle = ParamHandle(params, PARAM_FYKYJMainForm);
        handle = WindowHandleOf(form);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowReportFillExt]") + e.what());
        handle = -1;
    }
    framework::DebugLeave("ShowReportFillExt");
    return handle;
}

}  // namespace withholdview
