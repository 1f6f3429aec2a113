/*
 * Saves, loads and deletes deduction records by running one generic set of SQL routines over a
 * description of each kind. MakeKinds builds those descriptions from field-list macros, and
 * KindDef hands them out. LoadRecords selects the main rows first and then hangs detail rows, loan
 * items and co-supporters on them by person and row number. StoreRecord and RemoveRecords each
 * open a transaction and share WriteRecord, which deletes what is stored under the key, inserts
 * everything anew and ends with WriteAmounts. Statement failures travel as exceptions past the
 * Commit, and SaveRecord turns them into an error message.
 */
#include "deductcore/core/f_ZXFJKCStore.h"

#include <algorithm>
#include <map>
#include <utility>

#include "dbgate/IDBQuery.h"
#include "dbgate/TransactionScope.h"
#include "deductcore/api/f_Ulv_ZXFJKC_ResidentId.h"
#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStandards.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"

namespace deductcore {

namespace {

constexpr const char* NoDBText = "数据库连接不可用。";
// ReadFailed and WriteFailed are thrown as they stand, while the database's own reason goes only
// to the log. SaveRecord passes the thrown text on to its caller.
constexpr const char* ReadFailed = "读取专项附加扣除信息失败。";
constexpr const char* WriteFailed = "保存专项附加扣除信息失败。";

// A kind's own field as a column of the common interface; the store only hands it rows of the
// kind's class.
#define ULV_ZXFJKC_CAST_COLUMN(Base, Intf, Name, Kind, CType, Column, Table, Access, Grid,      \
                               Default)                                                         \
    ::framework::TFieldColumn<Base>{                                                            \
        #Name, std::is_same_v<::framework::colform::Column, ::framework::colform::Key>,         \
        [](Base& row) {                                                                         \
            return ::framework::StoredField(::framework::colform::Column{},                     \
                                            dynamic_cast<Intf&>(row).Get##Name());              \
        },                                                                                      \
        [](Base& row, ::dbgate::IDBValue& value) {                                              \
            dynamic_cast<Intf&>(row).Set##Name(::framework::LoadedField<ULV_FIELD_TYPE(CType)>( \
                ::framework::colform::Column{}, value));                                        \
        }},

// These wrappers give the field-list macros the interface the list itself does not name.
// SYLR_COLUMN differs from the others: its columns are typed for the common record interface and
// cast to IUlv_ZXFJKC_SYLRZB at each access.
#define MAIN_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_ZXFJKC_SBZB, __VA_ARGS__)
#define ROW_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_ZXFJKC_SBMXB, __VA_ARGS__)
#define SYLR_COLUMN(...) ULV_ZXFJKC_CAST_COLUMN(IUlv_ZXFJKC_SBZB, IUlv_ZXFJKC_SYLRZB, __VA_ARGS__)
#define DKFS_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_ZXFJKC_DKFSItem, __VA_ARGS__)
#define GTSYR_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_ZXFJKC_GTSYR, __VA_ARGS__)

// With `sylr` set, the list ends with columns whose accessors do a reference dynamic_cast, which
// throws std::bad_cast on a record of another class. So true belongs only to a kind whose
// NewRecord makes a TSYLRZB.
std::vector<TMainColumn> MainColumns(bool sylr) {
    std::vector<TMainColumn> columns{ULV_ZXFJKC_SBZB_FIELDS(MAIN_COLUMN)};
    if (sylr) columns.insert(columns.end(), {ULV_ZXFJKC_SYLRZB_FIELDS(SYLR_COLUMN)});
    return columns;
}

// The common columns come first and the table's own follow. Insert and select both take their
// column list from this one vector, so names and values stay in step.
std::vector<TRowColumn> RowColumns(std::vector<TRowColumn> own) {
    std::vector<TRowColumn> columns{ULV_ZXFJKC_SBMXB_FIELDS(ROW_COLUMN)};
    columns.insert(columns.end(), own.begin(), own.end());
    return columns;
}

