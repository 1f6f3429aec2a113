/*
 * Loads, checks and saves a company's health insurance deductions of a month, held as one summary
 * per person with the policy rows under it. Init fills FSummarys from the income totals and
 * attaches the stored rows; rows of persons without such a total collect in FZeroList, which
 * ClearZeroList deletes from the database. A save replaces a person's rows as a whole and then
 * merges the summary into FSummarys. The checks return -1 to refuse, 1 to warn and 0 to pass.
 * FErrorInfo is shared by all these steps, so a step that tolerates failures clears it afterwards.
 */
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"

#include <set>
#include <string>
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
#include "rtl/DateTime.h"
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

constexpr const char* HealthClassName = "TUlv_YKYJ_SYJKBXManager";
using details::NoMainDBText;
constexpr const char* HealthDeleteFailedText = "删除商业健康保险明细数据失败。";
constexpr const char* HealthInsertFailedText = "新增商业健康保险明细数据失败。";
// The summary warning's fixed amount, whatever the dictionary's row ceiling is.
const rtl::Currency SummaryWarningAmount = rtl::Currency::FromInt(200);

std::string HealthMethod(std::string_view operation) {
    return std::string(HealthClassName) + "." + std::string(operation);
}

// The SQL and the database's reason go to the log only; the callers put just the plain text into
// FErrorInfo.
void LogHealthFailure(std::string_view operation, std::string_view text, std::string_view sql,
                         std::string_view reason) {
    details::LogStatementFailure(HealthClassName, operation, text, sql, reason);
}

int32_t HealthAgent() { return framework::GlobalVarsKJYWRID(); }
// Saving, carrying forward and ClearZeroList work on this current month, whatever month Init was
// given to load.
std::string HealthMonth() { return TUlv_YKYJ_TaxItemManager::CurrentSDYF(); }

// --- the stored columns of a detail row, from the field table

using THealthColumn = TFieldColumn<IUlv_YKYJ_SYJKBXItem>;

#define ULV_SYJKBX_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_YKYJ_SYJKBXItem, __VA_ARGS__)
// The order of this list ties everything together: the select and insert columns are named from
// it, ReadRow takes record field i for column i, and SYJKBXRowValues lists its values the same
// way.
const std::vector<THealthColumn>& HealthColumns() {
    static rtl::TPluginOwned<const std::vector<THealthColumn>> columns;
    return columns.Get(
        [] { return std::vector<THealthColumn>{ULV_SYJKBX_ITEM_FIELDS(ULV_SYJKBX_COLUMN)}; });
}
#undef ULV_SYJKBX_COLUMN

// The row's columns, then the person's id; one person's rows of a month are the unit that a save
// replaces.
const details::TDetailTable& HealthTable() {
    // The key condition is bound by position. DoSaveObject and ClearZeroList pass company, person
    // and month in exactly this order, so a change here must be made in both.
    static rtl::TPluginOwned<const details::TDetailTable> table;
    return table.Get([] {
        return details::TDetailTable(HealthClassName, SYJKBXMXTableName,
                                     FieldColumnNames(HealthColumns(), {}, {"NSRID"}),
                                     "KJYWRID = ? AND NSRID = ? AND SDYF = ?",
                                     HealthDeleteFailedText, HealthInsertFailedText);
    });
}

// Policy codes are unique across companies: another person's row in any company counts when
// that person is in normal state in the month there. The name comes with it, since a person of
// another company is not among this company's persons.
const std::string& DuplicateSQL() {
    // The person's state row must cover the month, both ends included: one from March to May
    // covers a policy row of April. The placeholders are the code, the month and the person to
    // leave out. One hit is enough, hence the limit.
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        return std::string("SELECT A.NSRID, C.XM FROM ") + SYJKBXMXTableName +
               " A JOIN NSRJCXXBDB B ON A.NSRID = B.NSRID AND A.KJYWRID = B.KJYWRID"
               " LEFT JOIN NSRJCXXZB C ON C.NSRID = A.NSRID AND C.KJYWRID = A.KJYWRID"
               " WHERE A.SDYF >= B.SDYF AND A.SDYF <= B.BDYF AND B.NSRZT = 0"
               " AND A.SYSBM = ? AND A.SDYF = ? AND A.NSRID <> ? LIMIT 1";
    });
}

