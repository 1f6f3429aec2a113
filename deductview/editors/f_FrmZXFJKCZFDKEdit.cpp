/*
 * Edits the one house of a housing-loan record together with its two loans, provident fund and
 * commercial. Controls carry a tag naming a record field; when one loses the focus, eventFilter
 * passes it to OnControlExit, which writes the value into the controller's working record,
 * verifies that property and shows the refusal as the control's hint. The windowless
 * TZFDKFormRules compare and store the values and derive each loan's kind and validity dates. The
 * other way, SetDataToView starts a short timer whose handler fills the controls and then binds
 * the events. The check before a save sends the enabled tagged controls through the same exit
 * path, so both give the same messages.
 */
#include "deductview/editors/f_FrmZXFJKCZFDKEdit.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "codedict/api/f_CodeDictIntf.h"
#include "deductcore/api/f_Ulv_ZXFJKC_Standards.h"
#include "deductview/editors/f_ZXFJKCAddress.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/DateTime.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IUIService.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/VertList.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/views/f_VertListPreload.h"

namespace deductview {

using deductcore::IUlv_ZXFJKC_DKFSItem;
using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_ZFDKZCMXB;

namespace {

const TEditorTexts ZFDKTexts{" 住房贷款支出信息", "住房贷款专项附加扣除保存失败",
                             "Tfrm_ZXFJKCZFDKEdit", false};

// Uses the controller's own test, so that the rules here and the controller agree on which dates
// count as unset.
bool DateSet(rtl::TDateTime date) { return TZXFJKCEditController::DateSet(date); }

// An unset date becomes a null QDate, so the edits are not handed the placeholder value as a real
// day.
QDate ToQDate(rtl::TDateTime date) {
    if (!DateSet(date)) return {};
    return QDate(rtl::YearOf(date), rtl::MonthOf(date), rtl::DayOf(date));
}

// Empty text and text that does not parse both give the unset date, so such a value clears a
// stored date instead of leaving the old one. The time part is dropped.
rtl::TDateTime DateOfText(const QString& text) {
    if (text.isEmpty()) return rtl::MinDateTime;
    const auto date = rtl::TryParseDateTime(text.toStdString());
    return date ? rtl::DateOf(*date) : rtl::MinDateTime;
}

// Two unset dates are the same whatever values they hold. Otherwise the day alone decides, so a
// stored time of day does not make an untouched field look edited.
bool SameDay(rtl::TDateTime a, rtl::TDateTime b) {
    if (!DateSet(a) && !DateSet(b)) return true;
    return rtl::DateOf(a) == rtl::DateOf(b);
}

// The record field a control stands for. A control of another class, such as a radio button or a
// label, gives an empty tag and is therefore left out of TaggedControls and of the exit handling.
QString Tag(QWidget* control) {
    if (auto* e = dynamic_cast<viewlib::TUlvEdit*>(control)) return e->ExtraTag();
    if (auto* c = dynamic_cast<viewlib::TUlvComboBox*>(control)) return c->ExtraTag();
    if (auto* d = dynamic_cast<viewlib::TktXPTolvikDateEdit*>(control)) return d->ExtraTag;
    if (auto* v = dynamic_cast<viewlib::TVertListControl*>(control)) return v->ExtraTag;
    return {};
}

// Shows a verification message on a control. An empty hint means the field passed: DoCheckViewData
// reads the hints back through HintOf to decide whether the check succeeds.
void SetHint(QWidget* control, const QString& hint) {
    if (auto* e = dynamic_cast<viewlib::TUlvEdit*>(control)) e->SetCustomedHintText(hint);
    else if (auto* c = dynamic_cast<viewlib::TUlvComboBox*>(control)) c->SetCustomedHintText(hint);
    else if (auto* d = dynamic_cast<viewlib::TktXPTolvikDateEdit*>(control)) d->SetHintText(hint);
    else if (auto* v = dynamic_cast<viewlib::TVertListControl*>(control)) v->SetCustomedHintText(hint);
}

// With `shown` false the label stays in place without its star, still 8 pixels wide, so rows with
// and without a mark line up.
QLabel* RequiredMark(QWidget* parent, bool shown = true) {
    auto* mark = new QLabel(shown ? QStringLiteral("*") : QString(), parent);
    mark->setStyleSheet(QStringLiteral("color: #FF0000;"));
    mark->setFixedWidth(8);
    return mark;
}

QLabel* Section(QWidget* parent, const char* caption) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: #333333;"));
    return label;
}

// The loan item a tag names ("GJJ_..." provident fund, "SYD_..." commercial) and its field.
rtl::Ref<IUlv_ZXFJKC_DKFSItem> LoanOf(IUlv_ZXFJKC_ZFDKZCMXB& house, const std::string& tag,
                                      std::string& field) {
    // A find that may start at position 0 alone is a prefix test. Both prefixes have four
    // characters, so "GJJ_DKQX" gives the provident-fund item and the field "DKQX".
    if (tag.rfind("GJJ_", 0) == 0) {
        field = tag.substr(4);
        return house.GetGJJDKItem();
    }
    if (tag.rfind("SYD_", 0) == 0) {
        field = tag.substr(4);
        return house.GetSYDKItem();
    }
    // A tag with neither prefix gives no loan and leaves `field` as it was; Write then refuses the
    // tag.
    return {};
}

}  // namespace

// --- the rules

