// The month run writes the wage results of many persons with a few statements in one savepoint:
// statements and savepoints per person cost the run most of its time.
#include <algorithm>
#include <string>
#include <vector>

#include "dbgate/TransactionScope.h"
#include "framework/f_GlobalVarsGetters.h"
#include "withholdcore/calc/f_YKYJPreviousTaxImpl.h"
#include "withholdcore/calc/f_YKYJTaxCalcImpl.h"
#include "withholdcore/calc/f_YKYJTaxCalcSplit.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

namespace withholdcore {

namespace {

constexpr const char* BatchLineBreak = "\r\n";
// Rows of one multi-row insert: under the 999 bound values that every SQLite build allows.
constexpr size_t RowsPerInsert = 45;

rtl::Currency BatchAmount(rtl::Currency value) { return value.Round(2); }

// "(?, ?), (?, ?)" for `rows` rows of `width` values.
std::string RowMarks(size_t rows, size_t width) {
    std::string one = "(";
    one += FieldPlaceholders(width);
    one += ')';
    std::string marks;
    for (size_t i = 0; i < rows; ++i) {
        if (i > 0) marks += ", ";
        marks += one;
    }
    return marks;
}

}  // namespace

std::vector<std::pair<int64_t, int64_t>> TYKYJTaxCalcManager::RowIdRanges(
    std::vector<int64_t> rowIds) {
    std::sort(rowIds.begin(), rowIds.end());
    rowIds.erase(std::unique(rowIds.begin(), rowIds.end()), rowIds.end());
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (size_t first = 0; first < rowIds.size();) {
        size_t last = first;
        while (last + 1 < rowIds.size() && rowIds[last + 1] == rowIds[last] + 1) ++last;
        ranges.emplace_back(rowIds[first], rowIds[last]);
        first = last + 1;
    }
    return ranges;
}

const char* const TYKYJTaxCalcManager::WageResultColumns =
    "KJYWRID, SDYF, NSRID, SRE, MSSR, ZXKC, QTKC, ZXFJKC, KCXMHJ, JCFY, YNSSDE, SL, SSKCS, YNSE, "
    "JMSE, YINGKJSE, YKJSE, YBTSE, ZYKCDJZE";
const char* const TYKYJTaxCalcManager::SplitRowColumns =
    "KJYWRID, SDYF, NSRID, SDXM, SRE, MSSR, ZXKC, ZXFJKC, QTKC, JCFY, YNSSDE, SL, SSKCS, YNSE, "
    "JMSE, YINGKJSE, YKJSE, YBTSE, SBSJBZ, ZYKCDJZE, QSRQ, ZZRQ";

void TYKYJTaxCalcManager::BindWageResultValues(IYKYJCalcItem& item, dbgate::IDBBinding& binding) {
    for (const rtl::Currency value :
         {item.GetSRE(), item.GetMSSR(), item.GetZXKC(), item.GetQTKC(), item.GetZXFJKC(),
          item.GetKCXMHJ(), item.GetJCFY(), item.GetYNSSDE(), item.GetSL(), item.GetSSKCS(),
          item.GetYNSE(), item.GetJMSE(), item.GetYINGKJSE(), item.GetYKJSE(), item.GetYBTSE(),
          item.GetZYKCDJZE()}) {
        binding.BindMoney(BatchAmount(value));
    }
}

void TYKYJTaxCalcManager::BindSplitRowKey(IYKYJSplitItem& row, dbgate::IDBBinding& binding) {
    binding.BindInt(row.GetKJYWRID());
    binding.BindText(row.GetSDYF());
    binding.BindText(row.GetNSRID());
}

void TYKYJTaxCalcManager::BindSplitRowValues(IYKYJSplitItem& row, dbgate::IDBBinding& binding) {
    binding.BindText(row.GetSDXM());
    for (const rtl::Currency value :
         {row.GetSRE(), row.GetMSSR(), row.GetZXKC(), row.GetZXFJKC(), row.GetQTKC(), row.GetJCFY(),
          row.GetYNSSDE(), row.GetSL(), row.GetSSKCS(), row.GetYNSE(), row.GetJMSE(),
          row.GetYINGKJSE(), row.GetYKJSE(), row.GetYBTSE()}) {
        binding.BindMoney(BatchAmount(value));
    }
    binding.BindInt(row.GetStatus());
    binding.BindMoney(BatchAmount(row.GetZYKCDJZE()));
    binding.BindText(row.GetPropTextByName("QSRQ"));
    binding.BindText(row.GetPropTextByName("ZZRQ"));
}

void TYKYJTaxCalcManager::WriteWageResults(const std::vector<TWageResult>& results,
                                           const std::vector<rtl::TCompactString>& flagged,
                                           bool replaceSplits, int32_t& failed,
                                           std::string& text) {
    if (results.empty() || WriteWageBatch(results, flagged, replaceSplits) == 0) return;
    for (const auto& result : results) {
        if (WriteWageResult(result) != 0) {
            ++failed;
            text += FLastError->GetErrorMsg() + BatchLineBreak;
        }
    }
    FLastError->Clear();
}

int32_t TYKYJTaxCalcManager::WriteWageBatch(const std::vector<TWageResult>& results,
                                            const std::vector<rtl::TCompactString>& flagged,
                                            bool replaceSplits) {
    constexpr const char* Step = "DoCalcSingleNsrForWage";
    auto db = framework::GlobalVarsMainDB("执行数据库操作失败，请联系服务商。");
    const int32_t agent = framework::GlobalVarsKJYWRID();
    const std::string month = TUlv_YKYJ_TaxItemManager::CurrentSDYF();
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) return DBFailed(Step, "BEGIN", transaction.Error());

