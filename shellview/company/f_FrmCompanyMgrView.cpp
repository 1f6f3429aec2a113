/*
 * Shows the companies in a grid where the user searches, sorts, ticks, edits remarks, adds,
 * deletes and finally enters one. FRules holds the list and the decisions; the grid is a copy
 * whose row numbers index that list, so a reload or a sort has to be followed by FillGrid. Ticks
 * and selection mirror each other, with FSyncing set while code writes to the grid so that its
 * signals do not loop back. Mouse and key events arrive through eventFilter. TCompanyMgrSelector
 * creates the view once, shows it modally and reads the choice from the rules.
 */
#include "shellview/company/f_FrmCompanyMgrView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "hostlib/HostMessages.h"
#include "viewlib/controls/CellEditors.h"
#include "viewlib/draw/StdFont.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::company {

namespace {

// Strings from the host are taken as UTF-8 and converted by this pair wherever text crosses to or
// from Qt.
QString Qs(const std::string& s) { return QString::fromStdString(s); }
std::string Ss(const QString& s) { return s.toStdString(); }

const QColor HeaderFill{244, 246, 249};
const QColor HeaderLine{236, 237, 241};
const QColor OddRowFill{242, 242, 242};
constexpr int IconSize = 20;

// The enter icon: an orange disc with a white arrow.
QPixmap EnterIcon() {
    QPixmap pm(IconSize, IconSize);
    // The corners outside the disc stay transparent, so the row colour shows through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 140, 26));
    p.drawEllipse(QRectF(0.5, 0.5, IconSize - 1, IconSize - 1));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(5, 10), QPointF(14, 10));
    p.drawLine(QPointF(10, 6), QPointF(14, 10));
    p.drawLine(QPointF(10, 14), QPointF(14, 10));
    return pm;
}

// Row colours, the enter icon and the remark editor of the grid.
class TMgrDelegate : public QStyledItemDelegate {
public:
    // The icon is drawn once here and reused for every row.
    explicit TMgrDelegate(QObject* parent) : QStyledItemDelegate(parent), FIcon(EnterIcon()) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Selection wins over the striping. Rows count from 0, so the second, fourth and sixth
        // rows get the tint.
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected          ? QColor(255, 236, 214)
                                 : index.row() % 2 ? OddRowFill
                                                   : QColor(Qt::white));
        if (index.column() == colEnter) {
            p->drawPixmap(TFrmCompanyMgrView::IconRectIn(option.rect), FIcon);
            return;
        }
        QStyleOptionViewItem o = option;
        // The row is already filled, so the selected and focus bits are taken out of the copied
        // option; otherwise the style would draw its own highlight over the fill.
        o.state &= ~QStyle::State_Selected;
        o.state &= ~QStyle::State_HasFocus;
        o.backgroundBrush = Qt::NoBrush;
        QStyledItemDelegate::paint(p, o, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // No editor means no editing: the remark is the one column that can be changed in place.
        if (index.column() != colRemark) return nullptr;
        auto* link = new viewlib::TPropertyEditLink(viewlib::TEditorKind::Text, parent);
        link->setObjectName("RemarkEditLink");
        link->Edit()->setMaxLength(MaxRemarkLength);
        link->Edit()->SetSideLines(0);
        return link;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        // Between the column's bounds, a little below the row's top.
        editor->setGeometry(option.rect.adjusted(1, 4, -1, -3));
    }

private:
    QPixmap FIcon;
};

viewlib::TUlvSpeedButton* MakeButton(QWidget* parent, const char* name, const char* text,
                                     viewlib::TModalButtonKind kind, QRect geometry) {
    auto* b = new viewlib::TUlvSpeedButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->SetButtonKind(kind);
    b->setGeometry(geometry);
    return b;
}

QLabel* MakeLabel(QWidget* parent, const char* text, QRect geometry, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(name);
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Widths and titles are indexed by column number, so both tables must keep the order of the column
// constants. The last width is just a start, as the header stretches its last section.
const int ColumnWidths[MgrColumnCount] = {30, 50, 190, 250, 150, 100, 130, 160, 60};
const char* const ColumnTitles[MgrColumnCount] = {
    "",     "序号", "纳税人识别号", "纳税人名称", "部门", "分部门申报", "个税当月申报状态",
    "备注", "操作"};

}  // namespace

