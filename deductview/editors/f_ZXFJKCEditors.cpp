/*
 * Binds six deduction kinds to the functions that show their editors. A call overwrites the kind's
 * slot in the registry, so running it again stores the same entries, and a lookup made before the
 * first run finds them empty.
 */
#include "deductview/editors/f_ZXFJKCEditors.h"

#include "deductview/editors/f_FrmZXFJKCDBYLEdit.h"
#include "deductview/editors/f_FrmZXFJKCJXJYEdit.h"
#include "deductview/editors/f_FrmZXFJKCZFDKEdit.h"
#include "deductview/editors/f_FrmZXFJKCZFZJEdit.h"
#include "deductview/editors/f_FrmZXFJKCSYLREdit.h"
#include "deductview/editors/f_FrmZXFJKCZNJYEdit.h"
#include "deductview/editors/f_ZXFJKCEditorRegistry.h"

namespace deductview {

void RegisterDeductionEditors() {
    RegisterEditor(TZXFJKCKind::JXJY, &ShowZXFJKCJXJYEdit);
    RegisterEditor(TZXFJKCKind::ZNJY, &ShowZXFJKCZNJYEdit);
    RegisterEditor(TZXFJKCKind::ZFZJ, &ShowZXFJKCZFZJEdit);
    RegisterEditor(TZXFJKCKind::ZFDK, &ShowZXFJKCZFDKEdit);
    RegisterEditor(TZXFJKCKind::DBYL, &ShowZXFJKCDBYLEdit);
    RegisterEditor(TZXFJKCKind::SYLR, &ShowZXFJKCSYLREdit);
}

}  // namespace deductview
