/*
 * Runs a modal dialog with two pages: one adds a person after the tax authority has confirmed
 * them, the other fetches a changed name for a person already stored. FStep steers the first page:
 * 0 is the entry by document number in one pass, 1 the entry by taxpayer number, 2 the further
 * details once the query has confirmed step 1. Inputs go into FNsrItem and from there to the rule
 * check, the query and the save; the panels shown decide what is copied and what is checked. The
 * update page works on FPickedNsrItem, found by index in FNsrList. FormShow has to run between
 * construction and the modal loop, because it fills the choices and sets the starting step.
 */
#include "payeeview/f_FrmAddSFZYCRYView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <memory>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "payeecore/api/f_NsrTextChecks.h"
#include "payeeview/f_FrmNsrMgrView.h"
#include "payeeview/f_PayeeViewPublic.h"
#include "rtl/Text.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/panel/VornPanel.h"

namespace payeeview {

namespace {

// The document type stored whenever the document number panel is shown, and the one type for which
// btnUpdateClick derives sex and birth date from the number.
constexpr const char* SFZCode = "201";
// Shared by two cases of the check: a phone that is filled in but malformed, and an employee's
// phone left empty.
constexpr const char* PhoneText = "请填写人员正确的11位电话号码。";

// The handlers catch exceptions, log them here under their own name and carry on, so a failure
// inside them reaches the log and not the caller.
void LogAddSFZYCRYError(std::string_view name, const std::exception& e) {
    framework::DebugLogError("[TfrmAddSFZYCRYView." + std::string(name) + "]" + e.what());
}

// Emptiness is one exact value, MinDateTime. IsBadDate leaves it out, so "not filled" and "filled
// wrongly" get different messages: 0 or -5 is bad, 1 is good, MinDateTime is empty but not bad.
bool IsEmptyDate(rtl::TDateTime d) { return d == rtl::MinDateTime; }
// Neither a day after the origin nor the empty date.
bool IsBadDate(rtl::TDateTime d) { return d <= 0 && !IsEmptyDate(d); }

// The fixed width makes the captions line up across panels, since each panel has a grid of its own
// that knows nothing of the others' columns.
QLabel* Caption(QWidget* parent, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFixedWidth(110);
    return l;
}

// A panel of "star caption input" rows.
QGridLayout* RowsOf(QWidget* panel) {
    // Call it once per panel: a widget takes a single layout, so panels with several rows keep the
    // returned grid and pass it to AddRow repeatedly.
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(6);
    // The unused fourth column takes the spare width, which keeps star, caption and input together
    // at the left.
    g->setColumnStretch(3, 1);
    return g;
}

// Appends below the rows already there, so the order of calls is the order on screen. A null star
// leaves column 0 empty, as on the update page, where no field is marked.
void AddRow(QGridLayout* g, QLabel* star, const char* caption, QWidget* input) {
    // Read once before anything is added; the first addWidget can raise the count, and the three
    // cells must share one row.
    const int row = g->rowCount();
    if (star) g->addWidget(star, row, 0);
    g->addWidget(Caption(input->parentWidget(), caption), row, 1);
    input->setFixedSize(280, 30);
    g->addWidget(input, row, 2);
}

// A page of the dialog: its column of rows and header.
QVBoxLayout* NewPage(QTabWidget* pages, QWidget* page, const char* caption, QLabel* header) {
    pages->addTab(page, QString::fromUtf8(caption));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 12, 24, 10);
    column->setSpacing(6);
    header->setWordWrap(true);
    column->addWidget(header);
    return column;
}

// The buttons centred in a row at the page's foot.
void AddButtonRow(QVBoxLayout* page, std::initializer_list<QPushButton*> buttons) {
    // Takes the free height above the buttons, so they stay at the foot when panels are hidden or
    // the dialog grows.
    page->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    row->addStretch(1);
    page->addLayout(row);
}

// The country choices: "－请选择－" and every country, "－请选择－" shown while empty.
void FillCountries(viewlib::TIntelligentSearch* box, const QStringList& countries) {
    box->ClearItems();
    box->DefaultText = QString::fromUtf8(PleaseSelectText);
    for (const QString& n : WithPleaseSelect(countries)) box->AddItem(n);
    // Cleared last, so a country left from an earlier fill does not stay selected among the new
    // choices.
    box->SetText({});
}

std::string ManagerMessage(payeecore::ITaxNsrManager& m) {
    return m.GetErrorInfo()->GetErrorMsg();
}

}  // namespace

// --- rules

