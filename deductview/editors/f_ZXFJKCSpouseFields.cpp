/*
 * Shows and collects a record's spouse through three fields without asking whether there is one:
 * Collect works that out from what is filled in. Build creates the controls and must run first,
 * then FillKinds, whose list Show searches by name and Collect reads by code. Show and Collect
 * report differences through their return value and leave it to the caller to mark the record
 * changed.
 */
#include "deductview/editors/f_ZXFJKCSpouseFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "deductview/editors/f_ZXFJKCEditCtrl.h"
#include "deductview/editors/f_ZXFJKCEditForm.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewAccessors.h"

namespace deductview {

namespace {

// Serves as both the name and the code of entry 0, which is how Collect recognises that no kind
// was chosen.
constexpr char Prompt[] = "－请选择－";

// An empty code gives an empty name without asking the dictionary.
std::string KindName(const std::string& code) {
    return code.empty() ? std::string() : Required(viewlib::GetZZLXCodeDict())->GetNameByCode(code);
}

}  // namespace

void TSpouseFields::Build(QWidget* parent, QVBoxLayout* body, std::function<void()> changed) {
    auto* title = new QLabel(QStringLiteral("配偶信息"), parent);
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: #333333;"));
    body->addWidget(title);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    edtPOXM = new viewlib::TUlvEdit(parent);
    edtPOXM->setObjectName("edtPOXM");
    edtPOXM->SetMaxTextLength(40);
    cbxPOZZLX = new viewlib::TUlvComboBox(parent);
    cbxPOZZLX->setObjectName("cbxPOZZLX");
    edtPOZZHM = new viewlib::TUlvEdit(parent);
    edtPOZZHM->setObjectName("edtPOZZHM");
    edtPOZZHM->SetMaxTextLength(40);
    const std::pair<const char*, QWidget*> cells[] = {
        {"姓名：", edtPOXM}, {"证照类型：", cbxPOZZLX}, {"证照号码：", edtPOZZHM}};
    int column = 0;
    for (const auto& [label, control] : cells) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), parent), 0, column++,
                        Qt::AlignRight | Qt::AlignVCenter);
        control->setFixedHeight(30);
        control->setMinimumWidth(200);
        grid->addWidget(control, 0, column++);
        // The person row's marks stand here; the spouse's keep the columns aligned.
        grid->addWidget(new QLabel(QString(), parent), 0, column++);
    }
    grid->setColumnStretch(column, 1);
    body->addLayout(grid);
    // The signals come from user input, so Show can set the fields without running the callback.
    QObject::connect(edtPOXM, &QLineEdit::textEdited, parent, [changed] { changed(); });
    QObject::connect(edtPOZZHM, &QLineEdit::textEdited, parent, [changed] { changed(); });
    QObject::connect(cbxPOZZLX, &QComboBox::activated, parent, [changed] { changed(); });
}

// Names and codes are built in step, so entry i of one belongs to entry i of the other. The
// dictionary is fetched before the list is cleared; if that throws, the old choices remain.
void TSpouseFields::FillKinds() {
    auto kinds = Required(viewlib::GetZZLXCodeDict());
    cbxPOZZLX->clear();
    QStringList names{QString::fromUtf8(Prompt)}, codes{QString::fromUtf8(Prompt)};
    for (const QString& name : DictLines(kinds->GetNamesText())) {
        names << name;
        codes << QString::fromStdString(kinds->GetCodeByName(name.toStdString()));
    }
    cbxPOZZLX->addItems(names);
    cbxPOZZLX->SetRelateItems(codes);
    cbxPOZZLX->setCurrentIndex(0);
}

bool TSpouseFields::Show(deductcore::IUlv_ZXFJKC_SBZB& record) {
    const QString name = QString::fromStdString(record.GetPOXM());
    const QString number = QString::fromStdString(record.GetPOZZHM());
    const QString kind = QString::fromStdString(KindName(record.GetPOZZLX()));
    // An empty kind and one missing from the list (findText gives -1) both select the prompt at
    // index 0.
    const int index = kind.isEmpty() ? 0 : std::max(0, cbxPOZZLX->findText(kind));
    // Must be worked out before the setters below overwrite the old values. No selection (-1)
    // counts as the prompt, so it does not differ from an empty kind.
    const bool differs = name != edtPOXM->text() || number != edtPOZZHM->text() ||
                         index != std::max(0, cbxPOZZLX->currentIndex());
    edtPOXM->setText(name);
    cbxPOZZLX->setCurrentIndex(index);
    edtPOZZHM->setText(number);
    return differs;
}

bool TSpouseFields::Collect(deductcore::IUlv_ZXFJKC_SBZB& record) const {
    const std::string name = edtPOXM->text().toStdString();
    const std::string number = edtPOZZHM->text().toStdString();
    const QString chosen = cbxPOZZLX->SelectedRelateItem();
    const std::string kind =
        chosen == QString::fromUtf8(Prompt) ? std::string() : chosen.toStdString();
    // One filled field is enough: a number alone gives 1, while three empty values give 0.
    const int32_t has = name.empty() && number.empty() && kind.empty() ? 0 : 1;
    // The flag is compared too, so a record flagged 1 with no spouse values counts as different
    // and is set to 0.
    const bool differs = name != record.GetPOXM() || number != record.GetPOZZHM() ||
                         kind != record.GetPOZZLX() || has != record.GetSFYPO();
    record.SetPOXM(name);
    record.SetPOZZLX(kind);
    record.SetPOZZHM(number);
    record.SetSFYPO(has);
    return differs;
}

void TSpouseFields::SetEnabled(bool enabled) {
    edtPOXM->setEnabled(enabled);
    cbxPOZZLX->setEnabled(enabled);
    edtPOZZHM->setEnabled(enabled);
}

}  // namespace deductview
