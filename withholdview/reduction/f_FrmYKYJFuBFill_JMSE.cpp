/*
 * Shows the tax relief of one month as two lists, reductions (JS) and exemptions (MS), of which
 * one is visible at a time. The constructor builds the widgets and prepares Ctrl, which supplies
 * the data, the edit right and the current tab. Each show event resets the month, the menu and the
 * state filter, then starts a short timer whose handler loads the data and fills totals and grids.
 * Searches, edits and imports go through Ctrl and then redraw both grids. Grid rows and Ctrl's
 * items are matched by position alone, so their order must stay the same.
 */
#include "withholdview/reduction/f_FrmYKYJFuBFill_JMSE.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/f_Debug.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/controls/ViewHelpers.h"
#include "withholdview/UlvTabControl.h"
#include "withholdview/f_YKYJViewCenter.h"
#include "withholdview/f_YKYJViewCodes.h"
#include "withholdview/reduction/f_FrmYKYJJMSEEdit.h"

namespace withholdview {

using namespace withholdcore;

namespace {

// Zero-based, so this is the eighth column, "操作" in NewGrid. The delegate draws the button there
// and eventFilter looks for clicks there; a column inserted before it must move this number too.
constexpr int OperationColumn = 7;
const QColor PendingColor(0xFC, 0xEC, 0xCB);
const QColor TextColor(0x33, 0x33, 0x33);

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The "填写" picture: a rounded blue button with its caption.
void DrawFill(QPainter& p, const QRect& r) {
    // The painter is shared with the cells drawn afterwards, so pen, brush, font and render hint
    // have to be put back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x43, 0x82, 0xC4));
    p.drawRoundedRect(r, 3, 3);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("填写"));
    p.restore();
}

// Paints in three layers: the row colour, the normal cell, then the button, which must come last
// or the cell would cover it. Selected rows skip the first layer and keep the selection colours.
class TFillDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant back = index.data(Qt::BackgroundRole);
        if (back.isValid() && !(option.state & QStyle::State_Selected))
            p->fillRect(option.rect, back.value<QBrush>());
        QStyledItemDelegate::paint(p, option, index);
        if (index.column() == OperationColumn)
            DrawFill(*p, Tfrm_YKYJFuBFill_JMSE::FillRect(option.rect));
    }
};

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setMinimumSize(76, 30);
    return button;
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* NewEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(40);
    edit->setFixedWidth(140);
    return edit;
}

// Builds either grid with the same eight columns; captions, widths and the cells written by
// FillGrid must keep one order. The two variable widths add up to 359 in both calls (165 + 194 and
// 150 + 209), so the columns after them start at the same place in both grids.
QTreeWidget* NewGrid(QWidget* parent, const char* name, const char* amountCaption, int idWidth,
                     int itemWidth) {
    auto* grid = new QTreeWidget(parent);
    grid->setObjectName(name);
    grid->setRootIsDecorated(false);
    const char* captions[] = {"工号",     "姓名",        "证照类型", "证照号码",
                              "所得项目", amountCaption, "填写状态", "操作"};
    QStringList headers;
    for (const char* c : captions) headers << QString::fromUtf8(c);
    grid->setColumnCount(headers.size());
    grid->setHeaderLabels(headers);
    grid->setItemDelegate(new TFillDelegate(grid));
    viewlib::SetVSTStyle(*grid);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int widths[] = {80, 100, 120, idWidth, itemWidth, 120, 80, 100};
    for (int i = 0; i < 8; ++i) grid->setColumnWidth(i, widths[i]);
    grid->header()->setStretchLastSection(true);
    // Without tracking, move events arrive only while a button is held, and eventFilter could not
    // change the cursor on hovering.
    grid->setMouseTracking(true);
    return grid;
}

}  // namespace