std::string SFZYCRYCheck(payeecore::INsrItem& p, const TSFZYCRYPanels& shown,
                         rtl::TDateTime today) {
    // The rules run in a fixed order and the first one broken gives the message; an empty result
    // means the person passes. Rules tied to a panel are skipped while it is hidden, as the user
    // could not correct the value there.
    if (shown.NSRSBH && p.GetNSRSBH().empty()) return "请正确填写人员的纳税人识别号。";
    if (p.GetXM().empty()) return "人员[姓名]未填写。";
    if (shown.ZJXX) {
        const std::string number = p.GetZZHM();
        if (number.empty()) return "人员[证照号码]未填写。";
        // The limit counts GBK length, where a Chinese character takes two bytes: 30 digits pass,
        // 16 Chinese characters (32) do not.
        if (rtl::GbkLength(number) > 30) return "人员[证照号码]长度不能超过30位。";
        if (payeecore::CheckExistTSZF(number))
            return "人员[证照号码]不能包含特殊字符" + payeecore::GetTSZFText() + "。";
    }
    // A phone is optional for a non-employee but must be well formed once given; an employee must
    // have one. The size test counts bytes, so 11 plain digits give exactly 11.
    const std::string phone = p.GetLXDH();
    if (!phone.empty()) {
        if (!framework::GlobalVarsBaseFuncs()->CheckMobile(phone) || phone.size() != 11)
            return PhoneText;
    } else if (p.GetSFGY()) {
        return PhoneText;
    }
    // Applies to non-employees too: they may leave the date empty, but a date they do give must be
    // valid. The emptiness rule after it is for employees alone.
    if (IsBadDate(p.GetRZSGRQ())) return "人员[任职受雇日期]不正确。";
    if (p.GetSFGY() && IsEmptyDate(p.GetRZSGRQ())) return "人员[任职受雇日期]未填写。";
    if (shown.GJ) {
        // Refuses an empty code, "-1" and a code the country dictionary has no name for, so text
        // that matched no country does not get through.
        const std::string gj = p.GetGJ();
        if (gj.empty() || gj == "-1" || NameOfCode(CodeDicts()->GetGJDQCodeDict(), gj).empty())
            return "人员[国籍(地区)]未正确填写。";
    }
    if (shown.Other) {
        // -1 is what SetOtherDataToNsrItem stores when the chosen text has no numeric code in the
        // dictionary.
        if (p.GetXB() == -1) return "人员[性别]未填写。";
        // Today itself is refused as well: with today = 45000, 45000 fails and 44999 passes.
        if (p.GetCSNY() >= today) return "人员[出生日期]不能大于等于今天。";
        if (IsBadDate(p.GetCSNY())) return "人员[出生日期]不正确。";
        if (IsEmptyDate(p.GetCSNY())) return "人员[出生日期]未填写。";
        if (IsBadDate(p.GetSCRJSJ())) return "人员[首次入境时间]不正确。";
        if (IsBadDate(p.GetYJLJSJ())) return "人员[预计离境时间]不正确。";
        if (p.GetSFJWRY() && p.GetCSD().empty()) return "人员[出生国家(地区)]未正确选择，请修改！";
        // The travel dates are mandatory only for an employee from abroad. Others may leave them
        // empty, though the two validity tests above still apply to what they enter.
        if (p.GetSFJWRY() && p.GetSFGY()) {
            if (IsEmptyDate(p.GetSCRJSJ())) return "境外雇员的[首次入境时间]不能为空。";
            if (IsEmptyDate(p.GetYJLJSJ())) return "境外雇员的[预计离境时间]不能为空。";
            if (p.GetSCRJSJ() > p.GetYJLJSJ()) return "人员[预计离境时间]必须大于[首次入境时间]。";
        }
    }
    return {};
}

// The kind is the one QuerySFZYCRYItem sent: 1 for the document number situation, anything else
// for the taxpayer number one.
std::string SFZYCRYNotConfirmedText(int kind) {
    return kind == 1 ? "该人员未在税务局采集过人员信息，请通知其本人先前往办税服务厅进行信息采集，"
                       "办理完毕后再通过该功能进行添加。"
                     : "未查询到该人员的采集信息，请核对纳税人识别号、姓名和国籍是否填写正确。";
}

// Mirrors the conditional rules of SFZYCRYCheck, so change both together. A Chinese employee gets
// stars on the employment date and phone; a foreign non-employee on the birth country alone; a
// foreign employee on all five.
TSFZYCRYStars SFZYCRYStarsOf(bool employee, bool chinese) {
    TSFZYCRYStars s;
    s.RZSGRQ = s.DH = employee;
    s.AbroadInputs = !chinese;
    s.CSD = !chinese;
    s.SCRJSJ = s.YJLJSJ = !chinese && employee;
    return s;
}

// Finds persons whose name or number contains the text, ignoring case; an empty text matches
// everyone. An entry keeps the person's position in the list, not its own: if only persons 4 and 9
// match, the entries carry 4 and 9. The list must therefore stay unchanged while entries are in
// use.
std::vector<TPickEntry> PickListEntries(payeecore::INsrItems& persons, const QString& text,
                                        int by) {
    std::vector<TPickEntry> entries;
    const QString wanted = text.toUpper();
    // The limit counts matches, not persons looked at, so a match far down the list is still found
    // while there is room.
    for (int32_t i = 0; i < persons.GetCount() && int(entries.size()) < PickListMax; ++i) {
        auto p = persons.GetNsrItem(i);
        const QString name = Q(p->GetXM());
        const QString number = Q(p->GetZZHM());
        // Only this field is searched. The bracketed staff number or name added below is for
        // display and does not make a person match.
        const QString searched = by == PickByName ? name : number;
        if (!wanted.isEmpty() && !searched.toUpper().contains(wanted)) continue;
        QString shown;
        if (by == PickByName)
            shown = p->GetGH().empty() ? name : name + "[" + Q(p->GetGH()) + "]";
        else
            shown = number + "[" + name + "]";
        entries.push_back({shown, int(i)});
    }
    return entries;
}

// An empty result allows the update. The test for a picked person comes first because the later
// ones read from it, and btnUpdateClick relies on it too before it dereferences the same pointer.
std::string NameUpdateRefusal(const QString& name, const QString& number,
                              payeecore::INsrItem* picked) {
    if (name.trimmed().isEmpty() || number.trimmed().isEmpty() || !picked)
        return "请先确定要更新的人员信息。";
    // Status 1 is tested before the employment state, so a person for whom both refusals hold is
    // told to fetch the feedback first.
    if (picked->GetSBZT() == 1) return "该人员当前为报送状态为待反馈，不允许更新，请先获取反馈。";
    if (picked->GetRZZT() == 0 || picked->GetRZZT() == 3) return "该人员当前姓名可直接修改，无需更新。";
    return {};
}

// --- the dialog

