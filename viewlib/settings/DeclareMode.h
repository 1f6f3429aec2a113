#pragma once

#include <optional>
#include <string>

#include "viewlib/settings/SettingsEnv.h"

// The rules of the declaration mode page: the agent's SBMS (0 media, 1 network), saved through
// the company manager, and the pay-tax menu that follows the payment settings.
namespace shellview::settings {

inline constexpr const char* ModeSavedText = "修改成功！";
inline constexpr const char* ModeSwitchFailedText = "切换失败。";
inline constexpr const char* PayTaxMenuGroups = "104-04-00-00-00";
inline constexpr const char* CertRegionNetText =
    "连接互联网时，需插入CA电子账户U棒，并通过网络在线完成申报。";

// Whether the region shows the certificate text under "网络申报" (its code begins with "31").
bool ShowsCertRegionHint(const std::string& region);

class TDeclareMode {
public:
    explicit TDeclareMode(const TSettingsEnv& env) : FEnv(env) {}

    // Saves the mode the radio buttons show (network when `netTicked`). After a failed switch
    // the radio state to restore (network ticked or not); nothing when the radios stay.
    std::optional<bool> DoSave(bool netTicked, bool& saved);
    // Shows the pay-tax menu with PayType 3 or the agent's "PayTaxModel" "SFXY", else hides it.
    void RefreshPayTaxMenu();

private:
    const TSettingsEnv& FEnv;
};

}  // namespace shellview::settings
