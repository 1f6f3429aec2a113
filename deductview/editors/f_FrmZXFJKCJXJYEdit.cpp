/*
 * Edits one person's continuing-education deductions in two grids, degree studies and vocational
 * certificates, fed from one shared list of detail rows. A kind number, 0 for degree and 1 for
 * vocational, picks the columns, the row interface, the callbacks and the type of a new row. Rows
 * splits the shared list for display; an edited cell travels from its link to OnVSTEndEdit_XL or
 * OnVSTEndEdit_FXL, which give the controller a routine that writes the value into a copy. Column
 * numbers are positions in the two column tables, so tables, CellText and the end-edit routines
 * have to change together.
 */
#include "deductview/editors/f_FrmZXFJKCJXJYEdit.h"

#include <QPushButton>

#include "deductview/editors/f_ZXFJKCEditPieces.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/grid/GridViewer.h"

namespace deductview {

using deductcore::IUlv_ZXFJKC_FXLJYMXB;
using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_XLJYMXB;
using viewlib::TEditorKind;

namespace {

const TEditorTexts JXJYTexts{" 继续教育支出信息", "继续教育支出信息保存失败",
                             "Tfrm_ZXFJKCJXJYEdit", true};

// Columns 1 to 3 belong to this kind and 4 to 8 are the common tail. CellText finds the tail by
// counting from column 4, so a new column of its own moves that number as well.
std::span<const TEditColumn> DegreeColumns() {
    static constexpr TEditColumn columns[]{
        {"序号", "", 50, TEditorKind::None, 2},
        {"入学时间起", "RXSJ", 120, TEditorKind::DateEx},
        {"(预计)毕业时间", "BYSJ", 120, TEditorKind::DateEx},
        {"教育阶段", "JYJD", 120, TEditorKind::Combo},
        {"扣除有效期起", "KCYXQQ", 110, TEditorKind::None},
        {"扣除有效期止", "KCYXQZ", 110, TEditorKind::None},
        {"更新时间", "GXSJ", 150, TEditorKind::None},
        {"采集来源", "CJLY", 90, TEditorKind::None},
        {"状态", "SBZTMC", 90, TEditorKind::None},
    };
    return columns;
}

// Eleven columns side by side within the editor's width (1340 less its margins and bars).
std::span<const TEditColumn> VocationalColumns() {
    // The widths add up to 1278, which leaves 62 of the 1340 for margins and bars. Columns 1 to 5
    // are this kind's own and the common tail starts at 6, the other number CellText counts from.
    static constexpr TEditColumn columns[]{
        {"序号", "", 50, TEditorKind::None, 2},
        {"继续教育类型", "JXJYLX", 150, TEditorKind::Combo},
        {"发证(批准)日期", "ZSQDSJ", 110, TEditorKind::DateEx},
        {"证书名称", "ZSMC", 140, TEditorKind::Search},
        {"证书编号", "ZSBH", 130, TEditorKind::Text},
        {"发证机关", "FZJG", 196, TEditorKind::Text},
        {"扣除有效期起", "KCYXQQ", 96, TEditorKind::None},
        {"扣除有效期止", "KCYXQZ", 96, TEditorKind::None},
        {"更新时间", "GXSJ", 140, TEditorKind::None},
        {"采集来源", "CJLY", 90, TEditorKind::None},
        {"状态", "SBZTMC", 80, TEditorKind::None},
    };
    return columns;
}

// The certificate dictionary of a vocational kind: skilled workers for "21", professional
// technical staff otherwise.
rtl::Ref<codedict::IBaseCodeDict> CertificateDict(const std::string& kind) {
    // Every kind but "21" ends in the second dictionary, an empty one included. CellText and
    // DoInitIntelligentSearch therefore test for "21" and "22" before they call. Both dictionaries
    // are returned through their common interface, so callers need not know which one they got.
    if (kind == "21")
        return Required(rtl::Query<codedict::IBaseCodeDict>(viewlib::GetJNRYZYZGCodeDict()));
    return Required(rtl::Query<codedict::IBaseCodeDict>(viewlib::GetZYJSRYZYZGCodeDict()));
}

}  // namespace

// Base classes are initialised before members, so the base's query still reads `manager` before
// FManager takes it over by move.
Tfrm_ZXFJKCJXJYEdit::Tfrm_ZXFJKCJXJYEdit(rtl::Ref<deductcore::IUlv_ZXFJKC_JXJYManager> manager,
                                         const std::string& incomeMonth)
    : Tfrm_ZXFJKCEditBase(JXJYTexts, rtl::Query<deductcore::IUlv_ZXFJKC_Manager>(manager),
                          incomeMonth),
      FManager(std::move(manager)) {
    AddNotice({QStringLiteral("1. 一个纳税年度内，学历（学位）继续教育支出和职业资格继续教育支出可同时享受扣除；"),
               QStringLiteral("2. 一个纳税年度内，参加多项学历教育的不得叠加享受，取得多本职业资格继续教育证书的不得叠加享受。")});
    AddPersonPanel("纳税人信息");
    XLVSTEdit = AddGridPanel("学历(学位)继续教育情况", DegreeColumns(), btnXLAdd, btnXLDelete,
                             "XLVSTEdit");
    FXLVSTEdit = AddGridPanel("职业资格继续教育情况", VocationalColumns(), btnFXLAdd,
                              btnFXLDelete, "FXLVSTEdit");
    // AddGridPanel hands the buttons back through its arguments, so they can be named and
    // connected only after both panels are built. Distinct object names keep the two pairs apart.
    btnXLAdd->setObjectName("btnXLAdd");
    btnXLDelete->setObjectName("btnXLDelete");
    btnFXLAdd->setObjectName("btnFXLAdd");
    btnFXLDelete->setObjectName("btnFXLDelete");
    // The number given here is the kind that the grid's callbacks pass on; it has to agree with
    // the one Rows filters by.
    InitGrid(*XLVSTEdit, 0);
    InitGrid(*FXLVSTEdit, 1);
    connect(btnXLAdd, &QPushButton::clicked, this, [this] { btnXLAddClick(); });
    connect(btnFXLAdd, &QPushButton::clicked, this, [this] { btnFXLAddClick(); });
    connect(btnXLDelete, &QPushButton::clicked, this, [this] { btnXLDeleteClick(); });
    connect(btnFXLDelete, &QPushButton::clicked, this, [this] { btnFXLDeleteClick(); });
    resize(1340, 680);
}

// The callbacks keep a reference to the grid, which is sound because they are stored in that same
// grid's events.
void Tfrm_ZXFJKCJXJYEdit::InitGrid(viewlib::TVSTGridViewer& grid, int kind) {
    grid.Events.OnGetText = [this, kind, &grid](framework::IBusinessObject*,
                                                framework::IBusinessObject* row, QString& text,
                                                int column, int) {
        // The row number is the position in this grid's own list, not in the record: the third row
        // is found at index 2 and shown as 3.
        int index = 0;
        for (; index < static_cast<int>(grid.DataList.size()); ++index)
            if (grid.DataList[index].Get() == row) break;
        text = CellText(kind, rtl::Query<IUlv_ZXFJKC_SBMXB>(row).Get(), index, column);
    };
    grid.Events.OnCreateEditor = [this, kind](framework::IBusinessObject* row, int column,
                                              QWidget* parent) {
        return VSTCreateEditor(kind, row, column, parent);
    };
}

// Picks the rows of one kind by the interface they answer to and keeps the record's order. With
// degree, vocational, degree in the record, kind 0 returns the first and third as grid rows 0 and
// 1, so a grid index must not be used as an index into the record's list.
std::vector<rtl::Ref<IUlv_ZXFJKC_SBMXB>> Tfrm_ZXFJKCJXJYEdit::Rows(int kind) const {
    std::vector<rtl::Ref<IUlv_ZXFJKC_SBMXB>> rows;
    auto list = Ctrl.Working() ? Ctrl.Working()->GetSBMXBs() : nullptr;
    // Without a working record or a list the loop does not start and the grid is shown empty.
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        rtl::Ref<IUlv_ZXFJKC_SBMXB> row = list->GetSBMXB(i);
        const bool ours = kind == 0 ? bool(rtl::Query<IUlv_ZXFJKC_XLJYMXB>(row))
                                    : bool(rtl::Query<IUlv_ZXFJKC_FXLJYMXB>(row));
        if (ours) rows.push_back(row);
    }
    return rows;
}

