/*
 * Edits a person's housing-rent deduction in a modal window, one grid row per lease, together with
 * the spouse's details. The grid asks the form for a cell editor; when that editor ends, its value
 * goes through the shared controller to the column rules, which write it into a copy of the row
 * and derive the validity dates. The address cell takes another path: its editor writes four
 * region codes straight into the row and signals the form. A column's number ties the column
 * table, the displayed text, the editors and the rules together, so a column can't be moved in one
 * of them alone.
 */
#include "deductview/editors/f_FrmZXFJKCZFZJEdit.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

#include "deductview/editors/f_ZXFJKCAddress.h"
#include "deductview/editors/f_ZXFJKCEditPieces.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/VertList.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/panel/VornPanel.h"

namespace deductview {

using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_ZFZJZCMXB;
using viewlib::TEditorKind;

namespace {

const TEditorTexts ZFZJTexts{" 住房租金支出信息", "住房租金支出信息保存失败", "Tfrm_ZXFJKCZFZJEdit",
                             false};

// Position of the address column in LeaseColumns, counted from 0. VSTCreateEditor picks the
// address list by it, so inserting a column before the address means changing this number too.
constexpr int AddressColumn = 5;

// The order of the entries is the column numbering that the switches in Apply, CellText and
// DoInitComboBox rely on. A column with the editor kind None is read-only. The table is static, so
// the returned span stays valid after the call.
std::span<const TEditColumn> LeaseColumns() {
    static constexpr TEditColumn columns[]{
        {"工作城市", "GZCS", 110, TEditorKind::Search},
        {"出租方类型", "CZFLX", 90, TEditorKind::Combo},
        {"出租方姓名（单位名称）", "CZFMC", 170, TEditorKind::Text},
        {"证照类型", "CZFZZLX", 130, TEditorKind::Combo},
        {"证照号码（统一社会信用代码）", "CZFTYSHXYDM", 210, TEditorKind::Text},
        // Its own editor, the address list (TJZDZPropertyEditLink).
        {"房屋坐落地址", "FWZLDZ_SHENG", 200, TEditorKind::Text},
        {"房屋坐落楼牌号", "FWXXDZ", 130, TEditorKind::Text},
        {"房屋证书类型", "FWZSLX", 120, TEditorKind::Combo},
        {"证书号码", "ZSHM", 110, TEditorKind::Text},
        {"住房租赁合同编号", "ZFZLHTBH", 140, TEditorKind::Text},
        {"租赁日期起", "ZLRQQ", 110, TEditorKind::DateEx},
        {"租赁日期止", "ZLRQZ", 110, TEditorKind::DateEx},
        {"租金费用", "ZJJE", 100, TEditorKind::Number, 1},
        {"扣除有效期起", "KCYXQQ", 110, TEditorKind::None},
        {"扣除有效期止", "KCYXQZ", 110, TEditorKind::None},
        {"采集时间", "GXSJ", 110, TEditorKind::None},
        {"采集来源", "CJLY", 90, TEditorKind::None},
        {"状态", "SBZTMC", 90, TEditorKind::None},
    };
    return columns;
}

// Compares before writing, so that an edit that leaves the text as it was reports false and does
// not count as a change.
bool SetLeaseText(IUlv_ZXFJKC_ZFZJZCMXB& copy, const char* prop, const std::string& value) {
    if (copy.GetPropTextByName(prop) == value) return false;
    copy.SetPropTextByName(prop, value);
    return true;
}

// Takes the first four characters: "202403" gives 2024. A text shorter than that, or one that does
// not start with digits, gives 0, which ValidFrom and ValidTo read as no year limit.
int IncomeYear(const std::string& month) {
    return month.size() >= 4 ? std::atoi(month.substr(0, 4).c_str()) : 0;
}

// The minimum date stands for "no date". The margin of 0.5 keeps a value that lies a fraction
// above the minimum from passing as a real date.
bool HasDate(rtl::TDateTime date) { return date > rtl::MinDateTime + 0.5; }

// From the widest region to the narrowest. The index is also the index into TAddressCodes, so
// CodesOfRow and TakeValue depend on this order.
const char* const AddressProps[4] = {"FWZLDZ_SHENG", "FWZLDZ_SHI", "FWZLDZ_QX", "FWZLDZ_JD"};

TAddressCodes CodesOfRow(IUlv_ZXFJKC_ZFZJZCMXB& row) {
    TAddressCodes codes;
    for (int i = 0; i < 4; ++i) codes[i] = row.GetPropTextByName(AddressProps[i]);
    return codes;
}

}  // namespace

// --- the column rules

bool TZFZJCellRules::HasDocKindEditor(const std::string& czflx) { return czflx != "1"; }

// Takes the latest of three limits. A lease from 2023-05-20 with income month "202403" goes from
// 2019-01-01 to 2023-05-01 and ends at 2024-01-01; a lease from 2024-02-10 gives 2024-02-01.
rtl::TDateTime TZFZJCellRules::ValidFrom(rtl::TDateTime leaseStart,
                                         const std::string& incomeMonth) {
    // Without this return the 2019 limit below would turn a missing start into a real validity
    // date.
    if (!HasDate(leaseStart)) return rtl::MinDateTime;
    rtl::TDateTime from = rtl::EncodeDate(2019, 1, 1);
    from = std::max(from, rtl::EncodeDate(rtl::YearOf(leaseStart), rtl::MonthOf(leaseStart), 1));
    if (const int year = IncomeYear(incomeMonth); year > 0)
        from = std::max(from, rtl::EncodeDate(year, 1, 1));
    return from;
}

// Mirrors ValidFrom with the earliest of three limits. With income month "202403" a lease ending
// 2024-02-10 is valid to 2024-02-29, and one ending 2026-06-15 is cut from 2026-06-30 to
// 2024-12-31.
rtl::TDateTime TZFZJCellRules::ValidTo(rtl::TDateTime leaseEnd, const std::string& incomeMonth) {
    if (!HasDate(leaseEnd)) return rtl::MinDateTime;
    const int y = rtl::YearOf(leaseEnd), m = rtl::MonthOf(leaseEnd);
    // The last day is computed for the given year and month, so February follows leap years. The
    // fixed limit only matters for lease ends in the year 9999.
    rtl::TDateTime to =
        std::min(rtl::EncodeDate(9999, 1, 31), rtl::EncodeDate(y, m, rtl::DaysInMonth(y, m)));
    if (const int year = IncomeYear(incomeMonth); year > 0)
        to = std::min(to, rtl::EncodeDate(year, 12, 31));
    return to;
}

// An amount that is empty or cannot be parsed shows as an empty cell instead of raising an error;
// "1200" shows as "1200.00".
QString TZFZJCellRules::AmountText(const std::string& amount) {
    if (amount.empty()) return {};
    const auto value = rtl::Currency::TryParse(amount);
    return value ? QString::fromStdString(value->ToString(2)) : QString();
}

// Sets `prop` before comparing the value, so the caller finds the property's name there even when
// the result is false. The values of drop-downs and of the city search must already be codes, as
// OnVSTEndEdit delivers them. Dependent fields are changed only after the main field has really
// changed.
bool TZFZJCellRules::Apply(int column, const QString& value, IUlv_ZXFJKC_ZFZJZCMXB& copy,
                           std::string& prop, const std::string& incomeMonth) {
    const std::string text = value.toStdString();
    switch (column) {
        case 0:
            prop = "GZCS";
            return SetLeaseText(copy, "GZCS", text);
        case 1:
            prop = "CZFLX";
            if (!SetLeaseText(copy, "CZFLX", text)) return false;
            // An organisation has a credit code, no document kind.
            if (!HasDocKindEditor(text)) copy.SetCZFZZLX("");
            return true;
        case 3:
            prop = LeaseColumns()[column].Prop;
            return SetLeaseText(copy, prop.c_str(), text);
        case 7:
            // The certificate kind's prompt leaves no kind (it is no code).
            prop = "FWZSLX";
            return SetLeaseText(copy, "FWZSLX", text == "－请选择－" ? std::string() : text);
        case 2:
        case 4:
        case 6:
        case 8:
        case 9:
            prop = LeaseColumns()[column].Prop;
            return SetLeaseText(copy, prop.c_str(), text);
        // Compares amounts, not texts, so "1200" typed over a stored "1200.00" is no change. An
        // emptied cell counts as 0, and text that is no amount is dropped with the old rent kept.
        // If the stored text cannot be parsed, the typed amount is written in any case.
        case 12: {
            prop = "ZJJE";
            const auto wanted = rtl::Currency::TryParse(text.empty() ? "0" : text);
            const auto current = rtl::Currency::TryParse(copy.GetPropTextByName("ZJJE"));
            if (!wanted || (current && *current == *wanted)) return false;
            copy.SetZJJE(*wanted);
            return true;
        }
        // The validity start is derived from the date just stored, so the lease start has to be
        // set first. An unchanged start returns before that and leaves the validity as it is.
        // Emptying the start empties the validity start too, through ValidFrom.
        case 10:
            prop = "ZLRQQ";
            if (!TZXFJKCEditController::SetDatePropValue(copy, "ZLRQQ", value)) return false;
            copy.SetKCYXQQ(ValidFrom(copy.GetZLRQQ(), incomeMonth));
            return true;
        // Same order as for the start: the lease end is stored first, then read back to derive the
        // validity end.
        case 11:
            prop = "ZLRQZ";
            if (!TZXFJKCEditController::SetDatePropValue(copy, "ZLRQZ", value)) return false;
            copy.SetKCYXQZ(ValidTo(copy.GetZLRQZ(), incomeMonth));
            return true;
        // The address ends here because its own editor writes it; the validity, source and status
        // columns end here because they are read-only.
        default:
            return false;
    }
}

// --- the address cell editor

TJZDZPropertyEditLink::TJZDZPropertyEditLink(QWidget* parent, rtl::Ref<IUlv_ZXFJKC_ZFZJZCMXB> row)
    : TZXFJKCEditLink(TEditorKind::None, parent), FRow(std::move(row)) {
    setObjectName(QStringLiteral("JZDZPropertyEditLink"));
    FPanel = new viewlib::TVornPanel(this);
    FPanel->SetColor(Qt::white);
    FList = new viewlib::TVertListControl(FPanel);
    FList->setObjectName(QStringLiteral("lstJZDZ"));
    FList->DefaultText = QStringLiteral("－请选择－");
    BindHouseAddress(*FList);
    LoadAddressNames();
    // Enter, Tab, Esc and the focus leaving end the edit as in the other cells.
    FList->installEventFilter(this);
    // Focus given to the editor goes on to the list inside it, so the keyboard works there at
    // once.
    setFocusProxy(FList);
}

// The limit of 180 applies to the right edge in the parent's coordinates, not to the width. A cell
// from x 10 to 109 is stretched to 180, while one that ends at 600 keeps its right edge. The 32
// pixels of height are added on each call, so the result must not be passed in again.
QRect TJZDZPropertyEditLink::EditBounds(const QRect& cell) {
    QRect r = cell;
    if (r.right() < 180) r.setRight(180);
    r.setBottom(r.bottom() + 32);
    return r;
}

void TJZDZPropertyEditLink::LoadAddressNames() {
    if (FRow) ShowAddress(*FList, CodesOfRow(*FRow));
}

void TJZDZPropertyEditLink::resizeEvent(QResizeEvent* event) {
    TZXFJKCEditLink::resizeEvent(event);
    // Setting the geometry below can re-enter this handler. The flag ends the nested call, which
    // would otherwise add another 32 pixels each time.
    if (FPlacing) return;
    // The grid places the editor on its cell; the address needs more room.
    FPlacing = true;
    setGeometry(EditBounds(geometry()));
    FPlacing = false;
    // Laid out after the enlargement, so that rect() has the final size. A cell 24 pixels high
    // gives an editor of 56, of which the list gets the upper 28; it is not made lower than 26.
    FPanel->setGeometry(rect());
    FList->setGeometry(0, 0, width(), std::max(26, height() / 2));
}

// Writes to the row itself and not to a copy, so Ctrl.EndCellEdit takes no part in it. The result
// is true on each path, also with no row and after a logged exception.
bool TJZDZPropertyEditLink::TakeValue() {
    try {
        if (!FRow) return true;
        const TAddressCodes codes = AddressCodesOf(*FList);
        bool changed = false;
        for (int i = 0; i < 4; ++i) {
            // Only levels whose code differs are written. If none does, the row's report state
            // stays untouched and no signal goes out.
            if (FRow->GetPropTextByName(AddressProps[i]) == codes[i]) continue;
            FRow->SetPropTextByName(AddressProps[i], codes[i]);
            changed = true;
        }
        if (!changed) return true;
        // A reported row goes out again with its new address.
        if (FRow->GetSBZT() == deductcore::SBZTReported) FRow->SetBGLX(deductcore::BGLXModified);
        // Raised once after the four levels are done, so that the form redraws the complete
        // address and not a half-written one.
        emit AddressChanged();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TJZDZPropertyEditLink.EndEdit]") + e.what());
    }
    return true;
}

