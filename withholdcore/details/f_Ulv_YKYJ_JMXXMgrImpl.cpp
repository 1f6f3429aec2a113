/*
 * Loads, checks and saves the current agent's reduction schedule. Init builds summaries from the
 * income tables' amounts, JMFS 0 for reduced tax and 1 for exempt income, and then hangs the
 * stored detail rows under them. Rows with no such summary gather in a zero list, which
 * ClearZeroList deletes from the database. LoadObjects and GetCanDeclare read the cached
 * summaries, loading them when both lists are empty, and the save methods pair a database write
 * with an update of that cache. Failures leave their text in FErrorInfo beside the return value.
 */
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"

#include <string>
#include <type_traits>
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

constexpr const char* JMXXClassName = "TUlv_YKYJ_JMXXManager";
using details::NoMainDBText;
constexpr const char* ReductionDeleteFailedText = "删除减免事项明细失败。";
constexpr const char* ReductionInsertFailedText = "新增减免事项明细失败。";

// Names an operation for error reports and debug scopes: "Init" gives
// "TUlv_YKYJ_JMXXManager.Init".
std::string ReductionMethod(std::string_view operation) {
    return std::string(JMXXClassName) + "." + std::string(operation);
}

void LogReductionFailure(std::string_view operation, std::string_view text, std::string_view sql,
                         std::string_view reason) {
    details::LogStatementFailure(JMXXClassName, operation, text, sql, reason);
}

// --- the stored columns of a detail row, from the field table

using TJMColumn = TFieldColumn<IUlv_YKYJ_JMItem>;

#define ULV_JM_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_YKYJ_JMItem, __VA_ARGS__)
// The order of this list is shared by reading and writing: loading reads record fields by position
// in it, and saving builds its parameters in the same order.
const std::vector<TJMColumn>& ReductionColumns() {
    static rtl::TPluginOwned<const std::vector<TJMColumn>> columns;
    return columns.Get([] { return std::vector<TJMColumn>{ULV_JM_ITEM_FIELDS(ULV_JM_COLUMN)}; });
}
#undef ULV_JM_COLUMN

// One person's rows of an income item and manner are the unit that a save replaces.
const details::TDetailTable& ReductionTable() {
    // The five placeholders set the order of every key passed for this table: agent, month, income
    // item, person, manner. DoSaveObject and ClearZeroList build their keys in that order, and a
    // change here has to be made in both.
    static rtl::TPluginOwned<const details::TDetailTable> table;
    return table.Get([] {
        return details::TDetailTable(
            JMXXClassName, JMMXTableName, FieldColumnNames(ReductionColumns()),
            "KJYWRID = ? AND SDYF = ? AND SDXM = ? AND NSRID = ? AND JMFS = ?",
            ReductionDeleteFailedText, ReductionInsertFailedText);
    });
}

// One SELECT for each of the four income tables, each with two placeholders. UNION ALL keeps equal
// rows that come from different tables, where a plain UNION would merge them and lose an amount.
// The result columns are read by position in GetJMSummarysFromDB.
const std::string& ReductionIncomeSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        std::string sql;
        for (const char* table : {FGZXJTableName, GZXJTableName, QNJTableName, NJLQTableName}) {
            if (!sql.empty()) sql += " UNION ALL ";
            sql += std::string("SELECT NSRID, SDYF, SDXM, JMSE, MSSD FROM ") + table +
                   " WHERE KJYWRID = ? AND SDYF = ? AND (JMSE <> 0 OR MSSD <> 0)";
        }
        return sql;
    });
}

// Asked anew on each call, so loading and saving follow the agent that is current at that moment.
int32_t ReductionAgent() { return framework::GlobalVarsKJYWRID(); }

