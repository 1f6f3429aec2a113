/*
 * Shows a grid of people with their identity data, amount and fill state, and opens a row editor
 * from it. Showing the window starts a short one-shot timer; its handler loads the data through
 * the controller and then rebuilds the grid from the controller's model. Grid row numbers double
 * as model row numbers, so the grid must keep the model's order. The editor gets two callbacks:
 * one reports a change and rebuilds the grid, the other moves the focused row and hands back its
 * summary. The health and pension variants share all of this and differ by the kind given to the
 * controller.
 */
#include "withholdview/schedules/f_FrmYKYJFuBFill_Ins.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/controls/SlotGuard.h"
#include "viewlib/controls/ViewHelpers.h"
#include "withholdview/f_FrmYKYJSelect.h"
#include "withholdview/f_YKYJViewCenter.h"
#include "withholdview/f_YKYJViewCodes.h"
#include "withholdview/schedules/f_FrmYKYJInsEdit.h"

namespace withholdview {

namespace {

// Zero-based index of the last of the seven captions set in the constructor. Painting and mouse
// handling both rely on it, so it must move with the caption order.
constexpr int OperationColumn = 6;
constexpr int IconSize = 18;
const QColor PendingColor(0xFC, 0xEC, 0xCB);
const QColor TextColor(0x33, 0x33, 0x33);

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The edit icon: a blue square with a white pen.
void DrawFillIcon(QPainter& p, const QRect& r) {
    // Save and restore keep the pen, brush and antialiasing from leaking into the cells painted
    // next with the same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x42, 0x85, 0xF4));
    p.drawRoundedRect(r, 3, 3);
    p.setPen(QPen(Qt::white, 2));
    // QRect's right and bottom are inclusive: for an 18 pixel icon at 0,0 they are 17, so the
    // stroke runs from (5,12) to (12,5).
    p.drawLine(r.left() + 5, r.bottom() - 5, r.right() - 5, r.top() + 5);
    p.drawLine(r.left() + 4, r.bottom() - 3, r.left() + 8, r.bottom() - 3);
    p.restore();
}

// Paints in three layers: the row's background, the standard cell content, then the icon in the
// operation column. The icon comes last so that the content cannot cover it.
class TFillIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The house style sheet draws no item background: the fill state's colour comes first.
        const QVariant back = index.data(Qt::BackgroundRole);
        // Selected cells skip the fill, which leaves their look to the style's own selection
        // drawing.
        if (back.isValid() && !(option.state & QStyle::State_Selected))
            p->fillRect(option.rect, back.value<QBrush>());
        QStyledItemDelegate::paint(p, option, index);
        if (index.column() == OperationColumn)
            DrawFillIcon(*p, Tfrm_YKYJFuBFill_Ins::IconRect(option.rect));
    }
};

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Creates a view and returns its window handle. An exception from the constructor or from reading
// the parameters is logged and turned into -1, so it does not reach the host.
template <class TView>
int32_t ShowView(const char* showName, int32_t hostValue, const std::string& params) {
    framework::TDebugScope trace(showName);
    try {
        // Owned by nobody: the host closes it and releases it then.
        auto* view = new TView(nullptr);
        (void)hostValue;
        view->Ctrl.MainFormHandle = ParamHandle(params, PARAM_FYKYJMainForm);
        return WindowHandleOf(view);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + showName + "]" + e.what());
    }
    return -1;
}

}  // namespace

QPushButton* NewInsButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setMinimumSize(80, 30);
    return button;
}

// Centres the icon by integer division: a 100 by 30 cell at 0,0 gives left 41 and top 6. The
// delegate draws with this rectangle and the event filter hit-tests with it, so the clickable area
// matches the picture.
QRect Tfrm_YKYJFuBFill_Ins::IconRect(const QRect& cell) {
    return QRect(cell.left() + (cell.width() - IconSize) / 2,
                 cell.top() + (cell.height() - IconSize) / 2, IconSize, IconSize);
}

