/*
 * Builds the password and hint dialogs of the certificate key and runs the key check that lets an
 * action go on or refuses it. The password dialog opens by two routes, InputPrivateKey for direct
 * callers and TPinViewer for the key manager; both fill its fields, call PrepareShow and then run
 * it modally. The dialogs reach message boxes and the remember choice through the shared
 * CaDialogEnv, while DoCaVerify gets its collaborators from the TCaVerifyEnv passed in.
 * RegisterPinViewer has to run before the manager can ask for a PIN through the viewer.
 */
#include "viewlib/controls/CaDialogs.h"

#include <QLabel>
#include <QVBoxLayout>

#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "svclib/IUIService.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "rtl/PluginOwned.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/Panels.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"

namespace viewlib {

namespace {

// The certificate authority whose key the declarations need.
constexpr const char* KeyCAType = "0013";
// With the top bit set these codes are negative as signed 32-bit values, the form GetLastCode is
// compared in: 0x82040053 is -2113666989. Hence the casts.
constexpr int CodeNotReady1 = static_cast<int32_t>(0x82040053u);
constexpr int CodeNotReady2 = static_cast<int32_t>(0x82040000u);
constexpr int CodeNotReady3 = static_cast<int32_t>(0x82040035u);
constexpr int CodeWrongPin = static_cast<int32_t>(0x82040037u);
constexpr int CodeBadPinForm = static_cast<int32_t>(0x82040003u);
constexpr int CodeLocked = static_cast<int32_t>(0x82040054u);
constexpr int CodeNoDriver = 9999999;
constexpr char ServiceHotline[] = "12366";

QString DialogText(const char* s) { return QString::fromUtf8(s); }

QLabel* Label(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    // No layout manages these labels, so without this they would keep Qt's default size and cut
    // off longer texts.
    l->adjustSize();
    return l;
}

void DefaultMessageBox(const QString& text) {
    framework::GlobalVarsUIService()->ShowMessage(text.toStdString(), "", svclib::mkInfo);
}

// The choice lives in the user configuration, per agent.
void DefaultSaveRemember(bool remember) {
    auto agent = framework::GlobalVarsKjywrInfo();
    // Without a current agent there is no id to build the key from, so the choice is dropped.
    if (!agent) return;
    // The agent's id is part of the key: for id 7, "SHCARember7" holds "1" or "0".
    framework::GlobalVarsUserConfig()->WriteValue(
        "SysConfig", "SHCARember" + std::to_string(agent->GetKJYWRID()), remember ? "1" : "0");
}

// A hint dialog: a title, lines of text and "确定".
class THintDialog : public Tfrm_CustomedDlg {
public:
    THintDialog(const QString& objectName, QSize client, const QStringList& lines,
                const QList<int>& ys, int okLeft) {
        setObjectName(objectName);
        resize(client.width(), client.height());
        SetTitle(DialogText("提示信息"));
        // Lines and tops are paired by index. A line without a top lands at 0, because
        // QList::value returns a default instead of failing, so both lists must be kept the same
        // length.
        for (int i = 0; i < lines.size(); ++i) Label(pnlBody, lines[i], 55, ys.value(i));
        auto* ok = new TUlvSpeedButton(pnl_Bottom);
        ok->setObjectName(QStringLiteral("btnSaveSBMS"));
        ok->setText(DialogText("确定"));
        ok->setGeometry(okLeft, 11, 60, 32);
        connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    }
};

}  // namespace

// Returns a reference to the shared environment, so a replaced member is seen by later calls. The
// two manager lambdas look the manager up at each call, not when the environment is built.
TCaDialogEnv& CaDialogEnv() {
    static rtl::TPluginOwned<TCaDialogEnv> env;
    return env.Get([] {
        return TCaDialogEnv{DefaultMessageBox, DefaultSaveRemember,
                            [] { return framework::SHCAManager()->GetSHCARember(); },
                            [] { return framework::SHCAManager()->GetPassWord(); }};
    });
}

// Each control gets a parent widget, which owns and deletes it under Qt's rules; the raw member
// pointers are valid only while the dialog lives.
Tfrm_PrivateKeyInput::Tfrm_PrivateKeyInput(QWidget* parent) : Tfrm_CustomedDlg(parent) {
    setObjectName(QStringLiteral("frm_PrivateKeyInput"));
    resize(512, 244);
    SetTitle(DialogText("请输入CA密码"));
    auto* layout = new QVBoxLayout(pnlBody);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlMain = new TVornScrollPanel(pnlBody);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    layout->addWidget(pnlMain);
    QWidget* body = pnlMain->Content();
    Label(body, DialogText("网上报税账号："), 75, 25);
    Label(body, DialogText("证书私钥密码："), 75, 68);
    edtKJYWRBM = new TUlvEdit(body);
    edtKJYWRBM->setObjectName(QStringLiteral("edtKJYWRBM"));
    edtKJYWRBM->setGeometry(179, 19, 247, 32);
    edtKJYWRBM->setReadOnly(true);
    edtKJYWRBM->setEnabled(false);
    edtPrivateKey = new TUlvEdit(body);
    edtPrivateKey->setObjectName(QStringLiteral("edtPrivateKey"));
    edtPrivateKey->setGeometry(179, 62, 247, 32);
    edtPrivateKey->setEchoMode(QLineEdit::Password);
    edtPrivateKey->TabOnEnter = false;
    ckPSD = new TUlvCheckBox(body);
    ckPSD->setObjectName(QStringLiteral("ckPSD"));
    ckPSD->setText(DialogText("记住密码"));
    ckPSD->setGeometry(179, 105, 100, 24);
    // InputPrivateKey leaves this tick as the starting state; ShowViewer replaces it with the
    // remembered choice.
    ckPSD->setChecked(true);
    ckShowPsd = new TUlvCheckBox(body);
    ckShowPsd->setObjectName(QStringLiteral("ckShowPsd"));
    ckShowPsd->setText(DialogText("显示密码"));
    ckShowPsd->setGeometry(284, 105, 100, 24);
    ckShowPsd->OnClick = [this] {
        edtPrivateKey->setEchoMode(ckShowPsd->isChecked() ? QLineEdit::Normal
                                                          : QLineEdit::Password);
    };
    btnOk = new TUlvSpeedButton(pnl_Bottom);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setText(DialogText("确定"));
    btnOk->setGeometry(188, 11, 60, 32);
    btnCancel = new TUlvSpeedButton(pnl_Bottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(DialogText("取消"));
    btnCancel->setGeometry(263, 11, 60, 32);
    btnCancel->SetButtonKind(TModalButtonKind::mbkCancel);
    connect(btnOk, &QAbstractButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Enter in the PIN box takes the same path as the button, so the check for an empty PIN and
    // the saving of the remember choice apply to both.
    connect(edtPrivateKey, &QLineEdit::returnPressed, this, [this] { Confirm(); });
}

// Call this last before ShowModal: it reads OpenedByManager, FillKeptPin and the visibility of
// ckPSD. When the manager opened the dialog the PIN box is left alone, since ShowViewer has
// already filled it.
void Tfrm_PrivateKeyInput::PrepareShow() {
    if (!OpenedByManager) {
        const auto& env = CaDialogEnv();
        edtPrivateKey->setText(FillKeptPin && env.KeptPin ? QString::fromStdString(env.KeptPin())
                                                          : QString());
    }
    // isHidden is true only for a box hidden explicitly. isVisible would not do, as it is false
    // for every child until the dialog itself is shown. With ckPSD hidden, ckShowPsd moves from x
    // 284 to 179.
    if (ckPSD->isHidden()) ckShowPsd->move(ckPSD->x(), ckShowPsd->y());
    pnlMain->UpdateRange();
    edtPrivateKey->setFocus();
}

void Tfrm_PrivateKeyInput::Confirm() {
    const auto& env = CaDialogEnv();
    if (edtPrivateKey->text().isEmpty()) {
        if (env.MessageBox) env.MessageBox(DialogText("请输入CA密码。"));
        return;
    }
    // Reached only with a PIN entered, so cancelling leaves the stored choice as it was.
    if (env.SaveRemember) env.SaveRemember(ckPSD->isChecked());
    accept();
}

bool InputPrivateKey(std::string& pin, const std::string& account, bool showRemember,
                     const QString& title, bool fillKeptPin) {
    Tfrm_PrivateKeyInput dlg;
    // An empty title keeps the one set by the constructor.
    if (!title.isEmpty()) dlg.SetTitle(title);
    dlg.edtKJYWRBM->setText(QString::fromStdString(account));
    dlg.ckPSD->setVisible(showRemember);
    dlg.FillKeptPin = fillKeptPin;
    dlg.PrepareShow();
    if (dlg.ShowModal() != QDialog::Accepted) return false;
    pin = dlg.edtPrivateKey->text().toStdString();
    return true;
}

// The number of lines per kind (5, 4 and 3) must match the tops in ShowCANumberErr. An unknown
// kind gives no lines, and the dialog then shows only its title and button.
QStringList CANumberErrLines(int kind) {
    const QString hotline = DialogText(ServiceHotline) + DialogText("。");
    switch (kind) {
        case 0:
            return {DialogText("CA证书初始化失败，请尝试以下解决方法："),
                    DialogText("1、确认CA证书是否与电脑连接，若已连接请尝试更换一个USB接口；"),
                    DialogText("2、确认电脑上是否只连接了一个CA证书，若有多个请拔除多余的证书；"),
                    DialogText("3、请下载安装最新版本的证书驱动，点击下载；"),
                    DialogText("4、若以上方法还没有解决您的问题，请拨打个税服务热线：") + hotline};
        case 1:
            return {DialogText("您输入的CA证书密码不正确，请尝试以下解决方法："),
                    DialogText("1、确认密码是否正确，如大小写；"),
                    DialogText("2、确认插入的CA证书是否为当前企业的证书；"),
                    DialogText("3、若以上方法还没有解决您的问题，请拨打个税服务热线：") + hotline};
        case 2:
            return {DialogText("CA证书初始化失败，请尝试以下解决方法："),
                    DialogText("1、请下载安装最新版本的证书驱动，点击下载；"),
                    DialogText("2、若以上方法还没有解决您的问题，请拨打个税服务热线：") + hotline};
        default:
            return {};
    }
}

bool ShowCANumberErr(int kind) {
    // The tops of the lines of each kind.
    const auto tops = [kind]() -> QList<int> {
        switch (kind) {
            case 0:
                return {21, 54, 88, 122, 160};
            case 1:
                return {30, 69, 108, 149};
            case 2:
                return {45, 83, 120};
            default:
                return {};
        }
    };
    THintDialog dlg(QStringLiteral("frm_CANumberErr"), QSize(612, 301), CANumberErrLines(kind),
                    tops(), 275);
    dlg.ShowModal();
    return true;
}

bool ShowNoDriver() {
    THintDialog dlg(QStringLiteral("frm_NoDriver"), QSize(493, 216),
                    {DialogText("当前插入的CA未检测到驱动程序，请先安装CA驱动程序"),
                     DialogText("请您从上海市数字证书认证中心选择对应CA驱动下载。")},
                    {30, 68}, 215);
    dlg.ShowModal();
    return true;
}

// The PIN goes both ways: the incoming one prefills the box if it is remembered, and the entered
// one replaces it on OK. Returns 0 on OK and -1 for no agent, a cancelled dialog or a
// std::exception; in those cases the caller's PIN is unchanged.
int32_t TPinViewer::ShowViewer(framework::IKjywrInfo* agent, std::string& pin) {
    if (!agent) return -1;
    try {
        Tfrm_PrivateKeyInput dlg;
        // Must be set before PrepareShow, which would otherwise overwrite the PIN filled in below.
        dlg.OpenedByManager = true;
        FPlacedOnce = true;
        dlg.edtKJYWRBM->setText(QString::fromStdString(agent->GetDZBSZH()));
        const auto& env = CaDialogEnv();
        const bool remembered = env.Remembered && env.Remembered();
        dlg.ckPSD->setChecked(remembered);
        dlg.edtPrivateKey->setText(remembered ? QString::fromStdString(pin) : QString());
        dlg.PrepareShow();
        if (dlg.ShowModal() != QDialog::Accepted) return -1;
        // Surrounding blanks are removed here, whereas InputPrivateKey returns the text untouched.
        pin = dlg.edtPrivateKey->text().trimmed().toStdString();
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_PrivateKeyInput.ShowViewer]") + e.what());
        return -1;
    }
}

void RegisterPinViewer(framework::ISHCAManager& manager) {
    manager.SetViewer(rtl::Ref<framework::ISHCAPasswordViewer>(new TPinViewer));
}

// Dropping the manager's reference matters because the viewer's code belongs to the views and must
// not be called once they are unloaded.
void UnregisterPinViewer(framework::ISHCAManager& manager) { manager.SetViewer(nullptr); }

// Passes in three cases: the certificate type is not "0013", the identity was verified earlier
// with the same key number, or IdentifyVerify succeeds now.
bool DoCaVerify(const TCaVerifyEnv& env) {
    framework::TDebugScope trace("TfrmNsrManager.DoCaVerify");
    try {
        if (env.CAType() != KeyCAType) return true;
        // Three outcomes: no value means the rule could not be read and ends the check, false
        // shows the same message but goes on, true goes on silently.
        const std::optional<bool> rule = env.RulePresent();
        const QString noRule = DialogText("请在申报设置信息获取中获取最新规则文件。");
        if (!rule) {
            framework::DebugWriteLogFmt("查询企业[%d]的[%s]类型信息出错，请检查！",
                                        {env.Agent->GetKJYWRID(), "1030"});
            env.MessageBox(noRule);
            return false;
        }
        if (!*rule) env.MessageBox(noRule);
        const QString checking = DialogText("正在进行CA校验，请稍后...");
        if (env.UseCA()) env.Progress(checking);
        auto* m = env.Manager;
        std::string pin;
        if (m->GetSHCARember()) pin = m->GetPassWord();
        const std::string account = env.Agent->GetDZBSZH();
        const QString cancelled = DialogText("因取消输入密码，申报失败。");
        // A remembered but empty PIN is treated like none at all, and the user is asked.
        if (pin.empty()) {
            // The progress view is closed while the user is prompted and opened again once a PIN
            // is there.
            env.Progress({});
            if (!env.InputPin(pin, account)) {
                env.MessageBox(cancelled);
                return false;
            }
            env.Progress(checking);
        }
        // Only a wrong or malformed PIN followed by a new entry comes round again; every other
        // branch returns.
        for (;;) {
            if (m->VeryPassWord(pin) == 0) {
                env.Progress({});
                // Saved only after the key accepted the PIN, so a rejected one is not kept by this
                // check.
                m->SavePassWord();
                if (m->GetIdentityVerified()) {
                    // The identity was verified earlier, possibly with another key: the inserted
                    // key's number must equal the verified one, or the user is asked to insert the
                    // right key.
                    if (m->GetCANumber() == m->GetVerifiedCANumber()) return true;
                    env.MessageBox(DialogText("请插入当前企业对应的CA。"));
                    return false;
                }
                env.Progress(DialogText("正在进行身份验证，请稍后..."));
                const bool ok = m->IdentifyVerify(env.Agent, nullptr);
                env.Progress({});
                if (ok) return true;
                env.ShowResultInfo(DialogText("验证失败"), m->GetErrorInfo().Get(),
                                   DialogText("关闭"));
                return false;
            }
            env.Progress({});
            // Read before any further call on the manager, so that the code belongs to the
            // VeryPassWord call that just failed.
            const int32_t code = m->GetLastCode();
            if (code == CodeNotReady1 || code == CodeNotReady2 || code == CodeNotReady3) {
                env.ShowCANumberErr(0);
                return false;
            }
            if (code == CodeWrongPin || code == CodeBadPinForm) {
                env.ShowCANumberErr(1);
                if (!env.InputPin(pin, account)) {
                    env.MessageBox(cancelled);
                    return false;
                }
                env.Progress(DialogText("正在进行CA验证，请稍后..."));
                continue;
            }
            if (code == CodeNoDriver) {
                env.ShowNoDriver();
                return false;
            }
            if (code == CodeLocked) {
                env.MessageBox(
                    DialogText("密码输入错误次数超限，当前CA已锁定，请至上海CA中心办理解锁业务。"));
                return false;
            }
            // Any code not handled above ends with the driver page.
            env.ShowCANumberErr(2);
            return false;
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TfrmNsrManager.DoCaVerify]") + e.what());
        return false;
    }
}

}  // namespace viewlib
