/*
 * Runs the list page for one kind of deduction record, from its registration with the host to
 * search, editing, reporting, import and export. ShowFillReport creates the view; its first show
 * event builds the grid and starts tmrInit, whose timeout loads the records through Ctrl and fills
 * the grid. Deletes, reports, saved edits and import messages lead back to that same timer, so the
 * reload runs later from the event loop. Guarded logs what the handlers throw, and Busy adds the
 * locking of buttons for long actions. Painting records where the operation images lie, and the
 * mouse code uses those places to decide what a click means.
 */
#include "deductview/listviews/f_FrmZXFJKCList.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <array>
#include <filesystem>

#include "deductview/import/f_ZXFJKC_View_Manager.h"
#include "deductview/listviews/f_FrmZXFJKCErrorList.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/window/IHostWindows.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/PopControl.h"
#include "viewlib/controls/SlotGuard.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"

namespace deductview {

using namespace deductcore;

namespace {

const QColor TipColor(0xEA, 0xF4, 0xFF);
const QColor TextColor(0x33, 0x33, 0x33);

// One slot for each kind, indexed by the kind's numeric value, which must therefore lie between 0
// and 5. A QPointer turns null by itself when its view is destroyed, so a slot does not keep a
// stale address.
std::array<QPointer<TFrm_ZXFJKCList>, 6>& CurrentViews() {
    static rtl::TPluginOwned<std::array<QPointer<TFrm_ZXFJKCList>, 6>> views;
    return views.Get();
}

// The result is a plain pointer that owns nothing. It may be used only while something else holds
// the record, as FGrid->DataList does for the rows on show; a refill of the grid drops those
// references. A null row gives null.
IUlv_ZXFJKC_SBZB* AsRecord(framework::IBusinessObject* row) {
    // The grid's rows are the records of the list; the reference goes with this call.
    return row ? rtl::Query<IUlv_ZXFJKC_SBZB>(row).Get() : nullptr;
}

// The cell values the grid sorts and sums by: the texts the cells show.
class TRecordValues : public viewlib::IPropValueObject {
public:
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override {
        try {
            return QString::fromStdString(TZXFJKCListCtrl::CellText(AsRecord(row), prop));
        } catch (const std::exception&) {
            // An invalid value becomes an empty string in OnCompare, so a failing cell sorts like
            // an empty one.
            return {};
        }
    }
    // Left empty because the list is read-only here: changes to a record go through its editor.
    void SetValue(framework::IBusinessObject*, std::string_view, const QVariant&) override {}
};

// The grid's own painting, then the images of the operation column.
class TOperationDelegate : public viewlib::TVSTCellDelegate {
public:
    // Both references are kept without ownership. The delegate is a child of the grid's tree, so
    // it goes when the tree goes.
    TOperationDelegate(TFrm_ZXFJKCList& view, viewlib::TVSTGridViewer& grid, QObject* parent)
        : TVSTCellDelegate(grid, false, parent), FView(view), FGrid(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The grid paints first; in the other order its cell background would cover the images.
        TVSTCellDelegate::paint(p, option, index);
        const viewlib::TVSTColumn* column = FGrid.Columns.GetColumn(index.column());
        // The column is found by its property name, since its position depends on which columns
        // Ctrl delivers.
        if (column && column->PropName == QStringLiteral("CZ"))
            FView.PaintOperationCell(*p, option.rect, index.row());
    }

private:
    TFrm_ZXFJKCList& FView;
    viewlib::TVSTGridViewer& FGrid;
};

QPixmap ImageButton(int width, int height, const QColor& back, const QString& caption) {
    QPixmap image(width, height);
    // A new pixmap has undefined contents. The transparent fill also lets the cell's background
    // show at the rounded corners.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    // The half-pixel inset keeps the smoothed edge inside the image: at width 40 the shape runs
    // from 0.5 to 39.5.
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 3, 3);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, caption);
    return image;
}

QPixmap TipIcon() {
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF5, 0xA6, 0x23));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("!"));
    return image;
}

template <class T>
T* Named(QWidget* parent, const char* name) {
    // The parent owns the new object. The name is more than a label for the menu actions created
    // later, which the drop-downs look up by object name.
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int width = 76) {
    auto* b = Named<QPushButton>(parent, name);
    b->setText(QString::fromUtf8(caption));
    b->setFixedSize(width, 30);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const char* text) {
    auto* l = Named<QLabel>(parent, name);
    l->setText(QString::fromUtf8(text));
    return l;
}

}  // namespace