Tfrm_YKYJFuBFill_Ins::Tfrm_YKYJFuBFill_Ins(QWidget* owner, TInsKind kind)
    : Tfrm_CustomedViewer(owner), Ctrl(kind) {
    const TInsTexts& texts = Ctrl.Texts();
    setObjectName(texts.ViewLogName);
    // Closing deletes the view, its child widgets and the controller held by value. The back
    // button relies on this, as it merely calls close.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);

    auto* head = new QHBoxLayout();
    lbl_NY = NewLabel(this, "lbl_NY", {});
    lblBBInfo = NewLabel(this, "lblBBInfo", QString::fromUtf8(texts.Title));
    QFont big = lblBBInfo->font();
    big.setPixelSize(16);
    big.setBold(true);
    lblBBInfo->setFont(big);
    lbl1 = NewLabel(this, "lbl1", QStringLiteral("填写人次："));
    lbl1->setToolTip(
        QStringLiteral("总人数是指在职的境内人员和境外人员的合计人数，不包括离职（非正常）人员"));
    lblRS = NewLabel(this, "lblRS", QStringLiteral("0"));
    lbl2 = NewLabel(this, "lbl2", QStringLiteral(" 人"));
    lbl6 = NewLabel(this, "lbl6", QString::fromUtf8(texts.AmountCounter));
    lblBQKCJE = NewLabel(this, "lblBQKCJE", QStringLiteral("0.00"));
    lbl9 = NewLabel(this, "lbl9", QStringLiteral("元"));
    head->addWidget(lbl_NY);
    head->addSpacing(12);
    head->addWidget(lblBBInfo);
    head->addStretch(1);
    for (QLabel* l : {lbl1, lblRS, lbl2}) head->addWidget(l);
    head->addSpacing(16);
    for (QLabel* l : {lbl6, lblBQKCJE, lbl9}) head->addWidget(l);
    column->addLayout(head);

    auto* tools = new QHBoxLayout();
    btnBack = NewInsButton(this, "btnBack", "返回");
    pcImport = new viewlib::TPopControl(this);
    pcImport->setObjectName("pcImport");
    pcImport->Text = pcImport->DefaultText = QStringLiteral("导入");
    pcImport->setMinimumSize(76, 30);
    btnEdit = NewInsButton(this, "btnEdit", "修改");
    btnExport = NewInsButton(this, "btnExport", "导出");
    tools->addWidget(btnBack);
    tools->addWidget(pcImport);
    tools->addWidget(btnEdit);
    tools->addStretch(1);
    tools->addWidget(btnExport);
    column->addLayout(tools);

    VSTMain = new QTreeWidget(this);
    VSTMain->setObjectName("VSTMain");
    VSTMain->setRootIsDecorated(false);
    // The position here is the column index that RefreshRow writes to. The fifth caption comes
    // from the texts of the insurance kind.
    const char* captions[] = {"工号",     "姓名", "证照类型", "证照号码", texts.AmountColumn,
                              "填写状态", "操作"};
    QStringList headers;
    for (const char* c : captions) headers << QString::fromUtf8(c);
    VSTMain->setColumnCount(headers.size());
    VSTMain->setHeaderLabels(headers);
    // The tree does not take ownership of a delegate, so the delegate is given the tree as its
    // parent to be deleted with it.
    VSTMain->setItemDelegate(new TFillIconDelegate(VSTMain));
    viewlib::SetVSTStyle(*VSTMain);
    VSTMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VSTMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int widths[] = {80, 100, 120, texts.IdColumnWidth, 120, 80, 100};
    for (int i = 0; i < 7; ++i) VSTMain->setColumnWidth(i, widths[i]);
    // The certificate number column takes the spare width. Stretching of the last section is
    // turned off so that the operation column keeps its 100 pixels.
    VSTMain->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    VSTMain->header()->setStretchLastSection(false);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on plain hovering.
    VSTMain->setMouseTracking(true);
    // Mouse events of a scroll area go to its viewport, so the filter is installed there and not
    // on the tree.
    VSTMain->viewport()->installEventFilter(this);
    column->addWidget(VSTMain, 1);

    tmrInit = new QTimer(this);
    tmrInit->setObjectName("tmrInit");
    tmrInit->setInterval(10);
    // Single shot, so each start gives one load. Starting it again while it is pending restarts
    // the wait, and requests in quick succession end in one load.
    tmrInit->setSingleShot(true);

    connect(tmrInit, &QTimer::timeout, this,
            viewlib::Slot("tmrInitTimer", [this] { tmrInitTimer(); }));
    connect(btnBack, &QPushButton::clicked, this, &QWidget::close);
    connect(btnEdit, &QPushButton::clicked, this,
            viewlib::Slot("btnEditClick", [this] { btnEditClick(); }));
    connect(btnExport, &QPushButton::clicked, this,
            viewlib::Slot("btnExportClick", [this] { btnExportClick(); }));
    pcImport->OnPopSelect = viewlib::Slot(
        "pcImportPopSelect", [this](viewlib::TPopControl*, const viewlib::TPopRec& rec) {
            pcImportPopSelect(rec.ItemName);
        });
    connect(VSTMain, &QTreeWidget::itemDoubleClicked, this,
            viewlib::Slot("VSTMainDblClick", [this] {
                if (!VSTMain->selectedItems().isEmpty()) OpenEditor();
            }));
    // A failure here is logged and the constructor still completes, so the view opens with its
    // widgets in place.
    try {
        Ctrl.FormCreate();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + texts.ViewLogName + ".FormCreate]" + e.what());
    }
}

