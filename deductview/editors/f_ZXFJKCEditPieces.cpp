/*
 * Small helpers for the editors' grids: they copy a record's detail rows into a vector, find a
 * row's position by pointer, and pick the editor kind and link of a cell.
 */
#include "deductview/editors/f_ZXFJKCEditPieces.h"

namespace deductview {

std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>> RowsOf(deductcore::IUlv_ZXFJKC_SBZB* record) {
    std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>> rows;
    auto list = record ? record->GetSBMXBs() : nullptr;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) rows.push_back(list->GetSBMXB(i));
    return rows;
}

int RowIndexOf(const viewlib::TVSTGridViewer& grid, const framework::IBusinessObject* row) {
    int index = 0;
    // A row that is not found leaves index at the list's size, so test for that before using it as
    // a subscript.
    for (; index < static_cast<int>(grid.DataList.size()); ++index)
        if (grid.DataList[index].Get() == row) break;
    return index;
}

viewlib::TEditorKind ColumnEditor(std::span<const TEditColumn> columns, int column) {
    return column >= 0 && column < static_cast<int>(columns.size()) ? columns[column].Editor
                                                                     : viewlib::TEditorKind::None;
}

TZXFJKCEditLink* NewCellLink(viewlib::TEditorKind editor, bool refused, QWidget* parent) {
    return new TZXFJKCEditLink(refused ? viewlib::TEditorKind::Text : editor, parent, refused);
}

}  // namespace deductview