// The SYJKBX totals of the month's income rows per person.
const std::string& HealthIncomeSQL() {
    // Each of the four tables brings two placeholders, company and month, so there are eight;
    // LoadSYJKBXSummarys binds them in a loop that counts the tables, and a further table needs
    // that count raised. UNION ALL matters: with plain UNION, a person's two equal amounts of 100
    // would merge into one and total 100 instead of 200.
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        std::string inner;
        for (const char* table : {FGZXJTableName, GZXJTableName, QNJTableName, NJLQTableName}) {
            if (!inner.empty()) inner += " UNION ALL ";
            inner += std::string("SELECT NSRID, SYJKBX FROM ") + table +
                     " WHERE KJYWRID = ? AND SDYF = ? AND SYJKBX <> 0";
        }
        return "SELECT NSRID, SUM(SYJKBX) BXHJ FROM (" + inner + ") GROUP BY NSRID";
    });
}

// The person is not set here, because the record holds only an id; the callers add the person and
// the company.
rtl::Ref<IUlv_YKYJ_SYJKBXItem> ReadRow(dbgate::IDBRecord& record) {
    auto row = rtl::Query<IUlv_YKYJ_SYJKBXItem>(rtl::MakeRef<TUlv_YKYJ_SYJKBXItem>());
    for (size_t i = 0; i < HealthColumns().size(); ++i)
        HealthColumns()[i].Read(*row, *record.Field(static_cast<int32_t>(i)));
    return row;
}

// No person gives an empty id, so the callers need no null test of their own.
std::string NSRIDOf(const rtl::Ref<payeecore::INsrItem>& person) {
    return person ? person->GetNSRID() : std::string();
}

std::string ZZLXName(payeecore::INsrItem& person) {
    auto dict = framework::GetCodeDictService()->GetZZLXCodeDict();
    return dict ? dict->GetNameByCode(person.GetZZLX()) : std::string();
}

}  // namespace

const details::TDetailTable& SYJKBXTable() { return HealthTable(); }

// The person's id comes last, as in the column list of HealthTable, and is taken from the caller,
// not from the row. A new field in the item table carries over by itself; a further column beside
// NSRID must be added in both places.
std::vector<dbgate::DBParam> SYJKBXRowValues(const std::string& nsrid, IUlv_YKYJ_SYJKBXItem& row) {
    std::vector<dbgate::DBParam> values;
    for (const THealthColumn& c : HealthColumns()) values.push_back(c.Value(row));
    values.emplace_back(nsrid);
    return values;
}

TUlv_YKYJ_SYJKBXManager::TUlv_YKYJ_SYJKBXManager()
    : FErrorInfo(framework::CreateErrorInfo()),
      FSummarys(rtl::MakeRef<TUlv_YKYJ_SYJKBXSummaryItems>()),
      FZeroList(rtl::MakeRef<TUlv_YKYJ_SYJKBXSummaryItems>()) {}

TUlv_YKYJ_SYJKBXManager::~TUlv_YKYJ_SYJKBXManager() {
    FSummarys->Clear();
    FZeroList->Clear();
}

// The month twelve months back: March 2020 gives March 2019. LoadRecentRecord passes it on as a
// limit for its search.
std::string TUlv_YKYJ_SYJKBXManager::PrevYearMonth(std::string_view sdyf) {
    return framework::GlobalVarsBaseFuncs()->IncMonthText(sdyf, -12);
}

// --- records

