/*
 * Calculates withholding tax for the current agent and month, and stores, loads, exports and
 * deletes the results. A calculation entry point picks persons or records, and the step for each
 * kind of income reads its rows, fills an IYKYJCalcItem, lets that record compute the tax and
 * saves the outcome. Saving a result also clears the GXBZ flag of the source rows, which is how a
 * month run knows what is still to be calculated. Errors travel through the shared FLastError next
 * to a return code, so its text must be collected before the next person or step overwrites it.
 */
#include "withholdcore/calc/f_YKYJTaxCalcImpl.h"

#include <algorithm>
#include <chrono>
#include <tuple>
#include <utility>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "framework/f_ServiceFramework.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Format.h"
#include "rtl/Random.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/calc/f_YKYJCalcItem.h"
#include "withholdcore/calc/f_YKYJCalcItems.h"
#include "withholdcore/calc/f_YKYJPreviousTaxImpl.h"
#include "withholdcore/calc/f_YKYJTaxCalcSplit.h"
#include "withholdcore/calc/f_YKYJTaxCalcSummary.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

namespace withholdcore {

namespace {

constexpr const char* Cls = "TYKYJTaxCalcManager.";
constexpr const char* DBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr const char* CalcCaption = "正在计算税款，请稍候...";
constexpr const char* LineBreak = "\r\n";

std::string Op(std::string_view name) { return std::string(Cls) + std::string(name); }
// Op("NewCalcItem") written out: the month run makes a record for every person.
constexpr const char* NewCalcItemOp = "TYKYJTaxCalcManager.NewCalcItem";

int32_t CurrentAgent() { return framework::GlobalVarsKJYWRID(); }
std::string CurrentMonth() { return TUlv_YKYJ_TaxItemManager::CurrentSDYF(); }
rtl::Ref<dbgate::IDBMechanism> MainDB() { return framework::GlobalVarsMainDB(DBFailedText); }

// Throws instead of returning null, so the callers here use the dictionary without testing it.
// They run inside RunGuarded bodies or are called from them.
rtl::Ref<codedict::ISDXMCodeDict> ItemDict() {
    auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
    if (!dict) throw rtl::Exception("创建所得项目字典接口失败！");
    return dict;
}

// A stored amount: two decimals, as the tables keep money.
dbgate::DBParam Stored(rtl::Currency value) { return value.Round(2); }

// The position in the list is the zero-based parameter index, so the values must stand in the
// order of the question marks in the SQL. Appending a condition to a statement means appending its
// value at the same moment.
void Bind(dbgate::IDBQuery& query, const std::vector<dbgate::DBParam>& params) {
    for (size_t i = 0; i < params.size(); ++i) query.SetParam(static_cast<int32_t>(i), params[i]);
}

// The reason a record's calculation failed: its own error, else the formula dictionary's that
// refused a lookup.
rtl::Ref<framework::IErrorInfo> RecordErrorInfo(IYKYJCalcItem& item) {
    // The record's own error wins only when it has a message. An error object with an empty
    // message falls through to the formula dictionary, and if that has nothing either the record's
    // object is still returned, which may be null.
    auto own = item.GetLastError();
    if (own && !own->GetErrorMsg().empty()) return own;
    if (auto formulas = framework::GetCodeDictService()->GetJSGSCodeDict()) {
        if (auto info = formulas->GetErrorInfo()) return info;
    }
    return own;
}
std::string RecordError(IYKYJCalcItem& item) {
    auto info = RecordErrorInfo(item);
    return info ? info->GetErrorMsg() : std::string();
}

}  // namespace

TYKYJTaxCalcManager::TYKYJTaxCalcManager() : FLastError(framework::CreateErrorInfo()) {}

// For labour income only the main code is listed. The sub-codes stored in the rows are therefore
// not supported codes for LoadData or CalcTax, although NewCalcItem accepts them when it builds a
// record from a row.
std::vector<std::string> TYKYJTaxCalcManager::SupportedCodes() {
    auto dict = ItemDict();
    return {dict->GetGZXJCode(),   dict->GetLWBCCode(),    dict->GetGCCode(),
            dict->GetTXQSYFCode(), dict->GetQNYCXJJCode(), dict->GetQYNJCode()};
}

bool TYKYJTaxCalcManager::IsSupported(std::string_view sdxm) {
    for (const auto& code : SupportedCodes()) {
        if (rtl::SameText(code, sdxm)) return true;
    }
    return false;
}

// Splits one failure in two: FLastError gets the general text meant for the user, while the step,
// the reason and the SQL go to the debug log. It always answers -1, so a caller can write "return
// DBFailed(...)". Whatever FLastError held before is replaced.
int32_t TYKYJTaxCalcManager::DBFailed(std::string_view step, std::string_view sql,
                                      std::string_view reason) {
    FLastError->SetError(1, DBFailedText);
    framework::DebugLogFailedSQL(
        rtl::Format("%s 执行SQL异常，原因：%s。", {Op(step), std::string(reason)}), sql);
    return -1;
}

// Runs one statement and answers 0, or -1 with FLastError already set by DBFailed. Callers only
// need to test for nonzero and pass the failure on.
int32_t TYKYJTaxCalcManager::ExecSQL(std::string_view step, const std::string& sql,
                                     const std::vector<dbgate::DBParam>& params) {
    auto command = MainDB()->NewCommand();
    if (!command) return DBFailed(step, sql, MainDB()->GetLastError());
    // Bound straight from `params`: the month run's statements carry a thousand values each.
    if (!command->ExecuteWith(sql, params)) return DBFailed(step, sql, command->GetLastError());
    return 0;
}

// The same contract for statements whose values are written by a callback. The callback has to
// bind in the order of the placeholders, because nothing here checks the sequence against the
// column list.
int32_t TYKYJTaxCalcManager::ExecSQL(std::string_view step, const std::string& sql,
                                     const std::function<void(dbgate::IDBBinding&)>& bind) {
    auto command = MainDB()->NewCommand();
    if (!command) return DBFailed(step, sql, MainDB()->GetLastError());
    if (!command->ExecuteBinding(sql, bind)) return DBFailed(step, sql, command->GetLastError());
    return 0;
}

// Looks the person up in the manager's full list. An unknown id is an ordinary failure that yields
// a null reference with FLastError set, whereas a missing manager throws. Callers must test the
// result before using it.
rtl::Ref<payeecore::INsrItem> TYKYJTaxCalcManager::FindPerson(std::string_view nsrid,
                                                              std::string_view step) {
    auto manager = payeecore::TaxNsrManager();
    if (!manager) throw rtl::Exception("创建纳税人管理接口失败！");
    auto all = manager->GetAllNsrItems();
    const int32_t index = all ? all->IndexOfNsrID(nsrid) : -1;
    if (index >= 0) return all->GetNsrItem(index);
    const std::string text = rtl::Format("NSRID：%s无对应人员。", {std::string(nsrid)});
    FLastError->SetError(1, text);
    framework::DebugLogError(Op(step) + " " + text);
    return {};
}

// --- the interface

bool TYKYJTaxCalcManager::Init(svclib::IProgressView* progress) {
    return framework::RunGuardedBool(FLastError.Get(), Op("Init"), [&] {
        framework::TFinishedProgress view(progress, "正在初始化数据...", 100, "进度");
        return DoInit();
    });
}

// Five deletes in one transaction, each pairing a result table with the income table it was
// calculated from. If one fails the function returns before Commit, so a month is not left with
// some tables tidied and others not.
bool TYKYJTaxCalcManager::DoInit() {
    // Results of persons no longer among the month's income rows of their item.
    const std::pair<const char*, const char*> pairs[] = {
        {SplitTable, GZXJTableName},          {WageResultTable, GZXJTableName},
        {NonWageResultTable, FGZXJTableName}, {NJLQResultTable, NJLQTableName},
        {QNJResultTable, QNJTableName},
    };
    const int32_t agent = CurrentAgent();
    const std::string month = CurrentMonth();
    auto db = MainDB();
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) {
        DBFailed("DoInit", "BEGIN", transaction.Error());
        return false;
    }
    for (const auto& [result, rows] : pairs) {
        const std::string sql = std::string("DELETE FROM ") + result +
                                " WHERE KJYWRID = ? AND SDYF = ? AND NSRID NOT IN (SELECT NSRID "
                                "FROM " +
                                rows + " WHERE KJYWRID = ? AND SDYF = ?)";
        // Agent and month are bound twice, once for the outer delete and once for the subquery.
        // Both halves need them: without the inner pair, a person with rows in another month would
        // keep a stale result in this one.
        if (ExecSQL("DoInit", sql, {agent, month, agent, month}) != 0) return false;
    }
    if (!transaction.Commit()) {
        DBFailed("DoInit", "COMMIT", transaction.Error());
        return false;
    }
    return true;
}

void TYKYJTaxCalcManager::NewCalcItem(std::string_view sdxm, rtl::Ref<IYKYJCalcItem>& item) {
    // Cleared first so that a failure or an unknown code leaves the caller with null rather than
    // an earlier record. The callers test the reference, since this method returns no code.
    item = nullptr;
    framework::RunGuarded(FLastError.Get(), NewCalcItemOp, [&] {
        auto dict = ItemDict();
        const std::string labour = dict->GetLWBCCode();
        rtl::Ref<TYKYJCalcItem> made;
        if (rtl::SameText(sdxm, dict->GetGZXJCode())) {
            made = rtl::MakeRef<TYKYJCalcItemWage>();
        } else if (sdxm.size() >= 2 && labour.size() >= 2 &&
                   rtl::SameText(sdxm.substr(0, 2), std::string_view(labour).substr(0, 2))) {
            // Labour income is recognised by the first two characters of its code, so every
            // sub-code sharing them gets this record type. With a main code "ABCD", both "ABCD"
            // and "ABEF" arrive here. The length tests before the comparison keep shorter codes
            // from matching on a partial prefix. The other kinds need the whole code to match, and
            // since this branch comes before theirs, the prefix decides first.
            made = rtl::MakeRef<TYKYJCalcItemLabor>();
        } else if (rtl::SameText(sdxm, dict->GetGCCode())) {
            made = rtl::MakeRef<TYKYJCalcItemRoyalty>();
        } else if (rtl::SameText(sdxm, dict->GetTXQSYFCode())) {
            made = rtl::MakeRef<TYKYJCalcItemFranchise>();
        } else if (rtl::SameText(sdxm, dict->GetQNYCXJJCode())) {
            made = rtl::MakeRef<TYKYJCalcItemQNJ>();
        } else if (rtl::SameText(sdxm, dict->GetQYNJCode())) {
            made = rtl::MakeRef<TYKYJCalcItemNJLQ>();
        }
        // An unrecognised code is not reported here: FLastError gets no message from this branch.
        // DoCalcRows adds its own text naming the code when it sees the null record.
        if (!made) return;
        made->SetSDYF(CurrentMonth());
        item = rtl::Query<IYKYJCalcItem>(made.Get());
    });
}

