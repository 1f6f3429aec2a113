/*
 * Runs the modal login window, whose three pages are the account login, the QR login and the local
 * password login. showEvent picks the first page from the login state, and FMode remembers whether
 * the QR page is up, so that leaving it pauses the worker. The worker's reports come back through
 * SetQRCodeBusy and OnQRCodeLoginEvent, while tmrLogin drives the countdown of FLock after wrong
 * local passwords. Every successful path ends in accept(), and done() then pauses the worker and
 * suspends a running countdown. Services, settings and links are reached through FEnv.
 */
#include "shellview/login/f_LoginViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <exception>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/IPlatformManager.h"
#include "hostlib/HostLib.h"
#include "shellview/company/EntryControls.h"
#include "shellview/company/f_frmResetPassword.h"
#include "viewlib/baseforms/PngImageState.h"
#include "shellview/login/LoginDialogs.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"

namespace shellview::login {

namespace {

using company::EntryFont;

const QColor HintGrey(0xC8, 0xC8, 0xC9);
const QColor TextBlack(0x33, 0x33, 0x33);
const QColor Blue(0x2F, 0x7C, 0xF6);
constexpr int CornerSide = 56;

// The corner switch: the upper-right triangle, with a QR glyph (to the QR page) or a screen
// (to the account page).
QImage CornerPicture(bool qr) {
    QImage img(CornerSide, CornerSide, QImage::Format_ARGB32);
    // The half below the diagonal stays transparent and lets the page show through.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(CornerSide, 0), QPoint(CornerSide, CornerSide)}));
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    if (qr) {
        // The marks have to stay above the diagonal, where x is greater than y, or they would be
        // drawn white on the transparent half.
        for (const QPoint corner : {QPoint(30, 6), QPoint(42, 6), QPoint(42, 18)})
            p.drawRect(QRect(corner, QSize(8, 8)));
    } else {
        p.drawRect(QRect(30, 7, 20, 13));
        p.drawLine(36, 24, 44, 24);
    }
    return img;
}

// The bubble beside the corner switch.
QImage TipPicture(const QString& text) {
    QImage img(120, 30, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xF0, 0xB4, 0x5A)));
    p.setBrush(QColor(0xFF, 0xF7, 0xE6));
    // The half-pixel offset puts the one-pixel outline on pixel centres, so antialiasing does not
    // blur it over two rows.
    p.drawRoundedRect(QRectF(0.5, 0.5, 110, 28), 4, 4);
    p.drawPolygon(QPolygonF({QPointF(110, 10), QPointF(119, 14), QPointF(110, 18)}));
    p.setPen(QColor(0xE0, 0x7B, 0x00));
    p.setFont(EntryFont(12));
    p.drawText(QRectF(0, 0, 110, 29), Qt::AlignCenter, text);
    return img;
}

// The picture of a code that could not be fetched or expired: a click fetches a new one.
QImage FailedPicture() {
    QImage img(180, 180, QImage::Format_ARGB32);
    img.fill(QColor(0xF2, 0xF3, 0xF5));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC8, 0xC8, 0xC9), 1));
    p.drawRect(QRect(0, 0, 179, 179));
    p.setPen(QPen(Blue, 4));
    // Qt counts arc angles in sixteenths of a degree from three o'clock. The arc runs from 30 to
    // 330 degrees and leaves a 60-degree gap at the right, like a refresh sign.
    p.drawArc(QRect(70, 40, 40, 40), 30 * 16, 300 * 16);
    p.setPen(QColor(0x66, 0x66, 0x66));
    p.setFont(EntryFont(14));
    p.drawText(QRect(0, 95, 180, 24), Qt::AlignCenter, QStringLiteral("二维码已失效"));
    p.setPen(Blue);
    p.drawText(QRect(0, 120, 180, 24), Qt::AlignCenter, QStringLiteral("点击刷新"));
    return img;
}

// The modules of a code, 5 pixels each, with a 2-module quiet zone.
QImage CodePicture(const std::vector<uint8_t>& modules, int width) {
    constexpr int size = 5;
    constexpr int margin = 2;
    // A width that does not match the data gives a null image, which OnQRCodeLoginEvent takes as a
    // failure. A valid 21-module code gives (21 + 4) × 5 = 125 pixels a side.
    if (width <= 0 || modules.size() != static_cast<size_t>(width) * width) return {};
    const int side = (width + 2 * margin) * size;
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            if (modules[static_cast<size_t>(y) * width + x] & 1)
                p.fillRect((x + margin) * size, (y + margin) * size, size, size, Qt::black);
    return img;
}