TfrmAddSFZYCRYView::TfrmAddSFZYCRYView(QWidget* parent) : Tfrm_CustomedDlg(parent) {
    setObjectName("frmAddSFZYCRYView");
    SetTitle(QStringLiteral("特殊情形处理"));
    resize(640, 500);
    // NsrItemVerify calls this at each check instead of keeping a date, so a dialog left open past
    // midnight compares with the new day.
    Today = [] { return rtl::Date(); };

    // Each page carries its own buttons.
    pnl_Bottom->hide();
    pgControl = Named<QTabWidget>(pnlBody, "pgControl");
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(16, 10, 16, 10);
    body->addWidget(pgControl);

    // Page "人员添加".
    tsAdd = Named<QWidget>(pgControl, "tsAdd");
    lblHeader = Named<QLabel>(tsAdd, "lblHeader");
    lblHeader->setText(QStringLiteral("本功能对符合下面条件的人员进行处理："));
    auto* add = NewPage(pgControl, tsAdd, "人员添加", lblHeader);
    rbSFZ = Named<QRadioButton>(tsAdd, "rbSFZ");
    rbSFZ->setText(QStringLiteral("居民身份证号码不符合公安系统一般赋码规则"));
    rbNSRSBH = Named<QRadioButton>(tsAdd, "rbNSRSBH");
    rbNSRSBH->setText(QStringLiteral("除居民身份证以外已从税务机关取得纳税人识别号的人员"));
    add->addWidget(rbSFZ);
    add->addWidget(rbNSRSBH);

    pnlNSRSBH = Named<QWidget>(tsAdd, "pnlNSRSBH");
    edtEdtNSRSBH = Named<viewlib::TUlvEdit>(pnlNSRSBH, "edtEdtNSRSBH");
    AddRow(RowsOf(pnlNSRSBH), Star(pnlNSRSBH, "lbl_NSRSBH"), "纳税人识别号:", edtEdtNSRSBH);
    pnlRYXM = Named<QWidget>(tsAdd, "pnlRYXM");
    edtXM = Named<viewlib::TUlvEdit>(pnlRYXM, "edtXM");
    AddRow(RowsOf(pnlRYXM), Star(pnlRYXM, "lbl_XM"), "姓名:", edtXM);
    pnlZJXX = Named<QWidget>(tsAdd, "pnlZJXX");
    {
        auto* g = RowsOf(pnlZJXX);
        edtZZLX = Named<viewlib::TUlvEdit>(pnlZJXX, "edtZZLX");
        // Disabled because the type is not a choice here: rbSFZClick fills in the name of SFZCode.
        edtZZLX->setEnabled(false);
        AddRow(g, Star(pnlZJXX, "lbl_ZZLX"), "证照类型:", edtZZLX);
        edtSFZ = Named<viewlib::TUlvEdit>(pnlZJXX, "edtSFZ");
        AddRow(g, Star(pnlZJXX, "lbl_SFZ"), "证照号码:", edtSFZ);
    }
    pnlGJ = Named<QWidget>(tsAdd, "pnlGJ");
    cbbEdtGJ = Named<viewlib::TIntelligentSearch>(pnlGJ, "cbbEdtGJ");
    AddRow(RowsOf(pnlGJ), Star(pnlGJ, "lbl_GJ"), "国籍(地区):", cbbEdtGJ);
    pnlSGXX = Named<QWidget>(tsAdd, "pnlSGXX");
    {
        auto* g = RowsOf(pnlSGXX);
        cbbEdtSFGY = Named<viewlib::TUlvComboBox>(pnlSGXX, "cbbEdtSFGY");
        AddRow(g, Star(pnlSGXX, "lbl_SFGY"), "是否雇员:", cbbEdtSFGY);
        edtLXDH = Named<viewlib::TUlvEdit>(pnlSGXX, "edtLXDH");
        // Matches the length of 11 that SFZYCRYCheck demands; shorter input is still possible and
        // is refused there.
        edtLXDH->setMaxLength(11);
        lbl_DH = Star(pnlSGXX, "lbl_DH");
        AddRow(g, lbl_DH, "手机号码:", edtLXDH);
        dtpEdtRZSGRQ = Named<viewlib::TktXPTolvikDateEdit>(pnlSGXX, "dtpEdtRZSGRQ");
        lbl_RZSGRQ = Star(pnlSGXX, "lbl_RZSGRQ");
        AddRow(g, lbl_RZSGRQ, "任职受雇日期:", dtpEdtRZSGRQ);
    }
    pnlOther = Named<QWidget>(tsAdd, "pnlOther");
    {
        auto* g = RowsOf(pnlOther);
        cbbEdtXB = Named<viewlib::TUlvComboBox>(pnlOther, "cbbEdtXB");
        AddRow(g, Star(pnlOther, "lbl_XB"), "性别:", cbbEdtXB);
        dtpEdtCSNY = Named<viewlib::TktXPTolvikDateEdit>(pnlOther, "dtpEdtCSNY");
        AddRow(g, Star(pnlOther, "lbl_CSNY"), "出生日期:", dtpEdtCSNY);
        cbbEdtCSD = Named<viewlib::TIntelligentSearch>(pnlOther, "cbbEdtCSD");
        lbl_CSD = Star(pnlOther, "lbl_CSD");
        AddRow(g, lbl_CSD, "出生国家(地区):", cbbEdtCSD);
        dtpEdtSCRJSJ = Named<viewlib::TktXPTolvikDateEdit>(pnlOther, "dtpEdtSCRJSJ");
        lbl_SCRJSJ = Star(pnlOther, "lbl_SCRJSJ");
        AddRow(g, lbl_SCRJSJ, "首次入境时间:", dtpEdtSCRJSJ);
        dtpEdtYJLJSJ = Named<viewlib::TktXPTolvikDateEdit>(pnlOther, "dtpEdtYJLJSJ");
        lbl_YJLJSJ = Star(pnlOther, "lbl_YJLJSJ");
        AddRow(g, lbl_YJLJSJ, "预计离境时间:", dtpEdtYJLJSJ);
    }
    // This order is the order on screen. Hidden panels take up no room, so each step shows its own
    // rows without gaps.
    for (QWidget* panel : {pnlNSRSBH, pnlRYXM, pnlZJXX, pnlGJ, pnlSGXX, pnlOther})
        add->addWidget(panel);
    // The order makes 保存 take 下一步's place while that is hidden, and 取消's in step 2.
    btnStep = DialogButton(tsAdd, "btnStep", "下一步");
    btnSave = DialogButton(tsAdd, "btnSave", "保存");
    btnCancel1 = DialogButton(tsAdd, "btnCancel1", "取消");
    AddButtonRow(add, {btnStep, btnSave, btnCancel1});

    // Page "姓名更新".
    tsUpdate = Named<QWidget>(pgControl, "tsUpdate");
    lblUpdateHeader = Named<QLabel>(tsUpdate, "lblUpdateHeader");
    lblUpdateHeader->setText(QStringLiteral(
        "本功能主要是更新在税务局端已变更过人员姓名，但在本系统中无法手动修改的人员姓名。"));
    auto* upd = NewPage(pgControl, tsUpdate, "姓名更新", lblUpdateHeader);
    auto* fields = new QWidget(tsUpdate);
    auto* g = RowsOf(fields);
    edtEdtXM = Named<viewlib::TUlvEdit>(fields, "edtEdtXM");
    AddRow(g, nullptr, "姓名:", edtEdtXM);
    edtEdtZZLX = Named<viewlib::TUlvEdit>(fields, "edtEdtZZLX");
    // Filled by ShowPicked from the picked person. It can be clicked, for instance to copy the
    // text, but Tab passes over it from name to number.
    edtEdtZZLX->setReadOnly(true);
    edtEdtZZLX->setMaxLength(80);
    edtEdtZZLX->setFocusPolicy(Qt::ClickFocus);
    AddRow(g, nullptr, "证照类型:", edtEdtZZLX);
    edtEdtZZHM = Named<viewlib::TUlvEdit>(fields, "edtEdtZZHM");
    AddRow(g, nullptr, "证照号码:", edtEdtZZHM);
    upd->addWidget(fields);
    btnUpdate = DialogButton(tsUpdate, "btnUpdate", "更新");
    btnCancel2 = DialogButton(tsUpdate, "btnCancel2", "取消");
    AddButtonRow(upd, {btnUpdate, btnCancel2});
    // The pick list floats over the page, outside its layout.
    pnlListBox = Named<QWidget>(tsUpdate, "pnlListBox");
    pnlListBox->setStyleSheet("#pnlListBox { border: 1px solid #C8D2DC; background: white; }");
    auto* box = new QVBoxLayout(pnlListBox);
    box->setContentsMargins(1, 1, 1, 1);
    lstNsr = Named<QListWidget>(pnlListBox, "lstNsr");
    lstNsr->setFrameShape(QFrame::NoFrame);
    box->addWidget(lstNsr);
    // Stays hidden until FillPickList finds a match.
    pnlListBox->hide();

    // The clicked signal comes from the user and not from setChecked, so the handlers can call
    // setChecked themselves without running again.
    connect(rbSFZ, &QRadioButton::clicked, this, [this] { rbSFZClick(); });
    connect(rbNSRSBH, &QRadioButton::clicked, this, [this] { rbNSRSBHClick(); });
    // Connected after both pages were added; adding the first page changes the current index and
    // would otherwise run the handler during construction.
    connect(pgControl, &QTabWidget::currentChanged, this, [this] { pgControlChange(); });
    connect(btnStep, &QPushButton::clicked, this, [this] { btnStepClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel1, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnCancel2, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    connect(cbbEdtSFGY, &QComboBox::currentIndexChanged, this, [this] { cbbEdtSFGYChange(); });
    cbbEdtGJ->OnCompleteSelect = [this](viewlib::TIntelligentSearch*, const QVariant&) {
        ApplyStars();
    };
    // textEdited fires for typing but not for setText, so writing a picked person into the fields
    // does not open the list again.
    connect(edtEdtXM, &QLineEdit::textEdited, this, [this] { FillPickList(edtEdtXM); });
    connect(edtEdtZZHM, &QLineEdit::textEdited, this, [this] { FillPickList(edtEdtZZHM); });
    connect(lstNsr, &QListWidget::itemClicked, this, [this] { PickSelected(); });
    connect(lstNsr, &QListWidget::itemDoubleClicked, this, [this] { PickSelected(); });
    // The filter handles focus and keys for these four: leaving the document number, and opening,
    // steering and closing the pick list.
    for (QObject* o : {static_cast<QObject*>(edtSFZ), static_cast<QObject*>(edtEdtXM),
                       static_cast<QObject*>(edtEdtZZHM), static_cast<QObject*>(lstNsr)})
        o->installEventFilter(this);
    // Set once all controls exist; until then eventFilter passes events straight to the base
    // class, as its comparisons read these pointers.
    FBuilt = true;

    try {
        // One item collects the person being added, the list serves the name search. If this
        // fails, the error is logged and the dialog is still constructed.
        FManager = GetTaxNsrManager();
        if (FManager) {
            FNsrItem = FManager->NewNsrItem();
            FNsrList = FManager->NewNsrItems();
        }
    } catch (const std::exception& e) {
        LogAddSFZYCRYError("FormCreate", e);
    }
}

TfrmAddSFZYCRYView::~TfrmAddSFZYCRYView() = default;

// Gives an empty string when the country dictionary is not available.
std::string TfrmAddSFZYCRYView::ChinaName() const {
    auto gjdq = CodeDicts()->GetGJDQCodeDict();
    return gjdq ? gjdq->GetNameByCode(gjdq->GetChinaCode()) : std::string();
}

bool TfrmAddSFZYCRYView::IsEmployee() const { return cbbEdtSFGY->currentText() == "是"; }
// Compares display names, not codes, so text other than China's exact dictionary name counts as
// foreign.
bool TfrmAddSFZYCRYView::IsChinese() const { return S(cbbEdtGJ->Text()) == ChinaName(); }

// Puts the dialog in its starting state. An exception ends the filling at that point and is
// logged; what was filled before stays.
void TfrmAddSFZYCRYView::FormShow() {
    try {
        auto dicts = CodeDicts();
        rbSFZ->setChecked(true);
        {
            // Clearing and refilling would each report an index change and run ApplyStars on
            // half-filled choices. It is called once at the end instead.
            const QSignalBlocker block(cbbEdtSFGY);
            cbbEdtSFGY->clear();
            cbbEdtSFGY->addItems(NamesOf(dicts->GetSIFUCodeDict()));
            cbbEdtSFGY->setCurrentIndex(0);
        }
        cbbEdtXB->clear();
        cbbEdtXB->addItems(NamesOf(dicts->GetNSRXBCodeDict()));
        cbbEdtXB->setCurrentIndex(0);
        if (FNsrList && FManager) {
            // Emptied first, so that showing the dialog again does not list the persons twice.
            FNsrList->Clear();
            FNsrList->AddNsrItems(FManager->GetNsrItems().Get());
        }
        const QStringList countries = NamesOf(dicts->GetGJDQCodeDict());
        FillCountries(cbbEdtGJ, countries);
        FillCountries(cbbEdtCSD, countries);
        for (viewlib::TktXPTolvikDateEdit* d : {dtpEdtRZSGRQ, dtpEdtCSNY, dtpEdtSCRJSJ, dtpEdtYJLJSJ})
            d->SetDate({});
        if (QFontDatabase::families().contains(QStringLiteral("KaiXinSong")))
            edtXM->setFont(QFont(QStringLiteral("KaiXinSong")));
        pgControl->setCurrentWidget(tsAdd);
        // Called directly because setCurrentWidget reports no change when the page is already
        // current, and the panels would then keep their old visibility.
        rbSFZClick();
        ApplyStars();
    } catch (const std::exception& e) {
        LogAddSFZYCRYError("FormShow", e);
    }
}

// Enters step 0. Inputs are dropped only when coming from another step, so going to the update
// page and back in step 0 keeps what was typed.
void TfrmAddSFZYCRYView::rbSFZClick() {
    if (FStep != 0) {
        FStep = 0;
        ResetSFZYCRYInputs();
    }
    rbSFZ->setChecked(true);
    // This visibility is also what SetDataToNsrItem and NsrItemVerify read, so showing another
    // panel here changes what is stored and checked.
    for (QWidget* w : {pnlRYXM, pnlZJXX, pnlSGXX}) w->show();
    for (QWidget* w : {pnlNSRSBH, pnlGJ, pnlOther}) w->hide();
    try {
        edtZZLX->setText(Q(NameOfCode(CodeDicts()->GetZZLXCodeDict(), SFZCode)));
    } catch (const std::exception& e) {
        LogAddSFZYCRYError("rbSFZClick", e);
    }
    btnStep->hide();
    btnSave->show();
    btnCancel1->show();
    resize(width(), 500);
}

void TfrmAddSFZYCRYView::rbNSRSBHClick() {
    // Only a change from step 0 clears the inputs. Coming back from step 2 keeps them, so the user
    // can correct the data and query again.
    if (FStep == 0) ResetSFZYCRYInputs();
    rbNSRSBH->setChecked(true);
    for (QWidget* w : {pnlNSRSBH, pnlRYXM, pnlGJ, pnlSGXX}) w->show();
    for (QWidget* w : {pnlZJXX, pnlOther}) w->hide();
    btnSave->hide();
    btnStep->setText(QStringLiteral("下一步"));
    btnStep->show();
    btnCancel1->show();
    FStep = 1;
    resize(width(), 500);
}

void TfrmAddSFZYCRYView::pgControlChange() {
    // Each state has its own height: 427 for the update page, 500 for steps 0 and 1, 690 for step
    // 2 with its extra rows.
    if (pgControl->currentWidget() == tsUpdate) {
        resize(width(), 427);
        return;
    }
    pnlListBox->hide();
    // Back on "人员添加" the first situation, whichever was chosen before.
    rbSFZClick();
}

// Runs when the focus leaves the document number, so the data that follows from the number is in
// the item before saving. An empty number leaves the item as it was.
void TfrmAddSFZYCRYView::edtSFZExit() {
    const std::string number = rtl::Trim(S(edtSFZ->text()));
    if (number.empty() || !FNsrItem) return;
    try {
        FNsrItem->SetZZLX(SFZCode);
        FNsrItem->SetZZHM(number);
        FNsrItem->RefreshAllDataByZZHM();
        // Comes after the refresh, so a value the refresh may have put there does not remain.
        FNsrItem->SetGZDW("");
    } catch (const std::exception& e) {
        LogAddSFZYCRYError("edtSFZExit", e);
    }
}

void TfrmAddSFZYCRYView::cbbEdtSFGYChange() { ApplyStars(); }

// Depends on both employee and country, so it has to run after either changes; ShowStep2 also
// calls it when the starred rows appear.
void TfrmAddSFZYCRYView::ApplyStars() {
    const TSFZYCRYStars s = SFZYCRYStarsOf(IsEmployee(), IsChinese());
    lbl_RZSGRQ->setVisible(s.RZSGRQ);
    lbl_DH->setVisible(s.DH);
    lbl_CSD->setVisible(s.CSD);
    lbl_SCRJSJ->setVisible(s.SCRJSJ);
    lbl_YJLJSJ->setVisible(s.YJLJSJ);
    // Emptied before being disabled: otherwise birth country and travel dates typed for a
    // foreigner would be stored with a person since changed to Chinese.
    if (!s.AbroadInputs) {
        cbbEdtCSD->SetText({});
        dtpEdtSCRJSJ->SetDate({});
        dtpEdtYJLJSJ->SetDate({});
    }
    cbbEdtCSD->setEnabled(s.AbroadInputs);
    dtpEdtSCRJSJ->setEnabled(s.AbroadInputs);
    dtpEdtYJLJSJ->setEnabled(s.AbroadInputs);
}

// Copies the inputs of the shown panels; values belonging to hidden panels keep what the item
// already had, apart from the country. isVisibleTo asks whether a panel would show within the
// dialog, so it does not depend on the dialog itself being on screen.
void TfrmAddSFZYCRYView::SetDataToNsrItem() {
    try {
        auto dicts = CodeDicts();
        auto gjdq = dicts->GetGJDQCodeDict();
        payeecore::INsrItem& p = *FNsrItem;
        if (pnlNSRSBH->isVisibleTo(this)) p.SetNSRSBH(rtl::Trim(S(edtEdtNSRSBH->text())));
        if (pnlRYXM->isVisibleTo(this)) p.SetXM(rtl::Trim(S(edtXM->text())));
        if (pnlZJXX->isVisibleTo(this)) {
            p.SetZZLX(SFZCode);
            p.SetZZHM(rtl::Trim(S(edtSFZ->text())));
        }
        // China is the default for step 0, where the country panel is hidden. SFJWRY is derived
        // from the final code, so it must follow both assignments.
        p.SetGJ(gjdq->GetChinaCode());
        if (pnlGJ->isVisibleTo(this)) p.SetGJ(gjdq->GetCodeByNameOrExt(S(cbbEdtGJ->Text())));
        p.SetSFJWRY(p.GetGJ() != gjdq->GetChinaCode());
        if (pnlSGXX->isVisibleTo(this)) {
            p.SetSFGY(dicts->GetSIFUCodeDict()->GetYesNoValue(S(cbbEdtSFGY->currentText())) == 1);
            p.SetLXDH(rtl::Trim(S(edtLXDH->text())));
            p.SetRZSGRQ(FromQDate(dtpEdtRZSGRQ->Date()));
        }
        if (pnlOther->isVisibleTo(this)) SetOtherDataToNsrItem();
        std::string params;
        framework::GlobalVarsBaseFuncs()->SetParamValue(params, "COL_USERCHANGE", "ZZHM");
        // Runs after the inputs are in place, with the number named as the changed column in the
        // parameters.
        p.RefreshData(params);
        p.SetSFBMD(true);
    } catch (const std::exception& e) {
        LogAddSFZYCRYError("SetDataToNsrItem", e);
    }
}

// Separate from SetDataToNsrItem because step 2 saves through it alone: the values confirmed by
// the query are then not read again from the inputs.
void TfrmAddSFZYCRYView::SetOtherDataToNsrItem() {
    try {
        auto dicts = CodeDicts();
        payeecore::INsrItem& p = *FNsrItem;
        // Two lookups, from name to code and from code to number; if the text gives no number, -1
        // results and the check asks for the sex.
        p.SetXB(rtl::StrToIntDef(CodeOfName(dicts->GetNSRXBCodeDict(), S(cbbEdtXB->currentText())),
                                 -1));
        p.SetCSNY(FromQDate(dtpEdtCSNY->Date()));
        p.SetCSD(dicts->GetGJDQCodeDict()->GetCodeByNameOrExt(S(cbbEdtCSD->Text())));
        p.SetSCRJSJ(FromQDate(dtpEdtSCRJSJ->Date()));
        p.SetYJLJSJ(FromQDate(dtpEdtYJLJSJ->Date()));
    } catch (const std::exception& e) {
        LogAddSFZYCRYError("SetOtherDataToNsrItem", e);
    }
}

// Returns 0 when the person passes and -1 otherwise, with the message left in the item's last
// error for the caller to show. An exception also counts as -1, so an unfinished check does not
// let the person through.
int TfrmAddSFZYCRYView::NsrItemVerify() {
    try {
        TSFZYCRYPanels shown;
        shown.NSRSBH = pnlNSRSBH->isVisibleTo(this);
        shown.ZJXX = pnlZJXX->isVisibleTo(this);
        shown.GJ = pnlGJ->isVisibleTo(this);
        shown.Other = pnlOther->isVisibleTo(this);
        const std::string message = SFZYCRYCheck(*FNsrItem, shown, Today());
        if (message.empty()) return 0;
        FNsrItem->GetLastError()->SetError(1, message);
    } catch (const std::exception& e) {
        LogAddSFZYCRYError("NsrItemVerify", e);
    }
    return -1;
}

// True means the person may go on; on false a message has already been shown, so callers add none.
// The local rules come first, which spares a request for data that would be refused anyway.
bool TfrmAddSFZYCRYView::QuerySFZYCRYItem() {
    if (NsrItemVerify() == -1) {
        ShowMessage(FNsrItem->GetLastError()->GetErrorMsg());
        return false;
    }
    const int kind = rbSFZ->isChecked() ? 1 : 2;
    // The manager's calls take a list, so the single person is wrapped in a temporary one.
    auto list = FManager->NewNsrItems();
    list->AddNsr(FNsrItem.Get());
    if (FManager->VerifySFZYCRYInfo(kind, list.Get(),
                                    framework::GlobalVarsUIService()->GetProgressView().Get()) ==
        -1) {
        ShowMessage(ManagerMessage(*FManager));
        return false;
    }
    // A completed request is not yet a confirmation: the answer is this tag on the item, and
    // anything but "Y" means the person was not confirmed.
    if (FNsrItem->GetTagValue("sfbmd") == "Y") return true;
    ShowMessage(SFZYCRYNotConfirmedText(kind));
    return false;
}

// On failure FNsrItem stays in place, so the entered person is not lost; on success a fresh item
// replaces it.
bool TfrmAddSFZYCRYView::SaveSFZYCRYItem() {
    auto list = FManager->NewNsrItems();
    list->AddNsr(FNsrItem.Get());
    if (FManager->SaveObjects(list.Get(), "SAVETYPE=INSERT;", false, nullptr) == -1) {
        viewlib::ShowResultInfo(QString(), FManager->GetErrorInfo().Get(), QStringLiteral("关闭"));
        return false;
    }
    ShowMessage(SFZYCRYSavedText);
    // Not reset afterwards: one stored person is enough for the caller to reload, even if a later
    // addition is cancelled.
    FSaved = true;
    // The next addition is a person of its own; the stored one stays as it is.
    FNsrItem = FManager->NewNsrItem();
    return true;
}

void TfrmAddSFZYCRYView::btnSaveClick() {
    btnSave->setEnabled(false);
    // Lets waiting events run while the button is already disabled, before the longer work starts.
    framework::ProcessMessages();
    bool stored = false;
    if (FStep == 0) {
        SetDataToNsrItem();
        // The save runs only if the query confirmed the person.
        stored = QuerySFZYCRYItem() && SaveSFZYCRYItem();
    } else {
        // Step 2: the query was passed on the way here, so only the further details are read and
        // the rules run again, now including theirs.
        SetOtherDataToNsrItem();
        if (NsrItemVerify() == -1) {
            ShowMessage(FNsrItem->GetLastError()->GetErrorMsg());
        } else {
            // Must follow the verification, which demands this number while its panel is shown.
            FNsrItem->SetNSRSBH("");
            stored = SaveSFZYCRYItem();
        }
    }
    if (stored) {
        ResetSFZYCRYInputs();
        // Set before rbSFZClick, which would otherwise clear the inputs a second time.
        FStep = 0;
        rbSFZClick();
        ApplyStars();
    }
    btnSave->setEnabled(true);
}

// These six inputs are what step 1 sent to the query. They are locked in step 2, so the screen
// keeps showing the values that were confirmed.
void TfrmAddSFZYCRYView::SetStepInputsEnabled(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(edtEdtNSRSBH), static_cast<QWidget*>(edtXM),
                       static_cast<QWidget*>(cbbEdtSFGY), static_cast<QWidget*>(edtLXDH),
                       static_cast<QWidget*>(dtpEdtRZSGRQ), static_cast<QWidget*>(cbbEdtGJ)})
        w->setEnabled(on);
}