// --- the window

Tfrm_ZXFJKCZFZJEdit::Tfrm_ZXFJKCZFZJEdit(rtl::Ref<deductcore::IUlv_ZXFJKC_ZFZJZCManager> manager,
                                         const std::string& incomeMonth)
    : Tfrm_ZXFJKCSpouseGridEdit(
          ZFZJTexts, rtl::Query<deductcore::IUlv_ZXFJKC_Manager>(manager), incomeMonth,
          {{QStringLiteral("住房租金支出专项附加扣除和房贷利息支出专项附加扣除不得同时享受。")},
           "纳税人信息",
           "住房租金支出信息",
           LeaseColumns()}),
      FManager(std::move(manager)) {
    // The notice moves and maximises the dialog as its title bar does.
    if (auto* notice = findChild<QWidget*>(QStringLiteral("pnlNotice"))) DragsAsTitle(notice);
    btn_Max->setVisible(true);
    resize(1340, 680);
}

// Turns stored codes into names for display; the row itself keeps the codes. A row that is no
// lease gives an empty text, and so does a lookup that throws, after it has been logged, so one
// bad cell does not stop the grid from painting.
QString Tfrm_ZXFJKCZFZJEdit::CellText(IUlv_ZXFJKC_SBMXB* row, int, int column) const {
    auto lease = rtl::Query<IUlv_ZXFJKC_ZFZJZCMXB>(row);
    if (!lease) return {};
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    try {
        switch (column) {
            case 0:
                return q(Required(viewlib::GetZFZJDKJECodeDict())->GetNameByCode(lease->GetGZCS()));
            case 1:
                return q(Required(viewlib::GetCZFLXCodeDict())->GetNameByCode(lease->GetCZFLX()));
            case 2:
                return q(lease->GetCZFMC());
            case 3:
                return q(Required(viewlib::GetZZLXCodeDict())->GetNameByCode(lease->GetCZFZZLX()));
            case 4:
                return q(lease->GetCZFTYSHXYDM());
            // The names of the four levels are joined without a separator, as a Chinese address is
            // written.
            case 5: {
                QString text;
                for (const QString& name : AddressNamesOf(CodesOfRow(*lease))) text += name;
                return text;
            }
            case 6:
                return q(lease->GetFWXXDZ());
            case 7:
                return q(Required(viewlib::GetFWZSLXCodeDict())->GetNameByCode(lease->GetFWZSLX()));
            case 8:
                return q(lease->GetZSHM());
            case 9:
                return q(lease->GetZFZLHTBH());
            case 10:
                return TZXFJKCEditController::DateText(lease->GetZLRQQ());
            case 11:
                return TZXFJKCEditController::DateText(lease->GetZLRQZ());
            case 12:
                return TZFZJCellRules::AmountText(lease->GetPropTextByName("ZJJE"));
            case 13:
                return TZXFJKCEditController::DateText(lease->GetKCYXQQ());
            case 14:
                return TZXFJKCEditController::DateText(lease->GetKCYXQZ());
            case 15:
                return TZXFJKCEditController::DateText(lease->GetGXSJ());
            case 16:
                return CJLYName(lease->GetCJLY());
            case 17:
                return q(lease->GetSBZTMC());
            default:
                break;
        }
    } catch (const std::exception& e) {
        Ctrl.LogError("VSTEditGetText", e);
    }
    return {};
}