QPushButton* BlueButton(const QString& caption, QWidget* parent, const char* name) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(EntryFont(16));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:#2F7CF6;color:white;border:none;border-radius:4px;}"
                       "QPushButton:disabled{background:#A9C6F5;}"));
    return button;
}

company::TLinkLabel* Link(const QString& text, QWidget* parent, const char* name) {
    auto* label = new company::TLinkLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(EntryFont(13));
    return label;
}

// Holders of this reference-counted object may keep it longer than the window lives. The QPointer
// turns null when the window is destroyed, and ShowLongin then answers false.
class TLoginViewIntf : public rtl::TInterfacedObject<admincore::IDKDJLoginView> {
public:
    explicit TLoginViewIntf(Tfrm_LoginViewer* window) : FWindow(window) {}
    std::string ClassName() const override { return "Tfrm_LoginViewer"; }
    bool ShowLongin(std::string& text) override {
        return FWindow ? FWindow->ShowLongin(text) : false;
    }

private:
    QPointer<Tfrm_LoginViewer> FWindow;
};

}  // namespace

bool OpenWebLink(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // Only complete web addresses reach the desktop. A "file:" address fails on its scheme, and
    // text without a scheme or host fails as well, so nothing local is started from a configured
    // string.
    if (!address.isValid() || (scheme != "https" && scheme != "http") || address.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(address);
}

TLoginEnv DefaultLoginEnv() {
    // Each function looks its service up when it is called, so making the environment does not
    // touch the services themselves.
    TLoginEnv env;
    env.Identity = [] {
        return framework::AccessService<admincore::IIdentityManager,
                                        framework::TAccessorKind::Guarded>(
            "创建身份验证管理接口失败！", "[IdentityManager]");
    };
    env.Operator = [] {
        return framework::AccessService<admincore::ICZYManager, framework::TAccessorKind::Guarded>(
            "创建操作员信息管理单元出错。", "[CZYManager]");
    };
    env.UI = [] { return framework::GlobalVarsUIService(); };
    env.Now = [] { return rtl::Now(); };
    env.ReadUser = [](std::string_view section, std::string_view key, std::string_view def) {
        return framework::GlobalVarsUserConfig()->ReadValue(section, key, def);
    };
    env.WriteUser = [](std::string_view section, std::string_view key, std::string_view value) {
        framework::GlobalVarsUserConfig()->WriteValue(section, key, value);
    };
    env.Encode = [](std::string_view text, std::string& stored) {
        return framework::GlobalVarsPlatformManager()->EncodeStoredText(text, stored);
    };
    env.Decode = [](std::string_view stored, std::string& text) {
        return framework::GlobalVarsPlatformManager()->DecodeStoredText(stored, text);
    };
    env.QRCode = DefaultQRCodeEnv();
    env.ShowNetConfig = [] { framework::GlobalVarsPlatformManager()->ShowNetConfig(); };
    env.OpenUrl = [](const std::string& url) {
        // False can mean a refused address or a desktop that could not open it; both are logged,
        // without the address.
        if (OpenWebLink(url)) return true;
        framework::DebugLogError("[OpenWebLink]拒绝打开的地址。");
        return false;
    };
    env.CloseSplash = [] { hostlib::CloseSplash(); };
    env.ShowResetPassword = [](QWidget* owner) { company::ShowResetPassword(owner); };
    env.Log = [](std::string_view text) { framework::DebugWriteLog(text); };
    env.LogError = [](std::string_view text) { framework::DebugLogError(text); };
    return env;
}

Tfrm_LoginViewer::Tfrm_LoginViewer(TLoginEnv env, QWidget* parent)
    : viewlib::Tfrm_CustomedDlg(parent),
      FEnv(std::move(env)),
      FLock(
          [this] {
              // Read and Write go through FEnv at each call, whereas Encode, Decode and the clock
              // are copied here. FEnv therefore has to be initialised before FLock.
              TLockStore store;
              store.Read = [this](std::string_view key, std::string_view def) {
                  return FEnv.ReadUser(LockSection, key, def);
              };
              store.Write = [this](std::string_view key, std::string_view value) {
                  FEnv.WriteUser(LockSection, key, value);
              };
              store.Encode = FEnv.Encode;
              store.Decode = FEnv.Decode;
              return store;
          }(),
          FEnv.Now) {
    setObjectName(QStringLiteral("frm_LoginViewer"));
    SetTitle(QStringLiteral("UlvKHD"));
    resize(420, 470);
    pnl_Bottom->hide();
    pnlBody->setStyleSheet(QStringLiteral("background: white;"));

    lbl_NetConfig = Link(QStringLiteral("网络设置"), pnlSysTools, "lbl_NetConfig");
    lbl_NetConfig->setGeometry(8, 12, 60, 20);
    lbl_NetConfig->OnClick = [this] { FEnv.ShowNetConfig(); };

    lblTitle = new QLabel(pnlBody);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(EntryFont(20, true));
    lblTitle->setStyleSheet(QStringLiteral("color:#333333;"));
    lblTitle->setGeometry(40, 24, 200, 32);

    imgTip = new forms::TPNGImageState(pnlBody);
    imgTip->setObjectName(QStringLiteral("imgTip"));
    imgTip->SetPngState1(TipPicture(QStringLiteral("账号登录在这里")));
    imgTip->SetPngState2(TipPicture(QStringLiteral("扫码登录更便捷")));
    // The bubble starts at 420 - 56 - 124 = 240 and ends at 360, which leaves 4 pixels before the
    // corner picture at 364.
    imgTip->setGeometry(420 - CornerSide - 124, 8, 120, 30);
    imgLogin = new forms::TPNGImageState(pnlBody);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    imgLogin->SetPngState1(CornerPicture(true));
    imgLogin->SetPngState2(CornerPicture(false));
    imgLogin->setGeometry(420 - CornerSide, 0, CornerSide, CornerSide);
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change on hovering.
    imgLogin->setMouseTracking(true);
    for (forms::TPNGImageState* corner : {imgLogin, imgTip}) {
        corner->OnMouseDown = [this, corner](QMouseEvent* e) {
            if (e->button() == Qt::LeftButton)
                CornerClick(corner->mapTo(imgLogin, e->position().toPoint()));
        };
    }
    imgLogin->OnMouseMove = [this](QMouseEvent* e) {
        const QPoint pos = e->position().toPoint();
        imgLogin->setCursor(CornerHit(pos.x(), pos.y(), imgLogin->width(), imgLogin->height())
                                ? Qt::PointingHandCursor
                                : Qt::ArrowCursor);
    };

    pgCtl_login = new QStackedWidget(pnlBody);
    pgCtl_login->setObjectName(QStringLiteral("pgCtl_login"));
    pgCtl_login->setGeometry(40, 70, 340, 340);

    // The account page.
    spStatic = new QWidget(pgCtl_login);
    spStatic->setObjectName(QStringLiteral("spStatic"));
    edtAccount = company::EntryEdit(spStatic, QStringLiteral("edtAccount"), 60, 38);
    edtAccount->setGeometry(0, 20, 340, 40);
    // The login methods read and fill this edit and the two password edits through their
    // TPlaceholder, not through the edit itself.
    FAccountHint = new company::TPlaceholder(edtAccount, QString::fromUtf8(HintAccount), false,
                                             HintGrey, TextBlack);
    edtPassword = company::EntryEdit(spStatic, QStringLiteral("edtPassword"), 15, 38);
    edtPassword->setGeometry(0, 80, 340, 40);
    FPasswordHint = new company::TPlaceholder(edtPassword, QString::fromUtf8(HintPassword), true,
                                              HintGrey, TextBlack);
    lblResetIdentityPassword =
        Link(QStringLiteral("忘记密码"), spStatic, "lblResetIdentityPassword");
    lblResetIdentityPassword->setGeometry(280, 130, 60, 20);
    lblResetIdentityPassword->setAlignment(Qt::AlignRight);
    btnStatic = BlueButton(QStringLiteral("登 录"), spStatic, "btnStatic");
    btnStatic->setGeometry(0, 170, 340, 42);
    lblConvention = Link(QStringLiteral("原本地登录"), spStatic, "lblConvention");
    lblConvention->setGeometry(0, 240, 100, 20);
    lblRegiste = Link(QStringLiteral("立即注册"), spStatic, "lblRegiste");
    lblRegiste->setGeometry(280, 240, 60, 20);
    lblRegiste->setAlignment(Qt::AlignRight);
    pgCtl_login->addWidget(spStatic);

    // The QR page.
    spQRCode = new QWidget(pgCtl_login);
    spQRCode->setObjectName(QStringLiteral("spQRCode"));
    imgQRCode = new forms::TPNGImageState(spQRCode);
    imgQRCode->setObjectName(QStringLiteral("imgQRCode"));
    // The picture keeps its 200 by 200 frame, and the code is scaled to that size when it arrives.
    imgQRCode->AutoSize = false;
    imgQRCode->setGeometry(70, 0, 200, 200);
    // State 2 is the failed picture and state 1 the code. imgQRCodeClick relies on this numbering.
    imgQRCode->SetPngState2(FailedPicture());
    imgQRCode->OnClick = [this] { imgQRCodeClick(); };
    auto* scan = new QLabel(QStringLiteral("请使用个人所得税APP扫码登录"), spQRCode);
    scan->setFont(EntryFont(13));
    scan->setStyleSheet(QStringLiteral("color:#666666;"));
    scan->setAlignment(Qt::AlignCenter);
    scan->setGeometry(0, 210, 340, 20);
    lblDownloadApp = Link(QStringLiteral("手机端下载"), spQRCode, "lblDownloadApp");
    lblDownloadApp->setGeometry(130, 240, 80, 20);
    lblDownloadApp->setAlignment(Qt::AlignCenter);
    lblStatic = Link(QStringLiteral("账号登录"), spQRCode, "lblStatic");
    lblStatic->setGeometry(0, 280, 80, 20);
    lblRegister = Link(QStringLiteral("立即注册"), spQRCode, "lblRegister");
    lblRegister->setGeometry(280, 280, 60, 20);
    lblRegister->setAlignment(Qt::AlignRight);
    pgCtl_login->addWidget(spQRCode);

    // The local password page.
    spConvention = new QWidget(pgCtl_login);
    spConvention->setObjectName(QStringLiteral("spConvention"));
    edtConventionPassword =
        company::EntryEdit(spConvention, QStringLiteral("edtConventionPassword"), 60, 38);
    edtConventionPassword->setGeometry(0, 40, 340, 40);
    FConventionHint =
        new company::TPlaceholder(edtConventionPassword, QString::fromUtf8(HintConventionPassword),
                                  true, HintGrey, TextBlack);
    chkJZMM = new QCheckBox(QStringLiteral("记住密码"), spConvention);
    chkJZMM->setObjectName(QStringLiteral("chkJZMM"));
    chkJZMM->setFont(EntryFont(13));
    chkJZMM->setGeometry(0, 95, 120, 22);
    lbl_ResetConventionPassword =
        Link(QStringLiteral("忘记登录密码？"), spConvention, "lbl_ResetConventionPassword");
    lbl_ResetConventionPassword->setGeometry(230, 96, 110, 20);
    lbl_ResetConventionPassword->setAlignment(Qt::AlignRight);
    btnConvention = BlueButton(QString::fromUtf8(TextLoginCaption), spConvention, "btnConvention");
    btnConvention->setGeometry(0, 140, 340, 42);
    lblIdentity = Link(QStringLiteral("实名登录"), spConvention, "lblIdentity");
    lblIdentity->setGeometry(0, 240, 80, 20);
    pgCtl_login->addWidget(spConvention);

    tmrLogin = new QTimer(this);
    // One tick a second, the step in which the caption counts down.
    tmrLogin->setInterval(1000);
    connect(tmrLogin, &QTimer::timeout, this, [this] { tmrLoginTimer(); });

    connect(btnStatic, &QPushButton::clicked, this, [this] { StaticLogin(); });
    connect(btnConvention, &QPushButton::clicked, this, [this] { btnConventionClick(); });
    // Enter logs in from the password edits.
    edtPassword->TabOnEnter = false;
    edtConventionPassword->TabOnEnter = false;
    connect(edtPassword, &QLineEdit::returnPressed, this, [this] { StaticLogin(); });
    // Enter does not pass through the button, so its disabled state has to be asked for here.
    // StaticLogin makes the same check itself.
    connect(edtConventionPassword, &QLineEdit::returnPressed, this, [this] {
        if (btnConvention->isEnabled()) btnConventionClick();
    });
    lblConvention->OnClick = [this] { ShowPasswordLogin(); };
    lblStatic->OnClick = [this] { ShowAccountLogin(); };
    lblIdentity->OnClick = [this] { lblIdentityClick(); };
    lblDownloadApp->OnClick = [this] { lblDownloadAppClick(); };
    lbl_ResetConventionPassword->OnClick = [this] {
        if (FEnv.ShowResetPassword) FEnv.ShowResetPassword(this);
    };
    lblResetIdentityPassword->OnClick = [this] { OpenLink("/wjmm.html", TextNoResetURL); };
    lblRegiste->OnClick = [this] { OpenLink("/yhzc.html", TextNoRegisterURL); };
    lblRegister->OnClick = [this] { OpenLink("/yhzc.html", TextNoRegisterURL); };

    // Made in advance where possible. If the manager is missing now, StaticLogin and
    // EnterQRCodeLogin try again when they need the objects.
    if (auto identity = FEnv.Identity()) {
        FStatic = identity->NewStaticIdentity();
        FQRCode = identity->NewQRCodeIdentity();
    }
    // LimitSeconds is not set and keeps its default of 900. No thread starts here; that happens at
    // the first EnterQRCodeLogin.
    TQRWorkerEnv worker;
    worker.Identity = FEnv.Identity;
    worker.Now = FEnv.Now;
    worker.Interval = FEnv.PollInterval;
    FQRCodeLogin = std::make_unique<TQRCodeLogin>(
        this, std::move(worker), [this](int event) { OnQRCodeLoginEvent(event); },
        [this](bool busy) { SetQRCodeBusy(busy); });
}

Tfrm_LoginViewer::~Tfrm_LoginViewer() {
    // The worker goes first: it reports to this window.
    FQRCodeLogin.reset();
}

void Tfrm_LoginViewer::Message(std::string_view text) {
    if (auto ui = FEnv.UI()) ui->ShowMessage(text, "", svclib::mkInfo);
}

bool Tfrm_LoginViewer::ShowLongin(std::string& text) {
    try {
        FText = text;
        // Only an accepted dialog counts as logged in. Closing it in another way gives false, and
        // so does an exception, which is logged and goes no further.
        return ShowModal() == QDialog::Accepted;
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[Tfrm_LoginViewer.ShowLongin]") + e.what());
        return false;
    }
}

void Tfrm_LoginViewer::showEvent(QShowEvent* event) {
    viewlib::Tfrm_CustomedDlg::showEvent(event);
    if (FEnv.CloseSplash) FEnv.CloseSplash();
    auto identity = FEnv.Identity();
    // Without an identity manager the state counts as 0, which leads to the local password page
    // and hides the link to the real-name login. State 1 hides the link to the local login, and
    // state 2 shows both.
    const int32_t state = identity ? identity->GetLoginState() : 0;
    lblIdentity->setVisible(state != 0);
    lblConvention->setVisible(state != 1);
    if (state == 0) {
        ShowPasswordLogin();
        return;
    }
    ShowAccountLogin();
    // The notice is modal and runs its own event loop, so it is put off until this show event has
    // returned.
    if (state == 2) QTimer::singleShot(0, this, [this] { ShowLoginTipsOnce(); });
}

// The two pictures number their states in opposite ways. On the account page the bubble is in
// state 2 (scanning) and the corner in state 1 (QR glyph); on the QR page it is 1 and 2.
void Tfrm_LoginViewer::ShowCornerStates(int tip, int login) {
    imgTip->SetStateIndex(tip);
    imgLogin->SetStateIndex(login);
}

void Tfrm_LoginViewer::ShowAccountLogin() {
    // Has to come before FMode changes, since the old mode tells whether the worker needs pausing.
    if (FMode == TMode::QRCode) LeaveQRCodeLogin();
    lblTitle->setText(QStringLiteral("账号登录"));
    pgCtl_login->setCurrentWidget(spStatic);
    FMode = TMode::Account;
    imgTip->setVisible(true);
    imgLogin->setVisible(true);
    ShowCornerStates(2, 1);
}

// Only switches the page. The caller starts the worker afterwards with EnterQRCodeLogin.
void Tfrm_LoginViewer::ShowQRCodeLogin() {
    lblTitle->setText(QStringLiteral("扫码登录"));
    pgCtl_login->setCurrentWidget(spQRCode);
    FMode = TMode::QRCode;
    imgTip->setVisible(true);
    imgLogin->setVisible(true);
    ShowCornerStates(1, 2);
}

void Tfrm_LoginViewer::EnterQRCodeLogin() {
    try {
        if (!FQRCode)
            if (auto identity = FEnv.Identity()) FQRCode = identity->NewQRCodeIdentity();
        // Starts a worker or resumes the paused one. Someone who returns to the page within the
        // time limit thus goes on with the same code, without a new fetch.
        FQRCodeLogin->Login(FQRCode);
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[Tfrm_LoginViewer.EnterQRCodeLogin]") + e.what());
    }
}

void Tfrm_LoginViewer::LeaveQRCodeLogin() { FQRCodeLogin->Abort(); }

void Tfrm_LoginViewer::ShowPasswordLogin() {
    auto identity = FEnv.Identity();
    auto op = FEnv.Operator();
    // Without the operator manager nothing is changed, and the current page stays as it is.
    if (!op) return;
    if (identity && identity->GetLoginState() == 2 && !op->GetSFQY()) {
        // No local password is set: nothing to ask.
        if (identity) identity->SetLoginType(0);
        accept();
        return;
    }
    if (FMode == TMode::QRCode) LeaveQRCodeLogin();
    lblTitle->setText(QStringLiteral("密码登录"));
    btnConvention->setText(QString::fromUtf8(TextLoginCaption));
    pgCtl_login->setCurrentWidget(spConvention);
    // The local page has no mode of its own. None keeps done() and ShowAccountLogin from pausing a
    // worker that was already paused on the way here.
    FMode = TMode::None;
    imgTip->setVisible(false);
    imgLogin->setVisible(false);

    chkJZMM->setChecked(op->GetSFJZMM());
    // The remembered password goes in through the placeholder, and the focus moves to the edit so
    // that Enter is enough to log in.
    if (chkJZMM->isChecked()) {
        FConventionHint->SetText(QString::fromStdString(op->GetRememberedPassword()));
        edtConventionPassword->setFocus();
    } else {
        FConventionHint->ShowHint();
    }
    // A lock left over from an earlier visit goes on. The caption is set at once because the first
    // tick comes only a second later.
    if (FLock.Resume()) {
        btnConvention->setEnabled(false);
        btnConvention->setText(QString::fromStdString(CountdownCaption(FLock.Remaining())));
        tmrLogin->start();
    } else {
        btnConvention->setEnabled(true);
    }
}

void Tfrm_LoginViewer::CornerClick(QPoint pos) {
    // The picture is a square but the switch a triangle, so clicks on the empty half are dropped.
    if (!CornerHit(pos.x(), pos.y(), imgLogin->width(), imgLogin->height())) return;
    if (FMode == TMode::QRCode) {
        ShowAccountLogin();
    } else {
        // The page comes first, so it is already visible when the worker's busy report and the
        // code arrive.
        ShowQRCodeLogin();
        EnterQRCodeLogin();
    }
}

void Tfrm_LoginViewer::StaticLogin() {
    // The button doubles as the guard against a second login: Enter in the password edit also
    // lands here, and a message or the running identification may let events through.
    if (!btnStatic->isEnabled()) return;
    btnStatic->setEnabled(false);
    struct TEnable {
        QPushButton* Button;
        // Runs at each return below, so no exit leaves the button disabled.
        ~TEnable() { Button->setEnabled(true); }
    } enable{btnStatic};
    auto identity = FEnv.Identity();
    if (!identity) return;
    if (!FStatic) FStatic = identity->NewStaticIdentity();
    // When no identity object can be made, the reason is in the manager's error information, as it
    // is for a failed identification below.
    if (!FStatic) {
        Message(identity->GetErrorInfo()->GetErrorMsg());
        return;
    }
    const QString account = FAccountHint->Text();
    if (account.isEmpty()) {
        Message(TextNoAccount);
        edtAccount->setFocus();
        return;
    }
    FStatic->SetLoginID(account.toStdString());
    const QString password = FPasswordHint->Text();
    if (password.isEmpty()) {
        Message(TextNoPassword);
        edtPassword->setFocus();
        return;
    }
    FStatic->SetPassword(password.toStdString());
    // The corner switch is off during the call, so a click on it cannot change to the QR page and
    // start a worker meanwhile.
    imgLogin->setEnabled(false);
    rtl::Ref<svclib::IProgressView> progress;
    if (auto ui = FEnv.UI()) progress = ui->GetProgressView();
    // 0 means identified. Any other result keeps the window open and shows the manager's message.
    const int32_t result = identity->StaticIdentify(FStatic.Get(), progress.Get());
    imgLogin->setEnabled(true);
    if (result == 0) {
        accept();
        return;
    }
    Message(identity->GetErrorInfo()->GetErrorMsg());
}

void Tfrm_LoginViewer::btnConventionClick() {
    auto op = FEnv.Operator();
    if (!op || FLock.Locked()) return;
    // The choice is handed over before the password is checked, but SaveUserInfo runs only after a
    // correct one.
    op->SetSFJZMM(chkJZMM->isChecked());
    const std::string password = FConventionHint->Text().toStdString();
    if (op->CheckPassword(password) == -1) {
        // WrongPassword records the failed try and returns the text to show, so the lock has to be
        // asked for after it, not before. Until the first tick the button is disabled with its old
        // caption.
        Message(FLock.WrongPassword());
        if (FLock.Locked()) {
            btnConvention->setEnabled(false);
            tmrLogin->start();
        }
        return;
    }
    // An unticked box stores an empty text, which replaces a password remembered earlier.
    op->SetRememberedPassword(chkJZMM->isChecked() ? password : std::string());
    // A failed save is only logged: the password was right, so the login goes on.
    if (op->SaveUserInfo() == -1)
        FEnv.LogError("[Tfrm_LoginViewer.btnConventionClick]" + op->GetLastError()->GetErrorMsg());
    if (auto identity = FEnv.Identity()) identity->SetLoginType(0);
    accept();
}

void Tfrm_LoginViewer::tmrLoginTimer() {
    // Tick supplies the caption and Locked is asked afterwards, so the same tick that finds the
    // lock over also stops the timer and enables the button.
    btnConvention->setText(QString::fromStdString(FLock.Tick()));
    if (FLock.Locked()) return;
    tmrLogin->stop();
    btnConvention->setEnabled(true);
}

void Tfrm_LoginViewer::lblIdentityClick() {
    // The lock is kept, not dropped: coming back to this page resumes it.
    tmrLogin->stop();
    FLock.Suspend();
    ShowAccountLogin();
    // The page is hidden by now, and this only resets its look. ShowPasswordLogin disables the
    // button again when Resume reports that the lock still holds.
    btnConvention->setEnabled(true);
    btnConvention->setText(QString::fromUtf8(TextLoginCaption));
}

void Tfrm_LoginViewer::imgQRCodeClick() {
    // Only the failed picture reacts; a click on a valid code does nothing.
    if (imgQRCode->StateIndex() != 2) return;
    // The empty image in state 1 takes the failed picture away at once, so further clicks are
    // ignored until the worker reports.
    imgQRCode->SetPngState1(QImage());
    imgQRCode->SetStateIndex(1);
    EnterQRCodeLogin();
}

void Tfrm_LoginViewer::lblDownloadAppClick() {
    // No question is asked while the download window is open, but that time still counts towards
    // the worker's limit.
    LeaveQRCodeLogin();
    try {
        ShowDownloadAppView(this, FEnv.QRCode, FEnv.UI());
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[ShowDownloadAppView]") + e.what());
    }
    // Runs after a failure too, or the worker would stay paused. If the worker had already ended,
    // this starts a new one, which fetches a new code.
    EnterQRCodeLogin();
}

void Tfrm_LoginViewer::OpenLink(const char* page, const char* missing) {
    // The same base address serves the download code. The page is simply appended, so the address
    // should not end in a slash.
    const std::string url = FEnv.QRCode.IdentifyURL();
    if (url.empty()) {
        Message(missing);
        return;
    }
    FEnv.OpenUrl(url + page);
}

void Tfrm_LoginViewer::SetQRCodeBusy(bool busy) {
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    // A fetch cannot be interrupted, as the worker looks at a pause only between its questions.
    // These controls could leave the page or ask for another code, so they are off until the fetch
    // has returned.
    for (QWidget* w : {static_cast<QWidget*>(imgLogin), static_cast<QWidget*>(imgTip),
                       static_cast<QWidget*>(lblStatic), static_cast<QWidget*>(lblDownloadApp),
                       static_cast<QWidget*>(lblRegister), static_cast<QWidget*>(imgQRCode)})
        w->setEnabled(!busy);
}

void Tfrm_LoginViewer::OnQRCodeLoginEvent(int event) {
    try {
        // The worker waits for this handler to return, except after qeConfirmed, so it does not
        // question the manager while the picture or the error text is read here.
        auto identity = FEnv.Identity();
        switch (event) {
            case qeAcquired: {
                // Stays 0 without a manager, which makes CodePicture return a null image and leads
                // to the failed picture.
                int32_t width = 0;
                const std::vector<uint8_t> modules =
                    identity ? identity->GetQRCodeImage(width) : std::vector<uint8_t>();
                const QImage code = CodePicture(modules, width);
                if (code.isNull()) {
                    FEnv.LogError("Tfrm_LoginViewer.QRCodeAcquireSucc 加载二维码图片失败：" +
                                  std::to_string(modules.size()));
                    imgQRCode->SetStateIndex(2);
                    break;
                }
                // A 125-pixel code is enlarged to the 200 pixels of the frame; KeepAspectRatio
                // keeps the modules square.
                imgQRCode->SetPngState1(code.scaled(imgQRCode->size(), Qt::KeepAspectRatio));
                imgQRCode->SetStateIndex(1);
                break;
            }
            case qeAcquireFailed:
            case qeQueryFailed: {
                imgQRCode->SetStateIndex(2);
                const std::string message =
                    identity ? identity->GetErrorInfo()->GetErrorMsg() : std::string();
                // A maintenance notice from the service is shown in its own words; other failures
                // get the general text.
                Message(message.find(TextMaintenance) != std::string::npos ? message
                                                                           : TextQRFailed);
                break;
            }
            // Expiry brings no message box: the failed picture itself invites a click for a new
            // code.
            case qeTimeout:
            case qeEnded:
                imgQRCode->SetStateIndex(2);
                break;
            case qeConfirmed:
                FEnv.Log("二维码扫码登录成功。");
                // The worker has marked itself finished before this report, so the Abort that
                // follows from done() has nothing to pause.
                accept();
                break;
            case qeException:
                imgQRCode->SetStateIndex(2);
                FEnv.LogError("Tfrm_LoginViewer.QRCodeExcuteError 二维码登录执行时发生异常。");
                break;
            case qeCancelled:
                imgQRCode->SetStateIndex(2);
                Message(TextQRCancelled);
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        FEnv.LogError(std::string("[Tfrm_LoginViewer.OnQRCodeLoginEvent]") + e.what());
    }
}

void Tfrm_LoginViewer::ShowLoginTipsOnce() {
    if (FEnv.ReadUser(LoginTipsSection, LoginTipsKey, "0") == "1") return;
    // Only the callback writes the "1" that the check above looks for, so an unacknowledged notice
    // comes up again next time.
    Tfrm_LoginTips tips([this] { FEnv.WriteUser(LoginTipsSection, LoginTipsKey, "1"); }, this);
    tips.move(geometry().center() - tips.rect().center());
    tips.ShowModal();
}

// QDialog sends both accept and reject through here, which makes it the one place to quiet the
// window. The worker is only paused; the destructor stops it.
void Tfrm_LoginViewer::done(int result) {
    if (FMode == TMode::QRCode) LeaveQRCodeLogin();
    if (pgCtl_login->currentWidget() == spConvention && tmrLogin->isActive()) {
        tmrLogin->stop();
        // Suspended, not cleared, so closing and reopening the window does not get round the
        // waiting time.
        FLock.Suspend();
    }
    viewlib::Tfrm_CustomedDlg::done(result);
}

rtl::Ref<admincore::IDKDJLoginView> LoginViewOf(Tfrm_LoginViewer* window) {
    // The returned object does not own the window; whoever created the window still has to keep it
    // alive.
    return rtl::MakeRef<TLoginViewIntf>(window);
}

}  // namespace shellview::login
