#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "viewlib/grid/Summary.h"

namespace viewlib {

class TVSTGridViewer;

// The rows of a grid viewer as a table: one row per business row, one column per TVSTColumn.
// Cell texts come from the viewer's value object (or its OnGetText); while check boxes are on,
// column 0 carries a check state.
class TVSTGridModel : public QAbstractTableModel {
public:
    explicit TVSTGridModel(TVSTGridViewer& grid) : FGrid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row a model row shows; nullptr outside.
    framework::IBusinessObject* RowAt(int row) const;
    // The text of a cell as the grid shows it.
    QString CellText(int row, int column) const;
    // -1, 0 or 1 by the column's compare type; 0 when a value cannot be read.
    int CompareRows(int column, framework::IBusinessObject* a, framework::IBusinessObject* b) const;
    // Orders the shown rows by the column, keeping rows of equal value in their order; the data
    // list keeps its own order.
    void SortBy(int column, bool ascending);

    bool IsChecked(int row) const {
        return row >= 0 && row < int(FChecked.size()) && FChecked[row];
    }
    void SetChecked(int row, bool on);
    int CheckedCount() const { return FCheckedCount; }

    // Shows the data list anew (row count, no checks).
    void Reload(bool showRows);
    void ColumnsChanged();

private:
    TVSTGridViewer& FGrid;
    int FRowCount = 0;
    // The data list's index of each shown row.
    std::vector<int> FOrder;
    std::vector<char> FChecked;
    int FCheckedCount = 0;
};

// The one footer row: the summary texts, one per column.
class TVSTFooterModel : public QAbstractTableModel {
public:
    explicit TVSTFooterModel(TVSTGridViewer& grid) : FGrid(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void Reset();

private:
    TVSTGridViewer& FGrid;
};

}  // namespace viewlib
