#include "deductview/editors/f_ZXFJKCEditors.h"

#include "deductview/editors/f_FrmZXFJKCJXJYEdit.h"
#include "deductview/editors/f_FrmZXFJKCZNJYEdit.h"
#include "deductview/editors/f_ZXFJKCEditorRegistry.h"

namespace deductview {

void RegisterDeductionEditors() {
    RegisterEditor(TZXFJKCKind::JXJY, &ShowZXFJKCJXJYEdit);
    RegisterEditor(TZXFJKCKind::ZNJY, &ShowZXFJKCZNJYEdit);
}

}  // namespace deductview
