/*
 * Supplies the SQL texts, transactions and lookups that managers of monthly detail rows share. A
 * TDetailTable turns a column list into statements, and ReplaceRows and DeleteRows run such
 * statements inside one transaction. SaveOneAndMerge and SaveAllOrNothing wrap a caller's save
 * function and call its merge function only after success. A failed statement sets the error and
 * gives -1, while a transaction that cannot start or commit throws. Parameters are bound by
 * position, so callers must supply values in the order of the statement's placeholders.
 */
#include "withholdcore/details/f_YKYJDetailsCommon.h"

#include <algorithm>
#include <utility>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"

namespace withholdcore::details {

namespace {

// "A, B, C" of the names, each followed by suffix.
std::string NameList(const std::vector<std::string>& names, std::string_view separator,
                     std::string_view suffix = {}) {
    std::string text;
    // The separator goes in front of every name but the first. Names A and B with " AND " and " =
    // ?" give "A = ? AND B = ?"; an empty list gives empty text.
    for (const std::string& name : names) {
        if (!text.empty()) text += separator;
        text += name;
        text += suffix;
    }
    return text;
}

std::string InsertText(std::string_view table, const std::vector<std::string>& columns) {
    return "INSERT INTO " + std::string(table) + " (" + NameList(columns, ", ") + ") VALUES (" +
           FieldPlaceholders(columns.size()) + ")";
}

}  // namespace

// Members are initialised in the order the class declares them, so Table and Names must be
// declared before the texts built from them, and DeleteSQL and InsertSQL before Rows. RecentSQL
// takes six values: company, person, company, person, then an upper and a lower month, both
// exclusive. With bounds 202405 and 202312 and rows in 202402 and 202403, it returns only those of
// 202403.
TDetailTable::TDetailTable(std::string_view className, std::string_view table,
                           std::vector<std::string> columns, std::string_view deleteWhere,
                           std::string_view deleteFailed, std::string_view insertFailed)
    : Table(table),
      Names(std::move(columns)),
      Columns(NameList(Names, ", ")),
      InsertSQL(InsertText(Table, Names)),
      SelectMonthSQL("SELECT " + Columns + " FROM " + Table +
                     " WHERE KJYWRID = ? AND SDYF = ? ORDER BY rowid"),
      RecentSQL("SELECT " + Columns + " FROM " + Table +
                " WHERE KJYWRID = ? AND NSRID = ? AND SDYF = (SELECT MAX(SDYF) FROM " + Table +
                " WHERE KJYWRID = ? AND NSRID = ? AND SDYF < ? AND SDYF > ?) ORDER BY rowid"),
      DeleteSQL("DELETE FROM " + Table + " WHERE " + std::string(deleteWhere)),
      ExistSQL("SELECT 1 FROM " + Table + " WHERE KJYWRID = ? AND SDYF = ? LIMIT 1"),
      Rows{className, DeleteSQL, InsertSQL, deleteFailed, insertFailed} {}

// Builds the exists, insert and update texts for a row found by its keys. The extra columns follow
// the table's own, and the update binds all column values before its keys: columns A and B, extra
// C and key K give "SET A = ?, B = ?, C = ? WHERE K = ?". Both key lists need at least one name,
// or the WHERE has no condition.
TKeyedRowStatements TDetailTable::KeyedRow(const std::vector<std::string>& existsKeys,
                                           const std::vector<std::string>& updateKeys,
                                           const std::vector<std::string>& extraColumns) const {
    std::vector<std::string> columns = Names;
    columns.insert(columns.end(), extraColumns.begin(), extraColumns.end());
    return {"SELECT 1 FROM " + Table + " WHERE " + NameList(existsKeys, " AND ", " = ?"),
            InsertText(Table, columns),
            "UPDATE " + Table + " SET " + NameList(columns, ", ", " = ?") + " WHERE " +
                NameList(updateKeys, " AND ", " = ?")};
}

// No details gives 1 whatever totalEqual says; otherwise 2 means the totals agree and 3 that they
// differ.
int32_t SummaryFillState(int32_t detailCount, bool totalEqual) {
    if (detailCount <= 0) return 1;
    return totalEqual ? 2 : 3;
}

int32_t ListFillState(const std::vector<int32_t>& states) {
    // Tested first because all_of would accept an empty list as state 1. After that, {1, 1} gives
    // 1, {2, 2} gives 2, and {1, 2} or {3} gives 3.
    if (states.empty()) return 4;
    const auto all = [&](int32_t state) {
        return std::all_of(states.begin(), states.end(), [&](int32_t s) { return s == state; });
    };
    if (all(1)) return 1;
    if (all(2)) return 2;
    return 3;
}

void LogStatementFailure(std::string_view className, std::string_view operation,
                         std::string_view text, std::string_view sql, std::string_view reason) {
    // The statement may hold persons' data: it goes to the trace, the failure to the error line.
    framework::DebugLogFailedSQL("[" + std::string(className) + "." + std::string(operation) + "]" +
                                     std::string(text) + std::string(reason),
                                 sql);
}

namespace {

// Runs the statement with these parameters; false with the failure set and logged.
bool ExecuteLogged(dbgate::IDBCommand& command, framework::IErrorInfo& error,
                   const TRowStatements& statements, std::string_view operation,
                   const std::string& sql, std::string_view failed,
                   const std::vector<dbgate::DBParam>& params) {
    // One command serves many rows, so the previous row's values are cleared before new ones are
    // bound from index 0.
    command.ClearParams();
    command.SetSQL(sql);
    for (size_t i = 0; i < params.size(); ++i) command.SetParam(static_cast<int32_t>(i), params[i]);
    if (command.Execute()) return true;
    // The error object gets only the fixed text; the database's own reason goes to the log.
    error.SetError(1, std::string(failed));
    LogStatementFailure(statements.ClassName, operation, failed, sql, command.GetLastError());
    return false;
}

}  // namespace

// Deletes the old rows, then inserts the new ones. rowParams is called for a row just before its
// insert, when the deletion has already run. A failure returns before Commit, and a rowCount of 0
// simply leaves the deletion.
int32_t ReplaceRows(framework::IErrorInfo& error, const TRowStatements& statements,
                    std::string_view operation, const std::vector<dbgate::DBParam>& deleteKeys,
                    int32_t rowCount,
                    const std::function<std::vector<dbgate::DBParam>(int32_t)>& rowParams) {
    auto db = framework::GlobalVarsMainDB(NoMainDBText);
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) throw rtl::Exception(transaction.Error());
    auto command = db->NewCommand();
    if (!ExecuteLogged(*command, error, statements, operation, statements.DeleteSQL,
                       statements.DeleteFailed, deleteKeys))
        return -1;
    for (int32_t i = 0; i < rowCount; ++i)
        if (!ExecuteLogged(*command, error, statements, operation, statements.InsertSQL,
                           statements.InsertFailed, rowParams(i)))
            return -1;
    if (!transaction.Commit()) throw rtl::Exception(transaction.Error());
    return 0;
}