// Painting and hit testing both use this rectangle, so the picture and the clickable area cannot
// drift apart. It is 40 by 20, 4 pixels from the left edge and centred vertically: in a cell with
// top 60 and height 30 it starts at 65.
QRect Tfrm_YKYJFuBFill_JMSE::FillRect(const QRect& cell) {
    return QRect(cell.left() + 4, cell.top() + (cell.height() - 20) / 2, 40, 20);
}

Tfrm_YKYJFuBFill_JMSE::Tfrm_YKYJFuBFill_JMSE(QWidget* owner) : Tfrm_CustomedViewer(owner) {
    setObjectName("Tfrm_YKYJFuBFill_JMSE");
    // Closing the view, also through btnBack, deletes it, so nothing may use the object after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);

    auto* head = new QHBoxLayout();
    lbl_NY = NewLabel(this, "lbl_NY", "");
    lblBBInfo = NewLabel(this, "lblBBInfo", "个人所得税减免事项报告表");
    QFont big = lblBBInfo->font();
    big.setPixelSize(16);
    big.setBold(true);
    lblBBInfo->setFont(big);
    lblRC = NewLabel(this, "lblRC", "0");
    lblJSJE = NewLabel(this, "lblJSJE", "0.00");
    lblMSSR = NewLabel(this, "lblMSSR", "0.00");
    head->addWidget(lbl_NY);
    head->addSpacing(12);
    head->addWidget(lblBBInfo);
    head->addStretch(1);
    const std::pair<const char*, std::pair<QLabel*, const char*>> totals[] = {
        {"减免人数：", {lblRC, " 人"}},
        {"减免税额：", {lblJSJE, " 元"}},
        {"免税收入：", {lblMSSR, " 元"}}};
    for (const auto& t : totals) {
        head->addWidget(new QLabel(QString::fromUtf8(t.first), this));
        head->addWidget(t.second.first);
        head->addWidget(new QLabel(QString::fromUtf8(t.second.second), this));
        head->addSpacing(12);
    }
    column->addLayout(head);

    auto* tools = new QHBoxLayout();
    btnBack = NewButton(this, "btnBack", "返回");
    pcImport = new viewlib::TPopControl(this);
    pcImport->setObjectName("pcImport");
    pcImport->Text = pcImport->DefaultText = QStringLiteral("导入");
    pcImport->setMinimumSize(76, 30);
    btnEdit = NewButton(this, "btnEdit", "修改");
    btnExport = NewButton(this, "btnExport", "导出");
    btnFind = NewButton(this, "btnFind", "展开查询条件");
    btnFind->setCheckable(true);
    btnFind->setMinimumWidth(110);
    tools->addWidget(btnBack);
    tools->addWidget(pcImport);
    tools->addWidget(btnEdit);
    tools->addWidget(btnExport);
    tools->addStretch(1);
    tools->addWidget(btnFind);
    column->addLayout(tools);

    pnlSearchPanel = new QWidget(this);
    pnlSearchPanel->setObjectName("pnlSearchPanel");
    auto* search = new QHBoxLayout(pnlSearchPanel);
    search->setContentsMargins(0, 4, 0, 4);
    edtGH = NewEdit(pnlSearchPanel, "edtGH");
    edtXM = NewEdit(pnlSearchPanel, "edtXM");
    edtZZHM = NewEdit(pnlSearchPanel, "edtZZHM");
    cbxTXZT = new QComboBox(pnlSearchPanel);
    cbxTXZT->setObjectName("cbxTXZT");
    cbxTXZT->setMinimumWidth(100);
    const std::pair<const char*, QWidget*> fields[] = {
        {"工号：", edtGH}, {"姓名：", edtXM}, {"证照号码：", edtZZHM}, {"填写状态：", cbxTXZT}};
    for (const auto& f : fields) {
        search->addWidget(new QLabel(QString::fromUtf8(f.first), pnlSearchPanel));
        search->addWidget(f.second);
    }
    btnSearch = NewButton(pnlSearchPanel, "btnSearch", "查询");
    btnClear = NewButton(pnlSearchPanel, "btnClear", "重置");
    search->addWidget(btnSearch);
    search->addWidget(btnClear);
    search->addStretch(1);
    pnlSearchPanel->hide();
    column->addWidget(pnlSearchPanel);

    // The tabs exist for their state only: their panel has no height.
    auto* tabs = new QWidget(this);
    tabs->setFixedHeight(0);
    btnJS = new TUlvTabControl(tabs);
    btnJS->setObjectName("btnJS");
    btnJS->SetGroup(1);
    btnJS->SetCaption(QStringLiteral("减税事项"));
    btnMS = new TUlvTabControl(tabs);
    btnMS->setObjectName("btnMS");
    btnMS->SetGroup(1);
    btnMS->SetCaption(QStringLiteral("免税事项"));
    column->addWidget(tabs);

    pnlJS = new QWidget(this);
    pnlJS->setObjectName("pnlJS");
    pnlMS = new QWidget(this);
    pnlMS->setObjectName("pnlMS");
    // Both grids must exist before the first event filter is installed below, because eventFilter
    // dereferences the two of them for each event.
    VSTJS = NewGrid(pnlJS, "VSTJS", "减免税额", 165, 194);
    VSTMS = NewGrid(pnlMS, "VSTMS", "免税收入", 150, 209);
    for (auto [panel, grid] : {std::pair{pnlJS, VSTJS}, std::pair{pnlMS, VSTMS}}) {
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(grid);
        // Mouse events of a scroll area go to its viewport, not to the grid itself, so the filter
        // has to sit there.
        grid->viewport()->installEventFilter(this);
        // The init-capture copies the pointer, since C++17 does not let a lambda capture a
        // structured binding by name.
        connect(grid, &QTreeWidget::itemDoubleClicked, this, [this, grid = grid] {
            if (!grid->selectedItems().isEmpty()) btnEditClick();
        });
        column->addWidget(panel, 1);
    }
    pnlMS->hide();

    tmrInit = new QTimer(this);
    tmrInit->setObjectName("tmrInit");
    // Loading is left to the timer so that the show event can return first; a single shot gives
    // one load per start.
    tmrInit->setInterval(10);
    tmrInit->setSingleShot(true);

    connect(tmrInit, &QTimer::timeout, this, &Tfrm_YKYJFuBFill_JMSE::tmrInitTimer);
    connect(btnBack, &QPushButton::clicked, this, &QWidget::close);
    connect(btnEdit, &QPushButton::clicked, this, &Tfrm_YKYJFuBFill_JMSE::btnEditClick);
    connect(btnExport, &QPushButton::clicked, this, &Tfrm_YKYJFuBFill_JMSE::btnExportClick);
    connect(btnFind, &QPushButton::clicked, this, &Tfrm_YKYJFuBFill_JMSE::btnFindClick);
    connect(btnSearch, &QPushButton::clicked, this, &Tfrm_YKYJFuBFill_JMSE::btnSearchClick);
    connect(btnClear, &QPushButton::clicked, this, &Tfrm_YKYJFuBFill_JMSE::btnClearClick);
    connect(btnJS, &TClickableControl::clicked, this, &Tfrm_YKYJFuBFill_JMSE::btnJSClick);
    connect(btnMS, &TClickableControl::clicked, this, &Tfrm_YKYJFuBFill_JMSE::btnMSClick);
    pcImport->OnPopSelect = [this](viewlib::TPopControl*, const viewlib::TPopRec& rec) {
        pcImportPopSelect(rec.ItemName);
    };
    Ctrl.OnStaleList = [this](const std::string& title) {
        ShowJMSXErrorList(title, Ctrl.Manager, Ctrl.Manager->GetZeroList(), Ctrl.Editable);
    };
    // An exception here is only logged and the window is still built. Ctrl.Manager can then be
    // null, which tmrInitTimer checks before it loads anything.
    try {
        Ctrl.FormCreate();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJFuBFill_JMSE.FormCreate]") + e.what());
    }
    btnJS->SetActive(true);
}