// Row is the class NewRow creates and Intf the interface Holds asks for. Row must implement Intf,
// or a loaded row would fail the casts in its own columns and WriteRecord would find no table for
// it. Both lambdas capture nothing, which lets them convert to the plain function pointers in
// TRowTable.
template <class Row, class Intf>
TRowTable RowTable(const char* table, std::vector<TRowColumn> own) {
    return {table, RowColumns(std::move(own)),
            []() -> rtl::Ref<IUlv_ZXFJKC_SBMXB> { return rtl::MakeRef<Row>(); },
            [](IUlv_ZXFJKC_SBMXB& row) { return bool(rtl::Query<Intf>(&row)); }};
}

// UlvRowIntf is not defined here. It is resolved where the macro expands, inside each OwnColumns
// specialization, because the field lists have no argument to carry the interface.
#define ULV_ZXFJKC_ROW_CAST(...) ULV_ZXFJKC_CAST_COLUMN(IUlv_ZXFJKC_SBMXB, UlvRowIntf, __VA_ARGS__)

// Each row table's cast names its own interface through this alias.
template <class Intf>
std::vector<TRowColumn> OwnColumns();
// Defines one OwnColumns specialization per row interface. The primary template has no body, so an
// interface used in TableOf without its OWN_COLUMNS line fails to link instead of yielding a table
// that lacks its columns.
#define OWN_COLUMNS(Intf, FIELDS)                \
    template <>                                  \
    std::vector<TRowColumn> OwnColumns<Intf>() { \
        using UlvRowIntf = Intf;                 \
        return {FIELDS(ULV_ZXFJKC_ROW_CAST)};    \
    }
// A new row interface needs its line here, ahead of the TableOf call in MakeKinds that uses it,
// since a specialization must be declared before its first use.
OWN_COLUMNS(IUlv_ZXFJKC_XLJYMXB, ULV_ZXFJKC_XLJYMXB_FIELDS)
OWN_COLUMNS(IUlv_ZXFJKC_FXLJYMXB, ULV_ZXFJKC_FXLJYMXB_FIELDS)
OWN_COLUMNS(IUlv_ZXFJKC_ZNJYMXB, ULV_ZXFJKC_ZNJYMXB_FIELDS)
OWN_COLUMNS(IUlv_ZXFJKC_ZFDKZCMXB, ULV_ZXFJKC_ZFDKZCMXB_FIELDS)
OWN_COLUMNS(IUlv_ZXFJKC_ZFZJZCMXB, ULV_ZXFJKC_ZFZJZCMXB_FIELDS)
OWN_COLUMNS(IUlv_ZXFJKC_SYLRMXB, ULV_ZXFJKC_SYLRMXB_FIELDS)
OWN_COLUMNS(IUlv_ZXFJKC_DBYLMXB, ULV_ZXFJKC_DBYLMXB_FIELDS)

template <class Row, class Intf>
TRowTable TableOf(const char* table) {
    return RowTable<Row, Intf>(table, OwnColumns<Intf>());
}

// Serves the kinds whose main record has no columns beyond the common ones. The kind is passed in
// because the same class template stands behind several of them.
template <class Intf>
rtl::Ref<IUlv_ZXFJKC_SBZB> NewPlain(TKind kind) {
    return rtl::MakeRef<TSBZBOf<Intf>>(kind);
}

