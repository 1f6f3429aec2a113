/*
 * Sets up the shared tax-office page for this layout and fetches the office list on creation. The
 * fetch runs in the constructor's body, when the base page and FAdminEnv are ready.
 */
#include "adminview/settings/f_TaxInfoMgr.h"

#include <exception>
#include <string>

#include "framework/f_CommonImpl.h"

namespace adminview::settings {

shellview::settings::TTaxInfoBuild AdminTaxInfoBuild(const TAdminSettingsEnv& env) {
    shellview::settings::TTaxInfoBuild build;
    build.DownloadCaption = "更新";
    build.DownloadedText = shellview::settings::TaxInfoUpdatedText;
    // Both rules hold env by reference and are called later, so env must outlive the page.
    build.BeforeMenus = [&env] { env.RefreshFillModes(); };
    build.ScheduleAllowed = [&env] { return env.PeriodCount() < 2; };
    return build;
}

Tfrm_TaxInfoMgr::Tfrm_TaxInfoMgr(const TAdminSettingsEnv& env, QWidget* owner)
    : TTaxInfoPage(env, AdminTaxInfoBuild(env), owner), FAdminEnv(env) {
    LoadInitData();
}

void Tfrm_TaxInfoMgr::LoadInitData() {
    bool progress = false;
    try {
        auto result = rtl::MakeRef<framework::TErrorInfo>();
        FAdminEnv.ShowProgress(TaxOfficeProgressText, "");
        progress = true;
        const int32_t count = FAdminEnv.FetchTaxOffices(1, "", *result);
        // Cleared before hiding, so the catch blocks hide the progress window just when the fetch
        // or an earlier step threw, not a second time after a failure further down.
        progress = false;
        FAdminEnv.HideProgress();
        // Only the rows the page holds texts for: none before the first refresh.
        SetRowCount(count);
        FAdminEnv.ShowResult(TaxOfficeResultTitle, result.Get(), TaxOfficeResultButton);
    } catch (const std::exception& e) {
        if (progress) FAdminEnv.HideProgress();
        FAdminEnv.ErrorLog(std::string("[Tfrm_ConfigInfoMgr.LoadInitData]") + e.what());
    } catch (...) {
        if (progress) FAdminEnv.HideProgress();
        FAdminEnv.ErrorLog("[Tfrm_ConfigInfoMgr.LoadInitData]");
    }
}

}  // namespace adminview::settings