// Handles the row number first, then the common tail, then the kind's own columns. An error in a
// lookup is logged under the grid's name and the cell stays blank.
QString Tfrm_ZXFJKCJXJYEdit::CellText(int kind, IUlv_ZXFJKC_SBMXB* row, int index,
                                      int column) const {
    if (!row) return {};
    try {
        if (column == 0) return QString::number(index + 1);
        // The columns after the kind's own ones are common to both grids.
        const int own = kind == 0 ? 4 : 6;
        // Column 5 shows the effect: in the degree grid 5 - 4 = 1 gives the end of the deduction
        // period, while in the vocational grid 5 - 6 = -1 matches no case and goes on to the
        // kind's own columns.
        switch (column - own) {
            case 0: return TZXFJKCEditController::DateText(row->GetKCYXQQ());
            case 1: return TZXFJKCEditController::DateText(row->GetKCYXQZ());
            case 2: return StampText(row->GetGXSJ());
            case 3: return CJLYName(row->GetCJLY());
            case 4: return QString::fromStdString(row->GetSBZTMC());
            default: break;
        }
        if (kind == 0) {
            auto degree = rtl::Query<IUlv_ZXFJKC_XLJYMXB>(row);
            if (!degree) return {};
            if (column == 1) return TZXFJKCEditController::DateText(degree->GetRXSJ());
            if (column == 2) return TZXFJKCEditController::DateText(degree->GetBYSJ());
            // Only column 3 is left at this point, since 0 to 2 have returned above and 4 to 8 in
            // the switch.
            return QString::fromStdString(
                Required(viewlib::GetEduPhaseCodeDict())->GetXLJDMCByDM(degree->GetJYJD()));
        }
        auto vocational = rtl::Query<IUlv_ZXFJKC_FXLJYMXB>(row);
        if (!vocational) return {};
        const std::string type = vocational->GetJXJYLX();
        switch (column) {
            case 1:
                return QString::fromStdString(Required(viewlib::GetJXJYLXCodeDict())->GetNameByCode(type));
            case 2: return TZXFJKCEditController::DateText(vocational->GetZSQDSJ());
            case 3:
                // Without a known kind there is no telling which dictionary the code belongs to,
                // so the cell stays empty.
                if (type != "21" && type != "22") return {};
                return QString::fromStdString(
                    CertificateDict(type)->GetNameByCode(vocational->GetZSMC()));
            case 4: return QString::fromStdString(vocational->GetZSBH());
            case 5: return QString::fromStdString(vocational->GetFZJG());
            default: break;
        }
    } catch (const std::exception& e) {
        Ctrl.LogError(kind == 0 ? "XLVSTEditGetText" : "FXLVSTEditGetText", e);
    }
    return {};
}