void TfrmAddSFZYCRYView::ShowStep2() {
    for (QWidget* w : {pnlNSRSBH, pnlRYXM, pnlGJ, pnlSGXX, pnlOther}) w->show();
    btnStep->setText(QStringLiteral("上一步"));
    btnSave->show();
    // Step 2 is left through 上一步, which asks before giving up the operation.
    btnCancel1->hide();
    SetStepInputsEnabled(false);
    FStep = 2;
    resize(width(), 690);
    // Centres the taller dialog vertically and keeps its horizontal place: on a screen 1080 high,
    // a height of 690 gives y = (1080 - 690) / 2 = 195.
    if (QScreen* screen = this->screen()) move(x(), (screen->geometry().height() - height()) / 2);
    ApplyStars();
}

// Goes forward from step 1 if the query confirms the person, and otherwise back from step 2 after
// a question. The button is disabled meanwhile, so a second click cannot start another query.
void TfrmAddSFZYCRYView::btnStepClick() {
    btnStep->setEnabled(false);
    if (FStep == 1) {
        SetDataToNsrItem();
        if (QuerySFZYCRYItem()) ShowStep2();
    } else if (framework::GlobalVarsUIService()->Confirm("是否放弃当前操作？", "") ==
               svclib::mrYes) {
        // Unlocked here because rbNSRSBHClick resets the inputs, and with them the lock, only when
        // coming from step 0.
        SetStepInputsEnabled(true);
        rbNSRSBHClick();
    }
    btnStep->setEnabled(true);
}