// Used for painting the icon and for testing the mouse against it, so the clickable spot is the
// one that is drawn. In a cell of 60 × 36 the icon begins 20 to the right and 8 down.
QRect TFrmCompanyMgrView::IconRectIn(const QRect& cell) {
    return QRect(cell.x() + (cell.width() - IconSize) / 2,
                 cell.y() + (cell.height() - IconSize) / 2, IconSize, IconSize);
}

TFrmCompanyMgrView::TFrmCompanyMgrView(ICompanyMgrEnv& env, QWidget* owner)
    : Tfrm_CustomDlgNew(owner), FEnv(env), FRules(env) {
    setObjectName("TFrmCompanyMgrView");
    SetTitle(MgrTitle);
    setWindowTitle(MgrCaption);
    resize(MgrWidth, MgrHeight);
    // Kept as the base for later resizing in RefreshKjywrInfos.
    FInitialWidth = width();
    FBalloon.DisplayTime *= RemarkBalloonFactor;
    QWidget* body = pnl_client;
    QFont font = viewlib::StdFont();
    font.setPointSize(10);
    body->setFont(font);

    MakeLabel(body, "纳税人识别号：", QRect(10, 12, 110, 28));
    edtNSRSBH = new viewlib::TUlvEdit(body);
    edtNSRSBH->setObjectName("edtNSRSBH");
    edtNSRSBH->setGeometry(122, 12, 200, 28);
    // Numbers are typed in Latin letters and digits.
    edtNSRSBH->setInputMethodHints(Qt::ImhLatinOnly);
    MakeLabel(body, "纳税人名称：", QRect(332, 12, 100, 28));
    edtNSRMC = new viewlib::TUlvEdit(body);
    edtNSRMC->setObjectName("edtNSRMC");
    edtNSRMC->setGeometry(434, 12, 200, 28);
    btnSearch = MakeButton(body, "btnSearch", "查询", viewlib::TModalButtonKind::mbkSearch,
                           QRect(650, 12, 80, 28));

    chbAll = new viewlib::TUlvCheckBox(body);
    chbAll->setObjectName("chbAll");
    chbAll->setText("全选");
    chbAll->setGeometry(14, 52, 80, 26);
    // The left position of 0 is not final for either button; Arrange works it out from the
    // dialog's width.
    btnAdd = MakeButton(body, "btnAdd", "添加", viewlib::TModalButtonKind::mbkNormal,
                        QRect(0, 50, 80, 28));
    btnDelete = MakeButton(body, "btnDelete", "删除", viewlib::TModalButtonKind::mbkNormal,
                           QRect(0, 50, 80, 28));

    VSTMain = new QTableWidget(0, MgrColumnCount, body);
    VSTMain->setObjectName("VSTMain");
    // A view does not take ownership of its delegate, so the grid is given as its parent.
    VSTMain->setItemDelegate(new TMgrDelegate(VSTMain));
    VSTMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    VSTMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Nothing the user does opens an editor directly; EditRemark is the way in, so it can hide the
    // balloon first.
    VSTMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VSTMain->setShowGrid(false);
    VSTMain->setFont(font);
    VSTMain->verticalHeader()->hide();
    VSTMain->verticalHeader()->setDefaultSectionSize(MgrRowHeight);
    VSTMain->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    auto* header = VSTMain->horizontalHeader();
    header->setFixedHeight(MgrHeaderHeight);
    header->setHighlightSections(false);
    // The header merely shows the arrow. The table's own sorting stays off, since moving items in
    // the grid would break the match between its rows and the rules' list.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(colNumber, Qt::AscendingOrder);
    header->setStretchLastSection(true);
    header->setStyleSheet(QString("QHeaderView::section { background: %1; border: none;"
                                  " border-right: 1px solid %2; border-bottom: 1px solid %2; }")
                              .arg(HeaderFill.name(), HeaderLine.name()));
    for (int c = 0; c < MgrColumnCount; ++c) {
        VSTMain->setHorizontalHeaderItem(c, new QTableWidgetItem(ColumnTitles[c]));
        VSTMain->setColumnWidth(c, ColumnWidths[c]);
    }
    VSTMain->setMouseTracking(true);
    // Mouse events go to the viewport and key events to the grid itself, so the filter is needed
    // on both.
    VSTMain->viewport()->installEventFilter(this);
    VSTMain->installEventFilter(this);
    header->viewport()->setMouseTracking(true);
    header->viewport()->installEventFilter(this);

    // The statistics sit in the bottom bar.
    pnl_KjywrInfo = new QWidget(pnl_bottom);
    pnl_KjywrInfo->setObjectName("pnl_KjywrInfo");
    pnl_KjywrInfo->setGeometry(10, 10, 560, 30);
    pnl_KjywrInfo->setFont(font);
    auto caption = [&](const char* text, int x, int w) {
        auto* l = new QLabel(text, pnl_KjywrInfo);
        l->setGeometry(x, 0, w, 30);
        return l;
    };
    auto value = [&](const char* name, int x) {
        auto* l = new QLabel("0", pnl_KjywrInfo);
        l->setObjectName(name);
        l->setGeometry(x, 0, 60, 30);
        l->setStyleSheet("color: rgb(255,120,0);");
        return l;
    };
    caption("个税企业总数：", 0, 100);
    lbl_QYZS = value("lbl_QYZS", 100);
    caption("已申报数：", 170, 80);
    lbl_YSB = value("lbl_YSB", 250);
    caption("未申报数：", 320, 80);
    lbl_WSB = value("lbl_WSB", 400);

    connect(btnSearch, &QAbstractButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnAdd, &QAbstractButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDelete, &QAbstractButton::clicked, this, [this] { btnDeleteClick(); });
    // `clicked` is not raised by setChecked, so the code that keeps this box in step with the rows
    // does not end up in chbAllClick.
    connect(chbAll, &QAbstractButton::clicked, this, [this] { chbAllClick(); });
    connect(VSTMain, &QTableWidget::itemSelectionChanged, this, [this] { SyncTicksToSelection(); });
    // Raised for writes by code as well as by the user; FSyncing separates the two, so a method
    // that fills or ticks cells must set it.
    connect(VSTMain, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (FSyncing) return;
        if (item->column() == colCheck) RowTickChanged(item->row());
        if (item->column() == colRemark) RemarkEdited(item->row());
    });
    connect(header, &QHeaderView::sectionClicked, this, [this](int c) { VSTMainHeaderClick(c); });
    // The close button ends with no company.
    disconnect(btn_Close, nullptr, this, nullptr);
    // Earlier connections from the button to this dialog are cut first, so that no other handler
    // closes the dialog beside this one.
    connect(btn_Close, &QToolButton::clicked, this, [this] { sbtn_CloseClick(); });
    // Set last: from here on the event filter and the resize handler may use the widgets created
    // above.
    FReady = true;
}

