#pragma once

#include <QString>
#include <functional>

#include "framework/f_ColumnInfoIntf.h"
#include "viewlib/controls/CellEditors.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"

namespace viewlib {
class TVSTGridViewer;
}

// The in-place editor of a report fill cell: the cell's text in an edit over the cell; every way
// the edit ends (Enter, Tab, an arrow, a click elsewhere, the focus leaving) writes it into a
// copy of the row, checks and saves the copy through the item manager and copies the saved
// values back; Enter and Tab then move on to the next editable cell.
namespace withholdview {

class TPropertyEditLink_TaxBase : public viewlib::TPropertyEditLink {
public:
    // `onDblClick` is the view's double click; `onAfterSave` is told 1 after a cell was saved.
    // Asks a manager that is not initialised to Init (its error is not shown).
    TPropertyEditLink_TaxBase(withholdcore::IUlv_YKYJ_TaxItemManager* manager,
                              viewlib::TVSTGridViewer& grid, QWidget* parent,
                              std::function<void()> onDblClick,
                              std::function<void(int)> onAfterSave);

    // Finds the column's description by caption; false (the grid then edits nothing) when the
    // column has no caption or no description.
    bool PrepareEdit(framework::IBusinessObject* row, int column);
    bool PrepareRefused() const override { return !FPrepared; }
    // True when editing may end: nothing changed, or the change was checked and saved; false
    // keeps the editor open (the error was shown).
    bool EndEditTax();

    QString PropName;

protected:
    bool TakeValue() override { return EndEditTax(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The description of a grid column, found by its caption; null for none.
    rtl::Ref<framework::IColumnInfo> DescriptionOf(int column) const;
    // After a save on Enter or Tab: the next editable cell of the row, else of the next row.
    void MoveToNextCell();

    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager> FManager;
    viewlib::TVSTGridViewer& FGrid;
    std::function<void()> FOnDblClick;
    std::function<void(int)> FOnAfterSave;
    framework::IBusinessObject* FRow = nullptr;
    int FRowIndex = -1;
    int FColumn = -1;
    bool FPrepared = false;
};

}  // namespace withholdview
