#pragma once

#include <cstdint>

// adminview's settings exports: each makes its page on the GUI thread and shows it in the
// host's container (a handle of the host's window registry); false when it could not.
namespace adminview::settings {

bool ShowDeptSet(intptr_t container);
bool ShowAppModeSet(intptr_t container);
bool ShowDeclareSecuritySet(intptr_t container);
bool ShowDeclareModeSet(intptr_t container);
bool ShowPayTaxModeSet(intptr_t container);
bool ShowCompanyInfo(intptr_t container);
bool ShowTaxorInfo(intptr_t container);
bool ShowLogPwdMgr(intptr_t container);
bool ShowTaxInfoMgr(intptr_t container);

}  // namespace adminview::settings
