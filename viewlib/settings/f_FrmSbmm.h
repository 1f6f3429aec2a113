#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "viewlib/baseforms/CustomDlgNew.h"
#include "viewlib/settings/SettingsEnv.h"

namespace framework {
struct ICAManager;
}  // namespace framework

// The declaration password asked while a request is sealed under the password type ("0006"):
// the certificate side's step that gets the token ("J118") the request then carries. A wrong
// password is said and asked again; cancel leaves no token, and the submission or declaration
// stops without a message.
namespace shellview::settings {

inline constexpr const char* SbmmTokenType = "0006";
inline constexpr const char* SbmmVerifyingText = "正在进行申报密码校验，请稍候...";
// Said before the first password is set, when the server knows none for the company.
inline constexpr const char* SbmmNotSetText =
    "您的企业尚未设置申报密码，请先设置申报密码，之后的报送和申报均使用该密码校验。";

class TfrmSbmm : public forms::Tfrm_CustomDlgNew {
public:
    explicit TfrmSbmm(const TSettingsEnv& env, QWidget* owner = nullptr);

    QLabel* lblSbmm;
    QLineEdit* edtSbmm;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // "确定": an empty password is asked for; otherwise "J118", and the dialog closes with OK
    // when the token came. A refusal shows its text and empties the edit.
    void btnOKClick();

private:
    const TSettingsEnv& FEnv;
};

// The step: under the password type without a token, a company the server knows no password of
// is told so and sets its first one (its setting dialog); then `ask` (the dialog by default)
// runs. True when a token is held afterwards.
bool AskSbmmToken(const TSettingsEnv& env, const std::function<int()>& ask = {});

// Attaches the step to the certificate manager's end of sealing, or takes it off again (the
// step's code lives in the plug-in that attached it).
void AttachSbmmStep(framework::ICAManager& ca, TSettingsEnv env);
void DetachSbmmStep(framework::ICAManager& ca);

}  // namespace shellview::settings
