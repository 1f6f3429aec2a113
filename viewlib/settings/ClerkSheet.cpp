/*
 * Builds the clerk tab, fills it from the stored record and passes edits back for saving. The
 * constructor creates the widgets, connects the save button and calls LoadClerk last, because that
 * writes into the edits and the post list. Checking and storing are left to FRules; btnSaveClick
 * only collects the entries and moves the focus to the field that Save reports.
 */
#include "viewlib/settings/ClerkSheet.h"

#include <QFormLayout>
#include <QLabel>

#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/settings/PageParts.h"

namespace shellview::settings {

namespace {

QLabel* Caption(const char* caption, bool required, QWidget* parent) {
    // The literals are UTF-8. The span makes QLabel treat a required caption as rich text; the red
    // star is only a mark and checks nothing.
    const QString text = QString::fromUtf8(caption);
    return new QLabel(required ? QStringLiteral("<span style='color:red'>*</span>") + text : text,
                      parent);
}

}  // namespace

TClerkSheet::TClerkSheet(const TSettingsEnv& env, QWidget& page, QToolBar& toolbar)
    : FEnv(env), FRules(env) {
    page.setObjectName(QStringLiteral("Tfrm_TaxDeclarerInfoMgr"));
    SetPageFont(page);
    btnSave = AddSaveButton(toolbar);
    QWidget* sheet = AddConfigTab(page, toolbar, QStringLiteral("办税人员信息"), pgcInfo);
    pgcInfo->setObjectName(QStringLiteral("pgcInfo"));
    auto* form = new QFormLayout(sheet);
    form->setContentsMargins(30, 24, 30, 20);
    form->setVerticalSpacing(14);
    // The texts are the views' one-line box, which refuses a paste of several lines; the
    // numbers keep their digit validators.
    auto edit = [&](const char* name, int limit, bool text) {
        QLineEdit* e = nullptr;
        if (text) {
            auto* box = new viewlib::TUlvEdit(sheet);
            box->SetMaxTextLength(limit);
            e = box;
        } else {
            e = new QLineEdit(sheet);
            e->setMaxLength(limit);
        }
        e->setObjectName(QString::fromLatin1(name));
        // The same width as the post list, so the column lines up.
        e->setFixedWidth(320);
        return e;
    };
    edtName = edit("edtName", 20, true);
    edtMobilePhone = edit("edtMobilePhone", 11, false);
    edtTelePhone = edit("edtTelePhone", 30, false);
    cbbJob = new viewlib::TUlvComboBox(sheet);
    cbbJob->setObjectName(QStringLiteral("cbbJob"));
    cbbJob->setFixedWidth(320);
    edtAddress = edit("edtAddress", 200, true);
    form->addRow(Caption("姓名：", true, sheet), edtName);
    form->addRow(Caption("手机：", true, sheet), edtMobilePhone);
    form->addRow(Caption("固定电话：", false, sheet), edtTelePhone);
    form->addRow(Caption("岗位：", true, sheet), cbbJob);
    form->addRow(Caption("联系地址：", false, sheet), edtAddress);
    NumbersOnly(edtMobilePhone, QString());
    NumbersOnly(edtTelePhone, QStringLiteral("-"));

    // With the page as context object the connection ends when the page is destroyed. The lambda
    // holds this, so the sheet must stay alive as long as the button can be clicked.
    QObject::connect(btnSave, &QToolButton::clicked, &page, [this] {
        RunHandler(FEnv, "Tfrm_TaxDeclarerInfoMgr.btnSaveClick", [this] { btnSaveClick(); });
    });
    LoadClerk();
}

void TClerkSheet::LoadClerk() {
    const TClerkInput clerk = FRules.Load();
    edtName->setText(QString::fromStdString(clerk.Name));
    edtMobilePhone->setText(QString::fromStdString(clerk.Mobile));
    edtTelePhone->setText(QString::fromStdString(clerk.Tele));
    edtAddress->setText(QString::fromStdString(clerk.Address));
    // Emptied first, so that loading again does not list the posts twice.
    cbbJob->clear();
    for (const std::string& post : FRules.Posts()) cbbJob->addItem(QString::fromStdString(post));
    // A stored post that is not in the list leaves nothing selected, which btnSaveClick hands on
    // as an empty post.
    cbbJob->setCurrentIndex(cbbJob->findText(QString::fromStdString(clerk.Post)));
}

void TClerkSheet::btnSaveClick() {
    // Filled by position, and the members take plain strings, so two swapped entries would still
    // compile and save into the wrong fields. The order is name, mobile, telephone, post, address.
    const TClerkInput entered{
        edtName->text().toStdString(), edtMobilePhone->text().toStdString(),
        edtTelePhone->text().toStdString(),
        cbbJob->currentIndex() < 0 ? std::string() : cbbJob->currentText().toStdString(),
        edtAddress->text().toStdString()};
    // The fields that get the focus are the three marked as required in the constructor. The
    // entries stay as typed whatever the result.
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

}  // namespace shellview::settings