// The wage run's shortcut past NewCalcItem: agent, month, wage code and the JCFY value come from
// the values shared by the run, so the dictionary and the globals are not asked again for each
// person. Null comes back if construction throws, and DoCalcWage tests for it.
rtl::Ref<IYKYJCalcItem> TYKYJTaxCalcManager::NewWageRecord(const TWageRunValues& run) {
    rtl::Ref<IYKYJCalcItem> item;
    framework::RunGuarded(FLastError.Get(), NewCalcItemOp, [&] {
        auto made = rtl::MakeRef<TYKYJCalcItemWage>(run.Agent, run.WageCode);
        made->SetSDYF(run.Month);
        made->ShareJCFY(run.JCFY);
        item = rtl::Query<IYKYJCalcItem>(made.Get());
    });
    return item;
}

void TYKYJTaxCalcManager::NewCalcItems(rtl::Ref<IYKYJCalcItems>& items) {
    items = rtl::MakeRef<TYKYJCalcItems>();
}

void TYKYJTaxCalcManager::NewCalcFilter(rtl::Ref<IYKYJCalcFilter>& filter) {
    filter = rtl::MakeRef<TYKYJCalcFilter>();
}

int32_t TYKYJTaxCalcManager::LoadData(std::string_view sdxm, rtl::Ref<IYKYJCalcItems>& valid,
                                      rtl::Ref<IYKYJCalcItems>& invalid,
                                      svclib::IProgressView* progress) {
    return framework::RunGuarded(FLastError.Get(), Op("LoadData"), [&]() -> int32_t {
        if (!IsSupported(sdxm)) {
            FLastError->SetError(1, rtl::Format("加载税款数据失败，%s不是有效的所得项目代码。",
                                                {std::string(sdxm)}));
            framework::DebugLogError(
                rtl::Format("%s 不支持所得项目代码：%s。", {Op("LoadData"), std::string(sdxm)}));
            return -1;
        }
        framework::TFinishedProgress view(progress, "正在加载数据...", 100, "进度");
        // A list handed in by the caller is emptied and reused, so references the caller already
        // holds to it see the new content. Only a null one is replaced with a new list.
        if (valid) {
            valid->Clear();
        } else {
            NewCalcItems(valid);
        }
        if (invalid) {
            invalid->Clear();
        } else {
            NewCalcItems(invalid);
        }
        return DoLoadData(sdxm, *valid, *invalid);
    });
}

// Builds one SELECT for the requested item, then copies each row into a record by matching column
// names with property names. That is why the aliases in the SQL matter: MSSD has to arrive as MSSR
// and BQQTKCHJ as QTKC, or HasProp would not find the intended property and the value would be
// dropped without an error.
int32_t TYKYJTaxCalcManager::DoLoadData(std::string_view sdxm, IYKYJCalcItems& valid,
                                        IYKYJCalcItems& invalid) {
    auto dict = ItemDict();
    const int32_t agent = CurrentAgent();
    const std::string month = CurrentMonth();
    std::string sql;
    std::vector<dbgate::DBParam> params{agent, month};
    if (rtl::SameText(sdxm, dict->GetGZXJCode())) {
        sql = std::string(
                  "SELECT KJYWRID, SDYF, NSRID, SRE, MSSR, ZXKC, QTKC, ZXFJKC, KCXMHJ, JCFY, "
                  "YNSSDE, SL, SSKCS, YNSE, JMSE, YINGKJSE, YKJSE, YBTSE, ZYKCDJZE FROM ") +
              WageResultTable + " WHERE KJYWRID = ? AND SDYF = ?";
    } else {
        // The result joined with its income row, which keeps the income and the tax withheld.
        const bool qnj = rtl::SameText(sdxm, dict->GetQNYCXJJCode());
        // At most one of the two flags is true. Together they select the result table, the income
        // table and the extra columns, and with both false the non-wage tables are used. The three
        // selections must stay in step, since the extra columns exist for the table chosen beside
        // them.
        const bool njlq = rtl::SameText(sdxm, dict->GetQYNJCode());
        const char* result = qnj ? QNJResultTable : njlq ? NJLQResultTable : NonWageResultTable;
        const char* rows = qnj ? QNJTableName : njlq ? NJLQTableName : FGZXJTableName;
        const char* extra = qnj    ? ", B.DYGZ, B.DYGZJCFY, B.YGZXJSDYJCFYECE, A.ZYKCDJZE"
                            : njlq ? ", B.ZYKCDJZE"
                                   : ", B.FY, B.ZYKCDJZE, B.SDXM AS SDZM";
        sql = std::string(
                  "SELECT A.KJYWRID, A.SDYF, A.NSRID, B.SRE, B.MSSD AS MSSR, 0.0 AS ZXKC, "
                  "B.BQQTKCHJ AS QTKC, 0.0 AS ZXFJKC, A.KCXMHJ, B.JCFY, A.YNSSDE, A.SL, A.SSKCS, "
                  "A.YNSE, B.JMSE, A.YINGKJSE, B.YKJSE, A.YBTSE") +
              extra + " FROM " + result + " A JOIN " + rows +
              " B ON A.KJYWRID = B.KJYWRID AND A.SDYF = B.SDYF AND A.NSRID = B.NSRID AND "
              "A.SDXM = B.SDXM WHERE A.KJYWRID = ? AND A.SDYF = ? AND A.SDXM";
        // Labour results are stored under the sub-code of their row, as SaveCalcTax does, so
        // asking for the main code has to search the four sub-codes. The four values follow agent
        // and month in the parameter list, just as the IN clause follows them in the SQL.
        if (rtl::SameText(sdxm, dict->GetLWBCCode())) {
            const std::string codes[] = {dict->GetYBLWBCCode(), dict->GetBXYXYLWBCCode(),
                                         dict->GetZQJJRLWBCCode(), dict->GetQTLWBCCode()};
            sql += " IN (" + FieldPlaceholders(4) + ")";
            for (const auto& code : codes) params.emplace_back(code);
        } else {
            sql += " = ?";
            params.emplace_back(std::string(sdxm));
        }
    }
    auto query = MainDB()->NewQuery();
    if (!query) return DBFailed("DoLoadData", sql, MainDB()->GetLastError());
    query->SetSQL(sql);
    Bind(*query, params);
    if (!query->Open()) return DBFailed("DoLoadData", sql, query->GetLastError());
    const int32_t columns = query->GetFieldCount();
    auto record = query->GetRecord();
    for (; !query->Eof(); query->Next()) {
        rtl::Ref<IYKYJCalcItem> item;
        NewCalcItem(sdxm, item);
        // Stops the whole load. Records added before this point stay in the two lists, so a caller
        // should look at the return code before using them.
        if (!item) return -1;
        for (int32_t c = 0; c < columns; ++c) {
            const std::string name = query->GetFieldName(c);
            // Values pass as text through the property interface, which lets one loop serve all
            // record types. A column the record has no property for is skipped.
            if (item->HasProp(name)) item->SetPropTextByName(name, record->Field(c)->AsString());
        }
        auto person = item->GetNsrItem();
        // State 0 is the one that counts as valid. A record whose person cannot be found goes to
        // the invalid list with those in any other state, and DoDeleteInvalidItem applies the same
        // test before it deletes.
        if (person && person->GetNSRZT() == 0) {
            valid.AddCalcItem(item);
        } else {
            invalid.AddCalcItem(item);
        }
    }
    return 0;
}

void TYKYJTaxCalcManager::UnCalcClerkList(rtl::Ref<payeecore::INsrItems>& persons) {
    persons = nullptr;
    framework::RunGuarded(FLastError.Get(), Op("UnCalcClerkList"),
                          [&] { DoUnCalcClerkList(persons); });
}

void TYKYJTaxCalcManager::DoUnCalcClerkList(rtl::Ref<payeecore::INsrItems>& persons,
                                            int32_t* count, std::vector<TWagePerson>* wage) {
    // Collects the persons with a flagged row in any of the five tables. There are three ways to
    // call it: plain, to get the list; with count, which counts instead and returns an empty but
    // non-null list; and with wage, which also receives the persons for the wage step. A null list
    // afterwards means failure, so it is assigned only at the very end.
    persons = nullptr;
    const char* tables[] = {GZXJTableName, FGZXJTableName, PreviousTaxTable, QNJTableName,
                            NJLQTableName};
    const int32_t agent = CurrentAgent();
    const std::string month = CurrentMonth();
    if (wage) wage->clear();
    // The persons once each in byte order (as SQLite compares them), with whether the wage
    // step takes them: those of the wage and previous-period tables. Each table is read on its
    // own and the lists merged here: a UNION of DISTINCT reads put every row through two
    // temporary sorts, a tenth of a large run.
    using TEntry = std::pair<rtl::TCompactString, bool>;
    std::vector<TEntry> ids;
    for (const char* table : tables) {
        const std::string_view name = table;
        // Can be true only when wage was passed, which is what makes the unguarded wage->push_back
        // further down valid.
        const bool ofWage = wage && (name == GZXJTableName || name == PreviousTaxTable);
        const std::string sql = std::string("SELECT NSRID FROM ") + table +
                                " WHERE KJYWRID = ? AND SDYF = ? AND GXBZ = ?";
        auto query = MainDB()->NewQuery();
        query->SetSQL(sql);
        Bind(*query, {agent, month, 1});
        if (!query->Open()) {
            FLastError->SetError(1, DBFailedText);
            framework::DebugLogError(
                rtl::Format("%s 执行SQL异常【%s】，原因：%s。",
                            {Op("UnCalcClerkList"), sql, query->GetLastError()}));
            return;
        }
        const size_t first = ids.size();
        auto nsrid = query->GetRecord()->Field(0);
        for (; !query->Eof(); query->Next()) {
            // A person's rows of one table, next to each other, need one entry.
            const std::string_view id = nsrid->AsText();
            // The comparison with first limits the shortcut to the current table. If the previous
            // table ended with the same id, skipping it here would lose this table's ofWage value;
            // the joining pass below combines the two instead.
            if (ids.size() > first && ids.back().first.View() == id) continue;
            ids.emplace_back(id, ofWage);
        }
        const auto from = ids.begin() + static_cast<std::ptrdiff_t>(first);
        // Rows stored in person order, as an import writes them, come sorted already.
        if (!std::is_sorted(from, ids.end())) std::sort(from, ids.end());
        // Everything before from is already sorted from the earlier rounds, and the new part has
        // just been sorted, which inplace_merge requires of both halves. If one table gives A, C
        // and the next B, C, the list becomes A, B, C, C.
        std::inplace_merge(ids.begin(), from, ids.end());
    }
    // A person's entries next to each other join: the wage step takes it if either kind does.
    size_t kept = 0;
    // Compacts in place, with kept as the length of the finished part. From A, B, C(false),
    // C(true) it leaves A, B, C(true). The test kept != i avoids moving an element onto itself,
    // which could empty its string.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (kept > 0 && ids[kept - 1].first == ids[i].first) {
            ids[kept - 1].second = ids[kept - 1].second || ids[i].second;
        } else {
            if (kept != i) ids[kept] = std::move(ids[i]);
            ++kept;
        }
    }
    ids.resize(kept);
    auto manager = payeecore::TaxNsrManager();
    if (!manager) throw rtl::Exception("创建纳税人管理接口失败！");
    auto all = manager->GetAllNsrItems();
    auto list = manager->NewNsrItems();
    for (auto& [id, ofWage] : ids) {
        const int32_t index = all ? all->IndexOfNsrID(id) : -1;
        rtl::Ref<payeecore::INsrItem> person = index >= 0 ? all->GetNsrItem(index) : nullptr;
        // A person the manager does not know is still handed to the wage step, with a null
        // reference. DoCalcWage then looks the id up again and reports it as a failure, so the run
        // does not pass over it in silence. Such a person is not counted for the progress bar.
        if (ofWage) wage->push_back({id, person});
        if (!person) continue;
        // Counting needs no list, whose indexes cost a large run a good part of its time.
        if (count) {
            ++*count;
        } else {
            list->AddNsr(person);
        }
    }
    persons = std::move(list);
}

