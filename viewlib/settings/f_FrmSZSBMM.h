#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "viewlib/baseforms/CustomDlgNew.h"
#include "viewlib/settings/SettingsEnv.h"

// The first setting of the declaration password: sent to the tax server, then marked as set and
// kept (encrypted) in the company's settings. The main window's build confirms with "确认",
// cancels with "取消" or the title's close button and can show the passwords in plain text.
namespace shellview::settings {

inline constexpr const char* SbmmRuleHint = "密码8-20位，由字母、数字和符号中的至少两种组成";
inline constexpr const char* SbmmHint = "请输入申报密码";
inline constexpr const char* SbmmConfirmHint = "请再次输入申报密码";
inline constexpr const char* SbmmSetText = "申报密码设置成功。";

// The font of the declaration-password dialogs, and one of their masked edits (at most 20
// characters), named `name`.
QFont SbmmDialogFont();
QLineEdit* SbmmEdit(const char* name, QWidget* parent);
// The framed panel "PnlInfo" at the top of the dialogs.
QLabel* SbmmInfoPanel(const QString& text, QWidget* parent);

// The old password is asked in the regions beginning with "44", except "4403".
bool AsksOldSbmm(const std::string& region);
// The first failing check of a confirmation (texts trimmed), empty when all pass.
std::string CheckNewSbmm(const TSettingsEnv& env, bool oldShown, const std::string& oldPassword,
                         const std::string& password, const std::string& confirmation);

class TfrmSZSBMM : public forms::Tfrm_CustomDlgNew {
public:
    explicit TfrmSZSBMM(const TSettingsEnv& env, QWidget* owner = nullptr,
                        forms::TDlgBuild build = forms::TDlgBuild::Entry);

    QLabel* lblOldSbmm;
    QLineEdit* edtOldSbmm;
    QLabel* lblSbmm1;
    QLineEdit* edtSbmm1;
    QLabel* lblSbmm2;
    QLineEdit* edtSbmm2;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    // "显示密码", main window's build only.
    QCheckBox* chkShowSBMM = nullptr;

    void FormShow();
    void btnOKClick();
    void btnCancelClick() { reject(); }

private:
    const TSettingsEnv& FEnv;
};

// Shows the dialog modally; QDialog::Accepted only after a successful setting.
int ShowSetSBMMDialog(const TSettingsEnv& env);

}  // namespace shellview::settings
