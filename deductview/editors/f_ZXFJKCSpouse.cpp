/*
 * Builds the spouse section of an editor window, and the window that joins it to one grid of
 * detail rows. Show copies the working record into the controls; Collect copies them back and is
 * reached through the controller's OnCollectMainFields. User changes raise the controller's
 * MainModified, while TaxpayerRows and the controller's InputEnabled decide what may be edited.
 * DoInitForm sets TaxpayerRows and fills the kinds before the base initialises, since Show depends
 * on both.
 */
#include "deductview/editors/f_ZXFJKCSpouse.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "deductview/editors/f_ZXFJKCEditCtrl.h"
#include "deductview/editors/f_ZXFJKCEditForm.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/panel/VornPanel.h"

namespace deductview {

namespace {

QLabel* RedMark(QWidget* parent) {
    auto* mark = new QLabel(QStringLiteral("*"), parent);
    mark->setStyleSheet(QStringLiteral("color: #FF0000;"));
    return mark;
}

}  // namespace

TZXFJKCSpousePanel::TZXFJKCSpousePanel(QWidget* parent, QVBoxLayout* body,
                                       TZXFJKCEditController& ctrl)
    : QObject(parent), FCtrl(ctrl) {
    auto* title = new QLabel(QStringLiteral("配偶信息"), parent);
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: #333333;"));
    body->addWidget(title);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    RBtnHas = new QRadioButton(QStringLiteral("有配偶"), parent);
    RBtnHas->setObjectName("RBtnHas");
    RBtnNo = new QRadioButton(QStringLiteral("无配偶"), parent);
    RBtnNo->setObjectName("RBtnNo");
    // The group makes the two buttons exclude each other without involving other radio buttons
    // under the same parent widget.
    auto* group = new QButtonGroup(this);
    group->addButton(RBtnHas);
    group->addButton(RBtnNo);
    auto* radios = new QHBoxLayout();
    radios->addWidget(RBtnHas);
    radios->addWidget(RBtnNo);
    radios->addWidget(RedMark(parent));
    radios->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("配偶情况："), parent), 0, 0,
                    Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(radios, 0, 1, 1, 8);
    edtPOXM = new viewlib::TUlvEdit(parent);
    edtPOXM->setObjectName("edtPOXM");
    edtPOXM->SetExtraTag(QStringLiteral("POXM"));
    cbxPOZZLX = new viewlib::TUlvComboBox(parent);
    cbxPOZZLX->setObjectName("cbxPOZZLX");
    cbxPOZZLX->SetExtraTag(QStringLiteral("POZZLX"));
    edtPOZZHM = new viewlib::TUlvEdit(parent);
    edtPOZZHM->setObjectName("edtPOZZHM");
    edtPOZZHM->SetExtraTag(QStringLiteral("POZZHM"));
    const std::pair<const char*, QWidget*> cells[] = {
        {"姓名：", edtPOXM}, {"证照类型：", cbxPOZZLX}, {"证照号码：", edtPOZZHM}};
    // A field takes three grid columns (label, control, mark), so the three fields fill columns 0
    // to 8 and the stretch goes to column 9. The radio row above, starting at column 1 and
    // spanning 8, ends at the same edge.
    int column = 0;
    for (const auto& [label, control] : cells) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), parent), 1, column++,
                        Qt::AlignRight | Qt::AlignVCenter);
        control->setFixedHeight(30);
        control->setMinimumWidth(200);
        grid->addWidget(control, 1, column++);
        QLabel* mark = RedMark(parent);
        Marks.push_back(mark);
        grid->addWidget(mark, 1, column++);
    }
    grid->setColumnStretch(column, 1);
    body->addLayout(grid);

    // These signals come from user actions, not from setChecked, setText or setCurrentIndex, so
    // filling the controls in Show does not mark the record changed through them.
    connect(RBtnHas, &QRadioButton::clicked, this, [this] {
        SetSpouseEnabled(true);
        FCtrl.MainModified = true;
    });
    connect(RBtnNo, &QRadioButton::clicked, this, [this] {
        SetSpouseEnabled(false);
        FCtrl.MainModified = true;
    });
    connect(edtPOXM, &QLineEdit::textEdited, this, [this] { FCtrl.MainModified = true; });
    connect(edtPOZZHM, &QLineEdit::textEdited, this, [this] { FCtrl.MainModified = true; });
    connect(cbxPOZZLX, &QComboBox::activated, this, [this] { FCtrl.MainModified = true; });
}

// Looks for a row whose source is anything but "1", so "0", "2" and an empty code all count. A
// missing record or list gives false.
bool TZXFJKCSpousePanel::HasTaxpayerCollectedDetail(deductcore::IUlv_ZXFJKC_SBZB* record) {
    auto rows = record ? record->GetSBMXBs() : nullptr;
    for (int32_t i = 0; rows && i < rows->GetCount(); ++i)
        if (rows->GetSBMXB(i)->GetCJLY() != "1") return true;
    return false;
}

