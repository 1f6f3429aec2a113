/*
 * Presents the viewer's data list as a flat Qt table and its summary texts as a footer table of
 * one row at most. A shown row number goes through FOrder to an index in the data list, so sorting
 * rearranges FOrder and leaves the list alone. FOrder and FChecked are both indexed by shown
 * position, and Reload sizes them together, so it has to run after rows are added to the list
 * before those can show. A click on a check box goes to the viewer as a selection, and the
 * viewer's SyncChecksWithSelection brings the marks back through SetChecked.
 */
#include "viewlib/grid/GridModel.h"

#include <QFont>
#include <algorithm>
#include <numeric>

#include "viewlib/grid/GridViewer.h"
#include "viewlib/grid/Values.h"

namespace viewlib {

int TVSTGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FRowCount;
}

int TVSTGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FGrid.Columns.Count();
}

framework::IBusinessObject* TVSTGridModel::RowAt(int row) const {
    if (row < 0 || row >= FRowCount || row >= int(FOrder.size())) return nullptr;
    const int item = FOrder[row];
    // The list can have become shorter since the last Reload; a stale index then gives nullptr
    // instead of reading past the end.
    return item < int(FGrid.DataList.size()) ? FGrid.DataList[item].Get() : nullptr;
}

QString TVSTGridModel::CellText(int row, int column) const {
    framework::IBusinessObject* obj = RowAt(row);
    TVSTColumn* col = FGrid.Columns.GetColumn(column);
    QString text;
    // A handler replaces the whole text, even for a missing row or a column without a property,
    // and the yes/no wording below is skipped.
    if (FGrid.Events.OnGetText) {
        FGrid.Events.OnGetText(nullptr, obj, text, column, 0);
        return text;
    }
    if (!obj || !col || col->PropName.isEmpty()) return text;
    text = VariantText(FGrid.ValueObject().GetValue(obj, col->PropName.toStdString()));
    // Type 3 is shown as yes or no: "1", "true" in any case and 是 give 是, while the rest, an empty
    // value included, gives 否.
    if (col->DataType == 3) {
        const bool yes =
            text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"是";
        text = yes ? QStringLiteral("是") : QStringLiteral("否");
    }
    return text;
}

QVariant TVSTGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = index.row(), c = index.column();
    TVSTColumn* col = FGrid.Columns.GetColumn(c);
    switch (role) {
        case Qt::DisplayRole:
            return CellText(r, c);
        // The property's own value, past OnGetText and the yes/no wording: a type 3 cell shown as
        // 是 can hand 1 to its editor.
        case Qt::EditRole: {
            framework::IBusinessObject* obj = RowAt(r);
            if (!obj || !col || col->PropName.isEmpty()) return {};
            return FGrid.ValueObject().GetValue(obj, col->PropName.toStdString());
        }
        case Qt::CheckStateRole:
            if (c == 0 && FGrid.Options().CheckBoxes)
                return IsChecked(r) ? Qt::Checked : Qt::Unchecked;
            // An invalid value, unlike Unchecked, makes Qt draw no check box in the cell.
            return {};
        case Qt::TextAlignmentRole: {
            const int a = col ? col->Alignment : 0;
            return QVariant::fromValue(Qt::AlignVCenter | (a == 1   ? Qt::AlignRight
                                                           : a == 2 ? Qt::AlignHCenter
                                                                    : Qt::AlignLeft));
        }
        case Qt::BackgroundRole:
            return FGrid.CellBackground(r, c);
        default:
            return {};
    }
}

bool TVSTGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    if (role == Qt::CheckStateRole && index.column() == 0 && FGrid.Options().CheckBoxes) {
        // Checking a row selects it; the selection then sets the checks.
        const bool on = value.toInt() == Qt::Checked;
        std::vector<int> rows;
        // SelectRows replaces the selection, so it needs the full set: the clicked row takes its
        // new state and the others keep theirs. With rows 0 and 2 checked, ticking 1 passes {0, 1,
        // 2} and unticking 2 passes {0}.
        for (int i = 0; i < FRowCount; ++i)
            if (i == index.row() ? on : IsChecked(i)) rows.push_back(i);
        FGrid.SelectRows(rows);
        return true;
    }
    if (role != Qt::EditRole) return false;
    TVSTColumn* col = FGrid.Columns.GetColumn(index.column());
    framework::IBusinessObject* obj = RowAt(index.row());
    if (!obj || !col || col->PropName.isEmpty()) return false;
    FGrid.ValueObject().SetValue(obj, col->PropName.toStdString(), value);
    // Only this cell is announced; the method does not sort again, so the row keeps its place even
    // when its sorted column was edited.
    emit dataChanged(index, index);
    return true;
}