    // Each statement over at most RowsPerInsert rows of `width` values, or with `width` 0 over a
    // list "(?, ?)" of as many single values; `keyed` statements start with the company and the
    // month.
    const auto inChunks = [&](size_t count, const std::string& head, size_t width, bool keyed,
                              auto&& values) {
        for (size_t first = 0; first < count; first += RowsPerInsert) {
            const size_t rows = std::min(RowsPerInsert, count - first);
            std::string sql = head;
            if (width == 0) {
                sql += '(';
                sql += FieldPlaceholders(rows);
                sql += ')';
            } else {
                sql += RowMarks(rows, width);
            }
            const auto bind = [&](dbgate::IDBBinding& binding) {
                if (keyed) {
                    binding.BindInt(agent);
                    binding.BindText(month);
                }
                for (size_t i = first; i < first + rows; ++i) values(i, binding);
            };
            if (ExecSQL(Step, sql, bind) != 0) return false;
        }
        return true;
    };
    const auto person = [&](size_t i, dbgate::IDBBinding& binding) {
        binding.BindText(results[i].NSRID);
    };
    // The persons with previous-period rows to clear: looking at the others' rows costs as much.
    std::vector<size_t> withFlags;
    for (size_t i = 0; i < results.size(); ++i) {
        if (std::binary_search(flagged.begin(), flagged.end(), results[i].NSRID)) {
            withFlags.push_back(i);
        }
    }
    const auto flaggedPerson = [&](size_t k, dbgate::IDBBinding& binding) {
        binding.BindText(results[withFlags[k]].NSRID);
    };
    // Rows already cleared are left as they are: rewriting a row costs as much as changing it.
    const auto ofPersons = [](const char* action, const char* table) {
        const bool update = action[0] == 'U';
        return std::string(action) + table + (update ? " SET GXBZ = 0" : "") +
               " WHERE KJYWRID = ? AND SDYF = ? AND " + (update ? "GXBZ <> 0 AND " : "") +
               "NSRID IN ";
    };
    // The wage rows still flagged, by where they are stored: the run read them in this
    // transaction, so nothing else can have changed them, and no key seek per person is needed.
    std::vector<int64_t> flaggedRows;
    for (const auto& result : results) {
        flaggedRows.insert(flaggedRows.end(), result.FlaggedRows.begin(), result.FlaggedRows.end());
    }
    // A range holds only ids of the list, so it clears exactly the rows listed: the rows of a
    // month, written together, lie in a few ranges, walked in storage order without a seek per
    // row. Rows on their own go into lists as before, one statement for many.
    std::vector<std::pair<int64_t, int64_t>> flaggedRanges;
    std::vector<int64_t> singleRows;
    for (const auto& [first, last] : RowIdRanges(std::move(flaggedRows))) {
        if (first == last) {
            singleRows.push_back(first);
        } else {
            flaggedRanges.emplace_back(first, last);
        }
    }
    const auto clearRanges = [&] {
        const std::string sql =
            std::string("UPDATE ") + GZXJTableName + " SET GXBZ = 0 WHERE rowid BETWEEN ? AND ?";
        for (const auto& [first, last] : flaggedRanges) {
            if (ExecSQL(Step, sql, {static_cast<long long>(first), static_cast<long long>(last)}) !=
                0)
                return false;
        }
        return true;
    };
    std::vector<rtl::Ref<IYKYJSplitItem>> splits;
    for (const auto& result : results) {
        for (int32_t i = 0; i < result.Splits->GetCount(); ++i) {
            if (auto row = result.Splits->GetSplitItem(i)) splits.push_back(row);
        }
    }
    const bool written =
        inChunks(results.size(),
                 std::string("INSERT OR REPLACE INTO ") + WageResultTable + " (" +
                     WageResultColumns + ") VALUES ",
                 19, false,
                 [&](size_t i, dbgate::IDBBinding& binding) {
                     binding.BindInt(agent);
                     binding.BindText(month);
                     binding.BindText(results[i].NSRID);
                     BindWageResultValues(*results[i].Total, binding);
                 }) &&
        (!replaceSplits ||
         inChunks(results.size(), ofPersons("DELETE FROM ", SplitTable), 0, true, person)) &&
        inChunks(splits.size(),
                 std::string("INSERT INTO ") + SplitTable + " (" + SplitRowColumns + ") VALUES ",
                 22, false,
                 [&](size_t i, dbgate::IDBBinding& binding) {
                     BindSplitRowKey(*splits[i], binding);
                     BindSplitRowValues(*splits[i], binding);
                 }) &&
        clearRanges() &&
        inChunks(singleRows.size(),
                 std::string("UPDATE ") + GZXJTableName + " SET GXBZ = 0 WHERE rowid IN ", 0, false,
                 [&](size_t i, dbgate::IDBBinding& binding) { binding.BindInt(singleRows[i]); }) &&
        inChunks(withFlags.size(), ofPersons("UPDATE ", PreviousTaxTable), 0, true, flaggedPerson);
    if (!written) return -1;
    if (!transaction.Commit()) return DBFailed(Step, "COMMIT", transaction.Error());
    return 0;
}

}  // namespace withholdcore