// Runs at every showing, not just the first: the edit state is applied again, the import menu is
// rebuilt and a reload is scheduled. The menu is cleared first, otherwise its entries would
// double.
void Tfrm_YKYJFuBFill_Ins::showEvent(QShowEvent* e) {
    Tfrm_CustomedViewer::showEvent(e);
    try {
        lbl_NY->setText(Q(Ctrl.MonthText()));
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + Ctrl.Texts().ViewLogName + ".FormShow]" +
                                 e.what());
    }
    btnEdit->setEnabled(Ctrl.Editable);
    pcImport->ClearItems();
    pcImport->AddItem(
        {QStringLiteral("导入数据"), QStringLiteral("pmImportFile"), true, Ctrl.Editable});
    pcImport->AddItem({QStringLiteral("模板下载"), QStringLiteral("pmDownload"), true, true});
    tmrInit->start();
}

// The load must come before the refresh, which reads nothing but the model.
void Tfrm_YKYJFuBFill_Ins::tmrInitTimer() {
    tmrInit->stop();
    Ctrl.LoadData();
    RefreshCounters();
}

// Copies one model row into the existing grid item of the same index; a row without an item is
// skipped. The operation column gets colours but no text, since the delegate draws its icon.
void Tfrm_YKYJFuBFill_Ins::RefreshRow(int row) {
    QTreeWidgetItem* item = VSTMain->topLevelItem(row);
    if (!item) return;
    const TInsSummaryRow data = Ctrl.Model().Row(row);
    item->setText(0, Q(data.GH));
    item->setText(1, Q(data.XM));
    item->setText(2, Q(data.ZZLX));
    item->setText(3, Q(data.ZZHM));
    item->setText(4, Q(data.BXHJ.ToString(2)));
    item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(5, GetFillStateText(data.FillState));
    // Fill states 1 and 3 get the pending colour, and every other value gets white. The delegate
    // reads this back as the background role.
    const QColor back = data.FillState == 1 || data.FillState == 3 ? PendingColor : Qt::white;
    for (int c = 0; c < VSTMain->columnCount(); ++c) {
        item->setBackground(c, back);
        item->setForeground(c, TextColor);
    }
}

void Tfrm_YKYJFuBFill_Ins::RefreshCounters() {
    try {
        // Taken before clear, which deletes the items. It is -1 when no row is current.
        const int focused = VSTMain->indexOfTopLevelItem(VSTMain->currentItem());
        VSTMain->setUpdatesEnabled(false);
        VSTMain->clear();
        const int32_t count = Ctrl.Model().Count();
        for (int32_t i = 0; i < count; ++i) {
            // The constructor appends the item to the tree, which owns it, so item i exists when
            // RefreshRow(i) looks it up.
            new QTreeWidgetItem(VSTMain);
            RefreshRow(i);
        }
        // Focus returns by position, not by person. With focus on 4, a new count of 5 restores it,
        // while a count of 4 leaves no row current.
        if (focused >= 0 && focused < count) {
            VSTMain->setCurrentItem(VSTMain->topLevelItem(focused));
        }
        VSTMain->setUpdatesEnabled(true);
        lblRS->setText(QString::number(Ctrl.Model().FilledCount()));
        lblBQKCJE->setText(Q(Ctrl.Model().DetailTotal().ToString(2)));
    } catch (const std::exception& e) {
        // Repeated here because a throw skips the call above, and the grid would otherwise stay
        // frozen.
        VSTMain->setUpdatesEnabled(true);
        framework::DebugLogError(std::string("[") + Ctrl.Texts().ViewLogName + ".RefreshCounters]" +
                                 e.what());
    }
}

