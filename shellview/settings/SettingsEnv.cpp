#include "shellview/settings/SettingsEnv.h"

#include "hostlib/HostMessages.h"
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
    static TSettingsEnv env = DefaultSettingsEnv();
    return env;
}

void SetSettingsEnv(TSettingsEnv env) { SettingsEnv() = std::move(env); }

}  // namespace shellview::settings