TFrm_ZXFJKCList::TFrm_ZXFJKCList(QWidget* owner, TZXFJKCKind kind)
    : Tfrm_CustomedViewer(owner), Ctrl(kind) {
    const TZXFJKCKindInfo& info = Ctrl.Info();
    setObjectName(QString::fromLatin1(info.ClassName));
    // Closing the view also deletes it, which is why code that may run across a close holds a
    // QPointer and checks it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 640);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(14);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, TextColor);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnlTip = Named<QFrame>(this, "pnlTip");
    // A child widget would otherwise leave the tip color unpainted.
    pnlTip->setAutoFillBackground(true);
    QPalette tip = pnlTip->palette();
    tip.setColor(QPalette::Window, TipColor);
    pnlTip->setPalette(tip);
    pnlTip->setMinimumHeight(40);
    auto* tipRow = new QHBoxLayout(pnlTip);
    tipRow->setContentsMargins(12, 0, 12, 0);
    lblCaption = Label(pnlTip, "lblCaption", info.Caption);
    lbl_NY = Label(pnlTip, "lbl_NY", "扣除年度：");
    QFont bold = font;
    bold.setPixelSize(16);
    bold.setBold(true);
    lblCaption->setFont(bold);
    lbl_NY->setFont(bold);
    imgTips = Named<QLabel>(pnlTip, "imgTips");
    imgTips->setPixmap(TipIcon());
    lblWXTS = Label(pnlTip, "lblWXTS",
                    "在任一采集界面进行【导入】、【下载更新】或是选择【导出全部】，均是对所有采集项目的"
                    "操作，无需重复操作");
    // Wrapped, not cut: on a clerk's screen the panel is narrower than the line.
    lblWXTS->setWordWrap(true);
    tipRow->addWidget(lblCaption);
    tipRow->addSpacing(24);
    tipRow->addWidget(lbl_NY);
    tipRow->addSpacing(24);
    tipRow->addWidget(imgTips);
    tipRow->addWidget(lblWXTS, 1);
    column->addWidget(pnlTip);

    pnl_Operater = Named<QWidget>(this, "pnl_Operater");
    auto* tools = new QHBoxLayout(pnl_Operater);
    tools->setContentsMargins(12, 8, 12, 4);
    btn_Add = Button(pnl_Operater, "btn_Add", "新增");
    btn_Import = Named<viewlib::TPopControl>(pnl_Operater, "btn_Import");
    btn_Import->Text = btn_Import->DefaultText = QStringLiteral("导入");
    btn_Import->setFixedSize(76, 30);
    btn_Delete = Button(pnl_Operater, "btn_Delete", "删除");
    btn_SB = Button(pnl_Operater, "btn_SB", "报送");
    btn_HQFK = Button(pnl_Operater, "btn_HQFK", "获取反馈", 90);
    btnDownLoad = Button(pnl_Operater, "btnDownLoad", "下载更新", 90);
    btn_Exp = Named<viewlib::TPopControl>(pnl_Operater, "btn_Exp");
    btn_Exp->Text = btn_Exp->DefaultText = QStringLiteral("导出");
    btn_Exp->setFixedSize(76, 30);
    for (QWidget* w : std::initializer_list<QWidget*>{btn_Add, btn_Import, btn_Delete, btn_SB,
                                                       btn_HQFK, btnDownLoad, btn_Exp})
        tools->addWidget(w);
    tools->addStretch(1);
    column->addWidget(pnl_Operater);

    pnlSearchMain = Named<QWidget>(this, "pnlSearchMain");
    auto* search = new QVBoxLayout(pnlSearchMain);
    search->setContentsMargins(12, 4, 12, 4);
    auto* edits = new QHBoxLayout();
    // Each call appends a caption, a field and a gap to the row, so the order of the calls is the
    // order on screen.
    auto edit = [&](const char* caption, const char* name) {
        edits->addWidget(new QLabel(QString::fromUtf8(caption), pnlSearchMain));
        auto* e = Named<viewlib::TUlvEdit>(pnlSearchMain, name);
        e->setMaxLength(40);
        e->setFixedSize(160, 28);
        edits->addWidget(e);
        edits->addSpacing(16);
        return e;
    };
    edtEdtGH = edit("工号：", "edtEdtGH");
    edtEdtXM = edit("姓名：", "edtEdtXM");
    edtEdtZZHM = edit("证照号码：", "edtEdtZZHM");
    edits->addStretch(1);
    search->addLayout(edits);
    auto* states = new QHBoxLayout();
    states->addWidget(new QLabel(QStringLiteral("报送状态："), pnlSearchMain));
    // The boxes start checked, so the first load asks for records in all four states, the same
    // setting that the reset button restores.
    auto box = [&](const char* name, const char* caption) {
        auto* b = Named<viewlib::TUlvCheckBox>(pnlSearchMain, name);
        b->setText(QString::fromUtf8(caption));
        b->setChecked(true);
        states->addWidget(b);
        states->addSpacing(8);
        return b;
    };
    chkWBS = box("chkWBS", "待报送");
    chkBSCLZ = box("chkBSCLZ", "待反馈");
    chkBSCG = box("chkBSCG", "报送成功");
    chkBSSB = box("chkBSSB", "报送失败");
    btnQX = Button(pnlSearchMain, "btnQX", "全选", 60);
    btnQBX = Button(pnlSearchMain, "btnQBX", "全不选", 66);
    states->addWidget(btnQX);
    states->addWidget(btnQBX);
    states->addStretch(1);
    btnSearch = Button(pnlSearchMain, "btnSearch", "查询");
    btnClear = Button(pnlSearchMain, "btnClear", "重置");
    states->addWidget(btnSearch);
    states->addWidget(btnClear);
    search->addLayout(states);
    column->addWidget(pnlSearchMain);

    tbcClientPanel = Named<QWidget>(this, "tbcClientPanel");
    auto* client = new QVBoxLayout(tbcClientPanel);
    client->setContentsMargins(12, 4, 12, 12);
    column->addWidget(tbcClientPanel, 1);

    tmrInit = Named<QTimer>(this, "tmrInit");
    // Starting a single-shot timer that is already waiting restarts its 10 ms, so several reload
    // requests in quick succession end in one reload.
    tmrInit->setInterval(10);
    tmrInit->setSingleShot(true);

    // The menus own the actions. InitPopControl copies their texts and names into the drop-down
    // buttons, and a chosen entry triggers the action with that name.
    pm_Import = Named<QMenu>(this, "pm_Import");
    N_ImportFile = pm_Import->addAction(QStringLiteral("导入文件"));
    N_ImportFile->setObjectName("N_ImportFile");
    N_ModuleDownload = pm_Import->addAction(QStringLiteral("模板下载"));
    N_ModuleDownload->setObjectName("N_ModuleDownload");
    pm_Exp = Named<QMenu>(this, "pm_Exp");
    N_ExpSelect = pm_Exp->addAction(QStringLiteral("选中人员"));
    N_ExpSelect->setObjectName("N_ExpSelect");
    N_ExpAll = pm_Exp->addAction(QStringLiteral("全部人员"));
    N_ExpAll->setObjectName("N_ExpAll");

    // Drawn once and reused for all rows. Their sizes also define the clickable areas, so a new
    // size here moves the hit rectangles with it.
    imgEdit = ImageButton(40, 20, QColor(0x41, 0x85, 0xF2), QStringLiteral("修改"));
    imgViewFK = ImageButton(68, 20, QColor(0xF5, 0x8C, 0x23), QStringLiteral("查看反馈"));

    // Passing this as the context object makes Qt drop the connection when the view is destroyed,
    // so the lambdas do not run on a dead view.
    connect(tmrInit, &QTimer::timeout, this, [this] { tmrInitTimer(); });
    connect(btnSearch, &QAbstractButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnClear, &QAbstractButton::clicked, this, [this] { btnClearClick(); });
    connect(btnQX, &QAbstractButton::clicked, this, [this] { btnQXClick(); });
    connect(btnQBX, &QAbstractButton::clicked, this, [this] { btnQBXClick(); });
    connect(btn_Add, &QAbstractButton::clicked, this, [this] { btn_AddClick(); });
    connect(btn_Delete, &QAbstractButton::clicked, this, [this] { btn_DeleteClick(); });
    connect(btn_SB, &QAbstractButton::clicked, this, [this] { btn_SBClick(); });
    connect(btn_HQFK, &QAbstractButton::clicked, this, [this] { btn_HQFKClick(); });
    connect(btnDownLoad, &QAbstractButton::clicked, this, [this] { btnDownLoadClick(); });
    connect(N_ImportFile, &QAction::triggered, this, [this] { N_ImportFileClick(); });
    connect(N_ModuleDownload, &QAction::triggered, this, [this] { N_ModuleDownloadClick(); });
    connect(N_ExpSelect, &QAction::triggered, this, [this] { N_ExpSelectClick(); });
    connect(N_ExpAll, &QAction::triggered, this, [this] { N_ExpAllClick(); });
    // The drop-down entries click the menu item of their command id.
    auto popSelect = [this](QMenu* menu) {
        // The returned handler keeps its own copy of the menu pointer, so one lambda serves both
        // buttons. An entry whose ItemName is N_ExpAll, for example, triggers that action and so
        // runs N_ExpAllClick; a name that matches no action does nothing.
        return [this, menu](viewlib::TPopControl*, const viewlib::TPopRec& rec) {
            Guarded("btn_PopSelect", [&] {
                for (QAction* a : menu->actions())
                    if (a->objectName() == rec.ItemName) a->trigger();
            });
        };
    };
    btn_Import->OnPopSelect = popSelect(pm_Import);
    btn_Exp->OnPopSelect = popSelect(pm_Exp);

    // Comes last, when all controls exist. If Ctrl.FormCreate throws, the error is logged, the
    // view is still constructed, and the label keeps its text without a year.
    Guarded("FormCreate", [&] {
        setWindowTitle(QString::fromUtf8(info.Caption));
        Ctrl.FormCreate();
        lbl_NY->setText(QStringLiteral("扣除年度：") + QString::fromStdString(Ctrl.Year));
    });
}

