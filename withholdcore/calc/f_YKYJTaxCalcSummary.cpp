/*
 * Turns the stored calculation results of the current company's month into the totals of its
 * declaration and into an Excel worksheet. SummarizeMonth runs in one transaction: the caller's
 * `init`, the tax of each item's summary row, then DoSummarize, which totals persons, person-times
 * and amounts into a copy of the declaration record and saves it. The current record takes the new
 * figures only after the commit. ExportCalcResults changes no table: it counts the four result
 * groups, reads them page by page, arranges the rows in memory and fills a template. Failed
 * statements and saves come back as false with the error object filled, while a missing service
 * interface throws.
 */
#include "withholdcore/calc/f_YKYJTaxCalcSummary.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/DBParam.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "dbgate/TransactionScope.h"
#include "excel/IExcelService.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Random.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/api/f_YKYJTaxCalcIntf.h"
#include "withholdcore/calc/f_YKYJTaxCalcSplit.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"

namespace withholdcore {

namespace {

constexpr const char* SummaryCls = "TYKYJTaxCalcManager.";
constexpr const char* SummaryDBFailedText = "执行数据库操作失败，请联系服务商。";
// Rows asked for per query of the export; a page that brings fewer ends its part.
constexpr int32_t ExportPage = 1000;
// Seven cells for person, period and income item plus the 30 fields 2 to 31 of the select lists.
constexpr int32_t ExportColumns = 37;

std::string SummaryOp(std::string_view name) { return std::string(SummaryCls) + std::string(name); }

rtl::Ref<dbgate::IDBMechanism> SummaryDB() { return framework::GlobalVarsMainDB(SummaryDBFailedText); }

// Returns false so that a caller can set the error and leave in one statement.
bool Fail(framework::IErrorInfo& error, std::string_view text) {
    error.SetError(1, text);
    return false;
}

// A statement that could not be opened: the user's text, the statement and the reason logged.
bool DBFailed(framework::IErrorInfo& error, std::string_view step, std::string_view sql,
              std::string_view reason) {
    framework::DebugLogFailedSQL(
        rtl::Format("%s 执行SQL异常，原因：%s。", {SummaryOp(step), std::string(reason)}), sql);
    return Fail(error, SummaryDBFailedText);
}

// The callers reuse one query object for several statements, so the previous result and its
// parameters are dropped first. Parameters are bound by position from 0 and must follow the order
// of the question marks in the text.
bool Open(dbgate::IDBQuery& query, const std::string& sql,
          const std::vector<dbgate::DBParam>& params) {
    query.Close();
    query.ClearParams();
    query.SetSQL(sql);
    for (size_t i = 0; i < params.size(); ++i) query.SetParam(static_cast<int32_t>(i), params[i]);
    return query.Open();
}

// The exact sums of `columns` over the rows of the table of the company and month, read row by
// row: SQL sums of stored amounts are floating point.
bool SumColumns(dbgate::IDBQuery& query, framework::IErrorInfo& error, const char* table,
                const std::vector<const char*>& columns, int32_t agent, const std::string& month,
                std::vector<rtl::Currency>& sums) {
    std::string list;
    for (const char* column : columns) list += std::string(list.empty() ? "" : ", ") + column;
    const std::string sql = "SELECT " + list + " FROM " + table + " WHERE KJYWRID = ? AND SDYF = ?";
    if (!Open(query, sql, {agent, month})) {
        return DBFailed(error, "DoSummarize", sql, query.GetLastError());
    }
    // Callers hand in the same vector again and again; assign drops the sums of the call before
    // and sizes it to the columns of this one, so sums[c] belongs to columns[c].
    sums.assign(columns.size(), rtl::Currency());
    for (; !query.Eof(); query.Next()) {
        auto record = query.GetRecord();
        for (size_t c = 0; c < columns.size(); ++c) {
            auto value = record->Field(static_cast<int32_t>(c));
            // A NULL amount counts as zero.
            if (!value->IsNull()) sums[c] += value->AsCurrency();
        }
    }
    query.Close();
    return true;
}

// The six item managers, in the order of the summaries.
std::vector<rtl::Ref<IUlv_YKYJ_TaxItemManager>> ItemManagers(bool withAnnuity) {
    using K = TYKYJItemKind;
    auto category = GetYKYJCategoryManager();
    auto managers =
        withAnnuity
            ? YKYJItemManagers(*category, {K::GZXJ, K::LWBC, K::GCSD, K::TXQSYFSD, K::QNJ, K::NJLQ})
            : YKYJItemManagers(*category, {K::GZXJ, K::LWBC, K::GCSD, K::TXQSYFSD, K::QNJ});
    // Callers use the managers without testing them, so a missing one has to stop the work here.
    for (const auto& manager : managers) {
        if (!manager) throw rtl::Exception("创建所得项目管理接口失败！");
    }
    return managers;
}

// The tax (YBTSE) of each item's declaration summary row: the sum of its results. The summary
// rows' counts and amounts are kept by the item managers whenever their rows change.
bool UpdateSummaryTax(dbgate::IDBQuery& query, framework::IErrorInfo& error, int32_t agent,
                      const std::string& month) {
    // Annuity is included here, unlike in the person-times of DoSummarize, because its summary row
    // carries a tax too.
    auto managers = ItemManagers(true);
    std::vector<rtl::Currency> tax(managers.size());
    std::vector<rtl::Currency> sums;
    // The numbers are positions in the list of ItemManagers: GZXJ is 0, QNJ 4 and NJLQ 5. Each of
    // these has a result table to itself, while positions 1 to 3 share one and are filled by the
    // loop further down. A change of the manager order has to be followed here.
    const std::pair<const char*, size_t> whole[] = {
        {WageResultTable, 0}, {QNJResultTable, 4}, {NJLQResultTable, 5}};
    for (const auto& [table, index] : whole) {
        if (!SumColumns(query, error, table, {"YBTSE"}, agent, month, sums)) return false;
        tax[index] += sums[0];
    }
    // The non-wage results belong to the labour, royalty or franchise item by their code.
    const std::string sql = std::string("SELECT SDXM, YBTSE FROM ") + NonWageResultTable +
                            " WHERE KJYWRID = ? AND SDYF = ?";
    if (!Open(query, sql, {agent, month})) {
        return DBFailed(error, "DoSummarize", sql, query.GetLastError());
    }
    for (; !query.Eof(); query.Next()) {
        auto record = query.GetRecord();
        const std::string sdxm = record->Field(0)->AsString();
        // The first of the three managers that supports the code takes the amount, and the break
        // keeps a row from being counted twice.
        for (size_t m = 1; m <= 3; ++m) {
            if (managers[m]->SupportsSDXM(sdxm)) {
                tax[m] += record->Field(1)->AsCurrency();
                break;
            }
        }
    }
    query.Close();

    auto summaries = GetYKYJSBCBManager();
    if (!summaries) throw rtl::Exception("创建申报从表管理接口失败！");
    for (size_t m = 0; m < managers.size(); ++m) {
        rtl::Ref<IUlv_YKYJ_SBCBItem> row;
        if (summaries->GetSBCBItem(row, month, managers[m]->GetSDXM()) != 0 || !row) {
            error.Assign(summaries->GetLastError().Get());
            return false;
        }
        // An item without rows and results gets no summary row; a stored tax is always
        // brought up to date.
        if (row->GetSBRC() == 0 && tax[m] == rtl::Currency() && row->GetYBTSE() == rtl::Currency())
            continue;
        // Also reached with a tax of 0 while the row still holds an older amount: with 120.00
        // stored and no results left, the 120.00 is overwritten by 0.
        row->SetYBTSE(tax[m]);
        if (summaries->SaveObject(row.Get(), "SAVETYPE=INSERT;", nullptr) != 0) {
            error.Assign(summaries->GetLastError().Get());
            return false;
        }
    }
    return true;
}

rtl::Ref<IYKYJDeclareManager> DeclareManager() {
    rtl::Ref<IYKYJDeclareManager> declare;
    GetYKYJCategoryManager()->GetDeclareManager(declare);
    if (!declare) throw rtl::Exception("创建申报管理接口失败！");
    return declare;
}

// The four parts of the export: the result (or split) table A and its item table B.
struct TExportPart {
    const char* Results;
    const char* Items;
    const char* Select;
};

// Columns 2 to 31 of each part are cells 7 to 36 of the worksheet, in order.
constexpr const char* WageSelect =
    "SELECT A.NSRID, A.SDXM, B.SRE AS BQSRE, 0.0 AS BQFY, B.MSSD AS BQMSSR, B.JBYLAOBXF, "
    "B.JBYLBXF, B.SYBXF, B.ZFGJJ, B.NJ, B.SYJKBX, B.SYYLBX, B.QTJE, A.SRE AS LJSRE, A.JCFY, "
    "A.ZXKC, B.ZNJYZCLJ, B.SYLRZCLJ, B.JXJYZCLJ, B.ZFDKLXZCLJ, B.ZFZJZCLJ, A.QTKC, A.ZYKCDJZE, "
    "A.YNSSDE, A.SL, A.SSKCS, A.YNSE, A.JMSE AS LJJMSE, A.YINGKJSE, A.YKJSE AS LJYKJSE, A.YBTSE, "
    "B.BZ FROM %s A LEFT JOIN %s B ON A.KJYWRID = B.KJYWRID AND A.SDYF = B.SDYF AND "
    "A.NSRID = B.NSRID AND A.SDXM = B.SDXM %s WHERE A.KJYWRID = ? AND A.SDYF = ?";
// Has to deliver the same 32 fields in the same order as WageSelect, because the export reads them
// by position; 0.0 holds the place of figures these groups do not supply. The join is an inner
// one, so a result appears together with its item row.
constexpr const char* OtherSelect =
    "SELECT A.NSRID, A.SDXM, B.SRE AS BQSRE, %s AS BQFY, B.MSSD AS BQMSSR, 0.0 AS JBYLAOBXF, "
    "0.0 AS JBYLBXF, 0.0 AS SYBXF, 0.0 AS ZFGJJ, B.NJ, B.SYJKBX, B.SYYLBX, B.QTJE, "
    "B.SRE AS LJSRE, A.JCFY, 0.0 AS ZXKC, 0.0 AS ZNJYZCLJ, 0.0 AS SYLRZCLJ, 0.0 AS JXJYZCLJ, "
    "0.0 AS ZFDKLXZCLJ, 0.0 AS ZFZJZCLJ, B.BQQTKCHJ, A.ZYKCDJZE, A.YNSSDE, A.SL, A.SSKCS, A.YNSE, "
    "B.JMSE AS LJJMSE, A.YINGKJSE, B.YKJSE AS LJYKJSE, A.YBTSE, B.BZ FROM %s A, %s B "
    "WHERE A.KJYWRID = ? AND A.SDYF = ? AND A.KJYWRID = B.KJYWRID AND A.SDYF = B.SDYF AND "
    "A.NSRID = B.NSRID AND A.SDXM = B.SDXM";

// The tags follow the table order of the export's counting statement: 1 split rows, 2 non-wage, 3
// annuity, 4 bonus. Each text expects company and month as its two parameters, and the caller
// appends sorting and paging.
std::string PartSQL(int32_t tag) {
    switch (tag) {
        case 1:
            // The left join keeps a split row that has no wage row; its B fields are then NULL and
            // end as blank cells. The third argument lands in the join condition, not in the WHERE
            // clause, so it cannot drop such rows.
            return rtl::Format(WageSelect, {SplitTable, GZXJTableName, SplitRowOfWageRow});
        case 2:
            return rtl::Format(OtherSelect, {"B.FY", NonWageResultTable, FGZXJTableName});
        case 3:
            return rtl::Format(OtherSelect, {"0.0", NJLQResultTable, NJLQTableName});
        default:
            return rtl::Format(OtherSelect, {"0.0", QNJResultTable, QNJTableName});
    }
}

}  // namespace

// Fills the totals of `info` for the company and month it already carries, then saves it through
// the declaration manager. It opens no transaction of its own and relies on the one SummarizeMonth
// holds.
bool DoSummarize(IYKYJDeclareInfo& info, framework::IErrorInfo& error) {
    const int32_t agent = info.GetKJYWRID();
    const std::string month = info.GetSDYF();
    auto query = SummaryDB()->NewQuery();
    if (!query) throw rtl::Exception(SummaryDBFailedText);

    // Persons: every person with a row of any item.
    std::string sql = "SELECT COUNT(1) AS COUNT FROM (";
    std::vector<dbgate::DBParam> params;
    for (const char* table : {GZXJTableName, FGZXJTableName, QNJTableName, NJLQTableName}) {
        // An empty parameter list marks the first table, which needs no UNION before it. UNION,
        // unlike UNION ALL, also drops duplicates between the tables: a person with both wage and
        // bonus rows counts once.
        if (!params.empty()) sql += " UNION ";
        sql +=
            std::string("SELECT DISTINCT NSRID FROM ") + table + " WHERE KJYWRID = ? AND SDYF = ?";
        params.emplace_back(agent);
        params.emplace_back(month);
    }
    sql += ")";
    if (!Open(*query, sql, params))
        return DBFailed(error, "DoSummarize", sql, query->GetLastError());
    info.SetSBRS(query->Eof() ? 0 : query->GetRecord()->Field(0)->AsInteger());
    query->Close();

    // Person-times: the item summaries; annuity rows are not counted.
    int32_t sbrc = 0;
    for (const auto& manager : ItemManagers(false)) sbrc += manager->GetSummarySBRC();
    info.SetSBRC(sbrc);

    // Income and tax already withheld from the rows entered, the computed taxes from the
    // results.
    rtl::Currency sre, ynse, yingkjse, ykjse, ybtse;
    std::vector<rtl::Currency> sums;
    if (!SumColumns(*query, error, WageResultTable, {"SRE", "YNSE", "YINGKJSE", "YKJSE", "YBTSE"},
                    agent, month, sums)) {
        return false;
    }
    sre += sums[0], ynse += sums[1], yingkjse += sums[2], ykjse += sums[3], ybtse += sums[4];
    // For wages all five amounts came from the result table in one read. These groups need two:
    // SRE and YKJSE from the item table, the three computed taxes from the result table.
    const std::pair<const char*, const char*> groups[] = {{FGZXJTableName, NonWageResultTable},
                                                          {QNJTableName, QNJResultTable},
                                                          {NJLQTableName, NJLQResultTable}};
    for (const auto& [items, results] : groups) {
        if (!SumColumns(*query, error, items, {"SRE", "YKJSE"}, agent, month, sums)) return false;
        sre += sums[0], ykjse += sums[1];
        if (!SumColumns(*query, error, results, {"YNSE", "YINGKJSE", "YBTSE"}, agent, month,
                        sums)) {
            return false;
        }
        // The second read has refilled `sums`, so index 0 is now YNSE and no longer SRE; the
        // amounts of the first read must be added before it.
        ynse += sums[0], yingkjse += sums[1], ybtse += sums[2];
    }
    info.SetSRE(sre);
    info.SetYNSE(ynse);
    info.SetYINGKJSE(yingkjse);
    info.SetYKJSE(ykjse);
    info.SetYBTSE(ybtse);

    auto declare = DeclareManager();
    if (declare->SaveDeclareInfo(&info) != 0) {
        error.Assign(declare->GetLastError().Get());
        return false;
    }
    return true;
}

// Works on a separate record, so that the current declaration keeps its old figures when a step
// fails. A return before the commit leaves the transaction uncommitted.
bool SummarizeMonth(framework::IErrorInfo& error, const std::function<bool()>& init) {
    auto declare = DeclareManager();
    rtl::Ref<IYKYJDeclareInfo> info;
    declare->NewDeclareInfo(info);
    if (!info) {
        error.Assign(declare->GetLastError().Get());
        return false;
    }
    rtl::Ref<IUlv_DeclareInfo> current;
    declare->GetCurDeclareInfo(current);
    if (!current) {
        error.Assign(declare->GetLastError().Get());
        return false;
    }
    // The copy brings the company and month that the following statements select by.
    info->CopyFrom(current.Get());

    auto db = SummaryDB();
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) return DBFailed(error, "Summarize", "BEGIN", transaction.Error());
    // Runs inside the transaction. A false is passed on without filling `error`, so `init` has to
    // report its own reason.
    if (!init()) return false;
    auto query = db->NewQuery();
    if (!query) throw rtl::Exception(SummaryDBFailedText);
    if (!UpdateSummaryTax(*query, error, info->GetKJYWRID(), info->GetSDYF())) return false;
    if (!DoSummarize(*info, error)) return false;
    if (!transaction.Commit()) return DBFailed(error, "Summarize", "COMMIT", transaction.Error());
    // Copied after the commit, so the record in memory does not show totals the database failed to
    // take.
    current->CopyFrom(info.Get());
    return true;
}

