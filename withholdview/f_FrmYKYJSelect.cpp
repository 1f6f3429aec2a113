/*
 * Lists the income items and the schedules with their counts, amounts and states, and opens a
 * row's view when its name or action cell is clicked. The shared base builds the head and grid;
 * each derived chooser fills Rows in InitNodeItems and turns a row into view parameters in
 * RowParams. Showing a chooser loads Rows and then draws them, and a click uses the grid index to
 * look up the same Rows, so grid and Rows must stay in step. ShowInPanel keeps at most one chooser
 * of each kind, held in a global pointer through which the main view refreshes it.
 */
#include "withholdview/f_FrmYKYJSelect.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/config/f_SysConfigIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "viewlib/controls/ViewHelpers.h"
#include "withholdview/calctax/f_YKYJCalcTaxEnv.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_JMXXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYJKBXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"
#include "withholdview/f_YKYJScheduleMgrs.h"
#include "withholdview/f_YKYJViewCenter.h"
#include "withholdview/f_YKYJViewCodes.h"

namespace withholdview {

using namespace withholdcore;

QString GetFillStateText(int state) {
    switch (state) {
        case 1: return QStringLiteral("未填写");
        case 2: return QStringLiteral("已填写");
        case 3: return QStringLiteral("待完善");
        case 4: return QStringLiteral("无需填写");
        default: return QStringLiteral("全部");
    }
}

// The column numbers are shared with ChooserCellColor, CellClicked and the captions given by both
// constructors, so a column can only be moved in all of them together. Column 4 is the action link
// and reads the same in each row.
QString ChooserCellText(const TShowItem& item, int column) {
    switch (column) {
        case 0: return item.Name;
        case 1: return QString::number(item.Count);
        case 2: return QString::fromStdString(item.Amount.ToString(2));
        case 3: return item.State;
        case 4: return QStringLiteral("填写");
        default: return {};
    }
}

// States are compared through GetFillStateText, so a change of wording there carries over to the
// colours. "待完善" is red in the schedule chooser only, and "无需填写" keeps the default colour in both.
QColor ChooserCellColor(TChooserKind kind, const TShowItem& item, int column) {
    static const QColor link(0x42, 0x85, 0xF4), red(0xFC, 0x55, 0x41), green(0x31, 0xC3, 0x7C);
    if (column == 0 || column == 4) return link;
    if (column != 3) return {};
    if (item.State == GetFillStateText(1)) return red;
    if (item.State == GetFillStateText(2)) return green;
    if (kind == TChooserKind::FuB && item.State == GetFillStateText(3)) return red;
    return {};
}

// States 2 and 4 count as done. So 4 and 4 give "无需填写", 2 and 4 give "已填写", and 1 and 4 give
// "待完善". The test for two 4s must come first, because the next test would accept them as well.
QString ReductionRowState(int reductionState, int exemptionState) {
    auto done = [](int s) { return s == 2 || s == 4; };
    if (reductionState == 4 && exemptionState == 4) return GetFillStateText(4);
    if (done(reductionState) && done(exemptionState)) return GetFillStateText(2);
    return GetFillStateText(3);
}

// An empty list needs no filling whatever its fill state. With five entries, state 2 gives "已填写"
// and any other state "待完善".
QString InsuranceRowState(int listCount, int fillState) {
    if (listCount == 0) return GetFillStateText(4);
    return GetFillStateText(fillState == 2 ? 2 : 3);
}

Tfrm_SelectBase::Tfrm_SelectBase(QWidget* owner, TChooserKind kind, const char* title,
                                 const std::vector<const char*>& columns)
    : Tfrm_CustomedViewer(owner), FKind(kind) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* pnlHead = new QWidget(this);
    pnlHead->setObjectName("pnlHead");
    pnlHead->setFixedHeight(48);
    auto* head = new QHBoxLayout(pnlHead);
    head->setContentsMargins(0, 8, 0, 8);
    lblBBInfo = new QLabel(QString::fromUtf8(title), pnlHead);
    lblBBInfo->setObjectName("lblBBInfo");
    QFont big = lblBBInfo->font();
    big.setPixelSize(16);
    big.setBold(true);
    lblBBInfo->setFont(big);
    lbl_NY = new QLabel(pnlHead);
    lbl_NY->setObjectName("lbl_NY");
    head->addWidget(lblBBInfo);
    head->addSpacing(12);
    head->addWidget(lbl_NY);
    head->addStretch(1);
    column->addWidget(pnlHead);
    auto* pnlGrid = new QWidget(this);
    pnlGrid->setObjectName("pnlGrid");
    auto* gridBox = new QVBoxLayout(pnlGrid);
    gridBox->setContentsMargins(0, 0, 0, 0);
    VSTMain = new QTreeWidget(pnlGrid);
    VSTMain->setObjectName("VSTMain");
    VSTMain->setRootIsDecorated(false);
    VSTMain->setColumnCount(static_cast<int>(columns.size()));
    QStringList captions;
    for (const char* c : columns) captions << QString::fromUtf8(c);
    VSTMain->setHeaderLabels(captions);
    viewlib::SetVSTStyle(*VSTMain);
    VSTMain->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Qt emits itemEntered only while mouse tracking is on; without it the cursor would not change
    // over the link cells.
    VSTMain->setMouseTracking(true);
    gridBox->addWidget(VSTMain);
    column->addWidget(pnlGrid, 1);
    // The index of a top-level item is also the index in Rows, because RefreshUI adds one item per
    // row in the same order. Sorting the grid would break this.
    connect(VSTMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int col) {
        CellClicked(VSTMain->indexOfTopLevelItem(item), col);
    });
    // The hand cursor marks the same columns, 0 and 4, that CellClicked opens.
    connect(VSTMain, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem*, int col) {
        VSTMain->viewport()->setCursor(col == 0 || col == 4 ? Qt::PointingHandCursor
                                                            : Qt::ArrowCursor);
    });
    // A month that cannot be read leaves the label blank and the form usable. LogName works this
    // early because it depends on FKind, which is already set, and not on a virtual call into the
    // derived class.
    try {
        lbl_NY->setText(QString::fromStdString(
            framework::GlobalVarsBaseFuncs()->FormatMonth(IncomeMonth(), "yyyy年MM月")));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + LogName() + ".FormCreate]" + e.what());
    }
}

