/*
 * Two modal dialogs and the rules behind them, which reach the application only through a world
 * interface the caller passes in and must keep alive. The first confirms that a month is to be
 * added, refuses one that already holds the kind, and runs the add as one transaction; the kind it
 * used can be read once the dialog is accepted. The second proposes an account from a new number
 * and the old account's suffix, checks its characters, and stores it before verification, putting
 * the old one back when that fails.
 */
#include "adminview/mainview/AddWSBDlgs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"

namespace adminview {

namespace {

// Literals are decoded as UTF-8, so the Chinese texts do not depend on the system's code page.
QString T(const char* s) { return QString::fromUtf8(s); }

constexpr int RowHeight = 40;

struct TCategory {
    const char* Caption;
    const char* Kind;
};
// The order matters: the dialog preselects the first row, and with the category box hidden the
// user cannot pick another. The same captions fill the box and are looked up again on confirming.
constexpr TCategory Categories[] = {{"扣缴所得税报告表", "SB0603"},
                                    {"限售股转让所得报告表", "SB0636"},
                                    {"特定行业工资薪金报告表", "SB0611"}};

// Cuts by position and checks nothing: "201812" becomes "2018年12月".
QString YearMonth(const QString& period) {
    return period.left(4) + T("年") + period.mid(4, 2) + T("月");
}

// The parent owns the button. Only the left edge varies; top, width and height are the same for
// both dialogs.
viewlib::TUlvSpeedButton* Button(QWidget* parent, const char* name, const QString& caption,
                                 int left) {
    auto* button = new viewlib::TUlvSpeedButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setGeometry(left, 11, 80, 32);
    return button;
}

}  // namespace

// The caption must match exactly, since the box's text is the only link back to the kind:
// "限售股转让所得报告表" gives "SB0636".
std::string ReportKindCode(const QString& category) {
    for (const TCategory& c : Categories)
        if (category == T(c.Caption)) return c.Kind;
    return {};
}

// The first step that fails ends the run: the steps after it are skipped, the transaction is
// rolled back and its text becomes the reason.
int32_t AddMonthRecord(IAddWSBWorld& world, std::string_view period, std::string_view kind,
                       int32_t declareType, QString& reason) {
    // The destructor hides the progress view, so every return below takes it down, as does an
    // exception leaving a step.
    struct TProgress {
        IAddWSBWorld& World;
        explicit TProgress(IAddWSBWorld& w) : World(w) { World.ShowProgress(true); }
        ~TProgress() { World.ShowProgress(false); }
    } progress(world);
    // The steps stand together: a half-added month would show a declaration without its month.
    if (!world.StartTransaction()) {
        reason = T("数据库忙，请稍后再试！");
        return -1;
    }
    // Only for failures after the transaction has begun; a refused start returns above, with
    // nothing to roll back.
    auto fail = [&](const char* text) {
        world.Rollback();
        reason = T(text);
        return -1;
    };
    if (world.ChangeBLSDYF(period) != 0) return fail("更新纳税人所得月份失败！");
    // The declaration type reaches the record only with ConnectBIMS. The other path has no
    // parameter for it, which fits the dialog hiding the type row in that case.
    const int32_t created = world.ConnectBIMS() ? world.CreateDeclare(period, kind, declareType)
                                                : world.SaveNewDeclare(period, kind);
    if (created != 0) return fail("创建申报记录失败！");
    // Checked ahead of the commit, so that a refused month takes the new record back with it.
    if (world.MonthCheck(period, kind) != 0) return fail("修改系统所得月份失败！");
    if (!world.Commit()) return fail("保存申报记录失败！");
    return 0;
}

// The world is kept by reference and used by the button handlers, so it must outlive the dialog.
// The widgets belong to their panels and go with them.
Tfrm_AddWSB::Tfrm_AddWSB(IAddWSBWorld& world, const QString& period, QWidget* parent)
    : Tfrm_CustomedDlg(parent), FWorld(world), FPeriod(period) {
    setObjectName("Tfrm_AddWSB");
    SetTitle(T("新增申报数据"));
    auto* layout = new QVBoxLayout(pnlBody);
    layout->setContentsMargins(30, 16, 30, 8);
    lblQuestion = new QLabel(T("未找到当前月份的扣缴所得税信息，是否新增？"), pnlBody);
    lblQuestion->setObjectName("lblQuestion");
    layout->addWidget(lblQuestion);

    pnlSBLX = new viewlib::TVornPanel(pnlBody);
    pnlSBLX->setObjectName("pnlSBLX");
    pnlSBLX->setFixedHeight(RowHeight);
    auto* type = new QHBoxLayout(pnlSBLX);
    type->setContentsMargins(0, 0, 0, 0);
    type->addWidget(new QLabel(T("申报类型："), pnlSBLX));
    rbZCSB = new QRadioButton(T("正常申报"), pnlSBLX);
    rbZCSB->setObjectName("rbZCSB");
    rbZCSB->setToolTip(T("对历史未申报月份进行申报，申报结果会产生应征。"));
    // Preselected, so confirming without a choice adds a normal declaration (type 0).
    rbZCSB->setChecked(true);
    rbBLSB = new QRadioButton(T("补录申报"), pnlSBLX);
    rbBLSB->setObjectName("rbBLSB");
    rbBLSB->setToolTip(T("对历史已汇总申报月份进行明细补录，申报结果不会产生应征。"));
    type->addWidget(rbZCSB);
    type->addWidget(rbBLSB);
    type->addStretch();
    layout->addWidget(pnlSBLX);

    pnlBBLB = new viewlib::TVornPanel(pnlBody);
    pnlBBLB->setObjectName("pnlBBLB");
    pnlBBLB->setFixedHeight(RowHeight);
    auto* category = new QHBoxLayout(pnlBBLB);
    category->setContentsMargins(0, 0, 0, 0);
    category->addWidget(new QLabel(T("报表类别："), pnlBBLB));
    cbBBLB = new QComboBox(pnlBBLB);
    cbBBLB->setObjectName("cbBBLB");
    for (const TCategory& c : Categories) cbBBLB->addItem(T(c.Caption));
    cbBBLB->setCurrentIndex(0);
    category->addWidget(cbBBLB, 1);
    layout->addWidget(pnlBBLB);
    layout->addStretch();

    // The category row is never offered: every add is of the withholding report.
    pnlBBLB->setVisible(false);
    // Read once here; confirming later goes by the row's visibility instead of asking the
    // configuration again.
    const bool bims = FWorld.ConnectBIMS();
    pnlSBLX->setVisible(bims);
    // Each hidden row gives up its 40 pixels: the height is 220 with the type row and 180 without
    // it.
    resize(460, 260 - RowHeight - (bims ? 0 : RowHeight));

    // Placed after the resize because the positions come from width(): at 460 the buttons start at
    // 140 and 240, with 20 pixels between them.
    BtnConfirm = Button(pnl_Bottom, "BtnConfirm", T("确定"), width() / 2 - 90);
    btnCancel = Button(pnl_Bottom, "btnCancel", T("取消"), width() / 2 + 10);
    btnCancel->SetButtonKind(viewlib::TModalButtonKind::mbkCancel);
    connect(BtnConfirm, &QAbstractButton::clicked, this, [this] { BtnConfirmClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

// Both refusals return without closing the dialog, so the user can try again or cancel.
void Tfrm_AddWSB::BtnConfirmClick() {
    const std::string kind = ReportKindCode(cbBBLB->currentText());
    const std::string period = FPeriod.toStdString();
    // Asked before any transaction starts, so a duplicate month costs no write and no rollback.
    if (FWorld.HasSBRecord(period, kind)) {
        FWorld.ShowMessage(T("存在新增") + YearMonth(FPeriod) + T("的数据，无需再次新增！"));
        return;
    }
    // Type 3 needs the row on screen as well as the choice; a hidden row gives 0 whatever its
    // buttons hold.
    const int32_t type = pnlSBLX->isVisible() && rbBLSB->isChecked() ? 3 : 0;
    QString reason;
    if (AddMonthRecord(FWorld, period, kind, type, reason) != 0) {
        FWorld.ShowMessage(YearMonth(FPeriod) + T("记录增加失败，原因：") + reason);
        return;
    }
    // Set before accept(), because the caller reads it as soon as the modal loop ends.
    FKind = kind;
    accept();
}

// `kind` is written only on success; after a cancel the caller's value is untouched.
bool ShowAddWSBDialog(IAddWSBWorld& world, const QString& period, std::string& kind) {
    Tfrm_AddWSB dialog(world, period);
    if (dialog.ShowModal() != QDialog::Accepted) return false;
    kind = dialog.Kind();
    return true;
}

// --- online tax-filing account

std::string ProposedAccount(std::string_view oldAccount, std::string_view newNumber) {
    // The dash itself is kept: "123-01" with the new number "456" gives "456-01", while "123"
    // without a dash gives just "456". Of several dashes the first one counts.
    const size_t dash = oldAccount.find('-');
    return std::string(newNumber) +
           (dash == std::string_view::npos ? std::string() : std::string(oldAccount.substr(dash)));
}

// Nothing is trimmed, so a leading or trailing space is refused like any other character.
QString AccountRefusal(const QString& account) {
    if (account.isEmpty()) return T("网上报税账号不能为空");
    for (QChar c : account) {
        const char16_t u = c.unicode();
        // Compared by ASCII ranges: QChar's own letter and digit tests would also accept Chinese
        // characters and full-width digits.
        const bool allowed = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                             (u >= 'a' && u <= 'z') || u == '-';
        if (!allowed) return T("网上报税账号只允许填写数字和字母和\"-\"");
    }
    return {};
}

TfrmEditWSBS::TfrmEditWSBS(IEditWSBSWorld& world, QWidget* parent)
    : Tfrm_CustomedDlg(parent), FWorld(world) {
    setObjectName("TfrmEditWSBS");
    SetTitle(T("提示信息"));
    resize(460, 220);
    auto* layout = new QHBoxLayout(pnlBody);
    layout->setContentsMargins(30, 16, 30, 16);
    auto* image = new QLabel(pnlBody);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    layout->addWidget(image);
    layout->addWidget(new QLabel(T("网上报税账号："), pnlBody));
    // The one-line box: a paste of several lines is refused, not run together.
    edtWSBSZH = new viewlib::TUlvEdit(pnlBody);
    edtWSBSZH->setObjectName("edtWSBSZH");
    // Letters and digits only: no input method.
    edtWSBSZH->setAttribute(Qt::WA_InputMethodEnabled, false);
    layout->addWidget(edtWSBSZH, 1);
    btnSave = Button(pnl_Bottom, "btnSave", T("修改"), width() / 2 - 90);
    btnCancel = Button(pnl_Bottom, "btnCancel", T("关闭"), width() / 2 + 10);
    btnCancel->SetButtonKind(viewlib::TModalButtonKind::mbkCancel);
    connect(btnSave, &QAbstractButton::clicked, this, [this] { btnSaveClick(); });
    // Not wired straight to reject(): the handler asks first, and a "no" keeps the dialog open.
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

// The box is filled at the first showing only; a later show event must not overwrite what the user
// has typed.
void TfrmEditWSBS::showEvent(QShowEvent* e) {
    Tfrm_CustomedDlg::showEvent(e);
    if (FShown) return;
    FShown = true;
    // Two sources meet here: the number is that of the agent passed in, the suffix that of the
    // current agent's account.
    const std::string number = FWorld.AgentKJYWRBM();
    const std::string proposal = ProposedAccount(FWorld.CurrentDZBSZH(), number);
    edtWSBSZH->setText(QString::fromStdString(proposal));
    // Selects the suffix alone, ready to be typed over: for "456-01" the selection starts at 3 and
    // covers "-01". The length is taken from the QString because the box counts in its units, not
    // in UTF-8 bytes.
    const int start = QString::fromStdString(number).size();
    edtWSBSZH->setSelection(start, edtWSBSZH->text().size() - start);
    edtWSBSZH->setFocus();
}

void TfrmEditWSBS::btnSaveClick() {
    const QString account = edtWSBSZH->text();
    if (const QString refusal = AccountRefusal(account); !refusal.isEmpty()) {
        FWorld.ShowMessage(refusal);
        return;
    }
    // VerifyAgent takes no account, so the new one is put into the agent first and the old one
    // kept for the way back.
    const std::string old = FWorld.AgentDZBSZH();
    FWorld.SetAgentDZBSZH(account.toStdString());
    if (!FWorld.VerifyAgent()) {
        FWorld.ShowVerifyFailure();
        // The dialog stays open with the typed text, while the agent holds its former account
        // again.
        FWorld.SetAgentDZBSZH(old);
        return;
    }
    // Reached only after a successful verification, so a refused account never sets the flag.
    FWorld.SetSHCAFlag();
    FWorld.ShowMessage(T("修改成功"));
    accept();
}

void TfrmEditWSBS::btnCancelClick() {
    if (FWorld.Confirm(T("您已在大厅通过三证合一业务更换了新的税号，若不更新系统网上报税账号，将无法进行正常申报，是否继续？")))
        reject();
}

// Closing the dialog gives -1, also when a save was tried and its verification failed.
int32_t ShowFrmEditWSBS(IEditWSBSWorld& world) {
    TfrmEditWSBS dialog(world);
    return dialog.ShowModal() == QDialog::Accepted ? 0 : -1;
}

}  // namespace adminview
