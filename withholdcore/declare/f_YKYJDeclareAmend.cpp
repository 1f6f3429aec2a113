// Starting and revoking an amendment: the month's tables backed up and restored, the amendment's
// record created and removed, each operation in one transaction of the main connection.
#include "withholdcore/declare/f_YKYJDeclareAmend.h"

#include <string>
#include <vector>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Random.h"
#include "rtl/Text.h"
#include "svclib/IProgressView.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/declare/f_YKYJDeclareFeedback.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"

namespace withholdcore {

namespace {

constexpr const char* AmendDBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr const char* AmendNoMainDBText = "数据库连接不可用。";

rtl::Ref<dbgate::IDBMechanism> MainDB() { return framework::GlobalVarsMainDB(AmendNoMainDBText); }

// The columns of a table joined with ", ". Table names are this unit's own constants.
std::string ColumnsOf(const std::string& table, std::string& sql, std::string& error) {
    // A condition that is never true gives the column names without reading a row. The text is
    // handed back through `sql` so that the caller can log it with the error.
    sql = "SELECT * FROM " + table + " WHERE 1=0";
    auto query = MainDB()->NewQuery();
    if (!query->OpenSQL(sql)) {
        error = query->GetLastError();
        return {};
    }
    std::vector<std::string> names;
    for (int32_t i = 0; i < query->GetFieldCount(); ++i) names.push_back(query->GetFieldName(i));
    // An empty result signals failure to CopyMonth, so this case needs a reason of its own for the
    // log.
    if (names.empty()) error = "没有字段。";
    return rtl::Join(names, ", ");
}

}  // namespace

// Fills FTables with nine pairs of table and backup: four income tables, whose backup names come
// from IncomeBBGTableName, and five result tables, whose backup has the same name with "GB" added.
// Backup, check and restore all walk this one list, so a table added here takes part in all three.
TYKYJAmendDeclare::TYKYJAmendDeclare() : FErrorInfo(framework::CreateErrorInfo()) {
    for (TIncomeTable table :
         {TIncomeTable::GZXJ, TIncomeTable::FGZXJ, TIncomeTable::QNJ, TIncomeTable::NJLQ})
        FTables.emplace_back(IncomeTableName(table), IncomeBBGTableName(table));
    for (const char* table :
         {WageResultTable, SplitTable, NonWageResultTable, QNJResultTable, NJLQResultTable})
        FTables.emplace_back(table, std::string(table) + "GB");
}

std::vector<std::string> TYKYJAmendDeclare::TableListText() const {
    std::vector<std::string> text;
    for (const auto& [table, backup] : FTables) text.push_back(table + "=" + backup);
    return text;
}

// Runs a statement limited to one company and month. The text must have exactly two marks, company
// first and then month, as these are the only values bound.
bool TYKYJAmendDeclare::Execute(std::string_view operation, const std::string& sql,
                                IUlv_DeclareInfo& info) {
    auto command = MainDB()->NewCommand();
    command->SetSQL(sql);
    command->SetParam(0, info.GetKJYWRID());
    command->SetParam(1, info.GetSDYF());
    if (command->Execute()) return true;
    FErrorInfo->SetError(1, AmendDBFailedText);
    framework::DebugLogFailedSQL(rtl::Format("TYKYJAmendDeclare.%s 执行SQL异常，原因：%s。",
                                             {operation, command->GetLastError()}),
                                 sql);
    return false;
}

// Appends the month's rows of one table to another. It deletes nothing, so the callers clear the
// target first or the rows would be there twice.
bool TYKYJAmendDeclare::CopyMonth(std::string_view operation, const std::string& from,
                                  const std::string& to, IUlv_DeclareInfo& info) {
    std::string sql;
    std::string error;
    const std::string columns = ColumnsOf(from, sql, error);
    if (columns.empty()) {
        FErrorInfo->SetError(1, AmendDBFailedText);
        framework::DebugLogFailedSQL(
            rtl::Format("TYKYJAmendDeclare.%s 执行SQL异常，原因：%s。", {operation, error}), sql);
        return false;
    }
    // The source's column names are written on both sides, so the two tables may order their
    // columns differently, but the target must have every column of the source.
    return Execute(operation,
                   "INSERT INTO " + to + "(" + columns + ") SELECT " + columns + " FROM " + from +
                       " WHERE KJYWRID = ? AND SDYF = ?",
                   info);
}

// Copies the month's rows of each table into its backup, stopping at the first failure. It opens
// no transaction: StartAmendDeclaration holds one, so that a failure halfway also undoes the
// tables already copied.
bool TYKYJAmendDeclare::DoStartAmendDeclare(IUlv_DeclareInfo& info,
                                            svclib::IProgressView* progress) {
    const char* name = "TYKYJAmendDeclare.DoStartAmendDeclare";
    return framework::RunGuardedBool(FErrorInfo.Get(), name, [&] {
        const int32_t count = static_cast<int32_t>(FTables.size());
        if (progress) progress->Start("正在备份原有数据", count, "进度");
        bool result = true;
        for (int32_t i = 0; i < count && result; ++i) {
            const auto& [table, backup] = FTables[static_cast<size_t>(i)];
            if (progress) {
                // The bar moves on by a random step that can grow with the table's index: the
                // first table adds exactly 1, and for the third (i = 2) a draw of 5 adds 11.
                progress->SetPosition(progress->GetPosition() + rtl::RandomBelow(10) * i + 1);
                progress->SetCaption(rtl::Format("[%d/%d]正在备份%s表", {i + 1, count, table}));
            }
            // Rows left from an earlier amendment of the month are removed before the copy. The &&
            // keeps the copy from running after a failed delete.
            result = Execute("DoStartAmendDeclare",
                             "DELETE FROM " + backup + " WHERE KJYWRID = ? AND SDYF = ?", info) &&
                     CopyMonth("DoStartAmendDeclare", table, backup, info);
        }
        if (progress) progress->Finish();
        if (result)
            framework::DebugWriteLog(
                rtl::Format("所得月份[%s]报表类别[%s]：启动更正。", {info.GetSDYF(), "预扣预缴"}));
        return result;
    });
}

// The result tells whether the queries worked, `any` whether a backup row was found; the caller
// must test both. One row in one table is enough, as a month need not have rows in every table.
bool TYKYJAmendDeclare::BackupHasRows(IUlv_DeclareInfo& info, bool& any) {
    any = false;
    for (const auto& pair : FTables) {
        const std::string sql =
            "SELECT 1 FROM " + pair.second + " WHERE KJYWRID = ? AND SDYF = ? LIMIT 1";
        auto query = MainDB()->NewQuery();
        query->SetSQL(sql);
        query->SetParam(0, info.GetKJYWRID());
        query->SetParam(1, info.GetSDYF());
        if (!query->Open()) {
            FErrorInfo->SetError(1, AmendDBFailedText);
            framework::DebugLogFailedSQL(
                rtl::Format("TYKYJAmendDeclare.DoRevokeAmend 执行SQL异常，原因：%s。",
                            {query->GetLastError()}),
                sql);
            return false;
        }
        if (!query->Eof()) {
            any = true;
            return true;
        }
    }
    return true;
}

bool TYKYJAmendDeclare::DoRevokeAmend(IUlv_DeclareInfo& info, svclib::IProgressView* progress) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TYKYJAmendDeclare.DoRevokeAmend", [&] {
        bool any = false;
        // A failed query is not the same as an empty backup: its error is already set, and nothing
        // has been changed yet.
        if (!BackupHasRows(info, any)) return false;
        if (!any) {
            // Restoring nothing would empty the month's rows.
            FErrorInfo->SetError(1, EmptyBackupText);
            framework::DebugLogError(rtl::Format(
                "TYKYJAmendDeclare.DoRevokeAmend 所得月份[%s]没有备份数据。", {info.GetSDYF()}));
            return false;
        }
        const int32_t count = static_cast<int32_t>(FTables.size());
        if (progress) progress->Start("正在恢复原有数据", count, "进度");
        bool result = true;
        for (int32_t i = 0; i < count && result; ++i) {
            const auto& [table, backup] = FTables[static_cast<size_t>(i)];
            if (progress) {
                progress->SetPosition(i);
                progress->SetCaption(rtl::Format("[%d/%d]正在恢复%s表", {i + 1, count, table}));
            }
            // The order matters: the current rows go first, so that the copy does not double them,
            // and the backup is deleted only once it has been copied. A table whose backup is
            // empty ends up empty while the others are restored.
            result = Execute("DoRevokeAmend",
                             "DELETE FROM " + table + " WHERE KJYWRID = ? AND SDYF = ?", info) &&
                     CopyMonth("DoRevokeAmend", backup, table, info);
            // With the backup cleared, a second revoke of the same month finds no rows and is
            // refused by the check above.
            if (result)
                result = Execute("DoRevokeAmend",
                                 "DELETE FROM " + backup + " WHERE KJYWRID = ? AND SDYF = ?", info);
        }
        if (progress) progress->Finish();
        return result;
    });
}

