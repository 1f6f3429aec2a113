// Saving and deleting income rows: the save of a row list, the deletion of a month (optionally of
// a range of data sources), the rebuild of the declaration summary and the check of one row.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "dbgate/TransactionScope.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"

namespace withholdcore {

using svclib::IProgressView;

namespace {

constexpr const char* CRLF = "\r\n";
constexpr int32_t CodeMessage = 1;
constexpr int32_t CodeReportFile = 2;
constexpr int32_t CodeQueryFailed = 2002007;
constexpr int32_t CodeBadSaveType = 2002009;
constexpr int32_t CodeNothingToSave = 2002011;
constexpr int32_t ResultNothingToSave = 6;
constexpr const char* NothingToSaveText = "没有可处理的数据！";
constexpr const char* NoRowToUpdateText = "没有找到所得期间相同的已保存数据，未修改。";
constexpr const char* BadSaveTypeText = "设置保存数据集出错，不支持的保存类型参数[%s]！";
constexpr const char* ProgressTitle = "进度";

std::string ParamOf(std::string_view params, std::string_view name) {
    return framework::GetBaseFuncs()->GetParamValue(params, name);
}

// The action word of a row kind in the report; empty for any other kind.
std::string ActionWord(std::string_view saveType) {
    if (saveType == "INSERT") return "新增";
    if (saveType == "UPDATE") return "更新";
    if (saveType == "DELETE") return "删除";
    return {};
}

// The key of a row in the save filter: company, person, month and item, without regard to case.
std::string FilterKey(int32_t kjywrid, std::string_view nsrid, std::string_view sdyf,
                      std::string_view sdxm) {
    std::string key = rtl::IntToStr(kjywrid);
    key.reserve(key.size() + nsrid.size() + sdyf.size() + sdxm.size() + 3);
    for (std::string_view part : {nsrid, sdyf, sdxm}) {
        key += '_';
        key += part;
    }
    return rtl::UpperCase(key);
}

// Runs a statement on a command with its values bound.
bool Execute(dbgate::IDBCommand& command, const TYKYJSQL& statement) {
    return command.ExecuteWith(statement.SQL, statement.Params);
}

// The start of a row's line in the save report.
std::string RowLine(IUlv_YKYJ_TaxItem& row) { return rtl::Format("纳税人[%s]：", {row.GetXM()}); }

bool Open(dbgate::IDBQuery& query, const TYKYJSQL& statement) {
    statement.BindTo(query);
    return query.OpenSQL(statement.SQL);
}

// Plain one-row inserts of one text ("INSERT ... VALUES (?, ?)", every value bound), gathered to
// run as one statement of many rows: a statement per row cost more than the row.
class TInsertRun {
public:
    // Rows of one statement: under the 999 bound values that every SQLite build allows.
    static constexpr size_t MaxValues = 999;

    // Adds the row when its statement is such an insert of the run's text (any, when the run is
    // empty); false leaves the row and the statement as they are.
    bool Take(const rtl::Ref<IUlv_YKYJ_TaxItem>& row, TYKYJSQL& statement) {
        if (Rows.empty()) {
            const std::string_view group = ValuesGroup(statement);
            if (group.empty() || 2 * statement.Params.size() > MaxValues) return false;
            SQL = statement.SQL;
            FGroup = group;
            Width = statement.Params.size();
        } else if (statement.SQL != SQL || statement.Params.size() != Width) {
            return false;
        }
        Rows.push_back(row);
        Values.push_back(std::move(statement.Params));
        return true;
    }
    bool Full() const { return (Rows.size() + 1) * Width > MaxValues; }
    // The statement of all rows: the one-row text with a values group for every further row.
    const std::string& Text() {
        FText.assign(SQL);
        for (size_t r = 1; r < Rows.size(); ++r) {
            FText += ',';
            FText += FGroup;
        }
        return FText;
    }
    void Clear() {
        Rows.clear();
        Values.clear();
    }

