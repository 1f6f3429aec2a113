#pragma once

#include <cstdint>
#include <string>

#include "shellview/settings/SettingsEnv.h"

class QWidget;

// The host's settings centre as the entry plug-in opens it, and the one way every settings
// export shows its page inside the host's container.
namespace shellview::settings {

inline constexpr const char* SettingsCentreCode = "01010-01-09";
inline constexpr const char* TokenLoginMenu = "01003-01-02-00-00";
inline constexpr const char* BankPrintSettingGroups = "301-04-06-00-00";

// The menu functions the centre hides, each followed by "|": the token login's when the host
// was started by a token, the bank-side print settings unless "IsShowYHDDYSZ" is on.
std::string NoVisibleMenus(const TSettingsEnv& env);
// Copy-data 1316, then OpenFunction(0, "01010-01-09", "FunTitle=系统设置;" with NoVisibleMenus
// and curSubApp). What it raises is logged as "[ShowSystemSetting]".
void ShowSystemSetting(const TSettingsEnv& env);

// Shows `page` non-modal in the host container `container` (a handle of the host's window
// registry), filling it; the page is freed when it closes and never outlives the container.
// False (the page freed) when the host does not take it.
bool EmbedSettingsPage(intptr_t container, QWidget* page);

}  // namespace shellview::settings