TFrmCompanyMgrView::~TFrmCompanyMgrView() {
    // Sends events that still arrive during the teardown to the base and away from the grid.
    FReady = false;
    HideBalloon();
}

void TFrmCompanyMgrView::showEvent(QShowEvent* e) {
    Tfrm_CustomDlgNew::showEvent(e);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; it must not reload the list.
    if (!e->spontaneous()) FormShow();
}

void TFrmCompanyMgrView::FormShow() {
    TMgrTrace trace(FEnv, "TFrmCompanyMgrView.FormShow");
    try {
        if (!FShownBefore) FShownBefore = true;
        // The view is used again for later calls, so the previous choice must not survive into
        // this one.
        FRules.Chosen = nullptr;
        RefreshKjywrInfos();
        if (FEnv.EditionCode() == "M7") {
            pnl_KjywrInfo->hide();
            VSTMain->setColumnHidden(colDeclared, true);
        }
        // Comes after the loading, so that the counts belong to the list now on screen.
        UpdateKjywrInfoTip();
        FLastRemarkRow = -1;
        // Cleared after the refresh has passed it to DeleteVisible; later refreshes pass false.
        FFirstDisplay = false;
        FEnv.CloseSplash();
    } catch (const std::exception& ex) {
        FEnv.LogError(std::string("[TFrmCompanyMgrView.FormShow]") + ex.what());
    }
}

