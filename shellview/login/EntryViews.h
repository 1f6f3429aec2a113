#pragma once

#include "admincore/api/f_DKDJCompanyMgrIntf.h"

// The windows the company manager drives during its login flow: created once, owned by the
// application until it ends, and handed to the manager's view slots.
namespace shellview::login {

// Creates the login window, the welcome window, the operator collector, the company picker, the
// branch setter and the branch selector and sets them into `manager`. Nothing without a
// QApplication; a second call changes nothing.
void InstallEntryViews(admincore::IDKDJCompanyManager& manager);

}  // namespace shellview::login
