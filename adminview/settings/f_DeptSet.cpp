/*
 * Lets the user switch department declaration on or off and give the department's number and name.
 * The constructor builds the widgets and then shows what FRules.Load returns. The switch changes
 * just what can be typed; nothing is stored until the save button hands the switch and both texts
 * to FRules.Save, which judges them. A placeholder is real text inside the edit, so ShowHint
 * writes it, and Typed has to take it out again before the rules see the value.
 */
#include "adminview/settings/f_DeptSet.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "rtl/Text.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/settings/DeptRules.h"
#include "viewlib/settings/EventHook.h"
#include "viewlib/settings/PageParts.h"

namespace adminview::settings {

using shellview::settings::RunHandler;

namespace company = shellview::company;

namespace {

// The span makes QLabel read the whole string as rich text, so a caption with markup characters
// would need escaping.
QLabel* Required(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("<span style='color:red'>*</span>") + caption, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

TFrmDeptSet::TFrmDeptSet(const TAdminSettingsEnv& env, QWidget* owner)
    : Tfrm_DUDICustomForm(owner), FEnv(env), FRules(env) {
    setObjectName(QStringLiteral("TFrmDeptSet"));
    shellview::settings::SetPageFont(*this);
    btnSave = shellview::settings::AddSaveButton(*ModuleToolbar);
    QWidget* sheet = shellview::settings::AddConfigTab(*this, *ModuleToolbar,
                                                       QStringLiteral("部门设置"), pgConfig);
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(30, 20, 30, 20);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    chkSFQYFBM = new QCheckBox(QStringLiteral("启用分部门申报"), sheet);
    chkSFQYFBM->setObjectName(QStringLiteral("chkSFQYFBM"));
    chkSFQYFBM->setToolTip(QString::fromUtf8(DeptSwitchHint));
    grid->addWidget(chkSFQYFBM, 0, 1);
    // The one-line box: a paste of several lines is refused, not run together.
    edtBMBH = new viewlib::TUlvEdit(sheet);
    edtBMBH->setObjectName(QStringLiteral("edtBMBH"));
    edtBMBH->setFixedWidth(260);
    grid->addWidget(Required(QStringLiteral("部门编号："), sheet), 1, 0);
    grid->addWidget(edtBMBH, 1, 1);
    edtBMMC = new viewlib::TUlvEdit(sheet);
    edtBMMC->setObjectName(QStringLiteral("edtBMMC"));
    edtBMMC->setFixedWidth(260);
    grid->addWidget(Required(QStringLiteral("部门名称："), sheet), 2, 0);
    grid->addWidget(edtBMMC, 2, 1);
    auto* hints = new QLabel(
        QStringLiteral("温馨提示：\n1、适用于每月需分部门（批次）进行多次申报的企业。\n"
                       "2、启用分部门申报功能进行申报后，【部门编号】将禁止修改。\n"
                       "3、同一自然人（人员）请勿在同税号的不同部门中进行重复添加或申报。"),
        sheet);
    hints->setObjectName(QStringLiteral("lblHint"));
    hints->setStyleSheet(QStringLiteral("color:#707070;"));
    grid->addWidget(hints, 3, 0, 1, 3);
    // The empty column 2 and row 4 take all spare space, which keeps the fields at the top left
    // when the page grows.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);

    // Entering an edit that shows its placeholder empties it; leaving it empty shows it again.
    for (const auto& pair :
         {std::pair{edtBMBH, company::HintBMBH}, std::pair{edtBMMC, company::HintBMMC}}) {
        QLineEdit* edit = pair.first;
        const char* hint = pair.second;
        new shellview::settings::TEventHook(edit, [this, edit, hint](QEvent* e) {
            // While the switch is off the edits are read-only and keep their placeholder on focus,
            // since nothing could be typed in its place.
            if (e->type() == QEvent::FocusIn && !edit->isReadOnly() &&
                rtl::Trim(edit->text().toStdString()) == hint)
                ShowTyped(edit, QString());
            else if (e->type() == QEvent::FocusOut && rtl::Trim(edit->text().toStdString()).empty())
                ShowHint(edit, hint);
            return false;
        });
    }

    // Creation: the stored state, without the switch's handler.
    const TDeptState state = FRules.Load();
    chkSFQYFBM->setChecked(state.Checked);
    chkSFQYFBM->setEnabled(state.SwitchEnabled);
    // The two locks are separate: the rules can fix the number and still leave the name open.
    edtBMBH->setReadOnly(state.NumberReadOnly);
    edtBMMC->setReadOnly(state.NameReadOnly);
    if (state.Checked) {
        ShowTyped(edtBMBH, QString::fromStdString(state.Number));
        ShowTyped(edtBMMC, QString::fromStdString(state.Name));
    } else {
        ShowHint(edtBMBH, company::HintBMBH);
        ShowHint(edtBMMC, company::HintBMMC);
    }
    connect(btnSave, &QToolButton::clicked, this,
            [this] { RunHandler(FEnv, "TFrmDeptSet.btnSaveClick", [this] { btnSaveClick(); }); });
    // setChecked does not emit clicked, so setting the box from code does not run this handler.
    connect(chkSFQYFBM, &QCheckBox::clicked, this, [this] {
        RunHandler(FEnv, "TFrmDeptSet.chkSFQYFBMClick", [this] { chkSFQYFBMClick(); });
    });
}

void TFrmDeptSet::ShowHint(QLineEdit* edit, const char* hint) {
    edit->setText(QString::fromUtf8(hint));
    edit->setStyleSheet(QStringLiteral("color:rgb(206,206,206);"));
}

void TFrmDeptSet::ShowTyped(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setStyleSheet(QStringLiteral("color:rgb(102,102,102);"));
}

// Gives the trimmed text, or nothing for the placeholder: " 007 " becomes "007", and an untouched
// box counts as missing instead of as a malformed number.
std::string TFrmDeptSet::Typed(QLineEdit* edit, const char* hint) {
    const std::string text = rtl::Trim(edit->text().toStdString());
    return text == hint ? std::string() : text;
}

// Switching off replaces what was typed with the placeholders, and switching on again does not
// bring it back. Switching on leaves the placeholders standing until an edit gets the focus.
void TFrmDeptSet::chkSFQYFBMClick() {
    const bool on = chkSFQYFBM->isChecked();
    edtBMBH->setReadOnly(!on);
    edtBMMC->setReadOnly(!on);
    if (!on) {
        ShowHint(edtBMBH, company::HintBMBH);
        ShowHint(edtBMMC, company::HintBMMC);
    }
}

// The rules announce a success themselves, so this shows a message just for a refusal. The focus
// moves after the message, so that a closing message box cannot take it back, and entering the
// number box this way also empties its placeholder. A Field that names neither edit leaves the
// focus alone.
void TFrmDeptSet::btnSaveClick() {
    const TDeptOutcome outcome =
        FRules.Save(chkSFQYFBM->isChecked(), Typed(edtBMBH, company::HintBMBH),
                    Typed(edtBMMC, company::HintBMMC));
    if (outcome.Ok) return;
    FEnv.Message(outcome.Message);
    if (outcome.Field == "BMBH") edtBMBH->setFocus();
    if (outcome.Field == "BMMC") edtBMMC->setFocus();
}

}  // namespace adminview::settings
