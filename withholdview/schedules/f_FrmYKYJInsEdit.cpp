/*
 * Runs the modal dialog in which one person's health or pension insurance rows are edited. A Show
 * function fetches the cached dialog of its kind, Prepare opens the controller on the given
 * summary, and the controller's callbacks fill the grid from its model. The grid holds display
 * text, while the model owns the values: a finished cell edit goes from the delegate's editor to
 * Ctrl.EndEdit and comes back as a rewritten row. Saving, moving, clicking a cell and closing
 * first end an open cell edit, and stop when that edit is refused.
 */
#include "withholdview/schedules/f_FrmYKYJInsEdit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstddef>
#include <utility>

#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "viewlib/controls/CellEditors.h"
#include "viewlib/controls/SlotGuard.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/panel/VornPanel.h"
#include "withholdview/schedules/f_FrmYKYJFuBFill_Ins.h"

namespace withholdview {

namespace {

constexpr int RoundIconSize = 18;

QString QText(const std::string& text) { return QString::fromStdString(text); }

// Draws a disc with a white bar, plus a second, upright bar when `plus` is set. The arms reach 4
// pixels from the centre. The painter is shared with the view's other cells, so save and restore
// keep the pen, brush and hint from leaking into them.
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

// The icons of the operation column and the cell editors of the others.
class TEditDelegate : public QStyledItemDelegate {
public:
    // The grid is the delegate's parent and frees it, so form.VSTEdit must exist before a delegate
    // is made.
    TEditDelegate(Tfrm_YKYJInsEdit& form) : QStyledItemDelegate(form.VSTEdit), FForm(form) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        // The base class paints first so that the icons lie on top of the cell background. A
        // read-only month shows no icons, matching VSTEditClick, which ignores clicks there.
        if (index.column() == InsOperationColumn(FForm.Ctrl.Kind()) && FForm.Ctrl.Editable) {
            DrawRoundIcon(*p, Tfrm_YKYJInsEdit::AddRect(option.rect), QColor(0x31, 0xC3, 0x7C),
                          true);
            DrawRoundIcon(*p, Tfrm_YKYJInsEdit::DeleteRect(option.rect), QColor(0xFC, 0x55, 0x41),
                          false);
        }
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const auto& columns = InsEditColumns(FForm.Ctrl.Kind());
        // Returning null makes the view open no editor. The size test comes before the lookup, so
        // a column beyond the table is not used as an index.
        if (!FForm.Ctrl.Editable || index.column() >= static_cast<int>(columns.size()) ||
            columns[index.column()].Kind == TInsCellKind::None)
            return nullptr;
        // Dates are typed as "YYYY-MM-DD" and amounts as text: the end of the edit decides
        // what converts.
        auto* link = new viewlib::TPropertyEditLink(viewlib::TEditorKind::Text, parent);
        // Enter ends the edit inside the link, which then tells us.
        link->OnEndEdit = [&form = FForm, row = index.row(),
                           column = index.column()](viewlib::TPropertyEditLink* l) {
            form.Ctrl.EndEdit(row, column, l->CellValue().toString().toStdString());
        };
        // A QPointer, so it turns null by itself if the view deletes the editor. It is mutable
        // because Qt declares createEditor and destroyEditor const.
        FActive = link;
        return link;
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // The test keeps a late destruction of an older editor from clearing the pointer to a
        // newer one.
        if (editor == FActive) FActive = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    viewlib::TPropertyEditLink* Active() const {
        return qobject_cast<viewlib::TPropertyEditLink*>(FActive.data());
    }
    // Closes the open editor without taking its text (the rows changed under it).
    void Discard() {
        // closeEditor is emitted without commitData, so the view does not call setModelData and
        // the typed text is dropped. NoHint keeps the view from moving on to a neighbouring cell.
        if (FActive) emit const_cast<TEditDelegate*>(this)->closeEditor(FActive, NoHint);
        FActive = nullptr;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The edit starts from the text shown in the cell, so the user corrects exactly what the
        // grid displays.
        if (auto* link = qobject_cast<viewlib::TPropertyEditLink*>(editor))
            link->SetCellValue(index.data(Qt::DisplayRole).toString());
    }
    // Nothing is written to the item model here. The text travels through the link's OnEndEdit to
    // the controller, and the cell is redrawn from the model's answer.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        // The view closes the editor itself (another cell chosen): the link's own path.
        if (auto* link = qobject_cast<viewlib::TPropertyEditLink*>(editor)) link->EndEditByView();
    }

private:
    Tfrm_YKYJInsEdit& FForm;
    mutable QPointer<QWidget> FActive;
};

QLabel* HeaderValue(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(160);
    return label;
}

// The editor of each kind (Health, Pension), until FreeInsEditInstances.
constinit Tfrm_YKYJInsEdit* Editors[2] = {};

// Returns false on every path, so callers learn of a save through `notify`, not from the result.
// An exception from creating or preparing the dialog is logged, and the dialog is then not shown.
bool ShowEdit(TInsKind kind, rtl::IInterface* summary, TInsNotify notify, TInsNavigate navigate) {
    const char* name = InsTexts(kind).EditShowName;
    framework::TDebugScope trace(name);
    try {
        Tfrm_YKYJInsEdit* form = InsEditInstance(kind);
        // The dialog is reused between openings, so it must be prepared before it is shown or it
        // would still display the previous person.
        form->Prepare(summary, std::move(notify), std::move(navigate));
        form->ShowModal();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + name + "]" + e.what());
    }
    return false;
}

}  // namespace