int32_t TZFDKFormRules::TermOf(const QString& text) {
    // Empty text, text that is no whole number and a number too large for an int all count as 0,
    // which DeriveLoan reads as "no term". " 360 " gives 360.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Stores one control's value under its tag and returns true when the stored value really changed.
// GetDataFromView relies on that answer to mark the record modified and to derive the loans again,
// so a tag not handled here must return false.
bool TZFDKFormRules::Write(IUlv_ZXFJKC_ZFDKZCMXB& house, const std::string& tag,
                           const QString& value) {
    // Blanks at the ends are cut before the comparison, so typing one after an unchanged value is
    // no edit.
    const std::string text = value.trimmed().toStdString();
    if (tag == "FWZLDZ_XXDZ" || tag == "FWZSBH" || tag == "FWZSLX") {
        if (house.GetPropTextByName(tag) == text) return false;
        house.SetPropTextByName(tag, text);
        return true;
    }
    std::string field;
    rtl::Ref<IUlv_ZXFJKC_DKFSItem> loan = LoanOf(house, tag, field);
    if (!loan) return false;
    if (field == "DKHTBH" || field == "JRJGMC") {
        if (loan->GetPropTextByName(field) == text) return false;
        loan->SetPropTextByName(field, text);
        return true;
    }
    if (field == "DKQX") {
        const int32_t term = TermOf(value);
        if (loan->GetDKQX() == term) return false;
        loan->SetDKQX(term);
        return true;
    }
    // The start and end dates of the validity are accepted too, but GetDataFromView calls
    // DeriveLoan after a successful write, and that sets both again from the first payment and the
    // term.
    if (field == "SCHKRQ" || field == "KCYXQQ" || field == "KCYXQZ") {
        const rtl::TDateTime date = DateOfText(value);
        const rtl::TDateTime current = field == "SCHKRQ"   ? loan->GetSCHKRQ()
                                       : field == "KCYXQQ" ? loan->GetKCYXQQ()
                                                           : loan->GetKCYXQZ();
        if (SameDay(current, date)) return false;
        if (field == "SCHKRQ") loan->SetSCHKRQ(date);
        else if (field == "KCYXQQ") loan->SetKCYXQQ(date);
        else loan->SetKCYXQZ(date);
        return true;
    }
    return false;
}

// Recomputes what follows from the entered loan fields: the kind code and the validity dates. It
// reads nothing it has itself set, so running it again on the same input gives the same result.
void TZFDKFormRules::DeriveLoan(IUlv_ZXFJKC_DKFSItem& loan, const std::string& kindCode) {
    // A contract number, a first payment date or a term above 0 is enough for the loan to exist; a
    // bank name alone is not. Clearing all three empties the kind code again.
    const bool held = !loan.GetDKHTBH().empty() || DateSet(loan.GetSCHKRQ()) || loan.GetDKQX() > 0;
    loan.SetDKFS(held ? kindCode : std::string());
    const rtl::TDateTime first = loan.GetSCHKRQ();
    // Without a first payment there is no validity at all, even when a term is entered. Both dates
    // are reset so that none stays behind from an earlier entry.
    if (!DateSet(first)) {
        loan.SetKCYXQQ(rtl::MinDateTime);
        loan.SetKCYXQZ(rtl::MinDateTime);
        return;
    }
    // The validity starts on the first day of the month of the first payment: 2020-03-15 gives
    // 2020-03-01. Starting from day 1 also keeps the month arithmetic below clear of days a
    // shorter month lacks.
    const rtl::TDateTime from = rtl::EncodeDate(rtl::YearOf(first), rtl::MonthOf(first), 1);
    loan.SetKCYXQQ(from);
    // With a first payment but no term the start is known and the end is not, so the start stays
    // set and the end is cleared.
    if (loan.GetDKQX() <= 0) {
        loan.SetKCYXQZ(rtl::MinDateTime);
        return;
    }
    // The deduction ends with the last deductible month of repayment, not with the loan.
    const rtl::TDateTime last =
        rtl::IncMonth(from, deductcore::LoanDeductMonths(loan.GetDKQX()) - 1);
    // The first month counts itself, hence the minus one above. If LoanDeductMonths gave 12 for a
    // start of 2020-03-01, `last` would be 2021-02-01 and the end 2021-02-28, the last day of that
    // month.
    const int y = rtl::YearOf(last), m = rtl::MonthOf(last);
    loan.SetKCYXQZ(rtl::EncodeDate(y, m, rtl::DaysInMonth(y, m)));
}

// The answer also sets the share in KCBL: 50 for yes, 100 for no. When the stored answer is
// already the chosen one, the method returns false before touching KCBL, so clicking the same
// button again changes nothing.
bool TZFDKFormRules::ChooseFirstHome(IUlv_ZXFJKC_ZFDKZCMXB& house, bool yes) {
    if (house.GetHQST() == (yes ? 1 : 0)) return false;
    house.SetHQST(yes ? 1 : 0);
    house.SetKCBL(yes ? 50 : 100);
    return true;
}

// Works like ChooseFirstHome but has no effect on the share. It returns false for an answer that
// is already stored, so the caller does not mark the record modified.
bool TZFDKFormRules::ChooseBorrower(IUlv_ZXFJKC_ZFDKZCMXB& house, bool yes) {
    if (house.GetJKR() == (yes ? 1 : 0)) return false;
    house.SetJKR(yes ? 1 : 0);
    return true;
}

// --- the window

Tfrm_ZXFJKCZFDKEdit::Tfrm_ZXFJKCZFDKEdit(rtl::Ref<deductcore::IUlv_ZXFJKC_ZFDKZCManager> manager,
                                         const std::string& incomeMonth)
    : Tfrm_ZXFJKCEditBase(ZFDKTexts, rtl::Query<deductcore::IUlv_ZXFJKC_Manager>(manager),
                          incomeMonth),
      FManager(std::move(manager)) {
    // The sections are appended to the same body layout, so the order of the calls below is the
    // order on the screen.
    AddNotice({QStringLiteral("住房租金支出专项附加扣除和房贷利息支出专项附加扣除不得同时享受。")});
    AddPersonPanel("个人信息");
    // These tags make the person's fields take part in the verification. GetDataFromView returns
    // early for them, so leaving one of them checks it but writes nothing.
    edtXM->ExtraTag = QStringLiteral("XM");
    edtZZLX->SetExtraTag(QStringLiteral("ZZLX"));
    edtZZHM->ExtraTag = QStringLiteral("ZZHM");
    edtZZLX->SetMaxTextLength(80);
    Spouse = new TZXFJKCSpousePanel(pnlBody, Body, Ctrl);
    BuildHouse();
    BuildLoan("公积金贷款信息", "GJJ_", edtGJJ_DKHTBH, dtpGJJ_SCHKRQ, edtGJJ_DKQX, edtGJJ_JRJGMC,
              dtpGJJ_KCYXQQ, dtpGJJ_KCYXQZ);
    BuildLoan("商业贷款信息", "SYD_", edtSYD_DKHTBH, dtpSYD_SCHKRQ, edtSYD_DKQX, edtSYD_JRJGMC,
              dtpSYD_KCYXQQ, dtpSYD_KCYXQZ);
    // The provident-fund loan names no bank.
    edtGJJ_JRJGMC->SetExtraTag({});
    // The stretch goes in after the last section and takes the spare height, which keeps the
    // sections together at the top.
    Body->addStretch(1);
    // A single-shot timer: starting it again while it waits restarts the wait, so several
    // SetDataToView calls in quick succession fill the house once.
    tmrSetData = new QTimer(this);
    tmrSetData->setSingleShot(true);
    tmrSetData->setInterval(100);
    connect(tmrSetData, &QTimer::timeout, this, [this] { tmrSetDataTimer(); });
    Ctrl.AskSaveText = "数据已发生修改，是否保存？";
    Ctrl.OnCollectMainFields = [this] { Spouse->Collect(Ctrl.Working()); };
    Ctrl.OnCheckViewData = [this] { return DoCheckViewData(); };
    // A house that was already reported is marked as modified before it is saved; one with another
    // status keeps its BGLX. House(false) is used so that this step does not add a row to a record
    // without one.
    Ctrl.OnBeforeSave = [this] {
        if (IUlv_ZXFJKC_ZFDKZCMXB* house = House(false);
            house && house->GetSBZT() == deductcore::SBZTReported)
            house->SetBGLX(deductcore::BGLXModified);
    };
    // The certificate kinds have to be in the combo box before the timer fires, because the stored
    // kind is shown by finding its name in that list.
    InitHouseControls();
    resize(1100, 680);
}

// The worker started in BindControlEvents is joined before the window's members and child controls
// are destroyed. There is no preloader if the events were never bound.
Tfrm_ZXFJKCZFDKEdit::~Tfrm_ZXFJKCZFDKEdit() {
    if (Preloader) Preloader->Join();
}

void Tfrm_ZXFJKCZFDKEdit::BuildHouse() {
    Body->addWidget(Section(pnlBody, "住房信息"));
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    lstFWZLDZ_SHENG = new viewlib::TVertListControl(pnlBody);
    lstFWZLDZ_SHENG->setObjectName("lstFWZLDZ_SHENG");
    lstFWZLDZ_SHENG->ItemHeight = 25;
    lstFWZLDZ_SHENG->DefaultText = QStringLiteral("－请选择－");
    lstFWZLDZ_SHENG->ExtraTag = QStringLiteral("FWZLDZ_SHENG");
    lstFWZLDZ_SHENG->setFocusPolicy(Qt::StrongFocus);
    edtFWZLDZ_XXDZ = new viewlib::TUlvEdit(pnlBody);
    edtFWZLDZ_XXDZ->setObjectName("edtFWZLDZ_XXDZ");
    edtFWZLDZ_XXDZ->SetExtraTag(QStringLiteral("FWZLDZ_XXDZ"));
    cbxFWZSLX = new viewlib::TUlvComboBox(pnlBody);
    cbxFWZSLX->setObjectName("cbxFWZSLX");
    cbxFWZSLX->SetExtraTag(QStringLiteral("FWZSLX"));
    edtFWZSBH = new viewlib::TUlvEdit(pnlBody);
    edtFWZSBH->setObjectName("edtFWZSBH");
    edtFWZSBH->SetExtraTag(QStringLiteral("FWZSBH"));
    // Builds one yes/no pair in a holder that can go into a grid cell like any other control. Each
    // pair has a button group of its own, so the borrower answer and the first-home answer do not
    // switch each other off.
    const auto radios = [this](QRadioButton*& yes, QRadioButton*& no, const char* yesName,
                               const char* noName) {
        yes = new QRadioButton(QStringLiteral("是"), pnlBody);
        yes->setObjectName(yesName);
        no = new QRadioButton(QStringLiteral("否"), pnlBody);
        no->setObjectName(noName);
        auto* group = new QButtonGroup(this);
        group->addButton(yes);
        group->addButton(no);
        auto* holder = new QWidget(pnlBody);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(yes);
        row->addWidget(no);
        row->addStretch(1);
        // Connected to `clicked` and not to `toggled`: setChecked sends no click, so filling the
        // view from a record does not write the answers back into it.
        for (QRadioButton* b : {yes, no})
            connect(b, &QRadioButton::clicked, this, [this, b] { RadioChosen(b); });
        return holder;
    };
    QWidget* jkr = radios(rbJKR, rbNotJKR, "rbJKR", "rbNotJKR");
    // Before a house exists the pairs stand at borrower "是" and, below, first home "否". Unless the
    // clerk changes them, tmrSetDataTimer copies these answers into a newly made house.
    rbJKR->setChecked(true);
    QWidget* hqst = radios(rbHQST, rbNotHQST, "rbHQST", "rbNotHQST");
    rbNotHQST->setChecked(true);
    dtpGXSJ = new viewlib::TktXPTolvikDateEdit(pnlBody);
    dtpGXSJ->setObjectName("dtpGXSJ");
    // The date is for display. GetDataFromView returns early for this tag, and DataControls leaves
    // the control out, so UpdateButtons does not enable it with the inputs.
    dtpGXSJ->ExtraTag = QStringLiteral("CJSJ");
    dtpGXSJ->SetDateFmt(QStringLiteral("yyyy.M.d"));
    dtpGXSJ->setEnabled(false);
    dtpGXSJ->SetDate(QDate());
    edtCJLY = new viewlib::TUlvEdit(pnlBody);
    edtCJLY->setObjectName("edtCJLY");
    edtCJLY->setEnabled(false);
    struct TCell {
        const char* Caption;
        QWidget* Control;
        bool Mark;
    };
    const TCell cells[] = {{"房屋坐落地址：", lstFWZLDZ_SHENG, false},
                           {"房屋楼牌号：", edtFWZLDZ_XXDZ, true},
                           {"证书类型：", cbxFWZSLX, true},
                           {"房屋证书号：", edtFWZSBH, true},
                           {"本人是否借款人：", jkr, true},
                           {"更新日期：", dtpGXSJ, false},
                           {"采集来源：", edtCJLY, false}};
    int index = 0;
    for (const TCell& c : cells) {
        // Two cells stand side by side, each taking three grid columns for caption, control and
        // mark. Index 3 gives row 1 and column 3, so its control is in column 4 and its mark in
        // column 5.
        const int row = index / 2, column = (index % 2) * 3;
        grid->addWidget(new QLabel(QString::fromUtf8(c.Caption), pnlBody), row, column,
                        Qt::AlignRight | Qt::AlignVCenter);
        c.Control->setFixedHeight(30);
        c.Control->setMinimumWidth(260);
        grid->addWidget(c.Control, row, column + 1);
        grid->addWidget(RequiredMark(pnlBody, c.Mark), row, column + 2);
        ++index;
    }
    auto* hqstRow = new QHBoxLayout();
    hqstRow->addWidget(new QLabel(QStringLiteral("是否婚前各自首套贷款，且婚后分别扣除50%"), pnlBody));
    hqstRow->addWidget(hqst);
    hqstRow->addWidget(RequiredMark(pnlBody));
    hqstRow->addStretch(1);
    // The row below the last cell: seven cells fill rows 0 to 3, and (7 + 1) / 2 is 4. Rounding up
    // is needed because the last row is only half filled. The line spans all six columns of the
    // cells.
    grid->addLayout(hqstRow, (index + 1) / 2, 0, 1, 6);
    // Column 6 holds nothing and takes the spare width, so the captions stay next to their
    // controls when the window grows.
    grid->setColumnStretch(6, 1);
    Body->addLayout(grid);
}

// Builds the same section for either loan and hands the new controls back through the reference
// parameters. The prefix goes into both object name and tag: "GJJ_" with "DKQX" names edtGJJ_DKQX
// and tags it "GJJ_DKQX", which LoanOf later splits again. A new field therefore needs a matching
// branch in TZFDKFormRules::Write.
void Tfrm_ZXFJKCZFDKEdit::BuildLoan(const char* caption, const char* prefix,
                                    viewlib::TUlvEdit*& contract,
                                    viewlib::TktXPTolvikDateEdit*& first, viewlib::TUlvEdit*& term,
                                    viewlib::TUlvEdit*& bank, viewlib::TktXPTolvikDateEdit*& from,
                                    viewlib::TktXPTolvikDateEdit*& to) {
    Body->addWidget(Section(pnlBody, caption));
    const QString p = QString::fromUtf8(prefix);
    const auto edit = [&](const char* field) {
        auto* e = new viewlib::TUlvEdit(pnlBody);
        e->setObjectName("edt" + p + field);
        e->SetExtraTag(p + field);
        return e;
    };
    const auto date = [&](const char* field) {
        auto* d = new viewlib::TktXPTolvikDateEdit(pnlBody);
        d->setObjectName("dtp" + p + field);
        d->ExtraTag = p + field;
        d->SetDateFmt(QStringLiteral("yyyy.M.d"));
        return d;
    };
    contract = edit("DKHTBH");
    first = date("SCHKRQ");
    term = edit("DKQX");
    // Months: digits only.
    term->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), term));
    term->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    term->setText(QStringLiteral("0"));
    bank = edit("JRJGMC");
    from = date("KCYXQQ");
    // Both validity dates are locked because DeriveLoan computes them. They carry tags all the
    // same, so DoCheckViewData has to skip disabled controls.
    from->setEnabled(false);
    to = date("KCYXQZ");
    // No date until the record's are shown.
    for (viewlib::TktXPTolvikDateEdit* d : {first, from, to}) d->SetDate(QDate());
    to->setEnabled(false);
    // DataControls does not list this control either; otherwise UpdateButtons would enable it with
    // the rest.
    if (p == "GJJ_") bank->setEnabled(false);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    const std::pair<const char*, QWidget*> cells[] = {
        {"贷款合同编号：", contract}, {"首次还款日期：", first}, {"贷款期限(月数)：", term},
        {"贷款银行：", bank},         {"扣除有效期起：", from},  {"扣除有效期止：", to}};
    int index = 0;
    for (const auto& [label, control] : cells) {
        const int row = index / 2, column = (index % 2) * 3;
        grid->addWidget(new QLabel(QString::fromUtf8(label), pnlBody), row, column,
                        Qt::AlignRight | Qt::AlignVCenter);
        control->setFixedHeight(30);
        control->setMinimumWidth(260);
        grid->addWidget(control, row, column + 1);
        // A star for each field except the provident-fund loan's bank, which cannot be filled in.
        grid->addWidget(RequiredMark(pnlBody, !(p == "GJJ_" && control == bank)), row, column + 2);
        ++index;
    }
    grid->setColumnStretch(6, 1);
    Body->addLayout(grid);
}