TFrm_ZXFJKCList::~TFrm_ZXFJKCList() {
    // The grid's frame is a child of this view: the controller goes first.
    FGrid.reset();
    // The slot is cleared only if it still points to this view. ShowFillReport empties it before
    // it deletes an old view, and by then it could also hold a successor, which must stay.
    auto& current = CurrentViews()[static_cast<size_t>(Ctrl.Kind())];
    if (current == this) current = nullptr;
}

// Runs the body inside a trace scope and lets no exception out, since Qt's event loop cannot pass
// one on. The caller is not told about a failure: the code after a Guarded call runs either way,
// so steps that depend on success belong inside the body.
template <class F>
void TFrm_ZXFJKCList::Guarded(const char* method, F&& body) {
    framework::TDebugScope trace(Ctrl.Tag(method));
    try {
        body();
    } catch (const std::exception& e) {
        framework::DebugLogError(Ctrl.Tag(method) + e.what());
    } catch (...) {
        framework::DebugLogError(Ctrl.Tag(method));
    }
}

void TFrm_ZXFJKCList::showEvent(QShowEvent* e) {
    Tfrm_CustomedViewer::showEvent(e);
    // The host hides and shows its pages: the grid is built once, and the rows are read again
    // each time the page comes back, since an import or another page may have changed the store.
    if (FShown) {
        // Spontaneous show events come from the window system, for instance when a minimized
        // window is restored, and cause no reload. FGrid can be null if FormShow failed before
        // creating it.
        if (!e->spontaneous() && FGrid) tmrInit->start();
        return;
    }
    // Set before FormShow runs, so a failure there is logged once and not repeated at each later
    // show.
    FShown = true;
    Guarded("FormShow", [this] { FormShow(); });
}

