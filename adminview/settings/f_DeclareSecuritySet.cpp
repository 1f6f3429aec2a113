/*
 * Hooks this layout's password dialog into the shared page; the hook keeps env by reference, so
 * env must outlive the page.
 */
#include "adminview/settings/f_DeclareSecuritySet.h"

#include "adminview/settings/f_FrmSZSBMM.h"

namespace adminview::settings {

Tfrm_DeclareSecuritySet::Tfrm_DeclareSecuritySet(const TAdminSettingsEnv& env, QWidget* owner)
    : TDeclareSecurityPage(env, owner) {
    Rules().ShowSetSbmm = [&env] { return ShowSetSBMMDialog(env); };
}

}  // namespace adminview::settings