// Unites the flagged persons of the given income table with those of the previous-period table. A
// person may thus be listed without a flagged row in the income table, in which case DoCalcRows
// finds zero rows and succeeds. UNION removes the duplicates between the two sources.
bool TYKYJTaxCalcManager::QueryNsrNeedCalcTax(const char* table, std::vector<std::string>& ids) {
    ids.clear();
    const int32_t agent = CurrentAgent();
    const std::string month = CurrentMonth();
    const std::string sql = std::string("SELECT DISTINCT NSRID FROM ") + table +
                            " WHERE KJYWRID = ? AND SDYF = ? AND GXBZ = ? UNION SELECT NSRID "
                            "FROM " +
                            PreviousTaxTable + " WHERE KJYWRID = ? AND SDYF = ? AND GXBZ = ?";
    auto query = MainDB()->NewQuery();
    if (!query) {
        FLastError->SetError(1, "创建数据库查询接口失败，请联系服务提供商。");
        return false;
    }
    query->SetSQL(sql);
    Bind(*query, {agent, month, 1, agent, month, 1});
    if (!query->Open()) {
        FLastError->SetError(1, "数据库查询失败，请联系服务提供商。");
        framework::DebugLogFailedSQL(rtl::Format("%s 执行SQL失败，原因：%s。",
                                                 {Op("DoExecuteQuery"), query->GetLastError()}),
                                     sql);
        return false;
    }
    auto record = query->GetRecord();
    for (; !query->Eof(); query->Next()) ids.push_back(record->Field(0)->AsString());
    return true;
}

bool TYKYJTaxCalcManager::QueryFlaggedPrevious(std::vector<rtl::TCompactString>& ids) {
    ids.clear();
    // GXBZ <> 0 as the two ranges of the flag's index it is: written as such, SQLite reads
    // every row of the month through the table's key.
    const std::string flagged = std::string("SELECT NSRID FROM ") + PreviousTaxTable +
                                " WHERE KJYWRID = ? AND SDYF = ? AND GXBZ ";
    // The same SELECT is used twice, so agent and month are bound twice as well. The two ranges
    // cannot share a row, but one person may have rows in both, and UNION reduces those to a
    // single id.
    const std::string sql = flagged + "> 0 UNION " + flagged + "< 0";
    auto query = MainDB()->NewQuery();
    if (!query) {
        DBFailed("AccumulateWage", sql, MainDB()->GetLastError());
        return false;
    }
    query->SetSQL(sql);
    const int32_t agent = CurrentAgent();
    const std::string month = CurrentMonth();
    Bind(*query, {agent, month, agent, month});
    if (!query->Open()) {
        DBFailed("AccumulateWage", sql, query->GetLastError());
        return false;
    }
    auto record = query->GetRecord();
    auto field = record->Field(0);
    for (; !query->Eof(); query->Next()) ids.emplace_back(field->AsText());
    // The order is established here by comparing the compact strings themselves, so it does not
    // depend on how the database chose to carry out the UNION.
    std::sort(ids.begin(), ids.end());
    return true;
}

// Asks only whether one row exists, hence LIMIT 1. The answer goes to present and the return value
// tells whether the query worked; on failure present keeps what the caller put there.
// AccumulateWage starts with true, the assumption that replacing is needed.
bool TYKYJTaxCalcManager::QuerySplitRowsOfMonth(bool& present) {
    const std::string sql =
        std::string("SELECT 1 FROM ") + SplitTable + " WHERE KJYWRID = ? AND SDYF = ? LIMIT 1";
    auto query = MainDB()->NewQuery();
    if (!query) {
        DBFailed("AccumulateWage", sql, MainDB()->GetLastError());
        return false;
    }
    query->SetSQL(sql);
    Bind(*query, {CurrentAgent(), CurrentMonth()});
    if (!query->Open()) {
        DBFailed("AccumulateWage", sql, query->GetLastError());
        return false;
    }
    present = !query->Eof();
    return true;
}

bool TYKYJTaxCalcManager::LoadPrevious(rtl::Ref<IYKYJPreviousTaxItems>& items) {
    auto manager = GetYKYJPreviousTaxManager();
    if (manager->LoadData(items, nullptr) != 0) {
        // The previous-period manager keeps its own error object. It is copied over because
        // callers of this class look at FLastError.
        FLastError->Assign(manager->GetErrorInfo().Get());
        return false;
    }
    return true;
}

namespace {

// The wage step's figures of previous-period records, in list order.
std::vector<TPreviousFigures> FiguresOf(IYKYJPreviousTaxItems* items) {
    std::vector<TPreviousFigures> rows;
    // The null test is part of the loop condition, so a null list simply gives no figures.
    // DoCalcSingleNsrForWage relies on this when a person is calculated without previous-period
    // data.
    for (int32_t i = 0; items && i < items->GetCount(); ++i) {
        auto row = items->GetPreviousTaxItem(i);
        if (!row) continue;
        rows.push_back({row->GetNSRID(), row->GetSDXM(), row->GetSRE(), row->GetMSSR(),
                        row->GetZXKC(), row->GetZXFJKC(), row->GetQTKC(), row->GetJMSE(),
                        row->GetYKJSE(), row->GetZYKCDJZE()});
    }
    return rows;
}

}  // namespace

// Reads the same figures as LoadPrevious followed by FiguresOf, but asks the built-in manager for
// them directly. The dynamic_cast decides: if another implementation is registered, it is null and
// the slower path through the public interface is taken, so both routes have to deliver the same
// fields.
bool TYKYJTaxCalcManager::LoadPreviousFigures(std::vector<TPreviousFigures>& rows) {
    auto manager = GetYKYJPreviousTaxManager();
    // The service's own rows without a record each; another manager through its records.
    if (auto* own = dynamic_cast<TYKYJPreviousTaxManager*>(manager.Get())) {
        if (own->LoadWageFigures(rows) == 0) return true;
        FLastError->Assign(own->GetErrorInfo().Get());
        return false;
    }
    rtl::Ref<IYKYJPreviousTaxItems> items;
    if (!LoadPrevious(items)) return false;
    rows = FiguresOf(items.Get());
    return true;
}

// --- the calculation entry points

int32_t TYKYJTaxCalcManager::CalcPerson(std::string_view sdxm, std::string_view sdzm,
                                        std::string_view nsrid, IYKYJPreviousTaxItems* previous) {
    // Sends one person to the step for the given item. The wage step recalculates from all wage
    // rows of the month, flagged or not, while the other three read rows with GXBZ = 1 only.
    // Calling this for a non-wage person without flagged rows therefore returns 0 and leaves the
    // stored result as it was.
    auto dict = ItemDict();
    if (rtl::SameText(sdxm, dict->GetGZXJCode())) {
        rtl::Ref<IYKYJPreviousTaxItems> own;
        // previous holds everyone's records, loaded once by the caller. Here it is narrowed to
        // this person before the wage step turns it into figures.
        if (previous) own = previous->GetZhsdItemsByNsrID(nsrid);
        return DoCalcSingleNsrForWage(nsrid, own.Get());
    }
    int32_t handled = 0, failed = 0, result = 0;
    if (rtl::SameText(sdxm, dict->GetQNYCXJJCode())) {
        result = DoCalcSingleNsrForQNJ(nsrid, handled, failed, {std::string(sdxm)});
    } else if (rtl::SameText(sdxm, dict->GetQYNJCode())) {
        result = DoCalcNJLQRows(nsrid, handled, failed);
        // DoCalcNJLQRows answers 0 even when single rows failed and reports them through failed.
        // The conversion to 1 gives CalcPerson the same meaning of nonzero for each kind of
        // income.
        if (result == 0 && failed > 0) result = 1;
    } else {
        std::vector<std::string> codes{std::string(sdxm)};
        // Labour rows carry their sub-codes: the record's own, else all of them.
        if (rtl::SameText(sdxm, dict->GetLWBCCode())) {
            if (!sdzm.empty()) {
                codes = {std::string(sdzm)};
            } else {
                // The main code stays in the list, so with no sub-code given the query searches
                // five codes: the main one and the four sub-codes.
                codes.insert(codes.end(), {dict->GetYBLWBCCode(), dict->GetBXYXYLWBCCode(),
                                           dict->GetZQJJRLWBCCode(), dict->GetQTLWBCCode()});
            }
        }
        result = DoCalcSingleNsrForNonWage(nsrid, handled, failed, codes);
    }
    return result;
}

