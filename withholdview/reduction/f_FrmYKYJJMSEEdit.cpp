/*
 * Builds two modal dialogs: an editor for the detail rows of one summary, and a list of stale
 * detail rows that can be cleared. The editor keeps its data in Ctrl: the tree shows texts read
 * from it, and the delegate hands finished cell edits back through EndEdit and then rereads the
 * row. Prepare opens a summary in Ctrl before the header and buttons are filled, while the rows
 * are rebuilt through the OnRefill callback. Clicks reach the cells through an event filter on the
 * tree's viewport, and the buttons end an open cell edit before they act. One editor instance is
 * kept and reused, whereas the list is built anew for each showing.
 */
#include "withholdview/reduction/f_FrmYKYJJMSEEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "viewlib/controls/CellEditors.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/grid/Values.h"
#include "viewlib/panel/VornPanel.h"
#include "withholdview/f_YKYJValueObjects.h"

namespace withholdview {

using namespace withholdcore;

namespace {

// Side length in pixels shared by painting and hit testing, since both take their rectangles from
// AddRect and DeleteRect.
constexpr int IconSize = 18;
using C = TJMSEEditController;

QString QText(const std::string& text) { return QString::fromStdString(text); }

// Draws a filled circle with a white minus, and adds the vertical stroke when plus is set. The
// strokes reach 4 pixels to each side of the centre, so they stay inside an 18 pixel circle. The
// painter is shared with the rest of the view, hence the save and restore around the changed pen,
// brush and hint.
void DrawRoundIcon(QPainter& p, const QRect& r, const QColor& colour, bool plus) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(r);
    p.setPen(QPen(Qt::white, 2));
    const QPoint c = r.center();
    p.drawLine(c.x() - 4, c.y(), c.x() + 4, c.y());
    if (plus) p.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
    p.restore();
}

// The add and delete pictures of the operation column and the cell editors: combo boxes for
// item and nature, the number editor for the amount.
class TJMEditDelegate : public QStyledItemDelegate {
public:
    // The tree is the parent and deletes the delegate with itself, so form.VSTEdit must already
    // exist when this is constructed.
    explicit TJMEditDelegate(Tfrm_YKYJJMSEEdit& form)
        : QStyledItemDelegate(form.VSTEdit), FForm(form) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base class paints background and text first; the icons would be covered if they were
        // drawn before it.
        QStyledItemDelegate::paint(p, option, index);
        if (index.column() == C::ColumnOperation) {
            DrawRoundIcon(*p, Tfrm_YKYJJMSEEdit::AddRect(option.rect), QColor(0x31, 0xC3, 0x7C),
                          true);
            DrawRoundIcon(*p, Tfrm_YKYJJMSEEdit::DeleteRect(option.rect), QColor(0xFC, 0x55, 0x41),
                          false);
        }
    }
    // Returning nullptr keeps a cell closed, which happens for a read-only summary and for columns
    // outside the range from ColumnItem to ColumnAmount. The range test relies on the editable
    // columns having consecutive numbers.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const int column = index.column();
        if (!FForm.Ctrl.Editable || column < C::ColumnItem || column > C::ColumnAmount)
            return nullptr;
        const int row = index.row();
        viewlib::TPropertyEditLink* link = nullptr;
        if (column == C::ColumnAmount) {
            link = new viewlib::TPropertyEditLink(viewlib::TEditorKind::Number, parent);
            link->SetMoney(false);
        } else {
            link = new viewlib::TPropertyEditLink(viewlib::TEditorKind::Combo, parent);
            // Row and column are captured by value because the callback can run after createEditor
            // has returned; the form is captured by reference and outlives its editors.
            link->OnInitComboBox = [&form = FForm, row, column](viewlib::TUlvComboBox* combo) {
                int current = 0;
                combo->clear();
                for (const std::string& name : form.Ctrl.Choices(row, column, current))
                    combo->addItem(QText(name));
                combo->setCurrentIndex(current);
            };
        }
        // Enter ends the edit inside the link, which writes the cell itself and then tells us.
        link->OnEndEdit = [this, row, column](viewlib::TPropertyEditLink* l) {
            Take(*l, row, column);
        };
        // Remembered so that Discard can close this editor when the rows are rebuilt or the dialog
        // is hidden.
        FActive = link;
        return link;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* link = qobject_cast<viewlib::TPropertyEditLink*>(editor);
        // Once: the link writes the cell itself at the end, which must not reset the editor.
        if (!link || link->property("Primed").toBool()) return;
        // The mark is set before the value, so a nested call caused by SetCellValue returns early.
        link->setProperty("Primed", true);
        if (index.column() == C::ColumnAmount) {
            // The amount starts from the text shown in the cell, while the combo columns take
            // their start value from the controller's list of choices.
            link->SetCellValue(index.data(Qt::DisplayRole).toString());
        } else {
            int current = 0;
            const auto choices = FForm.Ctrl.Choices(index.row(), index.column(), current);
            link->SetCellValue(QText(choices[static_cast<size_t>(current)]));
        }
    }
    // The model argument is ignored on purpose: the value goes to the controller, and the cell
    // text then comes back from there through RefreshRow.
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        if (auto* link = qobject_cast<viewlib::TPropertyEditLink*>(editor))
            Take(*link, index.row(), index.column());
    }
    // The edited value into the working copy; the row shown anew when it changed.
    void Take(viewlib::TPropertyEditLink& link, int row, int column) const {
        // The link may deliver a Currency or some other variant. A Currency is turned into text by
        // its own ToString(2), anything else by the variant's string conversion, so EndEdit gets a
        // plain string either way.
        const QVariant value = link.CellValue();
        const std::string text = value.metaType() == QMetaType::fromType<rtl::Currency>()
                                     ? value.value<rtl::Currency>().ToString(2)
                                     : value.toString().toStdString();
        FForm.Ctrl.EndEdit(row, column, text);
        // Always from the working copy: a refused or unchanged value shows what is kept.
        FForm.RefreshRow(row);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // Compared first, so that destroying an earlier editor does not forget a newer one that is
        // already open.
        if (editor == FActive) FActive = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    // Closes the open editor without emitting commitData, so the view does not call setModelData
    // for it. NoHint keeps the view from moving on to edit another cell.
    void Discard() {
        if (FActive) emit const_cast<TJMEditDelegate*>(this)->closeEditor(FActive, NoHint);
        FActive = nullptr;
    }
    viewlib::TPropertyEditLink* Active() const {
        return qobject_cast<viewlib::TPropertyEditLink*>(FActive.data());
    }

private:
    Tfrm_YKYJJMSEEdit& FForm;
    // Mutable because createEditor and destroyEditor are const. The QPointer turns null by itself
    // if the editor is deleted some other way.
    mutable QPointer<QWidget> FActive;
};