// The push order must match the values of TKind, because KindDef uses the enum value as an index.
// The KCLX codes follow another order: JXJY is first here but has code 0202, while ZNJY is third
// with 0201.
std::vector<TKindDef> MakeKinds() {
    std::vector<TKindDef> kinds;
    // The only kind with two row tables. Its rows share one numbering, which is how LoadRecords
    // can mix them back in their saved order.
    kinds.push_back({TKind::JXJY,
                     "继续教育",
                     "0202",
                     "Ulv_ZXFJKC_JXJYZB",
                     "Ulv_ZXFJKC_JXJYZB",
                     MainColumns(false),
                     {TableOf<TXLJYMXB, IUlv_ZXFJKC_XLJYMXB>("Ulv_ZXFJKC_XLJYMXB"),
                      TableOf<TFXLJYMXB, IUlv_ZXFJKC_FXLJYMXB>("Ulv_ZXFJKC_FXLJYMXB")},
                     [] { return NewPlain<IUlv_ZXFJKC_JXJYZB>(TKind::JXJY); }});
    kinds.push_back({TKind::ZFZJ,
                     "住房租金",
                     "0205",
                     "Ulv_ZXFJKC_ZFZJZCZB",
                     "Ulv_ZXFJKC_ZFZJZCZB",
                     MainColumns(false),
                     {TableOf<TZFZJZCMXB, IUlv_ZXFJKC_ZFZJZCMXB>("Ulv_ZXFJKC_ZFZJZCMXB")},
                     [] { return NewPlain<IUlv_ZXFJKC_ZFZJZCZB>(TKind::ZFZJ); }});
    kinds.push_back({TKind::ZNJY,
                     "子女教育",
                     "0201",
                     "Ulv_ZXFJKC_ZNJYZB",
                     "Ulv_ZXFJKC_ZNJYZB",
                     MainColumns(false),
                     {TableOf<TZNJYMXB, IUlv_ZXFJKC_ZNJYMXB>("Ulv_ZXFJKC_ZNJYMXB")},
                     [] { return NewPlain<IUlv_ZXFJKC_ZNJYZB>(TKind::ZNJY); }});
    kinds.push_back({TKind::DBYL,
                     "大病医疗",
                     "0203",
                     "Ulv_ZXFJKC_DBYLZB",
                     "Ulv_ZXFJKC_DBYLZB",
                     MainColumns(false),
                     {TableOf<TDBYLMXB, IUlv_ZXFJKC_DBYLMXB>("Ulv_ZXFJKC_DBYLMXB")},
                     [] { return NewPlain<IUlv_ZXFJKC_DBYLZB>(TKind::DBYL); }});
    // The loan items are not listed as a row table, since they hang on a house row and not on the
    // record. DeleteStored, WriteRecord and LoadRecords handle DKFSTable separately.
    kinds.push_back({TKind::ZFDK,
                     "住房贷款利息",
                     "0204",
                     "Ulv_ZXFJKC_ZFDKZCZB",
                     "Ulv_ZXFJKC_ZFDKZCZB",
                     MainColumns(false),
                     {TableOf<TZFDKZCMXB, IUlv_ZXFJKC_ZFDKZCMXB>("Ulv_ZXFJKC_ZFDKZCMXB")},
                     [] { return NewPlain<IUlv_ZXFJKC_ZFDKZCZB>(TKind::ZFDK); }});
    // MainColumns(true) and TSYLRZB belong together, as the extra columns cast the record to
    // IUlv_ZXFJKC_SYLRZB. The co-supporters live in GTSYRTable, outside RowTables.
    kinds.push_back({TKind::SYLR,
                     "赡养老人",
                     "0206",
                     "Ulv_ZXFJKC_SYLRZB",
                     "Ulv_ZXFJKC_SYLRZB",
                     MainColumns(true),
                     {TableOf<TSYLRMXB, IUlv_ZXFJKC_SYLRMXB>("Ulv_ZXFJKC_SYLRMXB")},
                     []() -> rtl::Ref<IUlv_ZXFJKC_SBZB> { return rtl::MakeRef<TSYLRZB>(); }});
    return kinds;
}

template <class Row>
std::string Names(const std::vector<framework::TFieldColumn<Row>>& columns) {
    return framework::FieldColumnList(columns);
}

// Names and placeholders come from the same vector that Insert walks for the values, so the nth
// placeholder always meets the nth column.
template <class Row>
std::string InsertSQL(std::string_view table, const std::vector<framework::TFieldColumn<Row>>& c) {
    return "INSERT INTO " + std::string(table) + " (" + Names(c) + ") VALUES (" +
           framework::FieldPlaceholders(c.size()) + ")";
}

