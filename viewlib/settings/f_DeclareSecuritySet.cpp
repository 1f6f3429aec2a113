/*
 * Lets the user pick the declaration security type and, while the password type is picked, change
 * the declaration password. FormShow fills the combo box from FRules, RefreshPasswordPanel fits
 * the page to the selected type, and btnSaveClick hands the inputs to FRules.SaveSettings, which
 * names the field to focus. FRules also owns the lock that blocks saving for a while. ShowLock is
 * the one place that turns the lock's state into the Save button, the countdown text and the
 * timer, so each change of the lock has to be followed by a call to it.
 */
#include "viewlib/settings/f_DeclareSecuritySet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "rtl/Text.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/PageParts.h"

namespace shellview::settings {

namespace {

QFont SecurityPageFont() {
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPixelSize(13);
    return font;
}

QLabel* Hint(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:#8c8c8c;"));
    return label;
}

QLineEdit* SecurityPasswordEdit(const char* name, QWidget* parent) {
    QLineEdit* edit = PasswordBox(name, parent);
    edit->setFixedSize(220, 26);
    return edit;
}

// Splits a number of seconds into minutes and seconds without padding: 125 reads as 2 and 5, 59 as
// 0 and 59.
QString LockText(int remaining) {
    return QStringLiteral("申报密码修改已锁定，%1分%2秒后可重试")
        .arg(remaining / 60)
        .arg(remaining % 60);
}

}  // namespace

template <class TBase>
TDeclareSecurityPage<TBase>::TDeclareSecurityPage(const TSettingsEnv& env, QWidget* owner)
    : TBase(owner), FEnv(env), FRules(env) {
    this->setObjectName(QStringLiteral("Tfrm_DeclareSecuritySet"));
    const QFont font = SecurityPageFont();
    this->setFont(font);
    QToolBar* ModuleToolbar = this->ModuleToolbar;
    btnSave = new QToolButton(ModuleToolbar);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setText(QStringLiteral("保存"));
    btnSave->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ModuleToolbar->addWidget(btnSave);
    pnlTime = new viewlib::TVornPanel(ModuleToolbar);
    pnlTime->setObjectName(QStringLiteral("pnlTime"));
    auto* timeRow = new QHBoxLayout(pnlTime);
    timeRow->setContentsMargins(12, 0, 0, 0);
    lblTime = new QLabel(pnlTime);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setStyleSheet(QStringLiteral("color:#d9363e;"));
    timeRow->addWidget(lblTime);
    pnlTime->setFixedSize(320, ModuleToolbar->sizeHint().height());
    ModuleToolbar->addWidget(pnlTime);
    // Starts hidden; ShowLock shows it for the length of a lock.
    pnlTime->hide();

    pgConfig = new QTabWidget(this);
    pgConfig->setObjectName(QStringLiteral("pgConfig"));
    auto* sheet = new QWidget(pgConfig);
    pgConfig->addTab(sheet, QStringLiteral("申报安全设置"));
    auto* column = new QVBoxLayout(sheet);
    // The sheet keeps the page control's two heights (244 with the password panel, 156
    // without): its rows are packed to fit them.
    column->setContentsMargins(30, 12, 30, 6);
    column->setSpacing(8);
    auto* typeRow = new QHBoxLayout;
    lblCertSet = new QLabel(QStringLiteral("申报安全类型："), sheet);
    cbbCertType = new viewlib::TUlvComboBox(sheet);
    cbbCertType->setObjectName(QStringLiteral("cbbCertType"));
    cbbCertType->setFixedSize(220, 26);
    typeRow->addWidget(lblCertSet);
    typeRow->addWidget(cbbCertType);
    typeRow->addStretch(1);
    column->addLayout(typeRow);

    vornpnlModifyPwd = new viewlib::TVornPanel(sheet);
    vornpnlModifyPwd->setObjectName(QStringLiteral("vornpnlModifyPwd"));
    vornpnlModifyPwd->SetTransparent(true);
    auto* grid = new QGridLayout(vornpnlModifyPwd);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    edtYMM = SecurityPasswordEdit("edtYMM", vornpnlModifyPwd);
    edtXMM = SecurityPasswordEdit("edtXMM", vornpnlModifyPwd);
    edtQRMM = SecurityPasswordEdit("edtQRMM", vornpnlModifyPwd);
    const QString rule = QStringLiteral("（密码8-20位，由字母、数字和符号中的至少两种组成。）");
    lblHint1 = Hint(rule, vornpnlModifyPwd);
    // The same rule stands beside the new password and its confirmation; FormShow shows or hides
    // both together.
    lblHint2 = Hint(rule, vornpnlModifyPwd);
    grid->addWidget(new QLabel(QStringLiteral("请输入原申报密码："), vornpnlModifyPwd), 0, 0);
    grid->addWidget(edtYMM, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("请输入新申报密码："), vornpnlModifyPwd), 1, 0);
    grid->addWidget(edtXMM, 1, 1);
    grid->addWidget(lblHint1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("请确认新申报密码："), vornpnlModifyPwd), 2, 0);
    grid->addWidget(edtQRMM, 2, 1);
    grid->addWidget(lblHint2, 2, 2);
    // Column 3 holds nothing and takes the spare width, which keeps labels, edits and hints
    // together on the left.
    grid->setColumnStretch(3, 1);
    column->addWidget(vornpnlModifyPwd);

    // Decided at compile time for each base. The box that a build does not create keeps its null
    // pointer from the header, and btnSaveClick relies on that.
    if constexpr (MainWindow) {
        chkShowSBMM = AddShowPasswordBox(vornpnlModifyPwd, {edtYMM, edtXMM, edtQRMM});
        grid->addWidget(chkShowSBMM, 3, 1);
    } else {
        chkQZAQYZ = new QCheckBox(QStringLiteral("登录系统后强制安全验证"), sheet);
        chkQZAQYZ->setObjectName(QStringLiteral("chkQZAQYZ"));
        column->addWidget(chkQZAQYZ);
        auto* forcedHint = Hint(QStringLiteral("温馨提示：勾选后，每次登陆系统需根据您设置的"
                                               "安全类型进行验证，确保系统使用安全!"),
                                sheet);
        forcedHint->setWordWrap(true);
        column->addWidget(forcedHint);
    }
    column->addStretch(1);

    auto* page = new QVBoxLayout(this);
    // The toolbar lies outside this layout, so the top margin leaves its height free.
    page->setContentsMargins(0, ModuleToolbar->sizeHint().height(), 0, 0);
    auto* holder = new QHBoxLayout;
    holder->setContentsMargins(20, 16, 20, 0);
    holder->addWidget(pgConfig);
    page->addLayout(holder);
    page->addStretch(1);

    tmrSBMM = new QTimer(this);
    // Each timeout takes one step off the lock and LockText reads the rest as seconds, so the
    // interval must stay at one second.
    tmrSBMM->setInterval(1000);
    QObject::connect(tmrSBMM, &QTimer::timeout, this, [this] {
        RunHandler("Tfrm_DeclareSecuritySet.tmrSBMMTimer", [this] { tmrSBMMTimer(); });
    });
    QObject::connect(btnSave, &QToolButton::clicked, this, [this] { btnSaveClick(); });
    // activated fires only when the user picks an item. FormShow selects from code and therefore
    // has to call RefreshPasswordPanel itself.
    QObject::connect(cbbCertType, qOverload<int>(&QComboBox::activated), this, [this](int) {
        RunHandler("Tfrm_DeclareSecuritySet.cbbCertTypeSelect", [this] { cbbCertTypeSelect(); });
    });

    // Picks up a lock that an earlier page suspended. It comes last because ShowLock uses the
    // button, the panel, the label and the timer, which must all exist by now.
    ShowLock(FRules.Resume());
}