int32_t TYKYJTaxCalcManager::CalcTax(IYKYJCalcItems* items, std::string_view sdxm,
                                     svclib::IProgressView* progress) {
    // Validates the whole list before anything is written: it must not be empty, the code must be
    // supported and every record must carry that code. One record of another item rejects the call
    // with -1. After that, a failing person does not stop the others; the call returns 1 and the
    // successful results are still committed.
    return framework::RunGuarded(FLastError.Get(), Op("CalcTax"), [&]() -> int32_t {
        if (!items || items->GetCount() == 0) {
            FLastError->SetError(1, "税款计算参数异常，未指定人员。");
            framework::DebugLogError(Op("CalcTax") + " AItems = nil或AItems.Count = 0");
            return -1;
        }
        if (!IsSupported(sdxm)) {
            FLastError->SetError(1, "税款计算参数异常，无效的所得项目代码。");
            framework::DebugLogError(Op("CalcTax") + " ASDXM = " + std::string(sdxm));
            return -1;
        }
        auto dict = ItemDict();
        for (int32_t i = 0; i < items->GetCount(); ++i) {
            auto item = items->GetCalcItem(i);
            if (item && item->GetSDXM() == sdxm) continue;
            const std::string name = rtl::SameText(sdxm, dict->GetGZXJCode())
                                         ? dict->GetGZXJName()
                                         : dict->GetNameByCode(sdxm);
            FLastError->SetError(1, rtl::Format("税款计算时存在非%s的记录。", {name}));
            framework::DebugLogError(
                rtl::Format("%s ASDXM = %s，但存在【%s】的记录。",
                            {Op("CalcTax"), std::string(sdxm), item ? item->GetSDXM() : ""}));
            return -1;
        }
        framework::TFinishedProgress view(progress, CalcCaption, 100, "进度");
        auto db = MainDB();
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) return DBFailed("CalcTax", "BEGIN", transaction.Error());
        rtl::Ref<IYKYJPreviousTaxItems> previous;
        // Wage tax is cumulative, so the earlier figures are needed. They are loaded once for the
        // whole list rather than once per person, and other kinds of income skip the load.
        if (rtl::SameText(sdxm, dict->GetGZXJCode()) && !LoadPrevious(previous)) return -1;
        const int32_t n = items->GetCount();
        const int32_t base = rtl::RandomBelow(30);
        int32_t failures = 0;
        std::string lastError;
        for (int32_t j = 0; j < n; ++j) {
            // Starts at a random offset below 30 and spreads the persons over what remains. With a
            // maximum of 100, a base of 20 and 4 persons, the positions are 20, 40, 60 and 80. The
            // product is formed in 64 bits so that a long list cannot overflow it.
            view->SetPosition(
                base + static_cast<int32_t>(static_cast<int64_t>(j) * (view->GetMax() - base) / n));
            auto item = items->GetCalcItem(j);
            if (CalcPerson(sdxm, item->GetSDZM(), item->GetNSRID(), previous.Get()) != 0) {
                ++failures;
                // Saved at once because calculating the next person may overwrite FLastError.
                // After the loop it is put back, so the caller sees the message of the last person
                // that failed, not of all of them.
                lastError = FLastError->GetErrorMsg();
            }
            framework::ProcessMessages();
        }
        // Commits even when some persons failed. Each person's own writes sit in an inner scope,
        // so a failed one contributes nothing while the rest are kept.
        if (!transaction.Commit()) return DBFailed("CalcTax", "COMMIT", transaction.Error());
        if (failures == 0) return 0;
        FLastError->SetError(1, lastError);
        return 1;
    });
}

int32_t TYKYJTaxCalcManager::CalcTax(IYKYJCalcItem* item, svclib::IProgressView* progress) {
    // Calculates the person of a single record. No transaction is opened at this level, since the
    // step called by CalcPerson opens the one it needs around its writes.
    return framework::RunGuarded(FLastError.Get(), Op("CalcTax"), [&]() -> int32_t {
        if (!item) {
            FLastError->SetError(1, "计算税款时未指定人员。");
            framework::DebugLogError(Op("CalcTax") + " AItem = nil。");
            return -1;
        }
        framework::TFinishedProgress view(progress, CalcCaption, 100, "进度");
        const int32_t third = view->GetMax() / 3;
        view->SetPosition(rtl::RandomBelow(third));
        view->SetCaption("正在加载工资薪金累计数据，请稍候...");
        rtl::Ref<IYKYJPreviousTaxItems> previous;
        // Only wage income needs the cumulative data, so only then is it loaded. For other items
        // previous stays null, which CalcPerson accepts.
        if (rtl::SameText(item->GetSDXM(), ItemDict()->GetGZXJCode())) {
            if (!LoadPrevious(previous)) return -1;
            view->SetPosition(view->GetPosition() + rtl::RandomBelow(third));
            view->SetCaption("正在计税税款，请稍候...");
        }
        const int32_t result =
            CalcPerson(item->GetSDXM(), item->GetSDZM(), item->GetNSRID(), previous.Get());
        view->SetPosition(view->GetMax());
        return result;
    });
}

int32_t TYKYJTaxCalcManager::CalcTax(svclib::IProgressView* progress) {
    // Runs the four steps of the month in one transaction: wage, labour and other non-wage rows,
    // QNJ rows, then NJLQ rows. Each step runs even if the one before it failed, and the commit
    // follows in either case, so the answer 1 means that some results are missing while the others
    // are stored.
    const auto started = std::chrono::steady_clock::now();
    const int32_t result = framework::RunGuarded(FLastError.Get(), Op("CalcTax"), [&]() -> int32_t {
        framework::TFinishedProgress view(progress, CalcCaption, 100, "进度");
        auto db = MainDB();
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) return DBFailed("CalcTax", "BEGIN", transaction.Error());
        rtl::Ref<payeecore::INsrItems> persons;
        int32_t count = 0;
        std::vector<TWagePerson> wage;
        DoUnCalcClerkList(persons, &count, &wage);
        // DoUnCalcClerkList leaves the list null when a query failed and has set FLastError
        // already. A month with nothing to do gives an empty list instead and continues.
        if (!persons) return -1;
        // Hands the persons found by the query above to AccumulateWage, which would otherwise have
        // to search for them again. It must happen before the steps start.
        FWagePersons = std::move(wage);
        view->SetMax(count);
        view->SetPosition(0);
        using TStep = int32_t (TYKYJTaxCalcManager::*)(svclib::IProgressView&, int32_t&, int32_t&);
        // The two null entries stand for AccumulateRows, whose signature differs because it takes
        // the kind of row. In the loop, index 1 means the labour kind and index 2 the QNJ kind, so
        // the positions in this table must not be shifted without changing that test.
        const TStep steps[] = {&TYKYJTaxCalcManager::AccumulateWage, nullptr, nullptr,
                               &TYKYJTaxCalcManager::AccumulateNJLQ};
        std::string collected;
        int32_t failures = 0;
        for (int32_t s = 0; s < 4; ++s) {
            int32_t handled = 0, failed = 0, answer = 0;
            if (steps[s]) {
                answer = (this->*steps[s])(*view.operator->(), handled, failed);
            } else {
                answer = AccumulateRows(s == 1 ? TRowKind::Labour : TRowKind::QNJ,
                                        *view.operator->(), handled, failed);
            }
            if (answer == 0) continue;
            // Each step clears FLastError when it begins, so its text has to be gathered here
            // before the next one runs.
            collected += FLastError->GetErrorMsg();
            // A step that could not run at all fails the run as well.
            failures += std::max(failed, 1);
        }
        int32_t answer = 0;
        if (failures > 0) {
            // Code 2 tells this case apart from code 1, where the message is the error text
            // itself. Here the collected text of all steps goes through SaveReportToTempFile, and
            // what that returns becomes the message.
            FLastError->SetError(2, framework::SaveReportToTempFile(collected));
            answer = 1;
        }
        if (!transaction.Commit()) return DBFailed("CalcTax", "COMMIT", transaction.Error());
        return answer;
    });
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - started)
                             .count();
    framework::DebugWriteLog(
        rtl::Format("%s 计税耗时：%d毫秒。", {Op("CalcTax"), static_cast<int64_t>(elapsed)}));
    return result;
}

// --- the month's wage rows

bool TYKYJTaxCalcManager::OpenWageRows(std::string_view nsrid, bool all,
                                       rtl::Ref<dbgate::IDBQuery>& query,
                                       std::vector<rtl::Ref<dbgate::IDBValue>>& fields) {
    // Put in key order by the reader, not by an ORDER BY: that takes the key leading with the
    // person, which cannot seek the month, and reads the company's rows of every month. Both
    // orders compare bytes, so one person's rows come in the same order whether read alone or
    // with all.
    std::string sql = std::string(
                          "SELECT NSRID, SDXM, SRE, MSSD, BQZXKCHJ, BQQTKCHJ, JMSE, YKJSE, "
                          "ZYKCDJZE, ZXFJKCHJLJ, QSRQ, ZZRQ, rowid, GXBZ FROM ") +
                      GZXJTableName + " WHERE KJYWRID = ? AND SDYF = ?";
    std::vector<dbgate::DBParam> params{CurrentAgent(), CurrentMonth()};
    if (!all) {
        sql += " AND NSRID = ?";
        params.emplace_back(std::string(nsrid));
    }
    // Gives the caller an open query and the value objects of its 14 columns. WageRowAt reads
    // these by position, so the SELECT list, the loop bound and the indexes there have to change
    // together. The query must stay alive as long as the fields are read.
    query = MainDB()->NewQuery();
    query->SetSQL(sql);
    Bind(*query, params);
    if (!query->Open()) {
        DBFailed("DoCalcSingleNsrForWage", sql, query->GetLastError());
        return false;
    }
    // The fields follow the cursor: looked up once, read on every row.
    auto record = query->GetRecord();
    fields.clear();
    for (int32_t i = 0; i < 14; ++i) fields.push_back(record->Field(i));
    return true;
}

namespace {

using TWageFields = std::vector<rtl::Ref<dbgate::IDBValue>>;

// The row the fields of an open wage read are at.
template <class TRow>
TRow WageRowAt(const TWageFields& fields) {
    // Follows the column order of OpenWageRows: 0 and 1 are the person and item, 2 to 9 the
    // amounts, 10 and 11 the dates, 12 the rowid and 13 the flag. The values are positional in the
    // row type too, so its members need the same order. The rowid is kept so that a batch can
    // later clear the flags of exactly the rows it read.
    const auto money = [&](size_t i) { return fields[i]->AsCurrency(); };
    const auto text = [&](size_t i) { return rtl::TCompactString(fields[i]->AsText()); };
    return TRow{text(0),  text(1),  money(2), money(3), money(4),
                money(5), money(6), money(7), money(8), money(9),
                text(10), text(11), fields[12]->AsInt64(), fields[13]->AsInteger() != 0};
}

// Wage rows in key order: person, income item, start and end date.
template <class TRow>
bool WageRowBefore(const TRow& a, const TRow& b) {
    // std::tie compares from left to right, so a later field matters only when those before it are
    // equal. The person must come first because TWageRowCursor and its caller walk the persons in
    // that order.
    return std::tie(a.NSRID, a.SDXM, a.QSRQ, a.ZZRQ) < std::tie(b.NSRID, b.SDXM, b.QSRQ, b.ZZRQ);
}

}  // namespace

bool TYKYJTaxCalcManager::ReadWageRows(std::string_view nsrid, bool all,
                                       std::vector<TWageRow>& rows) {
    rtl::Ref<dbgate::IDBQuery> query;
    TWageFields fields;
    if (!OpenWageRows(nsrid, all, query, fields)) return false;
    // Rows are appended, not replaced, and only the part from first onwards is sorted. What the
    // caller had in the vector before is left untouched.
    const size_t first = rows.size();
    rows.reserve(rows.size() + static_cast<size_t>(std::max(query->GetRecordCount(), 0)));
    for (; !query->Eof(); query->Next()) rows.push_back(WageRowAt<TWageRow>(fields));
    // Rows stored in person order, as an import writes them, come sorted already.
    const auto from = rows.begin() + static_cast<std::ptrdiff_t>(first);
    if (!std::is_sorted(from, rows.end(), WageRowBefore<TWageRow>)) {
        std::sort(from, rows.end(), WageRowBefore<TWageRow>);
    }
    return true;
}