// Throws when a manager is missing and does not return an empty month, so call it inside a try
// block, as the constructor and the schedule chooser do.
std::string Tfrm_SelectBase::IncomeMonth() const {
    rtl::Ref<IUlv_YKYJ_CategoryManager> category = withholdcore::Ulv_YKYJ_CategoryManager();
    if (!category) throw rtl::Exception("创建所得项目管理接口失败！");
    rtl::Ref<IYKYJDeclareManager> declare;
    category->GetDeclareManager(declare);
    if (!declare) throw rtl::Exception("创建申报管理接口失败！");
    return declare->GetSDYF();
}

// Reloads on each show event, so the rows follow changes made while the chooser was hidden. The
// load cannot move into the base constructor, where the derived InitNodeItems is not yet callable.
void Tfrm_SelectBase::showEvent(QShowEvent* e) {
    Tfrm_CustomedViewer::showEvent(e);
    InitNodeItems();
    RefreshUI();
}

// Draws only what Rows holds. The grid is cleared first, or a second call would add the rows
// again.
void Tfrm_SelectBase::RefreshUI() {
    try {
        VSTMain->clear();
        for (const TShowItem& row : Rows) {
            // Giving the tree as parent appends the item and hands over ownership; clear() deletes
            // it later.
            auto* item = new QTreeWidgetItem(VSTMain);
            for (int c = 0; c < VSTMain->columnCount(); ++c) {
                item->setText(c, ChooserCellText(row, c));
                // An invalid colour means that the cell keeps the grid's own text colour.
                if (const QColor color = ChooserCellColor(FKind, row, c); color.isValid())
                    item->setForeground(c, color);
                item->setTextAlignment(c, c == 2 ? Qt::AlignRight | Qt::AlignVCenter
                                                 : Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + LogName() + ".RefreshUI]" + e.what());
    }
}

// Relies on the nesting chooser, work panel, main view: the handle is that of the widget two
// levels up. Without such a widget, or with a negative handle, the parameter is "0".
std::string Tfrm_SelectBase::MainFormParam() const {
    QWidget* panel = parentWidget();
    QWidget* main = panel ? panel->parentWidget() : nullptr;
    const int32_t h = main ? WindowHandleOf(main) : 0;
    return std::to_string(h < 0 ? 0 : h);
}

// The row may be -1 when the item is not a top-level one, hence the lower bound. Columns 1 to 3
// open nothing.
void Tfrm_SelectBase::CellClicked(int row, int column) {
    if (row < 0 || row >= static_cast<int>(Rows.size())) return;
    if (column == 0 || column == 4)
        OpenYKYJView(HostValue, parentWidget(), RowParams(Rows[static_cast<size_t>(row)]));
    VSTMain->viewport()->update();
}

// --- income-item chooser

namespace {
// A QPointer turns null when its form is destroyed, for instance together with the panel that owns
// it, so the instance functions never hand out a deleted form.
constinit rtl::TPluginOwned<QPointer<Tfrm_SelectSDXM>> GSelectSDXM;
constinit rtl::TPluginOwned<QPointer<Tfrm_SelectFuB>> GSelectFuB;

// Keeps a view over the whole client area of its panel, on top of any view opened there before.
class TAlignClient : public QObject {
public:
    // The filter is a child of the view and goes away with it, and Qt then drops it from the
    // panel. The geometry is set at once because the panel may not be resized again.
    TAlignClient(QWidget* view, QWidget* panel) : QObject(view), FView(view) {
        panel->installEventFilter(this);
        FView->setGeometry(panel->contentsRect());
    }
    // Returns false so that the panel still handles its own resize. The parent test leaves the
    // view alone once it has been moved to another panel.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize && watched == FView->parentWidget())
            FView->setGeometry(FView->parentWidget()->contentsRect());
        return false;
    }

private:
    QWidget* FView;
};

// Replaces the open chooser of this kind by a new one and returns its window handle, or -1 if an
// exception was caught.
template <class F>
int32_t ShowInPanel(QPointer<F>& instance, const char* name, int32_t hostValue,
                    QWidget* hostPanel) {
    framework::DebugEnter(name);
    int32_t result = -1;
    try {
        // Deleting null does nothing. The pointer clears itself here, so if the new form's
        // constructor throws, no form is registered.
        delete instance.data();
        auto* form = new F(hostPanel);
        instance = form;
        form->HostValue = hostValue;
        // Qt hides a widget when it is given a parent through setParent, so show() has to follow.
        // AlignClient comes after this line because its filter compares the resized panel with the
        // view's parent.
        form->setParent(hostPanel, Qt::Widget);
        AlignClient(form, hostPanel);
        form->show();
        form->raise();
        result = WindowHandleOf(form);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowSelectReport]") + e.what());
    }
    framework::DebugLeave(name);
    return result;
}

struct TItemRow {
    const char* Code;
    const char* ViewCode;
};
}  // namespace

