#pragma once

#include <QEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class QCheckBox;
class QScrollBar;
class QTreeView;

namespace viewlib {

class TVSTGridViewer;
class TPropertyEditLink;

// The event a click posts to open a cell's editor after the click is handled.
constexpr QEvent::Type GridEditCellEvent = static_cast<QEvent::Type>(QEvent::User + 0x70A);

class TGridEditCellEvent : public QEvent {
public:
    TGridEditCellEvent(int row, int column) : QEvent(GridEditCellEvent), Row(row), Column(column) {}
    int Row, Column;
};

// Paints cells by the grid's style (background, font, grid lines), sizes rows, and makes the
// editors: the view's OnCreateEditor, else a read-only text box.
class TVSTCellDelegate : public QStyledItemDelegate {
public:
    TVSTCellDelegate(TVSTGridViewer& grid, bool footer, QObject* parent)
        : QStyledItemDelegate(parent), FGrid(grid), FFooter(footer) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // The read-only box: Up and Down move to the next row, a double click is the grid's.
    bool eventFilter(QObject* object, QEvent* e) override;

private:
    TVSTGridViewer& FGrid;
    bool FFooter;
};

// The frame of a grid: the main tree, the fixed-column tree over its left part, the one-row
// footer tree sharing the columns with its own fixed-column tree, one horizontal bar under both,
// and the select-all box over the first column.
class TVSTFrame : public QWidget {
public:
    TVSTFrame(TVSTGridViewer& grid, QWidget* parent);

    QTreeView* Main() const { return FMain; }
    QTreeView* Fixed() const { return FFixed; }
    QTreeView* Footer() const { return FFooter; }
    QTreeView* FooterFixed() const { return FFooterFixed; }
    QCheckBox* SelectAll() const { return FSelectAll; }
    QScrollBar* HorzBar() const { return FHorzBar; }

    void ShowSelectAll(bool visible, const QColor& color);
    // Drops every row and unticks the select-all box.
    void ClearGrid();
    // Footer column widths and scroll range follow the main tree.
    void UpdateScrollBars();
    void ApplyFixedColumns(int count);
    void SetSelectAllTicked(bool on);
    // The footer row (and the line above it) shown at `height`, or hidden at height 0.
    void ShowFooter(bool on, int height);
    // The cell editor open now, nullptr for none.
    TPropertyEditLink* Editing() const;
    void SetEditing(TPropertyEditLink* link);
    // Ends the open edit by its own path: true when none is open or its value was taken.
    bool EndEditing();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Lays the fixed-column trees over the left parts of the main tree and the footer.
    void PlaceFixed();
    // After a model reset or a column build: the fixed trees show the leading fixed columns in
    // the main tree's widths and nothing else.
    void SyncFixedColumns();

    TVSTGridViewer& FGrid;
    QTreeView* FMain;
    QTreeView* FFixed;
    QTreeView* FFooter;
    QTreeView* FFooterFixed;
    QWidget* FFooterSpacer;
    QWidget* FFooterRow = nullptr;
    QWidget* FFooterLine = nullptr;
    QCheckBox* FSelectAll;
    QScrollBar* FHorzBar;
    int FFixedCount = 0;
    bool FSyncing = false;
    QPointer<TPropertyEditLink> FEditing;
    // Style sheet rules giving the select-all box the installation's pictures, if any.
    QString FSelectAllPictures;
};

}  // namespace viewlib
