#pragma once

#include <QModelIndex>

class QTreeView;

namespace viewlib {

// Walks the root rows of a grid's main tree one by one, moving selection and focus with it (the
// report fill, the schedule editors and the deduction editors step through their grid's rows
// with it).
class TVSTIteator {
public:
    explicit TVSTIteator(QTreeView& tree) : FTree(tree) {}

    // When the tree has rows: only the first row selected, focused, and the tree focused.
    void First();
    // The focused row (invalid when none).
    QModelIndex GetCurrent() const;
    // To the next row: false and nothing changed on the last row; otherwise true when the new row
    // has a next one. Without a focused row: First, true when there are rows.
    bool Next();
    bool Prior();

private:
    bool Step(int delta);
    void Select(const QModelIndex& index);
    QTreeView& FTree;
};

}  // namespace viewlib