// ShowLock runs the timer only during a lock, so an active timer means there is a lock to suspend.
// The timer is still alive here: as a child of the page it is deleted later, by the base
// destructor.
template <class TBase>
TDeclareSecurityPage<TBase>::~TDeclareSecurityPage() {
    // Leaving during a lock keeps it for the next page of the agent.
    if (tmrSBMM->isActive())
        RunHandler("Tfrm_DeclareSecuritySet.FormDestroy", [this] { FRules.Lock().Suspend(); });
}

template <class TBase>
void TDeclareSecurityPage<TBase>::showEvent(QShowEvent* e) {
    // The main window's build skips its base's own show handling (the online help).
    forms::Tfrm_CustomEx::showEvent(e);
    RunHandler("Tfrm_DeclareSecuritySet.FormShow", [this] { FormShow(); });
}

// Takes the state from the caller, which has just read it from the lock. When not locked it clears
// the text, so no old countdown is left in the label.
template <class TBase>
void TDeclareSecurityPage<TBase>::ShowLock(bool locked) {
    btnSave->setEnabled(!locked);
    pnlTime->setVisible(locked);
    lblTime->setText(locked ? LockText(FRules.Lock().Remaining()) : QString());
    if (locked) {
        // Starting a running QTimer begins its interval anew; called from the timer's own handler,
        // this simply opens the next second.
        tmrSBMM->start();
    } else {
        tmrSBMM->stop();
    }
}