// Builds the grid in order: values and painting, events, then columns. No rows are read here; the
// timer does that after the show event has returned, so loading does not hold up the page.
void TFrm_ZXFJKCList::FormShow() {
    FGrid = std::make_unique<viewlib::TVSTGridViewer>(tbcClientPanel);
    viewlib::TVSTGridViewer& grid = *FGrid;
    grid.SetValueObject(std::make_shared<TRecordValues>());
    grid.SetStyle(4);
    viewlib::SetVSTStyle(*grid.Frame().Main());
    QTreeView* main = grid.Frame().Main();
    main->setItemDelegate(new TOperationDelegate(*this, grid, main));
    // Without tracking Qt reports moves only while a button is held, and the hand cursor over the
    // images would not appear.
    main->setMouseTracking(true);
    // The mouse events of a scroll area arrive at its viewport, so a filter on the tree itself
    // would miss them.
    main->viewport()->installEventFilter(this);
    grid.Events.OnDblClick = [this](framework::IBusinessObject*, int) {
        Guarded("VSTDblClickEvent", [this] { VSTDblClickEvent(); });
    };
    // The action depends on FOverEdit and FOverFeedback, which eventFilter has refreshed at the
    // mouse press.
    grid.Events.OnClick = [this](framework::IBusinessObject* row, int) {
        Guarded("VSTClickEvent", [&] { VSTClickEvent(row); });
    };
    // Both values are the cell texts from TRecordValues; the property name lets Compare choose the
    // rule for the column.
    grid.Events.OnCompare = [](const QVariant& a, const QVariant& b, const QString& prop) {
        return TZXFJKCListCtrl::Compare(a.toString().toStdString(), b.toString().toStdString(),
                                        prop.toStdString());
    };
    grid.Events.OnGetText = [this](framework::IBusinessObject*, framework::IBusinessObject* row,
                                   QString& text, int column, int) {
        try {
            const viewlib::TVSTColumn* col = FGrid->Columns.GetColumn(column);
            IUlv_ZXFJKC_SBZB* record = AsRecord(row);
            // Leaves the text as the grid passed it when there is no record or no such column.
            if (!record || !col) return;
            text = QString::fromStdString(
                TZXFJKCListCtrl::CellText(record, col->PropName.toStdString()));
        } catch (const std::exception& e) {
            framework::DebugLogError(Ctrl.Tag("VSTGetTextEvent") + e.what());
        }
    };
    grid.SetFooterHeight(grid.GetRowHeight());
    grid.SetCheckBoxes(true);
    grid.SetShowSelectAll(true);
    InitPopControl();
    DoInitVSTColumns();
    // Set before the timer starts, so that it is in place when Ctrl.LoadData first runs.
    Ctrl.FirstLoad = true;
    tmrInit->start();
}

void TFrm_ZXFJKCList::InitPopControl() {
    // Emptied first, so that a second call would not double the entries.
    btn_Import->ClearItems();
    btn_Exp->ClearItems();
    // The object name becomes the entry's ItemName, the key by which the chosen entry finds its
    // action again. Visibility is copied at this moment: an action hidden later needs another
    // call.
    for (QAction* a : {N_ImportFile, N_ModuleDownload})
        btn_Import->AddItem({a->text(), a->objectName(), a->isVisible(), true});
    for (QAction* a : {N_ExpSelect, N_ExpAll})
        btn_Exp->AddItem({a->text(), a->objectName(), a->isVisible(), true});
}

// Lays out the check-box column, then the columns Ctrl delivers, then the operation column if it
// is still missing. With GH and XM delivered the grid gets four columns: check, GH, XM and CZ. If
// CZ is among those delivered it keeps its place there and no second one is added.
void TFrm_ZXFJKCList::DoInitVSTColumns() {
    viewlib::TVSTGridViewer& grid = *FGrid;
    grid.Columns.Clear();
    // The check boxes sit in a narrow column of their own, so that every data column sorts.
    viewlib::TVSTColumn* check = grid.Columns.Add();
    check->SetWidth(40);
    check->SetCompareType(3);
    check->SetReadOnly(true);
    bool hasOperation = false;
    for (const rtl::Ref<framework::IColumnInfo>& info : Ctrl.TakeVisibleColumns()) {
        viewlib::TVSTColumn* column = AddColumnFromInfo(grid, *info);
        hasOperation = hasOperation || column->PropName == QStringLiteral("CZ");
        InitFooterColumn(*column);
    }
    if (!hasOperation) {
        // The column files hold only the record's fields: the operation column is the view's.
        viewlib::TVSTColumn* op = grid.Columns.Add();
        op->SetCaption(QStringLiteral("操作"));
        op->SetPropName(QStringLiteral("CZ"));
        op->SetWidth(150);
        op->SetCompareType(3);
        op->SetReadOnly(true);
    }
    grid.BuildColumns();
}