// Both grids are filled again whatever `withMain` says, because they draw on the same list.
void Tfrm_ZXFJKCJXJYEdit::SetDataToView(bool withMain) {
    Tfrm_ZXFJKCEditBase::SetDataToView(withMain);
    ShowRows(*XLVSTEdit, Rows(0));
    ShowRows(*FXLVSTEdit, Rows(1));
}

void Tfrm_ZXFJKCJXJYEdit::UpdateButtons() {
    Tfrm_ZXFJKCEditBase::UpdateButtons();
    for (QPushButton* b : {btnXLAdd, btnXLDelete, btnFXLAdd, btnFXLDelete})
        b->setEnabled(Ctrl.InputEnabled());
}

// Serves both grids. The row must answer to the interface of the grid's kind, or the cell is
// refused; a refused cell gets a plain text link without callbacks, so it has no way to write a
// value.
QWidget* Tfrm_ZXFJKCJXJYEdit::VSTCreateEditor(int kind, framework::IBusinessObject* object,
                                              int column, QWidget* parent) {
    const auto& columns = kind == 0 ? DegreeColumns() : VocationalColumns();
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = rtl::Query<IUlv_ZXFJKC_SBMXB>(object);
    const bool ours = kind == 0 ? bool(rtl::Query<IUlv_ZXFJKC_XLJYMXB>(row))
                                : bool(rtl::Query<IUlv_ZXFJKC_FXLJYMXB>(row));
    const TEditorKind editor = ColumnEditor(columns, column);
    // The order matters: a row of the wrong kind is refused before RowEditable is asked about it.
    const bool refused = !ours || !Ctrl.RowEditable(row.Get()) || editor == TEditorKind::None;
    auto* link = new TZXFJKCEditLink(refused ? TEditorKind::Text : editor, parent, refused);
    if (refused) return link;
    if (kind == 0) {
        // One filling routine needs no column number, because the education phase is the only
        // drop-down in this grid. The same holds for the type column in the vocational grid.
        link->OnInitComboBox = [this](viewlib::TUlvComboBox* combo) { DoInitComboBox_XL(combo); };
        link->OnTake = [this, row, column](TZXFJKCEditLink* l) {
            OnVSTEndEdit_XL(row.Get(), column, l);
        };
    } else {
        link->OnInitComboBox = [this](viewlib::TUlvComboBox* combo) { DoInitComboBox_FXL(combo); };
        auto vocational = rtl::Query<IUlv_ZXFJKC_FXLJYMXB>(row);
        // The type and certificate are read when the search box is filled, not when the link is
        // made. `vocational` is set here, since a row of another kind was refused above.
        link->OnInitIntelligentSearch = [this, vocational](viewlib::TIntelligentSearch* search) {
            DoInitIntelligentSearch(search, vocational->GetJXJYLX(), vocational->GetZSMC());
        };
        link->OnTake = [this, row, column](TZXFJKCEditLink* l) {
            OnVSTEndEdit_FXL(row.Get(), column, l);
        };
    }
    return link;
}