void Tfrm_YKYJFuBFill_Ins::OpenEditor() {
    const int focused = VSTMain->indexOfTopLevelItem(VSTMain->currentItem());
    // The controller decides whether editing may start. It receives -1 when no row is current, so
    // the summary is fetched only after it agrees.
    if (!Ctrl.BeforeEdit(focused, !VSTMain->selectedItems().isEmpty())) return;
    rtl::Ref<rtl::IInterface> summary = Ctrl.Model().Summary(focused);
    // Both callbacks capture this view, so they are valid only as long as it exists.
    auto notify = [this] { NotifyMainView(); };
    auto navigate = [this](bool forward) { return NavigateRow(forward); };
    if (Ctrl.Kind() == TInsKind::Health)
        ShowSYJKBXEdit(summary.Get(), notify, navigate);
    else
        ShowSYYLBXEdit(summary.Get(), notify, navigate);
}

void Tfrm_YKYJFuBFill_Ins::btnEditClick() { OpenEditor(); }

void Tfrm_YKYJFuBFill_Ins::btnExportClick() {
    btnExport->setEnabled(false);
    Ctrl.Export();
    btnExport->setEnabled(true);
}

void Tfrm_YKYJFuBFill_Ins::pcImportPopSelect(const QString& name) {
    if (name == QStringLiteral("pmDownload")) {
        Ctrl.DownloadTemplate();
    } else if (name == QStringLiteral("pmImportFile") && Ctrl.Editable) {
        pcImport->setEnabled(false);
        const bool saved = Ctrl.Import();
        pcImport->setEnabled(true);
        if (saved) tmrInit->start();
    }
}

// Moves the focus one row and sets AtEnd or AtStart, depending on the direction, when the move
// fails. The summary is read from whichever row is current after the attempt.
TInsNavResult Tfrm_YKYJFuBFill_Ins::NavigateRow(bool forward) {
    TInsNavResult result;
    const bool further =
        forward ? viewlib::VSTSelectNextNode(*VSTMain) : viewlib::VSTSelectPrevNode(*VSTMain);
    (forward ? result.AtEnd : result.AtStart) = !further;
    const int focused = VSTMain->indexOfTopLevelItem(VSTMain->currentItem());
    result.Summary = Ctrl.Model().Summary(focused);
    return result;
}

// Rebuilding keeps the focused index, so a later NavigateRow call continues from the same
// position.
void Tfrm_YKYJFuBFill_Ins::NotifyMainView() {
    Ctrl.NotifyMainView();
    RefreshCounters();
}

// Watches the viewport for hovering and clicks on the icon. It does not swallow the event itself:
// the base class result is returned, so the tree can still do its own selection handling.
bool Tfrm_YKYJFuBFill_Ins::eventFilter(QObject* watched, QEvent* e) {
    if (!VSTMain || watched != VSTMain->viewport())
        return Tfrm_CustomedViewer::eventFilter(watched, e);
    try {
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease) {
            const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
            const QModelIndex index = VSTMain->indexAt(pos);
            const bool overIcon = index.isValid() && index.column() == OperationColumn &&
                                  IconRect(VSTMain->visualRect(index)).contains(pos);
            VSTMain->viewport()->setCursor(overIcon ? Qt::PointingHandCursor : Qt::ArrowCursor);
            if (e->type() == QEvent::MouseButtonRelease) {
                if (!index.isValid()) {
                    // The empty area: only the focused row stays selected.
                    if (QTreeWidgetItem* current = VSTMain->currentItem()) {
                        VSTMain->clearSelection();
                        current->setSelected(true);
                    }
                } else if (overIcon) {
                    // Deferred to the event loop so that the tree finishes handling this release
                    // before the editor opens. With this view as context, the call is dropped if
                    // the view is destroyed first.
                    QTimer::singleShot(0, this, [this] { OpenEditor(); });
                }
            }
        }
    } catch (const std::exception& ex) {
        framework::DebugLogError(std::string("[Tfrm_YKYJJMSEEdit.VSTEditMouseMove]") + ex.what());
    }
    return Tfrm_CustomedViewer::eventFilter(watched, e);
}

int32_t ShowSYJKBXFuBInfoExt(int32_t hostValue, const std::string& params) {
    return ShowView<Tfrm_YKYJFuBFill_SYJKBX>("ShowSYJKBXFuBInfoExt", hostValue, params);
}

int32_t ShowSYYLBXFuBInfoExt(int32_t hostValue, const std::string& params) {
    return ShowView<Tfrm_YKYJFuBFill_SYYLBX>("ShowSYYLBXFuBInfoExt", hostValue, params);
}

}  // namespace withholdview