// Returns one of three editors: the address list, a working cell editor with its callbacks, or a
// refused text editor without them. The column table gives the usual kind, and the state of the
// row can overrule it.
QWidget* Tfrm_ZXFJKCZFZJEdit::VSTCreateEditor(framework::IBusinessObject* object, int column,
                                              QWidget* parent) {
    const auto& columns = LeaseColumns();
    auto lease = rtl::Query<IUlv_ZXFJKC_ZFZJZCMXB>(object);
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = rtl::Query<IUlv_ZXFJKC_SBMXB>(object);
    const bool editable = lease && Ctrl.RowEditable(row.Get());
    // This editor gets no OnTake because it stores its own value. The form therefore has to set
    // Modified itself when the signal comes. On a row that is not editable the address falls
    // through to the refused text editor below.
    if (editable && column == AddressColumn) {
        auto* link = new TJZDZPropertyEditLink(parent, lease);
        connect(link, &TJZDZPropertyEditLink::AddressChanged, this, [this] {
            Ctrl.Modified = true;
            VSTEdit->Refresh();
        });
        return link;
    }
    TEditorKind editor = ColumnEditor(columns, column);
    if (lease && column == 3 && !TZFZJCellRules::HasDocKindEditor(lease->GetCZFLX()))
        editor = TEditorKind::None;
    // A refused cell still gets a text link, but it is returned before OnTake is set, so leaving
    // it does not reach OnVSTEndEdit.
    const bool refused = !editable || editor == TEditorKind::None;
    auto* link = new TZXFJKCEditLink(refused ? TEditorKind::Text : editor, parent, refused);
    if (refused) return link;
    // The rent takes no minus sign.
    if (column == 12) link->SetMoney(false);
    // The callbacks hold the lease by reference count, not by bare pointer, so the row lives at
    // least as long as they do.
    link->OnInitComboBox = [this, column, lease](viewlib::TUlvComboBox* combo) {
        DoInitComboBox(column, lease.Get(), combo);
    };
    if (column == 0)
        link->OnInitIntelligentSearch = [this, lease](viewlib::TIntelligentSearch* search) {
            try {
                auto cities = Required(viewlib::GetZFZJDKJECodeDict());
                search->ClearItems();
                for (const QString& name : DictLines(cities->GetNamesText())) search->AddItem(name);
                // The grid hands the editor the stored code; the clerk reads the city's name.
                search->SetText(QString::fromStdString(cities->GetNameByCode(lease->GetGZCS())));
            } catch (const std::exception& e) {
                Ctrl.LogError("DoInitIntelligentSearch", e);
            }
        };
    link->OnTake = [this, row, column](TZXFJKCEditLink* l) { OnVSTEndEdit(row.Get(), column, l); };
    return link;
}