// Runs at every show, not just the first, so the menu and the state box are emptied before they
// are filled; otherwise their entries would double. Each show also starts a new load.
void Tfrm_YKYJFuBFill_JMSE::showEvent(QShowEvent* e) {
    Tfrm_CustomedViewer::showEvent(e);
    lbl_NY->setText(Q(JMMonthText(Ctrl.SDYF)));
    btnEdit->setEnabled(Ctrl.Editable);
    pcImport->ClearItems();
    pcImport->AddItem(
        {QStringLiteral("导入数据"), QStringLiteral("pmImportFile"), true, Ctrl.Editable});
    pcImport->AddItem({QStringLiteral("模板下载"), QStringLiteral("pmDownload"), true, true});
    pcImport->setEnabled(Ctrl.Editable);
    cbxTXZT->clear();
    cbxTXZT->addItems({QStringLiteral("全部"), QStringLiteral("未填写"), QStringLiteral("已填写"),
                       QStringLiteral("待完善")});
    cbxTXZT->setCurrentIndex(0);
    tmrInit->start();
}

// The order matters: the totals and grids read what LoadData has fetched, and the notice comes
// last, when the lists are already filled.
void Tfrm_YKYJFuBFill_JMSE::tmrInitTimer() {
    tmrInit->stop();
    if (!Ctrl.Manager) return;
    Ctrl.LoadData();
    RefreshTSL();
    RefreshGrids();
    ShowTab(Ctrl.Tab);
    Ctrl.ShowExemptionNotice();
}