rtl::Ref<IUlv_YKYJ_SYJKBXItem> TUlv_YKYJ_SYJKBXManager::NewSYJKBXItem() {
    auto row = rtl::Query<IUlv_YKYJ_SYJKBXItem>(rtl::MakeRef<TUlv_YKYJ_SYJKBXItem>());
    const std::string month = HealthMonth();
    auto funcs = framework::GlobalVarsBaseFuncs();
    row->SetKJYWRID(HealthAgent());
    row->SetSDYF(month);
    row->SetQSRQ(funcs->FirstDayOfMonth(month));
    row->SetZZRQ(funcs->LastDayOfMonth(month));
    return row;
}
rtl::Ref<IUlv_YKYJ_SYJKBXItems> TUlv_YKYJ_SYJKBXManager::NewSYJKBXItems() {
    return rtl::MakeRef<TUlv_YKYJ_SYJKBXItems>();
}
rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> TUlv_YKYJ_SYJKBXManager::NewSYJKBXSummaryItems() {
    return rtl::MakeRef<TUlv_YKYJ_SYJKBXSummaryItems>();
}
rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItem> TUlv_YKYJ_SYJKBXManager::NewSYJKBXSummaryItem() {
    auto summary =
        rtl::Query<IUlv_YKYJ_SYJKBXSummaryItem>(rtl::MakeRef<TUlv_YKYJ_SYJKBXSummaryItem>());
    summary->SetKJYWRID(HealthAgent());
    return summary;
}
rtl::Ref<IUlv_YKYJ_SYJKBXQueryCondition> TUlv_YKYJ_SYJKBXManager::NewQueryCondition() {
    return rtl::Query<IUlv_YKYJ_SYJKBXQueryCondition>(
        rtl::MakeRef<TUlv_YKYJ_SYJKBXQueryCondition>());
}

// --- loading

int32_t TUlv_YKYJ_SYJKBXManager::Init(std::string_view sdyf, int32_t, bool carryForward) {
    return framework::RunGuarded(FErrorInfo.Get(), HealthMethod("Init"), [&]() -> int32_t {
        // The summaries must be loaded first, because the rows are attached to them by person, and
        // loading them anew also drops the rows attached by an earlier Init. If reading the rows
        // fails afterwards, FSummarys is left with the new totals and no rows.
        if (!LoadSYJKBXSummarys(*FSummarys, sdyf)) return -1;
        auto rows = LoadSYJKBXMXItems(sdyf);
        if (!rows) return -1;
        // The leftovers are those of this load only: another Init would list each row again.
        FZeroList->Clear();
        return DealWithSYJKBXMXItems(*rows, carryForward) ? 0 : -1;
    });
}

bool TUlv_YKYJ_SYJKBXManager::LoadSYJKBXSummarys(IUlv_YKYJ_SYJKBXSummaryItems& list,
                                                 std::string_view sdyf) {
    framework::TDebugScope scope(HealthMethod("LoadSYJKBXSummarys"));
    const int32_t agent = HealthAgent();
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(HealthIncomeSQL());
    // One pass per table of HealthIncomeSQL: the pairs land on parameters 0 and 1, 2 and 3, up to
    // 6 and 7.
    for (int32_t i = 0; i < 4; ++i) {
        query->SetParam(2 * i, agent);
        query->SetParam(2 * i + 1, sdyf);
    }
    if (!query->Open()) {
        FErrorInfo->SetError(1, "查询商业健康保险信息失败。");
        LogHealthFailure("LoadSYJKBXSummarys", "查询商业健康保险信息失败。", HealthIncomeSQL(),
                            query->GetLastError());
        return false;
    }
    // Emptied only once the query has opened, so a failed query leaves the earlier contents in
    // place.
    list.Clear();
    for (; !query->Eof(); query->Next()) {
        auto record = query->GetRecord();
        auto person = details::CompanyPerson(record->Field(0)->AsString());
        // A person the company does not have gets no summary. The row loader skips the same
        // persons, so their rows do not turn up as leftovers either.
        if (!person) continue;
        auto summary = NewSYJKBXSummaryItem();
        summary->SetNsrItem(person);
        summary->SetBXHJ(record->Field(1)->AsCurrency());
        list.Add(rtl::Query<rtl::IInterface>(summary));
    }
    return true;
}