// Fills two parallel lists, names to show and codes behind them, both starting with the prompt so
// that equal positions belong together. The row's present code is then selected.
void Tfrm_ZXFJKCZFZJEdit::DoInitComboBox(int column, IUlv_ZXFJKC_ZFZJZCMXB* row,
                                         viewlib::TUlvComboBox* combo) {
    try {
        combo->clear();
        QStringList names{QStringLiteral("－请选择－")}, codes{QStringLiteral("－请选择－")};
        std::string current;
        if (column == 1) {
            auto kinds = Required(viewlib::GetCZFLXCodeDict());
            names << DictLines(kinds->GetNamesText());
            codes << DictLines(kinds->GetCodesText());
            current = row ? row->GetCZFLX() : std::string();
        } else if (column == 3) {
            auto kinds = Required(viewlib::GetZZLXCodeDict());
            names << DictLines(kinds->GetNamesText());
            codes << DictLines(kinds->GetCodesText());
            current = row ? row->GetCZFZZLX() : std::string();
        } else if (column == 7) {
            auto kinds = Required(viewlib::GetFWZSLXCodeDict());
            names << DictLines(kinds->GetNamesText());
            codes << DictLines(kinds->GetCodesText());
            current = row ? row->GetFWZSLX() : std::string();
        }
        combo->addItems(names);
        combo->SetRelateItems(codes);
        // A row without a code, or with one the dictionary does not list, falls back to the prompt
        // at position 0.
        if (current.empty() || !combo->SelectByRelateItem(QString::fromStdString(current)))
            combo->setCurrentIndex(0);
    } catch (const std::exception& e) {
        Ctrl.LogError("DoInitComboBox", e);
    }
}