// Clears the controls and not FNsrItem; values already copied stay in the item until they are
// overwritten or the item is replaced.
void TfrmAddSFZYCRYView::ResetSFZYCRYInputs() {
    for (viewlib::TUlvEdit* e : {edtEdtNSRSBH, edtXM, edtSFZ, edtLXDH}) e->clear();
    cbbEdtGJ->SetText({});
    cbbEdtCSD->SetText({});
    for (viewlib::TktXPTolvikDateEdit* d : {dtpEdtRZSGRQ, dtpEdtCSNY, dtpEdtSCRJSJ, dtpEdtYJLJSJ})
        d->SetDate({});
    if (cbbEdtSFGY->count() > 0) cbbEdtSFGY->setCurrentIndex(0);
    if (cbbEdtXB->count() > 0) cbbEdtXB->setCurrentIndex(0);
    // Enabled after the choices are reset: a changed index runs ApplyStars, which may disable some
    // of these inputs.
    SetStepInputsEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(edtSFZ), static_cast<QWidget*>(cbbEdtXB),
                       static_cast<QWidget*>(dtpEdtCSNY), static_cast<QWidget*>(cbbEdtCSD),
                       static_cast<QWidget*>(dtpEdtSCRJSJ), static_cast<QWidget*>(dtpEdtYJLJSJ)})
        w->setEnabled(true);
}

