/*
 * Runs a modal dialog that gathers one bulk-edit instruction for a grid: which column, which
 * operator, what value and which range of rows. It only collects the choice; no grid cell is
 * written here, and the caller receives a TEditColResult to act on. Picking a column drives the
 * rest, since its property name and caption decide the operator, the kind of input and the
 * starting value. Whichever input is visible, EditValue holds the value, so the check on
 * confirmation and the final result both read from it. ShowEditCol ties the steps together and
 * fills the result after acceptance.
 */
#include "withholdview/reportfill/f_FrmEditCol.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/IPlatformManager.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/panel/VornPanel.h"
#include "withholdview/reportfill/f_ReportFillRules.h"
#include "viewlib/views/f_ReportFillWidgets.h"

namespace withholdview {

namespace {

QLabel* Text(QWidget* parent, const QString& text) {
    return reportfill::TextLabel(parent, nullptr, text);
}

// A configuration read that throws is logged and counts as false, so the dialog can still open and
// the column filter simply gets a negative answer.
bool SafeCanSyylbx() {
    try {
        return framework::GlobalVarsSysConfig()->GetCanSyylbxUse();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TFrm_EditCol.FormCreate]") + e.what());
    }
    return false;
}

}  // namespace

// The grid is kept by reference and read again when the result is built, so it must outlive the
// dialog.
TFrm_EditCol::TFrm_EditCol(viewlib::TVSTGridViewer& grid, bool isWage, QWidget* parent)
    : Tfrm_CustomedDlg(parent), FGrid(grid) {
    setObjectName("frm_EditCol");
    SetTitle(QStringLiteral("批量修改"));
    resize(473, 289 + 44 + 56);
    auto* form = new QGridLayout(pnlBody);
    form->setContentsMargins(30, 20, 30, 10);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(14);
    CBoxCol = new viewlib::TUlvComboBox(pnlBody);
    CBoxCol->setObjectName("CBoxCol");
    CBoxCol->setFixedHeight(30);
    form->addWidget(Text(pnlBody, QStringLiteral("需要修改的列：")), 0, 0);
    form->addWidget(CBoxCol, 0, 1, 1, 2);
    BtnOperater = new QToolButton(pnlBody);
    BtnOperater->setObjectName("BtnOperater");
    BtnOperater->setFixedSize(50, 30);
    pm1 = new QMenu(BtnOperater);
    const auto& captions = reportfill::OperatorCaptions();
    // Operators are numbered from 1 while the caption list starts at 0, hence op - 1: operator 1
    // shows captions[0]. The lambda copies op, so each menu entry keeps its own number after the
    // loop ends.
    for (int op = 1; op <= int(captions.size()); ++op) {
        QAction* a = pm1->addAction(captions[op - 1]);
        a->setObjectName(QStringLiteral("N%1").arg(op));
        connect(a, &QAction::triggered, this, [this, op] { N1Click(op); });
    }
    BtnOperater->setMenu(pm1);
    BtnOperater->setPopupMode(QToolButton::InstantPopup);
    BtnOperater->setText(captions[0]);
    EditValue = new viewlib::TUlvEdit(pnlBody);
    EditValue->setObjectName("EditValue");
    EditValue->setFixedHeight(30);
    // This limit holds until a column is chosen; CBoxColSelect then replaces it with the one for
    // that column.
    EditValue->SetMaxTextLength(12);
    EditValue->installEventFilter(this);
    cbxKCBZ = new viewlib::TUlvComboBox(pnlBody);
    cbxKCBZ->setObjectName("cbxKCBZ");
    cbxKCBZ->setFixedHeight(30);
    // The list and the edit box share one layout cell, and CBoxColSelect shows exactly one of
    // them.
    cbxKCBZ->hide();
    form->addWidget(Text(pnlBody, QStringLiteral("修改为：")), 1, 0);
    form->addWidget(BtnOperater, 1, 1);
    auto* value = new QHBoxLayout;
    value->addWidget(EditValue);
    value->addWidget(cbxKCBZ);
    form->addLayout(value, 1, 2);
    rbOnlySelect = new viewlib::TUlvRadioButton(pnlBody);
    rbOnlySelect->setObjectName("rbOnlySelect");
    rbOnlySelect->setText(QStringLiteral("只修改选中记录"));
    rbOnlyCurrPage = new viewlib::TUlvRadioButton(pnlBody);
    rbOnlyCurrPage->setObjectName("rbOnlyCurrPage");
    rbOnlyCurrPage->setText(QStringLiteral("只修改当前页记录"));
    rbOnlyCurrPage->setChecked(true);
    rbOnlyAllPage = new viewlib::TUlvRadioButton(pnlBody);
    rbOnlyAllPage->setObjectName("rbOnlyAllPage");
    rbOnlyAllPage->setText(QStringLiteral("修改全部记录"));
    auto* scope = new QVBoxLayout;
    scope->addWidget(rbOnlySelect);
    scope->addWidget(rbOnlyCurrPage);
    scope->addWidget(rbOnlyAllPage);
    form->addLayout(scope, 2, 1, 1, 2);
    form->setColumnStretch(2, 1);
    form->setRowStretch(3, 1);
    btnOk = reportfill::Button(pnl_Bottom, "btnOk", QStringLiteral("确定"));
    btnColse = reportfill::Button(pnl_Bottom, "btnColse", QStringLiteral("取消"));
    reportfill::BottomBar(pnl_Bottom, {}, {btnOk, btnColse});
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnColse, &QAbstractButton::clicked, this, [this] { btnColseClick(); });
    connect(CBoxCol, QOverload<int>::of(&QComboBox::activated), this, [this] { CBoxColSelect(); });
    connect(cbxKCBZ, QOverload<int>::of(&QComboBox::activated), this, [this] { cbxKCBZSelect(); });

    // The columns offered, in grid order.
    const bool canSyylbx = SafeCanSyylbx();
    // Captions and property names grow in step, so a combo index finds its property in the other
    // list. Entry 0 is the prompt with an empty property; any index above 0 is therefore a real
    // column.
    QStringList captionsList{QStringLiteral("－请选择－")}, props{QString()};
    for (int i = 0; i < FGrid.Columns.Count(); ++i) {
        viewlib::TVSTColumn* c = FGrid.Columns.GetColumn(i);
        reportfill::TEditColCandidate candidate{c->Visible,  c->Caption,  c->Fixed,
                                                c->ReadOnly, c->PropName, c->DataType};
        if (!reportfill::ColumnOffered(candidate, isWage, canSyylbx)) continue;
        captionsList << c->Caption;
        props << c->PropName;
    }
    CBoxCol->addItems(captionsList);
    CBoxCol->SetRelateItems(props);
    CBoxCol->setCurrentIndex(0);
    if (viewlib::TVSTColumn* focused = FGrid.GetFocusedColumn()) {
        // findText gives -1 when the focused column was not offered, and the prompt is then kept.
        // CBoxColSelect is called by hand because activated fires on user choice, not on
        // setCurrentIndex.
        const int at = CBoxCol->findText(focused->Caption);
        CBoxCol->setCurrentIndex(at > 0 ? at : 0);
        if (at > 0) CBoxColSelect();
    }
    // With more than one entry in the main list, the preset range moves from the current page to
    // the selected records.
    if (FGrid.GetMainList().size() > 1) rbOnlySelect->setChecked(true);
    // Both values have fallbacks in case a lookup throws. They are assigned one after the other,
    // so a failure while reading the region still keeps the amount already fetched.
    QString basic = QStringLiteral("5000.00");
    std::string region;
    try {
        basic = QString::fromStdString(
            framework::GetCodeDictService()->GetZHCSCodeDict()->GetYZSFYKCS().ToString());
        if (auto platform = framework::GlobalVarsPlatformManager())
            region = platform->GetCurrentXZQHDM();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TFrm_EditCol.FormCreate]") + e.what());
    }
    cbxKCBZ->addItems(reportfill::KCBZItems(basic, region));
    cbxKCBZ->setCurrentIndex(0);
}