// The placeholders run company, year, person, with the person last so that it can be left off.
// Keys and Select bind in this order, so a change here must be made in both.
std::string KeyWhere(bool withPerson) {
    return withPerson ? " WHERE KJYWRID = ? AND ND = ? AND NSRID = ?"
                      : " WHERE KJYWRID = ? AND ND = ?";
}

// Runs a statement; throws the write failure text, logging the statement and the reason.
void Run(dbgate::IDBCommand& command, const std::string& sql,
         const std::vector<dbgate::DBParam>& params) {
    // One command object serves every statement of a save, and their parameter counts differ.
    // Clearing first keeps values of a longer statement from lingering in a shorter one.
    command.ClearParams();
    command.SetSQL(sql);
    // Parameter positions count from 0, so the vector must list its values in the order of the
    // question marks.
    for (size_t i = 0; i < params.size(); ++i) command.SetParam(static_cast<int32_t>(i), params[i]);
    if (command.Execute()) return;
    framework::DebugLogFailedSQL(std::string("[TZXFJKCStore]") + WriteFailed + command.GetLastError(),
                                 sql);
    // Throwing, not returning a flag, takes control out of StoreRecord or RemoveRecords before
    // their Commit, so no caller in between has to check each statement.
    throw rtl::Exception(WriteFailed);
}

// Reads the values from the row at this moment, so keys, numbers and time stamps must be set on it
// beforehand.
template <class Row>
void Insert(dbgate::IDBCommand& command, std::string_view table,
            const std::vector<framework::TFieldColumn<Row>>& columns, Row& row) {
    std::vector<dbgate::DBParam> params;
    for (const auto& c : columns) params.push_back(c.Value(row));
    Run(command, InsertSQL(table, columns), params);
}

// Opens a select of a company's year (and person); throws the read failure text.
rtl::Ref<dbgate::IDBQuery> Select(dbgate::IDBMechanism& db, const std::string& sql, int32_t kjywrid,
                                  std::string_view year, std::string_view nsrid) {
    auto query = db.NewQuery();
    query->SetSQL(sql);
    query->SetParam(0, kjywrid);
    query->SetParam(1, year);
    // The third value is bound only for a given person. The SQL must therefore hold a third
    // placeholder exactly when `nsrid` is not empty, which LoadRecords ensures by passing the same
    // condition to KeyWhere.
    if (!nsrid.empty()) query->SetParam(2, nsrid);
    if (!query->Open()) {
        framework::DebugLogFailedSQL(
            std::string("[TZXFJKCStore]") + ReadFailed + query->GetLastError(), sql);
        throw rtl::Exception(ReadFailed);
    }
    return query;
}

// Handed to AmountRows as its rent lookup. When the dictionary service or the rent dictionary is
// absent the answer is a default amount, not an exception, so the save goes on.
rtl::Currency RentOf(std::string_view city) {
    auto dicts = framework::GetCodeDictService();
    auto rent = dicts ? dicts->GetZFZJDKJECodeDict() : nullptr;
    return rent ? rent->GetDKJEByCode(city) : rtl::Currency();
}

// Takes person before year but returns year before person, to fit KeyWhere. The views are copied
// into strings so the parameters own their text.
std::vector<dbgate::DBParam> Keys(int32_t kjywrid, std::string_view nsrid, std::string_view year) {
    return {kjywrid, std::string(year), std::string(nsrid)};
}

// Clears all tables of the kind except the amounts, which WriteAmounts deletes itself. Both
// callers run WriteAmounts afterwards in the same transaction.
void DeleteStored(dbgate::IDBCommand& command, const TKindDef& def, int32_t kjywrid,
                  std::string_view nsrid, std::string_view year) {
    const auto keys = Keys(kjywrid, nsrid, year);
    Run(command, "DELETE FROM " + std::string(def.MainTable) + KeyWhere(true), keys);
    for (const TRowTable& t : def.RowTables)
        Run(command, "DELETE FROM " + std::string(t.Table) + KeyWhere(true), keys);
    // Only loan records write to DKFSTable and only SYLR records to GTSYRTable, so other kinds
    // skip the statement.
    if (def.Kind == TKind::ZFDK)
        Run(command, "DELETE FROM " + std::string(DKFSTable) + KeyWhere(true), keys);
    if (def.Kind == TKind::SYLR)
        Run(command, "DELETE FROM " + std::string(GTSYRTable) + KeyWhere(true), keys);
}

