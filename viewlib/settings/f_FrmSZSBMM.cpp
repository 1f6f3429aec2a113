/*
 * Runs the dialog that sets the declaration password, and supplies the font, edit and info panel
 * that the password check dialog uses too. FormShow, called by the constructor, decides whether
 * the old password is asked for, and the later steps follow the visibility of that row. On OK the
 * texts are trimmed, CheckNewSbmm looks for the first failing check, and ChangeSBMM sends the
 * password. Only its result 0 stores the password, marks it as set and closes the dialog as
 * accepted; after any other outcome the dialog stays open.
 */
#include "viewlib/settings/f_FrmSZSBMM.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <exception>

#include "framework/f_Debug.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/PageParts.h"

namespace shellview::settings {

namespace {

std::string Trimmed(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

}  // namespace

QFont SbmmDialogFont() {
    // Built at run time: the font cache outlives this plug-in, so it must not keep its literal.
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPixelSize(13);
    return font;
}

QLabel* SbmmInfoPanel(const QString& text, QWidget* parent) {
    auto* info = new QLabel(text, parent);
    info->setObjectName(QStringLiteral("PnlInfo"));
    info->setFont(SbmmDialogFont());
    info->setFrameShape(QFrame::StyledPanel);
    info->setStyleSheet(QStringLiteral("QLabel{background:#fff8e6;color:#6b4e00;padding:8px;}"));
    return info;
}

QLineEdit* SbmmEdit(const char* name, QWidget* parent) {
    QLineEdit* edit = PasswordBox(name, parent);
    edit->setFixedHeight(30);
    return edit;
}

// rfind with position 0 can match only at the start, so it works as a prefix test. "4401" asks for
// the old password; "4403", "440305", "1100" and an empty region do not.
bool AsksOldSbmm(const std::string& region) {
    return region.rfind("44", 0) == 0 && region.rfind("4403", 0) != 0;
}

// The order of the checks decides which message the user sees, as only the first failure is
// returned. Callers pass trimmed texts; oldPassword is looked at only when its row is shown.
std::string CheckNewSbmm(const TSettingsEnv& env, bool oldShown, const std::string& oldPassword,
                         const std::string& password, const std::string& confirmation) {
    if (oldShown && oldPassword.empty()) return "原密码不能为空。";
    if (env.CheckSBMM()) {
        std::string message;
        // Only -1 counts as breaking the rule, and the fixed hint is returned instead of the text
        // in message. With the rule on, a confirmation that breaks it gets this hint and not the
        // text about differing passwords.
        if (env.CheckSBMMRule(password, message) == -1 ||
            env.CheckSBMMRule(confirmation, message) == -1)
            return SbmmRuleHint;
    }
    // A text equal to the prompt itself counts as nothing typed.
    if (password.empty() || password == SbmmHint) return SbmmHint;
    if (confirmation.empty() || confirmation == SbmmConfirmHint) return "请确认申报密码";
    // Reached only with both texts filled in: "abc123!@" against "abc123!#" fails here, and equal
    // texts go on to the empty result.
    if (password != confirmation) return "两次输入的新申报密码不一致！\n请修改。";
    return {};
}

TfrmSZSBMM::TfrmSZSBMM(const TSettingsEnv& env, QWidget* owner, forms::TDlgBuild build)
    : Tfrm_CustomDlgNew(owner, build), FEnv(env) {
    const bool mainWindow = build == forms::TDlgBuild::MainWindow;
    setObjectName(QStringLiteral("TfrmSZSBMM"));
    SetTitle(QStringLiteral("申报密码设置"));
    // The main window's build is 30 higher to make room for the row with the show-password box.
    resize(500, mainWindow ? 370 : 340);
    const QFont font = SbmmDialogFont();
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(30, 16, 30, 10);
    body->setSpacing(12);
    body->addWidget(SbmmInfoPanel(QStringLiteral(" 为了您的申报安全，请先设置申报密码，\n"
                                                 " 该密码每次申报时都要使用，请牢记并保管好该密码。"),
                                  pnlBody));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    lblOldSbmm = new QLabel(QStringLiteral("原密码："), pnlBody);
    edtOldSbmm = SbmmEdit("edtOldSbmm", pnlBody);
    lblSbmm1 = new QLabel(QStringLiteral("申报密码："), pnlBody);
    edtSbmm1 = SbmmEdit("edtSbmm1", pnlBody);
    lblSbmm2 = new QLabel(QStringLiteral("确认申报密码："), pnlBody);
    edtSbmm2 = SbmmEdit("edtSbmm2", pnlBody);
    edtSbmm2->setPlaceholderText(QString::fromUtf8(SbmmConfirmHint));
    int row = 0;
    // Each pair keeps a label with its edit in one grid row. The loop leaves row at 3, the next
    // free one, which the show-password box takes below.
    for (auto [label, edit] : {std::pair{lblOldSbmm, edtOldSbmm}, std::pair{lblSbmm1, edtSbmm1},
                               std::pair{lblSbmm2, edtSbmm2}}) {
        label->setFont(font);
        edit->setFont(font);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    if (mainWindow) {
        chkShowSBMM = AddShowPasswordBox(pnlBody, {edtOldSbmm, edtSbmm1, edtSbmm2});
        chkShowSBMM->setFont(font);
        grid->addWidget(chkShowSBMM, row, 1);
    }
    grid->setColumnStretch(1, 1);
    body->addLayout(grid);
    body->addStretch(1);

    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->setContentsMargins(0, 0, 20, 0);
    bottom->addStretch(1);
    btnOK = new QPushButton(mainWindow ? QStringLiteral("确认") : QStringLiteral("保存"),
                            pnl_Bottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(mainWindow ? QStringLiteral("取消") : QStringLiteral("关闭"),
                                pnl_Bottom);
    // The object name differs between the builds, so a lookup or style rule by name must use the
    // spelling of its build.
    btnCancel->setObjectName(mainWindow ? QStringLiteral("btnCancle") : QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setFont(font);
        b->setFixedSize(80, 30);
        bottom->addWidget(b);
    }
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Must come after all widgets exist. It runs once here and not at each show, so the region and
    // the rule are those at construction.
    FormShow();
}

void TfrmSZSBMM::FormShow() {
    // The rows sit in a grid: hiding the old-password row moves the others up.
    const bool asks = AsksOldSbmm(FEnv.RegionCode());
    lblOldSbmm->setVisible(asks);
    edtOldSbmm->setVisible(asks);
    edtOldSbmm->clear();
    // The prompt follows the same CheckSBMM switch as CheckNewSbmm, so the user reads the rule
    // beforehand only when it will be applied.
    edtSbmm1->setPlaceholderText(
        QString::fromUtf8(FEnv.CheckSBMM() ? SbmmRuleHint : SbmmHint));
}

void TfrmSZSBMM::btnOKClick() {
    constexpr const char* Name = "TfrmSZSBMM.btnOKClick";
    framework::DebugEnter(Name);
    try {
        // isHidden gives the row's own flag from FormShow, whatever the state of the parent
        // windows.
        const bool oldShown = !edtOldSbmm->isHidden();
        // Without the row the old password goes out empty, and CheckNewSbmm does not object
        // because oldShown is false.
        const std::string oldPassword = oldShown ? Trimmed(edtOldSbmm) : std::string();
        const std::string password = Trimmed(edtSbmm1);
        const std::string failure =
            CheckNewSbmm(FEnv, oldShown, oldPassword, password, Trimmed(edtSbmm2));
        if (!failure.empty()) {
            FEnv.Message(failure);
        } else {
            FEnv.ShowProgress("正在设置申报密码，请稍后", "");
            // Gives the progress window a chance to paint before ChangeSBMM holds up this thread.
            QCoreApplication::processEvents();
            btnOK->setEnabled(false);
            btnCancel->setEnabled(false);
            bool accepted = false;
            std::string message;
            try {
                accepted = FEnv.ChangeSBMM(oldPassword, password, message) == 0;
            } catch (...) {
                // Undone here because the outer handlers only log: without it both buttons would
                // stay disabled and the progress window would stay up.
                btnOK->setEnabled(true);
                btnCancel->setEnabled(true);
                FEnv.HideProgress();
                throw;
            }
            btnOK->setEnabled(true);
            btnCancel->setEnabled(true);
            // The progress window goes before the answer is shown: a box under it is unseen.
            FEnv.HideProgress();
            raise();
            if (accepted) {
                // Stored before the message and before accept, so a caller that sees Accepted
                // finds the flag and the password in place. If storing throws, the dialog is not
                // accepted.
                FEnv.SetSFSZSBMM(true);
                FEnv.SetSBMMPWD(password);
                FEnv.Message(SbmmSetText);
                accept();
            } else {
                FEnv.Message(message);
            }
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + Name + "]" + e.what());
    } catch (...) {
        // The last catch keeps exceptions of other types inside the click handler too, and
        // DebugLeave still runs to match DebugEnter.
        framework::DebugLogError(std::string("[") + Name + "]");
    }
    framework::DebugLeave(Name);
}

int ShowSetSBMMDialog(const TSettingsEnv& env) {
    // Built without an owner and with the default Entry build, so this path has no show-password
    // box.
    TfrmSZSBMM dialog(env);
    return dialog.ShowModal();
}

}  // namespace shellview::settings
