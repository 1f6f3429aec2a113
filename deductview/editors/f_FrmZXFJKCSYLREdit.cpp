/*
 * Edits one elderly-support deduction record in a window with a header (only child or not, sharing
 * method, monthly amount), a grid of supported elders and a grid of co-supporters. TSYLRRules
 * works on the object it is given and knows nothing of controls, while the window class carries
 * values between the record and the screen. An ended cell edit passes through EditedValue to those
 * rules, which run on a copy of the row. Header clicks go into the record at once, but typed
 * header values wait for CollectHeader, which Ctrl calls through a hook before the header check.
 * TaxpayerRows, worked out in DoInitForm, locks the header, and Ctrl.MainModified records changes
 * that lie outside the elder rows.
 */
#include "deductview/editors/f_FrmZXFJKCSYLREdit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "deductcore/api/f_Ulv_ZXFJKC_ResidentId.h"
#include "deductview/editors/f_FrmZXFJKCZNJYEdit.h"
#include "deductview/editors/f_GJDQPublic.h"
#include "deductview/editors/f_ZXFJKCEditPieces.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/DateTime.h"
#include "svclib/IBaseFuncs.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/EditRules.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/panel/VornPanel.h"

namespace deductview {

using deductcore::IUlv_ZXFJKC_GTSYR;
using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_SYLRMXB;
using deductcore::IUlv_ZXFJKC_SYLRZB;
using viewlib::TEditorKind;

namespace {

const TEditorTexts SYLRTexts{" 赡养老人支出信息", "赡养老人支出信息保存失败",
                             "Tfrm_ZXFJKCSYLREdit", false};

// These codes are stored in DSZN. ShowHeader and HeaderError compare with "10" alone, so an empty
// or unknown code counts as not an only child.
constexpr const char* OnlyChild = "10";
constexpr const char* NotOnlyChild = "20";
// The YNSRGX code RefreshCSNY fills in. It must stay equal to the code DoInitComboBox lists for
// 父母, or the drop-down would open without the current choice.
constexpr const char* Parents = "5";

// An entry's position is its column number elsewhere: CellText, Apply, AfterVerify and the combo
// constants all count by it. Inserting or moving a column means changing those together. The array
// is static so that the returned span stays valid.
std::span<const TEditColumn> SupportedColumns() {
    static constexpr TEditColumn columns[]{
        {"序号", "", 50, TEditorKind::None, 2},
        {"姓名", "XM", 100, TEditorKind::Text},
        {"身份证件类型", "ZZLX", 130, TEditorKind::Combo},
        {"身份证件号码", "ZZHM", 165, TEditorKind::Text},
        {"国籍(地区)", "GJDQ", 90, TEditorKind::Search},
        {"关系", "YNSRGX", 80, TEditorKind::Combo},
        {"出生日期", "CSRQ", 100, TEditorKind::DateEx},
        {"扣除有效期起", "KCYXQQ", 105, TEditorKind::DateEx},
        {"扣除有效期止", "KCYXQZ", 105, TEditorKind::None},
        {"更新时间", "GXSJ", 100, TEditorKind::None},
        {"采集来源", "CJLY", 90, TEditorKind::None},
        {"状态", "SBZTMC", 70, TEditorKind::None},
    };
    return columns;
}

// There is no serial-number column here, so the same fields sit one place lower than in the elder
// grid: the document kind is column 1 instead of 2. CoSupporterText and ApplyCoSupporter count by
// these positions.
std::span<const TEditColumn> CoSupporterColumns() {
    static constexpr TEditColumn columns[]{
        {"姓名", "XM", 100, TEditorKind::Text},
        {"身份证件类型", "ZZLX", 130, TEditorKind::Combo},
        {"身份证件号码", "ZZHM", 165, TEditorKind::Text},
        {"国籍(地区)", "GJDQ", 90, TEditorKind::Search},
        {"更新时间", "GXSJ", 100, TEditorKind::None},
        {"采集来源", "CJLY", 90, TEditorKind::None},
        {"状态", "SBZTMC", 70, TEditorKind::None},
    };
    return columns;
}

// The combo columns of the two grids: document kinds, and the supported person's relationship.
constexpr int KindCombo = 2;
// Both numbers are positions in SupportedColumns. The co-supporter grid also passes KindCombo to
// DoInitComboBox, although its own document kind is column 1, because the list to fill is the
// same.
constexpr int RelationCombo = 5;

// Reports false when the text is already there, which lets callers skip their follow-up rules.
// Confirming an unchanged document number therefore does not make Apply recompute the birth date
// or overwrite a start date the user typed.
bool SetElderText(framework::IBusinessObject& copy, const char* prop, const std::string& value) {
    if (copy.GetPropTextByName(prop) == value) return false;
    copy.SetPropTextByName(prop, value);
    return true;
}

// Reads the first four characters, so both "202305" and "2023-05" give 2023. A text shorter than
// four characters gives 0, which callers take as having no year and set no dates from.
int YearOfMonth(const std::string& month) {
    return month.size() >= 4 ? std::atoi(month.substr(0, 4).c_str()) : 0;
}

QString CertKindName(const std::string& code) {
    return QString::fromStdString(Required(viewlib::GetZZLXCodeDict())->GetNameByCode(code));
}

void ShowObjects(viewlib::TVSTGridViewer& grid,
                 const std::vector<rtl::Ref<framework::IBusinessObject>>& rows) {
    // The selection is remembered by position and must be read before the list is replaced. After
    // a delete in the middle, the row that moved up becomes selected; with the last of three rows
    // gone, index 2 is out of range and is not restored.
    const int selected = grid.FirstSelectedRow();
    grid.BeginUpdate();
    grid.DataList = rows;
    grid.EndUpdate();
    grid.RefreshData();
    if (selected >= 0 && selected < static_cast<int>(rows.size())) grid.SelectRows({selected});
}

}  // namespace

// --- the record's rules

std::optional<rtl::TDateTime> TSYLRRules::BirthOf(const std::string& zzlx, const std::string& zzhm) {
    return deductcore::BirthOfResidentId(zzlx, zzhm);
}

// The start is the latest of 2019-01-01, 1 January of the income year and the 60th birthday; the
// end is 31 December of that year. For income year 2023, someone born 1963-05-20 gets 2023-05-20
// to 2023-12-31, and someone born in 1950 gets 2023-01-01 to 2023-12-31. Both dates are
// overwritten, a typed start included. Without a year the row is left alone.
void TSYLRRules::SetKCYXQByCSNY(IUlv_ZXFJKC_SYLRMXB& row, const std::string& incomeMonth) {
    const int year = YearOfMonth(incomeMonth);
    if (year <= 0) return;
    rtl::TDateTime start = std::max(rtl::EncodeDate(2019, 1, 1), rtl::EncodeDate(year, 1, 1));
    const rtl::TDateTime born = row.GetCSRQ();
    // A birth date at the bottom of the date type means none was entered. The 60-year step is then
    // skipped and the start rests on the two fixed dates.
    if (born > rtl::MinDateTime + 0.5) {
        const int y = rtl::YearOf(born) + 60, m = rtl::MonthOf(born);
        // Keeps the day inside the target month. Sixty years on, 29 February 1960 is still 29
        // February 2020, but a birthday landing in a year such as 2100, which has no such day,
        // becomes the 28th. If no date can be built at all, the start stays as it was.
        const int d = std::min(rtl::DayOf(born), rtl::DaysInMonth(y, m));
        if (const auto sixty = rtl::TryEncodeDate(y, m, d)) start = std::max(start, *sixty);
    }
    row.SetKCYXQQ(start);
    row.SetKCYXQZ(rtl::EncodeDate(year, 12, 31));
}

// When the document yields a birth date, this replaces the birth date, the relationship and the
// validity dates, even those chosen by hand. When it yields none, nothing changes. The birth date
// must be set first because SetKCYXQByCSNY reads it back from the row.
void TSYLRRules::RefreshCSNY(IUlv_ZXFJKC_SYLRMXB& row, const std::string& incomeMonth) {
    const auto born = BirthOf(row.GetZZLX(), row.GetZZHM());
    if (!born) return;
    row.SetCSRQ(*born);
    row.SetYNSRGX(Parents);
    SetKCYXQByCSNY(row, incomeMonth);
}

// Returns whether the copy took a new value, and names the edited property in prop. Columns
// outside 1 to 7 are refused before the table is indexed; those are the serial number and the
// columns without an editor.
bool TSYLRRules::Apply(int column, const QString& value, IUlv_ZXFJKC_SYLRMXB& copy,
                       std::string& prop, const std::string& incomeMonth) {
    static const char* const props[] = {"", "XM", "ZZLX", "ZZHM", "GJDQ", "YNSRGX", "CSRQ", "KCYXQQ"};
    if (column < 1 || column > 7) return false;
    prop = props[column];
    // Dates are not compared as plain text, so they take the controller's own setter. The validity
    // dates that follow from a new birth date are left to AfterVerify.
    if (column == 6 || column == 7)
        return TZXFJKCEditController::SetDatePropValue(copy, prop.c_str(), value);
    if (!SetElderText(copy, prop.c_str(), value.toStdString())) return false;
    // The birth date is read from the kind and the number together, so a change to either one
    // derives it again.
    if (column == 2 || column == 3) RefreshCSNY(copy, incomeMonth);
    return true;
}

// Fills in what follows from the edited cell, as a separate step that OnVSTEndEdit hands to
// Ctrl.EndCellEdit beside Apply. A new document kind replaces the nationality, and a new birth
// date recomputes the validity dates. Column 7 has no follow-up here, so a typed start date is
// kept.
void TSYLRRules::AfterVerify(int column, IUlv_ZXFJKC_SYLRMXB& copy,
                             const std::string& incomeMonth) {
    if (column == 2) copy.SetGJDQ(TZNJYCellRules::NationalityOf(copy.GetZZLX()));
    if (column == 6) SetKCYXQByCSNY(copy, incomeMonth);
}

// Does in one call what Apply and AfterVerify split for elders, because co-supporter edits do not
// go through Ctrl.EndCellEdit. A false return covers both a column without a rule and an unchanged
// value.
bool TSYLRRules::ApplyCoSupporter(int column, const QString& value, IUlv_ZXFJKC_GTSYR& copy) {
    static const char* const props[] = {"XM", "ZZLX", "ZZHM", "GJDQ"};
    if (column < 0 || column > 3) return false;
    if (!SetElderText(copy, props[column], value.toStdString())) return false;
    if (column == 1) copy.SetGJDQ(TZNJYCellRules::NationalityOf(copy.GetZZLX()));
    if (column == 1 || column == 2) deductcore::CompleteCoSupporter(copy);
    return true;
}

// Resets the method and amount along with the answer. Switching to 是 stores "-1" as the method and
// the standard amount; switching to 否 empties both, so earlier entries are not kept across the
// switch.
void TSYLRRules::ChooseOnlyChild(IUlv_ZXFJKC_SYLRZB& record, bool onlyChild,
                                 rtl::Currency onlyChildAmount) {
    record.SetDSZN(onlyChild ? OnlyChild : NotOnlyChild);
    record.SetFTFS(onlyChild ? "-1" : "");
    record.SetBNDYKCJE(onlyChild ? onlyChildAmount : rtl::Currency());
}

// An empty result means the header passes. "-1" is the marker stored for an only child, so DSZN
// "20" with FTFS "-1" is refused just like an empty method.
QString TSYLRRules::HeaderError(IUlv_ZXFJKC_SYLRZB& record) {
    if (record.GetDSZN() != OnlyChild && (record.GetFTFS().empty() || record.GetFTFS() == "-1"))
        return QStringLiteral("分摊方式不能为空。");
    return {};
}

QString TSYLRRules::LimitTip(rtl::Currency shareLimit) {
    return QStringLiteral("2.非独生子女的，本年度月扣除金额不得超过%1元。")
        .arg(QString::fromStdString(shareLimit.ToString(0)));
}

// --- the window

Tfrm_ZXFJKCSYLREdit::Tfrm_ZXFJKCSYLREdit(rtl::Ref<deductcore::IUlv_ZXFJKC_SYLRManager> manager,
                                         const std::string& incomeMonth)
    : Tfrm_ZXFJKCEditBase(SYLRTexts, rtl::Query<deductcore::IUlv_ZXFJKC_Manager>(manager),
                          incomeMonth),
      FManager(std::move(manager)) {
    // The manager parameter has been moved into FManager by now, so only the member may be used
    // from here on. The base class is built first and queried the parameter before the move. The
    // flag picks the amount: true for an only child, false for the limit shown in the notice.
    FOnlyChildAmount = FManager->GetElderStandard(Ctrl.Year(), true);
    AddNotice({QStringLiteral("1.被赡养人年满60周岁的当月起可享受该项扣除；"),
               TSYLRRules::LimitTip(FManager->GetElderStandard(Ctrl.Year(), false))});
    AddPersonPanel("纳税人信息");
    Spouse.Build(pnlBody, Body, [this] { Ctrl.MainModified = true; });
    AddHeaderPanel();
    VSTEdit = AddGridPanel("被赡养人信息", SupportedColumns(), btnAdd, btnDelete, "VSTEdit");
    VSTGTSYR = AddGridPanel("共同赡养人信息", CoSupporterColumns(), btnAdd1, btnDelete1, "VSTGTSYR");
    btnAdd1->setObjectName("btnAdd1");
    btnDelete1->setObjectName("btnDelete1");
    // The row's position is looked up when a cell is drawn because column 0 shows it, which keeps
    // the serial numbers in step after rows are added or deleted.
    VSTEdit->Events.OnGetText = [this](framework::IBusinessObject*,
                                       framework::IBusinessObject* row, QString& text, int column,
                                       int) {
        text = CellText(rtl::Query<IUlv_ZXFJKC_SBMXB>(row).Get(), RowIndexOf(*VSTEdit, row),
                        column);
    };
    VSTGTSYR->Events.OnGetText = [this](framework::IBusinessObject*,
                                        framework::IBusinessObject* row, QString& text,
                                        int column, int) {
        text = CoSupporterText(rtl::Query<IUlv_ZXFJKC_GTSYR>(row).Get(), column);
    };
    VSTEdit->Events.OnCreateEditor = [this](framework::IBusinessObject* row, int column,
                                            QWidget* parent) {
        return VSTCreateEditor(row, column, parent);
    };
    VSTGTSYR->Events.OnCreateEditor = [this](framework::IBusinessObject* row, int column,
                                             QWidget* parent) {
        return VSTGTSYRCreateEditor(row, column, parent);
    };
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnAdd1, &QPushButton::clicked, this, [this] { btnAdd1Click(); });
    connect(btnDelete1, &QPushButton::clicked, this, [this] { btnDelete1Click(); });
    // Collecting has to come before checking: HeaderError looks at the record, which holds the
    // chosen method only after CollectHeader has copied it there.
    Ctrl.OnCollectMainFields = [this] { CollectHeader(); };
    Ctrl.OnCheckMainFields = [this] {
        // A typed amount the field cannot hold (beyond the money range) is refused as typed,
        // never collected as 0.
        QString error = edtBNDYKCJE->isEnabled()
                            ? viewlib::TEditRules::AmountError(QStringLiteral("本年度月扣除金额"),
                                                               edtBNDYKCJE->text(), false, 2)
                            : QString();
        // The amount was checked from the box because the record would already show 0 for an
        // unreadable text. The method is checked from the record. A disabled amount box skips the
        // first check, as its value was not typed by the user.
        if (error.isEmpty() && Record()) error = TSYLRRules::HeaderError(*Record());
        if (error.isEmpty()) return true;
        framework::GlobalVarsUIService()->ShowMessage(error.toStdString(), "", svclib::mkInfo);
        return false;
    };
    resize(1240, 680);
}

