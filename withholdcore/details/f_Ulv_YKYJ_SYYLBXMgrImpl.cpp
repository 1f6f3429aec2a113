/*
 * Loads, checks and saves the month's pension deductions per person. Init builds one summary per
 * person from the income tables, then files the stored policy rows under them; rows whose person
 * has no such income go to FZeroList, which ClearZeroList later deletes from the database. Saving
 * writes a summary's rows first and merges it into the cached FSummarys afterwards. Errors are
 * left in the shared FLastError, so a caller must read it before the next call that clears or sets
 * it.
 */
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_set>
#include <vector>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

namespace withholdcore {

namespace {

constexpr const char* PensionClassName = "TUlv_YKYJ_SYYLBXManager";
using details::NoMainDBText;
constexpr const char* PensionDeleteFailedText = "删除税延养老保险明细数据失败。";
constexpr const char* PensionInsertFailedText = "新增税延养老保险明细数据失败。";
// Filled by OverCapText with the person's name, the document number and the cap, in that order.
constexpr const char* PensionOverCapFormat =
    "【%s：%s】本月税延养老保险扣除上限为%s，您填写的值已超上限，请注意。";
// Income of this item counts on the labour side of the cap's base.
constexpr const char* LabourSDXM = "0401";
// A batch larger than this shows its progress.
constexpr int32_t ProgressShownAbove = 100;

std::string PensionMethod(std::string_view operation) {
    return std::string(PensionClassName) + "." + std::string(operation);
}

void LogPensionFailure(std::string_view operation, std::string_view text, std::string_view sql,
                         std::string_view reason) {
    details::LogStatementFailure(PensionClassName, operation, text, sql, reason);
}

// --- the stored columns of a policy row, from the field table

#define ULV_SYYLBX_COLUMN(...) ULV_FIELD_COLUMN(IUlv_YKYJ_SYYLBXItem, __VA_ARGS__)
// Built on first use and kept. The order of this vector ties three places together: the column
// names in PensionTable, the reads in RowsOf and the values in SYYLBXRowValues.
const std::vector<TFieldColumn<IUlv_YKYJ_SYYLBXItem>>& PensionColumns() {
    static rtl::TPluginOwned<const std::vector<TFieldColumn<IUlv_YKYJ_SYYLBXItem>>> columns;
    return columns.Get([] {
        return std::vector<TFieldColumn<IUlv_YKYJ_SYYLBXItem>>{
            ULV_SYYLBX_ITEM_FIELDS(ULV_SYYLBX_COLUMN)};
    });
}
#undef ULV_SYYLBX_COLUMN

// The person's id comes first, then the field table's columns; a person's month is the unit that
// a save replaces and the zero list clears.
const details::TDetailTable& PensionTable() {
    static rtl::TPluginOwned<const details::TDetailTable> table;
    return table.Get([] {
        // The key condition fixes the order of the key values: company, person, month.
        // DoSaveObject and ClearZeroList build their keys in that order.
        return details::TDetailTable(PensionClassName, SYYLBXMXTableName,
                                     FieldColumnNames(PensionColumns(), {"NSRID"}),
                                     "KJYWRID = ? AND NSRID = ? AND SDYF = ?",
                                     PensionDeleteFailedText, PensionInsertFailedText);
    });
}

// Each person's pension deduction and income of the month: non-wage rows of the labour item on
// the labour side, every other income row on the wage side. Parameters: company and month per
// part, and the labour item twice.
const std::string& PensionIncomeSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        // A and B carry the wage side, C and D the labour side. The 0.0 fillers give the parts the
        // same columns, so the outer query can sum them. Rows without a pension deduction are left
        // out, and with them their income.
        const auto part = [](const char* table, bool labour, const char* itemFilter) {
            std::string sql = std::string("SELECT NSRID, ") +
                              (labour ? "0.0 AS A, 0.0 AS B, SYYLBX AS C, SRE AS D"
                                      : "SYYLBX AS A, SRE AS B, 0.0 AS C, 0.0 AS D") +
                              " FROM " + table + " WHERE KJYWRID = ? AND SDYF = ? AND SYYLBX <> 0";
            return sql + itemFilter;
        };
        // The first two parts take three parameters and the other three take two, 12 in all.
        // LoadSYYLBXSummarys binds them by position, so a part added or moved here changes the
        // list there too.
        const std::string inner = part(FGZXJTableName, false, " AND SDXM <> ?") + " UNION ALL " +
                                  part(FGZXJTableName, true, " AND SDXM = ?") + " UNION ALL " +
                                  part(GZXJTableName, false, "") + " UNION ALL " +
                                  part(QNJTableName, false, "") + " UNION ALL " +
                                  part(NJLQTableName, false, "");
        return "SELECT NSRID, SUM(A), SUM(B), SUM(C), SUM(D) FROM (" + inner +
               ") GROUP BY NSRID ORDER BY NSRID";
    });
}

