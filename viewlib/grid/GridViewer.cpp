/*
 * Runs the grid: BuildColumns carries the column definitions to the trees, RefreshData loads and
 * sorts the rows of DataList, and Refresh repaints values in place. Columns are to be built before
 * rows are loaded, and RefreshData has to follow a change in the list's length. The selection is
 * the source of the check marks: SelectRows changes it, and SyncChecksWithSelection copies it into
 * the model. SetStyle works through the single setters, and CellBackground, CellFont and
 * FooterFont then choose colours and fonts by the stored style, unless a paint handler decides the
 * font.
 */
#include "viewlib/grid/GridViewer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/f_Debug.h"
#include "rtl/Exceptions.h"
#include "viewlib/draw/StdFont.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/HeaderFit.h"

namespace viewlib {

TVSTGridViewer::TVSTGridViewer(QWidget* parent) {
    // The frame is created inside the parent and added to its layout, so a viewer cannot exist
    // without one.
    if (!parent) throw rtl::Exception("AParent can not nil!");
    FValueObject = std::make_shared<TPropValueObject>();
    FModel = std::make_unique<TVSTGridModel>(*this);
    FFooterModel = std::make_unique<TVSTFooterModel>(*this);
    // The frame's constructor receives this viewer while it is still being built, so the value
    // object and both models are made first.
    FFrame = new TVSTFrame(*this, parent);
    // A parent without a layout gets one without margins, letting the frame fill it; an existing
    // layout just gains the frame.
    if (!parent->layout()) {
        auto* l = new QVBoxLayout(parent);
        l->setContentsMargins(0, 0, 0, 0);
    }
    parent->layout()->addWidget(FFrame);
    FFrame->setFont(StdFont());
}

// The body runs before the members are destroyed, so the frame's views go while the models are
// still alive.
TVSTGridViewer::~TVSTGridViewer() { delete FFrame.data(); }

TVSTFrame& TVSTGridViewer::Frame() const { return *FFrame; }

void TVSTGridViewer::BuildColumns() {
    FFixedCount = 0;
    bool stillFixed = true;
    int hidden = 0;
    // The models are reset before the loop because hiding and sizing work by section number, and
    // the headers must know the new columns first.
    FModel->ColumnsChanged();
    FFooterModel->Reset();
    QTreeView* main = FFrame->Main();
    QTreeView* footer = FFrame->Footer();
    for (int i = 0; i < Columns.Count(); ++i) {
        TVSTColumn* c = Columns.GetColumn(i);
        main->setColumnHidden(i, !c->Visible);
        footer->setColumnHidden(i, !c->Visible);
        if (!c->Visible) ++hidden;
        // A caption is never cut: a column narrower than its caption is widened to it.
        const int width = std::max(c->Width, CaptionWidth(*main->header(), i));
        main->setColumnWidth(i, width);
        footer->setColumnWidth(i, width);
        // Only the unbroken run of fixed columns at the left counts: flags yes, yes, no, yes give
        // FFixedCount 2. A hidden fixed column counts too.
        if (c->Fixed && stillFixed)
            ++FFixedCount;
        else
            stillFixed = false;
    }
    FFrame->ApplyFixedColumns(FFixedCount);
    // Also true for a grid without columns, as 0 equals 0. The header stays hidden until
    // RefreshData finds a visible column.
    if (hidden == Columns.Count()) {
        // Nothing to show: no header, no rows.
        FRowsShown = false;
        FModel->Reload(false);
        main->setHeaderHidden(true);
    }
    // Sets the option to its own value, for the sake of the header look that is applied again with
    // it.
    SetShowSelectAll(FOptions.ShowSelectAll);
}

// Reloads the rows and drops checks, bookmark and selection, while the user's sort is kept. The
// steps depend on each other: Reload restores the list's order, so sorting follows it, and the
// scroll range comes last because the footer can widen columns.
void TVSTGridViewer::RefreshData() {
    int visible = 0;
    for (int i = 0; i < Columns.Count(); ++i) visible += Columns.GetColumn(i)->Visible;
    FRowsShown = visible > 0;
    FFrame->Main()->setHeaderHidden(!FRowsShown);
    FModel->Reload(FRowsShown);
    // The bookmark is a bare row number and means nothing among new rows.
    FBookmark = -1;
    if (DataList.empty()) FFrame->ClearGrid();
    // New rows come in the sort order the user chose, while its column can still sort.
    const TVSTColumn* sorted = Columns.GetColumn(FSortColumn);
    // -1 stands for no sort; a column that is gone or has a compare type of 3 or more ends the
    // sort.
    if (!sorted || sorted->CompareType >= 3) FSortColumn = -1;
    if (FSortColumn >= 0) FModel->SortBy(FSortColumn, FSortAscending);
    ShowSortIndicator();
    if (FOptions.ShowFooter) {
        UpdateFooterSummary();
        // Copied after the summary, which may just have widened columns of the main tree.
        for (int i = 0; i < Columns.Count(); ++i)
            FFrame->Footer()->setColumnWidth(i, FFrame->Main()->columnWidth(i));
    }
    FFrame->UpdateScrollBars();
}

// Calculates the summary over the whole data list and shows it. The footer model is reset before
// the loop, so that the indexes and size hints below use the new texts.
void TVSTGridViewer::UpdateFooterSummary() {
    TVSTDataSummary summary(DataList, Columns, *FValueObject);
    FSummaryValues = summary.Calculate(Events.OnSummary);
    FFooterModel->Reset();
    // A footer text is never cut: a column narrower than its footer's text (a count grown to
    // four digits) is widened to it; the footer and the fixed view follow the main header.
    QTreeView* main = FFrame->Main();
    QTreeView* footer = FFrame->Footer();
    for (int i = 0; i < Columns.Count() && i < int(FSummaryValues.size()); ++i) {
        const QModelIndex index = FFooterModel->index(0, i);
        // A hidden column needs no room, and the index is invalid when the footer has no row.
        if (main->isColumnHidden(i) || !index.isValid()) continue;
        // The footer's delegate measures as it paints: in the footer's font, with the room the
        // style keeps around an item's text.
        QStyleOptionViewItem option;
        option.initFrom(footer);
        option.widget = footer;
        QColor color;
        FooterFont(i, option.font, color);
        option.fontMetrics = QFontMetrics(option.font);
        const int needed = footer->itemDelegateForIndex(index)->sizeHint(option, index).width();
        // Widths only grow here: a column of 40 whose footer needs 52 becomes 52, and stays so
        // when a later text needs 30.
        if (main->columnWidth(i) < needed) main->setColumnWidth(i, needed);
    }
}

// Shows changed values of the rows already loaded, keeping order, checks and selection. It does
// not look at the list's length, so added rows need RefreshData.
void TVSTGridViewer::Refresh() {
    const int rows = FModel->rowCount(), columns = FModel->columnCount();
    // With no rows or columns the corner indexes would be invalid, so no change is announced.
    if (rows > 0 && columns > 0)
        emit FModel->dataChanged(FModel->index(0, 0), FModel->index(rows - 1, columns - 1));
    if (FOptions.ShowFooter) UpdateFooterSummary();
    FFrame->Footer()->viewport()->update();
    FFrame->UpdateScrollBars();
}

// Painting is switched off before the rows are dropped, so the emptied grid does not flash up.
// EndUpdate only switches painting on again; the rows come back through RefreshData.
void TVSTGridViewer::BeginUpdate() {
    FFrame->Main()->setUpdatesEnabled(false);
    FFrame->ClearGrid();
    FBookmark = -1;
    FFrame->Footer()->setUpdatesEnabled(false);
}

void TVSTGridViewer::EndUpdate() {
    FFrame->Main()->setUpdatesEnabled(true);
    FFrame->Footer()->setUpdatesEnabled(true);
}

void TVSTGridViewer::SetRowHeight(int px) {
    FRowHeight = px;
    // The model reset makes the views measure their rows again; it also clears their selection.
    FModel->ColumnsChanged();
}

void TVSTGridViewer::SetHeaderHeight(int px) {
    FHeaderHeight = px;
    FFrame->Main()->header()->setFixedHeight(px);
    FFrame->Fixed()->header()->setFixedHeight(px);
    // Centres the box in the header: a height of 36 puts it at 11 and 44 at 15. A height of 10
    // would give -2, which is held at 0.
    FFrame->SelectAll()->move(6, std::max(0, (px - 14) / 2));
}

void TVSTGridViewer::SetFooterHeight(int px) {
    FFooterHeight = px;
    // A hidden footer keeps height 0 until it is shown again.
    if (FOptions.ShowFooter) FFrame->Footer()->setFixedHeight(px);
    FFooterModel->Reset();
}

void TVSTGridViewer::SetEditable(bool on) {
    Editable = on;
    // Editable and read-only cells differ in colour.
    FFrame->Main()->viewport()->update();
}

void TVSTGridViewer::SetShowFooter(bool on) {
    FOptions.ShowFooter = on;
    // Refresh and RefreshData skip the summary while the footer is off, so one of them is needed
    // after switching it on to bring the texts up to date.
    FFrame->ShowFooter(on, FFooterHeight);
}

// Lists the checked rows in shown order, and none while check boxes are off. The result refers to
// a member that the next call refills, so a caller who needs it longer must copy it.
const std::vector<framework::IBusinessObject*>& TVSTGridViewer::GetCheckedList() {
    FCheckedList.clear();
    if (!FOptions.CheckBoxes) return FCheckedList;
    for (int r = 0; r < FModel->rowCount(); ++r) {
        auto* row = FModel->RowAt(r);
        if (row && FModel->IsChecked(r)) FCheckedList.push_back(row);
    }
    return FCheckedList;
}

framework::IBusinessObject* TVSTGridViewer::GetFocusedData() const {
    const QModelIndex i = FFrame->Main()->currentIndex();
    return i.isValid() ? FModel->RowAt(i.row()) : nullptr;
}

TVSTColumn* TVSTGridViewer::GetFocusedColumn() const {
    const QModelIndex i = FFrame->Main()->currentIndex();
    return i.isValid() ? Columns.GetColumn(i.column()) : nullptr;
}

std::vector<framework::IBusinessObject*> TVSTGridViewer::GetMainList() const {
    std::vector<framework::IBusinessObject*> out;
    // Works from the selection, whether or not check boxes are on. The order is the selection
    // model's and need not be the shown one.
    for (const QModelIndex& i : FFrame->Main()->selectionModel()->selectedRows())
        if (auto* row = FModel->RowAt(i.row())) out.push_back(row);
    return out;
}

QString TVSTGridViewer::GetBookmark() {
    const QModelIndexList rows = FFrame->Main()->selectionModel()->selectedRows();
    // The position is kept in the viewer and the returned text is constant, so there is one
    // bookmark at a time. With nothing selected it is -1, and GotoBookmark then only clears the
    // selection.
    FBookmark = rows.isEmpty() ? -1 : rows.first().row();
    return QStringLiteral("Bookmark");
}

void TVSTGridViewer::GotoBookmark() {
    QItemSelectionModel* sel = FFrame->Main()->selectionModel();
    // Blocked signals keep the jump from being reported as a change of selection, so the checks
    // and the repaint are brought up to date by hand below.
    const QSignalBlocker block(sel);
    sel->clearSelection();
    if (FBookmark >= 0 && FBookmark < FModel->rowCount()) {
        const QModelIndex i = FModel->index(FBookmark, 0);
        sel->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current cell without touching the selection just made.
        sel->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        FFrame->Main()->setFocus();
    }
    if (FOptions.CheckBoxes) SyncChecksWithSelection();
    FFrame->Main()->viewport()->update();
}

void TVSTGridViewer::SetCheckBoxes(bool on) {
    FOptions.CheckBoxes = on;
    // Check states and flags depend on the option, so the views have to read them again.
    FModel->ColumnsChanged();
    ApplyHeaderLook();
}

void TVSTGridViewer::SetGridLines(bool on) {
    FOptions.GridLines = on;
    FFrame->Main()->viewport()->update();
}

void TVSTGridViewer::SetSortable(bool on) { FOptions.Sortable = on; }

void TVSTGridViewer::SetShowSelectAll(bool on) {
    FOptions.ShowSelectAll = on;
    ApplyHeaderLook();
}

void TVSTGridViewer::SetHeaderColor(const QColor& c) {
    Colors.HeaderColor = c;
    ApplyHeaderLook();
}

void TVSTGridViewer::ApplyHeaderLook() {
    const QString line =
        FHeaderLines ? QStringLiteral("rgb(236,237,241)") : QStringLiteral("white");
    QString sheet = QStringLiteral(
                        "QHeaderView::section { background: %1; border: none;"
                        " border-right: 1px solid %2; border-bottom: 1px solid %2;"
                        " padding-left: 4px; }")
                        .arg(Colors.HeaderColor.name(), line);
    // The select-all box sits over the first caption's start.
    const bool box = FOptions.ShowSelectAll && FOptions.CheckBoxes;
    if (box) sheet += QStringLiteral(" QHeaderView::section:first { padding-left: 26px; }");
    FFrame->Main()->header()->setStyleSheet(sheet);
    // The fixed tree covers the left part of the main one, so its header has to look the same.
    FFrame->Fixed()->header()->setStyleSheet(sheet);
    FFrame->ShowSelectAll(box, Colors.HeaderColor);
}

void TVSTGridViewer::SetFooterColor(const QColor& c) {
    Colors.FooterColor = c;
    FFrame->Footer()->viewport()->update();
}

void TVSTGridViewer::SetGridLineColor(const QColor& c) {
    Colors.GridLineColor = c;
    FFrame->Main()->viewport()->update();
}

// Applies a whole look for styles 2, 3 and 4. Any other number returns before anything changes,
// FStyle included.
void TVSTGridViewer::SetStyle(int style) {
    struct Look {
        int header, row, footer;
        QColor headerColor, footerColor, gridLine;
    };
    Look look;
    switch (style) {
        case 2:
            look = {
                36, 36, 36, QColor(242, 242, 242), QColor(255, 254, 244), QColor(224, 224, 224)};
            break;
        case 3:
            look = {
                36, 36, 36, QColor(224, 224, 224), QColor(247, 247, 247), QColor(214, 212, 214)};
            break;
        case 4:
            look = {
                44, 40, 44, QColor(244, 246, 249), QColor(244, 246, 249), QColor(209, 211, 216)};
            break;
        default:
            return;
    }
    FStyle = style;
    // Set before SetHeaderColor below, whose ApplyHeaderLook reads it for the colour of the header
    // lines.
    FHeaderLines = style == 4;
    QFont headerFont = StdFont();
    headerFont.setPixelSize(style == 4 ? 14 : 13);
    FFrame->Main()->header()->setFont(headerFont);
    FFrame->Fixed()->header()->setFont(headerFont);
    SetHeaderHeight(look.header);
    SetRowHeight(look.row);
    SetFooterHeight(look.footer);
    SetFooterColor(look.footerColor);
    SetGridLineColor(look.gridLine);
    SetHeaderColor(look.headerColor);
    // Style 2 leaves the selection colour as it was, and only style 4 touches the grid lines.
    if (style == 3) Colors.SelectionColor = QColor(225, 241, 221);
    if (style == 4) {
        Colors.SelectionColor = QColor(210, 231, 251);
        SetGridLines(true);
    }
}

// The first match wins: style 1 takes the column's own colour, an editable grid tells editable
// cells from read-only ones, and only then do styles 2 and 3 stripe the rows.
QColor TVSTGridViewer::CellBackground(int row, int column) const {
    TVSTColumn* col = Columns.GetColumn(column);
    if (FStyle == 1) return col ? col->Color : QColor(Qt::white);
    if (Editable) return col && col->Editable ? QColor(Qt::white) : QColor(249, 249, 249);
    // Counted by shown position, so the stripes still alternate after a sort.
    const bool odd = row % 2 == 1;
    switch (FStyle) {
        case 2:
            return odd ? QColor(242, 242, 242) : QColor(Qt::white);
        case 3:
            return odd ? QColor(250, 250, 250) : QColor(Qt::white);
        default:
            return QColor(Qt::white);
    }
}

void TVSTGridViewer::CellFont(int row, int column, bool selected, QFont& font,
                              QColor& color) const {
    // A handler decides alone, starting from the font and colour the caller passed in. Its third
    // argument is false for a cell and true for the footer.
    if (Events.OnPaintText) {
        Events.OnPaintText(row, column, false, selected, font, color);
        return;
    }
    TVSTColumn* col = Columns.GetColumn(column);
    if (!col) return;
    switch (FStyle) {
        case 1:
            // A column without a font of its own keeps the caller's.
            if (col->HasFont()) font = const_cast<TVSTColumn*>(col)->GetFont();
            color = selected ? QColor(Qt::white) : QColor(Qt::black);
            break;
        case 2:
            font = StdFont(), font.setPixelSize(13);
            color = selected ? QColor(Qt::white) : QColor(Qt::black);
            break;
        case 3:
            font = StdFont(), font.setPixelSize(12);
            color = selected ? QColor(51, 51, 51) : QColor(85, 85, 85);
            break;
        default:
            font = StdFont(), font.setPixelSize(14);
            color = QColor(51, 51, 51);
            break;
    }
}

void TVSTGridViewer::FooterFont(int column, QFont& font, QColor& color) const {
    if (Events.OnPaintText) {
        Events.OnPaintText(0, column, true, false, font, color);
        return;
    }
    font = StdFont();
    font.setPixelSize(FStyle == 3 ? 12 : 14);
    color = FStyle == 3 ? QColor(85, 85, 85) : QColor(51, 51, 51);
}

void TVSTGridViewer::HeaderClicked(int column) {
    if (!FOptions.Sortable) return;
    if (FOptions.CheckBoxes && column == 0) return;  // the check boxes and select-all box sit there
    TVSTColumn* col = Columns.GetColumn(column);
    if (!col || col->CompareType >= 3) {
        ShowSortIndicator();  // the header keeps showing the current order
        return;
    }
    // A second click on the same column turns the order round, and another column starts
    // ascending: clicks on 2, 2, 3 give 2 ascending, 2 descending, 3 ascending.
    if (FSortColumn == column)
        FSortAscending = !FSortAscending;
    else
        FSortColumn = column, FSortAscending = true;
    FModel->SortBy(column, FSortAscending);
    ShowSortIndicator();
    // Raised last, so the handler finds the rows already in the new order.
    if (Events.OnSort) Events.OnSort(col, FSortAscending);
}

void TVSTGridViewer::ShowSortIndicator() {
    const Qt::SortOrder order = FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    // A column of -1 makes Qt show no arrow.
    FFrame->Main()->header()->setSortIndicator(FSortColumn, order);
    FFrame->Fixed()->header()->setSortIndicator(FSortColumn, order);
}

// Replaces the selection with the given rows and skips numbers outside the grid. The first row
// listed becomes current; an empty list clears the selection and leaves the current cell alone.
void TVSTGridViewer::SelectRows(const std::vector<int>& rows) {
    QItemSelection selection;
    for (int r : rows)
        if (r >= 0 && r < FModel->rowCount())
            selection.select(FModel->index(r, 0),
                             FModel->index(r, std::max(0, FModel->columnCount() - 1)));
    QItemSelectionModel* sel = FFrame->Main()->selectionModel();
    // One call with all the ranges changes the selection in one go instead of row by row.
    sel->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.empty() && rows.front() >= 0 && rows.front() < FModel->rowCount())
        sel->setCurrentIndex(FModel->index(rows.front(), 0), QItemSelectionModel::NoUpdate);
}