// Stamps and writes the record with its parts; its rows are renumbered.
void WriteRecord(dbgate::IDBCommand& command, const TKindDef& def, IUlv_ZXFJKC_SBZB& record) {
    const int32_t kjywrid = framework::GlobalVarsKJYWRID();
    // The delete and all child rows use the person and year the record holds now, whatever keys
    // its rows came with.
    const std::string nsrid = record.GetNSRID(), year = record.GetND();
    const rtl::TDateTime now = rtl::Now();
    // These stamps have to precede the insert below, because the column accessors read them from
    // the record itself.
    record.SetKJYWRID(kjywrid);
    record.SetSDYF(framework::GlobalVarsSystemBusinessInfo()->GetSDYF());
    record.SetGXSJ(now);
    // Deleting first makes a save work the same for a new and an existing record, and clears rows
    // that the record no longer has.
    DeleteStored(command, def, kjywrid, nsrid, year);
    Insert(command, def.MainTable, def.MainColumns, record);

    auto rows = record.GetSBMXBs();
    // A deleted row the tax authority never had goes at once.
    for (int32_t i = rows->GetCount() - 1; i >= 0; --i) {
        auto row = rows->GetSBMXB(i);
        // The loop runs backwards because Delete moves the later rows down. With rows 0 to 3 and
        // row 2 removed, the former row 3 becomes 2 and has already been checked. The rows leave
        // the caller's record too, not just the database.
        if (row->GetBGLX() == BGLXDeleted && row->GetSBZT() != SBZTReported) rows->Delete(i);
    }
    // Numbering starts after the removal, so the stored numbers have no gaps: if the second of
    // three rows is dropped, the others become 1 and 2.
    for (int32_t i = 0; i < rows->GetCount(); ++i) {
        auto row = rows->GetSBMXB(i);
        row->SetKJYWRID(kjywrid);
        row->SetNSRID(nsrid);
        row->SetND(year);
        // The number counts across all row tables of the kind. A degree, a vocational and another
        // degree row get 1, 2 and 3, so one table holds 1 and 3 and the other holds 2.
        row->SetMXXH(i + 1);
        // A row that already has a time keeps it; only an unset one gets the time of this save.
        // The record's own time is renewed on every save.
        if (row->GetGXSJ() <= 0) row->SetGXSJ(now);
        const TRowTable* table = nullptr;
        for (const TRowTable& t : def.RowTables)
            if (t.Holds(*row)) table = &t;
        // A row of a foreign class stops the whole save. Skipping it would lose the row silently,
        // as the old rows are already deleted at this point.
        if (!table) throw rtl::Exception(std::string("明细行不属于") + def.Name + "。");
        Insert(command, table->Table, table->Columns, *row);
        if (auto house = rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(row)) {
            for (auto item : {house->GetGJJDKItem(), house->GetSYDKItem()}) {
                // A house may have either loan part, both or neither; a part with empty DKFS is
                // not stored.
                if (!item || item->GetDKFS().empty()) continue;
                item->SetKJYWRID(kjywrid);
                item->SetNSRID(nsrid);
                item->SetND(year);
                // The item carries its house row's number, which is the link LoadRecords uses to
                // find the house again. DKLB is not set here, so the item must already hold the
                // value that tells the two parts apart.
                item->SetMXXH(i + 1);
                Insert(command, DKFSTable, DKFSColumns(), *item);
            }
        }
    }
    if (auto sylr = rtl::Query<IUlv_ZXFJKC_SYLRZB>(&record)) {
        auto others = sylr->GetGTSYRs();
        for (int32_t i = 0; i < others->GetCount(); ++i) {
            auto other = others->GetGTSYR(i);
            other->SetKJYWRID(kjywrid);
            other->SetNSRID(nsrid);
            other->SetND(year);
            // Co-supporters have their own numbering from 1, apart from the detail rows, and
            // LoadRecords reads them back in that order.
            other->SetMXXH(i + 1);
            // Whichever way the row came (editor, workbook, list or download).
            CompleteCoSupporter(*other);
            // The insert follows CompleteCoSupporter so that whatever it sets on the item is
            // stored as well.
            Insert(command, GTSYRTable, GTSYRColumns(), *other);
        }
    }
    // Comes last so the amounts are worked out from the rows as just stored, without the dropped
    // ones.
    WriteAmounts(command, def, kjywrid, nsrid, year, &record);
}

}  // namespace