void AlignClient(QWidget* view, QWidget* panel) { new TAlignClient(view, panel); }

Tfrm_SelectSDXM* SelectSDXMInstance() { return GSelectSDXM.Get().data(); }
Tfrm_SelectFuB* SelectFuBInstance() { return GSelectFuB.Get().data(); }

int32_t ShowSelectSDXM(int32_t hostValue, QWidget* hostPanel) {
    return ShowInPanel(GSelectSDXM.Get(), "ShowSelectReport", hostValue, hostPanel);
}
int32_t ShowSelectFuB(int32_t hostValue, QWidget* hostPanel) {
    return ShowInPanel(GSelectFuB.Get(), "ShowSelectReport", hostValue, hostPanel);
}

Tfrm_SelectSDXM::Tfrm_SelectSDXM(QWidget* owner)
    : Tfrm_SelectBase(owner, TChooserKind::SDXM, "综合所得预扣预缴表",
                      {"所得项目名称", "填写人数", "收入额合计", "状态", "操作"}) {
    setObjectName("frm_SelectSDXM");
}

Tfrm_SelectSDXM::~Tfrm_SelectSDXM() = default;

// Rows is emptied before anything can fail. An exception in the last loop leaves the rows added so
// far; an earlier one leaves the list empty.
void Tfrm_SelectSDXM::InitNodeItems() {
    framework::DebugEnter("Tfrm_SelectSDXM.InitNodeItems");
    Rows.clear();
    try {
        // The raw pointers are borrowed from m, which has to outlive their use. Their positions
        // follow the tab order, which is not the order of the rows below.
        const auto m = calctax::ItemManagersInTabOrder();
        IUlv_YKYJ_TaxItemManager *gz = m[0].Get(), *lw = m[1].Get(), *gc = m[2].Get(),
                                 *tx = m[3].Get(), *qnj = m[4].Get(), *nj = m[5].Get();
        IUlv_YKYJ_TaxItemManager* inits[] = {gz, lw, gc, tx, qnj, nj};
        for (IUlv_YKYJ_TaxItemManager* m : inits) {
            if (!m) throw rtl::Exception("创建所得项目管理接口失败！");
            // The managers are all initialised before a summary is read. The first that returns a
            // non-zero code has its own message shown, and the list stays empty.
            if (m->Init() != 0) {
                framework::GlobalVarsUIService()->ShowMessage(m->GetLastError()->GetErrorMsg(),
                                                              "", svclib::mkInfo);
                // The early return skips the leave entry at the end, so it is written here to keep
                // the log paired.
                framework::DebugLeave("Tfrm_SelectSDXM.InitNodeItems");
                return;
            }
        }
        // The codes as the dictionary gives them: after its rule set is loaded royalties and
        // franchise fees are "0500" and "0600", the codes the report fill knows them by.
        auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
        if (!dict) throw rtl::Exception("创建所得项目字典接口失败！");
        // The order here is the order on screen: the two items at tab positions 4 and 5 come
        // second and third.
        const struct {
            std::string Code;
            IUlv_YKYJ_TaxItemManager* Manager;
            const char* ViewCode;
        } rows[] = {{dict->GetZCGZXJCode(), gz, "06-02-01-00"},
                    {dict->GetQNYCXJJCode(), qnj, "06-02-01-01"},
                    {dict->GetQYNJCode(), nj, "06-02-01-02"},
                    {dict->GetYBLWBCCode(), lw, "06-02-02-00"},
                    {dict->GetGCCode(), gc, "06-02-03-00"},
                    {dict->GetTXQSYFCode(), tx, "06-02-04-00"}};
        for (const auto& r : rows) {
            TShowItem item;
            item.Code = QString::fromStdString(r.Code);
            // The first row takes its name from its manager, the others look theirs up in the
            // dictionary by code.
            item.Name = QString::fromStdString(r.Manager == gz ? gz->GetSDXMName()
                                                                    : dict->GetNameByCode(r.Code));
            item.Count = r.Manager->GetSummarySBRS();
            item.Amount = r.Manager->GetSummarySRE();
            // Only the count decides: 0 gives "未填写", while 3 gives "已填写" even if the amount is
            // zero.
            item.State = GetFillStateText(item.Count == 0 ? 1 : 2);
            item.ViewCode = QString::fromUtf8(r.ViewCode);
            Rows.push_back(item);
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_SelectSDXM.InitNodeItems]") + e.what());
    }
    framework::DebugLeave("Tfrm_SelectSDXM.InitNodeItems");
}