// The pointer is borrowed: the temporary reference is released on return, and the working record
// is what keeps the object alive. Fetch it again when needed instead of storing it. It is null
// when there is no working record of this kind.
IUlv_ZXFJKC_SYLRZB* Tfrm_ZXFJKCSYLREdit::Record() const {
    return rtl::Query<IUlv_ZXFJKC_SYLRZB>(Ctrl.Working()).Get();
}

void Tfrm_ZXFJKCSYLREdit::AddHeaderPanel() {
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    RBtnYes = new QRadioButton(QStringLiteral("是"), pnlBody);
    RBtnYes->setObjectName("RBtnYes");
    RBtnNo = new QRadioButton(QStringLiteral("否"), pnlBody);
    RBtnNo->setObjectName("RBtnNo");
    // The group makes the two answers exclusive wherever the buttons end up in the widget tree. It
    // is owned by the window.
    auto* group = new QButtonGroup(this);
    group->addButton(RBtnYes);
    group->addButton(RBtnNo);
    auto* radios = new QHBoxLayout();
    radios->addWidget(RBtnYes);
    radios->addWidget(RBtnNo);
    radios->addWidget(MakeRequiredMark(pnlBody));
    radios->addStretch(1);
    cbxFTFS = new viewlib::TUlvComboBox(pnlBody);
    cbxFTFS->setObjectName("cbxFTFS");
    edtBNDYKCJE = new viewlib::TUlvEdit(pnlBody);
    edtBNDYKCJE->setObjectName("edtBNDYKCJE");
    edtBNDYKCJE->SetInputStyle(viewlib::TInputStyle::IsCurrency);
    edtBNDYKCJE->SetDecimalLength(2);
    edtBNDYKCJE->BindField(QStringLiteral("BNDYKCJE"), false);
    // This leaves more room than a valid amount needs, so an oversized figure reaches the amount
    // check whole. A tight limit could cut it down to a smaller number that passes.
    edtBNDYKCJE->SetMaxTextLength(40);
    edtBNDYKCJE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtBNDYKCJE->setAttribute(Qt::WA_InputMethodEnabled, false);
    edtBNDYKCJE->setText(QStringLiteral("0"));
    FTFSMark = MakeRequiredMark(pnlBody);
    // Wraps both buttons and their mark so that the loop below can size and place them as a single
    // control. Setting the layout also makes the holder their parent.
    auto* radioHolder = new QWidget(pnlBody);
    radioHolder->setLayout(radios);
    radios->setContentsMargins(0, 0, 0, 0);
    const std::tuple<const char*, QWidget*, QLabel*> cells[] = {
        {"是否独生子女：", radioHolder, nullptr},
        {"分摊方式：", cbxFTFS, FTFSMark},
        {"本年度月扣除金额：", edtBNDYKCJE, MakeRequiredMark(pnlBody)}};
    int column = 0;
    // Each field takes three grid columns: label, control and mark. The mark's column is counted
    // even when there is no mark, so the fields start at 0, 3 and 6, and column 9 takes the spare
    // width.
    for (const auto& [label, control, mark] : cells) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), pnlBody), 0, column++,
                        Qt::AlignRight | Qt::AlignVCenter);
        control->setFixedHeight(30);
        control->setMinimumWidth(200);
        grid->addWidget(control, 0, column++);
        if (mark) grid->addWidget(mark, 0, column);
        ++column;
    }
    grid->setColumnStretch(column, 1);
    Body->addLayout(grid);
    // These signals fire for user actions and not for setChecked, setCurrentIndex or setText.
    // ShowHeader can therefore fill the controls without marking the record as changed.
    connect(RBtnYes, &QRadioButton::clicked, this, [this] { RBtnYesClick(); });
    connect(RBtnNo, &QRadioButton::clicked, this, [this] { RBtnNoClick(); });
    connect(cbxFTFS, &QComboBox::activated, this, [this] { Ctrl.MainModified = true; });
    connect(edtBNDYKCJE, &QLineEdit::textEdited, this, [this] { Ctrl.MainModified = true; });
}