    std::string SQL;
    size_t Width = 0;
    std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>> Rows;
    // The values of each row, in the order of Rows.
    std::vector<std::vector<dbgate::DBParam>> Values;

private:
    // The "(?, ?)" that ends a one-row insert of bound values only, else empty.
    static std::string_view ValuesGroup(const TYKYJSQL& statement) {
        const std::string_view sql = statement.SQL;
        if (statement.Params.empty() || !sql.starts_with("INSERT INTO ") || !sql.ends_with(')'))
            return {};
        const size_t values = sql.rfind("VALUES");
        if (values == std::string_view::npos) return {};
        size_t open = values + 6;
        while (open < sql.size() && sql[open] == ' ') ++open;
        if (open >= sql.size() || sql[open] != '(') return {};
        const std::string_view group = sql.substr(open);
        size_t marks = 0;
        for (size_t k = 1; k + 1 < group.size(); ++k) {
            const char c = group[k];
            if (c == '?') {
                ++marks;
            } else if (c != ',' && c != ' ') {
                return {};
            }
        }
        return marks == statement.Params.size() ? group : std::string_view();
    }

    std::string FGroup;
    std::string FText;
};

}  // namespace

// --- saving

int32_t TUlv_YKYJ_TaxItemManager::SaveObjects(IUlv_YKYJ_TaxItems* items, std::string_view params,
                                              IProgressView* progress) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.SaveObjects", [&] {
        if (EnsureInited() != 0) return -1;
        auto view = framework::ProgressViewOrDefault(rtl::Ref<IProgressView>(progress));
        auto db = MainDB();
        if (!db) throw rtl::Exception("没有数据库连接。");
        // The save's own transaction, or a savepoint in the caller's: a failed save leaves
        // nothing of itself behind, and a caller's transaction stays the caller's to end.
        const bool ownTransaction = !db->InTransaction();
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) {
            SetLastError(CodeMessage, "开始数据库事务失败：" + transaction.Error());
            return -1;
        }
        std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>> written;
        FStoredSummary.reset();
        const int32_t result = DoSaveObjects(items, params, view.Get(), written);
        if (result != 0) return result;
        if (!transaction.Commit()) {
            SetLastError(CodeMessage, "提交数据库事务失败：" + transaction.Error());
            return -1;
        }
        KeepSummaryBase(ownTransaction);
        // Marked saved only once the database keeps them: a view saves again the rows that
        // still say they were edited.
        auto funcs = framework::GetBaseFuncs();
        for (const auto& row : written) {
            // The marks set in one copy of the tag text, not each in a copy of its own.
            std::string tag = row->GetTag();
            funcs->SetParamValue(tag, "STATE", "0");
            funcs->SetParamValue(tag, "SAVERESULT", "1");
            funcs->SetParamValue(tag, "EDITSTATE", "0");
            row->SetTag(tag);
        }
        return 0;
    });
}

int32_t TUlv_YKYJ_TaxItemManager::DoSaveObjects(IUlv_YKYJ_TaxItems* items, std::string_view params,
                                                IProgressView* progress,
                                                std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>>& written) {
    const std::string saveType = ParamOf(params, "SAVETYPE");
    const bool byList = saveType == "INSERT" || saveType == "UPDATE" || saveType == "DELETE";
    if (!byList && saveType != "DELFFYF" && saveType != "DELETEBySJLY") {
        SetLastErrorFmt(CodeBadSaveType, BadSaveTypeText, {saveType});
        return -1;
    }
    std::optional<TSummaryDelta> delta;
    if (byList) {
        if (!items || items->GetCount() == 0) {
            SetLastError(CodeNothingToSave, NothingToSaveText);
            return ResultNothingToSave;
        }
        delta = StartSummaryDelta(items);
        if (DoBeforeSaveObjects(saveType, items, params, progress) != 0) return -1;
        if (DoSaveObjectsByList(items, params, progress, written) != 0) return -1;
        if (DoAfterSaveObjects(items, params, progress) != 0) return -1;
    } else {
        std::string month = ParamOf(params, "DELSDYF");
        if (month.empty()) month = CurrentSDYF();
        const std::string range = saveType == "DELETEBySJLY" ? ParamOf(params, "DELSJLY") : "";
        const int32_t result = DoDeleteObjectsBySDYF(month, range, params, progress);
        if (result != 0) return result;
    }
    if (UpdateSBCB(delta ? &*delta : nullptr) != 0) return -1;
    MarkSummaryStale();
    return 0;
}