// The month's wage rows of every person for a run that walks its persons in byte order. Rows
// stored in person order (as an import writes them) are taken from the read as each person
// comes, so they are held once; otherwise they are copied out and sorted first.
class TYKYJTaxCalcManager::TWageRowCursor {
public:
    // Walks the whole result once, comparing each id with the one before it. If none goes
    // backwards, First rewinds the query and the rows are served from it; for A, A, B, C this
    // holds. A sequence such as A, C, B stops at B, and the rows are read again into FAll and
    // sorted.
    bool Open(TYKYJTaxCalcManager& owner) {
        if (!owner.OpenWageRows({}, true, FQuery, FFields)) return false;
        std::string last;
        FStreaming = true;
        for (; !FQuery->Eof(); FQuery->Next()) {
            const std::string_view id = FFields[0]->AsText();
            if (id < last) {
                FStreaming = false;
                break;
            }
            last.assign(id);
        }
        if (FStreaming) {
            FQuery->First();
            return true;
        }
        // The query and its value objects are dropped before the second read, so the two results
        // are not held at the same time.
        FQuery = nullptr;
        FFields.clear();
        return owner.ReadWageRows({}, true, FAll);
    }

    // The rows of `nsrid`, which follows the person asked for before in byte order; valid
    // until the next call.
    std::span<const TWageRow> Of(std::string_view nsrid) {
        // FNext only moves forward. Rows of persons nobody asked for are skipped, then the range
        // of equal ids is returned without copying. For rows A, B, B, D a request for B gives
        // positions 1 and 2 and leaves FNext at 3; asking for A after that would give nothing.
        if (!FStreaming) {
            while (FNext < FAll.size() && FAll[FNext].NSRID < nsrid) ++FNext;
            size_t end = FNext;
            while (end < FAll.size() && FAll[end].NSRID == nsrid) ++end;
            const std::span<const TWageRow> own(FAll.data() + FNext, end - FNext);
            FNext = end;
            return own;
        }
        FOwn.clear();
        for (; !FQuery->Eof(); FQuery->Next()) {
            const std::string_view id = FFields[0]->AsText();
            // Breaking on the first larger id leaves the query standing on that row, so the next
            // call starts with it. Smaller ids belong to persons who were not asked for and are
            // passed over. The cursor does not go back, which is why the requests must ascend.
            if (id < nsrid) continue;
            if (id != nsrid) break;
            FOwn.push_back(WageRowAt<TWageRow>(FFields));
        }
        // The check in Open covers the order of persons only. The items and dates within one
        // person can still be out of order and are sorted here. FOwn is reused by each call, so
        // the span returned before it is no longer valid.
        if (!std::is_sorted(FOwn.begin(), FOwn.end(), WageRowBefore<TWageRow>)) {
            std::sort(FOwn.begin(), FOwn.end(), WageRowBefore<TWageRow>);
        }
        return FOwn;
    }

private:
    bool FStreaming = false;
    rtl::Ref<dbgate::IDBQuery> FQuery;
    TWageFields FFields;
    std::vector<TWageRow> FOwn;
    std::vector<TWageRow> FAll;
    size_t FNext = 0;
};

// --- the month run's steps

int32_t TYKYJTaxCalcManager::AccumulateWage(svclib::IProgressView& progress, int32_t& handled,
                                            int32_t& failed) {
    // Loads everything the wage calculation shares, then walks the persons and the wage rows side
    // by side, collecting results and writing them in batches. A load that fails returns -1 before
    // any person is handled. Failures of single persons are counted, their texts joined, and the
    // answer is 1.
    FLastError->Clear();
    handled = failed = 0;
    progress.SetCaption("正在查询工资薪金所得待计税人员，请稍候...");
    std::vector<TWagePerson> ids;
    // Takes the list left by the month run and resets it at once, so that a later call cannot work
    // from an old list. Without one the persons are queried, and their null references make
    // DoCalcWage look them up.
    if (FWagePersons) {
        ids = std::move(*FWagePersons);
        FWagePersons.reset();
    } else {
        std::vector<std::string> found;
        if (!QueryNsrNeedCalcTax(GZXJTableName, found)) return -1;
        for (auto& id : found) ids.push_back({std::move(id), nullptr});
    }
    std::vector<rtl::TCompactString> flagged;
    if (!QueryFlaggedPrevious(flagged)) return -1;
    // A month's first calculation finds no split rows to replace, and the run writes each
    // person once: its batches need not look for any.
    bool replaceSplits = true;
    if (!QuerySplitRowsOfMonth(replaceSplits)) return -1;
    progress.SetCaption("正在加载往月累计数据，请稍候...");
    std::vector<TPreviousFigures> figures;
    if (!LoadPreviousFigures(figures)) return -1;
    const TPreviousFiguresByPerson previous(std::move(figures));
    // The month's wage rows of everyone in one read instead of one read per person.
    TWageRowCursor wages;
    if (!wages.Open(*this)) return -1;
    // Both lists in byte order (as SQLite orders), walked side by side.
    // The person list comes sorted already.
    const auto byNSRID = [](const TWagePerson& a, const TWagePerson& b) {
        return a.NSRID < b.NSRID;
    };
    // TWageRowCursor can only move forward, so an unsorted list would make persons appear to have
    // no wage rows. The order here has to be the same byte order the cursor uses.
    if (!std::is_sorted(ids.begin(), ids.end(), byNSRID)) {
        std::sort(ids.begin(), ids.end(), byNSRID);
    }
    progress.SetCaption("正在计算工资薪金所得税款，请稍候...");
    handled = static_cast<int32_t>(ids.size());
    std::string text;
    std::vector<TWageResult> pending;
    pending.reserve(WageBatchSize);
    std::optional<TWageRunValues> run;
    for (const auto& [nsrid, person] : ids) {
        bool empty = false;
        const std::span<const TWageRow> own = wages.Of(nsrid);
        if (DoCalcWage(nsrid, previous.Of(nsrid), empty, own, &pending, &run, person.Get()) !=
            0) {
            // Without any wage figures there is nothing to calculate: the person's changed
            // previous-period figures of other items are settled, so the run does not list the
            // person again.
            if (!empty || ClearPreviousFlags(nsrid) != 0) {
                ++failed;
                text += FLastError->GetErrorMsg() + LineBreak;
            }
        }
        // Results are held back until WageBatchSize is reached and then written together. own is
        // not kept in them, which matters because its span is overwritten by the next person; the
        // results carry the row ids instead.
        if (pending.size() >= WageBatchSize) {
            WriteWageResults(pending, flagged, replaceSplits, failed, text);
            pending.clear();
        }
        progress.SetPosition(progress.GetPosition() + 1);
        framework::ProcessMessages();
    }
    // Writes the remainder after the loop. With a batch size of 100 and 250 persons calculated,
    // the loop would write twice and this call the last 50. It must come before failed is
    // examined, since writing can add failures of its own.
    WriteWageResults(pending, flagged, replaceSplits, failed, text);
    if (failed == 0) {
        FLastError->Clear();
        return 0;
    }
    FLastError->SetError(1, text);
    return 1;
}

// Serves both the labour and the QNJ step of the month run. It counts persons, not rows: a person
// with three rows of which two fail adds one to failed, and the text gathered by DoCalcRows names
// both causes. The empty code list means that no item is filtered out.
int32_t TYKYJTaxCalcManager::AccumulateRows(TRowKind kind, svclib::IProgressView& progress,
                                            int32_t& handled, int32_t& failed) {
    FLastError->Clear();
    handled = failed = 0;
    std::vector<std::string> ids;
    if (!QueryNsrNeedCalcTax(kind == TRowKind::QNJ ? QNJTableName : FGZXJTableName, ids)) {
        return -1;
    }
    handled = static_cast<int32_t>(ids.size());
    std::string text;
    for (const auto& nsrid : ids) {
        int32_t rows = 0, rowsFailed = 0;
        if (DoCalcRows(kind, nsrid, rows, rowsFailed, {}) != 0) {
            ++failed;
            text += FLastError->GetErrorMsg() + LineBreak;
        }
        progress.SetPosition(progress.GetPosition() + 1);
        framework::ProcessMessages();
    }
    if (failed == 0) {
        FLastError->Clear();
        return 0;
    }
    FLastError->SetError(1, text);
    return 1;
}

// The empty id asks DoCalcNJLQRows for everyone's rows in one read. handled then counts rows, and
// the progress bar moves by that amount in a single jump at the end.
int32_t TYKYJTaxCalcManager::AccumulateNJLQ(svclib::IProgressView& progress, int32_t& handled,
                                            int32_t& failed) {
    FLastError->Clear();
    const int32_t result = DoCalcNJLQRows("", handled, failed);
    progress.SetPosition(progress.GetPosition() + handled);
    // A result of 0 with failed rows becomes 1, so that the month run collects the text left in
    // FLastError.
    return result == 0 && failed > 0 ? 1 : result;
}

// --- the steps of one person

int32_t TYKYJTaxCalcManager::DoCalcSingleNsrForWage(std::string_view nsrid,
                                                    IYKYJPreviousTaxItems* previous) {
    // Calculates and saves one person at once: without a pending list, DoCalcWage reads the wage
    // rows itself and writes the result directly.
    return framework::RunGuarded(FLastError.Get(), Op("DoCalcSingleNsrForWage"), [&] {
        bool empty = false;
        return DoCalcWage(nsrid, FiguresOf(previous), empty);
    });
}

bool TYKYJTaxCalcManager::LastStoredZXFJKC(std::string_view nsrid, int32_t agent,
                                           const std::string& month, rtl::Currency& figure) {
    figure = {};
    // Without a six-character month no range can be formed, so the figure stays 0 and the call
    // counts as successful.
    if (month.size() != 6) return true;
    const std::string sql = std::string("SELECT SUM(ZXFJKCHJLJ) FROM ") + GZXJTableName +
                            " WHERE KJYWRID = ? AND NSRID = ? AND SDYF >= ? AND SDYF < ? "
                            "GROUP BY SDYF ORDER BY SDYF DESC LIMIT 1";
    auto query = MainDB()->NewQuery();
    query->SetSQL(sql);
    // The range runs from the first month of the same year up to, but not including, the current
    // one. For YYYY05 that is YYYY01 to YYYY04; for YYYY01 it is empty and the figure stays 0.
    // Grouping by month and taking the newest group gives the sum of the last month that has rows,
    // not the sum over all months, because the column is cumulative already.
    Bind(*query, {agent, std::string(nsrid), month.substr(0, 4) + "01", month});
    if (!query->Open()) {
        DBFailed("DoCalcSingleNsrForWage", sql, query->GetLastError());
        return false;
    }
    if (!query->Eof()) figure = query->GetRecord()->Field(0)->AsCurrency();
    return true;
}