// The method and amount open only for someone who is not an only child, while input is enabled and
// no taxpayer row locks the header. The required mark follows the answer alone, so it stays
// visible on a locked header. ShowHeader and UpdateButtons both come here, which keeps them in
// agreement.
void Tfrm_ZXFJKCSYLREdit::ApplyOnlyChild(bool onlyChild) {
    FTFSMark->setVisible(!onlyChild);
    const bool open = !onlyChild && Ctrl.InputEnabled() && !TaxpayerRows;
    cbxFTFS->setEnabled(open);
    edtBNDYKCJE->setEnabled(open);
}

// The record is changed first and ShowHeader then redraws from it, so the method box empties and
// the amount box shows the standard amount.
void Tfrm_ZXFJKCSYLREdit::RBtnYesClick() {
    if (TaxpayerRows || !Record() || !Ctrl.InputEnabled()) return;
    TSYLRRules::ChooseOnlyChild(*Record(), true, FOnlyChildAmount);
    ShowHeader();
    Ctrl.MainModified = true;
}

// Leaves the method empty and the amount box blank, both open for input. HeaderError refuses the
// record until a method is chosen.
void Tfrm_ZXFJKCSYLREdit::RBtnNoClick() {
    if (TaxpayerRows || !Record() || !Ctrl.InputEnabled()) return;
    TSYLRRules::ChooseOnlyChild(*Record(), false, FOnlyChildAmount);
    ShowHeader();
    Ctrl.MainModified = true;
}