int32_t TUlv_YKYJ_TaxItemManager::DoBeforeSaveObjects(std::string_view saveType,
                                                      IUlv_YKYJ_TaxItems* items,
                                                      std::string_view /*params*/,
                                                      IProgressView* progress) {
    FLastError->Clear();
    if (!items) return 0;
    const bool insert = saveType == "INSERT";
    std::unordered_set<std::string> stored;
    if (insert && CreateSaveFilter(stored, progress) != 0) return -1;
    const int32_t count = items->GetCount();
    auto funcs = framework::GetBaseFuncs();
    for (int32_t i = 0; i < count; ++i) {
        auto row = items->GetTaxItem(i);
        std::string tag = row->GetTag();
        if (insert) {
            const std::string key =
                FilterKey(row->GetKJYWRID(), row->GetNSRID(), row->GetSDYF(), row->GetSDXM());
            funcs->SetParamValue(tag, "SAVETYPE", stored.count(key) != 0 ? "UPDATE" : "INSERT");
        } else {
            funcs->SetParamValue(tag, "SAVETYPE", saveType);
        }
        funcs->SetParamValue(tag, "SAVERESULT", "");
        row->SetTag(tag);
        if (i % 100 == 0) framework::ProcessMessages();
    }
    return 0;
}

int32_t TUlv_YKYJ_TaxItemManager::CreateSaveFilter(std::unordered_set<std::string>& filter,
                                                   IProgressView* progress) {
    auto db = MainDB();
    if (!db) throw rtl::Exception("没有数据库连接。");
    auto query = db->NewQuery();
    const TYKYJSQL statement(
        "SELECT KJYWRID, NSRID, SDYF, SDXM FROM " + GetTableName() + " WHERE KJYWRID=? AND SDYF=?",
        {CurrentKjywr()->GetKJYWRID(), CurrentSDYF()});
    if (!Open(*query, statement)) {
        SetLastError(CodeQueryFailed, "查询数据库信息失败！");
        framework::DebugLogError("查询数据库信息失败！" + query->GetLastError());
        return -1;
    }
    framework::TFinishedProgress view(progress);
    const int32_t count = query->GetRecordCount();
    view->Start("正在加载保存过滤器", count, ProgressTitle);
    // Every stored row of the month passes here at each save: the fields are found once, the
    // caption is appended, and the set is sized for them all.
    auto record = query->GetRecord();
    const auto company = record->Field(0), person = record->Field(1), month = record->Field(2),
               item = record->Field(3);
    filter.reserve(filter.size() + static_cast<size_t>(std::max(count, 0)));
    const std::string total = rtl::IntToStr(count) + "]";
    std::string caption;
    for (int32_t i = 0; !query->Eof(); ++i, query->Next()) {
        framework::ProcessMessages();
        view->SetPosition(i);
        caption = "正在加载保存过滤器[";
        caption += rtl::IntToStr(i + 1);
        caption += '/';
        caption += total;
        view->SetCaption(caption);
        filter.insert(
            FilterKey(company->AsInteger(), person->AsText(), month->AsText(), item->AsText()));
    }
    query->Close();
    return 0;
}