rtl::Ref<IUlv_YKYJ_SYJKBXItems> TUlv_YKYJ_SYJKBXManager::LoadSYJKBXMXItems(
    std::string_view sdyf) {
    framework::TDebugScope scope(HealthMethod("LoadSYJKBXMXItems"));
    const int32_t agent = HealthAgent();
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(HealthTable().SelectMonthSQL);
    query->SetParam(0, agent);
    query->SetParam(1, sdyf);
    if (!query->Open()) {
        FErrorInfo->SetError(1, "查询商业健康保险明细数据失败。");
        LogHealthFailure("LoadSYJKBXMXItems", "查询商业健康保险明细数据失败。",
                            HealthTable().SelectMonthSQL, query->GetLastError());
        // Null means the query failed; a month without rows gives an empty list instead.
        return {};
    }
    auto rows = NewSYJKBXItems();
    // The person's id follows the row's own columns, so its index equals their number.
    const int32_t nsridField = static_cast<int32_t>(HealthColumns().size());
    for (; !query->Eof(); query->Next()) {
        auto record = query->GetRecord();
        auto person = details::CompanyPerson(record->Field(nsridField)->AsString());
        if (!person) continue;
        auto row = ReadRow(*record);
        row->SetKJYWRID(agent);
        row->SetNsrItem(person);
        rows->Add(rtl::Query<rtl::IInterface>(row));
    }
    return rows;
}

bool TUlv_YKYJ_SYJKBXManager::DealWithSYJKBXMXItems(IUlv_YKYJ_SYJKBXItems& rows,
                                                    bool carryForward) {
    return framework::RunGuardedBool(
        FErrorInfo.Get(), HealthMethod("DealWithSYJKBXMXItems"), [&]() -> bool {
            for (int32_t i = 0; i < rows.GetCount(); ++i) {
                auto row = rows.GetSYJKBXItem(i);
                const std::string nsrid = NSRIDOf(row->GetNsrItem());
                auto summary = FSummarys->FindByNSRID(nsrid);
                // A person without an income total gets one leftover summary, made at the first
                // row; a second row of the same person finds it here and joins it.
                if (!summary) summary = FZeroList->FindByNSRID(nsrid);
                if (!summary) {
                    summary = NewSYJKBXSummaryItem();
                    summary->SetNsrItem(row->GetNsrItem());
                    FZeroList->Add(rtl::Query<rtl::IInterface>(summary));
                }
                summary->GetSYJKBXItems()->Add(rtl::Query<rtl::IInterface>(row));
            }
            if (!carryForward) return true;
            // Persons with a total but no rows are offered their recent earlier rows. This is done
            // on copies, so FSummarys does not change when a copy fails its check or the save
            // fails.
            auto collected = NewSYJKBXSummaryItems();
            for (int32_t i = 0; i < FSummarys->GetCount(); ++i) {
                auto summary = FSummarys->GetSummaryItem(i);
                auto person = summary->GetNsrItem();
                if (summary->GetSYJKBXItems()->GetCount() > 0 || !person) continue;
                auto recent = LoadRecentRecord(*person);
                if (!recent) continue;
                auto copy = NewSYJKBXSummaryItem();
                copy->Assign(summary.Get());
                copy->GetSYJKBXItems()->AssignItems(recent.Get());
                std::string field;
                // Only a refusal drops the copy; a warning lets it through. With a total of 200,
                // earlier rows adding up to 200 can be carried over, while rows adding up to 150
                // are refused for the difference and the person stays without rows.
                if (VerifyObject(copy.Get(), field, true) != -1)
                    collected->Add(rtl::Query<rtl::IInterface>(copy));
            }
            // The checks above leave their messages behind for persons who were merely passed
            // over; without this, a successful load would end with an error text.
            FErrorInfo->Clear();
            // The save also merges the copies into FSummarys, which is how the carried rows reach
            // the loaded summaries.
            if (collected->GetCount() > 0 && SaveObjects(collected.Get(), 0, nullptr) != 0) {
                FErrorInfo->SetError(1, "初始化商业健康保险失败。");
                return false;
            }
            return true;
        });
}

