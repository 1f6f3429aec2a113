/*
 * Fills the special additional deductions of one month's wage rows from the agent's deduction
 * rows. QueryKCJEB adds up each person's eligible amounts in FDeductTable; WriteMonth then reads
 * the present amounts into FCurTable and writes the result in one transaction. AutoDeduct clears
 * the old amounts first, while AutoDeductNoCover keeps the positive ones already held. A run adds
 * to both tables without emptying them, so each fill needs a fresh object. FLastError carries code
 * 1 after success too, with the result text, so callers must go by the return value.
 */
#include "withholdcore/core/f_AutoCalcZXFJKC.h"

#include <algorithm>

#include "dbgate/TransactionScope.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Random.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"

namespace withholdcore {

namespace {

constexpr const char* ClassName = "TAutoCalcZXFJKC";
constexpr const char* DBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr const char* ResultText =
    "专项附加扣除自动预填成功【%d】位人员，预填人员仅供参考，请自行确认无误后再申报。";
constexpr const char* DeductProgressTitle = "进度";
// Persons per clear statement when only listed persons are cleared: far below SQLite's limit of
// bound values per statement.
constexpr size_t ClearChunk = 500;

std::string Qualified(std::string_view method) {
    return std::string(ClassName) + "." + std::string(method);
}

// "KIND1=?, ..., ZXFJKCHJLJ=?, GXBZ=?": the columns the fill writes, in the order of their values.
std::string FilledColumns() {
    // The placeholders must stay in step with AddFilledValues: one per entry of ZXFJKCKinds, then
    // the sum, then GXBZ.
    std::string text;
    for (const auto& kind : ZXFJKCKinds) text += std::string(kind.Column) + "=?, ";
    return text + ZXFJKCSumColumn + "=?, GXBZ=?";
}

// The values of FilledColumns: the amounts to the cent, their sum, and the calculation mark.
void AddFilledValues(TYKYJSQL& statement, const TYKYJInfo& info) {
    rtl::Currency sum;
    for (const auto& amount : info.Amounts) {
        // Each amount is rounded before it is added, so the stored sum equals the stored columns.
        // Two amounts of 0.004 are stored as 0.00 and 0.00 with sum 0.00, where rounding their
        // total 0.008 would give 0.01.
        const rtl::Currency cents = amount.Round(2);
        statement.Params.emplace_back(cents);
        sum += cents;
    }
    statement.Params.emplace_back(sum);
    statement.Params.emplace_back(1);
}

}  // namespace

// The index found here is also the position in TYKYJInfo::Amounts, so the order of ZXFJKCKinds
// must agree with the Kind constants used as indexes. The code must match exactly; an unknown one
// gives nullopt.
std::optional<int32_t> ZXFJKCKindIndex(std::string_view code) {
    for (size_t i = 0; i < ZXFJKCKinds.size(); ++i) {
        if (code == ZXFJKCKinds[i].Code) return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

// Adds the amounts as they are, without the rounding to cents that AddFilledValues applies, so the
// two sums can differ.
rtl::Currency TYKYJInfo::Sum() const {
    rtl::Currency sum;
    for (const auto& amount : Amounts) sum += amount;
    return sum;
}

// Throws when the month is not a valid yyyymm, so an existing object has a usable FMonth and
// FYear.
TAutoCalcZXFJKC::TAutoCalcZXFJKC(std::string_view month, svclib::IProgressView* progress,
                                 rtl::Ref<payeecore::INsrItems> persons, std::string_view wageCode)
    : FMonth(month),
      FYear(month.substr(0, std::min<size_t>(4, month.size()))),
      FWageCode(wageCode),
      FPersons(std::move(persons)),
      FProgress(framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(progress))),
      FLastError(framework::CreateErrorInfo()) {
    // The month's first day bounds the months counted: a month that names no month counts none.
    const bool digits =
        std::all_of(FMonth.begin(), FMonth.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Length and digits are tested first, so the conversions see only six digits. "201913" passes
    // both tests and is refused here because month 13 cannot be encoded.
    if (FMonth.size() != 6 || !digits ||
        !rtl::TryEncodeDate(rtl::StrToInt(FYear), rtl::StrToInt(FMonth.substr(4)), 1)) {
        throw rtl::Exception(rtl::Format("所得月份[%s]不正确。", {FMonth}));
    }
    FDB = framework::GlobalVarsMainDB("数据库连接不可用。");
    FCommand = FDB->NewCommand();
    FQuery = FDB->NewQuery();
    FKJYWRID = framework::GlobalVarsKJYWRID();
    // The NSRID lookups answer only while the list hashes.
    if (FPersons && !FPersons->GetHashEnabled()) {
        FPersons->SetHashEnabled(true);
        FPersons->SetNeedReHash(true);
    }
}

// Closes the progress display for the paths that return after a failure having only hidden it.
TAutoCalcZXFJKC::~TAutoCalcZXFJKC() {
    FProgress->Hide();
    FProgress->Finish();
}

// Covering fill: reading and writing are two phases, each with a progress run of its own from 0 to
// 100. A failed read returns -1 before any wage row is touched.
int32_t TAutoCalcZXFJKC::AutoDeduct() {
    return framework::RunGuarded(FLastError.Get(), Qualified("AutoDeduct"), [&]() -> int32_t {
        FProgress->Start("正在准备专项附加扣除自动抵扣，请稍候...", 100, DeductProgressTitle);
        if (QueryKCJEB() != 0) {
            FProgress->Hide();
            return -1;
        }
        FProgress->Hide();
        FProgress->Start("正在进行专项附加扣除自动抵扣，请稍候...", 100, DeductProgressTitle);
        return UpdateZXFJKC() == 0 ? 0 : -1;
    });
}

// Fill that keeps the amounts a row already holds. One progress run spans both phases, and
// UpdateZXFJKCNoCover continues from the position where the reading stopped.
int32_t TAutoCalcZXFJKC::AutoDeductNoCover() {
    return framework::RunGuarded(
        FLastError.Get(), Qualified("AutoDeductNoCover"), [&]() -> int32_t {
            FProgress->Start("正在进行专项附加扣除自动抵扣，请稍候...", 100, DeductProgressTitle);
            // The reading takes the first part of the bar, the writing the rest.
            FProgress->BeginSubRange(0, rtl::RandomBelow(20));
            // The result is kept until the sub-range has ended, so the range is closed after a
            // failed read too.
            const int32_t read = QueryKCJEB();
            FProgress->EndSubRange();
            if (read != 0) {
                FProgress->Hide();
                return -1;
            }
            FProgress->Hide();
            return UpdateZXFJKCNoCover() == 0 ? 0 : -1;
        });
}

// Returns zero for an unknown kind or a person without an entry, which lets QueryKCJEB add to the
// result without creating the entry first.
rtl::Currency TAutoCalcZXFJKC::GetData(std::string_view nsrid, std::string_view kind) {
    try {
        const auto index = ZXFJKCKindIndex(kind);
        const TYKYJInfo* info = InfoOf(FDeductTable, nsrid);
        if (!index || !info) return {};
        return info->Amounts[*index];
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + Qualified("GetData") + "]" + e.what());
        return {};
    }
}

// Replaces the amount rather than adding to it; a caller that accumulates passes the new total.
// The person's entry is created on the first amount. An unknown kind is only logged, as the
// exception does not leave this method.
void TAutoCalcZXFJKC::SetData(std::string_view nsrid, std::string_view kind, rtl::Currency amount) {
    try {
        const auto index = ZXFJKCKindIndex(kind);
        if (!index) throw rtl::Exception(rtl::Format("扣除类型[%s]不支持。", {std::string(kind)}));
        TYKYJInfo* info = InfoOf(FDeductTable, nsrid);
        if (!info) info = &NewInfo(FDeductTable, FDeductInfos, nsrid);
        info->Amounts[*index] = amount;
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + Qualified("SetData") + "]" + e.what());
    }
}

// Decides whether a deduction row counts for FMonth and sets `months` to the multiplier of its
// amount: 1 when ydbz is 0, the number of months so far this year when it is 1. Whenever the
// result is false, `months` is 0.
bool TAutoCalcZXFJKC::IsDeductMonthValid(std::string_view kind, payeecore::INsrItem& person,
                                         rtl::TDateTime validFrom, rtl::TDateTime validTo,
                                         int32_t ydbz, int32_t& months) {
    months = 0;
    const rtl::TDateTime hired = person.GetRZSGRQ();
    const std::string from = rtl::FormatDateTime("yyyymm", validFrom);
    const std::string to = rtl::FormatDateTime("yyyymm", validTo);
    const std::string hire = rtl::FormatDateTime("yyyymm", hired);
    // The yyyymm texts have a fixed width, so comparing them as text compares them in time. The
    // end is held only against the hiring month and the year: for 201906, a validity that ended in
    // 201902 still counts, while one that ended in 201812 does not.
    bool valid = hire <= FMonth && from <= FMonth && to >= hire && to.substr(0, 4) >= FYear;
    if (valid && ydbz == 0) {
        months = 1;
    } else if (valid && ydbz == 1) {
        const int32_t year = rtl::StrToInt(FYear);
        // The count starts at the latest of January 1, the hiring day and the start of validity.
        // For 201906, with hiring in 2018 and validity from 2019-03-15 to 2019-12-31, it runs from
        // March to June: 6 - 3 + 1 = 4.
        const rtl::TDateTime start =
            std::max({rtl::EncodeDate(year, 1, 1), rtl::DateOf(hired), rtl::DateOf(validFrom)});
        const rtl::TDateTime end = std::min(
            rtl::DateOf(validTo), rtl::EncodeDate(year, rtl::StrToInt(FMonth.substr(4)), 1));
        // Counting by whole months ignores the day: a start on June 15 and an end on June 1 of the
        // same year still give one month.
        auto ordinal = [](rtl::TDateTime d) { return rtl::YearOf(d) * 12 + rtl::MonthOf(d); };
        months = ordinal(end) - ordinal(start) + 1;
        // A validity that ends before it begins counts nothing.
        if (months <= 0) {
            months = 0;
            valid = false;
        }
    } else {
        // No multiplier is known for another form of amount.
        valid = false;
    }
    framework::DebugWriteLogFmt(
        "【%s】kclx:%s, nsrid:%s, 姓名:%s,入职月份:%s,有效月份起:%s，有效月份止:%s，当前月份:%s。",
        {valid ? "True" : "False", std::string(kind), person.GetNSRID(), person.GetXM(), hire, from,
         to, FMonth});
    return valid;
}

// Reads the year's deduction rows and accumulates amount times months per person and kind in
// FDeductTable. Rows that fail a check are skipped without failing the run; only a query that
// cannot be opened returns -1 from here directly.
int32_t TAutoCalcZXFJKC::QueryKCJEB() {
    const std::string step = Qualified("QueryKCJEB");
    return framework::RunGuarded(FLastError.Get(), step, [&]() -> int32_t {
        FProgress->SetPosition(0);
        // Each deduction row once, for the persons with a regular-wage row in the month (a
        // person with several wage rows must not count twice).
        TYKYJSQL select(std::string("SELECT b.NSRID, b.KCLX, b.KCYXQQ, b.KCYXQZ, b.KCJE, b.YDBZ "
                                    "FROM ") +
                            KCJEBTableName + " b WHERE b.KJYWRID=? AND b.BSND=? AND b.KCLX IN (",
                        {FKJYWRID, FYear});
        // One placeholder per known kind restricts the rows to kinds that have a place in Amounts.
        for (size_t i = 0; i < ZXFJKCKinds.size(); ++i) {
            select.Add(i == 0 ? "?" : ",?", {ZXFJKCKinds[i].Code});
        }
        select.Add(std::string(") AND EXISTS (SELECT 1 FROM ") + GZXJTableName +
                       " a WHERE a.KJYWRID=b.KJYWRID AND a.NSRID=b.NSRID AND a.SDXM=? AND "
                       "a.SDYF=?) ORDER BY b.rowid",
                   {FWageCode, FMonth});
        framework::DebugWriteLog(step + " SQL:" + select.SQL);
        FQuery->SetSQL(select.SQL);
        select.BindTo(*FQuery);
        if (!FQuery->Open()) {
            DBFailed(step, select.SQL, FQuery->GetLastError());
            return -1;
        }
        // The ordinal below starts at 0, so the last record has the position count - 1.
        FProgress->SetMax(FQuery->GetRecordCount() - 1);
        for (int32_t ordinal = 0; !FQuery->Eof(); FQuery->Next(), ++ordinal) {
            // The field numbers follow the SELECT list: NSRID, KCLX, KCYXQQ, KCYXQZ, KCJE, YDBZ.
            auto record = FQuery->GetRecord();
            const std::string nsrid = record->Field(0)->AsString();
            auto person = FindNsrItem(nsrid);
            // A person missing from the list is left out; without a list no person is found and
            // nothing is accumulated.
            if (!person) continue;
            const std::string kind = record->Field(1)->AsString();
            const auto validFrom = rtl::TryParseDateTime(record->Field(2)->AsText());
            const auto validTo = rtl::TryParseDateTime(record->Field(3)->AsText());
            const rtl::Currency amount = record->Field(4)->AsCurrency();
            // The module's rows are outside data: a row without its dates or with an amount
            // out of range is left out rather than guessed at.
            if (!validFrom || !validTo || amount < rtl::Currency() || amount > MaxTaxAmount) {
                framework::DebugWriteLogFmt("%s 跳过扣除记录 nsrid:%s, kclx:%s",
                                            {step, nsrid, kind});
                continue;
            }
            int32_t months = 0;
            if (!IsDeductMonthValid(kind, *person, *validFrom, *validTo,
                                    record->Field(5)->AsInteger(), months)) {
                continue;
            }
            // Several rows of the same kind add up: two rows of 1000 valid for 4 months each give
            // 4000 after the first and 8000 after the second.
            SetData(nsrid, kind, GetData(nsrid, kind) + amount * months);
            FProgress->SetPosition(ordinal);
            framework::ProcessMessages();
        }
        FQuery->Close();
        FProgress->SetPosition(100);
        FProgress->Finish();
        return 0;
    });
}

// Covering write. The progress is brought to its end whether or not the write succeeded; the
// return value alone tells which.
int32_t TAutoCalcZXFJKC::UpdateZXFJKC() {
    const std::string step = Qualified("UpdateZXFJKC");
    framework::DebugWriteLog("性能问题：TAutoCalcZXFJKC.UpdateZXFJKC begin");
    const int32_t result = framework::RunGuarded(FLastError.Get(), step, [&]() -> int32_t {
        FProgress->SetPosition(0);
        return WriteMonth(step, true);
    });
    FProgress->SetPosition(100);
    FProgress->Finish();
    framework::DebugWriteLog("性能问题：TAutoCalcZXFJKC.UpdateZXFJKC end");
    return result;
}

int32_t TAutoCalcZXFJKC::UpdateZXFJKCNoCover() {
    const std::string step = Qualified("UpdateZXFJKCNoCover");
    // Takes over the rest of the bar from wherever the reading left it.
    FProgress->BeginSubRange(FProgress->GetPosition(), 100);
    const int32_t result = framework::RunGuarded(
        FLastError.Get(), step, [&]() -> int32_t { return WriteMonth(step, false); });
    FProgress->EndSubRange();
    FProgress->Hide();
    return result;
}

// Writes the computed amounts into the month's wage rows, with the clearing and the updates inside
// one transaction. With `cover` the computed amounts replace what was there; without it they only
// fill kinds that hold nothing positive. Returns 0 only after the commit.
int32_t TAutoCalcZXFJKC::WriteMonth(std::string_view step, bool cover) {
    dbgate::TTransactionScope transaction(*FDB);
    if (!transaction.Started()) {
        DBFailed(step, "BEGIN", transaction.Error());
        return -1;
    }
    if (!GetCurYKYJData()) {
        // Replaces the general database text that a failed read has set; the covering fill keeps
        // that text.
        if (!cover) FLastError->SetError(1, "获取当前预扣预缴数据失败");
        return -1;
    }
    // The loop below visits only persons with computed deductions, so the clearing is what removes
    // old amounts from persons who no longer have one.
    if (cover && !ClearWageRows()) return -1;
    const int32_t total = FDeductTable.Count();
    if (cover) FProgress->SetMax(total);
    const rtl::Currency zero;
    // Each person whose row holds the amounts after the run counts, written now or already
    // holding them: a second identical fill reports what the first did.
    int32_t filled = 0;
    for (int32_t i = 0; i < total; ++i) {
        const TYKYJInfo* computed = InfoOf(FDeductTable, FDeductTable.GetKey(i));
        if (!computed || !FindNsrItem(computed->NSRID)) continue;
        // Works on a copy, so the exclusions and kept amounts below do not change the computed
        // values in FDeductTable.
        TYKYJInfo info = *computed;
        auto& amounts = info.Amounts;
        if (cover) {
            // Loan interest and rent exclude each other: with both, the user must choose.
            if (amounts[KindZFDKLXZC] > zero && amounts[KindZFZJZC] > zero) {
                amounts[KindZFDKLXZC] = zero;
                amounts[KindZFZJZC] = zero;
            }
        } else {
            const TYKYJInfo* current = InfoOf(FCurTable, computed->NSRID);
            if (!current) continue;
            const auto& held = current->Amounts;
            // These three kinds are settled independently: a positive held amount wins, and a held
            // zero takes the computed one. With 1000 held and 4000 computed the row keeps 1000.
            for (int32_t k : {KindZNJYZC, KindJXJYZC, KindSYLRZC}) {
                if (held[k] > zero) amounts[k] = held[k];
            }
            // A housing kind the row holds stays alone; with neither, both computed ones go in.
            if (held[KindZFDKLXZC] > zero) {
                amounts[KindZFDKLXZC] = held[KindZFDKLXZC];
                amounts[KindZFZJZC] = zero;
            } else if (held[KindZFZJZC] > zero) {
                amounts[KindZFZJZC] = held[KindZFZJZC];
                amounts[KindZFDKLXZC] = zero;
            }
            // A row that keeps what it holds is not written: it needs no new calculation.
            if (amounts == held) {
                ++filled;
                continue;
            }
        }
        // A failed update is logged and leaves this person out of the count, but the loop goes on
        // and the others are still committed.
        if (WriteAmounts(step, info)) ++filled;
        // The covering fill has set the maximum to `total` and reports persons; the other reports
        // percent, so 3 persons give 33, 66 and 100. The product is 64 bits wide to keep it from
        // overflowing, and `total` is at least 1 inside the loop.
        FProgress->SetPosition(cover ? i + 1
                                     : static_cast<int32_t>((i + 1) * int64_t{100} / total));
        framework::ProcessMessages();
    }
    if (!transaction.Commit()) {
        DBFailed(step, "COMMIT", transaction.Error());
        return -1;
    }
    SetResult(filled);
    return 0;
}

// Loads the amounts the month's wage rows hold into FCurTable, one entry per person. WriteMonth
// needs them to decide what a fill without covering keeps.
bool TAutoCalcZXFJKC::GetCurYKYJData() {
    const std::string step = Qualified("GetCurYKYJData");
    return framework::RunGuardedBool(FLastError.Get(), step, [&]() -> bool {
        TStoredRows rows;
        if (!ReadWageRows(step, rows)) return false;
        for (const auto& [rowid, row] : rows) {
            // A person with several wage rows in the month: the first one stands for them.
            if (InfoOf(FCurTable, row.NSRID)) continue;
            TYKYJInfo& info = NewInfo(FCurTable, FCurInfos, row.NSRID);
            // Copies only the kinds; the stored sum that follows them in Values is left behind.
            std::copy_n(row.Values.begin(), info.Amounts.size(), info.Amounts.begin());
        }
        return true;
    });
}

// Returns an empty reference when there is no list or the person is not in it, so callers must
// test the result.
rtl::Ref<payeecore::INsrItem> TAutoCalcZXFJKC::FindNsrItem(std::string_view nsrid) {
    if (!FPersons) return {};
    const int32_t index = FPersons->IndexOfNsrID(nsrid);
    return index < 0 ? rtl::Ref<payeecore::INsrItem>() : FPersons->GetNsrItem(index);
}

// Reads every wage row of the agent, code and month, keyed by rowid. `rows` is emptied only once
// the query is open, so a failed read leaves it as it was.
bool TAutoCalcZXFJKC::ReadWageRows(std::string_view step, TStoredRows& rows) {
    std::string columns = "rowid, NSRID";
    for (const auto& kind : ZXFJKCKinds) columns += std::string(", ") + kind.Column;
    columns += std::string(", ") + ZXFJKCSumColumn;
    const TYKYJSQL select("SELECT " + columns + " FROM " + GZXJTableName +
                              " WHERE KJYWRID=? AND SDXM=? AND SDYF=? ORDER BY rowid",
                          {FKJYWRID, FWageCode, FMonth});
    framework::DebugWriteLog(std::string(step) + " SQL:" + select.SQL);
    auto query = FDB->NewQuery();
    query->SetSQL(select.SQL);
    select.BindTo(*query);
    if (!query->Open()) {
        DBFailed(step, select.SQL, query->GetLastError());
        return false;
    }
    rows.clear();
    // A negative record count would become a huge size after the cast, so it is raised to 0.
    rows.reserve(static_cast<size_t>(std::max(0, query->GetRecordCount())));
    for (; !query->Eof(); query->Next()) {
        auto record = query->GetRecord();
        TStoredRow row;
        row.NSRID = record->Field(1)->AsString();
        for (size_t i = 0; i < row.Values.size(); ++i) {
            // Fields 0 and 1 are the rowid and NSRID, so the values start at 2: the kinds in the
            // order of ZXFJKCKinds, then the sum.
            row.Values[i] = record->Field(static_cast<int32_t>(i) + 2)->AsCurrency();
        }
        rows.emplace(record->Field(0)->AsInt64(), std::move(row));
    }
    query->Close();
    return true;
}

// Sets the filled columns to zero in the whole month or only for the listed persons, depending on
// FWholeMonth. The cleared rows get GXBZ 1 like the written ones. The first statement that fails
// stops the clearing, and WriteMonth then returns without committing.
bool TAutoCalcZXFJKC::ClearWageRows() {
    const std::string step = Qualified("UpdateZXFJKC");
    const TYKYJInfo zero;
    auto run = [&](TYKYJSQL& clear) {
        // Added last, after a possible list of persons. Rows whose sum is already zero are left
        // untouched, GXBZ included.
        clear.Add(" AND " + std::string(ZXFJKCSumColumn) + " > 0");
        framework::DebugWriteLog(step + " SQL:" + clear.SQL);
        FCommand->SetSQL(clear.SQL);
        clear.BindTo(*FCommand);
        if (FCommand->Execute()) return true;
        FLastError->SetError(1, "清除数据失败:" + FCommand->GetLastError());
        framework::DebugLogFailedSQL(
            rtl::Format("%s 执行SQL异常，原因：%s。", {step, FCommand->GetLastError()}), clear.SQL);
        return false;
    };
    // Builds a new statement for each slice, since parameters accumulate in it. They must be added
    // in the order of the placeholders: column values, keys, then the persons.
    auto head = [&] {
        TYKYJSQL clear("UPDATE " + std::string(GZXJTableName) + " SET " + FilledColumns());
        AddFilledValues(clear, zero);
        clear.Add(" WHERE KJYWRID=? AND SDYF=? AND SDXM=?", {FKJYWRID, FMonth, FWageCode});
        return clear;
    };
    if (FWholeMonth) {
        TYKYJSQL clear = head();
        return run(clear);
    }
    // Only the listed persons' rows, a slice of persons per statement.
    const int32_t count = FPersons ? FPersons->GetCount() : 0;
    // 1200 persons take three statements of 500, 500 and 200. An empty or absent list runs none
    // and counts as success.
    for (int32_t first = 0; first < count; first += static_cast<int32_t>(ClearChunk)) {
        TYKYJSQL clear = head();
        clear.Add(" AND NSRID IN (");
        const int32_t last = std::min(count, first + static_cast<int32_t>(ClearChunk));
        for (int32_t i = first; i < last; ++i) {
            clear.Add(i == first ? "?" : ",?", {FPersons->GetNsrItem(i)->GetNSRID()});
        }
        clear.Add(")");
        if (!run(clear)) return false;
    }
    return true;
}

// Selects by person and wage code, not by rowid, so a person with several such rows in the month
// gets the same amounts in each. A failure is logged but not put into FLastError, as WriteMonth
// carries on with the next person.
bool TAutoCalcZXFJKC::WriteAmounts(std::string_view step, const TYKYJInfo& info) {
    TYKYJSQL update("UPDATE " + std::string(GZXJTableName) + " SET " + FilledColumns());
    AddFilledValues(update, info);
    update.Add(" WHERE KJYWRID=? AND SDYF=? AND NSRID=? AND SDXM=?",
               {FKJYWRID, FMonth, info.NSRID, FWageCode});
    FCommand->SetSQL(update.SQL);
    update.BindTo(*FCommand);
    if (FCommand->Execute()) return true;
    framework::DebugLogFailedSQL(
        rtl::Format("%s 执行SQL异常，原因：%s。", {std::string(step), FCommand->GetLastError()}),
        update.SQL);
    return false;
}

// The user gets one general text, while the reason and the SQL go to the log only.
void TAutoCalcZXFJKC::DBFailed(std::string_view step, std::string_view sql,
                               std::string_view reason) {
    FLastError->SetError(1, DBFailedText);
    framework::DebugLogFailedSQL(
        rtl::Format("%s 执行SQL异常，原因：%s。", {std::string(step), std::string(reason)}), sql);
}

// Reports success through the error object, with the number of persons filled in the text.
void TAutoCalcZXFJKC::SetResult(int32_t count) { FLastError->SetErrorFmt(1, ResultText, {count}); }

// Returns null for a person without an entry. The table keeps untyped pointers, so only TYKYJInfo
// objects may be put into tables read through here.
TYKYJInfo* TAutoCalcZXFJKC::InfoOf(THashTable& table, std::string_view nsrid) {
    return static_cast<TYKYJInfo*>(table.GetObject(nsrid));
}

// `owner` holds the object and the table only points to it, so the two must be kept together. The
// unique_ptr keeps the address valid when the vector grows. Callers look the person up first and
// come here only when there is no entry.
TYKYJInfo& TAutoCalcZXFJKC::NewInfo(THashTable& table,
                                    std::vector<std::unique_ptr<TYKYJInfo>>& owner,
                                    std::string_view nsrid) {
    owner.push_back(std::make_unique<TYKYJInfo>());
    TYKYJInfo& info = *owner.back();
    info.NSRID = nsrid;
    table.Put(nsrid, &info);
    return info;
}

}  // namespace withholdcore
