/*
 * Runs the tax calculation for the current declaration month and shows the results in one grid
 * with a tab per income item. Construction ends in FormCreate; the first show runs FormShow, which
 * sets up the tabs and starts DoInitFormData to download, calculate and summarize before the first
 * tab is opened. Rows then pass from LoadedRows through the search filter to FilteredRows, and one
 * page of them through PageRows to the grid. ActiveItem, the code of the open tab, steers columns,
 * loading and recalculation. FBusy keeps clicks from starting a second operation while one is
 * running.
 */
#include "withholdview/calctax/f_FrmYKYJCalcTax.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QPointer>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <set>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridModel.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"
#include "withholdcore/api/f_YKYJPreviousTaxIntf.h"
#include "withholdview/calctax/f_FrmYKYJCalcItemMX.h"
#include "withholdview/calctax/f_YKYJCalcTaxEnv.h"
#include "withholdview/f_FrmYKYJSelect.h"
#include "withholdview/f_YKYJAccessors.h"
#include "withholdview/f_YKYJValueObjects.h"
#include "withholdview/f_YKYJViewCenter.h"

namespace withholdview {

using namespace withholdcore;
using namespace calctax;

namespace {

// A QPointer turns null when its widget is destroyed, so CalcTaxInstance answers nullptr after the
// view is gone instead of a stale pointer.
constinit rtl::TPluginOwned<QPointer<Tfrm_YKYJCalcTax>> GCalcTax;
constexpr const char* Caption = "税款计算";
constexpr int UnitInfoHeight = 40;

QString QStr(const std::string& s) { return QString::fromStdString(s); }

void LogCalcTaxError(const char* op, const std::exception& e) {
    framework::DebugLogError(std::string("[Tfrm_YKYJCalcTax.") + op + "]" + e.what());
}

// A missing manager counts as zero declared persons, so callers need no null check of their own.
int32_t DeclaredCount(const rtl::Ref<IUlv_YKYJ_TaxItemManager>& m) {
    return m ? m->GetSummarySBRS() : 0;
}

rtl::Ref<svclib::IProgressView> Progress() {
    return framework::GlobalVarsUIService()->GetProgressView();
}

// Throws instead of answering null, so callers can use the result directly but have to call it
// inside a try block.
rtl::Ref<IYKYJTaxCalcManager> Calc() {
    rtl::Ref<IYKYJTaxCalcManager> calc = GetYKYJTaxCalcManager();
    if (!calc) throw rtl::Exception("创建预扣预缴累计不平均计税管理接口失败！");
    return calc;
}

// Without a name the label keeps no object name, as suits the fixed prefix and suffix texts.
QLabel* AddLabel(QBoxLayout* row, QWidget* parent, const char* text, const char* name = "") {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (*name) l->setObjectName(name);
    row->addWidget(l);
    return l;
}

// "prefix" value "suffix" in a row; the value label is answered.
QLabel* AddFigure(QBoxLayout* row, QWidget* parent, const char* name, const char* prefix,
                  const char* suffix) {
    AddLabel(row, parent, prefix);
    QLabel* value = AddLabel(row, parent, "0", name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddLabel(row, parent, suffix);
    row->addSpacing(16);
    return value;
}

QPushButton* AddButton(QBoxLayout* row, QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    b->setMinimumHeight(28);
    row->addWidget(b);
    return b;
}

QLineEdit* AddEdit(QBoxLayout* row, QWidget* parent, const char* name, const char* label) {
    AddLabel(row, parent, label);
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(40);
    e->setFixedWidth(160);
    row->addWidget(e);
    row->addSpacing(12);
    return e;
}

// The calculation rows' cells: amounts with two decimals and the rate as a percentage; every
// other cell as the rows' value object gives it.
class TCalcTaxCells : public TTaxCalcItemValueObject {
public:
    // Property names of the amount columns of the open tab. DoInitVSTColumns refills the set
    // whenever the columns are rebuilt.
    std::set<std::string> Amounts;
    // Formats on the way to the grid and leaves the row itself alone. Text that cannot be parsed
    // as an amount is passed on unchanged. SL is formatted as a rate even if it is also listed in
    // Amounts.
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override {
        QVariant value = TTaxCalcItemValueObject::GetValue(row, prop);
        const bool rate = prop == "SL";
        if (!rate && !Amounts.count(std::string(prop))) return value;
        const auto amount = rtl::Currency::TryParse(value.toString().toStdString());
        if (!amount) return value;
        return rate ? Rate(*amount) : Amount(*amount);
    }
};

}  // namespace

Tfrm_YKYJCalcTax* CalcTaxInstance() { return GCalcTax.Get().data(); }

int32_t ShowCalcTaxInfo(int32_t hostValue, QWidget* hostPanel) {
    return ShowStepView(GCalcTax.Get(), "ShowCalcTaxInfo", hostValue, hostPanel);
}

// Builds the whole widget tree and connects the signals before FormCreate runs, because that
// writes to lbl_NY and places the grid in pnlClient.
Tfrm_YKYJCalcTax::Tfrm_YKYJCalcTax(QWidget* owner) : Tfrm_CustomedViewer(owner) {
    setObjectName("frm_YKYJCalcTax");
    setWindowTitle(QString::fromUtf8(Caption));
    PaintWhite(*this);
    // Kept as a function so the month is read when DoInitFormData needs it and not frozen at
    // construction.
    GlobalSDYF = [] { return framework::GlobalVarsSystemBusinessInfo()->GetSDYF(); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnl_Operater = new QWidget(this);
    pnl_Operater->setObjectName("pnl_Operater");
    auto* op = new QVBoxLayout(pnl_Operater);
    op->setContentsMargins(0, 4, 0, 4);
    pnlUintInfo = new QWidget(pnl_Operater);
    pnlUintInfo->setObjectName("pnlUintInfo");
    pnlUintInfo->setFixedHeight(UnitInfoHeight);
    auto* info = new QHBoxLayout(pnlUintInfo);
    info->setContentsMargins(0, 0, 0, 0);
    lbl_NY = AddLabel(info, pnlUintInfo, "", "lbl_NY");
    QFont bold = lbl_NY->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    lbl_NY->setFont(bold);
    lblBBInfo = AddLabel(info, pnlUintInfo, Caption, "lblBBInfo");
    lblBBInfo->setFont(bold);
    info->addSpacing(24);
    lblRS = AddFigure(info, pnlUintInfo, "lblRS", "申报总人数：", " 人");
    lblSRZE = AddFigure(info, pnlUintInfo, "lblSRZE", "收入总额：", " 元");
    lblYNSE = AddFigure(info, pnlUintInfo, "lblYNSE", "应纳税额：", " 元");
    lblYBTSE = AddFigure(info, pnlUintInfo, "lblYBTSE", "应补退税额：", " 元");
    info->addStretch(1);
    op->addWidget(pnlUintInfo);
    auto* actions = new QHBoxLayout();
    btnReCalc = AddButton(actions, pnl_Operater, "btnReCalc", "重新计算");
    btnExport = AddButton(actions, pnl_Operater, "btnExport", "导出");
    actions->addStretch(1);
    btnFind = AddButton(actions, pnl_Operater, "btnFind", "展开查询条件");
    btnFind->setCheckable(true);
    op->addLayout(actions);
    pnlSearchPanel = new QWidget(pnl_Operater);
    pnlSearchPanel->setObjectName("pnlSearchPanel");
    pnlSearchPanel->setFixedHeight(110);
    auto* search = new QHBoxLayout(pnlSearchPanel);
    edtEdtGH = AddEdit(search, pnlSearchPanel, "edtEdtGH", "工号");
    edtEdtXM = AddEdit(search, pnlSearchPanel, "edtEdtXM", "姓名");
    edtEdtZZHM = AddEdit(search, pnlSearchPanel, "edtEdtZZHM", "证照号码");
    btnSearch = AddButton(search, pnlSearchPanel, "btnSearch", "查询");
    btnClear = AddButton(search, pnlSearchPanel, "btnClear", "重置");
    search->addStretch(1);
    // Starts folded; LayoutOperater counts the height of this panel only while it is unfolded.
    pnlSearchPanel->hide();
    op->addWidget(pnlSearchPanel);
    column->addWidget(pnl_Operater);

    pnlClientPanel = new QWidget(this);
    pnlClientPanel->setObjectName("pnlClientPanel");
    auto* client = new QVBoxLayout(pnlClientPanel);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    pnlSDXM = new QWidget(pnlClientPanel);
    pnlSDXM->setObjectName("pnlSDXM");
    pnlSDXM->setFixedHeight(40);
    auto* sdxm = new QHBoxLayout(pnlSDXM);
    sdxm->setContentsMargins(0, 0, 0, 0);
    pnlPageBtn = new QWidget(pnlSDXM);
    pnlPageBtn->setObjectName("pnlPageBtn");
    pnlPageBtn->setFixedHeight(36);
    // The tab buttons are made without a layout, because DoInitPageBtn places the visible ones by
    // hand using the width set here. Sharing the parent pnlPageBtn is what makes autoExclusive
    // work among them.
    for (int i = 0; i < TabCount; ++i) {
        auto* tab = new QPushButton(QString::fromUtf8(CalcTabs()[i].Caption), pnlPageBtn);
        tab->setObjectName(CalcTabs()[i].Button);
        tab->setCheckable(true);
        tab->setAutoExclusive(true);
        tab->resize(tab->sizeHint().width() + 16, 34);
        Tabs[i] = tab;
        // The index is captured by value; by reference it would be gone when the click arrives.
        connect(tab, &QPushButton::clicked, this, [this, i] { TabClick(i); });
    }
    sdxm->addWidget(pnlPageBtn);
    sdxm->addStretch(1);
    lblSDXMRS = AddFigure(sdxm, pnlSDXM, "lblSDXMRS", "纳税总人数：", " 人");
    lblSDXMSRE = AddFigure(sdxm, pnlSDXM, "lblSDXMSRE", "收入总额：", " 元");
    lblSDXMYKJSE = AddFigure(sdxm, pnlSDXM, "lblSDXMYKJSE", "应补退税额：", " 元");
    client->addWidget(pnlSDXM);
    pnlClient = new QWidget(pnlClientPanel);
    pnlClient->setObjectName("pnlClient");
    client->addWidget(pnlClient, 1);
    pnlPageArea = new QWidget(pnlClientPanel);
    pnlPageArea->setObjectName("pnlPageArea");
    pnlPageArea->setFixedHeight(36);
    auto* page = new QHBoxLayout(pnlPageArea);
    page->setContentsMargins(0, 0, 0, 0);
    page->addStretch(1);
    btnPagePre = AddButton(page, pnlPageArea, "btnPagePre", "上一页");
    lblPageRecCount = AddLabel(page, pnlPageArea, "共0条记录", "lblPageRecCount");
    btnPageNext = AddButton(page, pnlPageArea, "btnPageNext", "下一页");
    lblPageInfo = AddLabel(page, pnlPageArea, "0/0", "lblPageInfo");
    AddLabel(page, pnlPageArea, "  每页显示条数");
    edtPageNum = new QLineEdit(pnlPageArea);
    edtPageNum->setObjectName("edtPageNum");
    // Only restricts typing to whole numbers; edtPageNumExit decides whether the size is accepted.
    edtPageNum->setValidator(new QIntValidator(0, 99999, edtPageNum));
    edtPageNum->setFixedWidth(60);
    page->addWidget(edtPageNum);
    client->addWidget(pnlPageArea);
    column->addWidget(pnlClientPanel, 1);

    connect(btnReCalc, &QPushButton::clicked, this, &Tfrm_YKYJCalcTax::btnReCalcClick);
    connect(btnExport, &QPushButton::clicked, this, &Tfrm_YKYJCalcTax::btnExportClick);
    connect(btnFind, &QPushButton::clicked, this, &Tfrm_YKYJCalcTax::btnFindClick);
    connect(btnSearch, &QPushButton::clicked, this, &Tfrm_YKYJCalcTax::btnSearchClick);
    connect(btnClear, &QPushButton::clicked, this, &Tfrm_YKYJCalcTax::btnClearClick);
    connect(btnPagePre, &QPushButton::clicked, this, &Tfrm_YKYJCalcTax::btnPagePreClick);
    connect(btnPageNext, &QPushButton::clicked, this, &Tfrm_YKYJCalcTax::btnPageNextClick);
    connect(edtPageNum, &QLineEdit::editingFinished, this, &Tfrm_YKYJCalcTax::edtPageNumExit);
    FormCreate();
}

Tfrm_YKYJCalcTax::~Tfrm_YKYJCalcTax() {
    // The grid's frame is a child of pnlClient; the viewer goes first.
    Grid.reset();
}

// Reads the declaration, makes the three row collections and sets up the grid. An error is logged
// and ends the setup at that point, so Grid may stay null; the methods that draw or recalculate
// test for it.
void Tfrm_YKYJCalcTax::FormCreate() {
    framework::TDebugScope trace("Tfrm_YKYJCalcTax.FormCreate");
    try {
        auto declare = DeclareManager();
        SDYF = declare->GetSDYF();
        declare->GetCurDeclareInfo(DeclareInfo);
        lbl_NY->setText(QStr(framework::GlobalVarsBaseFuncs()->FormatMonth(SDYF, "yyyy年mm月")));
        auto calc = Calc();
        // Three separate collections, so that a new search or page turn can rebuild the later ones
        // without changing the loaded rows.
        calc->NewCalcItems(LoadedRows);
        calc->NewCalcItems(FilteredRows);
        calc->NewCalcItems(PageRows);
        Grid = std::make_unique<viewlib::TVSTGridViewer>(pnlClient);
        viewlib::InitVst(Grid.get(), true, true);
        // DoInitVSTColumns casts the grid's value object back to TCalcTaxCells without a check, so
        // no other type may be set here.
        Grid->SetValueObject(std::make_shared<TCalcTaxCells>());
        Grid->SetSortable(true);
        // Header sorting compares the cell texts together with the property name, so
        // CompareCalcCells can treat columns differently.
        Grid->Events.OnCompare = [](const QVariant& a, const QVariant& b, const QString& prop) {
            return CompareCalcCells(a.toString(), b.toString(), prop);
        };
        Grid->Events.OnDblClick = [this](framework::IBusinessObject*, int) { VSTDblClickEvent(); };
        ColumnInfos = rtl::MakeRef<framework::TColumnInfos>();
    } catch (const std::exception& e) {
        LogCalcTaxError("FormCreate", e);
    }
    LayoutOperater();
}

// Sets the header height from its parts: 40 + 50 = 90 pixels with the search panel folded and 110
// + 40 + 50 = 200 with it open. isVisibleTo is used because isVisible would be false as long as
// the window itself is not shown.
void Tfrm_YKYJCalcTax::LayoutOperater() {
    pnl_Operater->setFixedHeight(
        (pnlSearchPanel->isVisibleTo(pnl_Operater) ? pnlSearchPanel->height() : 0) +
        pnlUintInfo->height() + 50);
}

// The start work runs on the first show only; returning to this step later does not calculate
// again. The flag is set beforehand, so a show event arriving during FormShow does not start it
// twice.
void Tfrm_YKYJCalcTax::showEvent(QShowEvent* e) {
    Tfrm_CustomedViewer::showEvent(e);
    if (FShown) return;
    FShown = true;
    FormShow();
}

// Decides on read-only mode, restores the page size and sets up the tabs, then starts the
// calculation. The tabs have to be ready by then, since the end of DoInitFormData picks the first
// visible one.
void Tfrm_YKYJCalcTax::FormShow() {
    framework::TDebugScope trace("Tfrm_YKYJCalcTax.FormShow");
    try {
        // Status 2 means the month is already declared, as the message says. Without declaration
        // info the view stays editable.
        ReadOnly = DeclareInfo && DeclareInfo->GetSBBZ() == 2;
        if (ReadOnly) ShowInfo("当前所得月份已申报，数据仅允许查看，请注意！");
        btnReCalc->setEnabled(!ReadOnly);
        auto wages = ItemManagersInTabOrder()[0];
        rtl::Ref<framework::IPageInfo> page = wages ? wages->GetPageInfo() : nullptr;
        // 1000 rows per page apply when the first tab's manager or its page info is missing.
        FStoredPageSize = page ? page->GetPageSize() : 1000;
        edtPageNum->setText(QString::number(FStoredPageSize));
        DoInitPageBtn();
        ShowTSLHZInfo();
    } catch (const std::exception& e) {
        LogCalcTaxError("FormShow", e);
    }
    // Stands outside the try block, so calculation and loading start even if the setup above
    // failed.
    DoInitFormData();
}

// Shows the tabs chosen by VisibleTabs from the number of declared persons per item, and packs
// them from the left without gaps for hidden ones. Two visible tabs 80 and 100 pixels wide are
// placed at 2 and 84, and the panel becomes 186 wide.
void Tfrm_YKYJCalcTax::DoInitPageBtn() {
    framework::TDebugScope trace("Tfrm_YKYJCalcTax.DoInitPageBtn");
    try {
        const auto managers = ItemManagersInTabOrder();
        std::array<int32_t, TabCount> counts{};
        for (int i = 0; i < TabCount; ++i) counts[i] = DeclaredCount(managers[i]);
        const auto visible = VisibleTabs(counts);
        int x = 2;
        for (int i = 0; i < TabCount; ++i) {
            Tabs[i]->setVisible(visible[i]);
            if (!visible[i]) continue;
            Tabs[i]->move(x, 1);
            x += Tabs[i]->width() + 2;
        }
        pnlPageBtn->setFixedWidth(x);
    } catch (const std::exception& e) {
        LogCalcTaxError("DoInitPageBtn", e);
    }
}

// Rereads the DeclareInfo object obtained in FormCreate; it is not fetched again. The callers run
// this after summarizing, so that the labels show the new totals.
void Tfrm_YKYJCalcTax::ShowTSLHZInfo() {
    if (!DeclareInfo) return;
    lblRS->setText(QString::number(DeclareInfo->GetSBRS()));
    lblSRZE->setText(Amount(DeclareInfo->GetSRE()));
    lblYNSE->setText(Amount(DeclareInfo->GetYNSE()));
    lblYBTSE->setText(Amount(DeclareInfo->GetYBTSE()));
}

// Prepares and calculates the whole month in a fixed order: download of earlier months if needed,
// Init, CalcTax, Summarize. Each step works on what the one before left, so a failing step shows
// its error and ends the calculation. An already declared month skips all of it and only loads the
// rows.
void Tfrm_YKYJCalcTax::DoInitFormData() {
    framework::TDebugScope trace("Tfrm_YKYJCalcTax.DoInitFormData");
    {
        // The busy mark has to end with this block, because SelectFirstTab below goes through
        // TabClick, which does nothing while FBusy is set.
        TBusyScope busy(FBusy);
        if (!busy.Taken()) return;
        try {
            const QString title = QString::fromUtf8(Caption);
            // The lambda lets any step return early and still reach SelectFirstTab, so the rows
            // are loaded even after a cancelled or failed calculation.
            [&] {
                if (ReadOnly) return;
                auto calc = Calc();
                auto progress = Progress();
                rtl::Ref<IYKYJPreviousTaxManager> previous =
                    framework::AccessService<IYKYJPreviousTaxManager,
                                             framework::TAccessorKind::Guarded>(
                        "创建预扣预缴往月累计数据下载管理接口失败！",
                        "[Tfrm_YKYJCalcTax.DoInitFormData]");
                const std::string global = GlobalSDYF ? GlobalSDYF() : SDYF;
                // Takes the month from digits five and six: "202403" gives 3. A shorter text gives
                // 0; non-numeric digits make stoi throw, which the catch below logs.
                const int month = global.size() >= 6 ? std::stoi(global.substr(4, 2)) : 0;
                if (previous && NeedsDownload(DeclaredCount(ItemManagersInTabOrder()[0]),
                                              previous->HasCurrentDataDownloaded(), month)) {
                    // A failed certificate check ends the calculation before any token is
                    // requested or data downloaded.
                    if (!TaxServerChecks().CaVerify()) return;
                    std::string message;
                    if (!TaxServerChecks().CheckToken(progress.Get(), message)) {
                        // No message: the operator cancelled the declaration password.
                        if (!message.empty()) ShowInfo(message);
                        return;
                    }
                    rtl::Ref<IYKYJPreviousTaxItems> rows;
                    // A failed download shows its error but does not end the run; the calculation
                    // goes on with the data at hand.
                    if (previous->Download("", rows, progress.Get()) != 0)
                        ShowManagerResult(title, previous->GetErrorInfo().Get());
                }
                if (!calc->Init(progress.Get())) {
                    ShowManagerResult(title, calc->GetErrorInfo().Get());
                    return;
                }
                // CalcTax reports success as 0, whereas Init and Summarize answer true, hence the
                // different tests.
                if (calc->CalcTax(progress.Get()) != 0) {
                    ShowManagerResult(title, calc->GetErrorInfo().Get());
                    return;
                }
                if (!calc->Summarize(progress.Get())) {
                    ShowManagerResult(title, calc->GetErrorInfo().Get());
                    return;
                }
                // Reached only when all three steps succeeded, so the main view is not refreshed
                // for an incomplete calculation.
                NotifyMainView();
                ShowTSLHZInfo();
            }();
        } catch (const std::exception& e) {
            LogCalcTaxError("DoInitFormData", e);
        }
    }
    SelectFirstTab();
}

// Asks for visibility relative to the tab panel, which is right even while the window is hidden.
// If no tab is visible, nothing is loaded.
void Tfrm_YKYJCalcTax::SelectFirstTab() {
    std::array<bool, TabCount> visible{};
    for (int i = 0; i < TabCount; ++i) visible[i] = Tabs[i]->isVisibleTo(pnlPageBtn);
    const int first = FirstTab(visible);
    if (first >= 0) TabClick(first);
}

// Opens a tab, on a click or from SelectFirstTab. ActiveItem is set first because the column and
// loading steps all read it, and the column infos have to be loaded before the grid columns are
// built from them.
void Tfrm_YKYJCalcTax::TabClick(int tab) {
    if (tab < 0 || tab >= TabCount || FBusy) return;
    const std::string name = std::string("Tfrm_YKYJCalcTax.") + CalcTabs()[tab].Button + "Click";
    framework::TDebugScope trace(name);
    try {
        ActiveItem = CalcTabs()[tab].Code;
        // Needed for calls from code; after a real click the button is checked already.
        Tabs[tab]->setChecked(true);
        DoInitColumns();
        DoInitVSTColumns();
        LoadData();
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + name + "]" + e.what());
    }
}

// Loads the column description of the open tab. On each failure ColumnInfos stays empty, so the
// grid gets no columns rather than those of the previous tab.
void Tfrm_YKYJCalcTax::DoInitColumns() {
    ColumnInfos->Clear();
    const int tab = TabOfCode(ActiveItem);
    if (tab < 0) return;
    // Path and file name are joined as they are; no separator is added here.
    const std::string file =
        framework::GlobalVarsSubAppInfo()->GetColumnInfoPath() + CalcTabs()[tab].ColumnFile;
    if (!std::filesystem::is_regular_file(file)) {
        ShowInfo("列信息配置不存在，请检查系统环境是否完整。");
        return;
    }
    if (!ColumnInfos->Init(file)) {
        // Drops whatever a failed Init may have read before it stopped.
        ColumnInfos->Clear();
        ShowInfo("列信息配置初始化出错。");
    }
}

// Turns the column infos into grid columns with look, sorting and footer. Columns of the previous
// tab are removed first, and BuildColumns comes last, once every column has its settings.
void Tfrm_YKYJCalcTax::DoInitVSTColumns() {
    if (!Grid) return;
    Grid->Columns.Clear();
    auto& cells = static_cast<TCalcTaxCells&>(Grid->ValueObject());
    // Otherwise properties of the previous tab would still be formatted as amounts.
    cells.Amounts.clear();
    for (int32_t i = 0; i < ColumnInfos->GetCount(); ++i) {
        rtl::Ref<framework::IColumnInfo> info = ColumnInfos->GetItem(i);
        if (!info) continue;
        viewlib::TVSTColumn* c = Grid->Columns.Add();
        const std::string prop = info->GetPropName();
        c->SetTag(QStr(info->GetTag()));
        c->SetVisible(info->GetVisible());
        c->SetCaption(QStr(info->GetCaption()));
        c->SetPropName(QStr(prop));
        c->SetFixed(info->GetFix());
        c->SetWidth(info->GetWidth());
        c->SetReadOnly(true);
        const TColumnLook look = ColumnLookOf(info->GetColumnType(), prop);
        // Data type 1 marks an amount; registering the property makes TCalcTaxCells format its
        // cells.
        if (look.Set && look.DataType == 1) cells.Amounts.insert(prop);
        if (look.Set) {
            c->SetAlignment(look.Alignment);
            c->SetCompareType(look.CompareType);
            c->SetDataType(look.DataType);
        }
        const TFooterRule footer = FooterRuleOf(prop, info->GetColumnType(), info->GetTag());
        viewlib::TVSTFooterColumn* f = c->GetFooterColumn();
        f->SetSummaryType(footer.Summary);
        f->SetDisplayFormat(footer.Format);
        // A negative alignment means that the rule has none, so the footer keeps its own.
        if (footer.Alignment >= 0) f->SetAlignment(footer.Alignment);
    }
    Grid->BuildColumns();
}

// Reads the rows of the active item anew, then updates the summary line and applies the search. If
// the calculation manager refuses, its error is shown and neither follows, so the grid's data list
// stays as it was.
void Tfrm_YKYJCalcTax::LoadData() {
    framework::TDebugScope trace("Tfrm_YKYJCalcTax.LoadData");
    // Declared outside the try block so that Finish is reached after an exception too.
    rtl::Ref<svclib::IProgressView> progress;
    try {
        auto calc = Calc();
        progress = Progress();
        if (progress) {
            progress->Start("正在加载数据。。。", 100, "");
            progress->RunTo(0, 100);
        }
        rtl::Ref<IYKYJCalcItems> scratch;
        const int32_t result = calc->LoadData(ActiveItem, LoadedRows, scratch, nullptr);
        if (progress) progress->StopRun();
        if (result != 0) {
            ShowManagerResult(QString::fromUtf8(Caption), calc->GetErrorInfo().Get());
        } else {
            if (progress) progress->RunTo(90, 100);
            ShowItemSummary();
            DoFilter();
            if (progress) progress->StopRun();
        }
    } catch (const std::exception& e) {
        LogCalcTaxError("LoadData", e);
    }
    if (progress) progress->Finish();
}

// Combines two sources: person count and income come from the stored summary record of the item,
// while the tax balance is added up from the loaded rows. Without a record the first two show
// zero. Since LoadedRows is used, the search fields do not change these figures.
void Tfrm_YKYJCalcTax::ShowItemSummary() {
    rtl::Ref<IUlv_YKYJ_SBCBManager> summaries =
        framework::AccessService<IUlv_YKYJ_SBCBManager, framework::TAccessorKind::Guarded>(
            "创建申报从表管理接口失败！", "[Tfrm_YKYJCalcTax.ShowItemSummary]");
    rtl::Ref<IUlv_YKYJ_SBCBItem> record;
    if (summaries && summaries->GetSBCBItem(record, SDYF, SummaryCodeOf(ActiveItem)) == 0 &&
        record) {
        lblSDXMRS->setText(QString::number(record->GetSBRS()));
        lblSDXMSRE->setText(Amount(record->GetSRE()));
    } else {
        lblSDXMRS->setText(QStringLiteral("0"));
        lblSDXMSRE->setText(Amount({}));
    }
    // Refunds count as negative amounts: rows of 100.00 and -30.00 give 70.00.
    rtl::Currency sum;
    for (int32_t i = 0; LoadedRows && i < LoadedRows->GetCount(); ++i)
        if (auto row = LoadedRows->GetCalcItem(i)) sum += row->GetYBTSE();
    lblSDXMYKJSE->setText(Amount(sum));
}

// Rebuilds FilteredRows from LoadedRows with the three search texts and returns to the first page.
// Rows without a person are still tested, with an empty GH.
void Tfrm_YKYJCalcTax::DoFilter() {
    framework::TDebugScope trace("Tfrm_YKYJCalcTax.DoFilter");
    try {
        FilteredRows->Clear();
        const std::string gh = edtEdtGH->text().toStdString();
        const std::string xm = edtEdtXM->text().toStdString();
        const std::string zzhm = edtEdtZZHM->text().toStdString();
        for (int32_t i = 0; LoadedRows && i < LoadedRows->GetCount(); ++i) {
            rtl::Ref<IYKYJCalcItem> row = LoadedRows->GetCalcItem(i);
            if (!row) continue;
            rtl::Ref<payeecore::INsrItem> person = row->GetNsrItem();
            const std::string personGH = person ? person->GetGH() : std::string();
            if (RowMatches(personGH, row->GetXM(), row->GetZZHM(), gh, xm, zzhm))
                FilteredRows->AddCalcItem(row);
        }
    } catch (const std::exception& e) {
        LogCalcTaxError("DoFilter", e);
    }
    // Outside the try block, so the grid is redrawn with the rows gathered so far even after an
    // error.
    ShowGridData(true);
}

// Follows the text in the edit, not FStoredPageSize, so paging uses what the user sees there.
int Tfrm_YKYJCalcTax::PageSize() const { return PageSizeOf(edtPageNum->text()); }

// Copies one page of FilteredRows into PageRows and updates the labels and buttons. With First
// 1000 and Rows 500 the rows with index 1000 to 1499 are taken.
void Tfrm_YKYJCalcTax::RefrashPageInfo(bool reset) {
    try {
        if (reset) CurrentPage = 1;
        const TPaging p =
            PagingOf(FilteredRows ? FilteredRows->GetCount() : 0, PageSize(), CurrentPage);
        // The page PagingOf settles on is taken back, because CurrentPage may no longer fit after
        // a new page size or a page step.
        CurrentPage = p.Page;
        PageRows->Clear();
        for (int32_t i = p.First; i < p.First + p.Rows; ++i)
            PageRows->AddCalcItem(FilteredRows->GetCalcItem(i));
        lblPageInfo->setText(p.Info);
        lblPageRecCount->setText(p.RecCount);
        btnPageNext->setEnabled(p.Next);
        btnPagePre->setEnabled(p.Prev);
    } catch (const std::exception& e) {
        LogCalcTaxError("RefrashPageInfo", e);
    }
}

// PageRows has to be renewed before DataList is filled from it. The update bracket holds back
// drawing while the list is being exchanged.
void Tfrm_YKYJCalcTax::ShowGridData(bool reset) {
    if (!Grid) return;
    Grid->BeginUpdate();
    RefrashPageInfo(reset);
    Grid->DataList.clear();
    for (int32_t i = 0; i < PageRows->GetCount(); ++i)
        Grid->DataList.push_back(rtl::Query<framework::IBusinessObject>(PageRows->GetCalcItem(i)));
    Grid->EndUpdate();
    Grid->RefreshData();
}

void Tfrm_YKYJCalcTax::btnPagePreClick() {
    if (FBusy || CurrentPage <= 1) return;
    --CurrentPage;
    ShowGridData(false);
}

// Just counts up; the upper limit rests on the disabled button and on the page number that
// RefrashPageInfo takes back.
void Tfrm_YKYJCalcTax::btnPageNextClick() {
    if (FBusy) return;
    ++CurrentPage;
    ShowGridData(false);
}

// Recalculates the ticked rows, then summarizes and reloads. The grid holds a single page, so
// ticks can only concern rows of that page. Nothing happens in read-only mode or without a tick.
void Tfrm_YKYJCalcTax::btnReCalcClick() {
    framework::TDebugScope trace("Tfrm_YKYJCalcTax.btnReCalcClick");
    if (!Grid || ReadOnly || Grid->DataList.empty()) return;
    const std::vector<framework::IBusinessObject*> ticked = Grid->GetCheckedList();
    if (ticked.empty()) return;
    {
        TBusyScope busy(FBusy);
        if (!busy.Taken()) return;
        try {
            auto calc = Calc();
            auto progress = Progress();
            rtl::Ref<IYKYJCalcItems> rows;
            calc->NewCalcItems(rows);
            // Ticked objects that are not calculation records are left out.
            for (framework::IBusinessObject* row : ticked)
                if (auto item = rtl::Query<IYKYJCalcItem>(row)) rows->AddCalcItem(item);
            const QString title = QString::fromUtf8(Caption);
            if (calc->CalcTax(rows.Get(), ActiveItem, progress.Get()) != 0)
                ShowManagerResult(title, calc->GetErrorInfo().Get());
            // Runs even if CalcTax reported an error, so each of the two calls can show its own
            // message.
            if (!calc->Summarize(progress.Get()))
                ShowManagerResult(title, calc->GetErrorInfo().Get());
        } catch (const std::exception& e) {
            LogCalcTaxError("btnReCalcClick", e);
        }
    }
    // Done after failures too, so the grid shows what the manager holds now. Loading filters again
    // and goes back to page one.
    LoadData();
    NotifyMainView();
    ShowTSLHZInfo();
}

// Answers the filtered rows in the order the user sees, for the export. With First 2 and Rows 2
// among five rows, rows 0 and 1 are added, then the two rows of the grid in its sorted order, then
// row 4.
rtl::Ref<IYKYJCalcItems> Tfrm_YKYJCalcTax::ShownOrder() {
    rtl::Ref<IYKYJCalcItems> order;
    Calc()->NewCalcItems(order);
    // Falls back to the unsorted filter result if no new list could be made.
    if (!order || !FilteredRows) return FilteredRows;
    // The filtered rows page by page; the page shown as the grid orders it (a header sort).
    const TPaging p = PagingOf(FilteredRows->GetCount(), PageSize(), CurrentPage);
    for (int32_t i = 0; i < FilteredRows->GetCount(); ++i) {
        if (i == p.First) {
            for (int r = 0; r < Grid->Model().rowCount(); ++r)
                if (auto row = rtl::Query<IYKYJCalcItem>(Grid->Model().RowAt(r)))
                    order->AddCalcItem(row);
        }
        // These rows were already added from the grid model; adding them here would export them
        // twice.
        if (i >= p.First && i < p.First + p.Rows) continue;
        order->AddCalcItem(FilteredRows->GetCalcItem(i));
    }
    return order;
}

// Exports every filtered row, not just the page shown, to a chosen .xlsx file. Cancelling the
// dialog or choosing an unusable target ends it without a message.
void Tfrm_YKYJCalcTax::btnExportClick() {
    framework::TDebugScope trace("Tfrm_YKYJCalcTax.btnExportClick");
    if (FBusy) return;
    try {
        auto ui = framework::GlobalVarsUIService();
        // The workbook service writes .xlsx only: the dialog offers that and the name says it.
        const std::string chosen = ui->SelectSaveFile(
            "导出收入信息", "导出EXCEL文件（*.xlsx）|*.xlsx", SDYF + "_" + "综合所得申报");
        if (rtl::Trim(chosen).empty()) return;
        const std::string file = ExportFileName(chosen);
        // The workbook goes only where it can be written.
        namespace fs = std::filesystem;
        const fs::path path(file);
        // A bare file name has no parent path, so the current folder is tested instead.
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        std::error_code ec;
        // Refuses a folder that does not exist and a target name already taken by something other
        // than a regular file, such as a directory.
        if (!fs::is_directory(folder, ec) || (fs::exists(path, ec) && !fs::is_regular_file(path)))
            return;
        TBusyScope busy(FBusy);
        auto calc = Calc();
        if (calc->ExportItems(rtl::Query<rtl::IInterface>(ShownOrder()).Get(), file,
                              Progress().Get(), "")) {
            ShowInfo("导出成功!");
        } else {
            ShowManagerResult(QStringLiteral("导出结果"), calc->GetErrorInfo().Get());
        }
    } catch (const std::exception& e) {
        LogCalcTaxError("btnExportClick", e);
    }
}

void Tfrm_YKYJCalcTax::btnFindClick() {
    // The new state comes from the panel, because the checkable button has already switched itself
    // by the time this runs. Setting its check mark afterwards keeps both in step.
    const bool show = !pnlSearchPanel->isVisibleTo(pnl_Operater);
    pnlSearchPanel->setVisible(show);
    btnFind->setChecked(show);
    btnFind->setText(show ? QStringLiteral("收折查询条件") : QStringLiteral("展开查询条件"));
    LayoutOperater();
}

void Tfrm_YKYJCalcTax::btnSearchClick() {
    if (FBusy) return;
    // A search loads the rows again instead of filtering the ones in memory, so it also picks up
    // changed data.
    LoadData();
}

// Empties the search fields only; the grid keeps its rows until the next search or load.
void Tfrm_YKYJCalcTax::btnClearClick() {
    edtEdtGH->clear();
    edtEdtXM->clear();
    edtEdtZZHM->clear();
}

// Runs whenever editing ends, so an unchanged size returns at once. A rejected text is replaced by
// the last stored size. An accepted one is written to the user's configuration, and the page is
// redrawn without going back to the first.
void Tfrm_YKYJCalcTax::edtPageNumExit() {
    const QString text = edtPageNum->text().trimmed();
    if (text == QString::number(FStoredPageSize)) return;
    if (!PageSizeAccepted(text)) {
        edtPageNum->setText(QString::number(FStoredPageSize));
        return;
    }
    try {
        framework::GlobalVarsSubAppInfo()->WriteUserConfig("SysConfig", "PageSize",
                                                           text.toStdString());
        // Updated only after writing succeeded; if that throws, the next end of editing tries to
        // store the size again.
        FStoredPageSize = text.toInt();
    } catch (const std::exception& e) {
        LogCalcTaxError("edtPageNumExit", e);
    }
    ShowGridData(false);
}

// Opens the detail dialog that belongs to the active tab for the focused row. With no focused
// record the exception is logged and no dialog appears.
void Tfrm_YKYJCalcTax::VSTDblClickEvent() {
    framework::TDebugScope trace("Tfrm_YKYJCalcTax.VSTDblClickEvent");
    try {
        if (FBusy || !Grid) return;
        rtl::Ref<IYKYJCalcItem> item = rtl::Query<IYKYJCalcItem>(Grid->GetFocusedData());
        if (!item) throw rtl::Exception("表格数据的关联对象为NIL！");
        const int tab = TabOfCode(ActiveItem);
        if (tab >= 0) ShowCalcItemDetail(CalcTabs()[tab].Detail, item.Get());
    } catch (const std::exception& e) {
        LogCalcTaxError("VSTDblClickEvent", e);
    }
}

void Tfrm_YKYJCalcTax::NotifyMainView() { PostRefreshMain(MainViewHandle); }

}  // namespace withholdview
