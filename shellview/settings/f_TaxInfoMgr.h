#pragma once

#include "viewlib/settings/f_TaxInfoMgr.h"

// The current layout's tax-office information page.
namespace shellview::settings {

class Tfrm_TaxInfoMgr final : public TTaxInfoPage<forms::Tfrm_CustomEx> {
public:
    explicit Tfrm_TaxInfoMgr(const TSettingsEnv& env, QWidget* owner = nullptr)
        : TTaxInfoPage(env, TTaxInfoBuild{}, owner) {}
};

}  // namespace shellview::settings