// Each income item opens the same view, CODE_REPORT_FILL. The item code and the row's ViewCode
// tell that view which item is meant.
std::string Tfrm_SelectSDXM::RowParams(const TShowItem& item) const {
    std::string params;
    SetParamValue(params, PARAM_SDXM, item.Code.toStdString());
    SetParamValue(params, PARAM_Code, CODE_REPORT_FILL);
    SetParamValue(params, PARAM_NbFuncCode, item.ViewCode.toStdString());
    SetParamValue(params, PARAM_FYKYJMainForm, MainFormParam());
    return params;
}

// --- schedule chooser

Tfrm_SelectFuB::Tfrm_SelectFuB(QWidget* owner)
    : Tfrm_SelectBase(owner, TChooserKind::FuB, "其他附表",
                      {"附表名称", "填写人数", "金额合计", "填写状态", "操作"}) {
    setObjectName("frm_SelectFuB");
    lbl1 = new QLabel(
        QStringLiteral("1、综合所得申报表中填写了“减免税额“的需填写减免事项附表。"), this);
    lbl1->setObjectName("lbl1");
    lbl_txsm = new QLabel(this);
    lbl_txsm->setObjectName("lbl_txsm");
    // Stays false if the setting cannot be read, so the hint then speaks of health insurance only.
    // The setting changes just this text; InitNodeItems lists the pension row regardless.
    bool pension = false;
    try {
        pension = framework::GlobalVarsSysConfig()->GetCanSyylbxUse();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_SelectFuB.FormCreate]") + e.what());
    }
    lbl_txsm->setText(
        pension ? QStringLiteral("2、在本期其他扣除中填写了“商业健康保险”和“税延养老保险”的需分别"
                                 "填写商业健康保险附表和税延养老保险附表。")
                : QStringLiteral("2、在本期其他扣除中填写了“商业健康保险”的需填写商业健康保险附表。"));
    // The labels join the layout made by the base constructor, which puts them below the grid.
    for (QLabel* l : {lbl1, lbl_txsm}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0x99, 0x99, 0x99));
        l->setPalette(p);
        layout()->addWidget(l);
    }
}

