/*
 * Serves both insurance schedules with one pair of class templates: a traits struct per kind maps
 * shared operation names onto that kind's manager, summary and row interfaces, and the templates
 * carry the logic the kinds have in common. The view's model loads a month with Init and then has
 * to call TakeSummaries, because counts, lines and totals are read from the list taken there. The
 * editor's model starts with Open, which copies the chosen summary, and later edits, checks and
 * saving work on that copy. Both models copy the manager's last error into an object of their own
 * after calls that return a result code. The factories at the end pick the template instance for a
 * kind.
 */
#include "withholdview/schedules/f_YKYJInsSchedule.h"

#include <cctype>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYJKBXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"

namespace withholdview {

using namespace withholdcore;

namespace {

// The values are matched to TInsTexts by position, so a swap of two neighbouring strings still
// compiles and shows up only on screen. The row limit is written into the last text as a digit,
// apart from TInsEditController::MaxRows; a change of the limit has to touch both text tables as
// well.
const TInsTexts HealthTexts{
    "ShowSYJKBXFuBInfoExt",
    "Tfrm_YKYJFuBFill_SYJKBX",
    "商业健康保险税前扣除情况明细表",
    "总商业健康保险费：",
    "商业健康保险费",
    277,
    "请选择需要修改的商业健康保险。",
    true,
    "您%s无商业健康保险记录。",
    "zy/商业健康保险税前扣除情况明细表.xls",
    "商业健康保险税前扣除情况明细表-导入模板",
    "商业健康保险税前扣除情况明细表_导出模板.xls",
    "ShowSYJKBXEdit",
    "Tfrm_YKYJSYJKBXEdit",
    "商业健康保险明细",
    "商业健康保险总额：",
    "添加失败，最多允许添加5条保单明细。",
};

const TInsTexts PensionTexts{
    "ShowSYYLBXFuBInfoExt",
    "Tfrm_YKYJFuBFill_SYYLBX",
    "税延型商业养老保险税前扣除明细表",
    "总税延养老保险费：",
    "税延养老保险费",
    249,
    "请选择需要修改的税延养老保险。",
    false,
    "您%s无税延养老保险记录。",
    "zy/税延型商业养老保险税前扣除明细表.xls",
    "税延型商业养老保险税前扣除明细表-导入模板",
    "税延养老保险扣除情况明细表_导出模板.xls",
    "ShowSYYLBXEdit",
    "Tfrm_YKYJSYYLBXEdit",
    "税延养老保险明细",
    "税延养老保险总额：",
    "添加失败，最多允许添加五条扣除明细。",
};

using K = TInsCellKind;
// The index in this table is the column number that Cell and SetCell of THealthTraits switch on
// and that ColumnOfField returns. A column put in the middle therefore needs both switches
// renumbered. The operation column has to stay last, since InsOperationColumn takes the final
// index.
constexpr TInsEditColumn HealthColumns[]{
    {"序号", 80, false, K::None, ""},
    {"税优识别码", 257, false, K::Text, "SYSBM"},
    {"保单生效日期", 150, false, K::Date, "BDSXRQ"},
    {"年度保费", 100, true, K::Number, "NDBF"},
    {"月度保费", 100, true, K::Number, "YDBF"},
    {"本期扣除金额", 100, true, K::Number, "BQKCJE"},
    {"操作", 100, false, K::None, ""},
};

// One column more than the health table, so the three amounts are columns 4 to 6 here and 3 to 5
// there. The month column names just the start field; ColumnOfField maps the end field to it.
constexpr TInsEditColumn PensionColumns[]{
    {"序号", 85, false, K::None, ""},
    {"税延养老账号编号", 150, false, K::Text, "SYYLZHBH"},
    {"申报扣除月份", 100, false, K::Text, "SBKCYF_Q"},
    {"报税校验码", 150, false, K::Text, "BSJYM"},
    {"年度保费", 100, true, K::Number, "NDBF"},
    {"月度保费", 100, true, K::Number, "YDBF"},
    {"本期扣除金额", 100, true, K::Number, "BQKCJE"},
    {"操作", 100, false, K::None, ""},
};

// Throws instead of returning null, so ManagerOf can call through the result without a check.
rtl::Ref<IUlv_YKYJ_CategoryManager> Category() {
    rtl::Ref<IUlv_YKYJ_CategoryManager> category = withholdcore::Ulv_YKYJ_CategoryManager();
    if (!category) throw rtl::Exception("创建所得项目管理接口失败！");
    return category;
}

// `get` is the category manager's member function that fills in the manager of one kind; the
// traits pass the right one. The temporary reference from Category() lives until the end of the
// call statement, so the category manager is held while it answers. A null result throws, which
// lets the models use the manager unchecked.
template <class TMgr, class TGet>
rtl::Ref<TMgr> ManagerOf(TGet get) {
    rtl::Ref<TMgr> manager;
    (Category().Get()->*get)(manager);
    if (!manager) throw rtl::Exception("创建附表管理接口失败！");
    return manager;
}

// Two decimals in each amount cell, so a zero amount reads "0.00" and not as an empty text.
std::string Money(rtl::Currency value) { return value.ToString(2); }

std::string ZZLXName(const std::string& code) {
    return framework::GetCodeDictService()->GetZZLXCodeDict()->GetNameByCode(code);
}

// Works for both summary interfaces because these getters have the same names in each. Rows stays
// 0 here, as the row list is reached by a different getter per kind; the callers set it
// afterwards.
template <class TSummary>
TInsSummaryRow SummaryRow(TSummary& summary) {
    TInsSummaryRow row;
    // A summary without a person keeps the four texts empty but still gets its total and fill
    // state.
    if (auto person = summary.GetNsrItem()) {
        row.GH = person->GetGH();
        row.XM = person->GetXM();
        row.ZZLX = ZZLXName(person->GetZZLX());
        row.ZZHM = person->GetZZHM();
    }
    row.BXHJ = summary.GetBXHJ();
    row.FillState = summary.GetFillState();
    return row;
}

// The column of the editor that a field name stands for; 1 for any other name.
int ColumnOfField(TInsKind kind, const std::string& field) {
    const auto& columns = InsEditColumns(kind);
    // Starts at 2 because column 0 has no field and column 1 is the answer for unknown names
    // anyway. The test for an empty name keeps it from matching the operation column, whose field
    // is "". For the health kind "YDBF" gives 4, for the pension kind 5.
    for (size_t i = 2; i < columns.size(); ++i)
        if (!field.empty() && field == columns[i].Field) return static_cast<int>(i);
    // The end month has no column of its own: SetCell writes both months from column 2, so a
    // refusal of either belongs there.
    if (kind == TInsKind::Pension && field == "SBKCYF_Z") return 2;
    return 1;
}

// The health schedule's types and the operations that are named differently per kind.
struct THealthTraits {
    using Mgr = IUlv_YKYJ_SYJKBXManager;
    using Summary = IUlv_YKYJ_SYJKBXSummaryItem;
    using Summaries = IUlv_YKYJ_SYJKBXSummaryItems;
    using Item = IUlv_YKYJ_SYJKBXItem;
    using Items = IUlv_YKYJ_SYJKBXItems;
    static constexpr TInsKind Kind = TInsKind::Health;
    static rtl::Ref<Mgr> Manager() {
        return ManagerOf<Mgr>(&IUlv_YKYJ_CategoryManager::GetSYJKBXManager);
    }
    static rtl::Ref<Summaries> List(Mgr& m) { return m.GetSYJKBXSummarys(); }
    static rtl::Ref<Summaries> NewList(Mgr& m) { return m.NewSYJKBXSummaryItems(); }
    static rtl::Ref<Summary> NewSummary(Mgr& m) { return m.NewSYJKBXSummaryItem(); }
    static rtl::Ref<Item> NewItem(Mgr& m) { return m.NewSYJKBXItem(); }
    static rtl::Ref<Items> NewItems(Mgr& m) { return m.NewSYJKBXItems(); }
    static rtl::Ref<Items> Rows(Summary& s) { return s.GetSYJKBXItems(); }
    static rtl::Ref<Item> At(Items& rows, int32_t i) { return rows.GetSYJKBXItem(i); }
    // The flag goes to this manager as the third argument, unchanged; the pension manager gets it
    // second, as 1 or 0.
    static int32_t Init(Mgr& m, const std::string& sdyf, bool carry) {
        return m.Init(sdyf, 0, carry);
    }
    static int32_t SaveList(Mgr& m, Summaries& list, svclib::IProgressView* progress) {
        return m.SaveObjects(&list, 0, progress);
    }
    static int32_t Save(Mgr& m, Summary& s) { return m.SaveObject(&s, nullptr); }
    static int32_t Export(Mgr& m, const std::string& file, Items& rows) {
        return m.ExportObjectsToFile(file, &rows, nullptr);
    }
    static int32_t Verify(Mgr& m, Summary& s, std::string& position) {
        return m.VerifyObject(&s, position, true);
    }
    static std::string Cell(Item& row, int column) {
        switch (column) {
            case 1:
                return row.GetSYSBM();
            case 2: {
                const rtl::TDateTime date = row.GetBDSXRQ();
                // A date of 0 is the day 1899-12-30 and stands for no date, so it is shown as an
                // empty text.
                return date > 0 ? rtl::FormatDateTime("yyyy-mm-dd", date) : std::string();
            }
            case 3:
                return Money(row.GetNDBF());
            case 4:
                return Money(row.GetYDBF());
            case 5:
                return Money(row.GetBQKCJE());
            default:
                return {};
        }
    }
    // The date and amount conversions may throw halfway through an edit; TInsEditModelOf::SetCell
    // relies on that and passes a copy of the row, not the row itself.
    static void SetCell(Item& row, int column, const std::string& text) {
        switch (column) {
            case 1:
                row.SetSYSBM(text);
                break;
            case 2:
                row.SetBDSXRQ(framework::GlobalVarsBaseFuncs()->StrToDateTime(text));
                break;
            case 3:
                row.SetNDBF(CellAmount(text));
                break;
            case 4:
                row.SetYDBF(CellAmount(text));
                break;
            case 5:
                row.SetBQKCJE(CellAmount(text));
                break;
            default:
                break;
        }
    }
    // Ties the new row to the summary's KJYWRID and person, and sets its period to the first and
    // last day of `month`. Texts are emptied and amounts set to zero, so the user's input has to
    // supply them before a check can pass.
    static void FillNew(Item& row, Summary& s, const std::string& month) {
        auto funcs = framework::GlobalVarsBaseFuncs();
        row.SetKJYWRID(s.GetKJYWRID());
        row.SetSYSBM("");
        row.SetSDYF(month);
        row.SetQSRQ(funcs->FirstDayOfMonth(month));
        row.SetZZRQ(funcs->LastDayOfMonth(month));
        row.SetNDBF({});
        row.SetYDBF({});
        row.SetBQKCJE({});
        row.SetBZ("");
        row.SetSJLY(0);
        if (auto person = s.GetNsrItem()) row.SetNsrItem(person);
    }
    // The position is the field name followed by the row number.
    static std::pair<int32_t, int> ErrorCell(const std::string&, const std::string& position) {
        size_t digits = position.size();
        // Walks back over the trailing digits. The cast is needed because isdigit is undefined for
        // negative char values, which the bytes of a Chinese text can have.
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(position[digits - 1])))
            --digits;
        // The check against other persons gives the row number alone: the code's column.
        if (digits == position.size() || position.size() - digits > 4) return {-1, -1};
        // At most four digits get here, so stoi cannot overflow. "NDBF2" splits into "NDBF" and 2
        // and gives row 1, column 3; a bare "2" has an empty field name and gives row 1, column 1.
        // A "0" would give row -1, which the model's ErrorCell turns into no cell.
        const int32_t row = std::stoi(position.substr(digits)) - 1;
        return {row, ColumnOfField(Kind, position.substr(0, digits))};
    }
};

