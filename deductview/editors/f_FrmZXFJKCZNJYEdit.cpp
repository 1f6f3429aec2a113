/*
 * Edits a person's children's-education deduction in a modal window, one grid row per child,
 * together with the spouse's details. When a cell editor ends, its value becomes a code or a text
 * and passes through the shared controller in two stages: the first writes the edited field into a
 * copy of the row, the second adjusts the fields that depend on it and lets the manager complete
 * the row. The document kind and the education stage also decide which other cells can be edited.
 * Display, editors and rules are tied together by the column number.
 */
#include "deductview/editors/f_FrmZXFJKCZNJYEdit.h"

#include <QPushButton>

#include "deductcore/api/f_Ulv_ZXFJKC_ResidentId.h"
#include "deductview/editors/f_GJDQPublic.h"
#include "deductview/editors/f_ZXFJKCEditPieces.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/DateTime.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/panel/VornPanel.h"

namespace deductview {

using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_ZNJYMXB;
using viewlib::TEditorKind;

namespace {

const TEditorTexts ZNJYTexts{" 子女教育支出信息", "子女支出信息保存失败", "Tfrm_ZXFJKCZNJYEdit",
                             false};

// The stage code that closes the start cell, sets the school's country to "156" and makes
// AfterVerify reset the start when a child leaves this stage.
constexpr const char* PreSchool = "10";

// The position in this table is the column number used in the switches of Apply, CellText and
// DoInitComboBox, so a new column shifts them as well. The first column has no property name
// because its text is the row's number. The table is static, which keeps the returned span valid.
std::span<const TEditColumn> ChildColumns() {
    static constexpr TEditColumn columns[]{
        {"序号", "", 50, TEditorKind::None, 2},
        {"子女姓名", "ZNXM", 90, TEditorKind::Text},
        {"关系", "GX", 70, TEditorKind::Combo},
        {"证照类型", "ZNZZLX", 150, TEditorKind::Combo},
        {"证照号码", "ZNZZHM", 170, TEditorKind::Text},
        {"出生日期", "ZNCSNY", 110, TEditorKind::DateEx},
        {"国籍(地区)", "ZNGJDQ", 110, TEditorKind::Search},
        {"当前受教育阶段", "SJYJD", 130, TEditorKind::Combo},
        {"受教育日期起", "SJYRQQ", 110, TEditorKind::DateEx},
        {"受教育日期止", "SJYRQZ", 110, TEditorKind::DateEx},
        {"教育终止日期", "JYZZRQ", 110, TEditorKind::DateEx},
        {"就读国家(地区)", "JDGJDQ", 120, TEditorKind::Search},
        {"就读学校名称", "JDXX", 150, TEditorKind::Text},
        {"本人扣除比例(%)", "FPBL", 130, TEditorKind::Combo, 1},
        {"扣除有效期起", "KCYXQQ", 110, TEditorKind::None},
        {"扣除有效期止", "KCYXQZ", 110, TEditorKind::None},
        {"更新时间", "GXSJ", 150, TEditorKind::None},
        {"采集来源", "CJLY", 90, TEditorKind::None},
        {"状态", "SBZTMC", 90, TEditorKind::None},
    };
    return columns;
}

// The identity kinds a child never has.
bool WorkPermit(const QString& name) {
    // Only the beginning is compared, so names with further text after these words are caught too.
    return name.startsWith(QStringLiteral("外国人工作许可证"));
}

// An unchanged text reports false, which keeps a mere visit to the cell from counting as an edit.
bool SetChildText(IUlv_ZXFJKC_ZNJYMXB& copy, const char* prop, const std::string& value) {
    if (copy.GetPropTextByName(prop) == value) return false;
    copy.SetPropTextByName(prop, value);
    return true;
}

// Splits the number: "202403" becomes 2024 and 3 and so 2024-03-01. A text shorter than six
// characters or an impossible month such as "202413" gives the minimum date, which loses against
// 2019-01-01 in AfterVerify.
rtl::TDateTime IncomeMonthDate(const std::string& month) {
    const int yyyymm = month.size() >= 6 ? std::atoi(month.substr(0, 6).c_str()) : 0;
    const auto date = rtl::TryEncodeDate(yyyymm / 100, yyyymm % 100, 1);
    return date ? *date : rtl::MinDateTime;
}

}  // namespace

// --- the column rules

bool TZNJYCellRules::HasNationalityEditor(const std::string& zzlx) {
    // A kind that fixes the nationality closes the cell, since AfterVerify fills it; for other
    // kinds the clerk has to choose.
    return NationalityOf(zzlx).empty();
}

bool TZNJYCellRules::HasStartEditor(const std::string& stage) {
    return stage != PreSchool;
}

// Kinds "201" and "227" give "156", kinds "213" and "238" give "158". The empty result means that
// the kind does not settle the nationality, and HasNationalityEditor relies on that.
std::string TZNJYCellRules::NationalityOf(const std::string& zzlx) {
    if (zzlx == "201" || zzlx == "227") return "156";
    if (zzlx == "213" || zzlx == "238") return "158";
    return {};
}

// Takes the later date first and then goes back to the first of its month. A start of 2023-09-15
// gives 2023-09-01, and one of 2018-09-01 gives 2019-01-01. Unlike the rent's rule it takes no
// account of the income month.
rtl::TDateTime TZNJYCellRules::ValidFrom(rtl::TDateTime start) {
    const rtl::TDateTime later = std::max(rtl::EncodeDate(2019, 1, 1), start);
    return rtl::EncodeDate(rtl::YearOf(later), rtl::MonthOf(later), 1);
}

// Used for the grid and for the comparison in Apply, so both see a share in the same form.
QString TZNJYCellRules::ShareText(int32_t share) {
    return QString::number(share);
}

// Writes only the edited field and, for the education start, the validity start. Other dependent
// fields wait for AfterVerify. `prop` is set before the comparison, so it names the field even
// when the result is false; a column that writes nothing leaves it alone.
bool TZNJYCellRules::Apply(int column, const QString& value, IUlv_ZXFJKC_ZNJYMXB& copy,
                           std::string& prop) {
    const std::string text = value.toStdString();
    switch (column) {
        case 1:
        case 4:
        case 12:
            // An emptied name, number or school keeps the old one.
            prop = column == 1 ? "ZNXM" : column == 4 ? "ZNZZHM" : "JDXX";
            return !text.empty() && SetChildText(copy, prop.c_str(), text);
        case 2:
        case 3:
        case 6:
        case 7:
        case 11:
            prop = column == 2   ? "GX"
                   : column == 3 ? "ZNZZLX"
                   : column == 6 ? "ZNGJDQ"
                   : column == 7 ? "SJYJD"
                                 : "JDGJDQ";
            // The relationship's prompt leaves no relationship (it is no code).
            if (column == 2 && text == "－请选择－")
                return SetChildText(copy, prop.c_str(), {});
            return SetChildText(copy, prop.c_str(), text);
        case 5:
        case 9:
        case 10:
            prop = column == 5 ? "ZNCSNY" : column == 9 ? "SJYRQZ" : "JYZZRQ";
            // These three dates do not touch the validity here; only the education start in the
            // next case does.
            return TZXFJKCEditController::SetDatePropValue(copy, prop.c_str(), value);
        case 8: {
            prop = "SJYRQQ";
            // The date is stored first and read back below, so the validity follows the stored
            // value. An unchanged start leaves the validity alone.
            if (!TZXFJKCEditController::SetDatePropValue(copy, "SJYRQQ", value)) return false;
            // An emptied start counts as the minimum date: the validity starts in 2019.
            copy.SetKCYXQQ(ValidFrom(copy.GetSJYRQQ()));
            return true;
        }
        // An empty text, one that is no whole number, or the share already stored changes nothing.
        // Spaces are cut off before the comparison, so " 50 " equals a stored 50.
        case 13: {
            prop = "FPBL";
            if (text.empty()) return false;
            bool ok = false;
            const int share = value.trimmed().toInt(&ok);
            if (!ok || value.trimmed() == ShareText(copy.GetFPBL())) return false;
            copy.SetFPBL(share);
            return true;
        }
        default:
            return false;
    }
}

// Brings the dependent fields into line with the one just edited; OnVSTEndEdit runs it from its
// second callback, before the manager completes the row. `oldStage` has to come from outside
// because the copy already holds the new stage.
void TZNJYCellRules::AfterVerify(int column, const std::string& oldStage,
                                 IUlv_ZXFJKC_ZNJYMXB& copy, const std::string& incomeMonth) {
    // Overwrites the nationality on each change of the kind. Going from "201" to a kind without a
    // fixed nationality empties it, and its cell opens for input again.
    if (column == 3) copy.SetZNGJDQ(NationalityOf(copy.GetZNZZLX()));
    // A resident identity card's number carries the child's birth date.
    if (column == 3 || column == 4)
        if (const auto born = deductcore::BirthOfResidentId(copy.GetZNZZLX(), copy.GetZNZZHM()))
            copy.SetZNCSNY(*born);
    // Column 5 is the birth date and column 7 the stage. Apply changes the stage only for column
    // 7, so the reset of the start below belongs to a stage edit.
    if (column == 5 || column == 7) {
        if (copy.GetSJYJD() == PreSchool) copy.SetJDGJDQ("156");
        // Leaving pre-school empties the start, whose cell can be edited again under the new
        // stage.
        if (oldStage == PreSchool && copy.GetSJYJD() != PreSchool) {
            copy.SetSJYRQQ(rtl::MinDateTime);
            // Set directly, because ValidFrom would turn the emptied start into 2019-01-01. With
            // income month "202403" the validity now starts on 2024-03-01; typing a new start
            // later replaces it through Apply.
            copy.SetKCYXQQ(std::max(rtl::EncodeDate(2019, 1, 1), IncomeMonthDate(incomeMonth)));
        }
    }
}

// --- the window

Tfrm_ZXFJKCZNJYEdit::Tfrm_ZXFJKCZNJYEdit(rtl::Ref<deductcore::IUlv_ZXFJKC_ZNJYManager> manager,
                                         const std::string& incomeMonth)
    : Tfrm_ZXFJKCSpouseGridEdit(
          ZNJYTexts, rtl::Query<deductcore::IUlv_ZXFJKC_Manager>(manager), incomeMonth,
          {{QStringLiteral("1.子女教育包括年满3周岁至小学入学前的学前教育和全日制学历教育；"),
            QStringLiteral("2.就读学校按规定组织实施的寒暑假、升学假期等可连续计算扣除；"),
            QStringLiteral(
                "3.\"教育终止时间\"一经填写，从终止时间的次月起将不再享受子女教育专项附加扣除。")},
           "个人信息",
           "子女教育支出信息",
           ChildColumns()}),
      FManager(std::move(manager)) {
    // Second pointers to the controls of the spouse panel, not controls of their own. The base
    // constructor has to have built the panel by this point.
    RBtnHas = Spouse->RBtnHas;
    RBtnNo = Spouse->RBtnNo;
    edtPOXM = Spouse->edtPOXM;
    cbxPOZZLX = Spouse->cbxPOZZLX;
    edtPOZZHM = Spouse->edtPOZZHM;
    resize(1340, 680);
}

// `index` matters only for the number in column 0, which counts from 1. A row that is no child
// gives an empty text, and an exception is logged and leaves the cell empty.
QString Tfrm_ZXFJKCZNJYEdit::CellText(IUlv_ZXFJKC_SBMXB* row, int index, int column) const {
    auto child = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(row);
    if (!child) return {};
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    try {
        switch (column) {
            case 0: return QString::number(index + 1);
            case 1: return q(child->GetZNXM());
            case 2:
                return q(Required(viewlib::GetRelationShipCodeDict())->GetNameByCode(
                    child->GetGX()));
            case 3: return q(Required(viewlib::GetZZLXCodeDict())->GetNameByCode(child->GetZNZZLX()));
            case 4: return q(child->GetZNZZHM());
            case 5: return TZXFJKCEditController::DateText(child->GetZNCSNY());
            case 6: return q(Required(viewlib::GetGJDQCodeDict())->GetExtByCode(child->GetZNGJDQ()));
            case 7: return q(Required(viewlib::GetEduPhaseCodeDict())->GetJYJDMCByDM(child->GetSJYJD()));
            case 8: return TZXFJKCEditController::DateText(child->GetSJYRQQ());
            case 9: return TZXFJKCEditController::DateText(child->GetSJYRQZ());
            case 10: return TZXFJKCEditController::DateText(child->GetJYZZRQ());
            case 11: return q(Required(viewlib::GetGJDQCodeDict())->GetExtByCode(child->GetJDGJDQ()));
            case 12: return q(child->GetJDXX());
            case 13: return TZNJYCellRules::ShareText(child->GetFPBL());
            case 14: return TZXFJKCEditController::DateText(child->GetKCYXQQ());
            case 15: return TZXFJKCEditController::DateText(child->GetKCYXQZ());
            case 16: return StampText(child->GetGXSJ());
            case 17: return CJLYName(child->GetCJLY());
            case 18: return q(child->GetSBZTMC());
            default: break;
        }
    } catch (const std::exception& e) {
        Ctrl.LogError("VSTEditGetText", e);
    }
    return {};
}

// Starts from the column's kind in the table, then lets the child's document kind and stage close
// single cells. Only an editor that is not refused gets callbacks, so a refused one has no way to
// write a value.
QWidget* Tfrm_ZXFJKCZNJYEdit::VSTCreateEditor(framework::IBusinessObject* object, int column,
                                              QWidget* parent) {
    const auto& columns = ChildColumns();
    auto child = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(object);
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = rtl::Query<IUlv_ZXFJKC_SBMXB>(object);
    TEditorKind editor = ColumnEditor(columns, column);
    if (child && column == 6 && !TZNJYCellRules::HasNationalityEditor(child->GetZNZZLX()))
        editor = TEditorKind::None;
    if (child && column == 8 && !TZNJYCellRules::HasStartEditor(child->GetSJYJD()))
        editor = TEditorKind::None;
    // The test for a child stands first, so RowEditable is not asked about a row of another type.
    const bool refused = !child || !Ctrl.RowEditable(row.Get()) || editor == TEditorKind::None;
    auto* link = new TZXFJKCEditLink(refused ? TEditorKind::Text : editor, parent, refused);
    if (refused) return link;
    link->OnInitComboBox = [this, column](viewlib::TUlvComboBox* combo) {
        DoInitComboBox(column, combo);
    };
    // Both country columns use the same search. The name of the document kind is looked up only
    // for the nationality; for the school's country it stays empty. A failed lookup is logged and
    // the search opens with an empty kind name.
    if (column == 6 || column == 11) {
        QString kindName;
        if (column == 6) {
            try {
                kindName = QString::fromStdString(
                    Required(viewlib::GetZZLXCodeDict())->GetNameByCode(child->GetZNZZLX()));
            } catch (const std::exception& e) {
                Ctrl.LogError("VSTCreateEditor", e);
            }
        }
        // The search starts with the text the grid shows. The 0 passed as row index has no effect,
        // since CellText uses it for column 0 only.
        link->OnInitIntelligentSearch =
            GetGJDQMgr().DoInitIntelligentSearch(kindName, CellText(row.Get(), 0, column));
    }
    // Holds the row by reference count, so it still exists when the editor hands over its value.
    link->OnTake = [this, row, column](TZXFJKCEditLink* l) { OnVSTEndEdit(row.Get(), column, l); };
    return link;
}

// Names and codes are set as parallel lists, so they need the same length and order. The row is
// not passed in, and the lists start on their first entry.
void Tfrm_ZXFJKCZNJYEdit::DoInitComboBox(int column, viewlib::TUlvComboBox* combo) {
    try {
        combo->clear();
        if (column == 2) {
            // Offers just two relationships, whatever else the dictionary has, but takes their
            // codes from it so that no code is fixed here.
            auto relations = Required(viewlib::GetRelationShipCodeDict());
            combo->addItems({QStringLiteral("－请选择－"), QStringLiteral("子"), QStringLiteral("女")});
            combo->SetRelateItems({QStringLiteral("－请选择－"),
                                   QString::fromStdString(relations->GetCodeByName("子")),
                                   QString::fromStdString(relations->GetCodeByName("女"))});
        } else if (column == 3) {
            auto kinds = Required(viewlib::GetZZLXCodeDict());
            // The codes are looked up name by name. Taking the dictionary's whole code list would
            // shift codes against names as soon as a work permit is left out.
            QStringList names{QStringLiteral("－请选择－")}, codes{QStringLiteral("－请选择－")};
            for (const QString& name : DictLines(kinds->GetNamesText()))
                if (!WorkPermit(name)) {
                    names << name;
                    codes << QString::fromStdString(kinds->GetCodeByName(name.toStdString()));
                }
            combo->addItems(names);
            // The codes beside the names, so that the row's kind is the one selected.
            combo->SetRelateItems(codes);
        } else if (column == 7) {
            // The prompt is added to the names and to the codes in the same way, which keeps the
            // two lists aligned.
            auto stages = Required(viewlib::GetEduPhaseCodeDict());
            combo->addItems(DictLines(
                viewlib::AddPleaseSelectItem(QString::fromStdString(stages->GetJYJDMCList()))
                    .toStdString()));
            combo->SetRelateItems(DictLines(
                viewlib::AddPleaseSelectItem(QString::fromStdString(stages->GetJYJDDMList()))
                    .toStdString()));
        } else if (column == 13) {
            // The shares have no codes, as the text is the value. Nothing is preselected, and the
            // return skips the selection of entry 0 below, which would show 50 as if it had been
            // picked.
            combo->addItems({QStringLiteral("50"), QStringLiteral("100")});
            combo->setCurrentIndex(-1);
            return;
        }
        combo->setCurrentIndex(0);
    } catch (const std::exception& e) {
        Ctrl.LogError("DoInitComboBox", e);
    }
}

// Gets the value by editor kind, then has the controller change a copy of the row. The grid is
// redrawn only if that reports a change.
void Tfrm_ZXFJKCZNJYEdit::OnVSTEndEdit(IUlv_ZXFJKC_SBMXB* row, int column,
                                       TZXFJKCEditLink* link) {
    auto child = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(row);
    if (!child) return;
    QString value;
    switch (ChildColumns()[column].Editor) {
        case TEditorKind::Combo:
            // Opening and leaving a drop-down changes nothing.
            if (!link->Chosen()) return;
            // The document kind is looked up by the name shown and the share is taken as text; the
            // remaining drop-downs give the code behind the chosen entry.
            if (column == 3)
                value = QString::fromStdString(
                    Required(viewlib::GetZZLXCodeDict())->GetCodeByName(link->Combo()->currentText().toStdString()));
            else if (column == 13)
                value = link->Combo()->currentText();
            else
                value = ChosenCode(link->Combo());
            break;
        case TEditorKind::DateEx:
            value = link->DateValue();
            break;
        case TEditorKind::Search:
            value = QString::fromStdString(GetGJDQMgr().GetGJDQCodeOf(link->Search()));
            break;
        default:
            value = link->CellValue().toString();
            break;
    }
    // Read before the edit starts, since afterwards the stage may already be the new one and
    // AfterVerify could not tell that the child has left pre-school.
    const std::string oldStage = child->GetSJYJD();
    const bool changed = Ctrl.EndCellEdit(
        row, FManager->NewSBMXB(),
        [&](IUlv_ZXFJKC_SBMXB& copy, std::string& prop) {
            auto c = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(&copy);
            return c && TZNJYCellRules::Apply(column, value, *c, prop);
        },
        [&](rtl::Ref<IUlv_ZXFJKC_SBMXB>& copy) {
            auto c = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(copy);
            if (!c) return;
            // The dependent fields are set first, so that the manager completes a row that already
            // fits together. The manager gets the reference itself and may leave another row or
            // none in it, so `copy` is pointed at the result only if there is one.
            TZNJYCellRules::AfterVerify(column, oldStage, *c, Ctrl.IncomeMonth());
            FManager->CompleteZNJYMXB(Ctrl.Year(), c);
            if (c) copy = rtl::Query<IUlv_ZXFJKC_SBMXB>(c);
        });
    if (changed) VSTEdit->Refresh();
}

// Starts the three education dates of a new child at the minimum date, which stands for "no date".
// Setting the fields directly skips Apply, so no validity start is derived from the empty start.
void Tfrm_ZXFJKCZNJYEdit::btnAddClick() {
    if (!Ctrl.CanAddRow()) return;
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = FManager->NewSBMXB();
    if (auto child = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(row)) {
        child->SetSJYRQQ(rtl::MinDateTime);
        child->SetSJYRQZ(rtl::MinDateTime);
        child->SetJYZZRQ(rtl::MinDateTime);
    }
    AddRow(row);
}

// Returns only when the window is closed. The record and the callbacks are handed over by Prepare,
// which therefore has to run before ShowModal. If the manager cannot be had, no window opens, and
// an exception ends in the log and not in the calling list view.
void ShowZXFJKCZNJYEdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave) {
    try {
        auto manager =
            framework::AccessService<deductcore::IUlv_ZXFJKC_ZNJYManager,
                                     framework::TAccessorKind::Guarded>(
                "创建子女教育支出管理接口失败！", "[Ulv_ZXFJKC_ZNJYManager]");
        if (!manager) return;
        Tfrm_ZXFJKCZNJYEdit form(manager, framework::GlobalVarsSystemBusinessInfo()->GetSDYF());
        form.Prepare(grid, record, navigate, afterSave);
        form.ShowModal();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowZXFJKCZNJYEdit]") + e.what());
    }
}

}  // namespace deductview