// Builds a summary with an empty detail list. The id is passed beside the person, so the record
// keeps the id it was read with.
rtl::Ref<IUlv_YKYJ_JMSummary> MakeReductionSummary(int32_t agent, const rtl::Ref<payeecore::INsrItem>& person,
                                          std::string_view nsrid, std::string_view sdyf,
                                          std::string_view sdxm, rtl::Currency jmje,
                                          int32_t jmfs) {
    auto summary = rtl::MakeRef<TUlv_YKYJ_JMSummary>();
    summary->SetKJYWRID(agent);
    summary->SetNsrItem(person);
    summary->SetNSRID(nsrid);
    summary->SetSDYF(sdyf);
    summary->SetSDXM(sdxm);
    summary->SetJMJE(jmje);
    summary->SetJMFS(jmfs);
    return rtl::Query<IUlv_YKYJ_JMSummary>(summary);
}

void AppendRow(IUlv_YKYJ_JMSummary& summary, const rtl::Ref<IUlv_YKYJ_JMItem>& row) {
    // A summary may have had its list set to nil; it gets a new one before the row is added.
    if (!summary.GetJMItems()) summary.SetJMItems(rtl::MakeRef<TUlv_YKYJ_JMItems>());
    summary.GetJMItems()->Add(rtl::Query<rtl::IInterface>(row));
}

std::string ReductionMonth() { return TUlv_YKYJ_TaxItemManager::CurrentSDYF(); }

}  // namespace

// The three lists exist from the start, so the other methods can count and clear them without a
// null test.
TUlv_YKYJ_JMXXManager::TUlv_YKYJ_JMXXManager()
    : FErrorInfo(framework::CreateErrorInfo()),
      FJSSummarys(rtl::MakeRef<TUlv_YKYJ_JMSummarys>()),
      FMSSummarys(rtl::MakeRef<TUlv_YKYJ_JMSummarys>()),
      FZeroList(rtl::MakeRef<TUlv_YKYJ_JMSummarys>()) {}

// --- records

rtl::Ref<IUlv_YKYJ_JMItem> TUlv_YKYJ_JMXXManager::NewJMItem() {
    // The New methods hand out unattached records; nothing enters the manager's lists until a load
    // or a save puts it there.
    return rtl::MakeRef<TUlv_YKYJ_JMItem>();
}
rtl::Ref<IUlv_YKYJ_JMItems> TUlv_YKYJ_JMXXManager::NewJMItems() {
    return rtl::MakeRef<TUlv_YKYJ_JMItems>();
}
rtl::Ref<IUlv_YKYJ_JMSummary> TUlv_YKYJ_JMXXManager::NewJMSummary() {
    return rtl::MakeRef<TUlv_YKYJ_JMSummary>();
}
rtl::Ref<IUlv_YKYJ_JMSummarys> TUlv_YKYJ_JMXXManager::NewJMSummarys() {
    return rtl::MakeRef<TUlv_YKYJ_JMSummarys>();
}
rtl::Ref<IUlv_YKYJ_JMQueryCondition> TUlv_YKYJ_JMXXManager::NewQueryCondition() {
    return rtl::Query<IUlv_YKYJ_JMQueryCondition>(rtl::MakeRef<TUlv_YKYJ_JMQueryCondition>());
}

// --- loading

int32_t TUlv_YKYJ_JMXXManager::Init(std::string_view sdyf) {
    // The summaries have to be loaded before the detail rows are distributed, because
    // DealWithJMSXMXItems searches them. A failure of either query gives -1.
    return framework::RunGuarded(FErrorInfo.Get(), ReductionMethod("Init"), [&]() -> int32_t {
        if (!GetJMSummarysFromDB(sdyf)) return -1;
        auto rows = GetJMSXMXItemsFromDB(sdyf);
        if (!rows) return -1;
        // The leftovers are those of this load only: another Init would list each row again.
        FZeroList->Clear();
        DealWithJMSXMXItems(*rows);
        return 0;
    });
}

int32_t TUlv_YKYJ_JMXXManager::EnsureLoaded() {
    // Two empty lists stand for "not loaded". A month without any amounts looks the same, so for
    // such a month each call runs Init again.
    if (FJSSummarys->GetCount() != 0 || FMSSummarys->GetCount() != 0) return 0;
    return Init(ReductionMonth());
}