int32_t TYKYJTaxCalcManager::DoCalcWage(std::string_view nsrid,
                                        std::span<const TPreviousFigures> previous, bool& empty,
                                        std::optional<std::span<const TWageRow>> rows,
                                        std::vector<TWageResult>* pending,
                                        std::optional<TWageRunValues>* run,
                                        payeecore::INsrItem* known) {
    constexpr const char* Step = "DoCalcSingleNsrForWage";
    // Adds up the person's wage rows of the month and the previous-period figures into one total
    // record and a set of split rows per income item. The total computes the tax, ApportionSplit
    // distributes it, and the result is either saved or appended to pending. On failure the answer
    // is -1, and empty tells the caller whether the only reason was that there are no wage
    // figures.
    empty = false;
    auto person = known ? rtl::Ref<payeecore::INsrItem>(known) : FindPerson(nsrid, Step);
    if (!person) return -1;
    std::vector<TWageRow> own;
    if (!rows) {
        if (!ReadWageRows(nsrid, false, own)) return -1;
        // rows now refers to the local vector, which lives until the function returns. In the
        // month run the caller supplies the span instead and own stays empty, a fact that is used
        // again when the result is queued.
        rows = own;
    }
    std::optional<TWageRunValues> single;
    // run may point to a place kept by the caller for the whole month run, which the first person
    // fills and the others reuse. For a single person a local one takes that role, so the code
    // below does not need to tell the cases apart.
    if (!run) run = &single;
    if (!*run) {
        auto dict = ItemDict();
        // Read into a variable first because dict is moved in the same initializer, where the
        // values are evaluated from left to right. Calling dict->GetGZXJCode() there would use an
        // empty reference.
        const std::string wageCode = dict->GetGZXJCode();
        run->emplace(TWageRunValues{std::move(dict), CurrentAgent(), CurrentMonth(), wageCode});
    }
    const TWageRunValues& shared = **run;
    codedict::ISDXMCodeDict* const dict = shared.Dict.Get();
    const int32_t agent = shared.Agent;
    const std::string& month = shared.Month;

    rtl::Ref<IYKYJCalcItem> total = NewWageRecord(shared);
    if (!total) return -1;
    total->SetNsrItem(person);
    auto splits = rtl::MakeRef<TYKYJSplitItems>();
    // Registers the new split in the list and returns the concrete object, so the caller can go on
    // filling its fields. Status 0 marks rows that come from a wage row of the month, status 1
    // items known from the previous period only.
    const auto newSplit = [&](std::string_view sdxm, int32_t status) {
        auto split = rtl::MakeRef<TYKYJSplitItem>();
        split->SetKJYWRID(agent);
        split->SetSDYF(month);
        split->SetNsrItem(person);
        split->FSDXM = std::string(sdxm);
        split->FStatus = status;
        splits->Add(rtl::Query<rtl::IInterface>(split.Get()));
        return split;
    };
    for (const auto& row : *rows) {
        auto split = newSplit(row.SDXM, 0);
        split->FQSRQ = row.QSRQ;
        split->FZZRQ = row.ZZRQ;
        split->FSRE = row.SRE;
        split->FMSSR = row.MSSD;
        split->FZXKC = row.BQZXKCHJ;
        split->FQTKC = row.BQQTKCHJ;
        split->FJMSE = row.JMSE;
        split->FYKJSE = row.YKJSE;
        split->FZYKCDJZE = row.ZYKCDJZE;
        // The row's special additional deductions are cumulative already.
        split->FZXFJKC = row.ZXFJKCHJLJ;
        // Every amount goes both into the split and into the total, so before the tax is
        // apportioned the splits add up to the total. A figure added to one side only would break
        // that balance.
        total->SetSRE(total->GetSRE() + split->FSRE);
        total->SetMSSR(total->GetMSSR() + split->FMSSR);
        total->SetZXKC(total->GetZXKC() + split->FZXKC);
        total->SetZXFJKC(total->GetZXFJKC() + split->FZXFJKC);
        total->SetQTKC(total->GetQTKC() + split->FQTKC);
        total->SetJMSE(total->GetJMSE() + split->FJMSE);
        total->SetYKJSE(total->GetYKJSE() + split->FYKJSE);
        total->SetZYKCDJZE(total->GetZYKCDJZE() + split->FZYKCDJZE);
    }
    // Has to run between the two loops. At this point GetJMSE holds the amount of the current
    // month alone; the loop below adds the previous periods to the same field.
    if (auto* wage = dynamic_cast<TYKYJCalcItemWage*>(total.Get()))
        wage->SetMonthJMSE(total->GetJMSE());
    // A wage row of the month carries the cumulative special additional deduction; without one
    // it is the figure the earlier months reached, not 0.
    const bool noRowOfMonth = rows->empty();
    rtl::Currency downloaded;
    for (const TPreviousFigures& row : previous) {
        // Rows of non-wage items do not take part in the cumulative wage calculation. A person who
        // has nothing but such rows ends up without splits, which is the empty case that
        // AccumulateWage settles by clearing the flags.
        if (dict->IsNonWageItem(row.SDXM) || !rtl::SameText(row.NSRID, nsrid)) continue;
        if (noRowOfMonth) {
            total->SetZXFJKC(total->GetZXFJKC() + row.ZXFJKC);
            downloaded += row.ZXFJKC;
        }
        total->SetSRE(total->GetSRE() + row.SRE);
        total->SetMSSR(total->GetMSSR() + row.MSSR);
        total->SetZXKC(total->GetZXKC() + row.ZXKC);
        total->SetQTKC(total->GetQTKC() + row.QTKC);
        total->SetJMSE(total->GetJMSE() + row.JMSE);
        total->SetYKJSE(total->GetYKJSE() + row.YKJSE);
        total->SetZYKCDJZE(total->GetZYKCDJZE() + row.ZYKCDJZE);
        // Earlier amounts join the split of the same item if the month has one. With 8000 of SRE
        // in the month's row and 20000 from before, that split and the total both reach 28000. An
        // item that occurs only in earlier months gets its own split.
        auto split = splits->GetItemBySDXM(row.SDXM);
        if (!split) split = newSplit(row.SDXM, 1);
        split->SetSRE(split->GetSRE() + row.SRE);
        split->SetMSSR(split->GetMSSR() + row.MSSR);
        split->SetZXKC(split->GetZXKC() + row.ZXKC);
        if (noRowOfMonth) split->SetZXFJKC(split->GetZXFJKC() + row.ZXFJKC);
        split->SetQTKC(split->GetQTKC() + row.QTKC);
        split->SetJMSE(split->GetJMSE() + row.JMSE);
        split->SetYKJSE(split->GetYKJSE() + row.YKJSE);
        split->SetZYKCDJZE(split->GetZYKCDJZE() + row.ZYKCDJZE);
    }
    // The cumulative figure never falls within a year: what the person's own rows of an earlier
    // month carried counts when the downloaded figure is smaller.
    if (noRowOfMonth && splits->GetCount() > 0) {
        rtl::Currency stored;
        if (!LastStoredZXFJKC(nsrid, agent, month, stored)) return -1;
        // Only the difference is added, because the downloaded part is in the total already. With
        // 3000 downloaded and 5000 stored, 2000 is added and the total reaches 5000; with 2000
        // stored, nothing changes. The same difference goes to one split, so that the splits still
        // add up to the total.
        if (stored > downloaded) {
            total->SetZXFJKC(total->GetZXFJKC() + (stored - downloaded));
            if (auto split = splits->GetItemBySDXM(MinSplitSDXM(*splits)))
                split->SetZXFJKC(split->GetZXFJKC() + (stored - downloaded));
        }
    }
    if (splits->GetCount() == 0) {
        empty = true;
        FLastError->SetError(
            1, rtl::Format("纳税人【%s】证照号码【%s】没有工资薪金所得数据，无法计算税款。",
                           {person->GetXM(), person->GetZZHM()}));
        framework::DebugLogError(Op("FilteMinSDXM") + " 查询最小所得项目代码时参数异常。");
        return -1;
    }
    // The tax is computed on the total alone. It must come before ApportionSplit, which takes the
    // calculated record to distribute its figures over the splits.
    if (total->CalcTax() != 0) {
        // The record's code as well: an exception inside it is 1000001, not a message.
        if (auto info = RecordErrorInfo(*total)) FLastError->Assign(info.Get());
        return -1;
    }
    ApportionSplit(*total, *splits, MinSplitSDXM(*splits));
    TWageResult result{std::string(nsrid), total, rtl::Query<IYKYJSplitItems>(splits.Get()), {}};
    if (pending) {
        // The ids of flagged rows are gathered only when the rows came from the caller. They let
        // the batch writer address those rows directly instead of searching by person.
        if (own.empty()) {
            for (const auto& row : *rows) {
                if (row.Flagged) result.FlaggedRows.push_back(row.RowId);
            }
        }
        pending->push_back(std::move(result));
        return 0;
    }
    return WriteWageResult(result);
}

// Saves the total, the split rows and the cleared flags as a unit. If one of the three fails, the
// function returns without Commit, the flags remain set and the person is picked up again by the
// next run.
int32_t TYKYJTaxCalcManager::WriteWageResult(const TWageResult& result) {
    constexpr const char* Step = "DoCalcSingleNsrForWage";
    // A savepoint inside a run.
    auto db = MainDB();
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) return DBFailed(Step, "BEGIN", transaction.Error());
    if (SaveCalcTax(*result.Total) != 0 || WriteSplitRows(*result.Splits) != 0 ||
        DoRelativeAction(result.NSRID, GZXJTableName, -1) != 0) {
        return -1;
    }
    if (!transaction.Commit()) return DBFailed(Step, "COMMIT", transaction.Error());
    return 0;
}

int32_t TYKYJTaxCalcManager::DoCalcSingleNsrForNonWage(std::string_view nsrid, int32_t& handled,
                                                       int32_t& failed,
                                                       const std::vector<std::string>& codes) {
    return framework::RunGuarded(FLastError.Get(), Op("DoCalcSingleNsrForNonWage"), [&] {
        return DoCalcRows(TRowKind::Labour, nsrid, handled, failed, codes);
    });
}

int32_t TYKYJTaxCalcManager::DoCalcSingleNsrForQNJ(std::string_view nsrid, int32_t& handled,
                                                   int32_t& failed,
                                                   const std::vector<std::string>& codes) {
    return framework::RunGuarded(FLastError.Get(), Op("DoCalcSingleNsrForQNJ"), [&] {
        return DoCalcRows(TRowKind::QNJ, nsrid, handled, failed, codes);
    });
}

