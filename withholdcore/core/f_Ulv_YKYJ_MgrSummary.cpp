// The declaration summary row of an item's month: counted over the month's rows, or changed by
// the parts of the persons a save touched when the figures the manager stored last are still
// those of the database (no write on the connection, no commit of another one since).
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"

namespace withholdcore {

namespace {

// A save of more persons than this counts the month: a few queries each would cost more.
constexpr size_t MaxDeltaPersons = 256;

// The sums in four-decimal units, added as integers: exact, whatever the order of the rows.
constexpr const char* SummedColumns =
    "select sum(CAST(round(SRE * 10000) AS INTEGER)), "
    "sum(CAST(round(KCJJCHJ * 10000) AS INTEGER)), "
    "sum(CAST(round(MSSD * 10000) AS INTEGER)), count(*)";

// SQL gives NULL, not 0, for a sum over no rows, so a person without rows counts as zero.
// Otherwise the integer is already in four-decimal units: 12.34 is summed as 123400 and taken over
// as the raw value, with no floating-point step.
rtl::Currency UnitsOf(dbgate::IDBValue* value) {
    if (!value || value->IsNull()) return {};
    return rtl::Currency::FromRaw(value->AsInt64());
}

bool OpenStatement(dbgate::IDBQuery& query, const TYKYJSQL& statement) {
    statement.BindTo(query);
    return query.OpenSQL(statement.SQL);
}

// The connection's count of changed rows and the database's version as the connection sees it;
// false where the database has neither.
bool ReadWriteMarks(dbgate::IDBMechanism& db, int64_t& changes, int64_t& version) {
    // Two marks are needed because each sees only half: total_changes() grows with rows written on
    // this connection, while data_version moves when another connection commits.
    auto query = db.NewQuery();
    if (!query->OpenSQL("select total_changes()") || query->Eof()) return false;
    changes = query->GetRecord()->Field(0)->AsInt64();
    query->Close();
    if (!query->OpenSQL("PRAGMA data_version") || query->Eof()) return false;
    version = query->GetRecord()->Field(0)->AsInt64();
    query->Close();
    return true;
}

// What figures are of: the table, the condition's text and its values.
std::string ScopeOf(const std::string& table, const TYKYJSQL& where, int32_t kjywrid,
                    const std::string& month, const std::string& sdxm) {
    // The condition's text holds only question marks, so two months would look alike without the
    // values added after it.
    return table + where.SQL + rtl::Format("|%d|%s|%s", {kjywrid, month, sdxm});
}

}  // namespace

// Reads what each person in the list contributes before the save writes anything; UpdateSBCB reads
// the same persons afterwards and applies the difference. It must therefore run ahead of the first
// row write. An empty result is not an error: it makes UpdateSBCB count the whole month.
std::optional<TUlv_YKYJ_TaxItemManager::TSummaryDelta> TUlv_YKYJ_TaxItemManager::StartSummaryDelta(
    IUlv_YKYJ_TaxItems* items) {
    // The kept figures are used up here, whatever follows. A save that fails later leaves no base
    // behind, and only KeepSummaryBase puts a new one in place.
    std::optional<TSummaryBase> base = std::move(FSummaryBase);
    FSummaryBase.reset();
    if (!base || !items) return std::nullopt;
    try {
        auto db = MainDB();
        if (!db) return std::nullopt;
        const std::string month = CurrentSDYF();
        const int32_t kjywrid = CurrentKjywr()->GetKJYWRID();
        const TYKYJSQL where =
            TYKYJSQL(" WHERE KJYWRID = ? and SDYF = ? ", {kjywrid, month}).Add(GetSDXMCondition());
        if (base->Scope != ScopeOf(GetTableName(), where, kjywrid, month, FSDXM)) {
            return std::nullopt;
        }
        int64_t changes = 0, version = 0;
        // Equal marks mean that nothing was written since the figures were stored, so they can
        // serve as a starting point. Any difference, even from a write to another table, leads to
        // a full count.
        if (!ReadWriteMarks(*db, changes, version) || changes != base->Changes ||
            version != base->DataVersion) {
            return std::nullopt;
        }
        TSummaryDelta delta;
        delta.Base = base->Figures;
        for (int32_t i = 0; i < items->GetCount(); ++i) {
            auto row = items->GetTaxItem(i);
            if (row) delta.Persons.push_back(row->GetNSRID());
        }
        // A person with several rows in the list must appear once, since the queries below already
        // sum all of that person's rows. Listed twice, the same difference would be added twice.
        std::sort(delta.Persons.begin(), delta.Persons.end());
        delta.Persons.erase(std::unique(delta.Persons.begin(), delta.Persons.end()),
                            delta.Persons.end());
        // The limit applies to distinct persons: 1000 rows of 200 persons still go by difference.
        if (delta.Persons.size() > MaxDeltaPersons) return std::nullopt;
        auto query = db->NewQuery();
        for (const auto& person : delta.Persons) {
            const TYKYJSQL statement =
                TYKYJSQL(std::string(SummedColumns) + " from " + GetTableName())
                    .Add(where)
                    .Add(" and NSRID = ?", {person});
            // An aggregate without GROUP BY returns one row even when nothing matches, so an empty
            // result is treated like a failed query.
            if (!OpenStatement(*query, statement) || query->Eof()) return std::nullopt;
            auto record = query->GetRecord();
            // Before runs parallel to Persons: UpdateSBCB pairs the two by index, so each person
            // must add exactly one entry, in the same order.
            delta.Before.push_back({UnitsOf(record->Field(0).Get()),
                                    UnitsOf(record->Field(1).Get()),
                                    UnitsOf(record->Field(2).Get()), record->Field(3)->AsInt64()});
            query->Close();
        }
        return delta;
    } catch (const std::exception& e) {
        // A failure here costs only the shortcut: it is logged, and the save goes on with a full
        // count.
        framework::DebugLogError("TUlv_YKYJ_TaxItemManager.StartSummaryDelta", e.what());
        return std::nullopt;
    }
}

// Works out the month's figures and stores them in the summary row. Without a delta it counts all
// rows of the month; with one it starts from the earlier figures and queries only the persons
// touched. It has to run after the rows are written, and the delta must come from
// StartSummaryDelta in the same save.
int32_t TUlv_YKYJ_TaxItemManager::UpdateSBCB(const TSummaryDelta* delta) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.UpdateSBCB", [&] {
        const std::string table = GetTableName();
        const std::string month = CurrentSDYF();
        const int32_t kjywrid = CurrentKjywr()->GetKJYWRID();
        // Must be built exactly as in StartSummaryDelta: the text becomes part of the scope, and a
        // mismatch would make the next save discard the stored figures.
        const TYKYJSQL where =
            TYKYJSQL(" WHERE KJYWRID = ? and SDYF = ? ", {kjywrid, month}).Add(GetSDXMCondition());
        auto db = MainDB();
        if (!db) throw rtl::Exception("没有数据库连接。");
        auto query = db->NewQuery();
        auto failed = [&](const TYKYJSQL& statement) {
            SetLastError(1, "数据查询出错。");
            framework::DebugLogFailedSQL(
                "TUlv_YKYJ_TaxItemManager.UpdateSBCB报错：" + query->GetLastError(), statement.SQL);
            return -1;
        };
        TSummaryFigures figures;
        if (delta) {
            figures = delta->Base;
            for (size_t i = 0; i < delta->Persons.size(); ++i) {
                const TYKYJSQL statement = TYKYJSQL(std::string(SummedColumns) + " from " + table)
                                               .Add(where)
                                               .Add(" and NSRID = ?", {delta->Persons[i]});
                if (!OpenStatement(*query, statement) || query->Eof()) return failed(statement);
                auto record = query->GetRecord();
                const TPersonPart& before = delta->Before[i];
                const int64_t rows = record->Field(3)->AsInt64();
                // Adds the person's new part less the old one. If a person had 100.00 before and
                // has 130.00 now, the month's sum grows by 30.00.
                figures.SRE += UnitsOf(record->Field(0).Get()) - before.SRE;
                figures.KCJJCHJ += UnitsOf(record->Field(1).Get()) - before.KCJJCHJ;
                figures.MSSD += UnitsOf(record->Field(2).Get()) - before.MSSD;
                figures.SBRC += rows - before.Rows;
                // SBRS counts persons and SBRC rows, so SBRS moves only when a person gains a
                // first row or loses the last. From 0 rows to 2, SBRC grows by 2 and SBRS by 1;
                // from 3 rows to 2, SBRC falls by 1 and SBRS stays.
                figures.SBRS += (rows > 0 ? 1 : 0) - (before.Rows > 0 ? 1 : 0);
                query->Close();
            }
        } else {
            ++FSummaryRecounts;
            // Uses the same rounded integer sums as the per-person queries, so that counting and
            // adding differences arrive at the same figures.
            const TYKYJSQL sums =
                TYKYJSQL(std::string(SummedColumns) + ", count(distinct NSRID) from " + table)
                    .Add(where);
            if (!OpenStatement(*query, sums)) return failed(sums);
            if (!query->Eof()) {
                auto record = query->GetRecord();
                figures.SRE = UnitsOf(record->Field(0).Get());
                figures.KCJJCHJ = UnitsOf(record->Field(1).Get());
                figures.MSSD = UnitsOf(record->Field(2).Get());
                figures.SBRC = record->Field(3)->AsInt64();
                figures.SBRS = record->Field(4)->AsInt64();
            }
        }
        query->Close();