void TFrmCompanyMgrView::RefreshKjywrInfos() {
    TMgrTrace trace(FEnv, "TFrmCompanyMgrView.RefreshKjywrInfos");
    try {
        // The search texts are read from the edits each time, so a refresh after adding or
        // deleting keeps the filter.
        FRules.LoadFilteredCompanies(Ss(edtNSRSBH->text()), Ss(edtNSRMC->text()));
        const bool departments = FRules.DepartmentColumns();
        VSTMain->setColumnHidden(colDept, !departments);
        VSTMain->setColumnHidden(colDeptState, !departments);
        // Counted from the initial width and not the present one; otherwise every refresh with
        // departments would make the dialog wider by the same amount again.
        resize(FInitialWidth + (departments ? DepartmentExtraWidth : 0), height());
        FillGrid();
        // Settled before Arrange, which places the add button according to whether this one is
        // visible.
        btnDelete->setVisible(FRules.DeleteVisible(FFirstDisplay));
        Arrange();
    } catch (const std::exception& ex) {
        FEnv.LogError(std::string("[TFrmCompanyMgrView.RefreshKjywrInfos]") + ex.what());
    }
}

void TFrmCompanyMgrView::FillGrid() {
    // Creating the cells must not look like ticking or editing by the user.
    FSyncing = true;
    VSTMain->setUpdatesEnabled(false);
    VSTMain->clearContents();
    VSTMain->setRowCount(FRules.Count());
    for (int r = 0; r < FRules.Count(); ++r) {
        auto* check = new QTableWidgetItem();
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        check->setCheckState(Qt::Unchecked);
        VSTMain->setItem(r, colCheck, check);
        for (int c = colIndex; c < MgrColumnCount; ++c) {
            auto* item = new QTableWidgetItem(Qs(FRules.Text(r, c)));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // The cell needs this flag even though the edit triggers are off: editItem refuses an
            // item that is not editable.
            if (c == colRemark) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            if (c == colIndex) item->setTextAlignment(Qt::AlignCenter);
            VSTMain->setItem(r, c, item);
        }
    }
    VSTMain->setUpdatesEnabled(true);
    // Released before the first row is selected, so that a change of selection made below reaches
    // SyncTicksToSelection and the ticks follow it.
    FSyncing = false;
    chbAll->setChecked(false);
    if (FRules.Count() > 0) {
        VSTMain->setCurrentCell(0, colIndex);
        VSTMain->selectRow(0);
        VSTMain->setFocus();
    }
}

void TFrmCompanyMgrView::Arrange() {
    // The buttons at the right end, the grid below them; the client lies between the title and
    // the bottom bar.
    const int w = width();
    const int h = height() - pnl_Titile->height() - pnl_Bottom->height();
    btnDelete->move(w - 10 - 80, 50);
    // With a width of 1000, delete sits at 910 and add at 820, or at 910 when delete is hidden.
    // isVisibleTo is asked because isVisible would say no for as long as the dialog itself is not
    // on screen.
    btnAdd->move(w - 10 - 80 - (btnDelete->isVisibleTo(this) ? 90 : 0), 50);
    // For a client height of 500 the grid starts at 86 and is 404 high, which leaves 10 below it.
    // In a very low window it keeps a height of 100.
    VSTMain->setGeometry(10, 86, w - 20, std::max(100, h - 96));
}

void TFrmCompanyMgrView::resizeEvent(QResizeEvent* e) {
    Tfrm_CustomDlgNew::resizeEvent(e);
    // A resize can arrive before the constructor has finished, when the buttons and the grid may
    // not exist.
    if (FReady) Arrange();
}

void TFrmCompanyMgrView::UpdateKjywrInfoTip() {
    TMgrTrace trace(FEnv, "TFrmCompanyMgrView.UpdateKjywrInfoTip");
    const TMgrStatistics s = FRules.Statistics();
    lbl_QYZS->setText(QString::number(s.Total));
    lbl_YSB->setText(QString::number(s.Declared));
    lbl_WSB->setText(QString::number(s.Undeclared));
}

