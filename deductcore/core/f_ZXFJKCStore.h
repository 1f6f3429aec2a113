#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "framework/f_FieldColumns.h"
#include "rtl/Currency.h"

// Where and how each deduction kind keeps its records: the main table (one record per company,
// person and year), the detail row tables, the loan items and co-supporters, and the amounts the
// wage fill reads (Ulv_ZXFJKC_KCJEB), rewritten with every save and delete in the same
// transaction. Every value is a bound parameter.
namespace deductcore {

// The six kinds in the order of their view codes 08-01 .. 08-06.
enum class TKind : int32_t { JXJY, ZFZJ, ZNJY, DBYL, ZFDK, SYLR };
inline constexpr TKind AllKinds[] = {TKind::JXJY, TKind::ZFZJ, TKind::ZNJY,
                                     TKind::DBYL, TKind::ZFDK, TKind::SYLR};

using TMainColumn = framework::TFieldColumn<IUlv_ZXFJKC_SBZB>;
using TRowColumn = framework::TFieldColumn<IUlv_ZXFJKC_SBMXB>;

// One detail row table: its columns (the common ones first), a new row of its class and whether
// a row belongs here.
struct TRowTable {
    const char* Table;
    std::vector<TRowColumn> Columns;
    rtl::Ref<IUlv_ZXFJKC_SBMXB> (*NewRow)();
    bool (*Holds)(IUlv_ZXFJKC_SBMXB& row);
};

struct TKindDef {
    TKind Kind;
    // "继续教育" and so on, for messages.
    const char* Name;
    // The code of the kind in the amounts table.
    const char* KCLX;
    const char* MainTable;
    // The column file's name, without extension.
    const char* ColumnFile;
    std::vector<TMainColumn> MainColumns;
    std::vector<TRowTable> RowTables;
    rtl::Ref<IUlv_ZXFJKC_SBZB> (*NewRecord)();
};

const TKindDef& KindDef(TKind kind);

// The loan-item and co-supporter tables and their columns.
inline constexpr const char* DKFSTable = "Ulv_ZXFJKC_DKFSMXB";
inline constexpr const char* GTSYRTable = "Ulv_ZXFJKC_GTSYR";
const std::vector<framework::TFieldColumn<IUlv_ZXFJKC_DKFSItem>>& DKFSColumns();
const std::vector<framework::TFieldColumn<IUlv_ZXFJKC_GTSYR>>& GTSYRColumns();
// The amounts table of the wage fill.
inline constexpr const char* KCJEBTable = "Ulv_ZXFJKC_KCJEB";

// The records of the company and year (of one person when `nsrid` is not empty) with their rows,
// ordered by person. Throws rtl::Exception when a select fails.
std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>> LoadRecords(const TKindDef& def, int32_t kjywrid,
                                                    std::string_view year,
                                                    std::string_view nsrid = {});

// Writes the record (stamped with the current company, income month and time), its rows and the
// person's amounts of the kind and year, replacing what was stored, in one transaction (a
// savepoint of an open one). Rows marked deleted that were never reported are dropped.
// Throws rtl::Exception when a statement fails; nothing is changed then.
void StoreRecord(const TKindDef& def, IUlv_ZXFJKC_SBZB& record);

// Removes the records with their rows and amounts, in one transaction; a record with a reported
// row is kept with every row marked deleted and its state "to be reported" instead.
// Throws rtl::Exception when a statement fails; nothing is changed then.
void RemoveRecords(const TKindDef& def, const std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>>& records);

// Rewrites the person's amounts of the kind and year from the record (nil: none), inside the
// caller's transaction. Throws rtl::Exception when a statement fails.
void WriteAmounts(dbgate::IDBCommand& command, const TKindDef& def, int32_t kjywrid,
                  std::string_view nsrid, std::string_view year, IUlv_ZXFJKC_SBZB* record);

// Whether the person has a record of the kind and year with a row that is not deleted.
// Throws rtl::Exception when the select fails.
bool HasLiveRows(const TKindDef& def, int32_t kjywrid, std::string_view nsrid,
                 std::string_view year);

}  // namespace deductcore