// Puts the total caption under GH and the record count under XM. Other columns keep their default
// footer, and if one of these two is not delivered its footer text is missing too.
void TFrm_ZXFJKCList::InitFooterColumn(viewlib::TVSTColumn& column) {
    viewlib::TVSTFooterColumn* footer = column.GetFooterColumn();
    if (column.PropName == QStringLiteral("GH")) {
        footer->SetSummaryType(viewlib::stCount);
        footer->SetDisplayFormat(QStringLiteral("合计"));
        footer->SetAlignment(0);
    } else if (column.PropName == QStringLiteral("XM")) {
        footer->SetSummaryType(viewlib::stCount);
        footer->SetDisplayFormat(QStringLiteral("记录数：0"));
        footer->SetAlignment(0);
    }
}

void TFrm_ZXFJKCList::tmrInitTimer() {
    tmrInit->stop();
    // LoadData keeps its errors to itself, so the grid is refilled from what Ctrl holds even when
    // loading failed.
    LoadData();
    ShowGridData();
}

void TFrm_ZXFJKCList::LoadData() {
    Guarded("LoadData", [this] {
        rtl::Ref<IUlv_ZXFJKC_SBZBs> errors;
        // The error list is modal, so the callers fill the grid only after the user has closed it.
        if (Ctrl.LoadData(errors) && errors) ShowErrorList(errors);
    });
}

TZXFJKCSearch TFrm_ZXFJKCList::Search() const {
    TZXFJKCSearch s;
    s.GH = edtEdtGH->text().toStdString();
    s.XM = edtEdtXM->text().toStdString();
    s.ZZHM = edtEdtZZHM->text().toStdString();
    // The position in this array is the index in States: 0 waiting to be sent, 1 waiting for
    // feedback, 2 sent, 3 failed. Ctrl.Rows must read them in the same order.
    const QCheckBox* boxes[4] = {chkWBS, chkBSCLZ, chkBSCG, chkBSSB};
    for (int i = 0; i < 4; ++i) s.States[i] = boxes[i]->isChecked();
    return s;
}

// Filters the loaded records by the current search fields and puts the result into the grid. It
// does not load anything itself, so callers that need fresh data run LoadData first.
void TFrm_ZXFJKCList::ShowGridData() {
    Guarded("ShowGridData", [this] {
        if (!FGrid) return;
        const auto rows = Ctrl.Rows(Search());
        FGrid->BeginUpdate();
        try {
            FGrid->DataList.clear();
            FGrid->DataList.reserve(rows.size());
            // DataList takes a counted reference to each record. That keeps the records alive for
            // the plain pointers that AsRecord hands out.
            for (const auto& r : rows)
                FGrid->DataList.push_back(rtl::Ref<framework::IBusinessObject>(r.Get()));
            FGrid->RefreshData();
        } catch (...) {
            // BeginUpdate needs its EndUpdate on the failure path too, or the grid would stay in
            // its update state. The exception then goes on to Guarded, which logs it.
            FGrid->EndUpdate();
            throw;
        }
        FGrid->EndUpdate();
    });
}

void TFrm_ZXFJKCList::btnSearchClick() {
    // A search loads again before it filters, so it also picks up records changed elsewhere.
    LoadData();
    ShowGridData();
}

// Resets the inputs only; the rows on screen stay until the next search or reload.
void TFrm_ZXFJKCList::btnClearClick() {
    Guarded("btnClearClick", [this] {
        for (QLineEdit* e : {edtEdtGH, edtEdtXM, edtEdtZZHM}) e->clear();
        btnQXClick();
    });
}

void TFrm_ZXFJKCList::btnQXClick() {
    for (QCheckBox* b : {chkWBS, chkBSCLZ, chkBSCG, chkBSSB}) b->setChecked(true);
}

void TFrm_ZXFJKCList::btnQBXClick() {
    for (QCheckBox* b : {chkWBS, chkBSCLZ, chkBSCG, chkBSSB}) b->setChecked(false);
}

IUlv_ZXFJKC_SBZB* TFrm_ZXFJKCList::RecordAt(int row) const {
    return FGrid ? AsRecord(FGrid->Model().RowAt(row)) : nullptr;
}

// Looks up the editor registered for this kind and hands it the grid, the record and two
// callbacks. A null record, as btn_AddClick passes it, asks for a new entry. A kind without an
// editor is logged and nothing opens.
void TFrm_ZXFJKCList::OpenEditor(IUlv_ZXFJKC_SBZB* record) {
    TEditorEntry editor = FindEditor(Ctrl.Kind());
    if (!editor) {
        framework::DebugLogError(Ctrl.Tag("OpenEditor") + "没有注册该类专项附加扣除的编辑界面。");
        return;
    }
    // The callbacks may be called after this view has gone. They hold a QPointer instead of this,
    // so such a call does nothing.
    QPointer<TFrm_ZXFJKCList> self(this);
    TNavigateEvent navigate = [self](viewlib::TVSTGridViewer* grid, bool forward,
                                     rtl::Ref<IUlv_ZXFJKC_SBZB>& rec, bool& atStart,
                                     bool& atEnd) {
        if (self) self->VSTIterateEvent(grid, forward, rec, atStart, atEnd);
    };
    TAfterSaveEvent afterSave = [self](int mode) {
        if (self) self->AfterEditorSave(mode);
    };
    editor(FGrid.get(), record, navigate, afterSave);
}