int32_t PensionAgent() { return framework::GlobalVarsKJYWRID(); }
std::string PensionMonth() { return TUlv_YKYJ_TaxItemManager::CurrentSDYF(); }

// Leaves SRE and BXHJ to the caller. LoadSYYLBXSummarys sets them, while a summary made for
// FZeroList goes without.
rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> MakePensionSummary(const rtl::Ref<payeecore::INsrItem>& person,
                                                  std::string_view sdyf) {
    auto summary = rtl::MakeRef<TUlv_YKYJ_SYYLBXSummaryItem>();
    summary->SetKJYWRID(PensionAgent());
    summary->SetNsrItem(person);
    summary->SetSDYF(sdyf);
    return rtl::Query<IUlv_YKYJ_SYYLBXSummaryItem>(summary);
}

// The rows of an open query that selected Table().Columns, for the persons the company knows.
rtl::Ref<IUlv_YKYJ_SYYLBXItems> RowsOf(dbgate::IDBQuery& query) {
    auto rows = rtl::MakeRef<TUlv_YKYJ_SYYLBXItems>();
    const int32_t agent = PensionAgent();
    for (; !query.Eof(); query.Next()) {
        auto record = query.GetRecord();
        auto person = details::CompanyPerson(record->Field(0)->AsString());
        // A stored row of a person the company does not know is passed over, so the list can be
        // shorter than the query result.
        if (!person) continue;
        auto row = rtl::MakeRef<TUlv_YKYJ_SYYLBXItem>();
        // Field 0 is the person's id, so column i of the field table sits in field i + 1.
        for (size_t i = 0; i < PensionColumns().size(); ++i)
            PensionColumns()[i].Read(*row, *record->Field(static_cast<int32_t>(i + 1)));
        row->SetKJYWRID(agent);
        row->SetNsrItem(person);
        rows->Add(rtl::Query<rtl::IInterface>(rtl::Query<IUlv_YKYJ_SYYLBXItem>(row)));
    }
    return rtl::Query<IUlv_YKYJ_SYYLBXItems>(rows);
}

// The sums of the rows' monthly and annual premiums.
void PremiumSums(IUlv_YKYJ_SYYLBXSummaryItem& summary, rtl::Currency& monthly,
                 rtl::Currency& annual) {
    // Adds to what the caller passes in and resets nothing, so both amounts must start at zero.
    auto rows = summary.GetSYYLBXItems();
    for (int32_t i = 0; i < rows->GetCount(); ++i) {
        monthly += rows->GetSYYLBXItem(i)->GetYDBF();
        annual += rows->GetSYYLBXItem(i)->GetNDBF();
    }
}

}  // namespace

const details::TDetailTable& SYYLBXTable() { return PensionTable(); }

std::vector<dbgate::DBParam> SYYLBXRowValues(const std::string& nsrid, IUlv_YKYJ_SYYLBXItem& row) {
    // The id goes first, matching the "NSRID" that PensionTable puts before the field table's
    // columns. With another order, values would land in the wrong columns.
    std::vector<dbgate::DBParam> values{nsrid};
    for (const auto& c : PensionColumns()) values.push_back(c.Value(row));
    return values;
}

// Both lists exist from here on; later loads clear and refill them, which is why the methods use
// them without a null check.
TUlv_YKYJ_SYYLBXManager::TUlv_YKYJ_SYYLBXManager()
    : FLastError(framework::CreateErrorInfo()),
      FSummarys(rtl::MakeRef<TUlv_YKYJ_SYYLBXSummaryItems>()),
      FZeroList(rtl::MakeRef<TUlv_YKYJ_SYYLBXSummaryItems>()) {}

