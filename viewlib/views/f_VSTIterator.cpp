/*
 * Moves the selection of a tree view row by row: Next and Prior go through Step, which finds the
 * neighbour under the same parent and passes it to Select.
 */
#include "viewlib/views/f_VSTIterator.h"

#include <QItemSelectionModel>
#include <QTreeView>

namespace viewlib {

void TVSTIteator::Select(const QModelIndex& index) {
    QItemSelectionModel* selection = FTree.selectionModel();
    // The Select flag below adds to the selection, so earlier rows would stay selected without
    // this.
    selection->clearSelection();
    selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    FTree.setFocus();
}

void TVSTIteator::First() {
    QAbstractItemModel* model = FTree.model();
    if (!model || model->rowCount() == 0) return;
    Select(model->index(0, 0));
}

QModelIndex TVSTIteator::GetCurrent() const {
    return FTree.selectionModel() ? FTree.selectionModel()->currentIndex() : QModelIndex();
}

bool TVSTIteator::Step(int delta) {
    QAbstractItemModel* model = FTree.model();
    if (!model) return false;
    const QModelIndex current = GetCurrent();
    // With no current row, Prior also lands on the first row.
    if (!current.isValid()) {
        First();
        return model->rowCount() > 0;
    }
    const int row = current.row() + delta;
    if (row < 0 || row >= model->rowCount(current.parent())) return false;
    Select(model->index(row, 0, current.parent()));
    // The result tells whether a further step is possible, not whether this one happened. With 3
    // rows, Next from row 0 selects row 1 and gives true; from row 1 it selects row 2 and gives
    // false.
    const int beyond = row + delta;
    return beyond >= 0 && beyond < model->rowCount(current.parent());
}

bool TVSTIteator::Next() { return Step(1); }
bool TVSTIteator::Prior() { return Step(-1); }

}  // namespace viewlib