const TKindDef& KindDef(TKind kind) {
    static rtl::TPluginOwned<const std::vector<TKindDef>> ownedKinds;
    const std::vector<TKindDef>& kinds = ownedKinds.Get([] { return MakeKinds(); });
    // The enum value is the index and there is no range check, so a new TKind value needs an entry
    // in MakeKinds at the same position. ZFDK, for example, is 4 and is pushed fifth.
    return kinds[static_cast<size_t>(kind)];
}

// WriteRecord and LoadRecords share this list, so a field added to the macro is both written and
// read.
const std::vector<framework::TFieldColumn<IUlv_ZXFJKC_DKFSItem>>& DKFSColumns() {
    static rtl::TPluginOwned<const std::vector<framework::TFieldColumn<IUlv_ZXFJKC_DKFSItem>>>
        columns;
    return columns.Get([] {
        return std::vector<framework::TFieldColumn<IUlv_ZXFJKC_DKFSItem>>{
            ULV_ZXFJKC_DKFSITEM_FIELDS(DKFS_COLUMN)};
    });
}

const std::vector<framework::TFieldColumn<IUlv_ZXFJKC_GTSYR>>& GTSYRColumns() {
    static rtl::TPluginOwned<const std::vector<framework::TFieldColumn<IUlv_ZXFJKC_GTSYR>>> columns;
    return columns.Get([] {
        return std::vector<framework::TFieldColumn<IUlv_ZXFJKC_GTSYR>>{
            ULV_ZXFJKC_GTSYR_FIELDS(GTSYR_COLUMN)};
    });
}