void TFrm_ZXFJKCList::btn_AddClick() {
    Guarded("btn_AddClick", [this] { OpenEditor(nullptr); });
}

void TFrm_ZXFJKCList::VSTDblClickEvent() { EditSelected(); }

void TFrm_ZXFJKCList::EditSelected() {
    if (!FGrid) return;
    const std::vector<framework::IBusinessObject*> selected = FGrid->GetMainList();
    // front() below needs at least one row, so CheckEditSelection has to refuse a count of 0.
    if (!Ctrl.CheckEditSelection(selected.size())) return;
    IUlv_ZXFJKC_SBZB* record = AsRecord(selected.front());
    // Both callers run this method inside Guarded, so the exception ends as a log entry.
    if (!record) throw rtl::Exception("表格数据的关联对象为nil！");
    if (!Ctrl.Info().KeepsBookmark) {
        OpenEditor(record);
        return;
    }
    // For kinds that keep a bookmark, the position is saved before the editor opens and restored
    // after it, also when the editor throws.
    FGrid->GetBookmark();
    // The view may be destroyed while the editor is open, so self is tested before FGrid, a member
    // of the view, is touched.
    QPointer<TFrm_ZXFJKCList> self(this);
    try {
        OpenEditor(record);
    } catch (...) {
        if (self && FGrid) FGrid->GotoBookmark();
        throw;
    }
    if (self && FGrid) FGrid->GotoBookmark();
}

void TFrm_ZXFJKCList::btn_DeleteClick() {
    Guarded("btn_DeleteClick", [this] {
        if (!FGrid) return;
        std::vector<IUlv_ZXFJKC_SBZB*> records;
        for (framework::IBusinessObject* row : FGrid->GetMainList())
            records.push_back(AsRecord(row));
        // The reload is requested only if Ctrl.Delete reports true; otherwise the rows stay as
        // they are.
        if (Ctrl.Delete(records)) tmrInit->start();
    });
}

// ClickAction weighs the record against the two hover flags. Editing is queued with a zero timer,
// so it starts from the event loop once the click has been handled, and it then works on the
// selected rows, not on the row passed in here.
void TFrm_ZXFJKCList::VSTClickEvent(framework::IBusinessObject* row) {
    IUlv_ZXFJKC_SBZB* record = AsRecord(row);
    switch (TZXFJKCListCtrl::ClickAction(record, FOverEdit, FOverFeedback)) {
        case TZXFJKCCellAction::ShowFeedback:
            framework::GlobalVarsUIService()->ShowMessage(record->GetFKXX(), "", svclib::mkInfo);
            break;
        case TZXFJKCCellAction::Edit:
            // After the click has selected its row.
            QTimer::singleShot(0, this, [this] { Guarded("VSTClickEvent", [this] { EditSelected(); }); });
            break;
        case TZXFJKCCellAction::None:
            break;
    }
}

// Lets an open editor step through the grid. The selection moves one node and the record is read
// from the focused row afterwards. If there is no next node when going forward, atEnd becomes
// true, and going back sets atStart in the same way; the other flag stays false.
void TFrm_ZXFJKCList::VSTIterateEvent(viewlib::TVSTGridViewer* grid, bool forward,
                                      rtl::Ref<IUlv_ZXFJKC_SBZB>& record, bool& atStart,
                                      bool& atEnd) {
    Guarded("VSTIterateEvent", [&] {
        viewlib::TVSTGridViewer* g = grid ? grid : FGrid.get();
        if (!g) return;
        QTreeView& tree = *g->Frame().Main();
        atStart = atEnd = false;
        if (forward)
            atEnd = !viewlib::VSTSelectNextNode(tree);
        else
            atStart = !viewlib::VSTSelectPrevNode(tree);
        // A counted reference, so the editor's record survives a refill of the grid.
        record = rtl::Ref<IUlv_ZXFJKC_SBZB>(AsRecord(g->GetFocusedData()));
    });
}

// The mode makes no difference here. The reload waits for the timer and does not run inside the
// editor's save call.
void TFrm_ZXFJKCList::AfterEditorSave(int) { tmrInit->start(); }

std::vector<IUlv_ZXFJKC_SBZB*> TFrm_ZXFJKCList::SelectedRecords() const {
    std::vector<IUlv_ZXFJKC_SBZB*> records;
    if (FGrid)
        for (framework::IBusinessObject* row : FGrid->GetMainList()) records.push_back(AsRecord(row));
    return records;
}

