/*
 * Builds the application-mode page and connects its controls to the rules in TAppMode. The
 * constructor lays out two radio buttons with a framed text each and sets them from the stored
 * mode. Clicks on a button or its text end in SelectMode, which changes the page only; nothing is
 * stored until the save button runs. Each showing starts a short timer whose first tick may offer
 * the missing launcher.
 */
#include "adminview/settings/f_AppModeSet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/PageParts.h"

namespace adminview::settings {

TfrmAppModeSet::TfrmAppModeSet(const TAdminSettingsEnv& env, QWidget* owner)
    : Tfrm_DUDICustomForm(owner), FEnv(env), FRules(env) {
    setObjectName(QStringLiteral("TfrmAppModeSet"));
    shellview::settings::SetPageFont(*this);
    btnSave = shellview::settings::AddSaveButton(*ModuleToolbar);
    QWidget* sheet = shellview::settings::AddConfigTab(*this, *ModuleToolbar,
                                                       QStringLiteral("应用模式设置"), pgConfig);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(30, 20, 30, 20);
    column->setSpacing(10);
    column->addWidget(new QLabel(QStringLiteral("请选择一种适合您的应用模式"), sheet));
    rbMultyMode = new QRadioButton(QStringLiteral("多企业模式"), sheet);
    rbMultyMode->setObjectName(QStringLiteral("rbMultyMode"));
    // Without auto-exclusion Qt does not pair the buttons, and a click on a checked one unchecks
    // it. The clicked handler repairs this, as SelectMode sets both buttons anew.
    rbMultyMode->setAutoExclusive(false);
    column->addWidget(rbMultyMode);
    pnlMulty = shellview::settings::FramedText(
        "pnlMulty", "lblMulty", lblMulty,
        QStringLiteral("启用多企业后，将在操作系统桌面生成Borvane快捷方式图标，您可通过"
                       "此方式双击进入实现多企业注册和管理功能！"),
        sheet);
    column->addWidget(pnlMulty);
    rbSimpleMode = new QRadioButton(QStringLiteral("单企业模式"), sheet);
    rbSimpleMode->setObjectName(QStringLiteral("rbSimpleMode"));
    rbSimpleMode->setAutoExclusive(false);
    column->addWidget(rbSimpleMode);
    pnlSimple = shellview::settings::FramedText(
        "pnlSimple", "lblSimple", lblSimple,
        QStringLiteral("启用单企业模式后，桌面将不会生成Borvane快捷方式图标。"), sheet);
    column->addWidget(pnlSimple);
    column->addStretch(1);

    pnlMulty->SetBorderWidth(1);
    pnlSimple->SetBorderWidth(1);
    tmrHint = new QTimer(this);
    tmrHint->setObjectName(QStringLiteral("tmrHint"));
    tmrHint->setInterval(10);

    const bool multi = FRules.LoadMulti();
    rbMultyMode->setChecked(multi);
    rbSimpleMode->setChecked(!multi);
    // A QLabel has no clicked signal, so the mouse release is caught through the event filter.
    lblMulty->installEventFilter(this);
    lblSimple->installEventFilter(this);
    connect(btnSave, &QToolButton::clicked, this, [this] {
        shellview::settings::RunHandler(FEnv, "TfrmAppModeSet.btnSaveClick",
                                        [this] { btnSaveClick(); });
    });
    // Uses clicked and not toggled: the setChecked calls inside SelectMode do not emit clicked, so
    // the handler is not entered again.
    connect(rbMultyMode, &QRadioButton::clicked, this, [this] {
        shellview::settings::RunHandler(FEnv, "TfrmAppModeSet.SelectMode",
                                        [this] { SelectMode(true); });
    });
    connect(rbSimpleMode, &QRadioButton::clicked, this, [this] {
        shellview::settings::RunHandler(FEnv, "TfrmAppModeSet.SelectMode",
                                        [this] { SelectMode(false); });
    });
    connect(tmrHint, &QTimer::timeout, this, [this] {
        shellview::settings::RunHandler(FEnv, "TfrmAppModeSet.tmrHintTimer",
                                        [this] { tmrHintTimer(); });
    });
}

bool TfrmAppModeSet::eventFilter(QObject* watched, QEvent* e) {
    // A click on a mode's text selects it as its radio button does.
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
        (watched == lblMulty || watched == lblSimple))
        SelectMode(watched == lblMulty);
    // The event is passed on even after a selection, so the label still gets its normal handling.
    return Tfrm_DUDICustomForm::eventFilter(watched, e);
}

// Keeps the two buttons opposite, which lets saving and the launcher offer read rbMultyMode alone.
// The chosen panel gets the blue border, the other one the palette's highlighted-text colour.
void TfrmAppModeSet::SelectMode(bool multi) {
    rbMultyMode->setChecked(multi);
    rbSimpleMode->setChecked(!multi);
    const QColor chosen(138, 216, 248);
    const QColor other = palette().color(QPalette::HighlightedText);
    pnlMulty->SetBorderColor(multi ? chosen : other);
    pnlSimple->SetBorderColor(multi ? other : chosen);
}

void TfrmAppModeSet::showEvent(QShowEvent* e) {
    Tfrm_DUDICustomForm::showEvent(e);
    // The question waits for the timer, so it does not hold up the show event itself. The timer
    // starts at every showing, so a page shown again can ask again.
    tmrHint->start();
}

void TfrmAppModeSet::tmrHintTimer() {
    if (!tmrHint->isActive()) return;
    // The timer repeats every 10 ms; it is stopped before the offer so that no further tick can
    // come while the question is open.
    tmrHint->stop();
    FRules.OfferShortcut(rbMultyMode->isChecked());
}

void TfrmAppModeSet::btnSaveClick() { FRules.Save(rbMultyMode->isChecked()); }

}  // namespace adminview::settings