Tfrm_SelectFuB::~Tfrm_SelectFuB() = default;

// Either all managers initialise and three rows follow in a fixed order, or the failure text is
// shown and the list stays empty.
void Tfrm_SelectFuB::InitNodeItems() {
    framework::DebugEnter("Tfrm_SelectFuB.InitNodeItems");
    Rows.clear();
    try {
        TScheduleManagers m;
        const std::string sdyf = IncomeMonth();
        std::string failure;
        // Carry-forward is decided by CarryForwardForCurrentMonth() here, whereas the main view
        // passes false so that its refresh does not write into the month.
        if (!m.Init(sdyf, CarryForwardForCurrentMonth(), failure)) {
            framework::GlobalVarsUIService()->ShowMessage(failure, "", svclib::mkInfo);
        } else {
            auto js = m.Reduction->GetJSSummarys();
            auto ms = m.Reduction->GetMSSummarys();
            auto health = m.Health->GetSYJKBXSummarys();
            auto pension = m.Pension->GetSYYLBXSummarys();
            // One row stands for two lists: 2 filled entries in one and 3 in the other show as 5,
            // and the amounts are added likewise. With fill states 2 and 1 the row reads "待完善".
            Rows.push_back({QString::fromUtf8("06-03-01-00"), QStringLiteral("减免事项附表"),
                            js->GetFilledCount() + ms->GetFilledCount(),
                            js->GetDetailTotal() + ms->GetDetailTotal(),
                            ReductionRowState(js->GetFillState(), ms->GetFillState()), {}});
            Rows.push_back({QString::fromUtf8("06-03-02-00"), QStringLiteral("商业健康保险附表"),
                            health->GetFilledCount(), health->GetDetailTotal(),
                            InsuranceRowState(health->GetCount(), health->GetFillState()), {}});
            Rows.push_back({QString::fromUtf8("06-03-03-00"), QStringLiteral("税延养老保险附表"),
                            pension->GetFilledCount(), pension->GetDetailTotal(),
                            InsuranceRowState(pension->GetCount(), pension->GetFillState()), {}});
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_SelectFuB.InitNodeItems]") + e.what());
    }
    framework::DebugLeave("Tfrm_SelectFuB.InitNodeItems");
}

// Unlike the income items, a schedule row's Code is itself the view code, so its ViewCode stays
// empty.
std::string Tfrm_SelectFuB::RowParams(const TShowItem& item) const {
    std::string params;
    SetParamValue(params, PARAM_Code, item.Code.toStdString());
    SetParamValue(params, PARAM_FYKYJMainForm, MainFormParam());
    return params;
}

}  // namespace withholdview