QLabel* Label(QWidget* parent, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* EditButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setMinimumSize(80, 30);
    return b;
}

}  // namespace

// Centres the icon vertically, 4 pixels from the left edge. For a cell at 0,0 with height 30 the
// top is (30 - 18) / 2 = 6, so the icon covers x 4 to 21 and y 6 to 23.
QRect Tfrm_YKYJJMSEEdit::AddRect(const QRect& cell) {
    return QRect(cell.left() + 4, cell.top() + (cell.height() - IconSize) / 2, IconSize, IconSize);
}

// The same square moved right by 20 pixels, which leaves a gap of 2. With the cell at x 0 it
// covers x 24 to 41, so the column needs at least 42 pixels to show both icons.
QRect Tfrm_YKYJJMSEEdit::DeleteRect(const QRect& cell) {
    return AddRect(cell).translated(IconSize + 2, 0);
}

Tfrm_YKYJJMSEEdit::Tfrm_YKYJJMSEEdit() : Tfrm_CustomedDlg(nullptr) {
    setObjectName("Tfrm_YKYJJMSEEdit");
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(16, 8, 16, 8);
    auto* info = new QGridLayout();
    lblValueXM = Label(pnlBody, "lblValueXM");
    lblValueZZLX = Label(pnlBody, "lblValueZZLX");
    lblValueZZHM = Label(pnlBody, "lblValueZZHM");
    lblValueSDXM = Label(pnlBody, "lblValueSDXM");
    lblZJMSE = Label(pnlBody, "lblZJMSE", QStringLiteral("总减免税额：  "));
    lblValueJMSE = Label(pnlBody, "lblValueJMSE");
    const std::pair<QLabel*, QLabel*> cells[] = {
        {Label(pnlBody, "lblXM", QStringLiteral("姓名：")), lblValueXM},
        {Label(pnlBody, "lblZZLX", QStringLiteral("证照类型：")), lblValueZZLX},
        {Label(pnlBody, "lblZZHM", QStringLiteral("证照号码：")), lblValueZZHM},
        {Label(pnlBody, "lblSDXM", QStringLiteral("所得项目：")), lblValueSDXM},
        {lblZJMSE, lblValueJMSE}};
    // Three label and value pairs fit in one grid row. The last pair, i = 4, lands in row 1 with
    // its label in column 2 and its value in column 3.
    for (int i = 0; i < 5; ++i) {
        info->addWidget(cells[i].first, i / 3, (i % 3) * 2, Qt::AlignRight);
        info->addWidget(cells[i].second, i / 3, (i % 3) * 2 + 1);
        cells[i].second->setMinimumWidth(150);
    }
    body->addLayout(info);

    VSTEdit = new QTreeWidget(pnlBody);
    VSTEdit->setObjectName("VSTEdit");
    VSTEdit->setRootIsDecorated(false);
    VSTEdit->setColumnCount(5);
    viewlib::SetVSTStyle(*VSTEdit);
    const int widths[] = {46, 403, 200, 120, 100};
    for (int i = 0; i < 5; ++i) VSTEdit->setColumnWidth(i, widths[i]);
    VSTEdit->header()->setStretchLastSection(true);
    VSTEdit->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Qt opens no editor on its own; editing starts through EditCell, which checks Ctrl.Editable
    // first.
    VSTEdit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VSTEdit->setItemDelegate(new TJMEditDelegate(*this));
    // Without tracking, move events arrive only while a button is held, and the hand cursor over
    // the icons would not follow the mouse.
    VSTEdit->setMouseTracking(true);
    // Mouse events of a scroll area go to its viewport, so a filter on the tree itself would miss
    // them.
    VSTEdit->viewport()->installEventFilter(this);
    body->addWidget(VSTEdit, 1);
    // The sum of the five column widths plus 60 pixels for margins and scroll bar, 929 in all.
    // Change it together with the widths array.
    resize(46 + 403 + 200 + 120 + 100 + 60, 440);

    auto* buttons = new QHBoxLayout(pnl_Bottom);
    buttons->setContentsMargins(16, 8, 16, 8);
    btnBtnPrev = EditButton(pnl_Bottom, "btnBtnPrev", "上一条");
    btnBtnNext = EditButton(pnl_Bottom, "btnBtnNext", "下一条");
    btnSave = EditButton(pnl_Bottom, "btnSave", "保存");
    btnCancel = EditButton(pnl_Bottom, "btnCancel", "取消");
    buttons->addWidget(btnBtnPrev);
    buttons->addWidget(btnBtnNext);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    connect(btnBtnPrev, &QPushButton::clicked, this, &Tfrm_YKYJJMSEEdit::btnBtnPrevClick);
    connect(btnBtnNext, &QPushButton::clicked, this, &Tfrm_YKYJJMSEEdit::btnBtnNextClick);
    connect(btnSave, &QPushButton::clicked, this, &Tfrm_YKYJJMSEEdit::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Set after the tree and its delegate exist, because RefreshGrid uses both, and before
    // FormCreate so that the controller has its callback from the start.
    Ctrl.OnRefill = [this] { RefreshGrid(); };
    Ctrl.FormCreate();
}

// Open must come first: the header texts and the button states are read from the controller. The
// rows are not filled here but whenever the controller calls OnRefill.
void Tfrm_YKYJJMSEEdit::Prepare(rtl::Ref<IUlv_YKYJ_JMSummary> summary, bool editable,
                                TJMRefresh refresh, TJMNavigate navigate) {
    Ctrl.Open(std::move(summary), editable, std::move(refresh), std::move(navigate));
    ShowHeader();
    UpdateButtons();
}

// Fills the labels, the title, the total label and the column titles from the controller. An
// exception is logged and ends the fill at that point, so texts set before it stay and later ones
// keep their old content.
void Tfrm_YKYJJMSEEdit::ShowHeader() {
    try {
        const auto texts = Ctrl.HeaderTexts();
        lblValueXM->setText(QText(texts[0]));
        lblValueZZLX->setText(QText(texts[1]));
        lblValueZZHM->setText(QText(texts[2]));
        lblValueSDXM->setText(QText(texts[3]));
        lblValueJMSE->setText(QText(texts[4]));
        const QString caption = QText(Ctrl.Caption());
        setWindowTitle(caption);
        SetTitle(caption);
        lblZJMSE->setText(QText(Ctrl.TotalLabel()));
        QStringList titles;
        for (const std::string& t : Ctrl.ColumnTitles()) titles << QText(t);
        VSTEdit->setHeaderLabels(titles);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJJMSEEdit.InitTitleText]") + e.what());
    }
}