// Names and codes come from two lists of the dictionary, matched by position. The prompt is added
// to both, which keeps each name beside its code.
void Tfrm_ZXFJKCJXJYEdit::DoInitComboBox_XL(viewlib::TUlvComboBox* combo) {
    try {
        auto dict = Required(viewlib::GetEduPhaseCodeDict());
        combo->clear();
        combo->addItems(DictLines(viewlib::AddPleaseSelectItem(
                                  QString::fromStdString(dict->GetXLJDMCList()))
                                  .toStdString()));
        combo->SetRelateItems(DictLines(
            viewlib::AddPleaseSelectItem(QString::fromStdString(dict->GetXLJDDMList()))
                .toStdString()));
        // The list opens on the prompt and not on the stored phase. This loses nothing, as
        // OnVSTEndEdit_XL ignores a drop-down in which nothing was chosen.
        combo->setCurrentIndex(0);
    } catch (const std::exception& e) {
        Ctrl.LogError("DoInitComboBox_XL", e);
    }
}

void Tfrm_ZXFJKCJXJYEdit::DoInitComboBox_FXL(viewlib::TUlvComboBox* combo) {
    try {
        auto dict = Required(viewlib::GetJXJYLXCodeDict());
        QStringList names = DictLines(dict->GetNamesText());
        QStringList codes = DictLines(dict->GetCodesText());
        // Degree education has a grid of its own.
        const int degree = codes.indexOf(QString::fromStdString(dict->GetXLJXJYDM()));
        // indexOf gives -1 when the dictionary lacks the code, and the names could be fewer than
        // the codes; in either case both lists stay whole.
        if (degree >= 0 && degree < names.size()) {
            names.removeAt(degree);
            codes.removeAt(degree);
        }
        combo->clear();
        // The prompt helper works on one text with a line per entry, so the lists are joined for
        // it and split again afterwards.
        combo->addItems(DictLines(viewlib::AddPleaseSelectItem(names.join("\n")).toStdString()));
        combo->SetRelateItems(
            DictLines(viewlib::AddPleaseSelectItem(codes.join("\n")).toStdString()));
        combo->setCurrentIndex(0);
    } catch (const std::exception& e) {
        Ctrl.LogError("DoInitComboBox_FXL", e);
    }
}