bool TUlv_YKYJ_JMXXManager::GetJMSummarysFromDB(std::string_view sdyf) {
    framework::TDebugScope scope(ReductionMethod("GetJMSummarysFromDB"));
    const int32_t agent = ReductionAgent();
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(ReductionIncomeSQL());
    // One pair of parameters for each SELECT in the income query: i = 0 fills 0 and 1, i = 3 fills
    // 6 and 7. The count must follow the number of tables there.
    for (int32_t i = 0; i < 4; ++i) {
        query->SetParam(2 * i, agent);
        query->SetParam(2 * i + 1, sdyf);
    }
    if (!query->Open()) {
        FErrorInfo->SetError(1, "查询减免信息失败。");
        LogReductionFailure("GetJMSummarysFromDB", "查询减免信息失败。", ReductionIncomeSQL(),
                            query->GetLastError());
        return false;
    }
    // Emptied only once the query has opened, so a failed query leaves the earlier summaries in
    // place.
    FJSSummarys->Clear();
    FMSSummarys->Clear();
    for (; !query->Eof(); query->Next()) {
        auto record = query->GetRecord();
        const std::string nsrid = record->Field(0)->AsString();
        auto person = details::CompanyPerson(nsrid);
        // Income of someone who is not found among the company's persons gets no summary.
        if (!person) continue;
        const std::string month = record->Field(1)->AsString();
        const std::string sdxm = record->Field(2)->AsString();
        // One record can give two summaries: JMSE 100 with MSSD 500 adds a reduction of 100 and an
        // exemption of 500. A zero amount adds none.
        const rtl::Currency jmse = record->Field(3)->AsCurrency();
        const rtl::Currency mssd = record->Field(4)->AsCurrency();
        // Exempt income gets its summary too, so that its stored rows are checked and never
        // taken for rows without an amount behind them.
        if (jmse != rtl::Currency())
            FJSSummarys->Add(rtl::Query<rtl::IInterface>(
                MakeReductionSummary(agent, person, nsrid, month, sdxm, jmse, 0)));
        if (mssd != rtl::Currency())
            FMSSummarys->Add(rtl::Query<rtl::IInterface>(
                MakeReductionSummary(agent, person, nsrid, month, sdxm, mssd, 1)));
    }
    return true;
}

// Returns nil when the query fails and an empty list when the month has no rows; Init relies on
// that difference.
rtl::Ref<IUlv_YKYJ_JMItems> TUlv_YKYJ_JMXXManager::GetJMSXMXItemsFromDB(std::string_view sdyf) {
    framework::TDebugScope scope(ReductionMethod("GetJMSXMXItemsFromDB"));
    const int32_t agent = ReductionAgent();
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(ReductionTable().SelectMonthSQL);
    query->SetParam(0, agent);
    query->SetParam(1, sdyf);
    if (!query->Open()) {
        FErrorInfo->SetError(1, "查询减免事项明细失败。");
        LogReductionFailure("GetJMSXMXItemsFromDB", "查询减免事项明细失败。",
                            ReductionTable().SelectMonthSQL, query->GetLastError());
        return {};
    }
    auto rows = NewJMItems();
    for (; !query->Eof(); query->Next()) {
        auto record = query->GetRecord();
        auto row = NewJMItem();
        // Fields are taken by position, so the select has to return the columns in the order of
        // ReductionColumns.
        for (int32_t i = 0; i < static_cast<int32_t>(ReductionColumns().size()); ++i)
            ReductionColumns()[static_cast<size_t>(i)].Read(*row, *record->Field(i));
        auto person = details::CompanyPerson(row->GetNSRID());
        // Rows of persons not found are left out here, so they never reach the zero list, and
        // ClearZeroList doesn't delete them.
        if (!person) continue;
        row->SetKJYWRID(agent);
        row->SetNsrItem(person);
        rows->Add(rtl::Query<rtl::IInterface>(row));
    }
    return rows;
}