TUlv_YKYJ_SYYLBXManager::~TUlv_YKYJ_SYYLBXManager() {
    FSummarys->Clear();
    FZeroList->Clear();
}

// --- records

rtl::Ref<IUlv_YKYJ_SYYLBXItem> TUlv_YKYJ_SYYLBXManager::NewSYYLBXItem() {
    // A new row belongs to the current company and month; a missing declaration side leaves
    // those empty rather than failing the creation.
    auto row = rtl::MakeRef<TUlv_YKYJ_SYYLBXItem>();
    try {
        row->SetKJYWRID(PensionAgent());
        const std::string month = PensionMonth();
        row->SetSDYF(month);
        // The deduction period starts as this single month, with both ends equal.
        row->SetSBKCYF_Q(month);
        row->SetSBKCYF_Z(month);
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + PensionMethod("NewSYYLBXItem") + "]" + e.what());
    }
    return rtl::Query<IUlv_YKYJ_SYYLBXItem>(row);
}
rtl::Ref<IUlv_YKYJ_SYYLBXItems> TUlv_YKYJ_SYYLBXManager::NewSYYLBXItems() {
    return rtl::MakeRef<TUlv_YKYJ_SYYLBXItems>();
}
rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> TUlv_YKYJ_SYYLBXManager::NewSYYLBXSummaryItem() {
    auto summary = rtl::MakeRef<TUlv_YKYJ_SYYLBXSummaryItem>();
    try {
        // Sets the company alone. Person, month and amounts come from the caller, as the
        // carry-forward does with Assign.
        summary->SetKJYWRID(PensionAgent());
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + PensionMethod("NewSYYLBXSummaryItem") + "]" + e.what());
    }
    return rtl::Query<IUlv_YKYJ_SYYLBXSummaryItem>(summary);
}
rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> TUlv_YKYJ_SYYLBXManager::NewSYYLBXSummaryItems() {
    return rtl::MakeRef<TUlv_YKYJ_SYYLBXSummaryItems>();
}
rtl::Ref<IUlv_YKYJ_SYYLBXQueryCondition> TUlv_YKYJ_SYYLBXManager::NewQueryCondition() {
    return rtl::Query<IUlv_YKYJ_SYYLBXQueryCondition>(
        rtl::MakeRef<TUlv_YKYJ_SYYLBXQueryCondition>());
}

int32_t TUlv_YKYJ_SYYLBXManager::LoadObjects(IUlv_YKYJ_SYYLBXQueryCondition*,
                                             rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems>&,
                                             svclib::IProgressView*) {
    return 0;
}

// --- loading

std::string TUlv_YKYJ_SYYLBXManager::PrevYearMonth(std::string_view sdyf) {
    // Gives the same month one year earlier, not the month before: "201903" becomes "201803". An
    // empty text comes back for a wrong length, for no number or for a month outside 1 to 12, so
    // "201913" gives none.
    int32_t value = 0;
    if (sdyf.size() != 6 || !rtl::TryStrToInt(sdyf, value) || value < 100) return {};
    const int32_t month = value % 100;
    if (month < 1 || month > 12) return {};
    return rtl::IntToStr(value - 100);
}

int32_t TUlv_YKYJ_SYYLBXManager::Init(std::string_view sdyf, int32_t carryForward) {
    return framework::RunGuarded(FLastError.Get(), PensionMethod("Init"), [&]() -> int32_t {
        // The summaries must be loaded before the rows are filed, since a row whose person is not
        // found among them counts as a leftover. If either query fails, the earlier FZeroList
        // stays as it was.
        if (!LoadSYYLBXSummarys(sdyf)) return -1;
        auto rows = LoadSYYLBXMXItems(sdyf);
        if (!rows) return -1;
        // The leftovers are those of this load only: another Init would list each row again.
        FZeroList->Clear();
        return DealWithSYYLBXMXItems(*rows, carryForward != 0) ? 0 : -1;
    });
}

