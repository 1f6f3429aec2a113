#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dbgate/DBParam.h"
#include "dbgate/IDBValue.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

// The stored side of the income rows: which columns each income table holds, in the order the
// managers insert them, how each is stored and where its value lives in the row. The managers
// build their inserts, updates and deletes from it (every value a bound parameter) and read
// loaded fields through it. Table and column names never come from outside text.
namespace withholdcore {

// The income tables; each has a BBG table of the same columns.
enum class TIncomeTable : uint8_t { GZXJ, FGZXJ, QNJ, NJLQ };

inline constexpr const char* GZXJTableName = "Ulv_YKYJ_GZXJB";
inline constexpr const char* GZXJBBGTableName = "Ulv_YKYJ_GZXJBBG";
inline constexpr const char* FGZXJTableName = "Ulv_YKYJ_FGZXJB";
inline constexpr const char* FGZXJBBGTableName = "Ulv_YKYJ_FGZXJBBG";
inline constexpr const char* QNJTableName = "Ulv_YKYJ_QNJMXB";
inline constexpr const char* QNJBBGTableName = "Ulv_YKYJ_QNJMXBBG";
inline constexpr const char* NJLQTableName = "Ulv_YKYJ_NJLQMXB";
inline constexpr const char* NJLQBBGTableName = "Ulv_YKYJ_NJLQMXBBG";
// The calculation's result tables: wages (with the split of each person's wage tax over the
// wage items), labour and the other items, bonus, annuity.
inline constexpr const char* SplitTable = "Ulv_YKYJ_GZXJFCB";
inline constexpr const char* WageResultTable = "Ulv_YKYJ_GZXJJSB";
inline constexpr const char* NonWageResultTable = "Ulv_YKYJ_FGZXJJSB";
inline constexpr const char* QNJResultTable = "Ulv_YKYJ_QNJMXJSB";
inline constexpr const char* NJLQResultTable = "Ulv_YKYJ_NJLQJSB";
// Added to a join of split rows A with wage rows B on the item: a split row stands for the wage
// row of its period; one without a period (previous-period figures only) joins by the item.
inline constexpr const char* SplitRowOfWageRow =
    "AND (A.QSRQ = '' OR (A.QSRQ = B.QSRQ AND A.ZZRQ = B.ZZRQ))";

const char* IncomeTableName(TIncomeTable table);
const char* IncomeBBGTableName(TIncomeTable table);

// How a value is stored: Int and Bool (0/1) as integers, Text, Date as "yyyy-mm-dd", Amount
// rounded to two decimals.
enum class TIncomeStore : uint8_t { Int, Bool, Text, Date, Amount };

// What a column does in the statements: Key identifies the row for update and delete; Set is
// written by insert and update; Insert only by the insert (the wage row's tag, the annuity row's
// period dates).
enum class TIncomeUse : uint8_t { Key, Set, Insert };

struct TIncomeColumn {
    const char* Name;
    TIncomeStore Store;
    TIncomeUse Use;
    // The row's value in its stored form.
    // Throws rtl::Exception when the row lacks the part the column belongs to.
    dbgate::DBParam (*Value)(IUlv_YKYJ_TaxItem&);
    // Sets the row from a loaded value; nil for the columns the row derives (totals) or the base
    // sets itself (NSRID, SDXM).
    // Throws rtl::Exception when the row lacks the part the column belongs to.
    void (*Read)(IUlv_YKYJ_TaxItem&, dbgate::IDBValue&);
};

// The columns of the table, in insert order.
std::span<const TIncomeColumn> IncomeColumns(TIncomeTable table);
// The column of that name (ASCII case ignored); nil when the table has none.
const TIncomeColumn* FindIncomeColumn(TIncomeTable table, std::string_view name);

// The statements of one row, on the table's main table. The row must be of the table's kind.
// Throws rtl::Exception when it is not.
TYKYJSQL IncomeInsertSQL(TIncomeTable table, IUlv_YKYJ_TaxItem& row);
TYKYJSQL IncomeUpdateSQL(TIncomeTable table, IUlv_YKYJ_TaxItem& row);
TYKYJSQL IncomeDeleteSQL(TIncomeTable table, IUlv_YKYJ_TaxItem& row);

// Hands a loaded field to the row through the column of that name; false when the table has no
// such column or the row derives it.
// Throws rtl::Exception when the row lacks the part the column belongs to.
bool ReadIncomeField(TIncomeTable table, std::string_view name, dbgate::IDBValue& field,
                     IUlv_YKYJ_TaxItem& row);

}  // namespace withholdcore
