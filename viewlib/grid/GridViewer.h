#pragma once

#include <QColor>
#include <QPointer>
#include <QFont>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "viewlib/grid/Columns.h"
#include "viewlib/grid/PropValue.h"
#include "viewlib/grid/Summary.h"

class QWidget;
class QModelIndex;

namespace viewlib {

class TVSTFrame;  // a QWidget
class TVSTGridModel;
class TVSTFooterModel;

// The handlers a view sets on its grid.
struct TVSTEvents {
    // Supplies the editor of a cell; nullptr leaves the grid's read-only text box.
    std::function<QWidget*(framework::IBusinessObject* row, int column, QWidget* parent)>
        OnCreateEditor;
    // A row's selection or check changed (only while check boxes are on).
    std::function<void(framework::IBusinessObject* row)> OnChange;
    std::function<void(framework::IBusinessObject* row, int level)> OnDblClick;
    std::function<void(framework::IBusinessObject* parent, framework::IBusinessObject* row,
                       QString& text, int column, int level)>
        OnGetText;
    // For columns of compare type 2: the property name upper-cased and trimmed.
    std::function<int(const QVariant& a, const QVariant& b, const QString& prop)> OnCompare;
    TSummaryHandler OnSummary;
    std::function<void(framework::IBusinessObject* row, int level)> OnClick;
    std::function<void(TVSTColumn* column, bool ascending)> OnSort;
    // Replaces the grid's font and text colour of a main (footer = false) or footer cell.
    std::function<void(int row, int column, bool footer, bool selected, QFont& font, QColor& color)>
        OnPaintText;
};

struct TVSTFuncOptions {
    bool CheckBoxes = false;
    bool ShowFooter = true;
    bool GridLines = true;
    bool Sortable = true;
    bool ShowSelectAll = false;
};

struct TVSTColors {
    QColor HeaderColor{240, 240, 240};
    QColor FooterColor{240, 251, 255};
    QColor GridLineColor{224, 224, 224};
    QColor SelectionColor{229, 247, 223};
};

// The controller of a list of business rows: a main tree with one row per business row and a
// footer tree with one summary row, in a frame docked into the parent. The view describes the
// columns, fills DataList between BeginUpdate and EndUpdate and calls RefreshData.
class TVSTGridViewer {
public:
    // Throws rtl::Exception "AParent can not nil!" without a parent.
    explicit TVSTGridViewer(QWidget* parent);
    ~TVSTGridViewer();
    TVSTGridViewer(const TVSTGridViewer&) = delete;
    TVSTGridViewer& operator=(const TVSTGridViewer&) = delete;

    bool Editable = false;
    // Editable cells of editable columns then open their editor through GridEditCellEvent.
    void SetEditable(bool on);
    TGridDataList DataList;
    TVSTColumns Columns;
    TVSTEvents Events;
    TVSTColors Colors;

    int Style() const { return FStyle; }
    // 2, 3 and 4 change the look; other values change nothing.
    void SetStyle(int style);

    IPropValueObject& ValueObject() { return *FValueObject; }
    void SetValueObject(std::shared_ptr<IPropValueObject> v) { FValueObject = std::move(v); }

    // Applies Columns to the trees: hidden flags, widths (each at least its caption's width in
    // the header's font), the leading fixed columns.
    void BuildColumns();
    void RefreshData();
    // The shown rows' values read anew, the footer's summary recomputed while it is shown, and
    // the scroll bars brought up to date; rows, order and selection stay.
    void Refresh();
    void BeginUpdate();
    void EndUpdate();

    int GetRowHeight() const { return FRowHeight; }
    void SetRowHeight(int px);
    void SetHeaderHeight(int px);
    void SetFooterHeight(int px);
    int HeaderHeight() const { return FHeaderHeight; }
    int FooterHeight() const { return FFooterHeight; }

    // The selected rows in selection order.
    std::vector<framework::IBusinessObject*> GetMainList() const;
    // The rows whose boxes are ticked, in the order shown; empty while check boxes are off. The
    // list is the viewer's and is refilled by each call.
    const std::vector<framework::IBusinessObject*>& GetCheckedList();
    // The row and the column of the main tree's current cell; nullptr for none.
    framework::IBusinessObject* GetFocusedData() const;
    TVSTColumn* GetFocusedColumn() const;
    QString GetBookmark();
    void GotoBookmark();

    const TVSTFuncOptions& Options() const { return FOptions; }
    void SetCheckBoxes(bool on);
    void SetGridLines(bool on);
    void SetSortable(bool on);
    void SetShowSelectAll(bool on);
    // On: the footer shown at the footer height; off: hidden at height 0.
    void SetShowFooter(bool on);
    void SetHeaderColor(const QColor& c);
    void SetFooterColor(const QColor& c);
    void SetGridLineColor(const QColor& c);

    const std::vector<QString>& SummaryValues() const { return FSummaryValues; }
    // Number of leading fixed columns applied by the last BuildColumns.
    int FixedCount() const { return FFixedCount; }
    // The sort column (-1 none) and its order.
    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    // A left click on a header: sorts (see Sortable, compare types, check boxes).
    void HeaderClicked(int column);
    // Selects exactly these model rows (a view's or test's way to select).
    void SelectRows(const std::vector<int>& rows);
    // The cell a click or key should open: posts the edit event to the frame.
    void CellClicked(const QModelIndex& index);
    void CellDoubleClicked(const QModelIndex& index);
    // The background and text look of a main cell by the current style.
    QColor CellBackground(int row, int column) const;
    void CellFont(int row, int column, bool selected, QFont& font, QColor& color) const;
    void FooterFont(int column, QFont& font, QColor& color) const;
    bool RowsShown() const { return FRowsShown; }
    // The topmost selected row, -1 without a selection.
    int FirstSelectedRow() const;

    TVSTFrame& Frame() const;
    TVSTGridModel& Model() const { return *FModel; }
    TVSTFooterModel& FooterModel() const { return *FFooterModel; }

private:
    friend class TVSTFrame;
    void SelectionChanged();
    void UpdateFooterSummary();
    void SyncChecksWithSelection();
    void ApplyHeaderLook();
    void ShowSortIndicator();

    int FStyle = 1;
    std::shared_ptr<IPropValueObject> FValueObject;
    TVSTFuncOptions FOptions;
    std::vector<QString> FSummaryValues;
    std::vector<framework::IBusinessObject*> FCheckedList;
    int FFixedCount = 0;
    int FSortColumn = -1;
    bool FSortAscending = true;
    int FRowHeight = 20, FHeaderHeight = 36, FFooterHeight = 36;
    bool FHeaderLines = false;
    bool FRowsShown = false;
    int FBookmark = -1;
    std::unique_ptr<TVSTGridModel> FModel;
    std::unique_ptr<TVSTFooterModel> FFooterModel;
    QPointer<TVSTFrame> FFrame;  // a child of the parent; deleted with the viewer
};

}  // namespace viewlib