// An exception is logged and goes no further, so the callers still reach RefreshGrids after it.
// Labels set before the exception keep their new values.
void Tfrm_YKYJFuBFill_JMSE::RefreshTSL() {
    try {
        lblRC->setText(QString::number(Ctrl.PersonCount));
        lblJSJE->setText(Q(Ctrl.JSTotal.ToString(2)));
        lblMSSR->setText(Q(Ctrl.MSTotal.ToString(2)));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJFuBFill_JMSE.RefreshTSL]") + e.what());
    }
}

// Rebuilds the grid so that row i shows item i; btnEditClick and NavigateRow turn a row number
// straight back into an item, so the grid must not be sorted by itself. The focus is also restored
// by number, not by person: with row 5 focused, a new list of 3 items leaves no row focused, while
// one of 8 focuses its row 5. With no focused row the number is -1 and nothing is restored.
void Tfrm_YKYJFuBFill_JMSE::FillGrid(QTreeWidget* grid, IUlv_YKYJ_JMSummarys& items) {
    const int focused = grid->indexOfTopLevelItem(grid->currentItem());
    // Painting is held back until all rows are in, so the grid is not redrawn for each one.
    grid->setUpdatesEnabled(false);
    grid->clear();
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        rtl::Ref<IUlv_YKYJ_JMSummary> s = items.GetSummaryItem(i);
        const auto cells = JMSummaryCells(*s);
        auto* item = new QTreeWidgetItem(grid);
        const int state = s->GetFillState();
        const QColor back = state == 1 || state == 3 ? PendingColor : QColor(Qt::white);
        for (int c = 0; c < 8; ++c) {
            item->setText(c, Q(cells[c]));
            // Stored under the background role, from which TFillDelegate reads the colour back.
            item->setBackground(c, back);
            item->setForeground(c, TextColor);
        }
        item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (focused >= 0 && focused < items.GetCount())
        grid->setCurrentItem(grid->topLevelItem(focused));
    grid->setUpdatesEnabled(true);
}