rtl::Ref<IUlv_YKYJ_SYJKBXItems> TUlv_YKYJ_SYJKBXManager::LoadRecentRecord(
    payeecore::INsrItem& person) {
    framework::TDebugScope scope(HealthMethod("LoadRecentRecord"));
    const int32_t agent = HealthAgent();
    const std::string nsrid = person.GetNSRID();
    const std::string month = HealthMonth();
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(HealthTable().RecentSQL);
    // The values are bound by position, company and person twice, then the current month and the
    // month a year before it.
    const dbgate::DBParam params[] = {agent, nsrid, agent, nsrid, month, PrevYearMonth(month)};
    for (int32_t i = 0; i < 6; ++i) query->SetParam(i, params[i]);
    if (!query->Open()) {
        FErrorInfo->SetError(1, "查询商业健康保险明细历史数据失败。");
        LogHealthFailure("LoadRecentRecord", "查询商业健康保险明细历史数据失败。",
                            HealthTable().RecentSQL, query->GetLastError());
        return {};
    }
    if (query->Eof()) return {};
    auto funcs = framework::GlobalVarsBaseFuncs();
    const rtl::TDateTime first = funcs->FirstDayOfMonth(month);
    const rtl::TDateTime last = funcs->LastDayOfMonth(month);
    auto personRef = rtl::Ref<payeecore::INsrItem>(&person);
    auto rows = NewSYJKBXItems();
    for (; !query->Eof(); query->Next()) {
        auto row = ReadRow(*query->GetRecord());
        row->SetKJYWRID(agent);
        row->SetNsrItem(personRef);
        // The earlier row is moved to the current month with that month's full period. Code, start
        // date and amounts stay as they were read, and nothing is stored yet.
        row->SetSDYF(month);
        row->SetQSRQ(first);
        row->SetZZRQ(last);
        rows->Add(rtl::Query<rtl::IInterface>(row));
    }
    return rows;
}

// --- saving

int32_t TUlv_YKYJ_SYJKBXManager::DoSaveObject(IUlv_YKYJ_SYJKBXSummaryItem* summary) {
    return framework::RunGuarded(FErrorInfo.Get(), HealthMethod("DoSaveObject"), [&]() -> int32_t {
        if (!summary) throw rtl::Exception("商业健康保险汇总记录为空。");
        auto person = summary->GetNsrItem();
        if (!person) throw rtl::Exception("商业健康保险汇总记录没有对应的纳税人。");
        const int32_t agent = HealthAgent();
        const std::string nsrid = person->GetNSRID();
        auto rows = summary->GetSYJKBXItems();
        // The three key values follow the order of the key condition in HealthTable. A summary
        // without a row list counts as 0 rows, so the row callback is not needed and its use of
        // the list stays valid.
        return details::ReplaceRows(*FErrorInfo, HealthTable().Rows, "DoSaveObject",
                                    {agent, nsrid, HealthMonth()}, rows ? rows->GetCount() : 0,
                                    [&](int32_t i) {
                                        auto row = rows->GetSYJKBXItem(i);
                                        // Every row is written for the current company and the
                                        // summary's person: the next save of the person then
                                        // replaces exactly these rows.
                                        row->SetKJYWRID(agent);
                                        // The row's own SDYF is written as it stands, while the
                                        // key uses the current month, so the rows must already
                                        // carry that month. NewSYJKBXItem and LoadRecentRecord set
                                        // it.
                                        return SYJKBXRowValues(nsrid, *row);
                                    });
    });
}