QVariant TVSTGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    TVSTColumn* col = FGrid.Columns.GetColumn(section);
    if (!col) return {};
    switch (role) {
        case Qt::DisplayRole:
            return col->Caption;
        case Qt::ToolTipRole:
            return col->PropName;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter | (col->Alignment == 1   ? Qt::AlignRight
                                                           : col->Alignment == 2 ? Qt::AlignHCenter
                                                                                 : Qt::AlignLeft));
        case Qt::BackgroundRole:
            return FGrid.Colors.HeaderColor;
        case Qt::DecorationRole:
            return col->HeaderImage;
        default:
            return {};
    }
}

Qt::ItemFlags TVSTGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // ItemNeverHasChildren spares the tree views from asking each row for children.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    TVSTColumn* col = FGrid.Columns.GetColumn(index.column());
    if (FGrid.Editable && col && col->Editable) f |= Qt::ItemIsEditable;
    if (index.column() == 0 && FGrid.Options().CheckBoxes) f |= Qt::ItemIsUserCheckable;
    return f;
}

int TVSTGridModel::CompareRows(int column, framework::IBusinessObject* a,
                               framework::IBusinessObject* b) const {
    TVSTColumn* col = FGrid.Columns.GetColumn(column);
    if (!col || col->PropName.isEmpty() || !a || !b) return 0;
    const std::string prop = col->PropName.toStdString();
    const QVariant va = FGrid.ValueObject().GetValue(a, prop),
                   vb = FGrid.ValueObject().GetValue(b, prop);
    try {
        switch (col->CompareType) {
            case 0: {
                const double x = VariantToDouble(va), y = VariantToDouble(vb);
                // Gives 1, 0 or -1 without subtracting the values: 3 against 5 is 0 - 1 = -1, and
                // 0.5 against 0.2 is 1, where a difference cut to int would be 0.
                return (x > y) - (x < y);
            }
            case 1: {
                const int c = VariantText(va).compare(VariantText(vb), Qt::CaseInsensitive);
                return (c > 0) - (c < 0);
            }
            case 2:
                // The handler gets the property name trimmed and in upper case, so it has to test
                // for "PRICE" even when the column says "Price".
                return FGrid.Events.OnCompare
                           ? FGrid.Events.OnCompare(va, vb, col->PropName.trimmed().toUpper())
                           : 0;
            default:
                return 0;
        }
    } catch (const std::exception&) {
        // A failed conversion or a throwing OnCompare counts as equal.
        return 0;
    }
}