void Tfrm_ZXFJKCSYLREdit::ShowHeader() {
    IUlv_ZXFJKC_SYLRZB* record = Record();
    if (!record) return;
    const bool onlyChild = record->GetDSZN() == OnlyChild;
    (onlyChild ? RBtnYes : RBtnNo)->setChecked(true);
    ApplyOnlyChild(onlyChild);
    const QString code = QString::fromStdString(record->GetFTFS());
    // An only child's "-1" is not shown as a choice. A code missing from the list also gives index
    // -1, hence an empty box, so the list must be filled before this runs.
    cbxFTFS->setCurrentIndex(onlyChild || code.isEmpty() ? -1 : cbxFTFS->RelateItems().indexOf(code));
    // "否" with nothing entered yet shows an empty box rather than 0.00.
    const rtl::Currency amount = record->GetBNDYKCJE();
    edtBNDYKCJE->setText(!onlyChild && amount == rtl::Currency()
                             ? QString()
                             : QString::fromStdString(amount.ToString(2)));
}

void Tfrm_ZXFJKCSYLREdit::CollectHeader() {
    IUlv_ZXFJKC_SYLRZB* record = Record();
    if (!record) return;
    // Called on its own line so that it runs whatever the other comparisons give; placed later in
    // the || chain it could be skipped, and the spouse values would not be collected.
    bool differs = Spouse.Collect(*record);
    const bool onlyChild = RBtnYes->isChecked();
    const std::string dszn = onlyChild ? OnlyChild : NotOnlyChild;
    // Writes the same "-1" as ChooseOnlyChild, so collecting an untouched only-child record does
    // not register as a change.
    const std::string ftfs = onlyChild ? std::string("-1") : cbxFTFS->SelectedRelateItem().toStdString();
    // A text that is no amount is refused by the check that follows (OnCheckMainFields).
    const rtl::Currency amount =
        viewlib::TEditRules::CurrencyOf(edtBNDYKCJE->text()).value_or(rtl::Currency());
    // The comparison must come before the setters, since afterwards the record equals the
    // controls. The flag is only raised here and not cleared, so a change noted earlier survives
    // an identical collect.
    differs = differs || dszn != record->GetDSZN() || ftfs != record->GetFTFS() ||
              amount != record->GetBNDYKCJE();
    record->SetDSZN(dszn);
    record->SetFTFS(ftfs);
    record->SetBNDYKCJE(amount);
    if (differs) Ctrl.MainModified = true;
}