bool TUlv_YKYJ_SYYLBXManager::LoadSYYLBXSummarys(std::string_view sdyf) {
    framework::TDebugScope scope(PensionMethod("LoadSYYLBXSummarys"));
    const int32_t agent = PensionAgent();
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(PensionIncomeSQL());
    // Follows the five parts of PensionIncomeSQL: company, month and labour item for the first
    // two, then company and month for the other three.
    const dbgate::DBParam params[] = {agent, sdyf, LabourSDXM, agent, sdyf,  LabourSDXM,
                                      agent, sdyf, agent,      sdyf,  agent, sdyf};
    for (int32_t i = 0; i < 12; ++i) query->SetParam(i, params[i]);
    if (!query->Open()) {
        FLastError->SetError(1, "查询税延养老保险信息失败。");
        LogPensionFailure("LoadSYYLBXSummarys", "查询税延养老保险信息失败。", PensionIncomeSQL(),
                            query->GetLastError());
        return false;
    }
    // Cleared only once the query is open, so a failed query leaves the summaries of the earlier
    // load in place.
    FSummarys->Clear();
    for (; !query->Eof(); query->Next()) {
        auto record = query->GetRecord();
        auto person = details::CompanyPerson(record->Field(0)->AsString());
        if (!person) continue;
        // Rounded to cents before any comparing or adding, so that the total can equal the sum of
        // the rows' deductions.
        const rtl::Currency wageSYYLBX = record->Field(1)->AsCurrency().Round(2);
        const rtl::Currency wageSRE = record->Field(2)->AsCurrency().Round(2);
        const rtl::Currency labourSYYLBX = record->Field(3)->AsCurrency().Round(2);
        const rtl::Currency labourSRE = record->Field(4)->AsCurrency().Round(2);
        auto summary = MakePensionSummary(person, sdyf);
        // With wages and a labour deduction, the wages alone are the cap's base.
        const bool wagesOnly = wageSRE > rtl::Currency() && labourSYYLBX > rtl::Currency();
        // Wages of 8000 with a deduction of 480 and labour income of 5000 with 300 give an SRE of
        // 8000. Without the wages, SRE is 5000.
        summary->SetSRE(wagesOnly ? wageSRE : wageSRE + labourSRE);
        // Both deductions count here, even when the labour income does not count in SRE: 480 and
        // 300 give 780.
        summary->SetBXHJ(wageSYYLBX + labourSYYLBX);
        FSummarys->Add(rtl::Query<rtl::IInterface>(summary));
    }
    return true;
}

// A failed query gives an empty reference, a month without rows an empty list. Init relies on the
// difference: it stops on the first and goes on with the second.
rtl::Ref<IUlv_YKYJ_SYYLBXItems> TUlv_YKYJ_SYYLBXManager::LoadSYYLBXMXItems(std::string_view sdyf) {
    framework::TDebugScope scope(PensionMethod("LoadSYYLBXMXItems"));
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(PensionTable().SelectMonthSQL);
    query->SetParam(0, PensionAgent());
    query->SetParam(1, sdyf);
    if (!query->Open()) {
        FLastError->SetError(1, "查询税延养老保险明细数据失败。");
        LogPensionFailure("LoadSYYLBXMXItems", "查询税延养老保险明细数据失败。",
                            PensionTable().SelectMonthSQL, query->GetLastError());
        return {};
    }
    return RowsOf(*query);
}

rtl::Ref<IUlv_YKYJ_SYYLBXItems> TUlv_YKYJ_SYYLBXManager::LoadRecentRecord(
    payeecore::INsrItem& person) {
    const std::string month = PensionMonth();
    const std::string before = PrevYearMonth(month);
    const int32_t agent = PensionAgent();
    const std::string nsrid = person.GetNSRID();
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(PensionTable().RecentSQL);
    // RecentSQL takes company and person twice, then the current month and the same month a year
    // earlier.
    const dbgate::DBParam params[] = {agent, nsrid, agent, nsrid, month, before};
    for (int32_t i = 0; i < 6; ++i) query->SetParam(i, params[i]);
    if (!query->Open()) {
        FLastError->SetError(1, "查询税延养老保险明细历史数据失败。");
        LogPensionFailure("LoadRecentRecord", "查询税延养老保险明细历史数据失败。",
                            PensionTable().RecentSQL, query->GetLastError());
        return {};
    }
    auto rows = RowsOf(*query);
    // No history and a failed query both come back as an empty reference, and the carry-forward
    // skips the person either way.
    if (rows->GetCount() == 0) return {};
    // The found rows are moved to the current month, with the deduction period cut to it, so they
    // can be checked and saved as this month's rows.
    for (int32_t i = 0; i < rows->GetCount(); ++i) {
        auto row = rows->GetSYYLBXItem(i);
        row->SetSDYF(month);
        row->SetSBKCYF_Q(month);
        row->SetSBKCYF_Z(month);
    }
    return rows;
}