// Reads the value in the way its editor kind needs, turns names into codes, and only then starts
// the change of the row. An exception while reading is logged and leaves the row as it was.
void Tfrm_ZXFJKCZFZJEdit::OnVSTEndEdit(IUlv_ZXFJKC_SBMXB* row, int column, TZXFJKCEditLink* link) {
    if (!rtl::Query<IUlv_ZXFJKC_ZFZJZCMXB>(row)) return;
    QString value;
    try {
        switch (LeaseColumns()[column].Editor) {
            case TEditorKind::Combo:
                // A drop-down writes only what the user chose.
                if (!link->Chosen()) return;
                value = ChosenCode(link->Combo());
                break;
            case TEditorKind::DateEx:
                value = link->DateValue();
                break;
            case TEditorKind::Search:
                // Only an entry picked from the list is a city.
                if (!link->Chosen()) return;
                value = QString::fromStdString(
                    Required(viewlib::GetZFZJDKJECodeDict())
                        ->GetCodeByName(link->Search()->Text().toStdString()));
                break;
            case TEditorKind::Number:
                // Spaces around the amount are cut off here. An emptied field arrives in Apply as
                // empty text, which it counts as 0.
                value = link->Edit()->text().trimmed();
                break;
            default:
                value = link->CellValue().toString();
                break;
        }
    } catch (const std::exception& e) {
        Ctrl.LogError("OnVSTEndEdit", e);
        return;
    }
    // The controller gets a new row from the manager and calls the lambda with the copy to be
    // changed. When Apply returns false nothing was written to that copy. The income month goes
    // along because the validity dates depend on its year.
    const bool changed = Ctrl.EndCellEdit(
        row, FManager->NewSBMXB(), [&](IUlv_ZXFJKC_SBMXB& copy, std::string& prop) {
            auto c = rtl::Query<IUlv_ZXFJKC_ZFZJZCMXB>(&copy);
            return c && TZFZJCellRules::Apply(column, value, *c, prop, Ctrl.IncomeMonth());
        });
    if (changed) VSTEdit->Refresh();
}

void Tfrm_ZXFJKCZFZJEdit::btnAddClick() {
    if (Ctrl.CanAddRow()) AddRow(FManager->NewSBMXB());
}

// Opens the window and returns when it is closed; the form lives on the stack for that time.
// Prepare must come before ShowModal, as it hands over the record and the callbacks. Without a
// manager no window opens.
void ShowZXFJKCZFZJEdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave) {
    framework::DebugEnter("ShowZXFJKCZFZJEdit");
    try {
        auto manager = framework::AccessService<deductcore::IUlv_ZXFJKC_ZFZJZCManager,
                                                framework::TAccessorKind::Guarded>(
            "创建住房租金支出管理接口失败！", "[Ulv_ZXFJKC_ZFZJZCManager]");
        if (manager) {
            Tfrm_ZXFJKCZFZJEdit form(manager, framework::GlobalVarsSystemBusinessInfo()->GetSDYF());
            form.Prepare(grid, record, navigate, afterSave);
            form.ShowModal();
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowZXFJKCZFZJEdit]") + e.what());
    }
    // Stands behind the try block so that the enter and leave entries stay paired after a caught
    // exception too.
    framework::DebugLeave("ShowZXFJKCZFZJEdit");
}

}  // namespace deductview