// Gives each stored row a summary to belong to. A reduction row whose person and income item have
// no JMSE this month finds nothing in the cache, so a summary with amount zero is made for it in
// the zero list.
void TUlv_YKYJ_JMXXManager::DealWithJMSXMXItems(IUlv_YKYJ_JMItems& rows) {
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        auto row = rows.GetJMItem(i);
        const std::string nsrid = row->GetNSRID();
        const std::string sdxm = row->GetSDXM();
        const int32_t jmfs = row->GetJMFS();
        rtl::Ref<IUlv_YKYJ_JMSummary> summary;
        // A manner other than 0 or 1 searches neither list, and the row goes on to the zero list.
        if (jmfs == 0) FJSSummarys->FindSummary(nsrid, sdxm, summary, jmfs);
        if (jmfs == 1) FMSSummarys->FindSummary(nsrid, sdxm, summary, jmfs);
        if (!summary) {
            // Looks for a summary made by an earlier row: two leftover rows with the same person,
            // item and manner share one zero summary, which later becomes one delete key.
            FZeroList->FindSummary(nsrid, sdxm, summary, jmfs);
            if (!summary) {
                summary = MakeReductionSummary(row->GetKJYWRID(), row->GetNsrItem(), nsrid,
                                      row->GetSDYF(), sdxm, rtl::Currency(), jmfs);
                FZeroList->Add(rtl::Query<rtl::IInterface>(summary));
            }
        }
        AppendRow(*summary, row);
    }
}

int32_t TUlv_YKYJ_JMXXManager::LoadObjects(IUlv_YKYJ_JMQueryCondition* condition,
                                           IUlv_YKYJ_JMSummarys* list, svclib::IProgressView*) {
    return framework::RunGuarded(FErrorInfo.Get(), ReductionMethod("LoadObjects"), [&]() -> int32_t {
        if (!condition || !list) throw rtl::Exception("查询条件或结果列表为空。");
        if (EnsureLoaded() != 0) return -1;
        // Any manner other than zero selects the exemptions.
        auto source = condition->GetJMFS() != 0 ? FMSSummarys : FJSSummarys;
        const int32_t state = condition->GetTXZT();
        list->Clear();
        for (int32_t i = 0; i < source->GetCount(); ++i) {
            auto summary = source->GetSummaryItem(i);
            // State 0 in the condition means no filter; any other value must equal the summary's
            // fill state.
            if (state != 0 && summary->GetFillState() != state) continue;
            // No copy is made here: the cached summary itself is handed to the caller's list.
            list->Add(rtl::Query<rtl::IInterface>(summary));
        }
        return 0;
    });
}

// --- saving

int32_t TUlv_YKYJ_JMXXManager::DoSaveObject(IUlv_YKYJ_JMSummary* summary) {
    // Writes one summary's detail rows and leaves the cache alone; SaveObject and SaveObjects
    // supply the cache update separately.
    return framework::RunGuarded(FErrorInfo.Get(), ReductionMethod("DoSaveObject"), [&]() -> int32_t {
        if (!summary) return -1;
        auto person = summary->GetNsrItem();
        if (!person) throw rtl::Exception("减免信息汇总记录没有对应的纳税人。");
        auto rows = summary->GetJMItems();
        // A nil list is treated like an empty one, as a summary with no rows.
        const int32_t count = rows ? rows->GetCount() : 0;
        // All rows are checked before the first statement runs, so a row without a person stops
        // the save while the stored rows are still untouched.
        for (int32_t i = 0; i < count; ++i)
            if (!rows->GetJMItem(i)->GetNsrItem())
                throw rtl::Exception("减免事项明细没有对应的纳税人。");

        // Every row is written under its summary's key, for the current company: the next save
        // of the summary then replaces exactly these rows.
        const int32_t agent = ReductionAgent();
        // The id comes from the person object, not from the summary's NSRID field, and serves both
        // the delete key and the rows written.
        const std::string nsrid = person->GetNSRID();
        return details::ReplaceRows(
            *FErrorInfo, ReductionTable().Rows, "SaveObject",
            {agent, summary->GetSDYF(), summary->GetSDXM(), nsrid, summary->GetJMFS()}, count,
            [&](int32_t i) {
                auto row = rows->GetJMItem(i);
                // The key fields of the row object itself are overwritten, so after a save the
                // rows in memory agree with their summary even if they were copied from another
                // one.
                row->SetKJYWRID(agent);
                row->SetNSRID(nsrid);
                row->SetSDYF(summary->GetSDYF());
                row->SetSDXM(summary->GetSDXM());
                row->SetJMFS(summary->GetJMFS());
                std::vector<dbgate::DBParam> params;
                // One parameter for each stored column, in the column order given to the table's
                // description.
                for (const TJMColumn& c : ReductionColumns()) params.push_back(c.Value(*row));
                return params;
            });
    });
}

