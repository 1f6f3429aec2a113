#pragma once

#include "admincore/api/f_DKDJCompanyMgrIntf.h"

// The windows the company manager drives during its login flow: created once, handed to the
// manager's view slots, and deleted before the plug-in goes.
namespace shellview::login {

// Creates the login window, the welcome window, the operator collector, the company picker, the
// branch setter and the branch selector and sets them into `manager`. Nothing without a
// QApplication; a second call changes nothing.
void InstallEntryViews(admincore::IDKDJCompanyManager& manager);
// Empties the manager's slots and deletes the windows InstallEntryViews made; the plug-in calls
// it before it is unloaded, so no window outlives its code.
void FreeEntryViews(admincore::IDKDJCompanyManager& manager);

}  // namespace shellview::login