// Returns the rows now in the grid, that is, those that passed the last search filter, whether
// selected or not.
std::vector<IUlv_ZXFJKC_SBZB*> TFrm_ZXFJKCList::GridRecords() const {
    std::vector<IUlv_ZXFJKC_SBZB*> records;
    if (FGrid)
        for (const auto& row : FGrid->DataList) records.push_back(AsRecord(row.Get()));
    return records;
}

// Locks the five long-running buttons while the body runs, because a progress view may process
// events and a second click could start another action. The body goes through Guarded, so a
// failure still reaches the code that unlocks them.
template <class F>
void TFrm_ZXFJKCList::Busy(const char* method, F&& body) {
    QPointer<TFrm_ZXFJKCList> self(this);
    const std::array<QWidget*, 5> buttons{btn_SB, btn_HQFK, btnDownLoad, btn_Exp, btn_Import};
    std::array<bool, 5> enabled{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The earlier state is remembered and put back, so a button that was already disabled
        // stays disabled afterwards.
        enabled[i] = buttons[i]->isEnabled();
        buttons[i]->setEnabled(false);
    }
    Guarded(method, std::forward<F>(body));
    // The progress view's loop may have let the view close meanwhile.
    if (!self) return;
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->setEnabled(enabled[i]);
}

void TFrm_ZXFJKCList::btn_SBClick() {
    Busy("btn_SBClick", [this] {
        // Report gets both the selected and all shown records, and the grid reloads only when it
        // returns true.
        if (Actions.Report(SelectedRecords(), GridRecords())) tmrInit->start();
    });
}

void TFrm_ZXFJKCList::btn_HQFKClick() {
    Busy("btn_HQFKClick", [this] {
        if (Actions.FeedBack(GridRecords())) tmrInit->start();
    });
}

void TFrm_ZXFJKCList::btnDownLoadClick() {
    Busy("btnDownLoadClick", [this] {
        if (Actions.Download()) tmrInit->start();
    });
}

void TFrm_ZXFJKCList::N_ModuleDownloadClick() {
    // Uses Guarded without Busy, so the buttons stay enabled while the template is fetched.
    Guarded("N_ModuleDownloadClick", [this] { Actions.DownloadTemplate(); });
}

void TFrm_ZXFJKCList::N_ExpAllClick() {
    Busy("N_ExpAllClick", [this] { Actions.ExportAll(); });
}

void TFrm_ZXFJKCList::N_ExpSelectClick() {
    Busy("N_ExpSelectClick", [this] {
        // The callback answers whether the export file for this folder, name and number already
        // exists. It passes the question text back through its last parameter, converting between
        // QString and std::string because ExportFileExists works with Qt strings.
        Actions.ExportSelected(SelectedRecords(), [this](const std::string& folder,
                                                         const std::string& name,
                                                         const std::string& number,
                                                         std::string& question) {
            QString asked;
            const bool exists =
                ExportFileExists(QString::fromStdString(folder), QString::fromStdString(name),
                                 QString::fromStdString(number), asked);
            question = asked.toStdString();
            return exists;
        });
    });
}

// Imports the Excel files of a chosen folder. An empty or invalid folder ends it silently, while a
// folder without Excel files brings a message. No reload is started here: that happens in event()
// when the CONST_UI_MSG_DataImported message arrives.
void TFrm_ZXFJKCList::N_ImportFileClick() {
    Guarded("N_ImportFileClick", [this] {
        auto ui = framework::GlobalVarsUIService();
        const std::string folder = ui->SelectFolder("选择专项附加扣除信息文件夹", "");
        std::error_code ec;
        // The overload with an error code reports an unreadable path as false and does not throw.
        if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
        const std::vector<std::string> files = GetExcelFileList(folder);
        if (files.empty()) {
            ui->ShowMessage("您选择的文件夹下没有Excel文件，请重新选择。", "", svclib::mkInfo);
            return;
        }
        std::string resultText;
        ImportExcelFiles(files, resultText, Handle());
        // The continuing-education view alone shows the mode text it handed over.
        if (Ctrl.Kind() == TZXFJKCKind::JXJY) ui->ShowResultWindow(resultText, "保存;确定", "导出");
    });
}

// Draws the edit image and, for records that have one to show, the feedback image, both centered
// vertically. With a row height of 30 the 20-pixel images start 5 pixels down. The feedback image
// starts 68 + 2 = 70 pixels from the cell's left edge. A record without the edit image gets no
// feedback image either.
void TFrm_ZXFJKCList::PaintOperationCell(QPainter& painter, const QRect& cell, int row) {
    try {
        IUlv_ZXFJKC_SBZB* record = RecordAt(row);
        if (!TZXFJKCListCtrl::ShowsEditImage(record)) return;
        const int editTop = cell.top() + (cell.height() - imgEdit.height()) / 2;
        painter.drawPixmap(cell.left(), editTop, imgEdit);
        // Stored relative to the cell and only at the first drawing, for example (0, 5, 40, 20) at
        // row height 30. One rectangle then serves all rows, which holds as long as they are
        // equally high.
        if (FEditRect.isEmpty())
            FEditRect = QRect(0, editTop - cell.top(), imgEdit.width(), imgEdit.height());
        if (!TZXFJKCListCtrl::ShowsFeedbackImage(record)) return;
        const int left = cell.left() + imgViewFK.width() + 2;
        const int top = cell.top() + (cell.height() - imgViewFK.height()) / 2;
        painter.drawPixmap(left, top, imgViewFK);
        if (FFeedbackRect.isEmpty())
            FFeedbackRect =
                QRect(left - cell.left(), top - cell.top(), imgViewFK.width(), imgViewFK.height());
    } catch (const std::exception& e) {
        framework::DebugLogError(Ctrl.Tag("VSTAfterCellPaint") + e.what());
    }
}