namespace {

// One exported row: its place in the view's order (rows of persons the view does not list go
// last, in the order read) and its cells; an amount is a number cell, the rate as shown.
struct TExportCell {
    // The defaults make a blank cell. NULL values become one, and as empty texts are not written,
    // the template's own cell stays as it is.
    bool IsNumber = false;
    double Number = 0;
    std::string Text;
};
struct TExportRow {
    size_t Place = 0;
    std::vector<TExportCell> Cells;
};

// The field of the result row that holds the rate, and the last one (the remark, a text).
constexpr int32_t RateField = 24;
// Counted from 0 over the select lists, where SL is field 24 and BZ field 31. A column added to
// the selects shifts these numbers and raises ExportColumns.
constexpr int32_t RemarkField = 31;

// Where each person of `order` first stands: a person's rows follow each other there, in the
// order read (the view lists one income item; the person's other items come with it).
struct TExportOrder {
    // emplace leaves an existing key alone, so a person listed at 2 and again at 5 keeps place 2.
    // Without a list the map stays empty.
    explicit TExportOrder(IYKYJCalcItems* order) {
        for (int32_t i = 0; order && i < order->GetCount(); ++i)
            if (auto item = order->GetCalcItem(i))
                Places.emplace(item->GetNSRID(), static_cast<size_t>(i));
    }
    size_t PlaceOf(const std::string& nsrid, size_t last) const {
        const auto it = Places.find(nsrid);
        return it != Places.end() ? it->second : last;
    }
    std::map<std::string, size_t> Places;
};

TExportCell TextCell(std::string text) { return {false, 0, std::move(text)}; }

}  // namespace

