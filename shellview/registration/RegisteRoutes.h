#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/config/f_KjywrInfoIntf.h"
#include "shellview/registration/RegisteEnv.h"

// The rules of the four registration routes, free of widgets: the field checks, the request,
// the registration with the company manager, what each route stores after it and the login.
// The wizard's identity pages and the add-company dialogs bind the same controllers.
namespace shellview::registration {

// The field a failed check sends the focus to.
enum class TRegField { None, Number, Confirm, Name, Password, Account, PrivateKey, UserName };

struct TCheckFailure {
    std::string Message;
    TRegField Field = TRegField::None;
    bool operator==(const TCheckFailure&) const = default;
};
using TCheckResult = std::optional<TCheckFailure>;

// The texts of the page's fields as typed (untrimmed); a route reads the ones it has.
struct TRegisteInput {
    std::string Number, Confirm, Name, Password, Account, UserName;
};

inline constexpr const char* TextNumberEmpty = "请输入纳税人识别号。";
inline constexpr const char* TextNumberFormat =
    "您输入的纳税人识别号格式不正确，只允许输入数字或字母。";
inline constexpr const char* TextNumberLength = "您输入的纳税人识别号长度不能大于20位。";
inline constexpr const char* TextConfirmDiffers = "您两次输入的纳税人识别号不一致，请重新输入。";
inline constexpr const char* TextNameLength = "您输入的纳税人名称已大于200位。";
inline constexpr const char* TextNameEmpty = "请输入纳税人名称。";
inline constexpr const char* TextSBMMEmpty = "请输入申报密码。";
inline constexpr const char* TextSBMMLength = "您输入的申报密码长度不能大于20位。";
inline constexpr const char* TextZJUserEmpty = "请输入网税系统用户名。";
inline constexpr const char* TextZJUserLength = "您输入的网税系统用户名长度不能大于100位。";
inline constexpr const char* TextZJPasswordEmpty = "请输入网税系统用户密码。";
inline constexpr const char* TextZJPasswordLength = "您输入的网税系统用户密码长度不能大于100位。";
inline constexpr const char* TextAccountEmpty = "请输入网上报税账号。";
inline constexpr const char* TextAccountFormat =
    "您输入的网上报税账号格式不正确，只允许输入数字或字母或'-'。";
inline constexpr const char* TextAccountLength = "您输入的网上报税账号长度不能大于20位。";
inline constexpr const char* TextPrivateKeyEmpty = "请输入私钥密码。";
inline constexpr const char* TextForeignProject = "外建企业请输入14位项目编号即可，请重新输入。";

inline constexpr const char* SBMMNumberPlaceholder = "请输入纳税人识别号";
inline constexpr const char* SBMMPasswordPlaceholder = "请输入申报密码";
inline constexpr const char* ZJUserPlaceholder = "请输入浙江网税系统用户名";
inline constexpr const char* ZJPasswordPlaceholder = "请输入浙江网税系统用户密码";

// The byte limits, counted in GBK before trimming.
inline constexpr size_t MaxNumberBytes = 20;
inline constexpr size_t MaxNameBytes = 200;
inline constexpr size_t MaxZJBytes = 100;

// The SH account up to its first "-" (the whole account when it has none).
std::string DeriveNumberFromAccount(std::string_view account);

// The registration mode of the STD and SH pages by "ZCMS" and the host's system code.
struct TModeChoice {
    bool Media = false;  // the media choice is selected
    bool HideMediaPanel = false;
    bool HideNetPanel = false;
};
TModeChoice ModeForZCMS(int32_t zcms, std::string_view systemCode);

// One route. SaveInfo runs the checks (a failure is shown and kept in LastFailure for the
// page's focus), registers, makes the company current, runs the route's own steps, hands the
// company over and logs in. True once a company was returned, even when the login failed.
class TRegisteRoute {
public:
    using THandOver = std::function<void(rtl::Ref<framework::IKjywrInfo>)>;

