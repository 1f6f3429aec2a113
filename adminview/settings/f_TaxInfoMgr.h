#pragma once

#include "adminview/settings/AdminSettingsEnv.h"
#include "viewlib/settings/f_TaxInfoMgr.h"

// The earlier layout's tax-office information page: the shared page with the update button, the
// layout's own lapsed-filing notice and menu rule, and the tax-office list fetched at creation.
namespace adminview::settings {

inline constexpr const char* TaxOfficeProgressText = "正在获取税务局信息，请稍等";
inline constexpr const char* TaxOfficeResultTitle = "结果显示";
inline constexpr const char* TaxOfficeResultButton = "关闭";

// "更新" and "办税信息更新成功！"; the report-fill modes reread before the menus; the reduction
// schedule offered only while the period holds fewer than two declarations.
shellview::settings::TTaxInfoBuild AdminTaxInfoBuild(const TAdminSettingsEnv& env);

class Tfrm_TaxInfoMgr final
    : public shellview::settings::TTaxInfoPage<shellview::forms::Tfrm_DUDICustomForm> {
public:
    explicit Tfrm_TaxInfoMgr(const TAdminSettingsEnv& env, QWidget* owner = nullptr);

    // Fetches the tax-office information list and shows the manager's result; never throws.
    void LoadInitData();

private:
    const TAdminSettingsEnv& FAdminEnv;
};

}  // namespace adminview::settings