// --- the name update

void TfrmAddSFZYCRYView::FillPickList(viewlib::TUlvEdit* edit) {
    if (!FNsrList) return;
    // Remembered so that PickSelected can return the focus and LeavePicking can tell whether
    // picking still goes on.
    FPickEdit = edit;
    const int by = edit == edtEdtXM ? PickByName : PickByNumber;
    lstNsr->setProperty("tag", by);
    lstNsr->clear();
    for (const TPickEntry& e : PickListEntries(*FNsrList, edit->text().trimmed(), by)) {
        auto* item = new QListWidgetItem(e.Text, lstNsr);
        // The position in FNsrList travels with the row, because filtering makes row numbers
        // differ from it.
        item->setData(Qt::UserRole, e.Index);
    }
    if (lstNsr->count() == 0) {
        pnlListBox->hide();
        return;
    }
    // Preselected so that Enter takes the first match without an arrow key.
    lstNsr->setCurrentRow(0);
    // The list is placed in the page's coordinates, overlapping the field by 2 pixels so the
    // borders meet. With a field 280 wide it is 280 wide for names and 340 for numbers, whose rows
    // also carry the name.
    const QPoint at = edit->mapTo(tsUpdate, QPoint(0, edit->height() - 2));
    pnlListBox->setGeometry(at.x(), at.y(), edit->width() + (by == PickByNumber ? 60 : 0), 120);
    pnlListBox->raise();
    pnlListBox->show();
}