void Tfrm_ZXFJKCSYLREdit::DoInitForm() {
    // One elder row whose source is not "1" is enough to lock the header. The flag is cleared
    // first so that the result of an earlier record does not carry over. Co-supporters play no
    // part, as they hold no source.
    TaxpayerRows = false;
    for (const auto& row : Rows())
        if (row->GetCJLY() != "1") TaxpayerRows = true;
    try {
        Spouse.FillKinds();
        auto methods = Required(viewlib::GetSYLRFTFSCodeDict());
        cbxFTFS->clear();
        cbxFTFS->addItems({QString::fromStdString(methods->GetPJFTMC()),
                           QString::fromStdString(methods->GetYDFTMC()),
                           QString::fromStdString(methods->GetZDFTMC())});
        // Codes pair with the names above by position, so both lists need the same order: the
        // index ShowHeader finds in the codes selects the name on screen.
        cbxFTFS->SetRelateItems({QString::fromStdString(methods->GetPJFTDM()),
                                 QString::fromStdString(methods->GetYDFTDM()),
                                 QString::fromStdString(methods->GetZDFTDM())});
        cbxFTFS->setCurrentIndex(-1);
    } catch (const std::exception& e) {
        Ctrl.LogError("DoInitForm", e);
    }
    // Comes last because ShowHeader needs the method codes in the box and ApplyOnlyChild needs
    // TaxpayerRows settled. It is outside the try block, so a failed dictionary is logged and the
    // form is still initialised.
    Tfrm_ZXFJKCEditBase::DoInitForm();
}

void Tfrm_ZXFJKCSYLREdit::UpdateButtons() {
    Tfrm_ZXFJKCEditBase::UpdateButtons();
    // The row buttons depend on input alone. With taxpayer rows present, elders and co-supporters
    // can still be added while the header stays locked.
    for (QPushButton* button : {btnAdd, btnDelete, btnAdd1, btnDelete1})
        button->setEnabled(Ctrl.InputEnabled());
    // Browsing changes nothing, the header included; a taxpayer's rows fix the header.
    const bool header = Ctrl.InputEnabled() && !TaxpayerRows;
    Spouse.SetEnabled(header);
    RBtnYes->setEnabled(header);
    RBtnNo->setEnabled(header);
    // Must follow the base call and the header switches, because it decides the method and amount
    // boxes by the answer currently checked.
    ApplyOnlyChild(RBtnYes->isChecked());
}

