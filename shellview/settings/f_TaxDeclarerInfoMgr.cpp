#include "shellview/settings/f_TaxDeclarerInfoMgr.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "viewlib/settings/EventHook.h"
#include "viewlib/controls/UlvComboBox.h"

namespace shellview::settings {

namespace {

QLabel* Required(const char* caption, bool star, QWidget* parent) {
    const QString text = QString::fromUtf8(caption);
    return new QLabel(star ? QStringLiteral("<span style='color:red'>*</span>") + text : text,
                      parent);
}

// The keys a number edit lets through: the digits, `extra`, editing and copy and paste.
bool KeyAllowed(const QKeyEvent& key, char extra) {
    if (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Paste)) return true;
    switch (key.key()) {
    case Qt::Key_Backspace: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab:
    case Qt::Key_Backtab: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home:
    case Qt::Key_End: case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    const QString text = key.text();
    if (text.isEmpty()) return true;
    if (text.size() != 1) return false;
    const QChar c = text.front();
    return (c >= u'0' && c <= u'9') || (extra && c == QLatin1Char(extra));
}

}  // namespace

Tfrm_TaxDeclarerInfoMgr::Tfrm_TaxDeclarerInfoMgr(const TSettingsEnv& env, QWidget* owner)
    : Tfrm_CustomEx(owner), FEnv(env), FRules(env) {
    setObjectName(QStringLiteral("Tfrm_TaxDeclarerInfoMgr"));
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPixelSize(13);
    setFont(font);
    btnSave = new QToolButton(ModuleToolbar);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setText(QStringLiteral("保存"));
    ModuleToolbar->addWidget(btnSave);

    pgcInfo = new QTabWidget(this);
    pgcInfo->setObjectName(QStringLiteral("pgcInfo"));
    auto* sheet = new QWidget(pgcInfo);
    pgcInfo->addTab(sheet, QStringLiteral("办税人员信息"));
    auto* form = new QFormLayout(sheet);
    form->setContentsMargins(30, 24, 30, 20);
    form->setVerticalSpacing(14);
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
    form->addRow(Required("姓名：", true, sheet), edtName);
    form->addRow(Required("手机：", true, sheet), edtMobilePhone);
    form->addRow(Required("固定电话：", false, sheet), edtTelePhone);
    form->addRow(Required("岗位：", true, sheet), cbbJob);
    form->addRow(Required("联系地址：", false, sheet), edtAddress);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(20, ModuleToolbar->sizeHint().height() + 16, 20, 0);
    page->addWidget(pgcInfo);
    pgcInfo->setFixedHeight(300);
    page->addStretch(1);

    for (auto [edit, extra] : {std::pair{edtMobilePhone, '\0'}, std::pair{edtTelePhone, '-'}}) {
        new TEventHook(edit, [extra = extra](QEvent* e) {
            return e->type() == QEvent::KeyPress &&
                   !KeyAllowed(*static_cast<QKeyEvent*>(e), extra);
        });
    }
    connect(btnSave, &QToolButton::clicked, this, [this] { btnSaveClick(); });
    LoadClerk();
}

void Tfrm_TaxDeclarerInfoMgr::LoadClerk() {
    const TClerkInput clerk = FRules.Load();
    edtName->setText(QString::fromStdString(clerk.Name));
    edtMobilePhone->setText(QString::fromStdString(clerk.Mobile));
    edtTelePhone->setText(QString::fromStdString(clerk.Tele));
    edtAddress->setText(QString::fromStdString(clerk.Address));
    cbbJob->clear();
    for (const std::string& post : FRules.Posts()) cbbJob->addItem(QString::fromStdString(post));
    cbbJob->setCurrentIndex(cbbJob->findText(QString::fromStdString(clerk.Post)));
}

void Tfrm_TaxDeclarerInfoMgr::ShowOperateInfo(const std::string& text, QWidget* control) {
    FEnv.Message(text);
    if (control) control->setFocus();
}

void Tfrm_TaxDeclarerInfoMgr::btnSaveClick() {
    const TClerkInput entered{edtName->text().toStdString(), edtMobilePhone->text().toStdString(),
                              edtTelePhone->text().toStdString(),
                              cbbJob->currentIndex() < 0 ? std::string()
                                                         : cbbJob->currentText().toStdString(),
                              edtAddress->text().toStdString()};
    switch (FRules.Save(entered)) {
    case TClerkField::Name: edtName->setFocus(); break;
    case TClerkField::Mobile: edtMobilePhone->setFocus(); break;
    case TClerkField::Post: cbbJob->setFocus(); break;
    case TClerkField::None: break;
    }
}

}  // namespace shellview::settings