bool TUlv_YKYJ_SYYLBXManager::DealWithSYYLBXMXItems(IUlv_YKYJ_SYYLBXItems& rows,
                                                    bool carryForward) {
    return framework::RunGuardedBool(
        FLastError.Get(), PensionMethod("DealWithSYYLBXMXItems"), [&]() -> bool {
            for (int32_t i = 0; i < rows.GetCount(); ++i) {
                auto row = rows.GetSYYLBXItem(i);
                const std::string nsrid = row->GetNsrItem()->GetNSRID();
                // FSummarys is searched first, then FZeroList. A person's second leftover row thus
                // finds the summary made for the first one, and no person is listed twice.
                auto summary = FSummarys->FindByNSRID(nsrid);
                if (!summary) summary = FZeroList->FindByNSRID(nsrid);
                if (!summary) {
                    summary = MakePensionSummary(row->GetNsrItem(), row->GetSDYF());
                    FZeroList->Add(rtl::Query<rtl::IInterface>(summary));
                }
                summary->GetSYYLBXItems()->Add(rtl::Query<rtl::IInterface>(row));
            }
            if (!carryForward) return true;
            // The carry-forward fills copies: if the old rows fail the check or the save, the
            // loaded summary still shows no rows.
            auto carried = NewSYYLBXSummaryItems();
            for (int32_t i = 0; i < FSummarys->GetCount(); ++i) {
                auto summary = FSummarys->GetSummaryItem(i);
                // Persons who already have rows this month keep them; history is looked up only
                // for the others.
                if (summary->GetSYYLBXItems()->GetCount() > 0 || !summary->GetNsrItem()) continue;
                auto recent = LoadRecentRecord(*summary->GetNsrItem());
                if (!recent) continue;
                auto copy = NewSYYLBXSummaryItem();
                copy->Assign(summary.Get());
                copy->GetSYYLBXItems()->AssignItems(recent.Get());
                std::string field;
                // Only -1 keeps a copy out. Result 1, over the cap, is carried all the same. Old
                // rows adding up to 500 against a total of 480 give -1, and the person's rows stay
                // empty.
                if (VerifyObject(copy.Get(), field, "") != -1)
                    carried->Add(rtl::Query<rtl::IInterface>(copy));
            }
            // Drops what LoadRecentRecord or VerifyObject left behind for skipped persons, since
            // those do not make the load a failure.
            FLastError->Clear();
            // Saving also merges the copies into FSummarys, which is how the carried rows reach
            // the loaded summaries.
            if (carried->GetCount() > 0 && SaveObjects(carried.Get(), "", nullptr) != 0) {
                FLastError->SetError(1, "初始化税延养老保险附表失败：保存上期保单信息出错。");
                return false;
            }
            return true;
        });
}

// --- saving

int32_t TUlv_YKYJ_SYYLBXManager::DoSaveObject(IUlv_YKYJ_SYYLBXSummaryItem* summary) {
    // Writes to the database and leaves the cache alone; SaveObject and SaveObjects pass the merge
    // as a separate step.
    return framework::RunGuarded(FLastError.Get(), PensionMethod("DoSaveObject"), [&]() -> int32_t {
        if (!summary) throw rtl::Exception("税延养老保险汇总记录为空。");
        auto person = summary->GetNsrItem();
        if (!person) throw rtl::Exception("税延养老保险汇总记录没有对应的纳税人。");
        // Every row is written under its summary's person and month, for the current company:
        // the next save of the summary then replaces exactly these rows.
        const int32_t agent = PensionAgent();
        const std::string nsrid = person->GetNSRID();
        const std::string sdyf = summary->GetSDYF();
        auto rows = summary->GetSYYLBXItems();
        // The key repeats the values stamped on each row below. The callback changes the caller's
        // rows themselves, so after a save they carry the company and month they were written
        // under.
        return details::ReplaceRows(*FLastError, PensionTable().Rows, "DoSaveObject", {agent, nsrid, sdyf},
                                    rows->GetCount(), [&](int32_t i) {
                                        auto row = rows->GetSYYLBXItem(i);
                                        row->SetKJYWRID(agent);
                                        row->SetSDYF(sdyf);
                                        return SYYLBXRowValues(nsrid, *row);
                                    });
    });
}