        auto summaries = GetYKYJSBCBManager();
        if (!summaries) throw rtl::Exception("创建申报从表管理接口失败！");
        rtl::Ref<IUlv_YKYJ_SBCBItem> row;
        if (summaries->GetSBCBItem(row, month, FSDXM) != 0 || !row) {
            // The cause lies in the other manager's last error, so it is copied into this one,
            // where the caller of the save looks.
            FLastError->Assign(summaries->GetLastError().Get());
            return -1;
        }
        row->SetKJYF(month);
        row->SetSBRC(static_cast<int32_t>(figures.SBRC));
        row->SetSBRS(static_cast<int32_t>(figures.SBRS));
        row->SetSRE(figures.SRE);
        row->SetMSSD(figures.MSSD);
        row->SetKCJJCHJ(figures.KCJJCHJ);
        row->SetGXBZ(1);
        if (summaries->SaveObject(row.Get(), "SAVETYPE=INSERT;", nullptr) != 0) {
            FLastError->Assign(summaries->GetLastError().Get());
            return -1;
        }
        // Held apart from FSummaryBase because the transaction is still open and may yet be
        // undone. The write marks are not read here; KeepSummaryBase fills them in after the
        // commit.
        FStoredSummary = TSummaryBase{ScopeOf(table, where, kjywrid, month, FSDXM), figures};
        return 0;
    });
}

// Turns the figures of a committed save into the base for the next one. SaveObjects calls it after
// its commit, so the marks read here already include the save's own writes.
void TUlv_YKYJ_TaxItemManager::KeepSummaryBase(bool ownTransaction) {
    std::optional<TSummaryBase> stored = std::move(FStoredSummary);
    FStoredSummary.reset();
    FSummaryBase.reset();
    // Inside a caller's transaction the figures are dropped, since the caller may still roll back.
    // A rollback does not lower total_changes(), so the marks would go on matching although the
    // rows were gone.
    if (!ownTransaction || !stored) return;
    auto db = MainDB();
    // Without readable marks there is no way to notice later writes, so no base is kept and the
    // next save counts the month.
    if (!db || !ReadWriteMarks(*db, stored->Changes, stored->DataVersion)) return;
    FSummaryBase = std::move(stored);
}

}  // namespace withholdcore