// Serves clicks and Enter alike. A double click arrives here more than once and simply picks the
// same row again.
void TfrmAddSFZYCRYView::PickSelected() {
    QListWidgetItem* item = lstNsr->currentItem();
    if (!item || !FNsrList) return;
    FPickedNsrItem = FNsrList->GetNsrItem(item->data(Qt::UserRole).toInt());
    ShowPicked();
    pnlListBox->hide();
    if (FPickEdit) FPickEdit->setFocus();
}

// Makes the fields show the picked person, or nothing if none was picked. Half-typed search text
// is replaced, so name and number cannot come from different persons.
void TfrmAddSFZYCRYView::ShowPicked() {
    const QSignalBlocker b1(edtEdtXM), b2(edtEdtZZHM);
    if (!FPickedNsrItem) {
        edtEdtXM->clear();
        edtEdtZZHM->clear();
        edtEdtZZLX->clear();
        return;
    }
    edtEdtXM->setText(Q(FPickedNsrItem->GetXM()));
    edtEdtZZHM->setText(Q(FPickedNsrItem->GetZZHM()));
    // Name and number are already set, so a failing dictionary lookup costs only the type text.
    try {
        edtEdtZZLX->setText(
            Q(NameOfCode(CodeDicts()->GetZZLXCodeDict(), FPickedNsrItem->GetZZLX())));
    } catch (const std::exception& e) {
        LogAddSFZYCRYError("lstNsrClick", e);
    }
}

