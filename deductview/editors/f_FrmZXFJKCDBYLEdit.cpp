/*
 * Runs the modal editor for serious-illness medical spending: a notice, the taxpayer, the spouse
 * fields and a grid with one row per patient. CellText draws the cells from the row objects, while
 * an in-place editor hands its value to OnVSTEndEdit, which has the controller apply
 * TDBYLCellRules to a copy of the row. Column numbers are positions in PatientColumns, and the
 * text, the editors and the rules all rely on them. UpdateButtons and SetDataToView call the base
 * first; DoInitForm calls it last, once the spouse's state is ready.
 */
#include "deductview/editors/f_FrmZXFJKCDBYLEdit.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "deductview/editors/f_FrmZXFJKCZNJYEdit.h"
#include "deductview/editors/f_GJDQPublic.h"
#include "deductview/editors/f_ZXFJKCEditPieces.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/grid/Values.h"
#include "viewlib/panel/VornPanel.h"

namespace deductview {

using deductcore::IUlv_ZXFJKC_DBYLMXB;
using deductcore::IUlv_ZXFJKC_SBMXB;
using viewlib::TEditorKind;

namespace {

const TEditorTexts DBYLTexts{" 大病医疗支出信息", "大病医疗支出信息保存失败",
                             "TTfrm_ZXFJKCDBYLEdit", false};

// The relationship code of the person himself.
constexpr const char* Self = "0";

// An entry's position is the column number that CellText, Apply, AfterVerify and VSTCreateEditor
// switch on, so inserting or moving one means renumbering them all. Entries of kind None cannot be
// edited and get no pencil in the header.
std::span<const TEditColumn> PatientColumns() {
    // Static storage keeps the returned span valid after the call. The widths add up to 1315 of
    // the 1340 the window opens with, so a new column has to take its room from the others.
    static constexpr TEditColumn columns[]{
        {"序号", "", 50, TEditorKind::None, 2},
        {"关系", "GX", 95, TEditorKind::Combo},
        {"患者姓名", "XM", 90, TEditorKind::Text},
        {"证照类型", "ZZLX", 130, TEditorKind::Combo},
        {"证照号码", "ZZHM", 165, TEditorKind::Text},
        {"国籍(地区)", "GJDQ", 90, TEditorKind::Search},
        {"个人负担金额", "GRFDJE", 105, TEditorKind::Number, 1},
        {"医疗支出总金额", "YLZCZJE", 120, TEditorKind::Number, 1},
        {"扣除有效期起", "KCYXQQ", 105, TEditorKind::None},
        {"扣除有效期止", "KCYXQZ", 105, TEditorKind::None},
        {"更新时间", "GXSJ", 100, TEditorKind::None},
        {"采集来源", "CJLY", 90, TEditorKind::None},
        {"状态", "SBZTMC", 70, TEditorKind::None},
    };
    return columns;
}

// These are names, not codes: DoInitComboBox looks each one up in the relationship dictionary, so
// the spelling has to match the dictionary's. The drop-down offers them in this order.
const char* const Relations[] = {"本人或户主", "配偶", "子", "女"};

// The 8 x 8 pencil in front of an editable column's caption.
QPixmap EditMark() {
    QPixmap image(8, 8);
    // A new QPixmap holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(QColor(0x2F, 0x6F, 0xD6), 2));
    p.drawLine(QPoint(6, 1), QPoint(2, 5));
    p.setPen(QPen(QColor(0xFF, 0x8A, 0x00), 1));
    p.drawPoint(QPoint(1, 6));
    return image;
}

// The result tells whether the text differed. Apply passes it on, so re-entering the stored value
// counts as no edit.
bool SetPatientText(IUlv_ZXFJKC_DBYLMXB& copy, const char* prop, const std::string& value) {
    if (copy.GetPropTextByName(prop) == value) return false;
    copy.SetPropTextByName(prop, value);
    return true;
}

}  // namespace

// --- the column rules

bool TDBYLCellRules::HasNationalityEditor(const std::string& zzlx) {
    // Shares the rule of the other editor's grid, so both lock the nationality for the same kinds.
    return TZNJYCellRules::HasNationalityEditor(zzlx);
}

QString TDBYLCellRules::AmountText(rtl::Currency amount) {
    return QString::fromStdString(amount.ToString(2));
}

// Turns a column number into a property and writes only a value that differs. For column 4, `prop`
// becomes "ZZHM" and the text is compared with the stored one before it is set. `prop` is filled
// in before the comparison, so it may be set even when the result is false.
bool TDBYLCellRules::Apply(int column, const QString& value, IUlv_ZXFJKC_DBYLMXB& copy,
                           std::string& prop) {
    static const char* const props[] = {"", "GX", "XM", "ZZLX", "ZZHM", "GJDQ", "GRFDJE", "YLZCZJE"};
    // Keeps the index inside the eight entries of `props`; column 0 and the read-only columns from
    // 8 on have no property here.
    if (column < 1 || column > 7) return false;
    prop = props[column];
    if (column == 6 || column == 7) {
        // An amount compares as money: "1234.5" is the stored 1234.50.
        const auto amount = rtl::Currency::TryParse(value.toStdString());
        // Text that does not parse as an amount counts as no change, and the copy keeps its old
        // value.
        if (!amount) return false;
        const rtl::Currency old = column == 6 ? copy.GetGRFDJE() : copy.GetYLZCZJE();
        if (*amount == old) return false;
        column == 6 ? copy.SetGRFDJE(*amount) : copy.SetYLZCZJE(*amount);
        return true;
    }
    return SetPatientText(copy, prop.c_str(), value.toStdString());
}

// Fills in the fields that follow from the edited one. A null person copies no identity, and
// moving from "0" to another relationship leaves the fields copied earlier as they are.
void TDBYLCellRules::AfterVerify(int column, IUlv_ZXFJKC_DBYLMXB& copy,
                                 payeecore::INsrItem* person) {
    if (column == 1 && copy.GetGX() == Self && person) {
        copy.SetXM(person->GetXM());
        copy.SetZZLX(person->GetZZLX());
        copy.SetZZHM(person->GetZZHM());
        copy.SetGJDQ(person->GetGJ());
    }
    // Replaces whatever nationality the copy held, so a country picked under the previous kind
    // does not linger after the kind changes.
    if (column == 3) copy.SetGJDQ(TZNJYCellRules::NationalityOf(copy.GetZZLX()));
}

// --- the window

TTfrm_ZXFJKCDBYLEdit::TTfrm_ZXFJKCDBYLEdit(rtl::Ref<deductcore::IUlv_ZXFJKC_DBYLManager> manager,
                                           const std::string& incomeMonth)
    : Tfrm_ZXFJKCEditBase(DBYLTexts, rtl::Query<deductcore::IUlv_ZXFJKC_Manager>(manager),
                          incomeMonth),
      FManager(std::move(manager)) {
    AddNotice({QStringLiteral("1：纳税人自行采集的大病医疗信息，扣缴义务人不可修改。"),
               QStringLiteral("2：相同医疗机构名称和医疗凭证号的记录不可重复。")});
    AddPersonPanel("纳税人信息");
    // The spouse belongs to the main record and not to a grid row, so an edit there raises the
    // main flag.
    Spouse.Build(pnlBody, Body, [this] { Ctrl.MainModified = true; });
    VSTEdit = AddGridPanel("大病医疗支出信息", PatientColumns(), btnAdd, btnDelete, "VSTEdit");
    // Relies on the grid having its columns in the order of PatientColumns. The nationality column
    // gets the pencil too, although some document kinds lock it row by row.
    for (int i = 0; i < static_cast<int>(PatientColumns().size()); ++i)
        if (PatientColumns()[i].Editor != TEditorKind::None)
            VSTEdit->Columns.GetColumn(i)->HeaderImage = EditMark();
    VSTEdit->Events.OnGetText = [this](framework::IBusinessObject*,
                                       framework::IBusinessObject* row, QString& text, int column,
                                       int) {
        text = CellText(rtl::Query<IUlv_ZXFJKC_SBMXB>(row).Get(), RowIndexOf(*VSTEdit, row),
                        column);
    };
    VSTEdit->Events.OnCreateEditor = [this](framework::IBusinessObject* row, int column,
                                            QWidget* parent) {
        return VSTCreateEditor(row, column, parent);
    };
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    // Moves the spouse fields into the working record when the controller asks for the main
    // fields. The flag is only raised here, so an earlier change is not forgotten when Collect
    // returns false.
    Ctrl.OnCollectMainFields = [this] {
        if (Ctrl.Working() && Spouse.Collect(*Ctrl.Working())) Ctrl.MainModified = true;
    };
    resize(1340, 680);
}

// TaxpayerRows and the spouse's kinds are settled before the base runs, so whatever the base
// refreshes already finds them in place.
void TTfrm_ZXFJKCDBYLEdit::DoInitForm() {
    TaxpayerRows = false;
    // A single row whose source is not "1" is enough to fix the spouse; an empty record leaves the
    // flag false.
    for (const auto& row : Rows())
        if (row->GetCJLY() != "1") TaxpayerRows = true;
    // A failure here is logged and does not keep the base from initialising the window.
    try {
        Spouse.FillKinds();
    } catch (const std::exception& e) {
        Ctrl.LogError("InitNsrList", e);
    }
    Tfrm_ZXFJKCEditBase::DoInitForm();
}

// With input enabled and one taxpayer row present, both row buttons are on while the spouse fields
// stay off.
void TTfrm_ZXFJKCDBYLEdit::UpdateButtons() {
    Tfrm_ZXFJKCEditBase::UpdateButtons();
    btnAdd->setEnabled(Ctrl.InputEnabled());
    btnDelete->setEnabled(Ctrl.InputEnabled());
    // Browsing changes nothing, the spouse included; a taxpayer's rows fix the spouse.
    Spouse.SetEnabled(Ctrl.InputEnabled() && !TaxpayerRows);
}

// When `withMain` is false only the rows are shown again, so the spouse fields keep what has been
// entered in them.
void TTfrm_ZXFJKCDBYLEdit::SetDataToView(bool withMain) {
    Tfrm_ZXFJKCEditBase::SetDataToView(withMain);
    // A shown spouse that differs counts as a change; opening and stepping clear it afterwards.
    if (withMain && Ctrl.Working() && Spouse.Show(*Ctrl.Working())) Ctrl.MainModified = true;
    ShowRows(*VSTEdit, Rows());
}

std::vector<rtl::Ref<IUlv_ZXFJKC_SBMXB>> TTfrm_ZXFJKCDBYLEdit::Rows() const {
    return RowsOf(Ctrl.Working());
}

// Codes become dictionary names here; the row itself keeps the codes. A row that is not a patient
// gives an empty text, and so does a failed lookup, which is logged instead of breaking the
// drawing of the grid.
QString TTfrm_ZXFJKCDBYLEdit::CellText(IUlv_ZXFJKC_SBMXB* row, int index, int column) const {
    auto patient = rtl::Query<IUlv_ZXFJKC_DBYLMXB>(row);
    if (!patient) return {};
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    try {
        switch (column) {
            case 0: return QString::number(index + 1);
            case 1: return q(Required(viewlib::GetRelationShipCodeDict())->GetNameByCode(patient->GetGX()));
            case 2: return q(patient->GetXM());
            case 3: return q(Required(viewlib::GetZZLXCodeDict())->GetNameByCode(patient->GetZZLX()));
            case 4: return q(patient->GetZZHM());
            case 5: return q(Required(viewlib::GetGJDQCodeDict())->GetExtByCode(patient->GetGJDQ()));
            case 6: return TDBYLCellRules::AmountText(patient->GetGRFDJE());
            case 7: return TDBYLCellRules::AmountText(patient->GetYLZCZJE());
            case 8: return TZXFJKCEditController::DateText(patient->GetKCYXQQ());
            case 9: return TZXFJKCEditController::DateText(patient->GetKCYXQZ());
            case 10: return StampText(patient->GetGXSJ()).left(10);
            case 11: return CJLYName(patient->GetCJLY());
            case 12: return q(patient->GetSBZTMC());
            default: break;
        }
    } catch (const std::exception& e) {
        Ctrl.LogError("VSTEditGetText", e);
    }
    return {};
}

// Builds the link for one cell. A refused cell gets a link without callbacks, so nothing can be
// written back through it.
QWidget* TTfrm_ZXFJKCDBYLEdit::VSTCreateEditor(framework::IBusinessObject* object, int column,
                                               QWidget* parent) {
    const auto& columns = PatientColumns();
    auto patient = rtl::Query<IUlv_ZXFJKC_DBYLMXB>(object);
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = rtl::Query<IUlv_ZXFJKC_SBMXB>(object);
    TEditorKind editor = ColumnEditor(columns, column);
    if (patient && column == 5 && !TDBYLCellRules::HasNationalityEditor(patient->GetZZLX()))
        editor = TEditorKind::None;
    // The patient test comes first, so RowEditable is not asked about a row of another type.
    const bool refused = !patient || !Ctrl.RowEditable(row.Get()) || editor == TEditorKind::None;
    TZXFJKCEditLink* link = NewCellLink(editor, refused, parent);
    if (refused) return link;
    if (editor == TEditorKind::Number) link->SetMoney(false);
    link->OnInitComboBox = [this, column, patient](viewlib::TUlvComboBox* combo) {
        DoInitComboBox(column, patient.Get(), combo);
    };
    // The country search starts from the document kind's name and the text the cell shows now. If
    // the kind's name cannot be read, the error is logged and the search opens with an empty one.
    // The index 0 given to CellText matters only to column 0.
    if (column == 5) {
        QString kindName;
        try {
            kindName = QString::fromStdString(
                Required(viewlib::GetZZLXCodeDict())->GetNameByCode(patient->GetZZLX()));
        } catch (const std::exception& e) {
            Ctrl.LogError("VSTCreateEditor", e);
        }
        link->OnInitIntelligentSearch =
            GetGJDQMgr().DoInitIntelligentSearch(kindName, CellText(row.Get(), 0, column));
    }
    link->OnTake = [this, row, column](TZXFJKCEditLink* l) { OnVSTEndEdit(row.Get(), column, l); };
    return link;
}

void TTfrm_ZXFJKCDBYLEdit::DoInitComboBox(int column, IUlv_ZXFJKC_DBYLMXB* row,
                                          viewlib::TUlvComboBox* combo) {
    try {
        combo->clear();
        // Names and codes are parallel lists, matched by position. The prompt opens both, so the
        // real entries start at index 1 in each.
        QStringList names{QStringLiteral("－请选择－")}, codes{QStringLiteral("－请选择－")};
        QString current;
        if (column == 1) {
            auto relations = Required(viewlib::GetRelationShipCodeDict());
            for (const char* name : Relations) {
                names << QString::fromUtf8(name);
                codes << QString::fromStdString(relations->GetCodeByName(name));
            }
            current = row ? QString::fromStdString(row->GetGX()) : QString();
        } else if (column == 3) {
            auto kinds = Required(viewlib::GetZZLXCodeDict());
            for (const QString& name : DictLines(kinds->GetNamesText())) {
                names << name;
                codes << QString::fromStdString(kinds->GetCodeByName(name.toStdString()));
            }
            current = row ? QString::fromStdString(row->GetZZLX()) : QString();
        }
        combo->addItems(names);
        combo->SetRelateItems(codes);
        // For the relationship list, the code of "配偶" is found at index 2. An empty code or one
        // not in the list (indexOf gives -1) falls back to 0, the prompt.
        const int index = current.isEmpty() ? 0 : codes.indexOf(current);
        combo->setCurrentIndex(index > 0 ? index : 0);
    } catch (const std::exception& e) {
        Ctrl.LogError("DoInitComboBox", e);
    }
}

// Reads the value in the way the column's editor kind demands, then lets the controller try it on
// a copy: the first callback writes it and names the property to verify, the second fills in the
// dependent fields.
void TTfrm_ZXFJKCDBYLEdit::OnVSTEndEdit(IUlv_ZXFJKC_SBMXB* row, int column,
                                        TZXFJKCEditLink* link) {
    if (!rtl::Query<IUlv_ZXFJKC_DBYLMXB>(row)) return;
    QString value;
    switch (PatientColumns()[column].Editor) {
        case TEditorKind::Combo:
            // Opening and leaving a drop-down changes nothing.
            if (!link->Chosen()) return;
            value = ChosenCode(link->Combo());
            break;
        case TEditorKind::Search:
            value = QString::fromStdString(GetGJDQMgr().GetGJDQCodeOf(link->Search()));
            break;
        case TEditorKind::Number: {
            const QVariant cell = link->CellValue();
            if (!cell.canConvert<rtl::Currency>()) return;
            // Four decimals, not the two the grid shows, so that Apply compares and stores the
            // amount without rounding to cents: 12.345 travels as "12.3450".
            value = QString::fromStdString(cell.value<rtl::Currency>().ToString(4));
            break;
        }
        default:
            value = link->CellValue().toString();
            break;
    }
    payeecore::INsrItem* person = Ctrl.Working() ? Ctrl.Working()->GetNsrItem().Get() : nullptr;
    const bool changed = Ctrl.EndCellEdit(
        row, FManager->NewSBMXB(),
        [&](IUlv_ZXFJKC_SBMXB& copy, std::string& prop) {
            auto c = rtl::Query<IUlv_ZXFJKC_DBYLMXB>(&copy);
            return c && TDBYLCellRules::Apply(column, value, *c, prop);
        },
        [&](rtl::Ref<IUlv_ZXFJKC_SBMXB>& copy) {
            if (auto c = rtl::Query<IUlv_ZXFJKC_DBYLMXB>(copy))
                TDBYLCellRules::AfterVerify(column, *c, person);
        });
    // The whole grid is redrawn because one edit can reach other cells: choosing "本人或户主" can
    // change five columns, the relationship and the four identity fields.
    if (changed) VSTEdit->Refresh();
}

// Selecting the last row takes for granted that the new one is appended: with three rows after the
// addition, index 2 is selected.
void TTfrm_ZXFJKCDBYLEdit::btnAddClick() {
    if (!Ctrl.CanAddRow()) return;
    if (Ctrl.AddRow(FManager->NewSBMXB())) {
        const auto rows = Rows();
        ShowRows(*VSTEdit, rows);
        VSTEdit->SelectRows({static_cast<int>(rows.size()) - 1});
    }
}

void TTfrm_ZXFJKCDBYLEdit::btnDeleteClick() {
    // An open cell editor still holds its row and would hand its value to it, so it is closed
    // before the row goes. If it cannot be closed, nothing is deleted.
    if (!EndEdits()) return;
    if (Ctrl.DeleteRow(FocusedRow(*VSTEdit))) ShowRows(*VSTEdit, Rows());
}

void ShowZXFJKCDBYLEdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave) {
    ShowEditorModal<TTfrm_ZXFJKCDBYLEdit, deductcore::IUlv_ZXFJKC_DBYLManager>(
        "创建大病医疗支出管理接口失败！", "[Ulv_ZXFJKC_DBYLManager]", "ShowZXFJKCDBYLEdit", grid,
        record, navigate, afterSave);
}

}  // namespace deductview
