#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "viewlib/settings/SettingsEnv.h"

// What the earlier layout's settings pages reach beyond the shared settings environment: the
// companies of the store, the department lock of the period information, the host's company
// caption and the user's desktop for the multi-company shortcut.
namespace adminview::settings {

struct TAdminSettingsEnv : shellview::settings::TSettingsEnv {
    // The stored companies (the department rules look for other companies of a tax number).
    std::function<rtl::Ref<framework::IKjywrInfos>()> Companies;
    // Declarations were made by departments: the department number is frozen.
    std::function<bool()> DeptLocked;
    // Hands the company's display text to the host's frame.
    std::function<void(framework::IKjywrInfo* agent, const std::string& text)> ShowCompanyText;
    // The user's desktop folder (XDG) and the installation root.
    std::function<std::string()> DesktopFolder;
    std::function<std::string()> InstallRoot;
    // The skin of the declaration password dialog: the client's own skin (SFNSGLRJ), the
    // client's images folder and the platform manager's current system code.
    std::function<bool()> OwnSkin;
    std::function<std::string()> ImagesPath;
    std::function<std::string()> SystemCode;
    // A declaration of the current income month declared, not paid, with its bank voucher
    // printed (the payment mode page asks before leaving the voucher mode).
    std::function<bool()> PrintedUnpaidVoucher;
    // The count value of the layout's period information (declarations of the income month).
    std::function<int32_t()> PeriodCount;
    // The layout's report-fill modes are read again.
    std::function<void()> RefreshFillModes;
    // The layout's manager fetches the tax-office information list (mode, parameter text): the
    // number of its entries; `result` holds what it has to show.
    std::function<int32_t(int32_t mode, const std::string& params, framework::IErrorInfo& result)>
        FetchTaxOffices;
    // ShowResultInfo (title, result, button).
    std::function<void(const std::string& title, framework::IErrorInfo* result,
                       const std::string& button)>
        ShowResult;
};

// Every field over the services of `world`; the layout's user settings are those of the
// platform's current sub-application (the earlier layout's own UserConfig.ini).
TAdminSettingsEnv DefaultAdminSettingsEnv(
    const shellview::settings::TServiceWorld& world = shellview::settings::TServiceWorld::Own());
// The environment of adminview's settings exports: DefaultAdminSettingsEnv until replaced.
TAdminSettingsEnv& AdminSettingsEnv();
void SetAdminSettingsEnv(TAdminSettingsEnv env);

}  // namespace adminview::settings