void Tfrm_ZXFJKCSYLREdit::SetDataToView(bool withMain) {
    Tfrm_ZXFJKCEditBase::SetDataToView(withMain);
    // Without withMain this override redraws just the two grids, so header values that are typed
    // but not yet collected are not overwritten from the record.
    if (withMain && Ctrl.Working()) {
        // A shown spouse that differs counts as a change; opening and stepping clear it.
        if (Spouse.Show(*Ctrl.Working())) Ctrl.MainModified = true;
        ShowHeader();
    }
    ShowRows(*VSTEdit, Rows());
    ShowCoSupporters();
}

// Co-supporters are not SBMXB rows, so they are converted to plain business objects and shown
// through ShowObjects instead of ShowRows.
void Tfrm_ZXFJKCSYLREdit::ShowCoSupporters() {
    std::vector<rtl::Ref<framework::IBusinessObject>> rows;
    for (const auto& row : CoSupporters()) rows.push_back(rtl::Query<framework::IBusinessObject>(row));
    ShowObjects(*VSTGTSYR, rows);
}

std::vector<rtl::Ref<IUlv_ZXFJKC_SBMXB>> Tfrm_ZXFJKCSYLREdit::Rows() const {
    return RowsOf(Ctrl.Working());
}

// Gives an empty vector when there is no record or no list. The vector is new, but its items are
// references to the list's own rows, an identity btnDelete1Click relies on.
std::vector<rtl::Ref<IUlv_ZXFJKC_GTSYR>> Tfrm_ZXFJKCSYLREdit::CoSupporters() const {
    std::vector<rtl::Ref<IUlv_ZXFJKC_GTSYR>> rows;
    auto list = Record() ? Record()->GetGTSYRs() : nullptr;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) rows.push_back(list->GetGTSYR(i));
    return rows;
}

// A row that is not an elder gives an empty text. A failing dictionary lookup is logged and leaves
// that one cell blank instead of breaking the drawing of the grid.
QString Tfrm_ZXFJKCSYLREdit::CellText(IUlv_ZXFJKC_SBMXB* row, int index, int column) const {
    auto person = rtl::Query<IUlv_ZXFJKC_SYLRMXB>(row);
    if (!person) return {};
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    try {
        switch (column) {
            case 0: return QString::number(index + 1);
            case 1: return q(person->GetXM());
            case 2:
                return CertKindName(person->GetZZLX());
            case 3: return q(person->GetZZHM());
            case 4: return q(Required(viewlib::GetGJDQCodeDict())->GetExtByCode(person->GetGJDQ()));
            case 5:
                return q(Required(viewlib::GetRelationShipCodeDict())->GetNameByCode(person->GetYNSRGX()));
            case 6:
                // The day 0 of the date type is no birth date either.
                return person->GetCSRQ() == 0 ? QString()
                                              : TZXFJKCEditController::DateText(person->GetCSRQ());
            case 7: return TZXFJKCEditController::DateText(person->GetKCYXQQ());
            case 8: return TZXFJKCEditController::DateText(person->GetKCYXQZ());
            // Ten characters are the date part of a stamp written like 2023-05-20 10:30:00.
            case 9: return StampText(person->GetGXSJ()).left(10);
            case 10: return CJLYName(person->GetCJLY());
            case 11: return q(person->GetSBZTMC());
            default: break;
        }
    } catch (const std::exception& e) {
        Ctrl.LogError("VSTEditGetText", e);
    }
    return {};
}

QString Tfrm_ZXFJKCSYLREdit::CoSupporterText(IUlv_ZXFJKC_GTSYR* row, int column) const {
    if (!row) return {};
    try {
        switch (column) {
            case 0: return QString::fromStdString(row->GetXM());
            case 1:
                return CertKindName(row->GetZZLX());
            case 2: return QString::fromStdString(row->GetZZHM());
            case 3:
                return QString::fromStdString(
                    Required(viewlib::GetGJDQCodeDict())->GetExtByCode(row->GetGJDQ()));
            // A co-supporter keeps no update time, source or state of its own.
            default: break;
        }
    } catch (const std::exception& e) {
        Ctrl.LogError("VSTGTSYRGetText", e);
    }
    return {};
}

QWidget* Tfrm_ZXFJKCSYLREdit::VSTCreateEditor(framework::IBusinessObject* object, int column,
                                              QWidget* parent) {
    const auto& columns = SupportedColumns();
    auto person = rtl::Query<IUlv_ZXFJKC_SYLRMXB>(object);
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = rtl::Query<IUlv_ZXFJKC_SBMXB>(object);
    TEditorKind editor = ColumnEditor(columns, column);
    // For kinds without a nationality editor the cell stays closed, and the nationality
    // AfterVerify set from the document kind stands.
    if (person && column == 4 && !TZNJYCellRules::HasNationalityEditor(person->GetZZLX()))
        editor = TEditorKind::None;
    // A refused cell still gets a link back, but without any handlers, so nothing from it can
    // reach the row.
    const bool refused = !person || !Ctrl.RowEditable(row.Get()) || editor == TEditorKind::None;
    TZXFJKCEditLink* link = NewCellLink(editor, refused, parent);
    if (refused) return link;
    // Matters for the two combo columns only; in other columns the value goes unused. It is copied
    // into the callback, which may run after this method has returned.
    const std::string current = column == KindCombo ? person->GetZZLX() : person->GetYNSRGX();
    link->OnInitComboBox = [this, column, current](viewlib::TUlvComboBox* combo) {
        DoInitComboBox(column, current, combo);
    };
    // The search starts from the text the cell shows. Index 0 is a filler, as CellText uses the
    // index for column 0 alone.
    if (column == 4)
        link->OnInitIntelligentSearch = GetGJDQMgr().DoInitIntelligentSearch(
            CertKindName(person->GetZZLX()), CellText(row.Get(), 0, column));
    // The callback holds a counted reference, so the row outlives the editor even if it leaves the
    // record while the cell is open.
    link->OnTake = [this, row, column](TZXFJKCEditLink* l) { OnVSTEndEdit(row.Get(), column, l); };
    return link;
}