// Before the first load there may be no items, and the grids are then left alone. Only JSItems is
// tested, so Ctrl has to provide both lists together.
void Tfrm_YKYJFuBFill_JMSE::RefreshGrids() {
    if (!Ctrl.JSItems) return;
    FillGrid(VSTJS, *Ctrl.JSItems);
    FillGrid(VSTMS, *Ctrl.MSItems);
}

// Keeps Ctrl.Tab, the two tab controls and the visible panel in step. Editing picks both the grid
// and the item list by Ctrl.Tab, so setting it without switching the panels would edit a row of
// the hidden list.
void Tfrm_YKYJFuBFill_JMSE::ShowTab(TJMTab tab) {
    Ctrl.Tab = tab;
    btnJS->SetActive(tab == TJMTab::JS);
    btnMS->SetActive(tab == TJMTab::MS);
    pnlJS->setVisible(tab == TJMTab::JS);
    pnlMS->setVisible(tab == TJMTab::MS);
}

void Tfrm_YKYJFuBFill_JMSE::btnJSClick() { ShowTab(TJMTab::JS); }
void Tfrm_YKYJFuBFill_JMSE::btnMSClick() { ShowTab(TJMTab::MS); }

QTreeWidget* Tfrm_YKYJFuBFill_JMSE::ActiveGrid() const {
    return Ctrl.Tab == TJMTab::JS ? VSTJS : VSTMS;
}

void Tfrm_YKYJFuBFill_JMSE::btnFindClick() {
    const bool show = !pnlSearchPanel->isVisible();
    pnlSearchPanel->setVisible(show);
    // The click has already toggled the checkable button; this ties its state to the panel
    // instead, so the two agree even if they had come apart.
    btnFind->setChecked(show);
    btnFind->setText(show ? QStringLiteral("收折查询条件") : QStringLiteral("展开查询条件"));
}

void Tfrm_YKYJFuBFill_JMSE::btnSearchClick() {
    TJMFilter filter;
    filter.GH = edtGH->text().toStdString();
    filter.XM = edtXM->text().toStdString();
    filter.ZZHM = edtZZHM->text().toStdString();
    // The state travels as the caption shown, so "全部" itself is passed on when nothing is chosen.
    // Rewording a caption in showEvent also changes the value the search receives.
    filter.TXZT = cbxTXZT->currentText().toStdString();
    Ctrl.Search(filter);
    RefreshGrids();
}

void Tfrm_YKYJFuBFill_JMSE::btnClearClick() {
    edtGH->clear();
    edtXM->clear();
    edtZZHM->clear();
    cbxTXZT->setCurrentIndex(0);
    Ctrl.Reset();
    RefreshGrids();
}

// Focus and selection are passed to BeforeEdit separately, because a grid can have a current row
// while none is selected. The double click, the button in the row and btnEdit all end here, so
// this check covers the three of them.
void Tfrm_YKYJFuBFill_JMSE::btnEditClick() {
    QTreeWidget* grid = ActiveGrid();
    const int focused = grid->indexOfTopLevelItem(grid->currentItem());
    if (!Ctrl.BeforeEdit(focused >= 0, !grid->selectedItems().isEmpty())) return;
    rtl::Ref<IUlv_YKYJ_JMSummary> summary = Ctrl.Items(Ctrl.Tab).GetSummaryItem(focused);
    if (!summary) return;
    // The first callback informs the main view and redraws the grids; the second moves through the
    // rows of this grid. A redraw in between does not lose the place, since FillGrid restores the
    // focus by row number as long as the list is not shorter than that.
    ShowJMSEEdit(
        summary, Ctrl.Editable,
        [this] {
            Ctrl.NotifyMainView();
            RefreshGrids();
        },
        [this](bool forward) { return NavigateRow(forward); });
    RefreshGrids();
}