void TUlv_YKYJ_JMXXManager::UpdateCachedList(IUlv_YKYJ_JMSummary& summary) {
    // The same choice of list as in LoadObjects, so a saved summary lands where the next load
    // looks for it.
    auto target = summary.GetJMFS() != 0 ? FMSSummarys : FJSSummarys;
    rtl::Ref<IUlv_YKYJ_JMSummary> cached;
    // The reference stays nil when the cache has no such summary; MergeIntoCache receives it
    // either way.
    target->FindSummary(summary.GetNSRID(), summary.GetSDXM(), cached, summary.GetJMFS());
    details::MergeIntoCache(*target, cached, summary);
}

// The cache update dereferences the summary, so it depends on DoSaveObject having refused a null
// one with -1.
int32_t TUlv_YKYJ_JMXXManager::SaveObject(IUlv_YKYJ_JMSummary* summary, int32_t) {
    return details::SaveOneAndMerge(
        *FErrorInfo, ReductionMethod("SaveObject"), [&] { return DoSaveObject(summary); },
        [&] { UpdateCachedList(*summary); });
}

// A null list is passed on as a count of zero, so neither callback has an index to use on it.
int32_t TUlv_YKYJ_JMXXManager::SaveObjects(IUlv_YKYJ_JMSummarys* list, int32_t,
                                           svclib::IProgressView* progress) {
    return details::SaveAllOrNothing(
        *FErrorInfo, ReductionMethod("SaveObjects"), progress, list ? list->GetCount() : 0, -1,
        "批量修改减免事项保存时失败。",
        [&](int32_t i) { return DoSaveObject(list->GetSummaryItem(i).Get()); },
        [&](int32_t i) { UpdateCachedList(*list->GetSummaryItem(i)); });
}

// Deletes the stored rows that the last load could not match to an income amount. It works from
// the list in memory, so it does nothing useful before Init has run.
int32_t TUlv_YKYJ_JMXXManager::ClearZeroList() {
    return framework::RunGuarded(FErrorInfo.Get(), ReductionMethod("ClearZeroList"), [&]() -> int32_t {
        std::vector<std::vector<dbgate::DBParam>> keys;
        for (int32_t i = 0; i < FZeroList->GetCount(); ++i) {
            auto summary = FZeroList->GetSummaryItem(i);
            auto person = summary->GetNsrItem();
            // Same key order as the table's condition. The person's own id is preferred, as in
            // DoSaveObject, and the summary's id serves when there is no person.
            keys.push_back({ReductionAgent(), summary->GetSDYF(), summary->GetSDXM(),
                            person ? person->GetNSRID() : summary->GetNSRID(), summary->GetJMFS()});
        }
        if (details::DeleteRows(*FErrorInfo, ReductionTable().Rows, "ClearZeroList", keys) != 0) return -1;
        // Forgotten only after the delete succeeded; on failure the list remains and the call can
        // be repeated.
        FZeroList->Clear();
        return 0;
    });
}

// --- checks