// Calculates the flagged rows of one person, each as a record of its own with no accumulation
// between them. It returns -1 if nothing could be started, 1 if some rows failed, with their texts
// in FLastError, and 0 otherwise, including when no row was found.
int32_t TYKYJTaxCalcManager::DoCalcRows(TRowKind kind, std::string_view nsrid, int32_t& handled,
                                        int32_t& failed, const std::vector<std::string>& codes) {
    const char* step =
        kind == TRowKind::QNJ ? "DoCalcSingleNsrForQNJ" : "DoCalcSingleNsrForNonWage";
    const char* table = kind == TRowKind::QNJ ? QNJTableName : FGZXJTableName;
    handled = failed = 0;
    auto person = FindPerson(nsrid, step);
    if (!person) return -1;
    std::string sql =
        kind == TRowKind::QNJ
            ? "SELECT rowid AS ROW_ID, SDXM, SRE, DYGZ, DYGZJCFY, YGZXJSDYJCFYECE, MSSD, "
              "BQQTKCHJ, JMSE, YKJSE, ZYKCDJZE FROM "
            : "SELECT rowid AS ROW_ID, SDXM, SRE, MSSD, BQQTKCHJ, JMSE, YKJSE, ZYKCDJZE, FY "
              "FROM ";
    sql += std::string(table) + " WHERE KJYWRID = ? AND SDYF = ? AND NSRID = ? AND GXBZ = ?";
    std::vector<dbgate::DBParam> params{CurrentAgent(), CurrentMonth(), std::string(nsrid), 1};
    // An empty list leaves the filter out and takes all items of the table. It also avoids
    // building an IN clause without any placeholder.
    if (!codes.empty()) {
        sql += " AND SDXM IN (" + FieldPlaceholders(codes.size()) + ")";
        for (const auto& code : codes) params.emplace_back(code);
    }
    auto query = MainDB()->NewQuery();
    query->SetSQL(sql);
    Bind(*query, params);
    if (!query->Open()) return DBFailed(step, sql, query->GetLastError());
    struct TRow {
        rtl::Ref<IYKYJCalcItem> Item;
        int64_t RowId;
    };
    std::vector<TRow> rows;
    auto record = query->GetRecord();
    const auto money = [&](const char* name) { return record->FieldByName(name)->AsCurrency(); };
    for (; !query->Eof(); query->Next()) {
        const std::string sdxm = record->FieldByName("SDXM")->AsString();
        rtl::Ref<IYKYJCalcItem> item;
        NewCalcItem(sdxm, item);
        if (!item) {
            FLastError->SetError(1, rtl::Format("不支持的所得项目类型[%s]！", {sdxm}));
            return -1;
        }
        item->SetNsrItem(person);
        item->SetSRE(money("SRE"));
        item->SetMSSR(money("MSSD"));
        item->SetJMSE(money("JMSE"));
        item->SetYKJSE(money("YKJSE"));
        item->SetZYKCDJZE(money("ZYKCDJZE"));
        if (kind == TRowKind::QNJ) {
            item->SetDYGZ(money("DYGZ"));
            item->SetDYGZJCFY(money("DYGZJCFY"));
            item->SetYGZXJSDYJCFYECE(money("YGZXJSDYJCFYECE"));
            // The deduction column goes into KCXMHJ for QNJ rows but into QTKC for the others. The
            // non-wage branch also stores the row's own code in SDZM, which SaveCalcTax uses as
            // the key of the result.
            item->SetKCXMHJ(money("BQQTKCHJ"));
        } else {
            item->SetSDZM(sdxm);
            item->SetQTKC(money("BQQTKCHJ"));
            item->SetFY(money("FY"));
        }
        rows.push_back({item, record->FieldByName("ROW_ID")->AsInt64()});
    }
    // The rows are held in memory by now. The read is closed before the transaction starts and the
    // same table is updated to clear its flags.
    query->Close();
    handled = static_cast<int32_t>(rows.size());
    auto db = MainDB();
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) return DBFailed(step, "BEGIN", transaction.Error());
    std::string text;
    for (const auto& row : rows) {
        if (!CalcAndSaveRow(*row.Item, nsrid, table, row.RowId, text)) ++failed;
    }
    // Commits as soon as one row succeeded: with 3 rows and 2 failures the good one is kept. If
    // all failed, or there were none, there is nothing to keep and the scope ends without Commit.
    if (handled > failed && !transaction.Commit()) {
        return DBFailed(step, "COMMIT", transaction.Error());
    }
    if (failed == 0) return 0;
    FLastError->SetError(1, text);
    return 1;
}

// An empty nsrid reads the rows of every person, any other value only that person's. Failing rows
// are counted in failed and their texts are placed in FLastError, but the answer remains 0, so a
// caller must look at both. -1 is reserved for a query or record that could not be created.
int32_t TYKYJTaxCalcManager::DoCalcNJLQRows(std::string_view nsrid, int32_t& handled,
                                            int32_t& failed) {
    constexpr const char* Step = "DoCalcSingleNsrForNJLQ";
    handled = failed = 0;
    auto funcs = framework::GetBaseFuncs();
    std::string sql =
        std::string(
            "SELECT rowid AS ROW_ID, NSRID, SRE, YWSJFE, QBJFE, FTYFS, SFYCXLQ, MSSD, "
            "BQQTKCHJ, ZYKCDJZE, JMSE, YKJSE FROM ") +
        NJLQTableName + " WHERE KJYWRID = ? AND SDYF = ? AND GXBZ = ?";
    std::vector<dbgate::DBParam> params{CurrentAgent(), CurrentMonth(), 1};
    if (!nsrid.empty()) {
        sql += " AND NSRID = ?";
        params.emplace_back(std::string(nsrid));
    }
    auto query = MainDB()->NewQuery();
    query->SetSQL(sql);
    Bind(*query, params);
    if (!query->Open()) return DBFailed(Step, sql, query->GetLastError());
    struct TRow {
        std::string NSRID;
        rtl::Ref<IYKYJCalcItem> Item;
        int64_t RowId;
    };
    std::vector<TRow> rows;
    std::string text;
    auto record = query->GetRecord();
    const auto money = [&](const char* name) { return record->FieldByName(name)->AsCurrency(); };
    const std::string code = ItemDict()->GetQYNJCode();
    for (; !query->Eof(); query->Next()) {
        ++handled;
        const std::string id = record->FieldByName("NSRID")->AsString();
        auto person = FindPerson(id, Step);
        if (!person) {
            // An unknown person costs only this row. It counts as handled and as failed, and the
            // remaining rows are still calculated.
            ++failed;
            text += rtl::Format("NSRID：%s无对应人员。", {id}) + LineBreak;
            continue;
        }
        rtl::Ref<IYKYJCalcItem> item;
        NewCalcItem(code, item);
        if (!item) return -1;
        item->SetNsrItem(person);
        const rtl::Currency sre = money("SRE"), paid = money("YWSJFE"), all = money("QBJFE");
        item->SetSRE(sre);
        // Negative values are raised to 0 before the conversion to unsigned, where -1 would turn
        // into 4294967295.
        item->SetFTYFS(
            static_cast<uint32_t>(std::max(0, record->FieldByName("FTYFS")->AsInteger())));
        item->SetMSSR(money("MSSD"));
        item->SetQTKC(money("BQQTKCHJ"));
        item->SetZYKCDJZE(money("ZYKCDJZE"));
        item->SetJMSE(money("JMSE"));
        item->SetYKJSE(money("YKJSE"));
        const rtl::Currency deductions = item->GetMSSR() + item->GetQTKC() + item->GetZYKCDJZE();
        rtl::Currency taxable;
        if (record->FieldByName("SFYCXLQ")->AsInteger() == 1) {
            // When SFYCXLQ is 1, the amount paid and the deductions are simply subtracted. With an
            // income of 10000, 2000 paid and deductions of 3000, 5000 is taxable. A negative
            // difference becomes 0.
            taxable = std::max(rtl::Currency(), sre - paid - deductions);
        } else if (all > rtl::Currency()) {
            // Otherwise the income is reduced by the share that the paid amount has in the whole.
            // With an income of 20000, 10000 paid out of 40000 and deductions of 3000, the result
            // is 20000 × 0.75 - 3000 = 12000. The condition before it prevents a division by zero:
            // if the whole is 0 or less, the taxable amount stays 0. Rounding to two decimals
            // follows the cut-off at 0.
            const double value =
                sre.ToDouble() * (1 - paid.ToDouble() / all.ToDouble()) - deductions.ToDouble();
            taxable = rtl::Currency::FromDouble(funcs->RoundFloat(2, std::max(0.0, value)));
        }
        item->SetYNSSDE(taxable);
        rows.push_back({id, item, record->FieldByName("ROW_ID")->AsInt64()});
    }
    // Saving starts only after all rows are read and the query is closed. Each row then gets its
    // own transaction in CalcAndSaveRow, so one failure does not undo the rows saved before it.
    query->Close();
    for (const auto& row : rows) {
        if (!CalcAndSaveRow(*row.Item, row.NSRID, NJLQTableName, row.RowId, text)) ++failed;
    }
    if (failed == 0) {
        FLastError->Clear();
        return 0;
    }
    FLastError->SetError(1, text);
    return 0;
}

// Appends to text and returns false on failure, so a caller can pass the same string for many
// rows. A calculation error is taken from the record, a database error from FLastError, because
// those are the places where each is reported.
bool TYKYJTaxCalcManager::CalcAndSaveRow(IYKYJCalcItem& item, std::string_view nsrid,
                                         const char* table, int64_t rowid, std::string& text) {
    if (item.CalcTax() != 0) {
        text += RecordError(item) + LineBreak;
        return false;
    }
    // The result and the row's flag together or not at all.
    auto db = MainDB();
    dbgate::TTransactionScope scope(*db);
    if (!scope.Started()) {
        // Commit is reached only if both the result and the flag were written. In the other cases
        // control falls through to the text below, and the scope ends uncommitted, which leaves
        // the row flagged for another attempt.
        DBFailed("SaveCalcTax", "BEGIN", scope.Error());
    } else if (SaveCalcTax(item) == 0 && DoRelativeAction(nsrid, table, rowid) == 0) {
        if (scope.Commit()) return true;
        DBFailed("SaveCalcTax", "COMMIT", scope.Error());
    }
    text += FLastError->GetErrorMsg() + LineBreak;
    return false;
}

// --- saving

int32_t TYKYJTaxCalcManager::SaveCalcTax(IYKYJCalcItem& item) {
    // INSERT OR REPLACE lets a recalculation overwrite the earlier result with the same key
    // instead of adding a second row. Agent, month and person come from the record itself, not
    // from the current globals, and the caller provides the transaction.
    auto dict = ItemDict();
    const std::string sdxm = item.GetSDXM();
    std::string sql;
    std::vector<dbgate::DBParam> params{item.GetKJYWRID(), item.GetSDYF(), item.GetNSRID()};
    if (rtl::SameText(sdxm, dict->GetGZXJCode())) {
        sql = std::string("INSERT OR REPLACE INTO ") + WageResultTable + " (" +
              WageResultColumns + ") VALUES (" + FieldPlaceholders(19) + ")";
        // The three key values are bound first and BindWageResultValues supplies the rest.
        // Together they must fill the 19 placeholders in the order of WageResultColumns.
        return ExecSQL("SaveCalcTax", sql, [&](dbgate::IDBBinding& binding) {
            binding.BindInt(item.GetKJYWRID());
            binding.BindText(item.GetSDYF());
            binding.BindText(item.GetNSRID());
            BindWageResultValues(item, binding);
        });
    } else {
        const bool qnj = rtl::SameText(sdxm, dict->GetQNYCXJJCode());
        const bool njlq = rtl::SameText(sdxm, dict->GetQYNJCode());
        const char* table = qnj ? QNJResultTable : njlq ? NJLQResultTable : NonWageResultTable;
        const std::string sdzm = item.GetSDZM();
        // A non-wage result is keyed by its sub-code when it has one, otherwise by the item code.
        // DoLoadData and DoDeleteInvalidItem depend on this choice to find the row again.
        params.emplace_back(!qnj && !njlq && !sdzm.empty() ? sdzm : sdxm);
        sql = std::string("INSERT OR REPLACE INTO ") + table +
              " (KJYWRID, SDYF, NSRID, SDXM, KCXMHJ, JCFY, YNSSDE, SL, SSKCS, YNSE, YINGKJSE, "
              "YBTSE, ZYKCDJZE" +
              (qnj ? ", DYGZ, DYGZJCFY, YGZXJSDYJCFYECE) VALUES (" + FieldPlaceholders(16)
                   : ") VALUES (" + FieldPlaceholders(13)) +
              ")";
        // Nine amounts after the four key values fill the 13 placeholders, and the three extra
        // ones of QNJ make 16. Their order must match the column list in the statement above.
        for (const rtl::Currency value :
             {item.GetKCXMHJ(), item.GetJCFY(), item.GetYNSSDE(), item.GetSL(), item.GetSSKCS(),
              item.GetYNSE(), item.GetYINGKJSE(), item.GetYBTSE(), item.GetZYKCDJZE()}) {
            params.push_back(Stored(value));
        }
        if (qnj) {
            for (const rtl::Currency value :
                 {item.GetDYGZ(), item.GetDYGZJCFY(), item.GetYGZXJSDYJCFYECE()}) {
                params.push_back(Stored(value));
            }
        }
    }
    return ExecSQL("SaveCalcTax", sql, params);
}

