#pragma once

#include "adminview/settings/AdminSettingsEnv.h"
#include "viewlib/settings/f_DeclareModeSet.h"
#include "viewlib/settings/f_DeclareSecuritySet.h"

// The earlier layout's declaration security and mode pages: the main window's builds of the
// shared pages; the first setting of the declaration password opens this layout's dialog.
namespace adminview::settings {

class Tfrm_DeclareSecuritySet
    : public shellview::settings::TDeclareSecurityPage<shellview::forms::Tfrm_DUDICustomForm> {
public:
    explicit Tfrm_DeclareSecuritySet(const TAdminSettingsEnv& env, QWidget* owner = nullptr);
};

class Tfrm_DeclareModeSet
    : public shellview::settings::TDeclareModePage<shellview::forms::Tfrm_DUDICustomForm> {
public:
    using TDeclareModePage::TDeclareModePage;
};

}  // namespace adminview::settings