// Loads the certificate kinds into the combo box. A failure is logged and goes no further, so the
// dialog still opens, with whatever the list holds by then.
void Tfrm_ZXFJKCZFDKEdit::InitHouseControls() {
    try {
        auto kinds = Required(viewlib::GetFWZSLXCodeDict());
        cbxFWZSLX->clear();
        cbxFWZSLX->addItems(DictLines(
            viewlib::AddPleaseSelectItem(QString::fromStdString(kinds->GetNamesText())).toStdString()));
        // The codes get the same prompt entry as the names. Without it the two lists would be off
        // by one, and a chosen name would be paired with its neighbour's code.
        cbxFWZSLX->SetRelateItems(DictLines(
            viewlib::AddPleaseSelectItem(QString::fromStdString(kinds->GetCodesText())).toStdString()));
        if (cbxFWZSLX->count() > 0) cbxFWZSLX->setCurrentIndex(0);
        lstFWZLDZ_SHENG->DefaultText = QStringLiteral("－请选择－");
    } catch (const std::exception& e) {
        Ctrl.LogError("InitHouseControls", e);
    }
}

// The controls the clerk may fill in, which UpdateButtons enables or disables together. The
// validity dates, the provident-fund bank, the update date and the source are left out on purpose,
// since listing them here would unlock them.
std::vector<QWidget*> Tfrm_ZXFJKCZFDKEdit::DataControls() const {
    return {lstFWZLDZ_SHENG, edtFWZLDZ_XXDZ, cbxFWZSLX, edtFWZSBH, rbJKR, rbNotJKR, rbHQST,
            rbNotHQST, edtGJJ_DKHTBH, dtpGJJ_SCHKRQ, edtGJJ_DKQX, edtSYD_DKHTBH, dtpSYD_SCHKRQ,
            edtSYD_DKQX, edtSYD_JRJGMC};
}