// Works out which image lies under the mouse and sets the cursor to match. The caller must make
// sure that FGrid exists.
void TFrm_ZXFJKCList::VSTMouseMove(const QPoint& pos) {
    // Cleared first, so that leaving the operation column also ends the hover state and a later
    // click elsewhere starts nothing.
    FOverEdit = FOverFeedback = false;
    QTreeView* main = FGrid->Frame().Main();
    QWidget* viewport = main->viewport();
    const QModelIndex index = main->indexAt(pos);
    const viewlib::TVSTColumn* column =
        index.isValid() ? FGrid->Columns.GetColumn(index.column()) : nullptr;
    if (!column || column->PropName != QStringLiteral("CZ")) {
        viewport->setCursor(Qt::ArrowCursor);
        return;
    }
    // Moves the stored rectangle to the cell under the mouse. With a cell at (600, 90) the edit
    // area (0, 5, 40, 20) covers x 600 to 639 and y 95 to 114. This tests position only; whether
    // the record allows the action is left to ClickAction. Before the first painting both
    // rectangles are empty and nothing is hit.
    const QPoint origin = main->visualRect(index).topLeft();
    if (FEditRect.translated(origin).contains(pos))
        FOverEdit = true;
    else if (FFeedbackRect.translated(origin).contains(pos))
        FOverFeedback = true;
    viewport->setCursor(FOverEdit || FOverFeedback ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool TFrm_ZXFJKCList::eventFilter(QObject* watched, QEvent* e) {
    if (FGrid && watched == FGrid->Frame().Main()->viewport() &&
        (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress)) {
        // A press hit-tests too: a click without a move before it lands where it is.
        const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
        Guarded("VSTMouseMove", [&] { VSTMouseMove(pos); });
    }
    // The event is only observed and then passed on, so the tree still selects rows and reports
    // clicks as usual.
    return Tfrm_CustomedViewer::eventFilter(watched, e);
}

// Takes the host's data-imported message as a request to reload and marks it as handled. Other
// events, including other host messages, go to the base class.
bool TFrm_ZXFJKCList::event(QEvent* e) {
    if (e->type() == host::TWindowMessageEvent::EventType() &&
        static_cast<host::TWindowMessageEvent*>(e)->Msg == CONST_UI_MSG_DataImported) {
        Guarded("WMDataImported", [this] { tmrInit->start(); });
        return true;
    }
    return Tfrm_CustomedViewer::event(e);
}

// Opens the page for a kind, replacing the one that is already open. Returns what RegisterWindow
// gives, or -1 when there is no host window service or an exception occurs.
int32_t ShowFillReport(TZXFJKCKind kind, int32_t hostValue) {
    (void)hostValue;
    const TZXFJKCKindInfo& info = KindInfo(kind);
    framework::TDebugScope trace(info.CreatorName);
    try {
        auto& current = CurrentViews()[static_cast<size_t>(kind)];
        if (TFrm_ZXFJKCList* old = current.data()) {
            // The host is told that its page closes, then the view goes at once.
            current = nullptr;
            // With WA_DeleteOnClose, close() only schedules the deletion. Deleting the view
            // directly afterwards also removes that pending request, so it is not destroyed twice.
            old->close();
            delete old;
        }
        // Owned by nobody: the host closes it and releases it then.
        auto* view = new TFrm_ZXFJKCList(nullptr, kind);
        // Stored before registration, so CurrentView already finds the view if registering it
        // leads to a lookup.
        current = view;
        host::IHostWindows* windows = viewlib::HostWindows();
        return windows ? windows->RegisterWindow(view) : -1;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + info.CreatorName + "]:" + e.what());
    }
    return -1;
}

// These six entry points differ only in the kind they fix; the value they pass on has no effect in
// ShowFillReport.
int32_t ShowFillJXJYReport(int32_t v) { return ShowFillReport(TZXFJKCKind::JXJY, v); }
int32_t ShowFillZFZJReport(int32_t v) { return ShowFillReport(TZXFJKCKind::ZFZJ, v); }
int32_t ShowFillZNJYReport(int32_t v) { return ShowFillReport(TZXFJKCKind::ZNJY, v); }
int32_t ShowFillDBYLReport(int32_t v) { return ShowFillReport(TZXFJKCKind::DBYL, v); }
int32_t ShowFillZFDKReport(int32_t v) { return ShowFillReport(TZXFJKCKind::ZFDK, v); }
int32_t ShowFillSYLRReport(int32_t v) { return ShowFillReport(TZXFJKCKind::SYLR, v); }

// Null when no view of this kind has been opened or the last one has been destroyed, so callers
// must test the result.
TFrm_ZXFJKCList* CurrentView(TZXFJKCKind kind) {
    return CurrentViews()[static_cast<size_t>(kind)].data();
}

}  // namespace deductview