void TUlv_YKYJ_SYJKBXManager::UpdateCachedList(IUlv_YKYJ_SYJKBXSummaryItem& summary) {
    // The lookup gives no entry when the person is not in FSummarys yet, and the merge receives
    // that result together with the summary.
    details::MergeIntoCache(*FSummarys, FSummarys->FindByNSRID(NSRIDOf(summary.GetNsrItem())),
                            summary);
}

// The merge step dereferences the summary, so it may run only after DoSaveObject has succeeded,
// which refuses a null one.
int32_t TUlv_YKYJ_SYJKBXManager::SaveObject(IUlv_YKYJ_SYJKBXSummaryItem* summary, void*) {
    return details::SaveOneAndMerge(
        *FErrorInfo, HealthMethod("SaveObject"), [&] { return DoSaveObject(summary); },
        [&] { UpdateCachedList(*summary); });
}

// The database write and the cache merge are handed over as separate steps, so the cache can stay
// untouched until the whole batch is written. Both fetch summaries by index, so the list must not
// change in between.
int32_t TUlv_YKYJ_SYJKBXManager::SaveObjects(IUlv_YKYJ_SYJKBXSummaryItems* list, int32_t,
                                             svclib::IProgressView* progress) {
    return details::SaveAllOrNothing(
        *FErrorInfo, HealthMethod("SaveObjects"), progress, list ? list->GetCount() : 0, 100,
        "批量修改商业健康保险保存时失败。",
        [&](int32_t i) { return DoSaveObject(list->GetSummaryItem(i).Get()); },
        [&](int32_t i) { UpdateCachedList(*list->GetSummaryItem(i)); });
}

int32_t TUlv_YKYJ_SYJKBXManager::ClearZeroList() {
    return framework::RunGuarded(FErrorInfo.Get(), HealthMethod("ClearZeroList"), [&]() -> int32_t {
        if (FZeroList->GetCount() == 0) return 0;
        // One key per leftover person, each covering all of that person's rows in the current
        // month.
        std::vector<std::vector<dbgate::DBParam>> keys;
        for (int32_t i = 0; i < FZeroList->GetCount(); ++i)
            keys.push_back({HealthAgent(), NSRIDOf(FZeroList->GetSummaryItem(i)->GetNsrItem()),
                            HealthMonth()});
        if (details::DeleteRows(*FErrorInfo, HealthTable().Rows, "ClearZeroList", keys) != 0) return -1;
        // Emptied only after the delete has succeeded, so a failed call keeps the leftovers and
        // can be repeated.
        FZeroList->Clear();
        return 0;
    });
}

// --- checks

std::string TUlv_YKYJ_SYJKBXManager::CheckFoundSYSBH(std::string_view nsrid,
                                                     std::string_view sysbm,
                                                     std::string_view sdyf) {
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(DuplicateSQL());
    query->SetParam(0, sysbm);
    query->SetParam(1, sdyf);
    // The person's own rows are left out; otherwise saving an unchanged policy again would report
    // it as its own duplicate.
    query->SetParam(2, nsrid);
    if (!query->Open()) {
        FErrorInfo->SetError(1000002, "执行数据库操作失败，请联系服务商。");
        framework::DebugLogError("[" + HealthMethod("CheckFoundSYSBH") + "]查询数据库失败：" +
                                 DuplicateSQL() + "\n" + query->GetLastError());
        return {};
    }
    if (query->Eof()) return {};
    auto record = query->GetRecord();
    if (auto person = details::CompanyPerson(record->Field(0)->AsString()))
        return person->GetXM();
    return record->Field(1)->AsString();
}