// The search covers children at all depths, so tagged controls of the person and spouse panels are
// found along with the house's own.
std::vector<QWidget*> Tfrm_ZXFJKCZFDKEdit::TaggedControls() const {
    std::vector<QWidget*> controls;
    for (QWidget* w : findChildren<QWidget*>())
        if (!Tag(w).isEmpty()) controls.push_back(w);
    return controls;
}

// The spouse panel receives its flag and its document kinds before the base initialises the form.
// The marks are set afterwards because they depend on the state RBtnHas has by then.
void Tfrm_ZXFJKCZFDKEdit::DoInitForm() {
    Spouse->TaxpayerRows = TZXFJKCSpousePanel::HasTaxpayerCollectedDetail(Ctrl.Working());
    Spouse->InitKinds();
    Tfrm_ZXFJKCEditBase::DoInitForm();
    for (QLabel* mark : Spouse->Marks) mark->setVisible(Spouse->RBtnHas->isChecked());
}

// The base runs first, so that the settings of the spouse panel and the house inputs made here are
// the ones that last.
void Tfrm_ZXFJKCZFDKEdit::UpdateButtons() {
    Tfrm_ZXFJKCEditBase::UpdateButtons();
    Spouse->UpdateEnabled();
    for (QWidget* w : DataControls()) w->setEnabled(Ctrl.InputEnabled());
}