// Sorts a list of shown positions by the column's keys, then carries FOrder, the checks and Qt's
// persistent indexes over to the new positions. Fewer than two rows or an unknown column leaves
// all as it is and sends no signal.
void TVSTGridModel::SortBy(int column, bool ascending) {
    const int n = std::min<int>(FRowCount, FOrder.size());
    TVSTColumn* col = FGrid.Columns.GetColumn(column);
    if (!col || n < 2) return;
    // Has to precede both the reading of persistent indexes and the change of FOrder: selection
    // models turn their selection into persistent indexes on this signal, and those must be in the
    // list taken next.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Sort shown positions, so checks and persistent indexes move with their rows.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const std::string prop = col->PropName.toStdString();
    if (col->CompareType == 0) {
        // Keys are read once per row rather than once per comparison.
        std::vector<double> keys(n, 0);
        for (int i = 0; i < n; ++i) {
            try {
                keys[i] = VariantToDouble(FGrid.ValueObject().GetValue(RowAt(i), prop));
            } catch (const std::exception&) {
                // A value that cannot be converted sorts as 0, so ascending it falls after -1 and
                // before 2.
                keys[i] = 0;
            }
        }
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            // Descending swaps the comparison instead of reversing the result, so the stable sort
            // keeps equal rows in their order both ways.
            return ascending ? keys[x] < keys[y] : keys[x] > keys[y];
        });
    } else if (col->CompareType == 1) {
        std::vector<QString> keys(n);
        for (int i = 0; i < n; ++i)
            keys[i] = VariantText(FGrid.ValueObject().GetValue(RowAt(i), prop));
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const int c = keys[x].compare(keys[y], Qt::CaseInsensitive);
            return ascending ? c < 0 : c > 0;
        });
    } else {
        // Type 2 asks OnCompare through CompareRows. Without a handler, and for higher types, each
        // pair is equal and the order stays as it was.
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const int c = CompareRows(column, RowAt(x), RowAt(y));
            return ascending ? c < 0 : c > 0;
        });
    }
    std::vector<int> items(n);
    std::vector<char> checks(FChecked.size(), 0);
    std::vector<int> newPos(n);
    // order[i] is the old position of the row now at i, and newPos is its inverse. Keys 30, 10, 20
    // ascending give order {1, 2, 0} and newPos {2, 0, 1}: the row once at 0 is now at 2.
    for (int i = 0; i < n; ++i) {
        items[i] = FOrder[order[i]];
        newPos[order[i]] = i;
        if (order[i] < int(FChecked.size()) && i < int(checks.size()))
            checks[i] = FChecked[order[i]];
    }
    std::copy(items.begin(), items.end(), FOrder.begin());
    // The marks only change places, so FCheckedCount stays right.
    FChecked = std::move(checks);
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after << index(i.row() < n ? newPos[i.row()] : i.row(), i.column());
    // Old and new indexes are matched by position in the two lists. Without this step the
    // selection and the current cell would stay at their old row numbers and point at other data.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TVSTGridModel::SetChecked(int row, bool on) {
    // Leaving early on an unchanged state keeps FCheckedCount exact and spares a signal per row
    // when the viewer syncs the whole grid.
    if (row < 0 || row >= int(FChecked.size()) || bool(FChecked[row]) == on) return;
    FChecked[row] = on;
    FCheckedCount += on ? 1 : -1;
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void TVSTGridModel::Reload(bool showRows) {
    beginResetModel();
    FRowCount = showRows ? int(FGrid.DataList.size()) : 0;
    FOrder.resize(FRowCount);
    // Starts again in the data list's order, so an earlier sort is lost until SortBy runs again;
    // RefreshData does that.
    std::iota(FOrder.begin(), FOrder.end(), 0);
    FChecked.assign(FRowCount, 0);
    FCheckedCount = 0;
    endResetModel();
}

// The reset makes attached views read columns, flags and sizes again. FOrder and FChecked are
// kept, while the views' selection models drop their selection.
void TVSTGridModel::ColumnsChanged() {
    beginResetModel();
    endResetModel();
}

int TVSTFooterModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // With all columns hidden, or none defined, there is no footer row, and index(0, i) is then
    // invalid.
    for (int i = 0; i < FGrid.Columns.Count(); ++i)
        if (FGrid.Columns.GetColumn(i)->Visible) return 1;
    return 0;
}

int TVSTFooterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FGrid.Columns.Count();
}

QVariant TVSTFooterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto& values = FGrid.SummaryValues();
    TVSTColumn* col = FGrid.Columns.GetColumn(index.column());
    switch (role) {
        case Qt::DisplayRole:
            // The summary can be shorter than the column list, for instance before it is first
            // calculated; such cells stay empty.
            return index.column() < int(values.size()) ? values[index.column()] : QString();
        case Qt::TextAlignmentRole: {
            const int a = col ? col->GetFooterColumn()->Alignment() : 0;
            return QVariant::fromValue(Qt::AlignVCenter | (a == 1   ? Qt::AlignRight
                                                           : a == 2 ? Qt::AlignHCenter
                                                                    : Qt::AlignLeft));
        }
        case Qt::BackgroundRole:
            return FGrid.Colors.FooterColor;
        default:
            return {};
    }
}

void TVSTFooterModel::Reset() {
    beginResetModel();
    endResetModel();
}

}  // namespace viewlib