// Offers the certificate names of the row's type and shows the stored code as its name. Only names
// go into the box; OnVSTEndEdit_FXL turns the chosen one back into a code.
void Tfrm_ZXFJKCJXJYEdit::DoInitIntelligentSearch(viewlib::TIntelligentSearch* search,
                                                  const std::string& kind,
                                                  const std::string& code) {
    try {
        search->ClearItems();
        // Until a type is chosen there are no certificates to offer, so both the list and the text
        // are left empty.
        if (kind != "21" && kind != "22") {
            search->SetText({});
            return;
        }
        auto dict = CertificateDict(kind);
        for (const QString& name : DictLines(dict->GetNamesText())) search->AddItem(name);
        search->SetText(QString::fromStdString(dict->GetNameByCode(code)));
    } catch (const std::exception& e) {
        Ctrl.LogError("DoInitIntelligentSearch", e);
    }
}

// Gives the controller a new row of kind 0 together with a routine that fills the copy. The
// routine names the property in `prop` and returns false when there is nothing to store.
void Tfrm_ZXFJKCJXJYEdit::OnVSTEndEdit_XL(IUlv_ZXFJKC_SBMXB* row, int column,
                                          TZXFJKCEditLink* link) {
    const bool changed = Ctrl.EndCellEdit(
        row, FManager->NewJXJYMXB(0), [&](IUlv_ZXFJKC_SBMXB& copy, std::string& prop) {
            if (column == 1 || column == 2) {
                // `prop` has to match the edited column, as it decides which of the two dates is
                // written.
                prop = column == 1 ? "RXSJ" : "BYSJ";
                return TZXFJKCEditController::SetDatePropValue(copy, prop.c_str(),
                                                                link->DateValue());
            }
            // Opening the drop-down and leaving it without a choice ends here, so the prompt it
            // opened on does not replace the stored phase.
            if (column != 3 || !link->Combo() || !link->Chosen()) return false;
            prop = "JYJD";
            const std::string code = ChosenCode(link->Combo()).toStdString();
            if (code == copy.GetPropTextByName(prop)) return false;
            copy.SetPropTextByName(prop, code);
            return true;
        });
    if (changed) XLVSTEdit->Refresh();
}