std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>> LoadRecords(const TKindDef& def, int32_t kjywrid,
                                                    std::string_view year, std::string_view nsrid) {
    auto db = framework::GlobalVarsMainDB(NoDBText);
    const bool one = !nsrid.empty();
    std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>> records;
    // Holds references to the same objects as `records`, so whatever is attached through the map
    // shows up in the returned list. The vector keeps the order of the select.
    std::map<std::string, rtl::Ref<IUlv_ZXFJKC_SBZB>, std::less<>> byPerson;
    auto main = Select(*db,
                       "SELECT " + Names(def.MainColumns) + " FROM " + def.MainTable +
                           KeyWhere(one) + " ORDER BY NSRID",
                       kjywrid, year, nsrid);
    for (; !main->Eof(); main->Next()) {
        auto record = def.NewRecord();
        framework::ReadFieldColumns(*main, *record, def.MainColumns);
        records.push_back(record);
        byPerson[record->GetNSRID()] = record;
    }
    // Rows of every table of the kind, put in their numbered order per record.
    std::map<std::string, std::vector<rtl::Ref<IUlv_ZXFJKC_SBMXB>>, std::less<>> rowsOf;
    // Rows are collected from every table before any is attached, because a kind's tables share
    // one numbering and the order is known only when all are read.
    for (const TRowTable& t : def.RowTables) {
        auto q = Select(*db, "SELECT " + Names(t.Columns) + " FROM " + t.Table + KeyWhere(one),
                        kjywrid, year, nsrid);
        for (; !q->Eof(); q->Next()) {
            auto row = t.NewRow();
            framework::ReadFieldColumns(*q, *row, t.Columns);
            rowsOf[row->GetNSRID()].push_back(row);
        }
    }
    for (auto& [person, rows] : rowsOf) {
        auto record = byPerson.find(person);
        // Detail rows without a main record are left out of the result; no record is made up for
        // them.
        if (record == byPerson.end()) continue;
        // Puts rows from different tables back in one sequence: 1 and 3 from the first table and 2
        // from the second become 1, 2, 3. Rows with equal numbers stay in the order of the tables.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a->GetMXXH() < b->GetMXXH(); });
        for (auto& row : rows) record->second->GetSBMXBs()->AddSBMXB(row);
    }
    // Has to run after the rows are attached, since each item looks for its house among the
    // record's rows.
    if (def.Kind == TKind::ZFDK) {
        auto q =
            Select(*db, "SELECT " + Names(DKFSColumns()) + " FROM " + DKFSTable + KeyWhere(one),
                   kjywrid, year, nsrid);
        for (; !q->Eof(); q->Next()) {
            auto item = rtl::MakeRef<TDKFSItem>();
            framework::ReadFieldColumns<IUlv_ZXFJKC_DKFSItem>(*q, *item, DKFSColumns());
            auto record = byPerson.find(item->GetNSRID());
            if (record == byPerson.end()) continue;
            auto rows = record->second->GetSBMXBs();
            for (int32_t i = 0; i < rows->GetCount(); ++i) {
                auto house = rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(rows->GetSBMXB(i));
                // Matches by the row number WriteRecord gave both, not by position in the list. An
                // item whose number fits no house is ignored.
                if (!house || house->GetMXXH() != item->GetMXXH()) continue;
                // Any DKLB other than the provident fund value lands in the commercial item's
                // place, GetSYDKItem.
                auto target = item->GetDKLB() == DKLBProvidentFund ? house->GetGJJDKItem()
                                                                   : house->GetSYDKItem();
                // The loaded values go into the item the house already holds, so a part that was
                // not stored simply keeps its initial state.
                target->Assign(item.Get());
            }
        }
    }
    if (def.Kind == TKind::SYLR) {
        auto q = Select(*db,
                        "SELECT " + Names(GTSYRColumns()) + " FROM " + GTSYRTable + KeyWhere(one) +
                            " ORDER BY NSRID, MXXH",
                        kjywrid, year, nsrid);
        // No sorting is needed here, unlike the detail rows: there is a single table and the
        // select orders it by person and number.
        for (; !q->Eof(); q->Next()) {
            auto other = rtl::MakeRef<TGTSYR>();
            framework::ReadFieldColumns<IUlv_ZXFJKC_GTSYR>(*q, *other, GTSYRColumns());
            auto record = byPerson.find(other->GetNSRID());
            if (record == byPerson.end()) continue;
            if (auto sylr = rtl::Query<IUlv_ZXFJKC_SYLRZB>(record->second))
                sylr->GetGTSYRs()->AddGTSYR(other);
        }
    }
    return records;
}

void StoreRecord(const TKindDef& def, IUlv_ZXFJKC_SBZB& record) {
    auto db = framework::GlobalVarsMainDB(NoDBText);
    dbgate::TRequiredTransaction transaction(*db);
    auto command = db->NewCommand();
    WriteRecord(*command, def, record);
    // An exception from WriteRecord skips this line, so the deletes made before the failure are
    // not committed either.
    transaction.Commit();
}

