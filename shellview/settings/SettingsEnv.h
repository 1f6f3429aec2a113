#pragma once

#include "viewlib/settings/SettingsEnv.h"

// The environment of the entry plug-in's settings exports.
namespace shellview::settings {

TSettingsEnv DefaultSettingsEnv();
// The environment of the exports: DefaultSettingsEnv until replaced.
TSettingsEnv& SettingsEnv();
void SetSettingsEnv(TSettingsEnv env);

}  // namespace shellview::settings