// Picking goes on while the focus is in the list or in the field the list belongs to. Moving from
// name to number also counts: FillPickList has made the number field FPickEdit by the time this
// queued call runs. The null test matters because FPickEdit may be null as well, and the two would
// then compare equal.
void TfrmAddSFZYCRYView::LeavePicking(QWidget* focus) {
    if (focus == lstNsr || (focus && focus == FPickEdit)) return;
    ShowPicked();
    pnlListBox->hide();
}

bool TfrmAddSFZYCRYView::eventFilter(QObject* watched, QEvent* e) {
    // The base dialog's panels send events while the controls are still being made.
    if (!FBuilt) return Tfrm_CustomedDlg::eventFilter(watched, e);
    // Null for other watched objects, so pickEdit tells the two search fields from the list and
    // the document number.
    viewlib::TUlvEdit* edit = watched == edtEdtXM     ? edtEdtXM
                              : watched == edtEdtZZHM ? edtEdtZZHM
                                                      : nullptr;
    const bool pickEdit = edit != nullptr;
    if (watched == edtSFZ && e->type() == QEvent::FocusOut) edtSFZExit();
    if (pickEdit && e->type() == QEvent::FocusIn) FillPickList(edit);
    if ((pickEdit || watched == lstNsr) && e->type() == QEvent::FocusOut) {
        // Focus moves on after this event: look at where it went once it is there.
        QMetaObject::invokeMethod(
            this, [this] { LeavePicking(QApplication::focusWidget()); }, Qt::QueuedConnection);
    }
    if ((pickEdit || watched == lstNsr) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool open = pnlListBox->isVisible();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed even with the list closed, so it does not travel on to the dialog
            // and trigger something there.
            if (open) PickSelected();
            return true;
        }
        // Consumed only while the list is open: the first Escape closes the list, the next one
        // goes on to normal handling.
        if (key == Qt::Key_Escape && open) {
            pnlListBox->hide();
            return true;
        }
        // For the search fields, which keep the focus while the arrows move the list's selection.
        // At either end the key is swallowed without effect: from row 0, Up gives -1 and is
        // ignored.
        if (pickEdit && open && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            const int row = lstNsr->currentRow() + (key == Qt::Key_Down ? 1 : -1);
            if (row >= 0 && row < lstNsr->count()) lstNsr->setCurrentRow(row);
            return true;
        }
    }
    return Tfrm_CustomedDlg::eventFilter(watched, e);
}

// Fetches the person's current data, brings the fields derived from the number into line, stores
// the person as an update and shows the result. A step that returns -1 ends the sequence with the
// manager's message.
void TfrmAddSFZYCRYView::btnUpdateClick() {
    const std::string refusal =
        NameUpdateRefusal(edtEdtXM->text(), edtEdtZZHM->text(), FPickedNsrItem.Get());
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // One request at a time: the button waits for the answer.
    btnUpdate->setEnabled(false);
    // A shared_ptr runs its deleter even for a null pointer, so the button is enabled again on
    // each way out, early returns and exceptions included.
    const std::shared_ptr<void> enable(nullptr, [this](void*) { btnUpdate->setEnabled(true); });
    try {
        payeecore::INsrItem& p = *FPickedNsrItem;
        auto view = framework::GlobalVarsUIService()->GetProgressView();
        if (FManager->SearchNSRInfo(&p, "", view.Get()) == -1) {
            ShowMessage(ManagerMessage(*FManager));
            return;
        }
        auto funcs = framework::GlobalVarsBaseFuncs();
        std::string number = p.GetZZHM();
        // The longer form is used only to derive sex and birth date; the number stored with the
        // person is not replaced. From 15 to 18 characters, two come from the full birth year and
        // one is the check character.
        if (rtl::Utf16Length(number) == 15) number = funcs->SFZ15To18(number);
        // Other document types do not encode sex and birth date, so their stored values are left
        // alone.
        if (p.GetZZLX() == SFZCode) {
            p.SetXB(funcs->GetSexFromSFZ(number));
            p.SetCSNY(funcs->StrToDateTime(funcs->GetBirthdayFromSFZ(number)));
        }
        auto list = FManager->NewNsrItems();
        list->AddNsr(&p);
        if (FManager->SaveObjects(list.Get(), "SAVETYPE=UPDATE;", false, nullptr) == -1) {
            ShowMessage(ManagerMessage(*FManager));
            return;
        }
        // Refreshed after the save and before ShowPicked, so the fields show the person's final
        // state.
        p.RefreshAllDataByZZHM();
        ShowPicked();
        ShowMessage("更新成功。");
    } catch (const std::exception& e) {
        LogAddSFZYCRYError("btnUpdateClick", e);
    }
}

// Returns true if at least one person was added while the dialog was open, however it was closed.
bool ShowAddSFZYCRYView() {
    TfrmAddSFZYCRYView dialog(QApplication::activeWindow());
    dialog.FormShow();
    dialog.ShowModal();
    return dialog.FSaved;
}

void TfrmNsrMgrView::NYCSFZClick() {
    // The list is reloaded only after an addition; the counts are refreshed either way.
    if (ShowAddSFZYCRYView()) LoadData(true);
    ShowCounts();
}

}  // namespace payeeview