// Painting and hit testing share this rectangle, so a change here moves both. For a cell with left
// 100, top 40 and height 30, the icon starts at x 104 and y 40 + (30 - 18) / 2 = 46 and is 18
// pixels square.
QRect Tfrm_YKYJInsEdit::AddRect(const QRect& cell) {
    return QRect(cell.left() + 4, cell.top() + (cell.height() - RoundIconSize) / 2, RoundIconSize,
                 RoundIconSize);
}

// Shifted by 18 + 2 = 20 pixels, which leaves a 2-pixel gap: an add icon starting at x 104 puts
// this one at x 124.
QRect Tfrm_YKYJInsEdit::DeleteRect(const QRect& cell) {
    return AddRect(cell).translated(RoundIconSize + 2, 0);
}

Tfrm_YKYJInsEdit::Tfrm_YKYJInsEdit(TInsKind kind) : Tfrm_CustomedDlg(nullptr), Ctrl(kind) {
    const TInsTexts& texts = Ctrl.Texts();
    setObjectName(texts.EditLogName);
    setWindowTitle(QString::fromUtf8(texts.EditCaption));
    SetTitle(QString::fromUtf8(texts.EditCaption));
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(16, 8, 16, 8);
    auto* fgpEditInfo = new QGridLayout();
    xfpXM = HeaderValue(pnlBody, "xfpXM");
    xfpZZLX = HeaderValue(pnlBody, "xfpZZLX");
    xfpZZHM = HeaderValue(pnlBody, "xfpZZHM");
    xfpBXZE = HeaderValue(pnlBody, kind == TInsKind::Health ? "xfpBXZE" : "xfpBXHJ");
    const std::pair<const char*, QLabel*> cells[] = {{"姓名：", xfpXM},
                                                     {"证照类型：", xfpZZLX},
                                                     {"证照号码：", xfpZZHM},
                                                     {texts.EditTotal, xfpBXZE}};
    // Places four caption and value pairs, two to a row. For i = 3 the caption lands in row 1,
    // column 2 and the value in row 1, column 3.
    for (int i = 0; i < 4; ++i) {
        fgpEditInfo->addWidget(new QLabel(QString::fromUtf8(cells[i].first), pnlBody), i / 2,
                               (i % 2) * 2, Qt::AlignRight);
        fgpEditInfo->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }
    body->addLayout(fgpEditInfo);

    VSTEdit = new QTreeWidget(pnlBody);
    VSTEdit->setObjectName("VSTEdit");
    VSTEdit->setRootIsDecorated(false);
    const auto& columns = InsEditColumns(kind);
    QStringList headers;
    for (const auto& c : columns) headers << QString::fromUtf8(c.Caption);
    VSTEdit->setColumnCount(headers.size());
    VSTEdit->setHeaderLabels(headers);
    viewlib::SetVSTStyle(*VSTEdit);
    int width = 0;
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        VSTEdit->setColumnWidth(i, columns[i].Width);
        width += columns[i].Width;
    }
    VSTEdit->header()->setStretchLastSection(true);
    VSTEdit->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Qt opens no editor by itself; EditCell is the place that asks for one, after the checks on
    // the click have passed.
    VSTEdit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VSTEdit->setItemDelegate(new TEditDelegate(*this));
    // Without tracking, move events arrive only while a button is held, and the hand cursor over
    // the icons would not appear on hovering.
    VSTEdit->setMouseTracking(true);
    // In a scroll area the viewport receives the mouse events, so the filter is installed there
    // and not on the tree.
    VSTEdit->viewport()->installEventFilter(this);
    body->addWidget(VSTEdit, 1);
    resize(width + 60, 420);

    auto* buttons = new QHBoxLayout(pnl_Bottom);
    buttons->setContentsMargins(16, 8, 16, 8);
    btnBtnPrev = NewInsButton(pnl_Bottom, "btnBtnPrev", "上一条");
    btnBtnNext = NewInsButton(pnl_Bottom, "btnBtnNext", "下一条");
    btnSave = NewInsButton(pnl_Bottom, "btnSave", "保存");
    btnCancel = NewInsButton(pnl_Bottom, "btnCancel", "取消");
    buttons->addWidget(btnBtnPrev);
    buttons->addWidget(btnBtnNext);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    connect(btnBtnPrev, &QPushButton::clicked, this,
            viewlib::Slot("btnBtnPrevClick", [this] { btnBtnPrevClick(); }));
    connect(btnBtnNext, &QPushButton::clicked, this,
            viewlib::Slot("btnBtnNextClick", [this] { btnBtnNextClick(); }));
    connect(btnSave, &QPushButton::clicked, this,
            viewlib::Slot("btnSaveClick", [this] { btnSaveClick(); }));
    // Cancel goes through close(), so closeEvent asks about unsaved data just as it does for the
    // window's own close button.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);

    Ctrl.OnRefresh = [this] { RefreshGrid(); };
    // The refused cell gets its editor with the refusal as its balloon.
    Ctrl.OnFocusCell = [this](int32_t row, int column) {
        // EditCell may open nothing, for example on a missing row, so the editor is tested before
        // its hint is set. The cast holds because the constructor installs this delegate type.
        EditCell(row, column);
        auto* link = static_cast<TEditDelegate*>(VSTEdit->itemDelegate())->Active();
        if (link && link->Edit())
            link->Edit()->SetCustomedHintText(
                QString::fromStdString(Ctrl.Model().LastError()->GetErrorMsg()));
    };
    // Rewrites one row in place. This runs while a cell edit is ending, and RefreshGrid would
    // discard that editor and rebuild all the items.
    Ctrl.OnRowChanged = [this](int32_t row) {
        if (QTreeWidgetItem* item = VSTEdit->topLevelItem(row))
            for (int c = 0; c < VSTEdit->columnCount(); ++c)
                item->setText(c, QText(Ctrl.Model().CellText(row, c)));
    };
}

