#pragma once

#include <string>

#include "viewlib/settings/SettingsEnv.h"

// The rules of the tax clerk page: the operator record's name, mobile, fixed line, post and
// address, checked, verified by the operator manager, saved and passed on to the host portal.
namespace shellview::settings {

inline constexpr const char* ClerkNameMissingText = "姓名必须填写。";
inline constexpr const char* ClerkMobileMissingText = "手机号必须填写。";
inline constexpr const char* ClerkMobileDigitsText = "手机号码包含非数值型字符。";
inline constexpr const char* ClerkPostMissingText = "请选择岗位。";
inline constexpr const char* ClerkSaveFailedText = "信息保存失败。";
inline constexpr const char* ClerkSavedText = "保存成功。";

// The clerk as entered; an empty post: none selected.
struct TClerkInput {
    std::string Name, Mobile, Tele, Post, Address;
};

enum class TClerkField { None, Name, Mobile, Post };

class TTaxClerk {
public:
    explicit TTaxClerk(const TSettingsEnv& env) : FEnv(env) {}

    // The record as the page shows it; the posts offered, in order.
    TClerkInput Load() const;
    std::vector<std::string> Posts() const;
    // Saves the entered clerk. The field whose own check failed (its text shown), else None.
    // The record changes only when the operator manager verified and stored the new values;
    // the portal hears of a change only then.
    TClerkField Save(const TClerkInput& entered, bool* saved = nullptr);

private:
    const TSettingsEnv& FEnv;
};

}  // namespace shellview::settings