// Offers the same names as THealthTraits, which is what the two templates compile against: an
// operation they use has to exist in both structs with a matching call form. Argument lists and
// some method names of the pension manager differ and are evened out here.
struct TPensionTraits {
    using Mgr = IUlv_YKYJ_SYYLBXManager;
    using Summary = IUlv_YKYJ_SYYLBXSummaryItem;
    using Summaries = IUlv_YKYJ_SYYLBXSummaryItems;
    using Item = IUlv_YKYJ_SYYLBXItem;
    using Items = IUlv_YKYJ_SYYLBXItems;
    static constexpr TInsKind Kind = TInsKind::Pension;
    static rtl::Ref<Mgr> Manager() {
        return ManagerOf<Mgr>(&IUlv_YKYJ_CategoryManager::GetSYYLBXManager);
    }
    static rtl::Ref<Summaries> List(Mgr& m) { return m.GetSYYLBXSummarys(); }
    static rtl::Ref<Summaries> NewList(Mgr& m) { return m.NewSYYLBXSummaryItems(); }
    static rtl::Ref<Summary> NewSummary(Mgr& m) { return m.NewSYYLBXSummaryItem(); }
    static rtl::Ref<Item> NewItem(Mgr& m) { return m.NewSYYLBXItem(); }
    static rtl::Ref<Items> NewItems(Mgr& m) { return m.NewSYYLBXItems(); }
    static rtl::Ref<Items> Rows(Summary& s) { return s.GetSYYLBXItems(); }
    static rtl::Ref<Item> At(Items& rows, int32_t i) { return rows.GetSYYLBXItem(i); }
    static int32_t Init(Mgr& m, const std::string& sdyf, bool carry) {
        return m.Init(sdyf, carry ? 1 : 0);
    }
    static int32_t SaveList(Mgr& m, Summaries& list, svclib::IProgressView* progress) {
        return m.SaveObjects(&list, "SAVETYPE=INSERT;", progress);
    }
    static int32_t Save(Mgr& m, Summary& s) { return m.SaveObject(&s, 0, nullptr); }
    static int32_t Export(Mgr& m, const std::string& file, Items& rows) {
        return m.ExportObjects(file, &rows, nullptr);
    }
    static int32_t Verify(Mgr& m, Summary& s, std::string& position) {
        return m.VerifyObject(&s, position, "");
    }
    static std::string Cell(Item& row, int column) {
        switch (column) {
            case 1:
                return row.GetSYYLZHBH();
            case 2:
                return row.GetSBKCYF_Q();
            case 3:
                return row.GetBSJYM();
            case 4:
                return Money(row.GetNDBF());
            case 5:
                return Money(row.GetYDBF());
            case 6:
                return Money(row.GetBQKCJE());
            default:
                return {};
        }
    }
    static void SetCell(Item& row, int column, const std::string& text) {
        switch (column) {
            case 1:
                row.SetSYYLZHBH(text);
                break;
            case 2:
                // One month is entered: from and to are the same.
                row.SetSBKCYF_Q(text);
                row.SetSBKCYF_Z(text);
                break;
            case 3:
                row.SetBSJYM(text);
                break;
            case 4:
                row.SetNDBF(CellAmount(text));
                break;
            case 5:
                row.SetYDBF(CellAmount(text));
                break;
            case 6:
                row.SetBQKCJE(CellAmount(text));
                break;
            default:
                break;
        }
    }
    // The deduction month is preset to the summary's SDYF, with start and end equal as SetCell
    // keeps them, while the row's own SDYF is the `month` passed in.
    static void FillNew(Item& row, Summary& s, const std::string& month) {
        row.SetKJYWRID(s.GetKJYWRID());
        row.SetSBKCYF_Q(s.GetSDYF());
        row.SetSBKCYF_Z(s.GetSDYF());
        row.SetSDYF(month);
        row.SetSYYLZHBH("");
        row.SetBSJYM("");
        row.SetNDBF({});
        row.SetYDBF({});
        row.SetBQKCJE({});
        row.SetSJLY(0);
        if (auto person = s.GetNsrItem()) row.SetNsrItem(person);
    }
    // The position is the bare field name, the row is in the message's "【行n】".
    static std::pair<int32_t, int> ErrorCell(const std::string& message,
                                             const std::string& position) {
        static constexpr std::string_view prefix = "【行";
        // Searching backwards from position 0 can match just at the start, so this is a test for
        // the prefix. A message without it, such as one about the total, names no cell.
        if (position.empty() || message.rfind(prefix, 0) != 0) return {-1, -1};
        size_t end = prefix.size();
        while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end])))
            ++end;
        if (end == prefix.size() || end - prefix.size() > 4) return {-1, -1};
        // For a message starting "【行2】" with the position "BSJYM" the digits are "2", which gives
        // row 1 and column 3. The limit of four digits above keeps stoi in range.
        const int32_t row = std::stoi(message.substr(prefix.size(), end - prefix.size())) - 1;
        return {row, ColumnOfField(Kind, position)};
    }
};