void TUlv_YKYJ_SYYLBXManager::MergeSaved(IUlv_YKYJ_SYYLBXSummaryItem& summary) {
    // A summary is matched to its cached one by the person's id; without a person, an empty
    // reference stands for "not cached".
    auto person = summary.GetNsrItem();
    details::MergeIntoCache(*FSummarys,
                            person ? FSummarys->FindByNSRID(person->GetNSRID())
                                   : rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem>(),
                            summary);
}

int32_t TUlv_YKYJ_SYYLBXManager::SaveObject(IUlv_YKYJ_SYYLBXSummaryItem* summary, int32_t,
                                            svclib::IProgressView*) {
    // The merge step dereferences the summary without a check, so it may run only after
    // DoSaveObject, which throws on null, has succeeded.
    return details::SaveOneAndMerge(
        *FLastError, PensionMethod("SaveObject"), [&] { return DoSaveObject(summary); },
        [&] { MergeSaved(*summary); });
}

int32_t TUlv_YKYJ_SYYLBXManager::SaveObjects(IUlv_YKYJ_SYYLBXSummaryItems* list, std::string_view,
                                             svclib::IProgressView* progress) {
    // A null list counts as 0 items; that count is what keeps the two callbacks, which use the
    // list unchecked, from being reached.
    return details::SaveAllOrNothing(
        *FLastError, PensionMethod("SaveObjects"), progress, list ? list->GetCount() : 0,
        ProgressShownAbove, "批量修改税延养老保险保存时失败。",
        [&](int32_t i) { return DoSaveObject(list->GetSummaryItem(i).Get()); },
        [&](int32_t i) { MergeSaved(*list->GetSummaryItem(i)); });
}

int32_t TUlv_YKYJ_SYYLBXManager::ClearZeroList() {
    return framework::RunGuarded(FLastError.Get(), PensionMethod("ClearZeroList"), [&]() -> int32_t {
        std::vector<std::vector<dbgate::DBParam>> keys;
        for (int32_t i = 0; i < FZeroList->GetCount(); ++i) {
            auto summary = FZeroList->GetSummaryItem(i);
            // The month comes from the summary, which took it from its first stored row. A summary
            // without a person has no key and deletes nothing.
            if (auto person = summary->GetNsrItem())
                keys.push_back({PensionAgent(), person->GetNSRID(), summary->GetSDYF()});
        }
        if (details::DeleteRows(*FLastError, PensionTable().Rows, "ClearZeroList", keys) != 0) return -1;
        // Emptied only after the deletion succeeded, so the same keys are still there for another
        // try.
        FZeroList->Clear();
        return 0;
    });
}

bool TUlv_YKYJ_SYYLBXManager::CheckSYYLBXExist() {
    return framework::RunGuardedBool(FLastError.Get(), PensionMethod("CheckSYYLBXExist"), [&] {
        auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
        query->SetSQL(PensionTable().ExistSQL);
        query->SetParam(0, PensionAgent());
        query->SetParam(1, PensionMonth());
        if (!query->Open()) {
            FLastError->SetError(1, "查询税延养老险明细表失败。");
            LogPensionFailure("CheckSYYLBXExist", "查询税延养老险明细表失败。", PensionTable().ExistSQL,
                                query->GetLastError());
            // False stands for a failed query as well as for no rows; FLastError tells the two
            // apart.
            return false;
        }
        return !query->Eof();
    });
}

// --- checks