// Works like the degree routine but with a new row of kind 1. The copy is queried for the
// vocational interface first, because the type and certificate are set through it.
void Tfrm_ZXFJKCJXJYEdit::OnVSTEndEdit_FXL(IUlv_ZXFJKC_SBMXB* row, int column,
                                           TZXFJKCEditLink* link) {
    const bool changed = Ctrl.EndCellEdit(
        row, FManager->NewJXJYMXB(1), [&](IUlv_ZXFJKC_SBMXB& copy, std::string& prop) {
            auto vocational = rtl::Query<IUlv_ZXFJKC_FXLJYMXB>(&copy);
            if (!vocational) return false;
            switch (column) {
                case 1: {
                    if (!link->Combo() || !link->Chosen()) return false;
                    prop = "JXJYLX";
                    const std::string code = ChosenCode(link->Combo()).toStdString();
                    // Choosing the same type again returns before the certificate is cleared, so
                    // the stored one survives.
                    if (code == vocational->GetJXJYLX()) return false;
                    vocational->SetJXJYLX(code);
                    // Another kind names its certificates from another dictionary.
                    if (!vocational->GetZSMC().empty()) vocational->SetZSMC("");
                    return true;
                }
                case 2:
                    prop = "ZSQDSJ";
                    return TZXFJKCEditController::SetDatePropValue(copy, "ZSQDSJ",
                                                                    link->DateValue());
                case 3: {
                    if (!link->Search()) return false;
                    prop = "ZSMC";
                    // The name is looked up in the dictionary of the copy's present type, and
                    // codes are compared, not names. This is why the type column drops the
                    // certificate when it changes: a code has meaning only within its own
                    // dictionary.
                    const std::string code = CertificateDict(vocational->GetJXJYLX())
                                                 ->GetCodeByName(link->Search()->Text().toStdString());
                    if (code == vocational->GetZSMC()) return false;
                    vocational->SetZSMC(code);
                    return true;
                }
                case 4:
                case 5: {
                    if (!link->Edit()) return false;
                    // The two text columns share one path and differ only in the property: 4
                    // writes "ZSBH", 5 writes "FZJG".
                    prop = column == 4 ? "ZSBH" : "FZJG";
                    const std::string text = link->CellValue().toString().toStdString();
                    if (text == copy.GetPropTextByName(prop)) return false;
                    copy.SetPropTextByName(prop, text);
                    return true;
                }
                default:
                    return false;
            }
        });
    // The whole grid is redrawn because a new type may also have emptied the certificate cell of
    // that row.
    if (changed) FXLVSTEdit->Refresh();
}

// Adds a row of the given kind and selects it in its own grid. The index counts that kind's rows
// only: the first certificate in a record with two degree rows is selected at 0, not 2.
void Tfrm_ZXFJKCJXJYEdit::AddRow(int kind) {
    if (!Ctrl.CanAddRow()) return;
    if (Ctrl.AddRow(FManager->NewJXJYMXB(kind))) {
        viewlib::TVSTGridViewer& grid = kind == 0 ? *XLVSTEdit : *FXLVSTEdit;
        const auto rows = Rows(kind);
        ShowRows(grid, rows);
        grid.SelectRows({static_cast<int>(rows.size()) - 1});
    }
}

// Open cell editors are closed first, since one of them may still hold the row to be deleted; if
// that fails, the row stays.
void Tfrm_ZXFJKCJXJYEdit::DeleteRow(viewlib::TVSTGridViewer& grid) {
    if (!EndEdits()) return;
    // The kind is told from which grid was passed in, so only the grid that lost a row is filled
    // again.
    if (Ctrl.DeleteRow(FocusedRow(grid))) ShowRows(grid, Rows(&grid == XLVSTEdit ? 0 : 1));
}

// Gets the manager, builds the window on the stack and blocks until it is closed. Errors are
// logged here and do not reach the calling list view.
void ShowZXFJKCJXJYEdit(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
                        const TNavigateEvent& navigate, const TAfterSaveEvent& afterSave) {
    try {
        auto manager =
            framework::AccessService<deductcore::IUlv_ZXFJKC_JXJYManager,
                                     framework::TAccessorKind::Guarded>(
                "创建继续教育支出管理接口失败！", "[Ulv_ZXFJKC_JXJYManager]");
        // Without the manager no window is opened, and the caller gets no result to tell it so.
        if (!manager) return;
        Tfrm_ZXFJKCJXJYEdit form(manager,
                                 framework::GlobalVarsSystemBusinessInfo()->GetSDYF());
        // The record and the callbacks have to be in place before ShowModal, which returns only
        // after the user has finished.
        form.Prepare(grid, record, navigate, afterSave);
        form.ShowModal();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowZXFJKCJXJYEdit]") + e.what());
    }
}

}  // namespace deductview