// One transaction covers the whole list, so a failure at the last record also keeps the earlier
// ones from being committed.
void RemoveRecords(const TKindDef& def, const std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>>& records) {
    auto db = framework::GlobalVarsMainDB(NoDBText);
    dbgate::TRequiredTransaction transaction(*db);
    auto command = db->NewCommand();
    const int32_t kjywrid = framework::GlobalVarsKJYWRID();
    for (const auto& record : records) {
        auto rows = record->GetSBMXBs();
        bool reported = false;
        // Looks at the rows of the record passed in, not at the database, so the records must come
        // with their rows loaded.
        for (int32_t i = 0; i < rows->GetCount(); ++i)
            reported = reported || rows->GetSBMXB(i)->GetSBZT() == SBZTReported;
        // One reported row is enough to keep the record. With row 1 reported and row 2 not, both
        // are marked deleted here; WriteRecord then drops row 2 as never reported and stores row 1
        // alone.
        if (reported) {
            // The tax authority has these rows: they stay, marked deleted, to be reported.
            for (int32_t i = 0; i < rows->GetCount(); ++i) rows->GetSBMXB(i)->SetBGLX(BGLXDeleted);
            record->SetSBZT(SBZTToReport);
            WriteRecord(*command, def, *record);
            continue;
        }
        // Nothing of this record was reported, so it goes completely. The null record makes
        // WriteAmounts clear the amounts without writing new ones.
        DeleteStored(*command, def, kjywrid, record->GetNSRID(), record->GetND());
        WriteAmounts(*command, def, kjywrid, record->GetNSRID(), record->GetND(), nullptr);
    }
    transaction.Commit();
}

// Deletes before it inserts, so repeating a call gives the same rows. It opens no transaction of
// its own and must use the command of the one that changes the record, or the amounts could part
// from it.
void WriteAmounts(dbgate::IDBCommand& command, const TKindDef& def, int32_t kjywrid,
                  std::string_view nsrid, std::string_view year, IUlv_ZXFJKC_SBZB* record) {
    // The table is shared by all kinds, so KCLX must be part of the condition; otherwise saving
    // one kind would wipe the person's other amounts. The parameters follow this statement's own
    // order, person before year, so Keys cannot be used.
    Run(command,
        std::string("DELETE FROM ") + KCJEBTable +
            " WHERE KJYWRID = ? AND NSRID = ? AND BSND = ? AND KCLX = ?",
        {kjywrid, std::string(nsrid), std::string(year), def.KCLX});
    if (!record) return;
    for (const TAmountRow& row : AmountRows(def.Kind, *record, RentOf)) {
        // The amount is rounded to two decimals only here, on its way to the table: a share of
        // 333.333 is stored as 333.33.
        Run(command,
            std::string("INSERT INTO ") + KCJEBTable +
                " (KJYWRID, NSRID, BSND, KCLX, KCYXQQ, KCYXQZ, KCJE, YDBZ)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {kjywrid, std::string(nsrid), std::string(year), def.KCLX, row.KCYXQQ, row.KCYXQZ,
             row.KCJE.Round(2), row.YDBZ});
    }
}

// Asks the detail tables alone, so a main record whose rows are all marked deleted counts as none.
// It stops at the first table with a hit, and LIMIT 1 suffices because only existence matters.
bool HasLiveRows(const TKindDef& def, int32_t kjywrid, std::string_view nsrid,
                 std::string_view year) {
    auto db = framework::GlobalVarsMainDB(NoDBText);
    for (const TRowTable& t : def.RowTables) {
        auto q = Select(
            *db,
            "SELECT 1 FROM " + std::string(t.Table) + KeyWhere(true) + " AND BGLX <> 2 LIMIT 1",
            kjywrid, year, nsrid);
        if (!q->Eof()) return true;
    }
    return false;
}

// Callers get a flag and a message instead of exceptions derived from std::exception. A record
// that is not ready is refused with its own message before the database is touched.
bool SaveRecord(TKind kind, IUlv_ZXFJKC_SBZB& record, framework::IErrorInfo& error) {
    error.Clear();
    if (!record.IsReady()) {
        error.SetError(1, record.GetLastError()->GetErrorMsg());
        return false;
    }
    try {
        // KindDef is called inside the try as well, so a failure while the descriptions are first
        // built is reported in the same way.
        StoreRecord(KindDef(kind), record);
        return true;
    } catch (const std::exception& e) {
        error.SetError(1, e.what());
        return false;
    }
}

}  // namespace deductcore

#undef OWN_COLUMNS
#undef ULV_ZXFJKC_ROW_CAST
#undef GTSYR_COLUMN
#undef DKFS_COLUMN
#undef SYLR_COLUMN
#undef ROW_COLUMN
#undef MAIN_COLUMN
#undef ULV_ZXFJKC_CAST_COLUMN