rtl::Currency TUlv_YKYJ_SYYLBXManager::GetSyylbxSx(bool fixed, rtl::Currency sre,
                                                   rtl::Currency monthlyPremium, rtl::Currency) {
    // Asked for every checked income row: no trace lines, only the exception line.
    if (fixed) return SyylbxMonthlyCap;
    try {
        // 6 % of the income rounded once to cents, half away from zero: 6 x SRE in units of
        // 1/10000 is the cap in units of 1/1000000, so cents are those units / 10000.
        const int64_t sixTimes = (sre * 6).Raw();
        const int64_t half = sixTimes < 0 ? -5000 : 5000;
        // An SRE of 1234.25 gives 7405.5, raw 74055000. Adding 5000 and dividing gives 7406 cents,
        // and times 100 is raw 740600, so 74.06. Integer division cuts towards zero, which is why
        // half takes the sign of the amount.
        const rtl::Currency cap = rtl::Currency::FromRaw((sixTimes + half) / 10000 * 100);
        // The lowest bound wins: with an SRE of 8000 the rate gives 480, but a monthly premium of
        // 400 lowers the cap to 400. A premium of 0 makes the cap 0. The annual premium plays no
        // part.
        return std::min({cap, SyylbxMonthlyCap, monthlyPremium});
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FLastError.Get(), PensionMethod("GetSyylbxSx"), e.what());
    }
    // Reached after an exception, which has been reported above; the fixed cap is the answer then.
    return SyylbxMonthlyCap;
}

// A summary without a person still gives a text, with name and number left blank.
std::string TUlv_YKYJ_SYYLBXManager::OverCapText(IUlv_YKYJ_SYYLBXSummaryItem& summary,
                                                 rtl::Currency cap) {
    auto person = summary.GetNsrItem();
    return rtl::Format(PensionOverCapFormat, {person ? person->GetXM() : std::string(),
                                       person ? person->GetZZHM() : std::string(), cap.ToString()});
}

int32_t TUlv_YKYJ_SYYLBXManager::VerifyObject(IUlv_YKYJ_SYYLBXSummaryItem* summary,
                                              std::string& fieldName, std::string_view rowNumbers) {
    // Three results: -1 for a failed check, 1 for a deduction over the cap, 0 for passed. The two
    // callers here treat only -1 as a failure, so a new result value would have to be weighed
    // there too.
    return framework::RunGuarded(FLastError.Get(), PensionMethod("VerifyObject"), [&]() -> int32_t {
        FLastError->Clear();
        if (!summary) throw rtl::Exception("税延养老保险汇总记录为空。");
        auto rows = summary->GetSYYLBXItems();
        if (rows->GetCount() == 0) {
            FLastError->SetError(1, "税延养老保险附表未填写完整，请补充完整后再进行申报。");
            return -1;
        }
        // Only the exact text "False" turns the row numbers off; an empty text, as the callers
        // here pass, leaves them on.
        const bool numbered = rowNumbers != "False";
        std::unordered_set<std::string> keys;
        for (int32_t i = 0; i < rows->GetCount(); ++i) {
            auto row = rows->GetSYYLBXItem(i);
            const int32_t n = i + 1;
            std::string message;
            if (row->Verify(fieldName, message, "") == -1) {
                FLastError->SetError(1,
                                     numbered ? rtl::Format("【行%d】", {n}) + message : message);
                return -1;
            }
            const std::string account = row->GetSYYLZHBH();
            const std::string code = row->GetBSJYM();
            // insert reports false in second when the key is already there. Upper case makes "ab1"
            // and "AB1" the same account, so the later of the two rows is named as the duplicate.
            if (!keys.insert(rtl::UpperCase(account + "+" + code)).second) {
                fieldName = "SYYLZHBH+BSJYM";
                FLastError->SetError(
                    1,
                    numbered
                        ? rtl::Format(
                              "【行%d】税延养老账户编号/报税校验码【%s,%s】已存在，请勿重复添加。",
                              {n, account, code})
                        : rtl::Format("税延养老账户编号/报税校验码【%s,%s】已重复，请合并后导入。",
                                      {account, code}));
                return -1;
            }
        }
        // Compared exactly, with no tolerance: a total of 480 needs rows that add up to 480.00.
        if (summary->GetDetailTotal() != summary->GetBXHJ()) {
            FLastError->SetError(1, "本期扣除金额之和与总税延养老保险费不一致，请检查。");
            return -1;
        }
        rtl::Currency monthly, annual;
        PremiumSums(*summary, monthly, annual);
        const rtl::Currency cap = GetSyylbxSx(false, summary->GetSRE(), monthly, annual);
        // Comes last, so that 1 means every other check has passed.
        if (summary->GetBXHJ() > cap) {
            FLastError->SetError(1, OverCapText(*summary, cap));
            return 1;
        }
        return 0;
    });
}