int32_t TUlv_YKYJ_TaxItemManager::DoSaveObjectsByList(
    IUlv_YKYJ_TaxItems* items, std::string_view params, IProgressView* progress,
    std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>>& written) {
    const std::string saveType = ParamOf(params, "SAVETYPE");
    const std::string action = ActionWord(saveType);
    if (action.empty()) {
        SetLastErrorFmt(CodeBadSaveType, BadSaveTypeText, {saveType});
        return -1;
    }
    if (!items || items->GetCount() == 0) {
        SetLastError(CodeMessage, NothingToSaveText);
        return ResultNothingToSave;
    }
    auto db = MainDB();
    if (!db) throw rtl::Exception("没有数据库连接。");
    const int32_t count = items->GetCount();
    int32_t inserted = 0, updated = 0, deleted = 0;
    std::string report = framework::ReportBanner(FItemName + " 保存信息");
    auto command = db->NewCommand();
    const auto stored = [&](const rtl::Ref<IUlv_YKYJ_TaxItem>& row, std::string_view rowType) {
        written.push_back(row);
        if (rowType == "INSERT") {
            ++inserted;
        } else if (rowType == "UPDATE") {
            ++updated;
        } else if (rowType == "DELETE") {
            ++deleted;
        }
    };
    // Runs the statement of one row and lists it when it is not stored. False when the database
    // ended the whole transaction itself (a full disk, an I/O error): later rows would no longer
    // be part of the save.
    const auto runRow = [&](const rtl::Ref<IUlv_YKYJ_TaxItem>& row, std::string_view rowType,
                            std::string_view sql, std::span<const dbgate::DBParam> values) {
        // A row of one statement with bound values needs no savepoint of its own: the
        // database takes a failing statement back whole and keeps the rows before it. A
        // script of statements runs in a savepoint, so that it is kept whole or not at all.
        std::optional<dbgate::TTransactionScope> rowScope;
        if (values.empty()) rowScope.emplace(*db);
        std::string why;
        if (rowScope && !rowScope->Started()) {
            why = rowScope->Error();
        } else if (!command->ExecuteWith(sql, values)) {
            why = command->GetLastError();
            if (!db->InTransaction()) {
                SetLastError(CodeMessage, "保存失败，数据库已撤销本次事务：" + why);
                return false;
            }
        } else if (rowType == "UPDATE" && !sql.empty() && command->RowsAffected() == 0) {
            // The existence test matches company, person, month and item; an update keyed
            // also by the period finds nothing when the stored row has other dates.
            why = NoRowToUpdateText;
        } else if (rowScope && !rowScope->Commit()) {
            why = rowScope->Error();
        } else {
            stored(row, rowType);
            return true;
        }
        report += CRLF + RowLine(*row) + action + "出错:" + why;
        return true;
    };
    TInsertRun run;
    // Runs the waiting inserts as one statement in a savepoint; when it fails, they run again
    // row by row, so that each row is kept or listed as on its own.
    const auto runInserts = [&]() {
        if (run.Rows.empty()) return true;
        if (run.Rows.size() > 1) {
            dbgate::TTransactionScope scope(*db);
            std::string why;
            if (!scope.Started()) {
                why = scope.Error();
            } else if (!command->ExecuteWithRows(run.Text(), run.Values)) {
                why = command->GetLastError();
            } else if (!scope.Commit()) {
                why = scope.Error();
            } else {
                for (const auto& row : run.Rows) stored(row, "INSERT");
                run.Clear();
                return true;
            }
            if (!db->InTransaction()) {
                SetLastError(CodeMessage, "保存失败，数据库已撤销本次事务：" + why);
                run.Clear();
                return false;
            }
        }
        bool ok = true;
        for (size_t r = 0; ok && r < run.Rows.size(); ++r) {
            ok = runRow(run.Rows[r], "INSERT", run.SQL, run.Values[r]);
        }
        run.Clear();
        return ok;
    };
    {
        framework::TFinishedProgress view(progress);
        view->Start("", count - 1, ProgressTitle);
        // The caption of every row, "正在保存[i/count]，请稍等", without formatting it anew.
        const std::string ofCount = "/" + rtl::IntToStr(count) + "]，请稍等";
        for (int32_t i = 0; i < count; ++i) {
            view->SetPosition(i);
            view->SetCaption("正在保存[" + rtl::IntToStr(i + 1) + ofCount);
            if (i % 100 == 0) framework::ProcessMessages();
            auto row = items->GetTaxItem(i);
            TYKYJSQL statement;
            if (DoGetSQL(statement, row.Get()) != 0) {
                if (!runInserts()) return -1;
                report += CRLF + RowLine(*row) + FLastError->GetErrorMsg();
                continue;
            }
            const std::string rowType = row->GetTagValue("SAVETYPE");
            if (rowType == "INSERT" && run.Take(row, statement)) {
                if (run.Full() && !runInserts()) return -1;
                continue;
            }
            if (!runInserts()) return -1;
            if (rowType == "INSERT" && run.Take(row, statement)) continue;
            if (!runRow(row, rowType, statement.SQL, statement.Params)) return -1;
        }
        if (!runInserts()) return -1;
    }
    command->SetAutoCommit(false);
    const std::string summary =
        rtl::Format("共处理[%d]条信息，其中新增[%d]条，修改[%d]条，删除[%d]条。",
                    {count, inserted, updated, deleted});
    report += CRLF + framework::ReportBanner(summary);
    framework::DebugWriteLog(rtl::Format(
        "所得月份[%s]所得项目[%s]：共导入[%d]条]信息，其中新增[%d]条，修改[%d]条，删除[%d]条。",
        {CurrentSDYF(), FItemName, count, inserted, updated, deleted}));
    SetLastError(CodeReportFile, framework::SaveReportToTempFile(report));
    return 0;
}

