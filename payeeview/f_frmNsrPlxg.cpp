/*
 * Sets one property to one value for a selection of persons. BatchModifyNSR runs the dialog and
 * hands the resulting property name and value to the manager's PLXGSX. In the dialog, InitViewData
 * fills the property list, cbxEditPropChange and cbxPropChange show the inputs that suit the
 * choice, and the OK button runs CheckData and then SaveData, which leaves the input as text in
 * FPropName, FValue and FFormat for Execute to copy out. CheckData does more than check: for NSRZT
 * it also writes the date of leaving onto the persons.
 */
#include "payeeview/f_frmNsrPlxg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "payeeview/f_PayeeViewPublic.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"

namespace payeeview {

namespace {

constexpr const char* LineBreak = "\r\n";

void LogBatchEditError(std::string_view name, const std::exception& e) {
    framework::DebugLogError("[TfrmNsrPlxg." + std::string(name) + "]" + e.what());
}

// "纳税人姓名[%s]证照号码[%s], " and the rule broken.
std::string PersonLine(payeecore::INsrItem& p, const char* rule) {
    return "纳税人姓名[" + p.GetXM() + "]证照号码[" + p.GetZZHM() + "], " + rule + LineBreak;
}

}  // namespace

// Works on the text and not on a number, so leading zeros count as digits: "0001" passes, while an
// empty text, "12a" or eleven digits fail.
bool IsStaffNumberSequence(std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Compares whole days, with `date` standing in for the stored value of the property being edited.
// A person whose other date is unset is passed over, because ToQDate gives a null date for it. An
// empty result means that no conflict was found.
std::string DateOrderLines(payeecore::INsrItems& persons, std::string_view prop,
                           rtl::TDateTime date) {
    const QDate chosen = ToQDate(date);
    std::string lines;
    for (int32_t i = 0; i < persons.GetCount(); ++i) {
        auto p = persons.GetNsrItem(i);
        const QDate employed = ToQDate(p->GetRZSGRQ());
        const QDate left = ToQDate(p->GetLZRQ());
        if (prop == "LZRQ") {
            if (employed.isValid() && chosen < employed)
                lines += PersonLine(*p, "[离职日期]必须晚于[任职受雇日期]！");
        } else if (prop == "RZSGRQ") {
            // The new date of employment must lie before the stored date of leaving: with a
            // leaving date of 2024-05-02, 2024-05-01 passes and 2024-05-02 adds a line.
            if (left.isValid() && !(chosen < left))
                lines += PersonLine(*p, "[离职日期]必须大于[任职受雇日期]！");
        } else if (employed.isValid() && !(employed < chosen)) {
            lines += PersonLine(*p, "[离职日期]必须大于[任职受雇日期]！");
        }
    }
    return lines;
}

std::string BatchEditFormat(std::string_view prop) { return prop == "NSRZT" ? "%s" : "%q"; }

// A stored value other than "-1" silences the tip; "-1" is also the default for a key that was
// never written. Ticking the box stores "0", so later calls with the same key return at once.
// Without a user configuration nothing is shown.
void ShowNoTipMessage(std::string_view key, std::string_view text) {
    auto config = framework::GlobalVarsUserConfig();
    if (!config || config->ReadValue("NoTip", key, "-1") != "-1") return;
    bool checked = false;
    framework::GlobalVarsUIService()->ConfirmWithCheck(text, "下次不再提示。", checked);
    if (checked) config->WriteValue("NoTip", key, "0");
}

TfrmNsrPlxg::TfrmNsrPlxg(QWidget* parent) : Tfrm_CustomedDlg(parent) {
    setObjectName("frmNsrPlxg");
    SetTitle(QStringLiteral("人员批量修改"));
    resize(560, 330);
    lblSelectNsr = Named<QLabel>(pnlBody, "lblSelectNsr");
    lblEditProp = Named<QLabel>(pnlBody, "lblEditProp");
    lblEditProp->setText(QStringLiteral("待修改属性"));
    cbxEditProp = Named<viewlib::TUlvComboBox>(pnlBody, "cbxEditProp");
    cbxEditProp->setFixedWidth(240);
    lblProp = Named<QLabel>(pnlBody, "lblProp");
    cbxProp = Named<viewlib::TUlvComboBox>(pnlBody, "cbxProp");
    // One-line boxes: a paste of several lines is refused, not made part of a staff number.
    auto* prefix = Named<viewlib::TUlvEdit>(pnlBody, "edtProp");
    edtProp = prefix;
    lblProp2 = Named<QLabel>(pnlBody, "lblProp2");
    lblProp2->setText(QStringLiteral("顺序号"));
    auto* sequence = Named<viewlib::TUlvEdit>(pnlBody, "edtProp2");
    // The same limit of 10 that IsStaffNumberSequence tests; change the two together.
    sequence->SetMaxTextLength(10);
    edtProp2 = sequence;
    // Enter keeps reaching the dialog's default button.
    for (viewlib::TUlvEdit* box : {prefix, sequence}) box->TabOnEnter = false;
    dtpEdtProp = Named<viewlib::TktXPTolvikDateEdit>(pnlBody, "dtpEdtProp");
    dtpEdtProp->setFixedWidth(160);
    chkClearLZRQ = Named<QCheckBox>(pnlBody, "chkClearLZRQ");
    chkClearLZRQ->setText(QStringLiteral("同时清空离职日期"));
    lblLZRQ = Named<QLabel>(pnlBody, "lblLZRQ");
    lblLZRQ->setText(QStringLiteral("离职日期"));
    dtpEdtLZRQ = Named<viewlib::TktXPTolvikDateEdit>(pnlBody, "dtpEdtLZRQ");
    dtpEdtLZRQ->setFixedWidth(160);
    imgNote = Named<QLabel>(pnlBody, "imgNote");
    imgNote->setText(QStringLiteral("ⓘ"));
    imgNote->setStyleSheet("color: #2F7BEA;");
    lblNote = Named<QLabel>(pnlBody, "lblNote");
    lblNote->setWordWrap(true);
    lblNote->setStyleSheet("color: #666666;");

    // The inputs as tall as the editor's, so that the date boxes draw whole.
    for (QWidget* w : {static_cast<QWidget*>(cbxEditProp), static_cast<QWidget*>(cbxProp),
                       static_cast<QWidget*>(edtProp), static_cast<QWidget*>(edtProp2),
                       static_cast<QWidget*>(dtpEdtProp), static_cast<QWidget*>(dtpEdtLZRQ)})
        w->setFixedHeight(30);

    auto* grid = new QGridLayout(pnlBody);
    grid->setContentsMargins(40, 20, 40, 10);
    grid->setHorizontalSpacing(10);
    grid->addWidget(lblSelectNsr, 0, 0, 1, 4);
    grid->addWidget(lblEditProp, 1, 0);
    grid->addWidget(cbxEditProp, 1, 1, 1, 3, Qt::AlignLeft);
    grid->addWidget(lblProp, 2, 0);
    // The value inputs share one place; only one of them is shown at a time.
    grid->addWidget(cbxProp, 2, 1, Qt::AlignLeft);
    grid->addWidget(edtProp, 2, 1, Qt::AlignLeft);
    grid->addWidget(dtpEdtProp, 2, 1, Qt::AlignLeft);
    grid->addWidget(lblProp2, 2, 2);
    grid->addWidget(edtProp2, 2, 3, Qt::AlignLeft);
    // The check box and the date of leaving share row 3, which works because cbxPropChange shows
    // one and hides the other.
    grid->addWidget(chkClearLZRQ, 3, 1, 1, 3);
    grid->addWidget(lblLZRQ, 3, 0);
    grid->addWidget(dtpEdtLZRQ, 3, 1, Qt::AlignLeft);
    auto* note = new QHBoxLayout;
    note->addWidget(imgNote, 0, Qt::AlignTop);
    note->addWidget(lblNote, 1);
    grid->addLayout(note, 4, 0, 1, 4);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(3, 1);

    std::tie(btnOK, btnCancel) = AddBottomButtons(this, QStringLiteral("修改"));

    // The value inputs start hidden and appear once a property is chosen. CheckData later reads
    // isHidden() to learn which of them count, so visibility here is part of the dialog's state
    // and not just its look.
    for (QWidget* w : {static_cast<QWidget*>(lblProp), static_cast<QWidget*>(cbxProp),
                       static_cast<QWidget*>(edtProp), static_cast<QWidget*>(lblProp2),
                       static_cast<QWidget*>(edtProp2), static_cast<QWidget*>(dtpEdtProp),
                       static_cast<QWidget*>(chkClearLZRQ), static_cast<QWidget*>(lblLZRQ),
                       static_cast<QWidget*>(dtpEdtLZRQ), static_cast<QWidget*>(imgNote),
                       static_cast<QWidget*>(lblNote)})
        w->setVisible(false);

    // Qt emits activated only for a choice made by the user, so clearing and refilling the lists
    // in InitViewData and SetPropValueByName does not run these handlers.
    connect(cbxEditProp, qOverload<int>(&QComboBox::activated), this,
            [this](int) { cbxEditPropChange(); });
    connect(cbxProp, qOverload<int>(&QComboBox::activated), this,
            [this](int) { cbxPropChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmNsrPlxg::~TfrmNsrPlxg() = default;

// An exception caught here is logged and treated like a cancel. FManager and FPersons must be set
// before InitViewData, which reads both.
bool TfrmNsrPlxg::Execute(payeecore::ITaxNsrManager* manager, payeecore::INsrItems* persons,
                          std::string& propName, std::string& value, std::string& format) {
    bool ok = false;
    try {
        FManager = manager;
        FPersons = persons;
        InitViewData();
        ok = ShowModal() == QDialog::Accepted;
    } catch (const std::exception& e) {
        LogBatchEditError("Execute", e);
        ok = false;
    }
    // Drops what an earlier successful run may have left in the fields, so that a cancelled run
    // cannot hand out old values.
    if (!ok) FPropName.clear(), FValue.clear(), FFormat.clear();
    propName = FPropName;
    value = FValue;
    format = FFormat;
    return ok;
}

// Keeps FItems and the rows of cbxEditProp in step: row n of the list belongs to FItems[n], and
// GetPropName relies on that. Both are emptied and filled together.
void TfrmNsrPlxg::InitViewData() {
    try {
        for (auto* d : {dtpEdtProp, dtpEdtLZRQ}) {
            d->SetDate({});
            d->setVisible(false);
        }
        const int32_t count = FPersons ? FPersons->GetCount() : 0;
        lblSelectNsr->setText(QStringLiteral("已选择人数      %1人").arg(count));
        FItems.clear();
        cbxEditProp->clear();
        auto columns = FManager ? FManager->GetColumnInfos() : nullptr;
        // The outer loop runs over BatchEditProps, so the list follows that order and not the
        // order of the manager's columns. A property without a matching column is left out, and
        // the break takes just the first match.
        for (const char* prop : BatchEditProps) {
            for (int32_t i = 0; columns && i < columns->GetCount(); ++i) {
                auto column = columns->GetItem(i);
                if (column->GetPropName() != prop) continue;
                FItems.push_back({0, column});
                cbxEditProp->addItem(Q(column->GetCaption()));
                break;
            }
        }
        // Starts with nothing selected, so GetPropName answers false and CheckData asks for a
        // property until the user picks one.
        cbxEditProp->setCurrentIndex(-1);
    } catch (const std::exception& e) {
        LogBatchEditError("InitViewData", e);
    }
}

// Leaves both outputs untouched when it answers false, which happens while no row is selected.
bool TfrmNsrPlxg::GetPropName(std::string& propName, std::string& caption) const {
    try {
        const int index = cbxEditProp->currentIndex();
        if (index < 0 || index >= int(FItems.size())) return false;
        propName = FItems[size_t(index)].Column->GetPropName();
        caption = FItems[size_t(index)].Column->GetCaption();
        return true;
    } catch (const std::exception& e) {
        LogBatchEditError("GetPropName", e);
        return false;
    }
}

// Fills the value list with the names from the dictionary that belongs to the property; a missing
// dictionary gives an empty list. The names are turned back into codes in SaveData.
void TfrmNsrPlxg::SetPropValueByName(const std::string& propName) {
    try {
        auto dicts = CodeDicts();
        QStringList names;
        if (propName == "NSRZT") names = NamesOf(dicts->GetNSRZTCodeDict());
        else if (propName == "SFGD") names = NamesOf(dicts->GetSIFUCodeDict());
        else if (propName == "XL") names = NamesOf(dicts->GetXELICodeDict());
        else if (propName == "KHYH") names = NamesOf(dicts->GetBanksCodeDict());
        cbxProp->clear();
        cbxProp->addItems(names);
        // No value is preselected, so that CheckData can tell by the index of -1 that the user has
        // not chosen one.
        cbxProp->setCurrentIndex(-1);
    } catch (const std::exception& e) {
        LogBatchEditError("SetPropValueByName", e);
    }
}

// Hides the value inputs first and then shows those of the new property, so nothing stays behind
// from the previous choice. GH gets prefix, sequence number and note; the two dates get the date
// box; the others get the value list.
void TfrmNsrPlxg::cbxEditPropChange() {
    try {
        for (QWidget* w : {static_cast<QWidget*>(cbxProp), static_cast<QWidget*>(edtProp),
                           static_cast<QWidget*>(edtProp2), static_cast<QWidget*>(lblProp2),
                           static_cast<QWidget*>(lblNote), static_cast<QWidget*>(imgNote),
                           static_cast<QWidget*>(dtpEdtProp), static_cast<QWidget*>(chkClearLZRQ),
                           static_cast<QWidget*>(lblLZRQ), static_cast<QWidget*>(dtpEdtLZRQ)})
            w->setVisible(false);
        lblProp->setVisible(true);
        // Puts back the narrow widths, as a previously chosen dictionary property may have
        // stretched the value list to the width of cbxEditProp.
        cbxProp->setFixedWidth(105);
        edtProp->setFixedWidth(104);
        edtProp2->setFixedWidth(104);
        std::string prop, caption;
        if (!GetPropName(prop, caption)) return;
        if (prop == "GH") {
            lblProp->setText(QStringLiteral("前缀"));
            for (QWidget* w : {static_cast<QWidget*>(lblProp2), static_cast<QWidget*>(edtProp),
                               static_cast<QWidget*>(edtProp2), static_cast<QWidget*>(lblNote),
                               static_cast<QWidget*>(imgNote)})
                w->setVisible(true);
            lblNote->setText(QStringLiteral(
                "如上分别输入RD，0001，则从RD0001开始给所选人员自动生成工号！"));
            return;
        }
        lblProp->setText(Q(caption));
        if (prop == "RZSGRQ" || prop == "LZRQ") {
            dtpEdtProp->setVisible(true);
            return;
        }
        cbxProp->setFixedWidth(cbxEditProp->width());
        cbxProp->setVisible(true);
        SetPropValueByName(prop);
    } catch (const std::exception& e) {
        LogBatchEditError("cbxEditPropChange", e);
    }
}

// Only NSRZT needs a second step. Choosing the state with code "0" offers to clear the date of
// leaving, while another state asks for that date instead.
void TfrmNsrPlxg::cbxPropChange() {
    std::string prop, caption;
    if (!GetPropName(prop, caption) || prop != "NSRZT") return;
    // The name is looked up from the code, so the comparison follows the wording of the
    // dictionary.
    const std::string normal = NameOfCode(CodeDicts()->GetNSRZTCodeDict(), "0");
    const bool isNormal = S(cbxProp->currentText()) == normal;
    chkClearLZRQ->setVisible(isNormal);
    lblLZRQ->setVisible(!isNormal);
    dtpEdtLZRQ->setVisible(!isNormal);
    // Stops at the first person with state 0. Since FHasNormal stays set, later changes of the
    // value skip the search.
    for (int32_t i = 0; FPersons && i < FPersons->GetCount() && !FHasNormal; ++i)
        FHasNormal = FPersons->GetNsrItem(i)->GetNSRZT() == 0;
    // The tip goes by position: it appears for the second row of the value list, and only if a
    // selected person has state 0. Reordering the dictionary's names would move it to another
    // state.
    if (FHasNormal && cbxProp->currentIndex() == 1) ShowNoTipMessage("RYZTTip", RYZTTipText);
}

void TfrmNsrPlxg::btnOKClick() {
    // The order matters: SaveData converts the input without validating it again. If either step
    // answers false, the dialog stays open.
    if (CheckData() && SaveData()) accept();
}

void TfrmNsrPlxg::Fail(std::string_view text, QWidget* focus) {
    ShowMessage(text);
    if (focus) focus->setFocus();
}

// Each property has its own branch, and a refusal names the problem and puts the focus on the
// input concerned. An exception is logged and counts as a refusal.
bool TfrmNsrPlxg::CheckData() {
    try {
        std::string prop, caption;
        if (!GetPropName(prop, caption)) {
            Fail("请选择待修改属性！", cbxEditProp);
            return false;
        }
        if (prop == "GH") {
            const std::string prefix = rtl::Trim(S(edtProp->text()));
            const std::string number = rtl::Trim(S(edtProp2->text()));
            // Leaving both boxes blank means clearing the staff numbers, which needs a yes from
            // the user. Otherwise the sequence number is required and the prefix is optional: "RD"
            // alone is refused, "0001" alone passes.
            if (prefix.empty() && number.empty())
                return framework::GlobalVarsUIService()->Confirm("是否清空所有工号？", "") ==
                       svclib::mrYes;
            if (!IsStaffNumberSequence(number)) {
                Fail("请输入正确的工号顺序号！", edtProp2);
                return false;
            }
            return true;
        }
        if (prop == "RZSGRQ" || prop == "LZRQ") {
            if (!dtpEdtProp->Date().isValid()) {
                Fail("请填写纳税人正确的" + caption + "！", dtpEdtProp);
                return false;
            }
            const std::string lines =
                DateOrderLines(*FPersons, prop, FromQDate(dtpEdtProp->Date()));
            if (!lines.empty()) {
                Fail(lines, dtpEdtProp);
                return false;
            }
            return true;
        }
        if (prop == "NSRZT") {
            // Uses isHidden(), which tells whether this widget itself was hidden; a tick left in a
            // box that is no longer offered has no effect. MinDateTime stands for "no date", as
            // ToQDate shows it as null.
            if (!chkClearLZRQ->isHidden() && chkClearLZRQ->isChecked())
                for (int32_t i = 0; i < FPersons->GetCount(); ++i)
                    FPersons->GetNsrItem(i)->SetLZRQ(rtl::MinDateTime);
            if (dtpEdtLZRQ->isHidden()) return true;
            if (!dtpEdtLZRQ->Date().isValid()) {
                Fail("请选择离职日期。", dtpEdtLZRQ);
                return false;
            }
            const rtl::TDateTime left = FromQDate(dtpEdtLZRQ->Date());
            // Every person is checked before the first one is written, so a date refused for one
            // of them leaves them all as they were.
            const std::string lines = DateOrderLines(*FPersons, "NSRZT", left);
            if (!lines.empty()) {
                Fail(lines, dtpEdtLZRQ);
                return false;
            }
            // FValue carries only the state for NSRZT, so the date of leaving is set on the
            // persons themselves.
            for (int32_t i = 0; i < FPersons->GetCount(); ++i)
                FPersons->GetNsrItem(i)->SetLZRQ(left);
            return true;
        }
        if (!cbxProp->isHidden() && cbxProp->currentIndex() < 0) {
            Fail("请选择" + caption + "的属性值！", cbxProp);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        LogBatchEditError("CheckData", e);
        return false;
    }
}

// Turns the visible input into the text that PLXGSX receives: names from the value list become
// codes, and staff numbers are joined, "RD" and "0001" giving "RD0001". Two blank boxes give an
// empty value, which CheckData has had confirmed.
bool TfrmNsrPlxg::SaveData() {
    try {
        std::string prop, caption;
        if (!GetPropName(prop, caption)) return false;
        auto dicts = CodeDicts();
        const std::string chosen = S(cbxProp->currentText());
        std::string value;
        if (prop == "GH")
            value = rtl::Trim(S(edtProp->text())) + rtl::Trim(S(edtProp2->text()));
        else if (prop == "NSRZT")
            value = rtl::IntToStr(rtl::StrToIntDef(CodeOfName(dicts->GetNSRZTCodeDict(), chosen), 0));
        else if (prop == "RZSGRQ" || prop == "LZRQ")
            value = rtl::FormatDateTime("yyyy-MM-dd hh:mm:ss", FromQDate(dtpEdtProp->Date()));
        else if (prop == "SFGD")
            value = dicts->GetSIFUCodeDict()->GetYesNoValue(chosen) == 1 ? "1" : "0";
        else if (prop == "XL")
            value = CodeOfName(dicts->GetXELICodeDict(), chosen);
        else if (prop == "KHYH")
            value = CodeOfName(dicts->GetBanksCodeDict(), chosen);
        // The three results are set together after the lookups, so an exception on the way leaves
        // none of them half updated.
        FPropName = prop;
        FValue = value;
        FFormat = BatchEditFormat(prop);
        return true;
    } catch (const std::exception& e) {
        LogBatchEditError("SaveData", e);
        return false;
    }
}

// Two lists are built from the selection: the dialog works on everyone selected, the change itself
// on those whose SBZT is not 1. With 120 selected and 25 of them at 1, the dialog shows 120
// persons, while PLXGSX gets 95 and the success message names 95.
bool BatchModifyNSR(const std::vector<payeecore::INsrItem*>& selected) {
    if (selected.empty()) {
        ShowMessage("没有选择修改的数据！");
        return false;
    }
    auto manager = GetTaxNsrManager();
    if (!manager) return false;
    auto chosen = manager->NewNsrItems();
    for (auto* p : selected) chosen->AddNsr(p);
    std::string prop, value, format;
    {
        // The inner scope destroys the dialog before the change begins.
        TfrmNsrPlxg dialog(QApplication::activeWindow());
        if (!dialog.Execute(manager.Get(), chosen.Get(), prop, value, format)) return false;
    }
    auto list = manager->NewNsrItems();
    for (auto* p : selected)
        if (p->GetSBZT() != 1) list->AddNsr(p);
    rtl::Ref<svclib::IProgressView> view;
    // The progress view is for more than 100 persons: 100 run without it, 101 with it. Otherwise
    // `view` stays empty, and PLXGSX is given a null pointer.
    if (list->GetCount() > 100) {
        view = framework::GlobalVarsUIService()->GetProgressView();
        view->Start("正在处理", list->GetCount(), "进度");
        view->Show();
    }
    // A result of 0 means success; it decides both the message and the return value.
    const int32_t result = manager->PLXGSX(list.Get(), prop, value, 0, view.Get());
    if (view) view->Hide();
    if (result != 0) ShowMessage("批量修改数据失败！");
    else ShowMessage("成功修改" + rtl::IntToStr(list->GetCount()) + "条人员信息！");
    return result == 0;
}

}  // namespace payeeview