// Moves the grid's own focus, so the list follows the editor. If the helper reports no further
// row, AtLast is set when going forward and AtFirst when going back; the summary returned is in
// either case that of the row focused afterwards.
TJMNavResult Tfrm_YKYJFuBFill_JMSE::NavigateRow(bool forward) {
    TJMNavResult result;
    QTreeWidget* grid = ActiveGrid();
    const bool further =
        forward ? viewlib::VSTSelectNextNode(*grid) : viewlib::VSTSelectPrevNode(*grid);
    (forward ? result.AtLast : result.AtFirst) = !further;
    const int focused = grid->indexOfTopLevelItem(grid->currentItem());
    result.Summary = Ctrl.Items(Ctrl.Tab).GetSummaryItem(focused);
    return result;
}

void Tfrm_YKYJFuBFill_JMSE::btnExportClick() {
    // Disabled while the export runs, so that a second click cannot start another one.
    btnExport->setEnabled(false);
    Ctrl.Export();
    btnExport->setEnabled(true);
}

// The name is the item name given to AddItem in showEvent and must match it exactly. Editable is
// tested again here, so the import does not depend on the menu entry being disabled. Data is
// reloaded only after an import that reports it has saved; otherwise the lists stay as they are.
void Tfrm_YKYJFuBFill_JMSE::pcImportPopSelect(const QString& name) {
    if (name == QStringLiteral("pmDownload")) {
        Ctrl.DownloadTemplate();
    } else if (name == QStringLiteral("pmImportFile") && Ctrl.Editable) {
        pcImport->setEnabled(false);
        const bool saved = Ctrl.Import();
        pcImport->setEnabled(true);
        if (saved) {
            Ctrl.LoadData();
            RefreshTSL();
            RefreshGrids();
        }
    }
}

// Watches both viewports for the drawn button, which is no widget and gets no events of its own.
// Positions, indexAt and visualRect all use viewport coordinates, so scrolling needs no
// correction. At the initial widths the last column starts at 859, and an unscrolled button spans
// x from 863 to 902. The event is passed on to the base class afterwards, so the result here never
// swallows a click.
bool Tfrm_YKYJFuBFill_JMSE::eventFilter(QObject* watched, QEvent* e) {
    QTreeWidget* grid = watched == VSTJS->viewport()   ? VSTJS
                        : watched == VSTMS->viewport() ? VSTMS
                                                       : nullptr;
    if (grid && (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease)) {
        const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
        const QModelIndex index = grid->indexAt(pos);
        const bool overFill = index.isValid() && index.column() == OperationColumn &&
                              FillRect(grid->visualRect(index)).contains(pos);
        grid->viewport()->setCursor(overFill ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (e->type() == QEvent::MouseButtonRelease) {
            if (!index.isValid()) {
                // Outside the rows only the focused row stays selected.
                if (QTreeWidgetItem* current = grid->currentItem()) {
                    grid->clearSelection();
                    current->setSelected(true);
                }
            } else if (overFill) {
                // Editing rebuilds the grid, which must not happen while the grid is still
                // handling this release; the zero timer puts it off until control is back in the
                // event loop.
                QTimer::singleShot(0, this, [this] { btnEditClick(); });
            }
        }
    }
    return Tfrm_CustomedViewer::eventFilter(watched, e);
}

// Creates the view but does not show it; the caller gets its window handle, or -1 after an
// exception. The main view's handle is set only after the constructor, so Ctrl.FormCreate cannot
// rely on it. It is 0 when the parameter is absent or not a number.
int32_t ShowJMFuBInfoExt(int32_t, const std::string& params) {
    framework::TDebugScope trace("ShowJMFuBInfoExt");
    try {
        // Owned by nobody: the host closes it and releases it then.
        auto* view = new Tfrm_YKYJFuBFill_JMSE(nullptr);
        view->Ctrl.MainFormHandle = ParamHandle(params, PARAM_FYKYJMainForm);
        return WindowHandleOf(view);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowJMFuBInfoExt]") + e.what());
    }
    return -1;
}

}  // namespace withholdview