// The view's model for the kind that T describes. The manager is fetched once on construction,
// which throws when there is none, so the methods use FMgr without a check.
template <class T>
class TInsScheduleOf final : public IInsSchedule {
public:
    TInsScheduleOf() : FMgr(T::Manager()) {}
    TInsKind Kind() const override { return T::Kind; }
    framework::IErrorInfo* LastError() override { return FError.Get(); }
    int32_t Init(const std::string& sdyf, bool carry) override {
        return Keep(T::Init(*FMgr, sdyf, carry));
    }
    int32_t ZeroCount() override {
        auto zero = FMgr->GetZeroList();
        return zero ? zero->GetCount() : 0;
    }
    int32_t ClearZeroList() override { return Keep(FMgr->ClearZeroList()); }
    // FList changes only here. After an Init the model goes on showing the list it took before
    // until this is called again.
    void TakeSummaries() override { FList = T::List(*FMgr); }
    int32_t Count() override { return FList ? FList->GetCount() : 0; }
    // Where the list has no item for the index, the default line comes back, with FillState 1 and
    // no rows.
    TInsSummaryRow Row(int32_t index) override {
        auto s = At(index);
        if (!s) return {};
        TInsSummaryRow row = SummaryRow(*s);
        row.Rows = T::Rows(*s)->GetCount();
        return row;
    }
    rtl::Ref<rtl::IInterface> Summary(int32_t index) override {
        return rtl::Query<rtl::IInterface>(At(index));
    }
    int32_t FilledCount() override { return FList ? FList->GetFilledCount() : 0; }
    rtl::Currency DetailTotal() override {
        return FList ? FList->GetDetailTotal() : rtl::Currency();
    }
    int32_t Import(const std::string& fileName, svclib::IProgressView* progress,
                   int32_t& persons) override {
        // A fresh list per import, so a second workbook is not added to the first, and FList,
        // which the view shows, stays as it is.
        FImported = T::NewList(*FMgr);
        const int32_t result = Keep(FMgr->ImportObjectsFromFile(fileName, FImported, progress));
        // Set whatever the result was, so the caller can tell how many persons were read even when
        // the import reports a problem.
        persons = FImported ? FImported->GetCount() : 0;
        return result;
    }
    int32_t SaveImported(svclib::IProgressView* progress) override {
        // Without an import before it this gives -1 and leaves LastError as it was, since Keep is
        // not reached.
        if (!FImported) return -1;
        return Keep(T::SaveList(*FMgr, *FImported, progress));
    }
    // Puts the rows of all summaries into one new list, in list order: summaries with 2, 0 and 1
    // rows give a list of 3. If TakeSummaries has not run, Count is 0 and the manager is handed an
    // empty list.
    int32_t Export(const std::string& fileName) override {
        auto rows = T::NewItems(*FMgr);
        for (int32_t i = 0; i < Count(); ++i) {
            auto own = T::Rows(*At(i));
            for (int32_t r = 0; r < own->GetCount(); ++r)
                rows->Add(rtl::Query<rtl::IInterface>(T::At(*own, r)));
        }
        return Keep(T::Export(*FMgr, fileName, *rows));
    }

private:
    rtl::Ref<typename T::Summary> At(int32_t index) {
        return FList ? FList->GetSummaryItem(index) : nullptr;
    }
    // The manager's outcome stays readable after the next call.
    int32_t Keep(int32_t result) {
        FError->Assign(FMgr->GetLastError().Get());
        return result;
    }
    rtl::Ref<typename T::Mgr> FMgr;
    rtl::Ref<typename T::Summaries> FList, FImported;
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// The editor's model, used again for one person after another. Before the first Open, RowCount is
// 0, cell texts are empty and SetCell does nothing, while Header throws.
template <class T>
class TInsEditModelOf final : public IInsEditModel {
public:
    TInsKind Kind() const override { return T::Kind; }
    framework::IErrorInfo* LastError() override { return FError.Get(); }
    void Open(rtl::IInterface* summary) override {
        FMgr = T::Manager();
        FCurrent = rtl::Query<typename T::Summary>(summary);
        // Reached for a null summary and also for an object that is not a summary of this kind, as
        // the query then finds no interface.
        if (!FCurrent) throw rtl::Exception("未找到需要修改的人员。");
        FWorking = T::NewSummary(*FMgr);
        // The edits go into this copy, so closing without saving leaves the summary in the view's
        // list untouched.
        FWorking->Assign(FCurrent.Get());
    }
    TInsSummaryRow Header() override {
        TInsSummaryRow row = SummaryRow(*Working());
        row.Rows = RowCount();
        return row;
    }
    int32_t RowCount() override { return FWorking ? T::Rows(*FWorking)->GetCount() : 0; }
    std::string CellText(int32_t row, int column) override {
        auto item = Item(row);
        if (!item) return {};
        // Column 0 is worked out from the index and not stored, so the numbers stay without gaps
        // after a deletion: row 0 shows "1".
        return column == 0 ? std::to_string(row + 1) : T::Cell(*item, column);
    }
    void SetCell(int32_t row, int column, const std::string& text) override {
        auto item = Item(row);
        if (!item) return;
        // Edited on a copy: a text that does not convert leaves the row as it was.
        auto copy = T::NewItem(*FMgr);
        copy->Assign(item.Get());
        T::SetCell(*copy, column, text);
        item->Assign(copy.Get());
    }
    // Fills the row before it joins the list and sets no limit itself; keeping to the maximum is
    // up to the caller.
    void AddRow(const std::string& incomeMonth) override {
        auto item = T::NewItem(*FMgr);
        T::FillNew(*item, *Working(), incomeMonth);
        T::Rows(*FWorking)->Add(rtl::Query<rtl::IInterface>(item));
    }
    void DeleteRow(int32_t row) override {
        // An index out of range is ignored. Before Open RowCount is 0, so the test fails first and
        // Working() does not get to throw.
        if (row >= 0 && row < RowCount()) T::Rows(*Working())->Delete(row);
    }
    // `position` is meant for ErrorCell, which also needs the message from LastError, because the
    // pension kind takes the row number from there.
    int32_t Verify(std::string& position) override {
        return Keep(T::Verify(*FMgr, *Working(), position));
    }
    // Does not check the rows first; Verify is a separate call.
    int32_t Save() override { return Keep(T::Save(*FMgr, *Working())); }
    std::pair<int32_t, int> ErrorCell(const std::string& message,
                                      const std::string& position) override {
        auto cell = T::ErrorCell(message, position);
        // Both kinds take the row from a text, so its range is tested here once: a refusal naming
        // row 9 of two rows gives 8, which is beyond the end, and so no cell.
        if (cell.first < 0 || cell.first >= RowCount()) return {-1, -1};
        return cell;
    }

private:
    // The pointer belongs to FWorking and is good until the next Open replaces that copy.
    typename T::Summary* Working() {
        if (!FWorking) throw rtl::Exception("未找到需要修改的人员。");
        return FWorking.Get();
    }
    rtl::Ref<typename T::Item> Item(int32_t row) {
        return FWorking ? T::At(*T::Rows(*FWorking), row) : nullptr;
    }
    int32_t Keep(int32_t result) {
        FError->Assign(FMgr->GetLastError().Get());
        return result;
    }
    rtl::Ref<typename T::Mgr> FMgr;
    // FCurrent is the summary as the view handed it over, FWorking the copy that is edited and
    // saved.
    rtl::Ref<typename T::Summary> FCurrent, FWorking;
    // Created once and refilled by Keep, so a pointer from LastError stays valid for the model's
    // life and shows the latest outcome.
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

}  // namespace

const TInsTexts& InsTexts(TInsKind kind) {
    return kind == TInsKind::Health ? HealthTexts : PensionTexts;
}

std::span<const TInsEditColumn> InsEditColumns(TInsKind kind) {
    // The two arrays have different lengths, 7 and 8, and so different types; naming the span type
    // on one side gives the conditional a common type.
    return kind == TInsKind::Health ? std::span<const TInsEditColumn>(HealthColumns)
                                    : PensionColumns;
}

int InsOperationColumn(TInsKind kind) { return static_cast<int>(InsEditColumns(kind).size()) - 1; }

std::unique_ptr<IInsSchedule> NewInsSchedule(TInsKind kind) {
    if (kind == TInsKind::Health) return std::make_unique<TInsScheduleOf<THealthTraits>>();
    return std::make_unique<TInsScheduleOf<TPensionTraits>>();
}

// Gets no manager yet, unlike NewInsSchedule: here a missing manager shows up as an exception from
// Open.
std::unique_ptr<IInsEditModel> NewInsEditModel(TInsKind kind) {
    if (kind == TInsKind::Health) return std::make_unique<TInsEditModelOf<THealthTraits>>();
    return std::make_unique<TInsEditModelOf<TPensionTraits>>();
}

// Trims blanks at the end only; what stands in front is left to TryParse. An empty text is refused
// before parsing, so clearing an amount cell counts as a failed conversion and not as 0.
rtl::Currency CellAmount(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    auto value = trimmed.empty() ? std::nullopt : rtl::Currency::TryParse(trimmed);
    if (!value) throw rtl::EConvertError("'" + text + "' is not a valid amount");
    return *value;
}

}  // namespace withholdview
