/*
 * Lays three client-specific callbacks over the common settings environment and keeps the result
 * in one shared slot, which is filled on first use and can be replaced whole.
 */
#include "shellview/settings/SettingsEnv.h"

#include "hostlib/HostMessages.h"
#include "rtl/PluginOwned.h"
#include "shellview/settings/f_ZXFJKCDownload.h"
#include "viewlib/baseforms/FrameMessaging.h"

namespace shellview::settings {

TSettingsEnv DefaultSettingsEnv() {
    TSettingsEnv env = CommonSettingsEnv();
    env.AnnounceSettings = [] { SendMainFrameCopyData(hostlib::CopyFrameFunction, ""); };
    env.ShowLapsedNotice = [] { ShowCancelDepHint(); };
    env.DownloadDeductions = [](const std::string& params) {
        DownloadDeductionsByManager(params);
    };
    return env;
}

TSettingsEnv& SettingsEnv() {
    static rtl::TPluginOwned<TSettingsEnv> env;
    return env.Get([] { return DefaultSettingsEnv(); });
}

// Assigns over the held object, so pages that keep a reference to it see the new callbacks.
void SetSettingsEnv(TSettingsEnv env) { SettingsEnv() = std::move(env); }

}  // namespace shellview::settings