int32_t DeleteRows(framework::IErrorInfo& error, const TRowStatements& statements,
                   std::string_view operation,
                   const std::vector<std::vector<dbgate::DBParam>>& keySets) {
    auto db = framework::GlobalVarsMainDB(NoMainDBText);
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) throw rtl::Exception(transaction.Error());
    auto command = db->NewCommand();
    // The same DELETE runs once per key set, and a failure in one of them leaves before the commit
    // that covers them all.
    for (const auto& keys : keySets)
        if (!ExecuteLogged(*command, error, statements, operation, statements.DeleteSQL,
                           statements.DeleteFailed, keys))
            return -1;
    if (!transaction.Commit()) throw rtl::Exception(transaction.Error());
    return 0;
}

int32_t SaveOneAndMerge(framework::IErrorInfo& error, std::string_view qualifiedName,
                        const std::function<int32_t()>& save, const std::function<void()>& merged) {
    return framework::RunGuarded(&error, qualifiedName, [&]() -> int32_t {
        // merged is skipped when save fails, so callers can use it to update what they hold in
        // memory from saved data.
        if (save() != 0) return -1;
        merged();
        return 0;
    });
}

int32_t SaveAllOrNothing(framework::IErrorInfo& error, std::string_view qualifiedName,
                         svclib::IProgressView* progress, int32_t count, int32_t showAbove,
                         std::string_view failText, const std::function<int32_t(int32_t)>& saveOne,
                         const std::function<void(int32_t)>& merged) {
    // Obtained outside the guarded call so that Finish below can reach it after success and
    // failure alike.
    auto view = ProgressOrDefault(progress);
    const int32_t result = framework::RunGuarded(&error, qualifiedName, [&]() -> int32_t {
        auto db = framework::GlobalVarsMainDB(NoMainDBText);
        // Each summary's own transaction is a savepoint of this one.
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) throw rtl::Exception(transaction.Error());
        // A negative showAbove shows the view regardless of count. Otherwise count must exceed it:
        // with 5, five items stay hidden and six are shown.
        if (showAbove < 0) view->Show();
        view->SetMax(count);
        if (showAbove >= 0 && count > showAbove) view->Show();
        for (int32_t i = 0; i < count; ++i) {
            // The caption counts from 1 and the position from 0, so the first of three items reads
            // 1/3 at position 0.
            view->SetCaption(rtl::Format("正在保存[%d/%d]", {i + 1, count}));
            view->SetPosition(i);
            framework::ProcessMessages();
            if (saveOne(i) != 0) {
                // Overwrites what saveOne reported with the batch's text. Returning here skips
                // Commit, and with it the items saved earlier in the loop.
                error.SetError(framework::ErrorCodeException, std::string(failText));
                return -1;
            }
        }
        if (!transaction.Commit()) throw rtl::Exception(transaction.Error());
        // Merging waits for the commit, so no item is merged from a batch that failed halfway.
        for (int32_t i = 0; i < count; ++i) merged(i);
        return 0;
    });
    view->Finish();
    return result;
}