int32_t TUlv_YKYJ_JMXXManager::CheckCJLSGLJMSE(IUlv_YKYJ_JMSummary& summary) {
    // Compares the rows that carry one configured reduction item and nature with a configured cap.
    // Returns 0 when the check is switched off, when the summary has no person, for income item
    // 0109, or when no row carries the pair; -1 means the cap is exceeded.
    try {
        auto config = framework::GlobalVarsSysConfig();
        if (!config || !config->GetNeedSetJMSE() || !summary.GetNsrItem() ||
            summary.GetSDXM() == "0109")
            return 0;
        const std::string jmsx = config->GetCJLSGLJMSXDM();
        const std::string jmxz = config->GetCJLSGLJMXZDM();
        const rtl::Currency cap = config->GetCJLSGLJMSE();
        auto rows = summary.GetJMItems();
        bool any = false;
        rtl::Currency total;
        for (int32_t i = 0; rows && i < rows->GetCount(); ++i) {
            auto row = rows->GetJMItem(i);
            if (!rtl::SameText(row->GetJMSX(), jmsx) || !rtl::SameText(row->GetJMXZ(), jmxz))
                continue;
            any = true;
            total += row->GetJMJE();
        }
        // Reaching the cap is allowed: with a cap of 300, rows of 200 and 100 pass, while 200 and
        // 101 are refused.
        if (!any || !(cap < total)) return 0;
        FErrorInfo->SetError(
            1, rtl::Format("【姓名:%s】的[残疾、孤老、烈属减征个人所得税]减免事项汇总减免税额超过每月定额[%s]元",
                           {summary.GetNsrItem()->GetXM(), cap.ToString()}));
        return -1;
    } catch (const std::exception& e) {
        // An error during the check is reported, but the result is still 0, so VerifyJMSummary
        // goes on to its next check.
        framework::ReportGuardedError(FErrorInfo.Get(), ReductionMethod("CheckCJLSGLJMSE"), e.what());
        return 0;
    }
}

int32_t TUlv_YKYJ_JMXXManager::VerifyJMSummary(IUlv_YKYJ_JMSummary* summary) {
    return framework::RunGuarded(FErrorInfo.Get(), ReductionMethod("VerifyJMSummary"), [&]() -> int32_t {
        // Removes an earlier message, since VerifyJMSummarys reads the text left here as the
        // reason for a refusal.
        FErrorInfo->Clear();
        if (!summary) throw rtl::Exception("减免信息汇总记录为空。");
        auto rows = summary->GetJMItems();
        const int32_t count = rows ? rows->GetCount() : 0;
        for (int32_t r = 0; r < count; ++r) {
            auto row = rows->GetJMItem(r);
            if (row->GetJMSX().empty() || row->GetJMXZ().empty()) {
                FErrorInfo->SetErrorFmt(1, "第%d行减免事项、减免性质不能为空，请检查。", {r + 1});
                return -1;
            }
            // Each row is compared with all the others before the next row is looked at. If rows 1
            // and 3 are equal, the message names 1 and 3, and a blank in row 2 is not reported
            // until that is corrected. Row numbers in messages start at 1.
            for (int32_t i = 0; i < count; ++i) {
                if (i == r) continue;
                auto other = rows->GetJMItem(i);
                if (other->GetJMSX() == row->GetJMSX() && other->GetJMXZ() == row->GetJMXZ()) {
                    FErrorInfo->SetErrorFmt(1, "第%d行与第%d行减免事项与性质均相同，请检查。",
                                            {r + 1, i + 1});
                    return -1;
                }
            }
        }
        if (CheckCJLSGLJMSE(*summary) != 0) return -1;
        // The amounts must agree exactly. With no rows the total is zero, so a summary with any
        // other amount is refused here.
        if (summary->GetDetailTotal() != summary->GetJMJE()) {
            FErrorInfo->SetError(1, "明细减免事项的汇总减免税额与总减免税额不一致，请检查。");
            return -1;
        }
        return 0;
    });
}