// `withMain` decides whether the spouse panel is shown anew. The house is refreshed in either
// case, but later, when tmrSetDataTimer runs from the event loop; code called right after this
// method still sees the old controls.
void Tfrm_ZXFJKCZFDKEdit::SetDataToView(bool withMain) {
    Tfrm_ZXFJKCEditBase::SetDataToView(withMain);
    if (withMain) Spouse->Show(Ctrl.Working());
    // The house follows once the dialog stands.
    tmrSetData->start();
}

// The record's house is its row 0. With `create` a missing row is made and the record marked
// modified; without it a missing row gives null, which callers must test. The pointer is borrowed
// from the record, so it is fetched again at each use and not kept.
IUlv_ZXFJKC_ZFDKZCMXB* Tfrm_ZXFJKCZFDKEdit::House(bool create) {
    deductcore::IUlv_ZXFJKC_SBZB* record = Ctrl.Working();
    if (!record) return nullptr;
    auto rows = record->GetSBMXBs();
    if (rows->GetCount() == 0) {
        if (!create) return nullptr;
        rtl::Ref<IUlv_ZXFJKC_SBMXB> row = FManager->NewSBMXB();
        row->SetNSRID(record->GetNSRID());
        // Source "1" matters beyond the display: tmrSetDataTimer switches a house with source "0"
        // to browsing, and a row made here has to stay editable.
        row->SetCJLY("1");
        rows->AddSBMXB(row);
        Ctrl.Modified = true;
    }
    return rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(rows->GetSBMXB(0)).Get();
}