int32_t TUlv_YKYJ_SYJKBXManager::VerifyObject(IUlv_YKYJ_SYJKBXItem* row, std::string& message,
                                              bool checkDuplicates, std::string& fieldName) {
    return framework::RunGuarded(FErrorInfo.Get(), HealthMethod("VerifyObject"), [&]() -> int32_t {
        if (!row) throw rtl::Exception("商业健康保险明细记录为空。");
        // The row's own rules come first, so the database is asked only about a well-formed code.
        // With checkDuplicates set, that is one query per row.
        if (row->Verify(fieldName, message) == -1) return -1;
        if (checkDuplicates) {
            const std::string name = CheckFoundSYSBH(NSRIDOf(row->GetNsrItem()), row->GetSYSBM(),
                                                     row->GetSDYF());
            if (!name.empty()) {
                message = rtl::Format("税优识别码[%s]已经被姓名[%s]使用，不允许重复添加，请修改。",
                                      {row->GetSYSBM(), name});
                return -1;
            }
        }
        // Without a ceiling in the configuration, the amount of the rules applies.
        auto zhcs = framework::GetCodeDictService()->GetZHCSCodeDict();
        rtl::Currency ceiling = zhcs ? zhcs->GetSYJKBXSX_KJSDSBGB() : rtl::Currency();
        // A ceiling of 0 counts as not configured. With 200 in its place, a deduction of 200
        // passes and 200.01 returns the warning.
        if (ceiling == rtl::Currency()) ceiling = SummaryWarningAmount;
        if (ceiling < row->GetBQKCJE()) {
            auto person = row->GetNsrItem();
            message = rtl::Format(
                "姓名：%s  证照类型：%s  证照号码：%s 你填写的【商业健康保险费】超过上限[%s]元，请确认是否已正确填写？",
                {row->GetXM(), person ? ZZLXName(*person) : std::string(), row->GetZZHM(),
                 ceiling.ToString()});
            return 1;
        }
        return 0;
    });
}

int32_t TUlv_YKYJ_SYJKBXManager::VerifyObject(IUlv_YKYJ_SYJKBXSummaryItem* summary,
                                              std::string& fieldName, bool checkDuplicates) {
    return framework::RunGuarded(FErrorInfo.Get(), HealthMethod("VerifyObject"), [&]() -> int32_t {
        if (!summary) throw rtl::Exception("商业健康保险汇总记录为空。");
        fieldName.clear();
        auto rows = summary->GetSYJKBXItems();
        const int32_t count = rows ? rows->GetCount() : 0;
        if (count == 0) {
            FErrorInfo->SetError(1, "商业健康保险附表未填写完整，请补充完整后再进行申报。");
            return -1;
        }
        rtl::Currency total;
        std::set<std::string> seen;
        for (int32_t n = 1; n <= count; ++n) {
            auto row = rows->GetSYJKBXItem(n - 1);
            std::string message, rowField;
            // Only a refusal stops the loop. A row's warning is not passed on, since its text
            // stays in the local message.
            if (VerifyObject(row.Get(), message, checkDuplicates, rowField) == -1) {
                // The field name gets the row's number, counted from 1: a bad annual premium in
                // the second row gives "NDBF2".
                fieldName = rowField + rtl::IntToStr(n);
                FErrorInfo->SetError(1, message);
                return -1;
            }
            const std::string sysbm = row->GetSYSBM();
            // Finds a code used twice within this summary, which the database check cannot see
            // because it leaves out the person's own rows.
            if (!seen.insert(sysbm).second) {
                fieldName = "SYSBM" + rtl::IntToStr(n);
                FErrorInfo->SetError(
                    1, rtl::Format("税优识别码【%s】已存在，不允许重复添加。", {sysbm}));
                return -1;
            }
            total += row->GetBQKCJE();
        }
        // The comparison is exact: for a total of 200, rows of 120 and 80 pass, while 120 and
        // 79.99 are refused.
        if (summary->GetBXHJ() != total) {
            fieldName = "BQKCJE";
            FErrorInfo->SetError(
                1, "总商业健康保险费与商业健康保险附表中本期扣除总金额不一致，请修改。");
            return -1;
        }
        // The total is tested apart from the single rows: two deductions of 120 each stay below
        // 200 but add up to 240 and warn here. Exactly 200 passes. The warning text is left in
        // FErrorInfo although nothing was refused.
        if (SummaryWarningAmount < summary->GetBXHJ()) {
            fieldName = "BQKCJE";
            FErrorInfo->SetError(1, rtl::Format("当前月份商业保险之和超过%s，请注意。",
                                                {SummaryWarningAmount.ToString()}));
            return 1;
        }
        return 0;
    });
}