int TVSTGridViewer::FirstSelectedRow() const {
    int first = -1;
    // Selection ranges come in no fixed order, so all are compared: 5 to 7 and 2 to 3 give 2.
    // Without a selection the result is -1.
    for (const QItemSelectionRange& r : FFrame->Main()->selectionModel()->selection())
        if (first < 0 || r.top() < first) first = r.top();
    return first;
}

void TVSTGridViewer::SelectionChanged() {
    if (FStyle == 3) {
        // The first selected row's colour may move to another row.
        FFrame->Main()->viewport()->update();
        FFrame->Fixed()->viewport()->update();
    }
    // OnChange is raised only while check boxes are on, and after the sync, so its handler sees
    // the new checks.
    if (!FOptions.CheckBoxes) return;
    SyncChecksWithSelection();
    const QModelIndex cur = FFrame->Main()->selectionModel()->currentIndex();
    // Without a current cell, RowAt(-1) passes nullptr to the handler.
    if (Events.OnChange) Events.OnChange(FModel->RowAt(cur.isValid() ? cur.row() : -1));
}

void TVSTGridViewer::SyncChecksWithSelection() {
    QItemSelectionModel* sel = FFrame->Main()->selectionModel();
    const int n = FModel->rowCount();
    std::vector<char> on(n, 0);
    for (const QModelIndex& i : sel->selectedRows()) on[i.row()] = 1;
    // Goes over all rows, since a row that left the selection must lose its mark as well.
    for (int r = 0; r < n; ++r) FModel->SetChecked(r, on[r]);
    // Ticked only when all rows are checked, 3 of 3 but not 2 of 3; an empty grid does not count
    // as fully checked.
    FFrame->SetSelectAllTicked(n > 0 && FModel->CheckedCount() == n);
}

void TVSTGridViewer::CellClicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    if (Events.OnClick) Events.OnClick(FModel->RowAt(index.row()), 0);
    TVSTColumn* col = Columns.GetColumn(index.column());
    // Posted, so that the click is over before the editor opens.
    if (Editable && col && col->Editable)
        QCoreApplication::postEvent(FFrame, new TGridEditCellEvent(index.row(), index.column()));
}

void TVSTGridViewer::CellDoubleClicked(const QModelIndex& index) {
    if (index.isValid() && Events.OnDblClick) Events.OnDblClick(FModel->RowAt(index.row()), 0);
}

}  // namespace viewlib