// --- deleting a month

int32_t TUlv_YKYJ_TaxItemManager::DoDeleteObjectsBySDYF(std::string_view sdyf,
                                                        std::string_view sjlyRange,
                                                        std::string_view /*params*/,
                                                        IProgressView* progress) {
    const std::string table = GetTableName();
    if (sdyf.empty()) {
        SetLastError(CodeMessage, "清除整月数据的所得月份不能为空！");
        return -1;
    }
    if (table.empty()) {
        SetLastError(CodeMessage, "清除整月数据的表名不能为空！");
        return -1;
    }
    if (FSDXM.empty()) {
        SetLastError(CodeMessage, "管理接口所得项目为空，保存失败。");
        return -1;
    }
    TYKYJSQL range;
    const std::string rangeText = rtl::Trim(sjlyRange);
    if (!rangeText.empty()) {
        const size_t comma = rangeText.find(',');
        const std::string fromText = rangeText.substr(0, comma);
        const std::string toText = comma == std::string::npos ? "" : rangeText.substr(comma + 1);
        int32_t from = 0, to = 0;
        if (!rtl::TryStrToInt(fromText, from) || !rtl::TryStrToInt(toText, to)) {
            SetLastError(CodeMessage, "数据来源不是整数！");
            return -1;
        }
        range.Add(" and SJLY>=? AND SJLY<=?", {from, to});
    }
    const int32_t kjywrid = CurrentKjywr()->GetKJYWRID();
    const std::string month(sdyf);
    const TYKYJSQL itemCondition = GetSDXMCondition();
    const std::string keyField = GetKeyFieldName();
    auto db = MainDB();
    if (!db) throw rtl::Exception("没有数据库连接。");
    auto command = db->NewCommand();
    const std::string logLine =
        rtl::Format("所得月份[%s]所得项目[%s]：删除整月数据。", {month, FItemName});

    if (keyField.empty()) {
        TYKYJSQL statement("DELETE FROM " + table + " WHERE KJYWRID=? AND SDYF=? ",
                           {kjywrid, month});
        statement.Add(itemCondition).Add(range);
        if (!Execute(*command, statement)) {
            SetLastError(CodeMessage, "删除[" + table + "]表数据时出错！");
            framework::DebugLogError(command->GetLastError());
            return -1;
        }
        framework::DebugWriteLog(logLine);
        return 0;
    }

    framework::TFinishedProgress view(progress);
    view->Start(rtl::Format("正在清除[%s]月份数据", {month}), 100, ProgressTitle);
    view->SetPosition(0);
    const int32_t slice = framework::GlobalVarsSysConfig()->GetBlockSize();
    auto query = db->NewQuery();
    TYKYJSQL bounds("SELECT max(" + keyField + ") as max_id, min(" + keyField +
                        ") as min_id, count(*) as count1 FROM " + table +
                        " WHERE KJYWRID=? and SDYF=? ",
                    {kjywrid, month});
    bounds.Add(itemCondition);
    if (!Open(*query, bounds)) {
        SetLastError(CodeMessage, "查询[" + table + "]表数据时出错！");
        framework::DebugLogError(query->GetLastError());
        return -1;
    }
    auto record = query->GetRecord();
    const int64_t maxId = record->FieldByName("max_id")->AsInt64();
    const int64_t minId = record->FieldByName("min_id")->AsInt64();
    const int64_t rows = record->FieldByName("count1")->AsInt64();
    query->Close();
    view->SetPosition(10);
    if (rows == 0) return 0;
    if (slice <= 0) {
        throw rtl::Exception(
            rtl::Format("系统配置的分段删除大小[%d]必须大于零，未删除任何数据。", {slice}));
    }

    const int64_t span = maxId - minId + 1;
    const int64_t slices = span / slice + (span % slice != 0 ? 1 : 0);
    int64_t lower = minId - 1;
    for (int64_t h = 1; h <= slices; ++h) {
        view->SetPosition(static_cast<int32_t>(
            std::trunc(90.0 / static_cast<double>(slices) * static_cast<double>(h - 1) + 10)));
        const int64_t upper = minId + h * slice;
        TYKYJSQL statement("DELETE FROM " + table + " WHERE KJYWRID=? and " + keyField + ">? and " +
                               keyField + "<=? and SDYF=? ",
                           {kjywrid, lower, upper, month});
        statement.Add(itemCondition).Add(range);
        if (!Execute(*command, statement)) {
            SetLastErrorFmt(CodeMessage, "分段删除[%s]表ID为[%d-%d]间数据时出错！",
                            {table, lower, upper});
            framework::DebugLogError(command->GetLastError());
            return -1;
        }
        framework::ProcessMessages();
        lower = upper;
    }
    view->SetPosition(100);
    framework::DebugWriteLog(logLine);
    return 0;
}

std::string TUlv_YKYJ_TaxItemManager::GetKeyFieldName() {
    return withholdcore::GetKeyFieldName(GetTableName());
}

// --- the defaults of the steps the item managers fill in

int32_t TUlv_YKYJ_TaxItemManager::DoGetSQL(TYKYJSQL& /*statement*/, IUlv_YKYJ_TaxItem* /*item*/) {
    return 0;
}

int32_t TUlv_YKYJ_TaxItemManager::DoAfterSaveObjects(IUlv_YKYJ_TaxItems* /*items*/,
                                                     std::string_view /*params*/,
                                                     IProgressView* /*progress*/) {
    return 0;
}

int32_t TUlv_YKYJ_TaxItemManager::UpdateGXBZByNSR(const TYKYJSQL& /*condition*/) { return 0; }

// --- checking one row

int32_t TUlv_YKYJ_TaxItemManager::VerifyObject(IUlv_YKYJ_TaxItem* item, std::string_view rowNo) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.VerifyObject", [&] {
        if (EnsureInited() != 0) return -1;
        if (!item) return -1;
        return item->Verify(rowNo);
    });
}

}  // namespace withholdcore
