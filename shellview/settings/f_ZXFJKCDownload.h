#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <string>

#include "viewlib/baseforms/CustomDlgNew.h"
#include "viewlib/baseforms/CustomFormEx.h"
#include "shellview/settings/SettingsEnv.h"

// The download of every employee's special additional deductions from the tax office, and the
// notice that the department-declaration filing has lapsed.
namespace shellview::settings {

inline constexpr const char* DownloadConfirmText = "我已清楚上述提醒内容，确认要下载更新。";

// The category manager's download with `params` and the shared progress view; its outcome shown
// with the title "下载结果" and the button "关闭". The accessor's failure text without one.
void DownloadDeductionsByManager(const std::string& params);

class TFrm_ZXFJKCDownload : public forms::Tfrm_CustomEx {
public:
    explicit TFrm_ZXFJKCDownload(const TSettingsEnv& env, QWidget* owner = nullptr);

    QCheckBox* chkEnter;
    QPushButton* btnEnter;

    void FormShow() { btnEnter->setEnabled(false); }
    void chkEnterClick() { btnEnter->setEnabled(chkEnter->isChecked()); }
    void btnEnterClick();

private:
    const TSettingsEnv& FEnv;
};

class Tfrm_CancelDepHint : public forms::Tfrm_CustomDlgNew {
public:
    explicit Tfrm_CancelDepHint(QWidget* owner = nullptr);
    QPushButton* btnSave;
};

// Shows the notice modally and frees it.
int ShowCancelDepHint();

}  // namespace shellview::settings