// Gives a null reference when there is no person list or the id is not in it, so callers must
// check the result.
rtl::Ref<payeecore::INsrItem> CompanyPerson(std::string_view nsrid) {
    auto all = TUlv_YKYJ_TaxItemManager::NsrManager()->GetAllNsrItems();
    if (!all) return {};
    const int32_t index = all->IndexOfNsrID(nsrid);
    return index < 0 ? rtl::Ref<payeecore::INsrItem>() : all->GetNsrItem(index);
}

rtl::Ref<svclib::IProgressView> ProgressOrDefault(svclib::IProgressView* progress) {
    if (progress) return rtl::Ref<svclib::IProgressView>(progress);
    return rtl::MakeRef<framework::TDefaultProgressView>();
}

// The dictionary is required and its absence throws, whereas a missing person list is tolerated
// and makes PersonByDocument find nobody.
TCompanyPersonLookup::TCompanyPersonLookup()
    : FZZLX(framework::GetCodeDictService()->GetZZLXCodeDict()),
      FPersons(TUlv_YKYJ_TaxItemManager::NsrManager()->GetAllNsrItems()) {
    if (!FZZLX) throw rtl::Exception("创建编码字典访问接口失败！");
}

std::string TCompanyPersonLookup::ZZLXCodeByName(std::string_view name) {
    // The index is checked first so that an unknown name gives an empty code.
    return FZZLX->IndexOfName(name) < 0 ? std::string() : FZZLX->GetCodeByName(name);
}

TJMImportPerson TCompanyPersonLookup::PersonByDocument(std::string_view zzlx,
                                                       std::string_view zzhm) {
    TJMImportPerson found;
    // A missing list takes the same path as an unknown document: index -1 and a result whose Found
    // was not set.
    const int32_t index = FPersons ? FPersons->IndexOfZZLXZZHM(zzlx, zzhm) : -1;
    if (index < 0) return found;
    found.Item = FPersons->GetNsrItem(index);
    if (!found.Item) return found;
    found.Found = true;
    found.NSRID = found.Item->GetNSRID();
    found.NSRZT = found.Item->GetNSRZT();
    // Registered means no more than that the person's ZZRDJXH is not empty.
    found.Registered = !found.Item->GetZZRDJXH().empty();
    return found;
}

void AppendReportLine(std::string& report, std::string_view label, std::string_view message) {
    // Line breaks go on both sides, so two entries in a row are separated by a blank line.
    report += "\r\n";
    report += label;
    report += message;
    report += "\r\n";
}

}  // namespace withholdcore::details
