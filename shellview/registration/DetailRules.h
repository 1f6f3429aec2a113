#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shellview/registration/RegisteEnv.h"

// The rules of the wizard's pages after the registration: the tax information shown, the tax
// clerk, the login password and the automatic backup. Widgets bind them.
namespace shellview::registration {

inline constexpr const char* TextClerkNameEmpty = "请输入姓名。";
inline constexpr const char* TextClerkMobileEmpty = "请输入手机号码。";
inline constexpr const char* TextClerkMobileWrong =
    "请填写办税人员正确的11位手机号码（只能填写数字）。";
inline constexpr const char* TextClerkPostEmpty = "请选择岗位。";
inline constexpr const char* TextClerkAddFailed = "新增办税员信息失败。";
inline constexpr const char* TextClerkAddRaised = "单企业新增办税员信息失败。";
inline constexpr const char* TextPasswordEmpty = "请输入密码。";
inline constexpr const char* TextPasswordDiffers = "密码不一致";
inline constexpr const char* TextPasswordOff = "登陆密码验证功能已取消，请注意系统使用安全！";
inline constexpr const char* TextPasswordRule = "密码8-20位，由字母、数字和符号中的至少两种组成。";
inline constexpr const char* BackupHostVersion = "V3.0.181";

// What the tax information page shows; ValidTo empty leaves the label as it is.
struct TTaxInfoShown {
    std::string RegionName, AnnualWage, MonthlyWage, FundLimit, ValidFrom;
    std::optional<std::string> ValidTo;
    bool ShowFundLimit = true;
};
TTaxInfoShown TaxInfoShown(IRegisteEnv& env);
// A dictionary date ("yyyymmdd", "yyyy-mm-dd" or "yyyy/mm/dd") as "yyyy-MM-dd"; a text that is
// no date stays as it is.
std::string FormatValidity(std::string_view text);

// -1, 0 or 1 as version texts "Vx.y.z" compare by their numbers; a missing part counts as 0, an
// empty text sorts before every version.
int CompareHostVersion(std::string_view a, std::string_view b);

enum class TClerkField { None, Name, Mobile, Post };

struct TClerkInput {
    std::string Name, Mobile, Phone, Post, Address;
};

class TTaxorCollectRules {
public:
    explicit TTaxorCollectRules(IRegisteEnv& env) : FEnv(env) {}
    // The post names to offer, first selected.
    std::string PostNames();
    // The page's own checks; the failure shown, its field in Focus.
    bool CheckInput(const TClerkInput& in);
    bool SaveInfo(const TClerkInput& in);
    TClerkField Focus = TClerkField::None;

private:
    bool RunSave(const TClerkInput& in);
    bool Fail(const char* text, TClerkField field);
    IRegisteEnv& FEnv;
};

enum class TPasswordField { None, Password, Confirm };

class TPWDSetRules {
public:
    explicit TPWDSetRules(IRegisteEnv& env) : FEnv(env) {}
    bool SaveInfo(bool enabled, const std::string& password, const std::string& confirm);
    TPasswordField Focus = TPasswordField::None;

private:
    bool RunSave(bool enabled, const std::string& password, const std::string& confirm);
    IRegisteEnv& FEnv;
};

struct TBackupInput {
    bool AutoBackup = true, BackupTip = false, AutoDel = true;
    std::string Path, Count = "10";
};

class TDBBackupRules {
public:
    explicit TDBBackupRules(IRegisteEnv& env) : FEnv(env) {}
    // The reminder is ticked for "33..." regions other than "3302...".
    bool DefaultBackupTip();
    // The installation's backup folder: the one the host writes to.
    std::string DefaultPath();
    static std::string ParamText(const TBackupInput& in);
    bool SaveInfo(const TBackupInput& in);

private:
    IRegisteEnv& FEnv;
};

}  // namespace shellview::registration