template <class TBase>
void TDeclareSecurityPage<TBase>::FormShow() {
    // Read at each show, before the early return, so the hints follow the rule even on a page that
    // is already loaded.
    const bool rule = FEnv.CheckSBMM();
    lblHint1->setVisible(rule);
    lblHint2->setVisible(rule);
    // The list is loaded once; after that a new show keeps the user's selection and typed text.
    if (FLoaded) return;
    std::string message;
    // A failed load leaves FLoaded false and may have added items, so both lists are emptied
    // before the next try adds them again.
    cbbCertType->clear();
    cbbCertType->SetRelateItems({});
    const bool loaded = FRules.LoadCertTypes(message);
    QStringList codes;
    // Names and Descs run in parallel: item i shows Descs[i] and stands for the code Names[i].
    // SelectedCode depends on this order.
    for (size_t i = 0; i < FRules.Types().Names.size(); ++i) {
        cbbCertType->addItem(QString::fromStdString(FRules.Types().Descs[i]));
        codes << QString::fromStdString(FRules.Types().Names[i]);
    }
    cbbCertType->SetRelateItems(codes);
    if (!loaded) {
        // Even after a failed load the panel and the tab height must fit what the combo box now
        // holds. FLoaded stays false, so the next show tries again.
        RefreshPasswordPanel();
        FEnv.Message(message);
        return;
    }
    cbbCertType->setCurrentIndex(FRules.PreselectedIndex());
    RefreshPasswordPanel();
    FLoaded = true;
}

// Finds the code through the displayed text: if the text is that of the third item, at is 2 and
// codes.at(2) is returned. Text that matches no item gives -1 and an empty code. Of two items with
// the same text the first one wins, so the descriptions should differ.
template <class TBase>
std::string TDeclareSecurityPage<TBase>::SelectedCode() const {
    const int at = cbbCertType->findText(cbbCertType->currentText().trimmed());
    const QStringList& codes = cbbCertType->RelateItems();
    return at >= 0 && at < codes.size() ? codes.at(at).toStdString() : std::string();
}

template <class TBase>
bool TDeclareSecurityPage<TBase>::IsPasswordTypeSelected() const {
    return rtl::SameText(SelectedCode(), PasswordCertType);
}

template <class TBase>
void TDeclareSecurityPage<TBase>::RefreshPasswordPanel() {
    const bool password = IsPasswordTypeSelected();
    vornpnlModifyPwd->setVisible(password);
    if constexpr (MainWindow) {
        // Hiding the password panel takes 88 off the height in either build (204 to 116, 244 to
        // 156). The other build is 40 higher, as it also holds the forced verification box and its
        // hint. A change to the rows of the sheet needs new heights here.
        pgConfig->setFixedHeight(password ? 204 : 116);
    } else {
        pgConfig->setFixedHeight(password ? 244 : 156);
        chkQZAQYZ->setChecked(FRules.ForcedVerification());
    }
}

template <class TBase>
void TDeclareSecurityPage<TBase>::btnSaveClick() {
    btnSave->setEnabled(false);
    // Stays None unless SaveSettings sets it, so a save that throws early moves no focus.
    TDeclareSecurity::TField focus = TDeclareSecurity::TField::None;
    // Nothing thrown leaves the handler: it is logged and Save follows the lock.
    RunHandler("Tfrm_DeclareSecuritySet.btnSaveClick", [&] {
        // Left empty where the build has no such box, which keeps "not offered" apart from
        // "offered and unticked".
        std::optional<bool> forced;
        if (chkQZAQYZ) forced = chkQZAQYZ->isChecked();
        // isHidden asks for the panel's own flag, set by RefreshPasswordPanel. isVisible would
        // also be false whenever a parent is hidden.
        FRules.SaveSettings(forced, SelectedCode(), !vornpnlModifyPwd->isHidden(),
                            edtYMM->text().toStdString(), edtXMM->text().toStdString(),
                            edtQRMM->text().toStdString(), focus);
    });
    switch (focus) {
        case TDeclareSecurity::TField::Old: edtYMM->setFocus(); break;
        case TDeclareSecurity::TField::New: edtXMM->setFocus(); break;
        case TDeclareSecurity::TField::Confirm: edtQRMM->setFocus(); break;
        case TDeclareSecurity::TField::None: break;
    }
    // Save is switched on again only if no lock is in force; a save that caused one leaves the
    // button off and starts the countdown.
    ShowLock(FRules.Lock().Locked());
}

template <class TBase>
void TDeclareSecurityPage<TBase>::tmrSBMMTimer() {
    // The tick comes first, so the text shows the new remainder. Once the lock reports itself as
    // over, ShowLock stops this timer, hides the countdown and enables Save.
    FRules.Lock().Tick();
    ShowLock(FRules.Lock().Locked());
}

// MainWindow is false in this instantiation and true in the next, which settles the if constexpr
// branches above.
template class TDeclareSecurityPage<forms::Tfrm_CustomEx>;
template class TDeclareSecurityPage<forms::Tfrm_DUDICustomForm>;

}  // namespace shellview::settings