// Fills the house and loan controls from the working record, making the house first if a person is
// chosen and there is none. It then binds the events, so on the first fill no control is watched
// before it shows its value.
void Tfrm_ZXFJKCZFDKEdit::tmrSetDataTimer() {
    tmrSetData->stop();
    try {
        deductcore::IUlv_ZXFJKC_SBZB* record = Ctrl.Working();
        // Kept because House(true) sets Modified when it adds a row. The values are put back after
        // the fill, so merely opening a record does not lead to the question whether to save.
        const bool modified = Ctrl.Modified, mainModified = Ctrl.MainModified;
        // A new record shows its house once a person is chosen. A record that is not ready (one
        // awaiting feedback) is still shown: its readiness message came with the opening.
        if (record && Ctrl.HasPerson()) {
            // Must be asked before the next line: once House(true) has run there is a row, and a
            // new house could no longer be told from a stored one.
            const bool fresh = !House(false);
            IUlv_ZXFJKC_ZFDKZCMXB* house = House(true);
            // A house made now starts from the pairs as the clerk left them before choosing
            // the person; shown from the new row's defaults they would all turn to "否".
            if (house && fresh) {
                TZFDKFormRules::ChooseBorrower(*house, rbJKR->isChecked());
                TZFDKFormRules::ChooseFirstHome(*house, rbHQST->isChecked());
            }
            // A house with source "0" is for reading. The mode changes first, because the titles
            // and the enabled states that follow are taken from the controller.
            if (house && house->GetCJLY() == "0" && !Ctrl.Browsing()) {
                Ctrl.SwitchToBrowse();
                SetTitle(Ctrl.Title());
                setWindowTitle(Ctrl.Title());
                UpdateButtons();
            }
            if (house) {
                ShowAddress(*lstFWZLDZ_SHENG, {house->GetFWZLDZ_SHENG(), house->GetFWZLDZ_SHI(),
                                               house->GetFWZLDZ_QX(), house->GetFWZLDZ_JD()});
                lstFWZLDZ_SHENG->update();
                edtFWZLDZ_XXDZ->setText(QString::fromStdString(house->GetFWZLDZ_XXDZ()));
                // The stored code is turned into its name and the name looked up in the list. A
                // code without a name selects nothing (-1), and GetDataFromView writes nothing for
                // that index, so just passing through the box does not overwrite the stored code.
                const QString kind = QString::fromStdString(
                    Required(viewlib::GetFWZSLXCodeDict())->GetNameByCode(house->GetFWZSLX()));
                cbxFWZSLX->setCurrentIndex(kind.isEmpty() ? -1 : cbxFWZSLX->findText(kind));
                edtFWZSBH->setText(QString::fromStdString(house->GetFWZSBH()));
                (house->GetHQST() == 1 ? rbHQST : rbNotHQST)->setChecked(true);
                (house->GetJKR() == 1 ? rbJKR : rbNotJKR)->setChecked(true);
                dtpGXSJ->SetDate(ToQDate(house->GetGXSJ()));
                struct TLoanControls {
                    rtl::Ref<IUlv_ZXFJKC_DKFSItem> Loan;
                    viewlib::TUlvEdit *Contract, *Term, *Bank;
                    viewlib::TktXPTolvikDateEdit *First, *From, *To;
                };
                // One row per loan, so both are filled by the same steps. The struct names the
                // controls, which guards against mixing up the three edits or the three dates of
                // the same type.
                const TLoanControls loans[] = {
                    {house->GetGJJDKItem(), edtGJJ_DKHTBH, edtGJJ_DKQX, edtGJJ_JRJGMC,
                     dtpGJJ_SCHKRQ, dtpGJJ_KCYXQQ, dtpGJJ_KCYXQZ},
                    {house->GetSYDKItem(), edtSYD_DKHTBH, edtSYD_DKQX, edtSYD_JRJGMC,
                     dtpSYD_SCHKRQ, dtpSYD_KCYXQQ, dtpSYD_KCYXQZ}};
                for (const TLoanControls& l : loans) {
                    l.Contract->setText(QString::fromStdString(l.Loan->GetDKHTBH()));
                    l.First->SetDate(ToQDate(l.Loan->GetSCHKRQ()));
                    l.Term->setText(QString::number(l.Loan->GetDKQX()));
                    l.Bank->setText(QString::fromStdString(l.Loan->GetJRJGMC()));
                    l.From->SetDate(ToQDate(l.Loan->GetKCYXQQ()));
                    l.To->SetDate(ToQDate(l.Loan->GetKCYXQZ()));
                }
                // A new record shows the withholding agent as its source whatever code the row
                // holds; other modes show the name of the stored code.
                edtCJLY->setText(Ctrl.Mode() == TZXFJKCEditController::ModeNew
                                     ? QStringLiteral("扣缴义务人")
                                     : CJLYName(house->GetCJLY()));
            }
        }
        // Without a chosen person the block above is skipped, so the source is filled here. The
        // other controls keep their defaults or what the clerk has already entered.
        if (Ctrl.Mode() == TZXFJKCEditController::ModeNew && !Ctrl.HasPerson())
            edtCJLY->setText(QStringLiteral("扣缴义务人"));
        // Showing is no change.
        Ctrl.Modified = modified;
        Ctrl.MainModified = mainModified;
    } catch (const std::exception& e) {
        Ctrl.LogError("SetDataToView", e);
    }
    // Stands outside the try block, so events are bound and Filled is set even when filling failed
    // with a logged error.
    BindControlEvents();
    Filled = true;
}

// Runs after each fill. Filters, address binding and preloader are set up the first time only,
// while the hints are cleared on every call.
void Tfrm_ZXFJKCZFDKEdit::BindControlEvents() {
    try {
        if (!FBound) {
            BindHouseAddress(*lstFWZLDZ_SHENG);
            for (QWidget* w : TaggedControls()) {
                // In a date edit the inner text box receives the focus events, so that box is
                // watched. eventFilter leads it back to the date edit, which carries the tag.
                QWidget* watched = w;
                if (auto* d = dynamic_cast<viewlib::TktXPTolvikDateEdit*>(w))
                    watched = d->EditControl();
                watched->installEventFilter(this);
                FWatched.insert(watched);
            }
            // Set before the preloader is created: if the dictionary fails below, the error is
            // logged and the next fill does not install the filters a second time.
            FBound = true;
            // The dictionary is safe to read from the worker; the list is not touched there.
            rtl::Ref<codedict::IJZDZCodeDict> tree = Required(viewlib::GetJZDZCodeDict());
            // The loader lambda holds its own reference to the dictionary, so the worker can read
            // it after this method has returned. The list is passed as a QPointer, which becomes
            // null if the control is destroyed.
            Preloader = std::make_unique<payeeview::TAddressPreloader>(
                std::vector<QPointer<viewlib::TVertListControl>>{lstFWZLDZ_SHENG},
                [tree] { return DictLines(tree->GetProvincesNameListWithoutGAT()); },
                std::function<void()>{});
            Preloader->Start();
        }
        // A new record's controls show no message of the last one.
        for (QWidget* w : TaggedControls()) SetHint(w, {});
    } catch (const std::exception& e) {
        Ctrl.LogError("BindControlEvents", e);
    }
}