QWidget* Tfrm_ZXFJKCSYLREdit::VSTGTSYRCreateEditor(framework::IBusinessObject* object, int column,
                                                   QWidget* parent) {
    const auto& columns = CoSupporterColumns();
    rtl::Ref<IUlv_ZXFJKC_GTSYR> row = rtl::Query<IUlv_ZXFJKC_GTSYR>(object);
    TEditorKind editor = ColumnEditor(columns, column);
    if (row && column == 3 && !TZNJYCellRules::HasNationalityEditor(row->GetZZLX()))
        editor = TEditorKind::None;
    // A co-supporter holds no source: every one is the agent's to edit.
    const bool refused = !row || !Ctrl.InputEnabled() || editor == TEditorKind::None;
    TZXFJKCEditLink* link = NewCellLink(editor, refused, parent);
    if (refused) return link;
    const std::string current = row->GetZZLX();
    link->OnInitComboBox = [this, current](viewlib::TUlvComboBox* combo) {
        DoInitComboBox(KindCombo, current, combo);
    };
    if (column == 3)
        link->OnInitIntelligentSearch = GetGJDQMgr().DoInitIntelligentSearch(
            CertKindName(row->GetZZLX()), CoSupporterText(row.Get(), column));
    // Edits of this grid end in OnVSTGTEndEdit, which writes to the row itself without
    // Ctrl.EndCellEdit. The captured reference keeps the row alive until then.
    link->OnTake = [this, row, column](TZXFJKCEditLink* l) { OnVSTGTEndEdit(row.Get(), column, l); };
    return link;
}

void Tfrm_ZXFJKCSYLREdit::DoInitComboBox(int column, const std::string& current,
                                         viewlib::TUlvComboBox* combo) {
    try {
        combo->clear();
        // The prompt fills place 0 in both lists, which keeps names and codes aligned and makes
        // index 0 mean that nothing is chosen.
        QStringList names{QStringLiteral("－请选择－")}, codes{QStringLiteral("－请选择－")};
        if (column == KindCombo) {
            auto kinds = Required(viewlib::GetZZLXCodeDict());
            // The code is looked up for each name as it is added, so the two lists cannot drift
            // apart whatever order the dictionary uses.
            for (const QString& name : DictLines(kinds->GetNamesText())) {
                names << name;
                codes << QString::fromStdString(kinds->GetCodeByName(name.toStdString()));
            }
        } else if (column == RelationCombo) {
            names << QStringLiteral("父母") << QStringLiteral("其他");
            codes << QStringLiteral("5") << QStringLiteral("8");
        }
        combo->addItems(names);
        combo->SetRelateItems(codes);
        // With the relationship codes, "8" is found at index 2 and selected. An unknown code gives
        // -1 and falls back to the prompt, as does an empty one.
        const int index = current.empty() ? 0 : codes.indexOf(QString::fromStdString(current));
        combo->setCurrentIndex(index > 0 ? index : 0);
    } catch (const std::exception& e) {
        Ctrl.LogError("DoInitComboBox", e);
    }
}

namespace {

// The value an ended cell editor hands over: the chosen code, country code, date or text;
// nothing for a drop-down left without a choice.
std::optional<QString> EditedValue(TEditorKind kind, TZXFJKCEditLink* link) {
    switch (kind) {
        case TEditorKind::Combo:
            // No choice means no edit, so the old code stays. Text, date and search editors do
            // return a value when emptied, which is how a cell can be cleared.
            if (!link->Chosen()) return std::nullopt;
            return ChosenCode(link->Combo());
        case TEditorKind::DateEx:
            return link->DateValue();
        case TEditorKind::Search:
            return QString::fromStdString(GetGJDQMgr().GetGJDQCodeOf(link->Search()));
        default:
            return link->CellValue().toString();
    }
}

}  // namespace

void Tfrm_ZXFJKCSYLREdit::OnVSTEndEdit(IUlv_ZXFJKC_SBMXB* row, int column,
                                       TZXFJKCEditLink* link) {
    if (!rtl::Query<IUlv_ZXFJKC_SYLRMXB>(row)) return;
    const auto value = EditedValue(SupportedColumns()[column].Editor, link);
    if (!value) return;
    // Ctrl gets the row, a blank row to work on and the two rule steps as callbacks. The callbacks
    // capture locals by reference, so they are valid only during this call.
    const bool changed = Ctrl.EndCellEdit(
        row, FManager->NewSBMXB(),
        [&](IUlv_ZXFJKC_SBMXB& copy, std::string& prop) {
            auto c = rtl::Query<IUlv_ZXFJKC_SYLRMXB>(&copy);
            return c && TSYLRRules::Apply(column, *value, *c, prop, Ctrl.IncomeMonth());
        },
        [&](rtl::Ref<IUlv_ZXFJKC_SBMXB>& copy) {
            if (auto c = rtl::Query<IUlv_ZXFJKC_SYLRMXB>(copy))
                TSYLRRules::AfterVerify(column, *c, Ctrl.IncomeMonth());
        });
    // The whole grid is refreshed because one edit can change other cells: a new document number
    // may also alter the relationship, the birth date and both validity dates.
    if (changed) VSTEdit->Refresh();
}

