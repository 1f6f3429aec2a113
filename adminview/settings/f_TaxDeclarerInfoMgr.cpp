/*
 * Shows the tax clerk's contact details and sends the edited ones to the rules. The constructor
 * builds the fields and then has LoadClerk fill them from FRules. Saving collects the texts into
 * one TClerkInput; FRules.Save judges it and returns the field to correct, and the page just moves
 * the focus there. Length limits and validators merely restrain typing.
 */
#include "adminview/settings/f_TaxDeclarerInfoMgr.h"

#include <QFormLayout>
#include <QLabel>
#include <QRegularExpressionValidator>

#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/settings/PageParts.h"

namespace adminview::settings {

using namespace shellview::settings;

namespace {

// The asterisk is a mark for the user; whether a field may stay empty is decided in FRules.Save.
QLabel* Caption(const char* caption, bool required, QWidget* parent) {
    const QString text = QString::fromUtf8(caption);
    return new QLabel(required ? QStringLiteral("<span style='color:red'>*</span>") + text : text,
                      parent);
}

// Only digits (and `extra`) can be typed or pasted into a number edit.
void NumbersOnly(QLineEdit* edit, const QString& extra) {
    // The extra characters land at the end of the class, where a dash is literal: "-" gives
    // [0-9-]*, which accepts 021-5550. A paste holding any other character is refused whole, and
    // an empty edit stays valid. Text set from code is not held back.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9%1]*").arg(extra)), edit));
}

}  // namespace

Tfrm_TaxDeclarerInfoMgr::Tfrm_TaxDeclarerInfoMgr(const TAdminSettingsEnv& env, QWidget* owner)
    : Tfrm_DUDICustomForm(owner), FEnv(env), FRules(env) {
    setObjectName(QStringLiteral("Tfrm_TaxDeclarerInfoMgr"));
    SetPageFont(*this);
    btnSave = AddSaveButton(*ModuleToolbar);
    QWidget* sheet = AddConfigTab(*this, *ModuleToolbar, QStringLiteral("办税人员信息"), pgcInfo);
    pgcInfo->setObjectName(QStringLiteral("pgcInfo"));
    auto* form = new QFormLayout(sheet);
    form->setContentsMargins(30, 24, 30, 20);
    form->setVerticalSpacing(14);
    // The limit counts characters, not bytes, and also cuts text set from code.
    auto edit = [&](const char* name, int limit) {
        auto* e = new QLineEdit(sheet);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(limit);
        e->setFixedWidth(320);
        return e;
    };
    edtName = edit("edtName", 20);
    edtMobilePhone = edit("edtMobilePhone", 11);
    edtTelePhone = edit("edtTelePhone", 30);
    cbbJob = new viewlib::TUlvComboBox(sheet);
    cbbJob->setObjectName(QStringLiteral("cbbJob"));
    cbbJob->setFixedWidth(320);
    edtAddress = edit("edtAddress", 200);
    form->addRow(Caption("姓名：", true, sheet), edtName);
    form->addRow(Caption("手机：", true, sheet), edtMobilePhone);
    form->addRow(Caption("固定电话：", false, sheet), edtTelePhone);
    form->addRow(Caption("岗位：", true, sheet), cbbJob);
    form->addRow(Caption("联系地址：", false, sheet), edtAddress);
    NumbersOnly(edtMobilePhone, QString());
    NumbersOnly(edtTelePhone, QStringLiteral("-"));

    connect(btnSave, &QToolButton::clicked, this, [this] {
        RunHandler(FEnv, "Tfrm_TaxDeclarerInfoMgr.btnSaveClick", [this] { btnSaveClick(); });
    });
    // Runs last because it writes to the widgets created above.
    LoadClerk();
}

void Tfrm_TaxDeclarerInfoMgr::LoadClerk() {
    const TClerkInput clerk = FRules.Load();
    edtName->setText(QString::fromStdString(clerk.Name));
    edtMobilePhone->setText(QString::fromStdString(clerk.Mobile));
    edtTelePhone->setText(QString::fromStdString(clerk.Tele));
    edtAddress->setText(QString::fromStdString(clerk.Address));
    // Emptied first so that a second load does not list the posts twice.
    cbbJob->clear();
    for (const std::string& post : FRules.Posts()) cbbJob->addItem(QString::fromStdString(post));
    // The list has to be filled before this search. A stored post that is not in it gives -1, so
    // nothing is selected.
    cbbJob->setCurrentIndex(cbbJob->findText(QString::fromStdString(clerk.Post)));
}

void Tfrm_TaxDeclarerInfoMgr::btnSaveClick() {
    const TClerkInput entered{
        edtName->text().toStdString(), edtMobilePhone->text().toStdString(),
        edtTelePhone->text().toStdString(),
        cbbJob->currentIndex() < 0 ? std::string() : cbbJob->currentText().toStdString(),
        edtAddress->text().toStdString()};
    switch (FRules.Save(entered)) {
        case TClerkField::Name:
            edtName->setFocus();
            break;
        case TClerkField::Mobile:
            edtMobilePhone->setFocus();
            break;
        case TClerkField::Post:
            cbbJob->setFocus();
            break;
        case TClerkField::None:
            break;
    }
}

}  // namespace adminview::settings
