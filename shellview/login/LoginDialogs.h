#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QDialog>
#include <QPushButton>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "shellview/login/QRBitmap.h"
#include "svclib/IUIService.h"
#include "viewlib/forms/DlgBase.h"

class QLabel;
class QTimer;

// The small windows of the login: the one-time notice about the real-name login, the welcome
// picture and the download code of the mobile application.
namespace shellview::login {

inline constexpr const char* LoginTipsSection = "LoginTips";
inline constexpr const char* LoginTipsKey = "TypeChange";

class Tfrm_LoginTips : public viewlib::Tfrm_CustomedDlg {
public:
    // `acknowledge` records that the notice was read.
    Tfrm_LoginTips(std::function<void()> acknowledge, QWidget* parent = nullptr);
    QPushButton* btnOk;
    void btnOkClick();

private:
    std::function<void()> FAcknowledge;
};

// A borderless picture window that closes itself 500 ms and 180 ticks of 10 ms after it shows.
class TfrmDudiWelcome : public QDialog {
public:
    static constexpr int Ticks = 180;
    explicit TfrmDudiWelcome(QWidget* parent = nullptr);
    QLabel* lblProgress;
    QTimer* tmrWelcome;
    int Counter() const { return FCounter; }
    void tmrWelcomeTimer();
    // Shows modally through the modal runner.
    void ShowWelcome();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // No key passes it (a dialog would close at Esc): it closes when its time is up.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int FCounter = 0;
};

rtl::Ref<admincore::IDKDJWelcomeView> WelcomeViewOf(TfrmDudiWelcome* window);

class Tfrm_DownloadApp : public viewlib::Tfrm_CustomedDlg {
public:
    explicit Tfrm_DownloadApp(QWidget* parent = nullptr);
    QLabel* imgAPP;
    // False when the file holds no picture.
    bool LoadCode(const QString& fileName);
};

// Makes the download code and shows it; the message of TextLoadAppCodeFailed when it cannot.
void ShowDownloadAppView(QWidget* owner, const TQRCodeEnv& env,
                         const rtl::Ref<svclib::IUIService>& ui);

}  // namespace shellview::login