// Removes the summaries that fail from the caller's list and gathers their reasons in message. The
// result is 0 even when some were removed, so the caller has to look at message and at what is
// left in the list.
int32_t TUlv_YKYJ_JMXXManager::VerifyJMSummarys(IUlv_YKYJ_JMSummarys* list,
                                                std::string& message) {
    return framework::RunGuarded(
        FErrorInfo.Get(), ReductionMethod("VerifyJMSummarys"), [&]() -> int32_t {
            if (!list) return -1;
            FErrorInfo->Clear();
            // Runs from the end because Delete shifts the entries behind it; going backwards,
            // those have been checked already. The reasons therefore appear in reverse list order.
            for (int32_t i = list->GetCount() - 1; i >= 0; --i) {
                if (VerifyJMSummary(list->GetSummaryItem(i).Get()) == 0) continue;
                // Copied before Clear empties the error for the next summary.
                const std::string reason = FErrorInfo->GetErrorMsg();
                message += message.empty() ? reason : "\r\n" + reason;
                list->Delete(i);
                FErrorInfo->Clear();
            }
            return 0;
        });
}

// Refuses a declaration while any reduction or exemption is not filled in or doesn't add up. The
// first case gives one general message; the second lists each summary concerned in a report file.
bool TUlv_YKYJ_JMXXManager::GetCanDeclare() {
    return framework::RunGuardedBool(FErrorInfo.Get(), ReductionMethod("GetCanDeclare"), [&]() -> bool {
        if (EnsureLoaded() != 0) return false;
        const int32_t a = FJSSummarys->GetFillState();
        const int32_t b = FMSSummarys->GetFillState();
        // State 1 in either list ends the check at once, before any lines are gathered for the
        // report.
        if (a == 1 || b == 1) {
            FErrorInfo->SetError(1, "减免事项附表未填写，请完成后再进行申报。");
            return false;
        }
        auto dicts = framework::GetCodeDictService();
        auto zzlx = dicts->GetZZLXCodeDict();
        auto sdxm = dicts->GetSDXMCodeDict();
        std::string report;
        const auto addLines = [&](IUlv_YKYJ_JMSummarys& list, const char* format) {
            for (int32_t i = 0; i < list.GetCount(); ++i) {
                auto summary = list.GetSummaryItem(i);
                // The list's state only says that a mismatch exists somewhere; this picks out the
                // summaries that have one.
                if (summary->GetFillState() != 3) continue;
                auto person = summary->GetNsrItem();
                if (!report.empty()) report += "\r\n";
                // A summary without a person still gets its line, with the type, number and name
                // left blank.
                report += rtl::Format(
                    format, {person ? zzlx->GetNameByCode(person->GetZZLX()) : std::string(),
                             person ? person->GetZZHM() : std::string(),
                             person ? person->GetXM() : std::string(),
                             sdxm->GetNameByCode(summary->GetSDXM())});
            }
        };
        // Both lists write into the same report, each with its own wording, so one file can hold
        // reduction and exemption lines.
        if (a == 3)
            addLines(*FJSSummarys,
                     "证照类型[%s] 证照号码[%s] 姓名[%s] 原因：[%s]所得项目的减免税额和减免附表中的减免税额不一致。");
        if (b == 3)
            addLines(*FMSSummarys,
                     "证照类型[%s] 证照号码[%s] 姓名[%s] 原因：[%s]所得项目的免税所得和免税附表中的免税收入不一致。");
        if (report.empty()) return true;
        const std::string path = framework::SaveReportToTempFile(
            details::ReportBanner("减免信息数据校验失败，详细错误信息如下：") + report);
        FErrorInfo->Clear();
        // Code 2 tells the caller that the message is the path of the report file; with code 1 it
        // is the text to show.
        FErrorInfo->SetError(2, path);
        return false;
    });
}

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_JMXXManager);

void RegisterJMXXManager() {
    // Registered under the interface's IID, the same key that the unregistering function uses to
    // take the class out again.
    framework::RegisterServiceClass(IUlv_YKYJ_JMXXManager::IID, &TUlv_YKYJ_JMXXManager_Class);
}
void UnRegisterJMXXManager() { framework::UnRegisterServiceClass(IUlv_YKYJ_JMXXManager::IID); }

// Hands both functions to the framework as a pair when this object is constructed, so no other
// code here has to call them.
const framework::TUnitRegistration ReductionRegistration(RegisterJMXXManager, UnRegisterJMXXManager);

}  // namespace

}  // namespace withholdcore
