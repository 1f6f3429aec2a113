#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QPointer>
#include <QPushButton>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "rtl/DateTime.h"
#include "viewlib/settings/LoginLock.h"
#include "shellview/login/QRBitmap.h"
#include "shellview/login/QRCodeLogin.h"
#include "svclib/IUIService.h"
#include "viewlib/forms/DlgBase.h"

class QCheckBox;
class QLabel;
class QStackedWidget;
class QTimer;

namespace shellview::company {
class TLinkLabel;
class TPlaceholder;
}  // namespace shellview::company
namespace shellview::forms {
class TPNGImageState;
}
namespace viewlib {
class TUlvEdit;
}

// The login window: the real-name account with its password, the QR code scanned with the tax
// authority's app, and the client's own local password with its lock.
namespace shellview::login {

inline constexpr const char* HintAccount = "身份证件号码/手机号码/用户名";
inline constexpr const char* HintPassword = "密码";
inline constexpr const char* HintConventionPassword = "请输入密码";
inline constexpr const char* TextNoAccount = "请输入登录账号。";
inline constexpr const char* TextNoPassword = "请输入密码。";
inline constexpr const char* TextQRFailed = "获取二维码失败，请点击刷新进行重试。";
inline constexpr const char* TextQRCancelled = "用户已取消扫码登录。";
inline constexpr const char* TextMaintenance = "正在升级维护";
inline constexpr const char* TextNoResetURL = "当前修改密码URL为空，无法打开对应网站。";
inline constexpr const char* TextNoRegisterURL = "当前注册URL为空，无法打开对应网站。";

// Everything the window talks to; DefaultLoginEnv wires the services.
struct TLoginEnv {
    std::function<rtl::Ref<admincore::IIdentityManager>()> Identity;
    std::function<rtl::Ref<admincore::ICZYManager>()> Operator;
    std::function<rtl::Ref<svclib::IUIService>()> UI;
    std::function<rtl::TDateTime()> Now;
    std::function<std::string(std::string_view section, std::string_view key, std::string_view def)>
        ReadUser;
    std::function<void(std::string_view section, std::string_view key, std::string_view value)>
        WriteUser;
    std::function<bool(std::string_view text, std::string& stored)> Encode;
    std::function<bool(std::string_view stored, std::string& text)> Decode;
    TQRCodeEnv QRCode;
    std::function<void()> ShowNetConfig;
    // Opens a web address in the desktop's browser.
    std::function<bool(const std::string& url)> OpenUrl;
    std::function<void()> CloseSplash;
    // The password reset dialog, owned by the login window.
    std::function<void(QWidget* owner)> ShowResetPassword;
    std::function<void(std::string_view)> Log;
    std::function<void(std::string_view)> LogError;
    std::chrono::milliseconds PollInterval{1000};
};
TLoginEnv DefaultLoginEnv();

// Opens `url` with the desktop's browser when it is an http or https address with a host;
// false (nothing opened) otherwise.
bool OpenWebLink(const std::string& url);

// Only the triangle above the diagonal from the top-left to the bottom-right corner reacts.
inline bool CornerHit(int x, int y, int width, int height) {
    return width > 0 && x >= 0 && y >= 0 && x <= width && y <= height &&
           static_cast<long long>(y) * width <= static_cast<long long>(x) * height;
}

// The first page of the window by the identity manager's login state.
enum class TLoginPage { Account, QRCode, Convention };

class Tfrm_LoginViewer : public viewlib::Tfrm_CustomedDlg {
public:
    enum class TMode { None, Account, QRCode };

    explicit Tfrm_LoginViewer(TLoginEnv env, QWidget* parent = nullptr);
    ~Tfrm_LoginViewer() override;

    // Shows the window modally; true when it closes with OK. The text is kept, not read.
    bool ShowLongin(std::string& text);

    company::TLinkLabel* lbl_NetConfig;
    QLabel* lblTitle;
    forms::TPNGImageState* imgLogin;
    forms::TPNGImageState* imgTip;
    QStackedWidget* pgCtl_login;
    QWidget* spStatic;
    viewlib::TUlvEdit* edtAccount;
    viewlib::TUlvEdit* edtPassword;
    QPushButton* btnStatic;
    company::TLinkLabel* lblConvention;
    company::TLinkLabel* lblResetIdentityPassword;
    company::TLinkLabel* lblRegiste;
    QWidget* spQRCode;
    forms::TPNGImageState* imgQRCode;
    company::TLinkLabel* lblDownloadApp;
    company::TLinkLabel* lblStatic;
    company::TLinkLabel* lblRegister;
    QWidget* spConvention;
    viewlib::TUlvEdit* edtConventionPassword;
    QCheckBox* chkJZMM;
    QPushButton* btnConvention;
    company::TLinkLabel* lbl_ResetConventionPassword;
    company::TLinkLabel* lblIdentity;
    QTimer* tmrLogin;

    TMode Mode() const { return FMode; }
    TLoginLock& Lock() { return FLock; }
    TQRCodeLogin& QRCodeLogin() { return *FQRCodeLogin; }
    const std::string& LonginText() const { return FText; }

    void ShowAccountLogin();
    void ShowQRCodeLogin();
    void ShowPasswordLogin();
    void EnterQRCodeLogin();
    void LeaveQRCodeLogin();
    // A click at `pos` on the corner switch.
    void CornerClick(QPoint pos);
    void StaticLogin();
    void btnConventionClick();
    void tmrLoginTimer();
    void lblIdentityClick();
    void imgQRCodeClick();
    void lblDownloadAppClick();
    // The QR worker's reports.
    void OnQRCodeLoginEvent(int event);
    void SetQRCodeBusy(bool busy);
    void ShowLoginTipsOnce();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Message(std::string_view text);
    void OpenLink(const char* page, const char* missing);
    void ShowCornerStates(int tip, int login);

    TLoginEnv FEnv;
    std::string FText;
    TMode FMode = TMode::None;
    rtl::Ref<admincore::IIdentityParam> FStatic;
    rtl::Ref<admincore::IIdentityParam> FQRCode;
    TLoginLock FLock;
    std::unique_ptr<TQRCodeLogin> FQRCodeLogin;
    company::TPlaceholder* FAccountHint;
    company::TPlaceholder* FPasswordHint;
    company::TPlaceholder* FConventionHint;
};

// The window as the company manager's login view.
rtl::Ref<admincore::IDKDJLoginView> LoginViewOf(Tfrm_LoginViewer* window);

}  // namespace shellview::login