void TFrmCompanyMgrView::btnAddClick() {
    // False means there is no change to show, so the list is not loaded again.
    if (!FRules.AddClick()) return;
    RefreshKjywrInfos();
    UpdateKjywrInfoTip();
}

// Gives row numbers in ascending order. They index the rules' list as it stands now and lose their
// meaning with the next load or sort.
std::vector<int> TFrmCompanyMgrView::TickedRows() const {
    std::vector<int> rows;
    for (int r = 0; r < VSTMain->rowCount(); ++r)
        if (auto* it = VSTMain->item(r, colCheck); it && it->checkState() == Qt::Checked)
            rows.push_back(r);
    return rows;
}

void TFrmCompanyMgrView::btnDeleteClick() {
    // The rows are read and used before the refresh, while they still match the list.
    if (!FRules.DeleteClick(TickedRows())) return;
    RefreshKjywrInfos();
    UpdateKjywrInfoTip();
}

void TFrmCompanyMgrView::sbtn_CloseClick() {
    FRules.CloseClick();
    done(QDialog::Rejected);
}

void TFrmCompanyMgrView::SetRowTicked(int row, bool on) {
    // Writing the state raises itemChanged, so callers set FSyncing first. A row without a tick
    // cell is left alone.
    if (auto* it = VSTMain->item(row, colCheck))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Carries a change of selection over to the ticks; RowTickChanged does the reverse. The flag keeps
// one from starting the other.
void TFrmCompanyMgrView::SyncTicksToSelection() {
    if (FSyncing) return;
    FSyncing = true;
    for (int r = 0; r < VSTMain->rowCount(); ++r)
        SetRowTicked(r, VSTMain->selectionModel()->isRowSelected(r, QModelIndex()));
    // The box is on when every row is ticked: three of three turns it on, two of three turns it
    // off, and so does an empty grid.
    chbAll->setChecked(VSTMain->rowCount() > 0 && int(TickedRows().size()) == VSTMain->rowCount());
    FSyncing = false;
}

void TFrmCompanyMgrView::RowTickChanged(int row) {
    FSyncing = true;
    const bool ticked = VSTMain->item(row, colCheck)->checkState() == Qt::Checked;
    // Spans the row from its first column to its last, hidden ones included, because isRowSelected
    // asks for the complete row.
    const QItemSelection line(VSTMain->model()->index(row, 0),
                              VSTMain->model()->index(row, MgrColumnCount - 1));
    // Neither command clears the rest, so ticking one box adds to the rows already chosen.
    VSTMain->selectionModel()->select(
        line, ticked ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    chbAll->setChecked(VSTMain->rowCount() > 0 && int(TickedRows().size()) == VSTMain->rowCount());
    FSyncing = false;
}

void TFrmCompanyMgrView::chbAllClick() {
    // Both the ticks and the selection are written here, so the handlers that would copy one to
    // the other stay quiet.
    FSyncing = true;
    const bool on = chbAll->isChecked();
    for (int r = 0; r < VSTMain->rowCount(); ++r) SetRowTicked(r, on);
    if (on)
        VSTMain->selectAll();
    else
        VSTMain->clearSelection();
    FSyncing = false;
}

void TFrmCompanyMgrView::EditRemark(int row) {
    // A click outside the rows gives -1, which ends here.
    if (row < 0 || row >= VSTMain->rowCount()) return;
    HideBalloon();
    VSTMain->setCurrentCell(row, colRemark);
    VSTMain->editItem(VSTMain->item(row, colRemark));
}

void TFrmCompanyMgrView::RemarkEdited(int row) {
    auto company = FRules.At(row);
    if (!company) return;
    // Runs when the editor has written its text to the cell; the rules decide whether the remark
    // is stored.
    FRules.SaveRemark(row, Ss(VSTMain->item(row, colRemark)->text()));
    // The cell shows what the company holds: the saved text, or the old one after a refusal.
    FSyncing = true;
    // Without the flag this write would raise itemChanged and start another save.
    VSTMain->item(row, colRemark)->setText(Qs(company->GetBZ()));
    FSyncing = false;
}

void TFrmCompanyMgrView::ShowBalloon(const std::string& text, const QPoint& at) {
    // The kept text also serves as the sign that a balloon is up: HideBalloon returns at once
    // while it is empty.
    FBalloonText = text;
    FBalloon.ShowText(text, at.x(), at.y());
}

void TFrmCompanyMgrView::HideBalloon() {
    if (FBalloonText.empty()) return;
    FBalloonText.clear();
    FBalloon.Hide();
}

// Works out afresh what lies under the mouse and leaves the answer in FOverIcon and FOverRemark,
// which VSTMainClick reads.
void TFrmCompanyMgrView::VSTMainMouseMove(const QPoint& pos) {
    const QModelIndex index = VSTMain->indexAt(pos);
    FOverIcon = FOverRemark = false;
    auto company = index.isValid() ? FRules.At(index.row()) : nullptr;
    if (company && index.column() == colEnter) {
        const QRect cell = VSTMain->visualRect(index);
        FOverIcon = IconRectIn(cell).contains(pos);
    } else if (company && index.column() == colRemark) {
        FOverRemark = true;
        // The balloon is handled once on reaching another row, not at each small movement within
        // the same cell.
        if (index.row() != FLastRemarkRow) {
            FLastRemarkRow = index.row();
            const QRect cell = VSTMain->visualRect(index);
            // An empty remark has nothing to show, but the balloon of the row before must still
            // go.
            if (company->GetBZ().empty())
                HideBalloon();
            else
                ShowBalloon(company->GetBZ(),
                            VSTMain->viewport()->mapToGlobal(cell.topLeft() + QPoint(35, 31)));
        }
    } else {
        // Forgets the row, so that coming back to the same remark shows its balloon again.
        FLastRemarkRow = -1;
    }
    if (FOverIcon) {
        VSTMain->viewport()->setCursor(Qt::PointingHandCursor);
    } else if (!FOverRemark) {
        VSTMain->viewport()->unsetCursor();
        HideBalloon();
    }
}

void TFrmCompanyMgrView::VSTMainClick(const QPoint& pos) {
    TMgrTrace trace(FEnv, "TFrmCompanyMgrView.VSTMainClick");
    try {
        // Brings the two flags up to date for this very position; a click need not follow a mouse
        // move.
        VSTMainMouseMove(pos);
        if (!FOverIcon) {
            if (FOverRemark) EditRemark(VSTMain->indexAt(pos).row());
            return;
        }
        // The same path as the Enter key, except that VSTMainEnter takes the current row and
        // passes false.
        CloseWith(FRules.EnterCompany(VSTMain->indexAt(pos).row(), true));
    } catch (const std::exception& ex) {
        FEnv.LogError(std::string("[TFrmCompanyMgrView.VSTMainClick]") + ex.what());
    }
}

void TFrmCompanyMgrView::VSTMainEnter() {
    try {
        CloseWith(FRules.EnterCompany(VSTMain->currentRow(), false));
    } catch (const std::exception& ex) {
        FEnv.LogError(std::string("[TFrmCompanyMgrView.VSTMainClick]") + ex.what());
    }
}

void TFrmCompanyMgrView::CloseWith(TEnterResult result) {
    // With None no company was entered, and the dialog stays open.
    if (result == TEnterResult::None) return;
    HideBalloon();
    done(QDialog::Accepted);
}

void TFrmCompanyMgrView::VSTMainHeaderClick(int column) {
    if (column < 0 || column >= MgrColumnCount) return;
    // A click on another column starts ascending; further clicks on it turn the order round:
    // ascending, descending, ascending.
    FSortAscending = column == FSortColumn ? !FSortAscending : true;
    FSortColumn = column;
    VSTMain->horizontalHeader()->setSortIndicator(
        column, FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The list is sorted first and the grid filled anew from it, which keeps row numbers and
    // companies together. The old ticks go with the old cells.
    FRules.Sort(column, FSortAscending);
    FillGrid();
}

bool TFrmCompanyMgrView::eventFilter(QObject* watched, QEvent* e) {
    // The base filters events from its own construction on: the grid may not exist yet.
    if (!FReady) return Tfrm_CustomDlgNew::eventFilter(watched, e);
    if (watched == VSTMain->viewport()) {
        if (e->type() == QEvent::MouseMove)
            VSTMainMouseMove(static_cast<QMouseEvent*>(e)->position().toPoint());
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
            // Clicks on the tick column are left to the table, which flips the box and so reaches
            // RowTickChanged. A click on empty space has column -1, goes on to VSTMainClick and
            // finds nothing to do there.
            if (VSTMain->indexAt(pos).column() != colCheck) VSTMainClick(pos);
        }
    } else if (watched == VSTMain->horizontalHeader()->viewport()) {
        // Over the header the grid gets no more mouse moves, so the balloon has to be taken down
        // here.
        if (e->type() == QEvent::MouseMove) {
            HideBalloon();
            FLastRemarkRow = -1;
        }
    } else if (watched == VSTMain && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Covers the main key and the one on the number pad. Returning true stops the key here, so
        // it does not also reach the grid or the dialog's own key handling.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            VSTMainEnter();
            return true;
        }
    }
    return Tfrm_CustomDlgNew::eventFilter(watched, e);
}

namespace {

// The window the clerk works in: the active one, else the host's main frame.
QWidget* WorkWindow(const QWidget* self) {
    // The dialog itself is passed over, or it would be centred on its own old place.
    if (QWidget* active = QApplication::activeWindow(); active && active != self) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != self && w->isVisible() && w->objectName() == hostlib::MainFrameClass) return w;
    return nullptr;
}

// The dialog has no owner (it outlives every page): left to the window system it shows at the
// screen's corner. It is centred over the window it was asked from, within that screen.
void PlaceOverWorkWindow(QWidget& dialog) {
    QWidget* over = WorkWindow(&dialog);
    // With no window to go by, the position is left as it is.
    if (!over) return;
    // A window without a screen gives an empty area, which CentredOver takes to mean no limits.
    const QRect area = over->screen() ? over->screen()->availableGeometry() : QRect();
    dialog.move(CentredOver(dialog.size(), over->frameGeometry(), area));
}

}  // namespace