// `order` may be null and only arranges the rows, it does not select them: persons missing from it
// are exported as well. False means that no complete file was saved, with the reason in `error`.
bool ExportCalcResults(std::string_view fileName, svclib::IProgressView* progress,
                       framework::IErrorInfo& error, IYKYJCalcItems* order) {
    if (fileName.empty()) {
        framework::DebugLogError(SummaryOp("ExportItems") + " AFile为空。");
        return Fail(error, "未指定保存的文件名。");
    }
    auto subApp = framework::GlobalVarsSubAppInfo();
    if (!subApp) throw rtl::Exception("没有当前子系统信息。");
    const std::string templateFile = subApp->GetTemplatesPath() + CalcExportTemplate;
    if (!std::filesystem::is_regular_file(templateFile)) {
        const std::string text =
            rtl::Format("模板文件【%s】不存在，请联系服务提供商。", {templateFile});
        framework::DebugLogError(SummaryOp("ExportItems") + " " + text);
        return Fail(error, text);
    }

    framework::TFinishedProgress view(progress, "正在导出数据，请稍候...", 100, "进度");
    // Closed at the full position on every way out.
    struct TAtFull {
        // `atFull` is declared after `view` and therefore destroyed before it, so the reference is
        // still valid when the position is set.
        framework::TFinishedProgress& View;
        ~TAtFull() { View->SetPosition(100); }
    } atFull{view};
    view->SetPosition(10 + std::max(2, rtl::RandomBelow(10)));
    framework::ProcessMessages();

    auto excel = GlobalVarsExcelService();
    // The service comes from a global accessor, so a workbook left open by an earlier use is
    // closed before the template is loaded.
    excel->Close();
    if (!excel->Open(templateFile)) {
        const std::string text = rtl::Format("读取模板文件[%s]出错！", {templateFile});
        framework::DebugLogError(SummaryOp("DoExportAll") + " " + text);
        return Fail(error, text);
    }
    auto cells = excel->GetCells();
    if (!cells) throw rtl::Exception("读取模板文件出错！");

    const int32_t agent = framework::GlobalVarsKJYWRID();
    const std::string month = TUlv_YKYJ_TaxItemManager::CurrentSDYF();
    auto funcs = framework::GetBaseFuncs();
    if (!funcs) throw rtl::Exception("创建公共函数接口失败！");
    // Every exported row shows the whole month as its period, whatever period the wage row itself
    // carries.
    const std::string firstDay = rtl::FormatDateTime("yyyy-mm-dd", funcs->FirstDayOfMonth(month));
    const std::string lastDay = rtl::FormatDateTime("yyyy-mm-dd", funcs->LastDayOfMonth(month));

    auto query = SummaryDB()->NewQuery();
    if (!query) throw rtl::Exception(SummaryDBFailedText);
    // Indexed by the tag itself, so element 0 stays at zero.
    int32_t counts[5] = {};
    {
        std::string sql;
        std::vector<dbgate::DBParam> params;
        const char* tables[] = {SplitTable, NonWageResultTable, NJLQResultTable, QNJResultTable};
        for (int32_t tag = 1; tag <= 4; ++tag) {
            if (tag > 1) sql += " UNION ALL ";
            // The tag travels with each count because a union promises no order of its rows.
            sql += "SELECT COUNT(KJYWRID) AS COUNT, " + std::to_string(tag) + " AS TAG FROM " +
                   tables[tag - 1] + " WHERE KJYWRID = ? AND SDYF = ?";
            params.emplace_back(agent);
            params.emplace_back(month);
        }
        if (!Open(*query, sql, params)) {
            return DBFailed(error, "DoExportAll", sql, query->GetLastError());
        }
        for (; !query->Eof(); query->Next()) {
            const int32_t tag = query->GetRecord()->FieldByName("TAG")->AsInteger();
            if (tag >= 1 && tag <= 4)
                counts[tag] = query->GetRecord()->FieldByName("COUNT")->AsInteger();
        }
        query->Close();
    }
    if (counts[1] + counts[2] + counts[3] + counts[4] == 0)
        return Fail(error, "本月无可导出数据。");

    auto persons = payeecore::TaxNsrManager();
    if (!persons) throw rtl::Exception("创建纳税人管理接口失败！");
    auto all = persons->GetAllNsrItems();
    auto items = framework::GetCodeDictService()->GetSDXMCodeDict();
    auto types = framework::GetCodeDictService()->GetZZLXCodeDict();
    if (!items || !types) throw rtl::Exception("创建编码字典访问接口失败！");

    const TExportOrder places(order);
    // One past the highest index of the list, so unlisted persons sort behind all listed ones.
    // Without a list every row gets place 0 and the stable sort leaves the reading order
    // untouched.
    const size_t unlisted = order ? static_cast<size_t>(order->GetCount()) : 0;
    std::vector<TExportRow> rows;
    for (int32_t tag = 1; tag <= 4; ++tag) {
        // Besides saving a query, this keeps the percentage below from dividing by zero.
        if (counts[tag] == 0) continue;
        // A fixed order keeps the pages from overlapping.
        const std::string sql = PartSQL(tag) + " ORDER BY A.rowid LIMIT ? OFFSET ?";
        // `done` counts the rows of the pages read so far and is the OFFSET of the next one.
        // `shown` starts at -1 so that even a first percentage of 0 is reported.
        int32_t done = 0, shown = -1;
        for (;;) {
            if (!Open(*query, sql, {agent, month, ExportPage, done})) {
                return DBFailed(error, "DoExportAll", sql, query->GetLastError());
            }
            int32_t page = 0;
            for (; !query->Eof(); query->Next(), ++page) {
                auto record = query->GetRecord();
                const std::string nsrid = record->Field(0)->AsString();
                const int32_t index = all ? all->IndexOfNsrID(nsrid) : -1;
                auto person = index >= 0 ? all->GetNsrItem(index) : nullptr;
                // One row without a person ends the entire export. A missing person list has the
                // same effect, since the index is then -1 for every row.
                if (!person) {
                    framework::DebugLogError(rtl::Format("%s 纳税人ID【%s】无对应的人员信息。",
                                                         {SummaryOp("DoExportAll"), nsrid}));
                    return Fail(error, "导出文件失败，明细数据中查询不到对应的人员信息。");
                }
                const std::string sdxm = record->Field(1)->AsString();
                TExportRow row;
                row.Place = places.PlaceOf(nsrid, unlisted);
                row.Cells.reserve(ExportColumns);
                for (std::string text :
                     {person->GetGH(), person->GetXM(), types->GetNameByCode(person->GetZZLX()),
                      person->GetZZHM(), firstDay, lastDay, items->GetNameByCode(sdxm)})
                    row.Cells.push_back(TextCell(std::move(text)));
                // Fields 0 and 1, the person and the income item, are already used for the leading
                // cells.
                for (int32_t field = 2; field <= RemarkField; ++field) {
                    auto value = record->Field(field);
                    // NULL is tested first so that it gives a blank cell and not a 0. Remark and
                    // rate come before the general case because they are written as texts, all the
                    // rest as numbers rounded to two places.
                    if (value->IsNull())
                        row.Cells.push_back({});
                    else if (field == RemarkField)
                        row.Cells.push_back(TextCell(value->AsString()));
                    else if (field == RateField)
                        row.Cells.push_back(TextCell(RateText(value->AsCurrency())));
                    else
                        row.Cells.push_back({true, value->AsCurrency().Round(2).ToDouble(), {}});
                }
                rows.push_back(std::move(row));
                // `page` is raised only after the loop body, hence the + 1: with 1000 rows done,
                // `page` at 249 and 2500 rows counted, it gives 1250 * 100 / 2500 = 50. The figure
                // covers the current part and starts anew with the next.
                const int32_t percent = (done + page + 1) * 100 / counts[tag];
                if (percent != shown) {
                    shown = percent;
                    // Capped because the count covers table A alone, while a join can return more
                    // rows than that.
                    view->SetPosition(std::min(percent, 100));
                    framework::ProcessMessages();
                }
            }
            query->Close();
            done += page;
            // A part of exactly 1000 rows needs a second query, which brings nothing and ends the
            // loop with `page` at 0.
            if (page < ExportPage) break;
        }
    }

    // The view's order; what it does not list keeps the order read.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TExportRow& a, const TExportRow& b) { return a.Place < b.Place; });
    for (size_t r = 0; r < rows.size(); ++r) {
        // Data starts at worksheet row 1; row 0 is not written and keeps what the template has
        // there.
        const int32_t at = static_cast<int32_t>(r) + 1;
        for (size_t c = 0; c < rows[r].Cells.size(); ++c) {
            const TExportCell& cell = rows[r].Cells[c];
            if (cell.IsNumber)
                cells->WriteNumber(static_cast<int32_t>(c), at, cell.Number);
            else if (!cell.Text.empty())
                cells->WriteText(static_cast<int32_t>(c), at, cell.Text);
        }
    }

    view->SetPosition(90);
    // Fitting the widths affects the looks alone, so a missing workbook object is passed over.
    if (auto book = excel->GetWorkbook()) {
        for (int32_t c = 0; c < ExportColumns; ++c) book->AutoFitColumn(c);
    }
    // The first use of `fileName` for writing: the failures before this point return without
    // touching the target file.
    if (!excel->SaveToFile(fileName)) {
        return Fail(error, rtl::Format("写文件失败，失败原因：%s", {excel->GetLastError()}));
    }
    return true;
}

}  // namespace withholdcore