// Expects op from 1 to the number of captions, because it indexes the list without a check. The
// button text and FOperator change together, so what is shown is what gets returned.
void TFrm_EditCol::N1Click(int op) {
    FOperator = op;
    BtnOperater->setText(reportfill::OperatorCaptions()[op - 1]);
}

// Adapts the inputs to the chosen column. The property comes from the list parallel to the
// captions, or is empty if the index falls outside it.
void TFrm_EditCol::CBoxColSelect() {
    const int index = CBoxCol->currentIndex();
    const QString prop = index >= 0 && index < CBoxCol->RelateItems().size()
                             ? CBoxCol->RelateItems()[index]
                             : QString();
    const reportfill::TValueInput in = reportfill::InputOf(prop, CBoxCol->currentText());
    // Going back to operator 1 first matters when the new column fixes the operator: the button is
    // then disabled, and a choice left from the previous column could not be changed.
    N1Click(1);
    BtnOperater->setEnabled(!in.OperatorFixed);
    BtnOperater->setPopupMode(in.OperatorFixed ? QToolButton::DelayedPopup
                                               : QToolButton::InstantPopup);
    EditValue->setVisible(!in.UseKCBZList);
    cbxKCBZ->setVisible(in.UseKCBZList);
    if (in.UseKCBZList) {
        cbxKCBZSelect();
        return;
    }
    EditValue->SetInputStyle(in.FreeText ? viewlib::TInputStyle::ISText
                                         : viewlib::TInputStyle::ISNumber);
    EditValue->SetDecimalLength(in.Decimals);
    EditValue->SetMaxTextLength(in.MaxLength);
    EditValue->setText(in.Value);
}