    TRegisteRoute(IRegisteEnv& env, std::string className)
        : FEnv(env), FClassName(std::move(className)) {}
    virtual ~TRegisteRoute() = default;

    virtual TCheckResult CheckInput(const TRegisteInput& in) = 0;
    bool SaveInfo(const TRegisteInput& in);
    // The checks, the request and the registration alone, as the add-company dialogs need it: a
    // failure is shown; no current company, no hand-over, no login. Empty when nothing was added.
    rtl::Ref<framework::IKjywrInfo> RegisterOnly(const TRegisteInput& in);
    // The route's own steps after a registration (what the route stores for the new company).
    void RunRouteSteps(framework::IKjywrInfo& company, const TRegisteInput& in) {
        AfterRegistered(company, in);
    }
    const TCheckResult& LastFailure() const { return FLastFailure; }
    const std::string& ClassName() const { return FClassName; }
    // The wizard's receiver of the registered company; may be empty (the dialogs).
    THandOver OnRegistered;

protected:
    virtual void FillRequest(admincore::IDKDJRegisteInfo& request, const TRegisteInput& in) = 0;
    // After the company became current, before the hand-over.
    virtual void AfterRegistered(framework::IKjywrInfo&, const TRegisteInput&) {}
    // After the hand-over, before the login.
    virtual void BeforeLogin(framework::IKjywrInfo&, const TRegisteInput&) {}
    // The shared number checks (empty, letters and digits, 20 bytes) of `number` as typed.
    TCheckResult CheckNumber(const std::string& number, const char* emptyPlaceholder = nullptr);
    TCheckResult CheckName(const std::string& name);
    IRegisteEnv& FEnv;

private:
    bool RunSave(const TRegisteInput& in, bool& registered);

    std::string FClassName;
    TCheckResult FLastFailure;
};

// The standard route: number twice and, in media mode, the name.
class TRegisteRouteSTD : public TRegisteRoute {
public:
    explicit TRegisteRouteSTD(IRegisteEnv& env) : TRegisteRoute(env, "TFrameBaseInfo_STD") {}
    bool Media = false;
    TCheckResult CheckInput(const TRegisteInput& in) override;

protected:
    void FillRequest(admincore::IDKDJRegisteInfo& request, const TRegisteInput& in) override;
};

// The route by declaration password; placeholders count as empty.
class TRegisteRouteSBMM : public TRegisteRoute {
public:
    explicit TRegisteRouteSBMM(IRegisteEnv& env) : TRegisteRoute(env, "TframeBaseInfo_SBMM") {}
    TCheckResult CheckInput(const TRegisteInput& in) override;

protected:
    void FillRequest(admincore::IDKDJRegisteInfo& request, const TRegisteInput& in) override;
};

// The certificate region's routes: USB key, media, declaration password.
enum class TSHRoute { Cert, Media, SBMM };

class TRegisteRouteSH : public TRegisteRoute {
public:
    explicit TRegisteRouteSH(IRegisteEnv& env) : TRegisteRoute(env, "TframeBaseInfo_SH") {}
    TSHRoute Route = TSHRoute::Cert;
    TCheckResult CheckInput(const TRegisteInput& in) override;

protected:
    void FillRequest(admincore::IDKDJRegisteInfo& request, const TRegisteInput& in) override;
    void AfterRegistered(framework::IKjywrInfo& company, const TRegisteInput& in) override;
    void BeforeLogin(framework::IKjywrInfo& company, const TRegisteInput& in) override;
};

// The route by an account of the region's online tax system.
class TRegisteRouteZJ : public TRegisteRoute {
public:
    explicit TRegisteRouteZJ(IRegisteEnv& env) : TRegisteRoute(env, "TframeBaseInfo_ZJ") {}
    TCheckResult CheckInput(const TRegisteInput& in) override;

protected:
    void FillRequest(admincore::IDKDJRegisteInfo& request, const TRegisteInput& in) override;
    void BeforeLogin(framework::IKjywrInfo& company, const TRegisteInput& in) override;
};

}  // namespace shellview::registration