int32_t TUlv_YKYJ_SYYLBXManager::VerifySyylbxSx(IUlv_YKYJ_SYYLBXSummaryItems* list,
                                                rtl::IInterface*) {
    return framework::RunGuarded(FLastError.Get(), PensionMethod("VerifySyylbxSx"), [&]() -> int32_t {
        if (!list) return 0;
        FLastError->Clear();
        // Collects the texts of all summaries over their cap instead of stopping at the first.
        // Here being over the cap gives -1, where VerifyObject gives 1.
        std::string text;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            auto summary = list->GetSummaryItem(i);
            // Without policies no premium bounds the cap: the fixed cap stands in for it.
            rtl::Currency monthly, annual;
            PremiumSums(*summary, monthly, annual);
            // With no rows the premium sum is 0, which would make the cap 0 and report any
            // positive deduction.
            if (summary->GetSYYLBXItems()->GetCount() == 0) monthly = SyylbxMonthlyCap;
            const rtl::Currency cap = GetSyylbxSx(false, summary->GetSRE(), monthly, annual);
            if (summary->GetBXHJ() > cap) text += OverCapText(*summary, cap) + "\r\n\r\n";
        }
        if (text.empty()) return 0;
        FLastError->SetErrorMsg(text);
        return -1;
    });
}

bool TUlv_YKYJ_SYYLBXManager::GetCanDeclare() {
    return framework::RunGuardedBool(FLastError.Get(), PensionMethod("GetCanDeclare"), [&]() -> bool {
        // Loads the month afresh without carry-forward, so stored data is what gets checked; the
        // cached summaries are replaced and changes not yet saved are lost from them.
        if (Init(PensionMonth(), 0) != 0) return false;
        auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();
        std::string report;
        for (int32_t i = 0; i < FSummarys->GetCount(); ++i) {
            auto summary = FSummarys->GetSummaryItem(i);
            std::string field;
            // A deduction over the cap gives 1 and does not hold up the declaration.
            if (VerifyObject(summary.Get(), field, "") != -1) continue;
            auto person = summary->GetNsrItem();
            const std::string head = rtl::Format(
                "证照类型【%s】证照号码【%s】 姓名【%s】：",
                {person && zzlx ? zzlx->GetNameByCode(person->GetZZLX()) : std::string(),
                 person ? person->GetZZHM() : std::string(),
                 person ? person->GetXM() : std::string()});
            // The message has to be taken now, because the next VerifyObject clears FLastError.
            report += "\r\n" + head + FLastError->GetErrorMsg() + "\r\n";
        }
        // Removes the last summary's message, so a passed check does not leave an over-cap text
        // behind.
        FLastError->Clear();
        if (report.empty()) return true;
        const std::string path = framework::SaveReportToTempFile(
            details::ReportBanner("税延养老保险数据校验失败，详细错误信息如下：") + report);
        // Under code 2 the error text is the path of the report file, not a message to show as it
        // stands.
        FLastError->SetError(2, path);
        return false;
    });
}

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_SYYLBXManager);

void RegisterSYYLBXManager() {
    framework::RegisterServiceClass(IUlv_YKYJ_SYYLBXManager::IID, &TUlv_YKYJ_SYYLBXManager_Class);
}
void UnRegisterSYYLBXManager() { framework::UnRegisterServiceClass(IUlv_YKYJ_SYYLBXManager::IID); }

// Passes both functions to the framework when this static object is constructed; no other code
// here calls them.
const framework::TUnitRegistration PensionRegistration(RegisterSYYLBXManager, UnRegisterSYYLBXManager);

}  // namespace

}  // namespace withholdcore
