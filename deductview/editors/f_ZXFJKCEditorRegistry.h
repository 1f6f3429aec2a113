#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductcore/sheets/f_ZXFJKCKind.h"
#include "rtl/Interface.h"

namespace viewlib {
class TVSTGridViewer;
}

namespace deductview {

// The message a list view reloads on after a bulk import has ended.
inline constexpr uint32_t CONST_UI_MSG_DataImported = 1135;

// The list view's navigate callback: moves the list's focus one row forward (or back) and hands
// back the focused row's record with the at-first and at-last flags.
using TNavigateEvent = std::function<void(viewlib::TVSTGridViewer* grid, bool forward,
                                          rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB>& record,
                                          bool& atFirst, bool& atLast)>;
// The list view's after-save callback, called with the editor's mode after every save.
using TAfterSaveEvent = std::function<void(int mode)>;
// An editor's entry: list grid, the row's record (nullptr for a new one), the two callbacks.
// Shows the editor modally; failures are the editor's to log.
using TEditorEntry = std::function<void(viewlib::TVSTGridViewer* grid,
                                        deductcore::IUlv_ZXFJKC_SBZB* record,
                                        const TNavigateEvent& navigate,
                                        const TAfterSaveEvent& afterSave)>;

// The text of a row's collection source, for the list views and the editors alike: "0"
// "纳税人", "1" "扣缴义务人", anything else empty.
std::string GetCJLYName(std::string_view code);

// Replaces the kind's entry (an empty one removes it).
void RegisterEditor(TZXFJKCKind kind, TEditorEntry entry);
// The kind's entry, empty when no editor registered.
TEditorEntry FindEditor(TZXFJKCKind kind);

}  // namespace deductview