void Tfrm_YKYJJMSEEdit::UpdateButtons() {
    btnSave->setEnabled(Ctrl.Editable);
    btnBtnPrev->setEnabled(Ctrl.PrevEnabled);
    btnBtnNext->setEnabled(Ctrl.NextEnabled);
}

void Tfrm_YKYJJMSEEdit::RefreshGrid() {
    // An open editor belongs to a row that clear is about to delete, so it is closed first and its
    // value is dropped.
    static_cast<TJMEditDelegate*>(VSTEdit->itemDelegate())->Discard();
    VSTEdit->clear();
    for (int32_t r = 0; r < Ctrl.RowCount(); ++r) {
        auto* item = new QTreeWidgetItem(VSTEdit);
        for (int c = 0; c < 5; ++c) item->setText(c, QText(Ctrl.CellText(r, c)));
        item->setTextAlignment(C::ColumnAmount, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(C::ColumnNo, Qt::AlignCenter);
        // Tree widget items are not editable by default, and editItem would refuse to open a cell
        // without this flag.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

// Changes the texts in place instead of rebuilding, because it runs from the delegate while an
// editor may still be open. A row that no longer exists gives a null item and is skipped.
void Tfrm_YKYJJMSEEdit::RefreshRow(int row) {
    QTreeWidgetItem* item = VSTEdit->topLevelItem(row);
    if (!item) return;
    for (int c = 0; c < 5; ++c) item->setText(c, QText(Ctrl.CellText(row, c)));
}

// Does nothing for a missing row or a read-only summary. The delegate still has the last word on
// which columns get an editor.
void Tfrm_YKYJJMSEEdit::EditCell(int row, int column) {
    QTreeWidgetItem* item = VSTEdit->topLevelItem(row);
    if (!item || !Ctrl.Editable) return;
    VSTEdit->setCurrentItem(item, column);
    VSTEdit->editItem(item, column);
}

bool Tfrm_YKYJJMSEEdit::EndCellEdit() {
    // The focus leaving the cell ends its edit only once the click is handled, after the
    // save: the edit is ended here, and a value the cell refuses stops the button.
    QString refusal;
    if (viewlib::EndOpenEdit(*VSTEdit, &refusal)) return true;
    // The dialog stays on the same row and the controller receives the reason given by the cell.
    Ctrl.CellRefused(refusal.toStdString());
    return false;
}

// The open edit is ended first so that its value reaches the working copy of the current summary,
// not the next one. The header is reread only when Navigate succeeds, but the buttons are updated
// in both cases.
void Tfrm_YKYJJMSEEdit::btnBtnPrevClick() {
    if (!EndCellEdit()) return;
    if (Ctrl.Navigate(false)) ShowHeader();
    UpdateButtons();
}

void Tfrm_YKYJJMSEEdit::btnBtnNextClick() {
    if (!EndCellEdit()) return;
    if (Ctrl.Navigate(true)) ShowHeader();
    UpdateButtons();
}

void Tfrm_YKYJJMSEEdit::btnSaveClick() {
    if (!EndCellEdit()) return;
    Ctrl.SaveClicked();
}

void Tfrm_YKYJJMSEEdit::VSTEditClick(int row, int column, const QPoint& pos) {
    if (row < 0) return;
    try {
        // visualRect gives viewport coordinates, the same system as pos, so the two can be
        // compared directly.
        const QRect rect = VSTEdit->visualRect(VSTEdit->model()->index(row, column));
        if (column == C::ColumnOperation) {
            if (AddRect(rect).contains(pos))
                Ctrl.AddClicked();
            else if (DeleteRect(rect).contains(pos))
                Ctrl.DeleteClicked(row);
            // A click in the operation column beside both icons ends here without any action and
            // does not reach EditCell.
            return;
        }
        EditCell(row, column);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJJMSEEdit.VSTEditClick]") + e.what());
    }
}

// Sets the cursor on every move and release, and turns a release over a cell into VSTEditClick.
// The index is not used after that call, since the click can rebuild the rows. The event is then
// passed to the base class, so the tree still gets its normal handling unless the base consumes
// it.
bool Tfrm_YKYJJMSEEdit::eventFilter(QObject* watched, QEvent* e) {
    if (VSTEdit && watched == VSTEdit->viewport() &&
        (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseMove)) {
        const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
        const QModelIndex index = VSTEdit->indexAt(pos);
        const QRect rect = VSTEdit->visualRect(index);
        const bool overIcon = index.isValid() && index.column() == C::ColumnOperation &&
                              (AddRect(rect).contains(pos) || DeleteRect(rect).contains(pos));
        VSTEdit->viewport()->setCursor(overIcon ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (e->type() == QEvent::MouseButtonRelease && index.isValid())
            VSTEditClick(index.row(), index.column(), pos);
    }
    return Tfrm_CustomedDlg::eventFilter(watched, e);
}

// The instance survives closing, so an editor left open would otherwise still be there at the next
// showing.
void Tfrm_YKYJJMSEEdit::hideEvent(QHideEvent* e) {
    static_cast<TJMEditDelegate*>(VSTEdit->itemDelegate())->Discard();
    Tfrm_CustomedDlg::hideEvent(e);
}

namespace {
// Returns a reference to the single static pointer, so that creating and freeing the dialog work
// on the same variable.
Tfrm_YKYJJMSEEdit*& Instance() {
    static Tfrm_YKYJJMSEEdit* form = nullptr;
    return form;
}
}  // namespace

Tfrm_YKYJJMSEEdit* JMSEEditInstance() {
    Tfrm_YKYJJMSEEdit*& form = Instance();
    // Kept until the plug-in ends: the dialog holds the services' objects.
    if (!form) {
        form = new Tfrm_YKYJJMSEEdit();
        // Registered only when a form is created, so repeated calls do not add the procedure again
        // while the form lives.
        framework::RegisterServiceFinalProc(&FreeJMSEEditInstance);
    }
    return form;
}

// The pointer is cleared before the delete, so nothing can fetch the form while it is being
// destroyed. With no form made, deleting null has no effect.
void FreeJMSEEditInstance() {
    Tfrm_YKYJJMSEEdit* form = Instance();
    Instance() = nullptr;
    delete form;
}

// Fills the kept dialog before showing it and returns when it closes. Standard exceptions from
// either step are logged and do not reach the caller.
void ShowJMSEEdit(rtl::Ref<IUlv_YKYJ_JMSummary> summary, bool editable, TJMRefresh refresh,
                  TJMNavigate navigate) {
    framework::TDebugScope trace("ShowJMSEEdit");
    try {
        Tfrm_YKYJJMSEEdit* form = JMSEEditInstance();
        form->Prepare(std::move(summary), editable, std::move(refresh), std::move(navigate));
        form->ShowModal();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowJMSEEdit]") + e.what());
    }
}

// ---- stale-detail list ----

Tfrm_ErrorJMSXItemList::Tfrm_ErrorJMSXItemList(rtl::Ref<IUlv_YKYJ_JMXXManager> manager,
                                               rtl::Ref<IUlv_YKYJ_JMSummarys> stale, bool editable)
    : Tfrm_CustomedDlg(nullptr), FManager(std::move(manager)) {
    setObjectName("Tfrm_ErrorJMSXItemList");
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(8, 8, 8, 8);
    pnlClient = new QWidget(pnlBody);
    pnlClient->setObjectName("pnlClient");
    body->addWidget(pnlClient, 1);
    Grid = std::make_unique<viewlib::TVSTGridViewer>(pnlClient);
    viewlib::InitVst(Grid.get(), false, false);
    Grid->SetValueObject(std::make_shared<TJMSXItemBaseErrorValueObject>());
    struct TCol {
        const char* Caption;
        const char* Prop;
        int Width;
    };
    // Caption, property name and width of each column. The first has neither caption nor property
    // and becomes the fixed column below.
    const TCol columns[] = {{"", "", 30},
                            {"工号", "GH", 100},
                            {"姓名", "XM", 120},
                            {"证照类型", "ZZLX", 100},
                            {"证照号码", "ZZHM", 160},
                            {"错误信息", "ERRORMSG", 500}};
    for (const TCol& c : columns) {
        viewlib::TVSTColumn* column = Grid->Columns.Add();
        column->Caption = QString::fromUtf8(c.Caption);
        column->PropName = QString::fromUtf8(c.Prop);
        column->Width = c.Width;
        column->ReadOnly = true;
    }
    Grid->Columns.GetColumn(0)->Fixed = true;
    Grid->BuildColumns();
    Grid->BeginUpdate();
    // A null list gives an empty grid. Each summary is queried for its IBusinessObject interface,
    // the type the grid's data list takes.
    for (int32_t i = 0; stale && i < stale->GetCount(); ++i)
        Grid->DataList.push_back(rtl::Query<framework::IBusinessObject>(stale->GetSummaryItem(i)));
    Grid->EndUpdate();
    Grid->RefreshData();
    resize(1060, 460);

    auto* buttons = new QHBoxLayout(pnl_Bottom);
    buttons->setContentsMargins(16, 8, 16, 8);
    btnClear = EditButton(pnl_Bottom, "btnClear", "清除");
    btn1 = EditButton(pnl_Bottom, "btn1", "关闭");
    buttons->addStretch(1);
    buttons->addWidget(btnClear);
    buttons->addWidget(btn1);
    // Details of a declared month are not deleted from here.
    btnClear->setEnabled(editable);
    connect(btnClear, &QPushButton::clicked, this, &Tfrm_ErrorJMSXItemList::btnClearClick);
    connect(btn1, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only forward-declares TVSTGridViewer, and the unique_ptr needs
// the complete type to delete it.
Tfrm_ErrorJMSXItemList::~Tfrm_ErrorJMSXItemList() = default;

void Tfrm_ErrorJMSXItemList::btnClearClick() {
    // The method is public and can be called without the button, so the state set from editable is
    // checked again.
    if (!btnClear->isEnabled()) return;
    auto ui = framework::GlobalVarsUIService();
    if (ui->Confirm("确定清除校验结果数据吗", "") != svclib::mrYes) return;
    const int32_t result = FManager->ClearZeroList();
    // The manager's last error text is shown after success and failure alike, and is read right
    // after the call it belongs to.
    viewlib::ShowResultInfo(QStringLiteral("删除结果"), FManager->GetLastError().Get(),
                            QStringLiteral("关闭"));
    // Only a result of 0 closes the dialog; after any other result the list stays open.
    if (result == 0) accept();
}

void ShowJMSXErrorList(const std::string& baseTitle, rtl::Ref<IUlv_YKYJ_JMXXManager> manager,
                       rtl::Ref<IUlv_YKYJ_JMSummarys> stale, bool editable) {
    // With a null or empty list no dialog is built, so callers need not check for rows beforehand.
    if (!stale || stale->GetCount() == 0) return;
    Tfrm_ErrorJMSXItemList dialog(std::move(manager), stale, editable);
    const QString title = QString::fromStdString(baseTitle + "_错误提示");
    dialog.setWindowTitle(title);
    dialog.SetTitle(title);
    dialog.ShowModal();
}

}  // namespace withholdview