// For a dialog of 1000 × 600 over a window of 800 × 500 at (0, 100), centring gives (-100, 50). On
// a screen area of 1920 × 1040 at the origin the left edge is then moved in to 0, so the result is
// (0, 50).
QPoint CentredOver(const QSize& size, const QRect& over, const QRect& area) {
    QRect place(QPoint(), size);
    place.moveCenter(over.center());
    if (area.isEmpty()) return place.topLeft();
    // Within the area; a dialog larger than it keeps its top left corner in it.
    place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() + 1 - size.width())));
    // bottom() is the last pixel inside the area, hence the + 1: with 1039 + 1 - 600 the top may
    // go down to 440. The outer max is applied last, so the top edge wins when both limits cannot
    // be met.
    place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() + 1 - size.height())));
    return place.topLeft();
}

void TCompanyMgrSelector::Select(framework::IKjywrInfos*,
                                 rtl::Ref<framework::IKjywrInfo>& company) {
    // The companies offered are not used: the view lists the valid ones itself.
    TMgrTrace trace(*FEnv, "TFrmCompanyMgrView.Select");
    // Set first, so that a failure below hands back no company and not the one the caller came
    // with.
    company = nullptr;
    try {
        // Created on the first call and then kept, so the search texts and the sort column carry
        // over to the next one.
        if (!FView) FView = std::make_unique<TFrmCompanyMgrView>(*FEnv);
        PlaceOverWorkWindow(*FView);
        FView->ShowModal();
        // The choice is read from the rules, where FormShow cleared it at the start; ShowModal's
        // own result is not needed.
        company = FView->Rules().Chosen;
    } catch (const std::exception& e) {
        FEnv->LogError(std::string("[TFrmCompanyMgrView.Select]") + e.what());
    }
}

}  // namespace shellview::company