void TZXFJKCSpousePanel::InitKinds() {
    try {
        // The list is emptied first, so when the dictionary cannot be read the failure is logged
        // and the drop-down stays empty.
        cbxPOZZLX->clear();
        cbxPOZZLX->addItems(DictLines(
            viewlib::AddPleaseSelectItem(
                QString::fromStdString(Required(viewlib::GetZZLXCodeDict())->GetNamesText()))
                .toStdString()));
        cbxPOZZLX->setCurrentIndex(0);
    } catch (const std::exception& e) {
        FCtrl.LogError("InitNsrList", e);
    }
}

void TZXFJKCSpousePanel::DisableControls() {
    edtPOXM->setEnabled(false);
    cbxPOZZLX->setEnabled(false);
    edtPOZZHM->setEnabled(false);
}

// The marks follow the choice even when TaxpayerRows is set; the early return then leaves the
// fields' text and enabled state alone. Otherwise choosing no spouse also empties the three
// fields.
void TZXFJKCSpousePanel::SetSpouseEnabled(bool hasSpouse) {
    for (QLabel* mark : Marks) mark->setVisible(hasSpouse);
    if (TaxpayerRows) return;
    const bool enabled = hasSpouse && FCtrl.InputEnabled();
    edtPOXM->setEnabled(enabled);
    cbxPOZZLX->setEnabled(enabled);
    edtPOZZHM->setEnabled(enabled);
    if (!hasSpouse) {
        edtPOXM->clear();
        // Index -1 selects nothing, not even the prompt, so currentText is empty.
        cbxPOZZLX->setCurrentIndex(-1);
        edtPOZZHM->clear();
    }
}

void TZXFJKCSpousePanel::UpdateEnabled() {
    // Browsing changes nothing, the spouse included; a taxpayer's rows fix the spouse.
    const bool radios = FCtrl.InputEnabled() && !TaxpayerRows;
    RBtnHas->setEnabled(radios);
    RBtnNo->setEnabled(radios);
    // This method can lock the three fields but does not unlock them; SetSpouseEnabled does that,
    // because it depends on the chosen radio button.
    if (!radios) DisableControls();
}

void TZXFJKCSpousePanel::Show(deductcore::IUlv_ZXFJKC_SBZB* record) {
    if (!record) return;
    const bool has = record->GetSFYPO() != 0;
    (has ? RBtnHas : RBtnNo)->setChecked(true);
    // Checking a button from code emits no clicked signal, so the enabling is done by hand here.
    // It has to come before the texts are set, because without a spouse it clears the fields.
    SetSpouseEnabled(has);
    if (!FCtrl.InputEnabled() || TaxpayerRows) DisableControls();
    edtPOXM->setText(QString::fromStdString(record->GetPOXM()));
    QString kind;
    try {
        kind = QString::fromStdString(
            Required(viewlib::GetZZLXCodeDict())->GetNameByCode(record->GetPOZZLX()));
    } catch (const std::exception& e) {
        FCtrl.LogError("SetDataToView", e);
    }
    // A kind found in the list is selected. One that is empty or unknown falls back to entry 0
    // when there is a spouse and to no selection (-1) when there is none.
    const int index = kind.isEmpty() ? -1 : cbxPOZZLX->findText(kind);
    cbxPOZZLX->setCurrentIndex(index >= 0 ? index : (has ? 0 : -1));
    edtPOZZHM->setText(QString::fromStdString(record->GetPOZZHM()));
    // Reset last, so that the freshly shown record starts as unchanged.
    FCtrl.MainModified = false;
}

// Compares each control with the record before writing, so MainModified is raised here by a real
// difference. The spouse flag is written without a comparison, as clicking a radio button has
// already raised it.
void TZXFJKCSpousePanel::Collect(deductcore::IUlv_ZXFJKC_SBZB* record) {
    if (!record) return;
    const bool has = RBtnHas->isChecked();
    record->SetSFYPO(has ? 1 : 0);
    // Without a spouse the three values are emptied whatever the controls hold.
    if (!has) {
        record->SetPOXM("");
        record->SetPOZZLX("");
        record->SetPOZZHM("");
        return;
    }
    const std::string name = edtPOXM->text().toStdString();
    if (name != record->GetPOXM()) {
        record->SetPOXM(name);
        FCtrl.MainModified = true;
    }
    // An empty text means nothing is selected: the dictionary is not asked and the record's code
    // stays as it is.
    const std::string kindText = cbxPOZZLX->currentText().toStdString();
    const std::string kind = kindText.empty()
                                 ? std::string()
                                 : Required(viewlib::GetZZLXCodeDict())->GetCodeByName(kindText);
    if (!kindText.empty() && kind != record->GetPOZZLX()) {
        record->SetPOZZLX(kind);
        FCtrl.MainModified = true;
    }
    const std::string number = edtPOZZHM->text().toStdString();
    if (number != record->GetPOZZHM()) {
        record->SetPOZZHM(number);
        FCtrl.MainModified = true;
    }
}