bool Tfrm_ZXFJKCZFDKEdit::eventFilter(QObject* watched, QEvent* event) {
    // The dialog base takes presses on what it watches (its title) to move the dialog; the
    // inputs watched here only tell when they are left.
    if (!FWatched.contains(watched)) return Tfrm_ZXFJKCEditBase::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut && FBound && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // The date edit's text box is the one that has the focus.
        if (auto* d = dynamic_cast<viewlib::TktXPTolvikDateEdit*>(w->parentWidget());
            d && d->EditControl() == w)
            w = d;
        // The cast is valid because the event type was tested above.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A drop-down opening is no leaving.
        if (reason != Qt::PopupFocusReason && !Tag(w).isEmpty()) OnControlExit(w);
    }
    // The event is only observed. Returning true would keep the focus-out from the control itself,
    // which needs it for its own handling.
    return false;
}

// Moves one control's value into the working record, by tag. Spouse fields go to the record itself
// and house and loan fields to the house row. It does not verify; OnControlExit does that
// afterwards.
void Tfrm_ZXFJKCZFDKEdit::GetDataFromView(const std::string& tag, QWidget* control) {
    try {
        deductcore::IUlv_ZXFJKC_SBZB* record = Ctrl.Working();
        if (!record) return;
        if (tag == "XM" || tag == "ZZHM" || tag == "ZZLX" || tag == "CJSJ") return;
        // These belong to the record and not to the house, so they set MainModified instead of
        // Modified. The document kind is shown by name and stored by code.
        if (tag == "POXM" || tag == "POZZHM" || tag == "POZZLX") {
            const std::string value =
                tag == "POZZLX"
                    ? Required(viewlib::GetZZLXCodeDict())->GetCodeByName(
                          Spouse->cbxPOZZLX->currentText().toStdString())
                    : static_cast<viewlib::TUlvEdit*>(control)->text().trimmed().toStdString();
            if (record->GetPropTextByName(tag) == value) return;
            record->SetPropTextByName(tag, value);
            Ctrl.MainModified = true;
            return;
        }
        // Makes the row if the record has none, so that a value entered first has somewhere to go.
        IUlv_ZXFJKC_ZFDKZCMXB* house = House(true);
        if (!house) return;
        // One control holds all four address levels, from province down. The levels are compared
        // one by one and the modified flag is set if at least one differs. The loans do not depend
        // on the address, so the method can return here.
        if (tag == "FWZLDZ_SHENG") {
            const TAddressCodes codes = AddressCodesOf(*lstFWZLDZ_SHENG);
            const char* props[4] = {"FWZLDZ_SHENG", "FWZLDZ_SHI", "FWZLDZ_QX", "FWZLDZ_JD"};
            for (int i = 0; i < 4; ++i)
                if (house->GetPropTextByName(props[i]) != codes[i]) {
                    house->SetPropTextByName(props[i], codes[i]);
                    Ctrl.Modified = true;
                }
            return;
        }
        QString value;
        if (tag == "FWZSLX") {
            // Nothing chosen writes nothing; the prompt hands its own text to the check.
            if (cbxFWZSLX->currentIndex() < 0) return;
            value = ChosenCode(cbxFWZSLX);
        } else if (auto* e = dynamic_cast<viewlib::TUlvEdit*>(control)) {
            value = e->text();
        } else if (auto* d = dynamic_cast<viewlib::TktXPTolvikDateEdit*>(control)) {
            d->Normalize();
            // Write expects this text form. An invalid date becomes empty text, which Write stores
            // as the unset date.
            value = d->Date().isValid() ? d->Date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
        // An unchanged value ends here, so tabbing through a stored record neither marks it
        // modified nor recomputes its validity dates.
        if (!TZFDKFormRules::Write(*house, tag, value)) return;
        Ctrl.Modified = true;
        // Both loans are derived after any change written above, so there is no need to work out
        // which one the tag meant; for an untouched loan the result depends on the same input as
        // before.
        auto loans = Required(viewlib::GetDKFSCodeDict());
        TZFDKFormRules::DeriveLoan(*house->GetGJJDKItem(), loans->GetGJJDKDM());
        TZFDKFormRules::DeriveLoan(*house->GetSYDKItem(), loans->GetSYDKDM());
    } catch (const std::exception& e) {
        Ctrl.LogError("GetDataFromView", e);
    }
}

// Copies derived dates from the record to their locked controls. It has to run after
// GetDataFromView, since DeriveLoan has then updated the loan. Tags other than a first payment or
// a term change no control.
void Tfrm_ZXFJKCZFDKEdit::RefreshValidDates(const std::string& tag) {
    IUlv_ZXFJKC_ZFDKZCMXB* house = House(false);
    if (!house) return;
    if (tag == "GJJ_SCHKRQ") dtpGJJ_KCYXQQ->SetDate(ToQDate(house->GetGJJDKItem()->GetKCYXQQ()));
    if (tag == "GJJ_DKQX") dtpGJJ_KCYXQZ->SetDate(ToQDate(house->GetGJJDKItem()->GetKCYXQZ()));
    if (tag == "SYD_SCHKRQ") dtpSYD_KCYXQQ->SetDate(ToQDate(house->GetSYDKItem()->GetKCYXQQ()));
    if (tag == "SYD_DKQX") dtpSYD_KCYXQZ->SetDate(ToQDate(house->GetSYDKItem()->GetKCYXQZ()));
}

// The single path for a finished input, used both when a control loses the focus and by the check
// before a save. The value is written first, because Verify examines the record and not the
// control.
void Tfrm_ZXFJKCZFDKEdit::OnControlExit(QWidget* control) {
    const std::string name = "Tfrm_ZXFJKCZFDKEdit.OnControlExit";
    framework::DebugEnter(name);
    try {
        deductcore::IUlv_ZXFJKC_SBZB* record = Ctrl.Working();
        const std::string tag = Tag(control).toStdString();
        if (record && !tag.empty()) {
            std::string param;
            // Naming the property limits the verification to this field, so fields not yet reached
            // show no message.
            framework::GetBaseFuncs()->SetParamValue(param, "VERIFY_PROP", tag);
            GetDataFromView(tag, control);
            QString hint;
            // The record is asked first. The house is verified only if the record does not answer
            // -1, so a refusal from the record is not replaced by one from the house. The codes
            // are read differently: -1 is a refusal from the record, any value but 0 one from the
            // house.
            if (record->Verify(param) == -1) {
                hint = QString::fromStdString(record->GetLastError()->GetErrorMsg());
            } else if (IUlv_ZXFJKC_ZFDKZCMXB* house = House(false);
                       house && house->Verify(param) != 0) {
                // The house's own fields are checked by the row.
                hint = QString::fromStdString(house->GetLastError()->GetErrorMsg());
            }
            // Also called with an empty hint, which removes the message of an earlier failure once
            // the field has been corrected.
            SetHint(control, hint);
            if (hint.isEmpty() && (dynamic_cast<viewlib::TUlvEdit*>(control) ||
                                   dynamic_cast<viewlib::TktXPTolvikDateEdit*>(control)))
                RefreshValidDates(tag);
        }
    } catch (const std::exception& e) {
        Ctrl.LogError("OnControlExit", e);
    }
    // Placed after the catch, so the trace entry is closed after a logged error as well.
    framework::DebugLeave(name);
}

// The counterpart of SetHint. Both must handle the same control classes: a class known to SetHint
// alone could show a message that DoCheckViewData does not notice.
QString Tfrm_ZXFJKCZFDKEdit::HintOf(QWidget* control) {
    if (auto* e = dynamic_cast<viewlib::TUlvEdit*>(control)) return e->CustomedHintText();
    if (auto* c = dynamic_cast<viewlib::TUlvComboBox*>(control)) return c->CustomedHintText();
    if (auto* d = dynamic_cast<viewlib::TktXPTolvikDateEdit*>(control)) return d->HintText();
    if (auto* v = dynamic_cast<viewlib::TVertListControl*>(control)) return v->CustomedHintText();
    return {};
}

// Passes when no enabled control has a hint and the record as a whole verifies. Going through
// OnControlExit also writes values still waiting in a control, for instance when the save starts
// before the focus has moved.
bool Tfrm_ZXFJKCZFDKEdit::DoCheckViewData() {
    framework::TDebugScope trace("Tfrm_ZXFJKCZFDKEdit.DoCheckViewData");
    bool ok = true;
    // Every enabled control, so that every failing field shows its message.
    for (QWidget* w : TaggedControls()) {
        // A disabled control cannot be corrected by the clerk, and writing back the derived dates
        // would be pointless, so neither is checked.
        if (!w->isEnabled()) continue;
        OnControlExit(w);
        // OnControlExit returns no result; the hint it leaves on the control is the result.
        if (!HintOf(w).isEmpty()) ok = false;
    }
    deductcore::IUlv_ZXFJKC_SBZB* record = Ctrl.Working();
    std::string param;
    // With no property named in `param` this verifies the whole record, which can refuse
    // combinations that no single field shows. There is no one control to mark, so the refusal
    // comes as a message box.
    if (record && record->Verify(param) == -1) {
        framework::GlobalVarsUIService()->ShowMessage(record->GetLastError()->GetErrorMsg(), "",
                                                     svclib::mkInfo);
        ok = false;
    }
    return ok;
}

// Stores a clicked answer at once, without waiting for the focus to leave. With no house yet the
// click changes just the buttons, and tmrSetDataTimer carries their state into the house when it
// is made.
void Tfrm_ZXFJKCZFDKEdit::RadioChosen(QRadioButton* button) {
    try {
        IUlv_ZXFJKC_ZFDKZCMXB* house = House(false);
        if (!house || !button->isChecked()) return;
        bool changed = false;
        if (button == rbHQST || button == rbNotHQST)
            changed = TZFDKFormRules::ChooseFirstHome(*house, button == rbHQST);
        else
            changed = TZFDKFormRules::ChooseBorrower(*house, button == rbJKR);
        if (changed) Ctrl.Modified = true;
    } catch (const std::exception& e) {
        Ctrl.LogError("RadioClick", e);
    }
}

// Opens the editor for one record and returns when it is closed. Without a manager no window
// opens, and an exception is logged here and does not reach the list view.
void ShowZXFJKCZFDKEdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave) {
    framework::DebugEnter("ShowZXFJKCZFDKEdit");
    try {
        auto manager =
            framework::AccessService<deductcore::IUlv_ZXFJKC_ZFDKZCManager,
                                     framework::TAccessorKind::Guarded>(
                "创建住房贷款支出管理接口失败！", "[Ulv_ZXFJKC_ZFDKZCManager]");
        if (manager) {
            // The form lives on the stack, and ShowModal keeps this block alive while it is open.
            // The form takes the income month once, at construction.
            Tfrm_ZXFJKCZFDKEdit form(manager, framework::GlobalVarsSystemBusinessInfo()->GetSDYF());
            form.Prepare(grid, record, navigate, afterSave);
            form.ShowModal();
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowZXFJKCZFDKEdit]") + e.what());
    }
    framework::DebugLeave("ShowZXFJKCZFDKEdit");
}

}  // namespace deductview