bool TUlv_YKYJ_SYJKBXManager::GetCanDeclare() {
    return framework::RunGuardedBool(FErrorInfo.Get(), HealthMethod("GetCanDeclare"), [&]() -> bool {
        // Loads from the database again, so the stored state is judged and unsaved changes in
        // FSummarys are dropped. Carrying forward is off, so the check itself writes no rows.
        if (Init(HealthMonth(), 0, false) != 0) return false;
        std::string report;
        for (int32_t i = 0; i < FSummarys->GetCount(); ++i) {
            auto summary = FSummarys->GetSummaryItem(i);
            std::string field;
            // Warnings do not block the declaration. The text of a refusal must be read before the
            // next summary is checked, because FErrorInfo holds only the latest one.
            if (VerifyObject(summary.Get(), field, false) != -1) continue;
            // Not null here, since the load above adds summaries only for persons it has found.
            auto person = summary->GetNsrItem();
            report += "\r\n" + rtl::Format("%s%s\r\n",
                                           {rtl::Format("证照类型【%s】证照号码【%s】 姓名【%s】：",
                                                        {ZZLXName(*person), person->GetZZHM(),
                                                         person->GetXM()}),
                                            FErrorInfo->GetErrorMsg()});
        }
        FErrorInfo->Clear();
        if (report.empty()) return true;
        const std::string path = framework::SaveReportToTempFile(
            details::ReportBanner("商业健康保险数据校验失败，详细错误信息如下：") + report);
        // With code 2 the error text is the path of the report file, not a message to show.
        FErrorInfo->SetError(2, path);
        return false;
    });
}

// False means either no stored row for the month or a failed query; only the latter also sets an
// error.
bool TUlv_YKYJ_SYJKBXManager::CheckSYJKBXExist() {
    return framework::RunGuardedBool(
        FErrorInfo.Get(), HealthMethod("CheckSYJKBXExist"), [&]() -> bool {
            auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
            query->SetSQL(HealthTable().ExistSQL);
            query->SetParam(0, HealthAgent());
            query->SetParam(1, HealthMonth());
            if (!query->Open()) {
                FErrorInfo->SetError(1, "查询商业健康保险明细表失败。");
                LogHealthFailure("CheckSYJKBXExist", "查询商业健康保险明细表失败。",
                                    HealthTable().ExistSQL, query->GetLastError());
                return false;
            }
            return !query->Eof();
        });
}

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_SYJKBXManager);

// Registering and unregistering must use the same IID, or the class would stay registered after
// its removal.
void RegisterSYJKBXManager() {
    framework::RegisterServiceClass(IUlv_YKYJ_SYJKBXManager::IID,
                                    &TUlv_YKYJ_SYJKBXManager_Class);
}
void UnRegisterSYJKBXManager() {
    framework::UnRegisterServiceClass(IUlv_YKYJ_SYJKBXManager::IID);
}

// Defined after the class object, because objects of one source file are initialised in the order
// of their definition and registering takes that object's address.
const framework::TUnitRegistration HealthRegistration(RegisterSYJKBXManager, UnRegisterSYJKBXManager);

}  // namespace

}  // namespace withholdcore