Tfrm_ZXFJKCSpouseGridEdit::Tfrm_ZXFJKCSpouseGridEdit(
    const TEditorTexts& texts, rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> manager,
    const std::string& incomeMonth, const TLayout& layout)
    : Tfrm_ZXFJKCEditBase(texts, std::move(manager), incomeMonth) {
    AddNotice(layout.Notice);
    AddPersonPanel(layout.PersonCaption);
    Spouse = new TZXFJKCSpousePanel(pnlBody, Body, Ctrl);
    // AddGridPanel supplies btnAdd and btnDelete, which are null until then, so the connects below
    // must come after it.
    VSTEdit = AddGridPanel(layout.GridCaption, layout.Columns, btnAdd, btnDelete, "VSTEdit");
    VSTEdit->Events.OnGetText = [this](framework::IBusinessObject*,
                                       framework::IBusinessObject* row, QString& text, int column,
                                       int) {
        // Finds the row's place by pointer for CellText, counting from 0; a row not in the list
        // gives the list's size.
        int index = 0;
        for (; index < static_cast<int>(VSTEdit->DataList.size()); ++index)
            if (VSTEdit->DataList[index].Get() == row) break;
        text = CellText(rtl::Query<deductcore::IUlv_ZXFJKC_SBMXB>(row).Get(), index, column);
    };
    VSTEdit->Events.OnCreateEditor = [this](framework::IBusinessObject* row, int column,
                                            QWidget* parent) {
        return VSTCreateEditor(row, column, parent);
    };
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    // The working record is fetched when the callback runs, not now, so the values go into
    // whichever record the controller holds at that time.
    Ctrl.OnCollectMainFields = [this] { Spouse->Collect(Ctrl.Working()); };
}

// TaxpayerRows must be known before any spouse control is enabled, and the kinds must be listed
// before a record's kind can be found among them.
void Tfrm_ZXFJKCSpouseGridEdit::DoInitForm() {
    Spouse->TaxpayerRows = TZXFJKCSpousePanel::HasTaxpayerCollectedDetail(Ctrl.Working());
    Spouse->InitKinds();
    Tfrm_ZXFJKCEditBase::DoInitForm();
}

void Tfrm_ZXFJKCSpouseGridEdit::UpdateButtons() {
    Tfrm_ZXFJKCEditBase::UpdateButtons();
    btnAdd->setEnabled(Ctrl.InputEnabled());
    btnDelete->setEnabled(Ctrl.InputEnabled());
    // Runs after the base so that the spouse controls follow the same mode as the buttons.
    Spouse->UpdateEnabled();
}

void Tfrm_ZXFJKCSpouseGridEdit::SetDataToView(bool withMain) {
    Tfrm_ZXFJKCEditBase::SetDataToView(withMain);
    // With withMain false just the grid is refreshed, so spouse values typed but not yet collected
    // are kept.
    if (withMain) Spouse->Show(Ctrl.Working());
    ShowRows(*VSTEdit, Rows());
}

// The vector is a fresh copy of references: changing it leaves the record's list alone, but the
// rows in it are the record's own.
std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>> Tfrm_ZXFJKCSpouseGridEdit::Rows() const {
    std::vector<rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>> rows;
    auto list = Ctrl.Working() ? Ctrl.Working()->GetSBMXBs() : nullptr;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) rows.push_back(list->GetSBMXB(i));
    return rows;
}

void Tfrm_ZXFJKCSpouseGridEdit::AddRow(rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB> row) {
    // A refused row leaves the grid untouched. An accepted one stands last, so with three rows
    // afterwards index 2 is selected.
    if (Ctrl.AddRow(std::move(row))) {
        const auto rows = Rows();
        ShowRows(*VSTEdit, rows);
        VSTEdit->SelectRows({static_cast<int>(rows.size()) - 1});
    }
}

void Tfrm_ZXFJKCSpouseGridEdit::btnDeleteClick() {
    // An open cell edit is ended first, since it may belong to the row about to go; if it cannot
    // be ended, nothing is deleted.
    if (!EndEdits()) return;
    if (Ctrl.DeleteRow(FocusedRow(*VSTEdit))) ShowRows(*VSTEdit, Rows());
}

}  // namespace deductview