int32_t TYKYJTaxCalcManager::SaveSplitTax(IYKYJSplitItems* items) {
    // Wraps WriteSplitRows in a transaction for callers outside the calculation. An empty list is
    // refused with -1, since its first row is needed to know whose splits are to be replaced.
    return framework::RunGuarded(FLastError.Get(), Op("SaveSplitTax"), [&]() -> int32_t {
        if (!items || items->GetCount() == 0) return -1;
        auto db = MainDB();
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) return DBFailed("SaveSplitTax", "BEGIN", transaction.Error());
        if (WriteSplitRows(*items) != 0) return -1;
        if (!transaction.Commit()) return DBFailed("SaveSplitTax", "COMMIT", transaction.Error());
        return 0;
    });
}

// Replaces the person's split rows for the month: the old ones are deleted, then the list is
// inserted. The first row supplies agent, month and person for the delete, so all rows in the list
// have to belong to the same person and month. There is no transaction here, and the caller must
// hold one, or a failed insert would leave the old rows deleted.
int32_t TYKYJTaxCalcManager::WriteSplitRows(IYKYJSplitItems& items) {
    auto first = items.GetSplitItem(0);
    if (!first) return -1;
    if (ExecSQL("SaveSplitTax",
                std::string("DELETE FROM ") + SplitTable +
                    " WHERE KJYWRID = ? AND SDYF = ? AND NSRID = ?",
                {first->GetKJYWRID(), first->GetSDYF(), first->GetNSRID()}) != 0) {
        return -1;
    }
    const std::string insert = std::string("INSERT INTO ") + SplitTable + " (" + SplitRowColumns +
                               ") VALUES (" + FieldPlaceholders(22) + ")";
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        auto row = items.GetSplitItem(i);
        if (!row) continue;
        // The key columns are bound before the values, and the two calls together must fill the 22
        // placeholders in the order of SplitRowColumns.
        if (ExecSQL("SaveSplitTax", insert, [&](dbgate::IDBBinding& binding) {
                BindSplitRowKey(*row, binding);
                BindSplitRowValues(*row, binding);
            }) != 0) {
            return -1;
        }
    }
    return 0;
}

// Clears the GXBZ flag once a result is stored. A rowid of 0 or more addresses a single income
// row, as used for non-wage income. A negative one clears all rows of the person in the table and
// the previous-period rows too, because a wage result is calculated from both.
int32_t TYKYJTaxCalcManager::DoRelativeAction(std::string_view nsrid, const char* table,
                                              int64_t rowid) {
    const int32_t agent = CurrentAgent();
    const std::string month = CurrentMonth();
    if (rowid >= 0) {
        // Agent, month and person are tested in addition to the rowid, so an id that belongs to
        // someone else's row changes nothing.
        return ExecSQL("DoRelativeAction",
                       std::string("UPDATE ") + table +
                           " SET GXBZ = ? WHERE rowid = ? AND KJYWRID = ? AND SDYF = ? AND "
                           "NSRID = ?",
                       {0, static_cast<long long>(rowid), agent, month, std::string(nsrid)});
    }
    if (ExecSQL("DoRelativeAction",
                std::string("UPDATE ") + table +
                    " SET GXBZ = ? WHERE KJYWRID = ? AND SDYF = ? AND NSRID = ?",
                {0, agent, month, std::string(nsrid)}) != 0) {
        return -1;
    }
    return ClearPreviousFlags(nsrid);
}

// Also called on its own by AccumulateWage for persons without wage figures. Without that the flag
// would stay set and list them again in every run.
int32_t TYKYJTaxCalcManager::ClearPreviousFlags(std::string_view nsrid) {
    return ExecSQL("DoRelativeAction",
                   std::string("UPDATE ") + PreviousTaxTable +
                       " SET GXBZ = ? WHERE KJYWRID = ? AND SDYF = ? AND NSRID = ?",
                   {0, CurrentAgent(), CurrentMonth(), std::string(nsrid)});
}

// --- the operations of the summaries and the export

bool TYKYJTaxCalcManager::ExportItems(rtl::IInterface* order, std::string_view fileName,
                                      svclib::IProgressView* progress, std::string_view) {
    return framework::RunGuardedBool(FLastError.Get(), Op("ExportItems"), [&] {
        // The caller passes a general object, which is asked here for its record list interface.
        // The result is given to ExportCalcResults together with FLastError, so the export reports
        // its errors in the same place as the other methods.
        rtl::Ref<IYKYJCalcItems> rows = rtl::Query<IYKYJCalcItems>(order);
        return ExportCalcResults(fileName, progress, *FLastError, rows.Get());
    });
}

int32_t TYKYJTaxCalcManager::DeleteInvalidItems(IYKYJCalcItems* items) {
    // Deletes record by record, each in its own transaction, so those that can be deleted are gone
    // even if others are refused. The answer is 0 when nothing was kept, 1 when FLastError lists
    // the refusals, and -1 for an empty or missing list.
    return framework::RunGuarded(FLastError.Get(), Op("DeleteInvalidItems"), [&]() -> int32_t {
        if (!items || items->GetCount() == 0) {
            FLastError->SetError(1, "未指定待删除数据。");
            framework::DebugLogError(Op("DeleteInvalidItems") + " 参数AItems = nil【" +
                                     (items ? "False" : "True") + "】");
            return -1;
        }
        std::string kept;
        for (int32_t i = 0; i < items->GetCount(); ++i) {
            auto item = items->GetCalcItem(i);
            std::string message;
            if (item && DoDeleteInvalidItem(*item, message)) continue;
            if (!kept.empty()) kept += LineBreak;
            kept += message;
        }
        if (kept.empty()) return 0;
        // The records kept, one line each, for the view to show.
        FLastError->SetError(1, kept);
        return 1;
    });
}

bool TYKYJTaxCalcManager::DoDeleteInvalidItem(IYKYJCalcItem& item, std::string& message) {
    message.clear();
    auto person = item.GetNsrItem();
    // Refuses when the person exists and is in state 0, the same test by which DoLoadData sorts
    // records into the valid list. It is made again here because the caller could pass any list.
    // The message names the person so that the line makes sense among others.
    if (person && person->GetNSRZT() == 0) {
        auto types = framework::GetCodeDictService()->GetZZLXCodeDict();
        message =
            rtl::Format("姓名【%s】证照类型【%s】证照号码【%s】税款数据有效，不可删除。",
                        {person->GetXM(), types ? types->GetNameByCode(person->GetZZLX()) : "",
                         person->GetZZHM()});
        return false;
    }
    auto dict = ItemDict();
    const std::string sdxm = item.GetSDXM();
    const std::vector<dbgate::DBParam> key{CurrentAgent(), item.GetSDYF(), item.GetNSRID()};
    const std::string where = " WHERE KJYWRID = ? AND SDYF = ? AND NSRID = ?";
    // The statements are collected first and run together in one transaction below. A wage record
    // needs two, for its splits and its total, while the other kinds need one.
    std::vector<std::pair<std::string, std::vector<dbgate::DBParam>>> statements;
    if (rtl::SameText(sdxm, dict->GetGZXJCode())) {
        statements.push_back({std::string("DELETE FROM ") + SplitTable + where, key});
        statements.push_back({std::string("DELETE FROM ") + WageResultTable + where, key});
    } else {
        // The results of the record's own item, by the code they were stored with.
        const bool qnj = rtl::SameText(sdxm, dict->GetQNYCXJJCode());
        const bool njlq = rtl::SameText(sdxm, dict->GetQYNJCode());
        const char* table = qnj ? QNJResultTable : njlq ? NJLQResultTable : NonWageResultTable;
        const std::string sdzm = item.GetSDZM();
        auto params = key;
        params.emplace_back(!qnj && !njlq && !sdzm.empty() ? sdzm : sdxm);
        statements.push_back(
            {std::string("DELETE FROM ") + table + where + " AND SDXM = ?", params});
    }
    auto db = MainDB();
    dbgate::TTransactionScope transaction(*db);
    bool done = transaction.Started();
    for (const auto& [sql, params] : statements) {
        // After the first failure done stays false and the remaining statements are skipped. The
        // commit is then not attempted either, so the splits cannot vanish while the total stays.
        if (done && ExecSQL("DoDeleteInvalidItem", sql, params) != 0) done = false;
    }
    if (done && transaction.Commit()) return true;
    message = DBFailedText;
    FLastError->SetError(1, message);
    return false;
}

bool TYKYJTaxCalcManager::Summarize(svclib::IProgressView*) {
    return framework::RunGuardedBool(FLastError.Get(), Op("Summarize"), [&] {
        // DoInit is passed as a callback, so SummarizeMonth can remove outdated results when it
        // needs to. It is used in place of Init, which would add a second guard and a progress
        // view of its own.
        return SummarizeMonth(*FLastError, [&] { return DoInit(); });
    });
}

// --- the accessor and the registration

rtl::Ref<IYKYJTaxCalcManager> GetYKYJTaxCalcManager() {
    return framework::AccessService<IYKYJTaxCalcManager, framework::TAccessorKind::Plain>(
        "创建预扣预缴税款计算管理接口失败！");
}

namespace {

ULV_SERVICE_CLASS(TYKYJTaxCalcManager);

void RegisterTaxCalcManager() {
    framework::RegisterServiceClass(IYKYJTaxCalcManager::IID, &TYKYJTaxCalcManager_Class);
}

void UnRegisterTaxCalcManager() { framework::UnRegisterServiceClass(IYKYJTaxCalcManager::IID); }

// A namespace-scope object, so its constructor receives the two functions during static
// initialization and no explicit call is needed here. GetYKYJTaxCalcManager asks for the service
// by its interface, and the registration under the same IID is what connects the two.
const framework::TUnitRegistration TaxCalcRegistration(RegisterTaxCalcManager, UnRegisterTaxCalcManager);

}  // namespace

}  // namespace withholdcore