void Tfrm_ZXFJKCSYLREdit::OnVSTGTEndEdit(IUlv_ZXFJKC_GTSYR* row, int column,
                                         TZXFJKCEditLink* link) {
    try {
        if (!row || !Ctrl.InputEnabled()) return;
        const auto value = EditedValue(CoSupporterColumns()[column].Editor, link);
        if (!value) return;
        // The rules run on a copy, so an exception or an unchanged value leaves the record's row
        // exactly as it was. The row is overwritten only after the rule has accepted the value.
        rtl::Ref<IUlv_ZXFJKC_GTSYR> copy = FManager->NewGTSYR();
        copy->Assign(row);
        if (!TSYLRRules::ApplyCoSupporter(column, *value, *copy)) return;
        row->Assign(copy.Get());
        Ctrl.MainModified = true;
        VSTGTSYR->Refresh();
    } catch (const std::exception& e) {
        Ctrl.LogError("OnVSTGTEndEdit", e);
    }
}

void Tfrm_ZXFJKCSYLREdit::btnAddClick() {
    if (!Ctrl.CanAddRow()) return;
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = FManager->NewSBMXB();
    // The end date column has no editor, so the year's last day is filled in here. The start date
    // is left for the birth date to decide or the user to type.
    if (auto year = YearOfMonth(Ctrl.IncomeMonth()); year > 0)
        row->SetKCYXQZ(rtl::EncodeDate(year, 12, 31));
    if (Ctrl.AddRow(row)) {
        const auto rows = Rows();
        ShowRows(*VSTEdit, rows);
        // Selecting comes after ShowRows, with the rows read again, so that the index counts the
        // new row. It takes the new row to be the last one.
        VSTEdit->SelectRows({static_cast<int>(rows.size()) - 1});
    }
}

void Tfrm_ZXFJKCSYLREdit::btnDeleteClick() {
    // An open cell editor is closed first, so it cannot hand its value to a row that is about to
    // go. If it will not close, nothing is deleted.
    if (!EndEdits()) return;
    if (Ctrl.DeleteRow(FocusedRow(*VSTEdit))) ShowRows(*VSTEdit, Rows());
}

void Tfrm_ZXFJKCSYLREdit::btnAdd1Click() {
    try {
        if (!Ctrl.CanAddRow() || !Record()) return;
        rtl::Ref<IUlv_ZXFJKC_GTSYR> row = FManager->NewGTSYR();
        row->SetNSRID(Record()->GetNSRID());
        // The row goes straight into the record's list without Ctrl.AddRow, so the change has to
        // be flagged by hand on the next line.
        Record()->GetGTSYRs()->AddGTSYR(row);
        Ctrl.MainModified = true;
        ShowCoSupporters();
        VSTGTSYR->SelectRows({Record()->GetGTSYRs()->GetCount() - 1});
    } catch (const std::exception& e) {
        Ctrl.LogError("btnAdd1Click", e);
    }
}

void Tfrm_ZXFJKCSYLREdit::btnDelete1Click() {
    try {
        if (!EndEdits() || !Ctrl.InputEnabled() || !Record()) return;
        // The focused row wins; without one, the first selected row is taken. With neither, the
        // user is asked to choose a row and the list stays as it is.
        framework::IBusinessObject* focused = VSTGTSYR->GetFocusedData();
        if (!focused) {
            const auto selected = VSTGTSYR->GetMainList();
            if (!selected.empty()) focused = selected.front();
        }
        auto row = focused ? rtl::Query<IUlv_ZXFJKC_GTSYR>(focused) : nullptr;
        if (!row) {
            framework::GlobalVarsUIService()->ShowMessage("请先选择要删除的记录！", "",
                                                          svclib::mkInfo);
            return;
        }
        auto list = Record()->GetGTSYRs();
        // The match is by object and not by content, so of two blank co-supporters the chosen one
        // goes. The loop must stop after the delete, since the positions behind it have shifted.
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (list->GetGTSYR(i).Get() == row.Get()) {
                list->Delete(i);
                break;
            }
        Ctrl.MainModified = true;
        ShowCoSupporters();
    } catch (const std::exception& e) {
        Ctrl.LogError("btnDelete1Click", e);
    }
}

// Binds this window and its manager type to the shared opening routine. The first text reports
// that the manager interface could not be created.
void ShowZXFJKCSYLREdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave) {
    ShowEditorModal<Tfrm_ZXFJKCSYLREdit, deductcore::IUlv_ZXFJKC_SYLRManager>(
        "创建赡养老人支出管理接口失败！", "[Ulv_ZXFJKC_SYLRManager]", "ShowZXFJKCSYLREdit", grid,
        record, navigate, afterSave);
}

}  // namespace deductview