// Ctrl.Open already fills the grid through OnRefresh. The header and buttons are read afterwards
// because they depend on the state that Open sets.
void Tfrm_YKYJInsEdit::Prepare(rtl::IInterface* summary, TInsNotify notify, TInsNavigate navigate) {
    Ctrl.Open(summary, std::move(notify), std::move(navigate));
    ShowHeader();
    UpdateButtons();
}

void Tfrm_YKYJInsEdit::ShowHeader() {
    const TInsSummaryRow header = Ctrl.Model().Header();
    xfpXM->setText(QText(header.XM));
    xfpZZLX->setText(QText(header.ZZLX));
    xfpZZHM->setText(QText(header.ZZHM));
    xfpBXZE->setText(QText(header.BXHJ.ToString(2)));
}

void Tfrm_YKYJInsEdit::UpdateButtons() {
    btnSave->setVisible(Ctrl.Editable);
    btnSave->setEnabled(Ctrl.Editable);
    btnBtnPrev->setEnabled(Ctrl.PrevEnabled);
    btnBtnNext->setEnabled(Ctrl.NextEnabled);
}

void Tfrm_YKYJInsEdit::RefreshGrid() {
    // The editor remembers its row number, so it must go before the rows are replaced; otherwise
    // its text could land in a different row.
    static_cast<TEditDelegate*>(VSTEdit->itemDelegate())->Discard();
    VSTEdit->clear();
    const auto& columns = InsEditColumns(Ctrl.Kind());
    for (int32_t r = 0; r < Ctrl.Model().RowCount(); ++r) {
        auto* item = new QTreeWidgetItem(VSTEdit);
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            item->setText(c, QText(Ctrl.Model().CellText(r, c)));
            if (columns[c].Right) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        // editItem refuses an item without this flag. Which columns really get an editor is
        // decided in createEditor.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

void Tfrm_YKYJInsEdit::EditCell(int row, int column) {
    QTreeWidgetItem* item = VSTEdit->topLevelItem(row);
    if (!item || !Ctrl.Editable) return;
    VSTEdit->setCurrentItem(item, column);
    VSTEdit->editItem(item, column);
}

// Callers must stop on false: the cell's text has not been accepted, and the editor should stay
// with the user.
bool Tfrm_YKYJInsEdit::EndCellEdit() { return viewlib::EndOpenEdit(*VSTEdit); }

void Tfrm_YKYJInsEdit::btnBtnPrevClick() {
    if (!EndCellEdit()) return;
    // The edit was ended first so that its text counts when GotoRecord looks for unsaved changes.
    // The header is reread only if another person was opened.
    if (Ctrl.GotoRecord(false)) ShowHeader();
    UpdateButtons();
}

void Tfrm_YKYJInsEdit::btnBtnNextClick() {
    if (!EndCellEdit()) return;
    if (Ctrl.GotoRecord(true)) ShowHeader();
    UpdateButtons();
}

void Tfrm_YKYJInsEdit::btnSaveClick() {
    // A cell still being edited is taken first.
    if (!EndCellEdit()) return;
    // The result is not needed, because the dialog stays open whether or not the save succeeded.
    Ctrl.SaveClicked();
}

void Tfrm_YKYJInsEdit::VSTEditClick(int row, int column, const QPoint& pos) {
    if (!Ctrl.Editable || row < 0) return;
    try {
        QTreeWidgetItem* item = VSTEdit->topLevelItem(row);
        if (!item) return;
        // The open edit is taken before a row is added or deleted or another cell edited.
        if (!EndCellEdit()) return;
        const QRect rect = VSTEdit->visualRect(VSTEdit->model()->index(row, column));
        // A click in this column but outside both icons does nothing. Adding and deleting rebuild
        // the grid, which frees `item`, so it must not be used after these calls.
        if (column == InsOperationColumn(Ctrl.Kind())) {
            if (AddRect(rect).contains(pos)) {
                Ctrl.AddClicked();
            } else if (DeleteRect(rect).contains(pos)) {
                Ctrl.DeleteClicked(row);
            }
            return;
        }
        EditCell(row, column);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_DetailEdit.VSTDetailInfoClick]") + e.what());
    }
}

// Watches the grid's viewport for the cursor shape and for clicks, then passes the event on so the
// grid still handles it. Event positions are relative to the viewport, as are visualRect and the
// icon rectangles.
bool Tfrm_YKYJInsEdit::eventFilter(QObject* watched, QEvent* e) {
    if (VSTEdit && watched == VSTEdit->viewport() &&
        (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseMove)) {
        const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
        const QModelIndex index = VSTEdit->indexAt(pos);
        const bool operation =
            index.isValid() && index.column() == InsOperationColumn(Ctrl.Kind()) && Ctrl.Editable;
        // An invalid index gives an empty rectangle; `operation` is false then, so no icon is hit.
        const QRect rect = VSTEdit->visualRect(index);
        const bool overIcon =
            operation && (AddRect(rect).contains(pos) || DeleteRect(rect).contains(pos));
        VSTEdit->viewport()->setCursor(overIcon ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (e->type() == QEvent::MouseButtonRelease && index.isValid())
            VSTEditClick(index.row(), index.column(), pos);
    }
    return Tfrm_CustomedDlg::eventFilter(watched, e);
}

void Tfrm_YKYJInsEdit::closeEvent(QCloseEvent* e) {
    // The order matters: ending the edit puts the last cell into the model, so CanClose sees it. A
    // refused edit keeps the dialog open without asking about saving.
    if (EndCellEdit() && Ctrl.CanClose())
        Tfrm_CustomedDlg::closeEvent(e);
    else
        e->ignore();
}

void Tfrm_YKYJInsEdit::hideEvent(QHideEvent* e) {
    // No editor, nor its balloon, outlives the dialog on screen.
    static_cast<TEditDelegate*>(VSTEdit->itemDelegate())->Discard();
    Tfrm_CustomedDlg::hideEvent(e);
}

Tfrm_YKYJInsEdit* InsEditInstance(TInsKind kind) {
    Tfrm_YKYJInsEdit*& form = Editors[static_cast<size_t>(kind)];
    // Kept until the plug-in ends: the dialog holds the services' objects.
    if (!form) {
        form = new Tfrm_YKYJInsEdit(kind);
        // Runs once for each dialog created, so the procedure may be registered twice. That does
        // no harm, since a second run finds null slots.
        framework::RegisterServiceFinalProc(&FreeInsEditInstances);
    }
    return form;
}

void FreeInsEditInstances() {
    // The slot is cleared before its dialog is deleted, so no freed pointer stays in the table and
    // a later InsEditInstance would create a new dialog.
    for (Tfrm_YKYJInsEdit*& form : Editors) delete std::exchange(form, nullptr);
}

bool ShowSYJKBXEdit(rtl::IInterface* summary, TInsNotify notify, TInsNavigate navigate) {
    return ShowEdit(TInsKind::Health, summary, std::move(notify), std::move(navigate));
}

bool ShowSYYLBXEdit(rtl::IInterface* summary, TInsNotify notify, TInsNavigate navigate) {
    return ShowEdit(TInsKind::Pension, summary, std::move(notify), std::move(navigate));
}

}  // namespace withholdview