// --- the manager's side

bool StartAmendDeclaration(TYKYJDeclareManager& manager, IYKYJDeclareInfo& info,
                           svclib::IProgressView* progress, const TDeclareClock& clock) {
    // The manager's own error info, not a copy: what is set on it below is what the manager's
    // caller reads.
    auto error = manager.GetLastError();
    return framework::RunGuardedBool(error.Get(), "TYKYJDeclareManager.DoStartAmendDeclare", [&] {
        // Covers the backup of all tables and the new record together. Every way out before Commit
        // undoes both, so no backup remains without its amendment record.
        dbgate::TTransactionScope transaction(*MainDB());
        if (!transaction.Started()) {
            error->SetError(1, AmendDBFailedText);
            return false;
        }
        if (progress) progress->Start("正在启动申报更正，请稍候...", 100, "进度");
        TYKYJAmendDeclare amend;
        bool result = amend.DoStartAmendDeclare(info, progress);
        if (!result) {
            // The amend object has an error info of its own that ends with it, so code and text
            // are carried over to the manager's.
            error->SetError(amend.GetLastError()->GetErrorCode(),
                            amend.GetLastError()->GetErrorMsg());
        } else {
            // The amendment gets the next SBCS: amending a record with 1 makes one with 2.
            // RevokeAmendDeclaration later finds the record to delete by this number.
            auto made = NewAmendDeclareInfo(info.GetSDYF(), 1, info.GetSBCS() + 1, clock);
            made->SetKJYWRID(info.GetKJYWRID());
            made->SetSCSJ(clock());
            // KJYF takes the current month from the clock, while SDYF stays the month being
            // amended.
            made->SetKJYF(rtl::FormatDateTime("yyyymm", clock()));
            // The counts and amounts start as those of the record being amended.
            made->SetSBRS(info.GetSBRS());
            made->SetSBRC(info.GetSBRC());
            made->SetSRE(info.GetSRE());
            made->SetYNSE(info.GetYNSE());
            made->SetYINGKJSE(info.GetYINGKJSE());
            made->SetYKJSE(info.GetYKJSE());
            made->SetYBTSE(info.GetYBTSE());
            // The commit is tried only after a successful save; if either fails, the backups are
            // undone as well.
            result = manager.SaveDeclareInfo(made.Get()) == 0 && transaction.Commit();
            if (result) {
                // The caller's object changes only after the commit, so after a failure it still
                // describes the declaration it had before.
                info.CopyFrom(static_cast<IYKYJDeclareInfo*>(made.Get()));
                if (progress) progress->SetPosition(100);
                WriteDeclareOperationLog(info, "启动更正");
            } else if (!transaction.Error().empty()) {
                // Set only when the transaction itself reports an error. After a failed save the
                // manager's error info stays as SaveDeclareInfo left it.
                error->SetError(1, AmendDBFailedText);
            }
        }
        if (progress) progress->Finish();
        return result;
    });
}

