/*
 * Builds three windows around the login: a notice to acknowledge, a welcome picture that closes
 * itself, and a dialog with the code for the mobile app. The welcome window is reached through a
 * small interface object, and its own timer ends the modal run. The download dialog opens only
 * after its picture has been generated and loaded; otherwise the user gets a message.
 */
#include "shellview/login/LoginDialogs.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>

#include "framework/f_Debug.h"
#include "shellview/company/EntryControls.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::login {

namespace {

using company::BarButton;
using company::BottomBar;
using company::EntryFont;

// Holds the window weakly: if the window is deleted first, ShowWelcome does nothing instead of
// using a dead pointer.
class TWelcomeViewIntf : public rtl::TInterfacedObject<admincore::IDKDJWelcomeView> {
public:
    explicit TWelcomeViewIntf(TfrmDudiWelcome* window) : FWindow(window) {}
    std::string ClassName() const override { return "TfrmDudiWelcome"; }
    void ShowWelcome() override {
        if (FWindow) FWindow->ShowWelcome();
    }

private:
    QPointer<TfrmDudiWelcome> FWindow;
};

}  // namespace

// --- the notice

Tfrm_LoginTips::Tfrm_LoginTips(std::function<void()> acknowledge, QWidget* parent)
    : viewlib::Tfrm_CustomedDlg(parent), FAcknowledge(std::move(acknowledge)) {
    setObjectName(QStringLiteral("frm_LoginTips"));
    SetTitle(QStringLiteral("温馨提示"));
    resize(560, 320);
    btn_Close->hide();
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(36, 24, 36, 12);
    const char* lines[] = {
        "为优化纳税服务，促进纳税遵从，加快社会诚信体系建设，依",
        "照国家税务总局相关要求，Tavrel新上线了",
        "【实名登录】功能，进行实名办税。",
        "原本地登录方式暂会保留一段时间。已有自然人办税服务平台",
        "账号的用户，可以直接登录； 还没注册的，请登录支撑个人所得税",
        "业务的自然人办税服务平台，尽快办理实名注册，谢谢！",
    };
    for (const char* line : lines) {
        auto* label = new QLabel(QString::fromUtf8(line), pnlBody);
        label->setFont(EntryFont(14));
        label->setStyleSheet(QStringLiteral("color:#333333;"));
        body->addWidget(label);
    }
    body->addStretch(1);
    QHBoxLayout* bottom = BottomBar(pnl_Bottom);
    btnOk = BarButton(bottom, QStringLiteral("我知道了"), "btnOk");
    btnOk->setFixedWidth(110);
    bottom->addStretch(1);
    bottom->setContentsMargins(0, 0, 0, 0);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
}

// The callback runs before the dialog closes, so its work is done when the modal call returns. An
// empty callback is allowed.
void Tfrm_LoginTips::btnOkClick() {
    if (FAcknowledge) FAcknowledge();
    accept();
}

// --- the welcome picture

TfrmDudiWelcome::TfrmDudiWelcome(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDudiWelcome"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(799, 492);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    // The panel of the progress text is hidden, as the picture tells the state.
    lblProgress->hide();
    tmrWelcome = new QTimer(this);
    tmrWelcome->setInterval(10);
    connect(tmrWelcome, &QTimer::timeout, this, [this] { tmrWelcomeTimer(); });
}

// Resets the counter, so the same window can be shown again and runs its full time. Ticking begins
// half a second later; the pending start is dropped if the window is destroyed meanwhile.
void TfrmDudiWelcome::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FCounter = 0;
    QTimer::singleShot(500, this, [this] { tmrWelcome->start(); });
}

void TfrmDudiWelcome::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, width(), height());
    sky.setColorAt(0, QColor(0x1E, 0x5F, 0xD9));
    sky.setColorAt(1, QColor(0x5A, 0xA0, 0xF5));
    p.fillRect(rect(), sky);
    p.setPen(Qt::white);
    p.setFont(EntryFont(36, true));
    p.drawText(QRect(0, 150, width(), 60), Qt::AlignCenter, QStringLiteral("UlvKHD"));
    p.setFont(EntryFont(18));
    p.drawText(QRect(0, 220, width(), 40), Qt::AlignCenter,
               QStringLiteral("欢迎使用，正在进入系统……"));
}

// Swallows the keys, so Escape can't close the dialog before the timer does.
void TfrmDudiWelcome::keyPressEvent(QKeyEvent* event) { event->accept(); }

// Counts one step per timeout, nominally 10 ms, and accepts the dialog at Ticks. The percentage is
// a whole-number division, so step 57 gives 5.
void TfrmDudiWelcome::tmrWelcomeTimer() {
    ++FCounter;
    lblProgress->setText(QStringLiteral("已加载 %1 %").arg(FCounter / 10));
    if (FCounter >= Ticks) {
        tmrWelcome->stop();
        accept();
    }
}

// Centres the window and blocks until the timer accepts it. On the fallback area of 1280 by 800
// the centre is 639,399 and the window's own is 399,245, so it moves to 240,154.
void TfrmDudiWelcome::ShowWelcome() {
    const QRect screen = QApplication::primaryScreen()
                             ? QApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1280, 800);
    move(screen.center() - rect().center());
    viewlib::ModalRunner().Exec(*this);
}

// The returned object does not own the window; whoever created it still deletes it.
rtl::Ref<admincore::IDKDJWelcomeView> WelcomeViewOf(TfrmDudiWelcome* window) {
    return rtl::MakeRef<TWelcomeViewIntf>(window);
}

// --- the download code

Tfrm_DownloadApp::Tfrm_DownloadApp(QWidget* parent) : viewlib::Tfrm_CustomedDlg(parent) {
    setObjectName(QStringLiteral("frm_DownloadApp"));
    SetTitle(QStringLiteral("扫码下载“Tavrel移动办税”APP"));
    resize(420, 330);
    pnl_Bottom->hide();
    auto* body = new QVBoxLayout(pnlBody);
    imgAPP = new QLabel(pnlBody);
    imgAPP->setObjectName(QStringLiteral("imgAPP"));
    imgAPP->setAlignment(Qt::AlignCenter);
    body->addWidget(imgAPP, 1);
}

// Reads the file as BMP whatever its extension. On failure the label keeps what it had.
bool Tfrm_DownloadApp::LoadCode(const QString& fileName) {
    QPixmap code;
    if (!code.load(fileName, "BMP")) return false;
    imgAPP->setPixmap(code);
    return true;
}

// The user sees the same message whether the code can't be made, its file is missing or the
// picture can't be read. Without a ui object these cases end silently.
void ShowDownloadAppView(QWidget* owner, const TQRCodeEnv& env,
                         const rtl::Ref<svclib::IUIService>& ui) {
    try {
        std::filesystem::path file;
        std::error_code ec;
        // The error code overload keeps a failing file check from throwing; it counts as a missing
        // file.
        if (!GenerateQRCode(env, file) || !std::filesystem::exists(file, ec)) {
            if (ui) ui->ShowMessage(TextLoadAppCodeFailed, "", svclib::mkInfo);
            return;
        }
        Tfrm_DownloadApp dialog(owner);
        if (!dialog.LoadCode(QString::fromStdString(file.string()))) {
            if (ui) ui->ShowMessage(TextLoadAppCodeFailed, "", svclib::mkInfo);
            return;
        }
        if (owner) dialog.move(owner->geometry().center() - dialog.rect().center());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        // Standard exceptions end here in the log and don't reach the caller.
        env.LogError(std::string("[ShowDownloadAppView]") + e.what());
    }
}

}  // namespace shellview::login
