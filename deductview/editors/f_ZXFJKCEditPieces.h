#pragma once

#include <span>
#include <string>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductview/editors/f_ZXFJKCEditForm.h"
#include "deductview/editors/f_ZXFJKCEditorRegistry.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "viewlib/grid/GridViewer.h"

// What the serious-illness and elderly-support editors share beyond the editor base: the working
// record's rows, a grid row's number and the list views' entry.
namespace deductview {

// The record's detail rows in list order; none without a record.
std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>> RowsOf(deductcore::IUlv_ZXFJKC_SBZB* record);

// The position of `row` among the grid's rows (the count when it is not there).
int RowIndexOf(const viewlib::TVSTGridViewer& grid, const framework::IBusinessObject* row);

// The editor of a column of the table; None outside it.
viewlib::TEditorKind ColumnEditor(std::span<const TEditColumn> columns, int column);

// The cell's editor link: a refused one opens nothing (it stays a plain text link).
TZXFJKCEditLink* NewCellLink(viewlib::TEditorKind editor, bool refused, QWidget* parent);

// The list views' entry of an editor: the kind's manager, the form for the income month, shown
// modally. A missing manager is said by its accessor; any failure is logged under `entry`.
template <class TForm, class TManager>
void ShowEditorModal(const char* noManager, const char* managerTag, const char* entry,
                     viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                     const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave) {
    try {
        auto manager =
            framework::AccessService<TManager, framework::TAccessorKind::Guarded>(noManager,
                                                                                 managerTag);
        if (!manager) return;
        TForm form(manager, framework::GlobalVarsSystemBusinessInfo()->GetSDYF());
        form.Prepare(grid, record, navigate, afterSave);
        form.ShowModal();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + entry + "]" + e.what());
    }
}

}  // namespace deductview