// Restores the month's tables, deletes the amendment's record and loads the record that is then
// current, all in one transaction. `info` must be the amendment itself, since its SBCS names the
// record to delete.
bool RevokeAmendDeclaration(TYKYJDeclareManager& manager, IYKYJDeclareInfo& info,
                            svclib::IProgressView* progress) {
    auto error = manager.GetLastError();
    return framework::RunGuardedBool(error.Get(), "TYKYJDeclareManager.DoRevokeAmend", [&] {
        TYKYJAmendDeclare amend;
        dbgate::TTransactionScope transaction(*MainDB());
        if (!transaction.Started()) {
            error->SetError(1, AmendDBFailedText);
            return false;
        }
        if (!amend.DoRevokeAmend(info, progress)) {
            error->SetError(amend.GetLastError()->GetErrorCode(),
                            amend.GetLastError()->GetErrorMsg());
            return false;
        }
        // SBCS limits the delete to this amendment; the month's records with other numbers stay.
        const std::string sql = std::string("DELETE FROM ") + SBZBTableName +
                                " WHERE KJYWRID = ? AND SDYF = ? AND SBCS = ?";
        auto command = MainDB()->NewCommand();
        command->SetSQL(sql);
        command->SetParam(0, info.GetKJYWRID());
        command->SetParam(1, info.GetSDYF());
        command->SetParam(2, info.GetSBCS());
        if (!command->Execute()) {
            error->SetError(1, AmendDBFailedText);
            framework::DebugLogFailedSQL(
                rtl::Format("TYKYJDeclareManager.DeleteDeclareInfo 执行SQL异常，原因：%s。",
                            {command->GetLastError()}),
                sql);
            return false;
        }
        // Loaded before the commit, while going back is still possible. The delete has already
        // run, so the amendment itself is no longer there to be found.
        rtl::Ref<IYKYJDeclareInfo> previous;
        manager.LoadData(info.GetSDYF(), previous);
        // The reference decides here, not LoadData's result. Without a record to return to, the
        // restored tables and the deleted record are both undone.
        if (!previous) return false;
        if (!transaction.Commit()) {
            error->SetError(1, AmendDBFailedText);
            return false;
        }
        // The manager's current record and the caller's object are switched only once the commit
        // has succeeded, so a failed revoke leaves both on the amendment.
        manager.HoldCurDeclareInfo(previous);
        info.CopyFrom(previous.Get());
        WriteDeclareOperationLog(info, "撤销更正");
        return true;
    });
}

}  // namespace withholdcore