// Copies the list choice into EditValue even while that box is hidden, because btnOkClick and
// Result read only EditValue.
void TFrm_EditCol::cbxKCBZSelect() { EditValue->setText(cbxKCBZ->currentText().trimmed()); }

bool TFrm_EditCol::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditValue && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // No pasting: the value is typed.
        if (key->matches(QKeySequence::Paste)) return true;
        const QString text = key->text();
        const bool dates = CBoxCol->currentText().contains(QStringLiteral("日期"));
        // Returning true swallows the key. Only single printable characters are tested, against
        // the current text and cursor position, so Backspace and arrow keys pass through. Columns
        // whose caption contains 日期 skip this test.
        if (!dates && text.size() == 1 && text[0].isPrint() &&
            !reportfill::ValueKeyAccepted(EditValue->text(), EditValue->cursorPosition(), text[0]))
            return true;
    }
    return Tfrm_CustomedDlg::eventFilter(watched, event);
}

// Index 0 is the prompt, so it is reported to the check as no column chosen. An error message
// leaves the dialog open for correction; only an empty one closes it as accepted.
void TFrm_EditCol::btnOkClick() {
    const QString error = reportfill::CheckEditCol(
        CBoxCol->currentIndex() > 0, CBoxCol->currentText(), EditValue->text(), FOperator);
    if (!error.isEmpty()) {
        framework::GlobalVarsUIService()->ShowMessage(error.toStdString(), "", svclib::mkInfo);
        return;
    }
    accept();
}

void TFrm_EditCol::btnColseClick() { reject(); }

TEditColResult TFrm_EditCol::Result() const {
    TEditColResult r;
    r.Column = CBoxCol->currentText();
    // ColumnIndex counts every grid column, not just those offered. If the first two columns are
    // filtered out, the third is combo entry 1 but gets ColumnIndex 2.
    for (int i = 0; i < FGrid.Columns.Count(); ++i)
        if (FGrid.Columns.GetColumn(i)->Caption == r.Column) r.ColumnIndex = i;
    r.Value = EditValue->text();
    r.Operator = static_cast<uint8_t>(FOperator);
    // Scope is 0 for selected records, 1 for the current page and 2 for all records.
    r.Scope = rbOnlySelect->isChecked() ? 0 : rbOnlyCurrPage->isChecked() ? 1 : 2;
    return r;
}

// Returns false on cancel and leaves result untouched, so callers should use it only after true.
bool ShowEditCol(viewlib::TVSTGridViewer& grid, const QString& caption, TEditColResult& result,
                 bool isWage) {
    TFrm_EditCol dialog(grid, isWage);
    dialog.setWindowTitle(caption);
    if (dialog.ShowModal() != QDialog::Accepted) return false;
    result = dialog.Result();
    return true;
}

}  // namespace withholdview
