/*
 * Turns the field tables into per-table column lists, and those into parameterised INSERT, UPDATE
 * and DELETE statements and readers for loaded fields. The macros expand into one list of fields
 * with accessor lambdas; MakeColumns orders them by place, MakeStatements writes the SQL text from
 * that order, and AddValues calls the accessors in the same order, so marks and parameters line
 * up. Lists, texts and name indexes are built on first use and kept. While a statement is made, a
 * thread-local pointer lets the accessors reuse the row's parts.
 */
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_ItemRowFields.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemFields.h"

namespace withholdcore {

namespace {

using dbgate::DBParam;
using S = TIncomeStore;
using U = TIncomeUse;
using Row = IUlv_YKYJ_TaxItem;

// The row as the interface of its kind; the row itself keeps the object alive.
template <class I>
I& As(Row& row) {
    // The query's own reference ends with this function, so the caller must hold the row for as
    // long as it uses the result.
    auto typed = rtl::Query<I>(&row);
    if (!typed) throw rtl::Exception("the income row is not of the table's kind");
    return *typed.Get();
}

// The other deductions, which every kind of row has.
rtl::Ref<IUlv_YKYJ_BQQTKC> QTKC(Row& row) {
    // The first interface the row answers to supplies the part. A new kind of row needs a line
    // here, or its other-deduction columns throw.
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemGZXJ>(&row)) return r->GetBQQTKC();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemLWBC>(&row)) return r->GetBQQTKC();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemGCSD>(&row)) return r->GetBQQTKC();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemTXQSYFSD>(&row)) return r->GetBQQTKC();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemQNJ>(&row)) return r->GetBQQTKC();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemNJLQ>(&row)) return r->GetBQQTKC();
    throw rtl::Exception("the income row has no other deductions");
}

// The expense deduction of a labour, manuscript or franchise row, as an object with the field's
// getter and setter.
struct TFee {
    // Not counted: a TFee is a temporary inside one accessor call and must not outlive the row.
    Row& R;
    rtl::Currency GetFY() {
        if (auto r = rtl::Query<IUlv_YKYJ_TaxItemLWBC>(&R)) return r->GetFY();
        if (auto r = rtl::Query<IUlv_YKYJ_TaxItemGCSD>(&R)) return r->GetFY();
        // The last kind goes through As, so a row that is none of the three throws instead of
        // giving a zero fee.
        return As<IUlv_YKYJ_TaxItemTXQSYFSD>(R).GetFY();
    }
    // Tries the kinds in the getter's order, so a fee is written through the same interface it is
    // read from.
    void SetFY(rtl::Currency value) {
        if (auto r = rtl::Query<IUlv_YKYJ_TaxItemLWBC>(&R)) return r->SetFY(value);
        if (auto r = rtl::Query<IUlv_YKYJ_TaxItemGCSD>(&R)) return r->SetFY(value);
        As<IUlv_YKYJ_TaxItemTXQSYFSD>(R).SetFY(value);
    }
};

// The row a statement is being made of, with its interfaces and parts found once for the
// statement: found for every column, each was an interface query or a part handed out with its
// reference counting, about half of making a wage row's insert.
struct TStatementRow {
    // Compared by address in StatementRowOf, so the columns of another row never pick up these
    // parts.
    Row* R = nullptr;
    IUlv_YKYJ_TaxItemGZXJ* Wage = nullptr;  // kept alive by the row
    // The parts stay null for a row that is no wage row; the accessors then ask the row itself.
    rtl::Ref<IUlv_YKYJ_BQZXKC> BQZXKC;
    rtl::Ref<IUlv_YKYJ_BQZXFJKC> BQZXFJKC;
    rtl::Ref<IUlv_YKYJ_BQZXFJKC> LJZXFJKC;
    rtl::Ref<IUlv_YKYJ_BQQTKC> BQQTKC;
};
// One per thread, so statements made at the same time on different threads do not see each other's
// row. It points into a living TStatementRowScope and is null outside one.
thread_local const TStatementRow* StatementRow = nullptr;

// The statement row of `row` while one is being made of it, else nil.
const TStatementRow* StatementRowOf(Row& row) {
    return StatementRow && StatementRow->R == &row ? StatementRow : nullptr;
}

IUlv_YKYJ_TaxItemGZXJ& Gz(Row& row) {
    if (const TStatementRow* s = StatementRowOf(row); s && s->Wage) return *s->Wage;
    return As<IUlv_YKYJ_TaxItemGZXJ>(row);
}

// A part of the row: the statement row's, or one handed out for this use.
template <class T>
struct TPart {
    // Null when the statement row owns the reference; otherwise it keeps the handed-out part alive
    // until this TPart is destroyed. Ptr is the one to use in both cases.
    rtl::Ref<T> Held;
    T* Ptr;
    T& operator*() const { return *Ptr; }
};

// Finds a wage row's part by two member pointers: where the statement row caches it, and which
// getter hands it out when nothing is cached.
template <class T>
TPart<T> PartOf(Row& row, rtl::Ref<T> TStatementRow::*cached,
                rtl::Ref<T> (IUlv_YKYJ_TaxItemGZXJ::*getter)()) {
    if (const TStatementRow* s = StatementRowOf(row); s && (s->*cached).Get())
        return {nullptr, (s->*cached).Get()};
    rtl::Ref<T> part = (Gz(row).*getter)();
    // Read before the move below, which empties part.
    T* ptr = part.Get();
    return {std::move(part), ptr};
}

// Falls back to QTKC rather than to the wage interface, because rows of other kinds have this part
// too. Only a wage row's part is cached, so the other kinds take this fallback for each column.
TPart<IUlv_YKYJ_BQQTKC> OtherDeductions(Row& row) {
    if (const TStatementRow* s = StatementRowOf(row); s && s->BQQTKC.Get())
        return {nullptr, s->BQQTKC.Get()};
    rtl::Ref<IUlv_YKYJ_BQQTKC> part = QTKC(row);
    IUlv_YKYJ_BQQTKC* ptr = part.Get();
    return {std::move(part), ptr};
}

// Makes the row the statement row of this thread while it lives.
class TStatementRowScope {
public:
    // Keeps the pointer that was active before, so scopes may nest as long as they end in reverse
    // order.
    explicit TStatementRowScope(Row& row) : FPrevious(StatementRow) {
        FRow.R = &row;
        // Only a wage row has its parts fetched ahead. For any other kind just R is set, and each
        // accessor does its own query.
        if (auto wage = rtl::Query<IUlv_YKYJ_TaxItemGZXJ>(&row)) {
            FRow.Wage = wage.Get();
            FRow.BQZXKC = wage->GetBQZXKC();
            FRow.BQZXFJKC = wage->GetBQZXFJKC();
            FRow.LJZXFJKC = wage->GetLJZXFJKC();
            FRow.BQQTKC = wage->GetBQQTKC();
        }
        // Published last: if a getter above throws, the destructor does not run, and the thread's
        // pointer must still be the old one.
        StatementRow = &FRow;
    }
    ~TStatementRowScope() { StatementRow = FPrevious; }
    // A copy would restore FPrevious a second time, while StatementRow went on pointing into the
    // original.
    TStatementRowScope(const TStatementRowScope&) = delete;
    TStatementRowScope& operator=(const TStatementRowScope&) = delete;

private:
    TStatementRow FRow;
    const TStatementRow* FPrevious;
};

// Makes the bound parameter from a getter's result, the branch being chosen at compile time. An
// Amount of 12.341 is bound as 12.34; Int, Bool and Text go to DBParam as they are.
template <TIncomeStore Form, class T>
DBParam Stored(const T& value) {
    if constexpr (Form == S::Date) {
        return rtl::FormatDateTime("yyyy-mm-dd", value);
    } else if constexpr (Form == S::Amount) {
        return value.Round(2);
    } else {
        return value;
    }
}

// The reverse of Stored. The return type changes with Form and must suit the setter it is passed
// to.
template <TIncomeStore Form>
auto Loaded(dbgate::IDBValue& v) {
    if constexpr (Form == S::Date) {
        const std::string text = v.AsString();
        // Empty text and text that is no date both load as MinDateTime, so an unreadable date does
        // not stop the row from loading.
        return text.empty() ? rtl::MinDateTime
                            : rtl::TryParseTolerantDateTime(text).value_or(rtl::MinDateTime);
    } else if constexpr (Form == S::Amount) {
        return v.AsCurrency();
    } else if constexpr (Form == S::Int) {
        return v.AsInteger();
    } else if constexpr (Form == S::Bool) {
        return v.AsInteger() != 0;
    } else {
        return v.AsString();
    }
}

// --- the column lists, from the field tables (f_Ulv_YKYJ_TaxItemFields.h explains the Table
// and Path columns)

// Where a field is stored: the table, its 1-based place in insert order, its use; Cumulative for
// the wage row's cumulative part, under Name (nil: the field's name followed by "LJ").
struct TIncomePlace {
    TIncomeTable Table;
    int Pos;
    TIncomeUse Use;
    bool Cumulative = false;
    const char* Name = nullptr;
};

using enum TIncomeUse;
// Shorthands for the places listed in In(...). In(G(3), F(5, Key)) puts one field third in the
// wage table and fifth in the FGZXJ table, where it also identifies the row.
constexpr TIncomePlace G(int pos, TIncomeUse use = Set) { return {TIncomeTable::GZXJ, pos, use}; }
constexpr TIncomePlace F(int pos, TIncomeUse use = Set) { return {TIncomeTable::FGZXJ, pos, use}; }
constexpr TIncomePlace Q(int pos, TIncomeUse use = Set) { return {TIncomeTable::QNJ, pos, use}; }
constexpr TIncomePlace N(int pos, TIncomeUse use = Set) { return {TIncomeTable::NJLQ, pos, use}; }
// A place for the cumulative twin, written by insert and update. Field X goes to column XLJ unless
// a name is given.
constexpr TIncomePlace GLJ(int pos, const char* name = nullptr) {
    return {TIncomeTable::GZXJ, pos, Set, true, name};
}

// A stored field row: its accessors (the cumulative twin's where the path has one) and places.
struct TIncomeField {
    const char* Name;
    const char* NameLJ;
    TIncomeStore Store;
    DBParam (*Value)(Row&);
    // Null for a field that is not loaded this way; ReadIncomeField then returns false.
    void (*Read)(Row&, dbgate::IDBValue&);
    // Set only for fields on the path BQZXFJKC, and null for the rest. MakeColumns tests it to
    // refuse a cumulative place on any other field.
    DBParam (*ValueLJ)(Row&);
    void (*ReadLJ)(Row&, dbgate::IDBValue&);
    std::vector<TIncomePlace> Places;
};

// Path: the object whose getter and setter the column uses.
#define ULV_INCOME_PATH_Row(r) (r)
// The TPart made here is a temporary that lives to the end of the full expression, long enough for
// the getter or setter called on it.
#define ULV_INCOME_PATH_BQZXKC(r) \
    (*PartOf(r, &TStatementRow::BQZXKC, &IUlv_YKYJ_TaxItemGZXJ::GetBQZXKC))
#define ULV_INCOME_PATH_BQZXFJKC(r) \
    (*PartOf(r, &TStatementRow::BQZXFJKC, &IUlv_YKYJ_TaxItemGZXJ::GetBQZXFJKC))
#define ULV_INCOME_PATH_BQQTKC(r) (*OtherDeductions(r))
#define ULV_INCOME_PATH_Fee(r) (TFee{r})
#define ULV_INCOME_PATH_QNJ(r) (As<IUlv_YKYJ_TaxItemQNJ>(r))
#define ULV_INCOME_PATH_NJLQ(r) (As<IUlv_YKYJ_TaxItemNJLQ>(r))
// Column: the stored form.
#define ULV_INCOME_STORE_Int S::Int
#define ULV_INCOME_STORE_Bool S::Bool
#define ULV_INCOME_STORE_Text S::Text
// Stored like Text; the separate name exists so that the reader macros can tell it apart and give
// none.
#define ULV_INCOME_STORE_Given S::Text
#define ULV_INCOME_STORE_Date S::Date
#define ULV_INCOME_STORE_Amount S::Amount

// The lambda captures nothing, so it converts to the plain function pointer in TIncomeField. Field
// X with Column Amount and Path Row becomes Stored<S::Amount>((r).GetX()).
#define ULV_INCOME_VALUE(Name, Column, Object) \
    [](Row& r) -> DBParam { return Stored<ULV_INCOME_STORE_##Column>(Object(r).Get##Name()); }
// The reader: none for a derived field (Access Calc) or one the loader sets (Column Given).
#define ULV_INCOME_READ(Name, Column, Access, Object) ULV_INCOME_READ_##Access(Name, Column, Object)
#define ULV_INCOME_READ_Calc(...) nullptr
#define ULV_INCOME_READ_LinkRO(...) nullptr
// A settable field is dispatched a second time, on Column, so that a Given one still ends in
// nullptr.
#define ULV_INCOME_READ_Set(Name, Column, Object) ULV_INCOME_READ_##Column(Name, Column, Object)
#define ULV_INCOME_READ_Link ULV_INCOME_READ_Set
#define ULV_INCOME_READ_Given(...) nullptr
#define ULV_INCOME_READ_STORED(Name, Column, Object) \
    [](Row& r, dbgate::IDBValue& v) { Object(r).Set##Name(Loaded<ULV_INCOME_STORE_##Column>(v)); }
#define ULV_INCOME_READ_Int ULV_INCOME_READ_STORED
#define ULV_INCOME_READ_Bool ULV_INCOME_READ_STORED
#define ULV_INCOME_READ_Text ULV_INCOME_READ_STORED
#define ULV_INCOME_READ_Date ULV_INCOME_READ_STORED
#define ULV_INCOME_READ_Amount ULV_INCOME_READ_STORED
// The cumulative twin: the wage row's cumulative special additional deductions.
#define ULV_INCOME_CUMULATIVE(r) \
    (*PartOf(r, &TStatementRow::LJZXFJKC, &IUlv_YKYJ_TaxItemGZXJ::GetLJZXFJKC))
// Fills two members at once, ValueLJ and ReadLJ, so each variant must expand to exactly two
// expressions. A new path needs its own TWIN macro, even if only as NO_TWIN.
#define ULV_INCOME_TWIN(Name, Column, Access, Path) ULV_INCOME_TWIN_##Path(Name, Column, Access)
#define ULV_INCOME_TWIN_BQZXFJKC(Name, Column, Access)     \
    ULV_INCOME_VALUE(Name, Column, ULV_INCOME_CUMULATIVE), \
        ULV_INCOME_READ(Name, Column, Access, ULV_INCOME_CUMULATIVE)
#define ULV_INCOME_NO_TWIN(...) nullptr, nullptr
#define ULV_INCOME_TWIN_Row ULV_INCOME_NO_TWIN
#define ULV_INCOME_TWIN_BQZXKC ULV_INCOME_NO_TWIN
#define ULV_INCOME_TWIN_BQQTKC ULV_INCOME_NO_TWIN
#define ULV_INCOME_TWIN_Fee ULV_INCOME_NO_TWIN
#define ULV_INCOME_TWIN_QNJ ULV_INCOME_NO_TWIN
#define ULV_INCOME_TWIN_NJLQ ULV_INCOME_NO_TWIN

// A row placed In(...) gives its field; a row of Table None nothing.
#define ULV_INCOME_FIELD(Name, Kind, CType, Column, Table, Access, Grid, Default, Path) \
    ULV_INCOME_WHEN_##Table(ULV_INCOME_FIELD_ROW, (Name, Column, Table, Access, Path))
#define ULV_INCOME_WHEN_None(...)
// For In(G(1)) the pasting yields ULV_INCOME_WHEN_In(G(1)). This drops the places and leaves the
// name ULV_INCOME_APPLY, which then takes the argument list standing behind it.
#define ULV_INCOME_WHEN_In(...) ULV_INCOME_APPLY
// args still has its parentheses, so "M args" is a call of M.
#define ULV_INCOME_APPLY(M, args) M args
// The same pasting turns In(G(1), F(2)) into {G(1), F(2)}, the initialiser of Places.
#define ULV_INCOME_PLACES_In(...) \
    { __VA_ARGS__ }
// The initialisers follow the member order of TIncomeField. The closing comma lets the rows of
// several field tables join into one list.
#define ULV_INCOME_FIELD_ROW(Name, Column, Table, Access, Path)                 \
    TIncomeField{#Name,                                                         \
                 #Name "LJ",                                                    \
                 ULV_INCOME_STORE_##Column,                                     \
                 ULV_INCOME_VALUE(Name, Column, ULV_INCOME_PATH_##Path),        \
                 ULV_INCOME_READ(Name, Column, Access, ULV_INCOME_PATH_##Path), \
                 ULV_INCOME_TWIN(Name, Column, Access, Path),                   \
                 ULV_INCOME_PLACES_##Table},

// Holds the fields of all tables together; MakeColumns picks out one table's by their places.
const std::vector<TIncomeField>& Fields() {
    static rtl::TPluginOwned<const std::vector<TIncomeField>> fields;
    return fields.Get([] {
        return std::vector<TIncomeField>{
            ULV_TAXITEM_FIELDS(ULV_INCOME_FIELD) ULV_BQZXKC_FIELDS(ULV_INCOME_FIELD)
                ULV_BQZXFJKC_FIELDS(ULV_INCOME_FIELD) ULV_BQQTKC_FIELDS(ULV_INCOME_FIELD)
                    ULV_TAXITEM_GZXJ_FIELDS(ULV_INCOME_FIELD)
                        ULV_TAXITEM_FGZXJ_FIELDS(ULV_INCOME_FIELD)
                            ULV_TAXITEM_QNJ_FIELDS(ULV_INCOME_FIELD)
                                ULV_TAXITEM_NJLQ_FIELDS(ULV_INCOME_FIELD)};
    });
}

#undef ULV_INCOME_PATH_Row
#undef ULV_INCOME_PATH_BQZXKC
#undef ULV_INCOME_PATH_BQZXFJKC
#undef ULV_INCOME_PATH_BQQTKC
#undef ULV_INCOME_PATH_Fee
#undef ULV_INCOME_PATH_QNJ
#undef ULV_INCOME_PATH_NJLQ
#undef ULV_INCOME_STORE_Int
#undef ULV_INCOME_STORE_Bool
#undef ULV_INCOME_STORE_Text
#undef ULV_INCOME_STORE_Given
#undef ULV_INCOME_STORE_Date
#undef ULV_INCOME_STORE_Amount
#undef ULV_INCOME_VALUE
#undef ULV_INCOME_READ
#undef ULV_INCOME_READ_Calc
#undef ULV_INCOME_READ_LinkRO
#undef ULV_INCOME_READ_Set
#undef ULV_INCOME_READ_Link
#undef ULV_INCOME_READ_Given
#undef ULV_INCOME_READ_STORED
#undef ULV_INCOME_READ_Int
#undef ULV_INCOME_READ_Bool
#undef ULV_INCOME_READ_Text
#undef ULV_INCOME_READ_Date
#undef ULV_INCOME_READ_Amount
#undef ULV_INCOME_CUMULATIVE
#undef ULV_INCOME_TWIN
#undef ULV_INCOME_TWIN_BQZXFJKC
#undef ULV_INCOME_NO_TWIN
#undef ULV_INCOME_TWIN_Row
#undef ULV_INCOME_TWIN_BQZXKC
#undef ULV_INCOME_TWIN_BQQTKC
#undef ULV_INCOME_TWIN_Fee
#undef ULV_INCOME_TWIN_QNJ
#undef ULV_INCOME_TWIN_NJLQ
#undef ULV_INCOME_FIELD
#undef ULV_INCOME_WHEN_None
#undef ULV_INCOME_WHEN_In
#undef ULV_INCOME_APPLY
#undef ULV_INCOME_PLACES_In
#undef ULV_INCOME_FIELD_ROW

// A table's columns in insert order: the places of the fields, which must number the table's
// columns 1..n once each.
std::vector<TIncomeColumn> MakeColumns(TIncomeTable table) {
    // Both vectors grow in step: positions[i] is the place of columns[i]. One field can add
    // several columns to a table, such as its own and its cumulative one.
    std::vector<TIncomeColumn> columns;
    std::vector<int> positions;
    for (const TIncomeField& f : Fields()) {
        for (const TIncomePlace& p : f.Places) {
            if (p.Table != table) continue;
            // Without this test the column would get a null Value, which AddValues calls
            // unchecked.
            if (p.Cumulative && !f.ValueLJ)
                throw rtl::Exception(std::string("the field has no cumulative part: ") + f.Name);
            columns.push_back(
                p.Cumulative
                    ? TIncomeColumn{p.Name ? p.Name : f.NameLJ, f.Store, p.Use, f.ValueLJ, f.ReadLJ}
                    : TIncomeColumn{f.Name, f.Store, p.Use, f.Value, f.Read});
            positions.push_back(p.Pos);
        }
    }
    // Sized by the number of columns found, so n distinct places within 1..n leave no slot empty.
    // Places 1, 2, 4 fail because slot 3 is outside 0..2; places 1, 2, 2 fail because slot 1 is
    // taken.
    std::vector<TIncomeColumn> ordered(columns.size());
    std::vector<bool> taken(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        // Place 0 wraps to a huge slot here; the range tests come before taken[slot] and stop it
        // from being used as an index.
        const auto slot = static_cast<size_t>(positions[i] - 1);
        if (positions[i] < 1 || slot >= columns.size() || taken[slot])
            throw rtl::Exception(std::string("the income table's places are not 1..n: ") +
                                 columns[i].Name);
        taken[slot] = true;
        ordered[slot] = columns[i];
    }
    return ordered;
}

// Indexed by the value of TIncomeTable, so the order of the lists must follow the enumerators.
// Spans and column pointers given to callers point into this array.
const std::array<std::vector<TIncomeColumn>, 4>& AllColumns() {
    static rtl::TPluginOwned<const std::array<std::vector<TIncomeColumn>, 4>> all;
    return all.Get([] {
        return std::array<std::vector<TIncomeColumn>, 4>{
            MakeColumns(TIncomeTable::GZXJ), MakeColumns(TIncomeTable::FGZXJ),
            MakeColumns(TIncomeTable::QNJ), MakeColumns(TIncomeTable::NJLQ)};
    });
}

// The statement texts of a table, made once.
struct TIncomeStatements {
    std::string Insert;
    std::string Update;
    std::string Delete;
};

// Columns A (Key), B (Set) and C (Insert) of table T give "INSERT INTO T (A,B,C) VALUES(?,?,?)",
// "UPDATE T SET B=? WHERE A=?" and "DELETE FROM T WHERE A=?". Each table needs at least one Key
// and one Set column, since SET and WHERE are written regardless.
TIncomeStatements MakeStatements(TIncomeTable table) {
    const std::string name = IncomeTableName(table);
    std::string columns, marks, sets, keys;
    for (const auto& c : IncomeColumns(table)) {
        columns += columns.empty() ? "" : ",";
        columns += c.Name;
        marks += marks.empty() ? "?" : ",?";
        if (c.Use == U::Set) {
            sets += sets.empty() ? "" : ", ";
            sets += std::string(c.Name) + "=?";
        } else if (c.Use == U::Key) {
            keys += keys.empty() ? "" : " AND ";
            keys += std::string(c.Name) + "=?";
        }
    }
    return {"INSERT INTO " + name + " (" + columns + ") VALUES(" + marks + ")",
            "UPDATE " + name + " SET " + sets + " WHERE " + keys,
            "DELETE FROM " + name + " WHERE " + keys};
}

// The enumerator order matters here as it does in AllColumns.
const TIncomeStatements& Statements(TIncomeTable table) {
    static rtl::TPluginOwned<const std::array<TIncomeStatements, 4>> ownedAll;
    const std::array<TIncomeStatements, 4>& all = ownedAll.Get([] {
        return std::array<TIncomeStatements, 4>{
            MakeStatements(TIncomeTable::GZXJ), MakeStatements(TIncomeTable::FGZXJ),
            MakeStatements(TIncomeTable::QNJ), MakeStatements(TIncomeTable::NJLQ)};
    });
    return all[static_cast<size_t>(table)];
}

// The values of the columns that `wanted` admits, in table order.
template <class Pred>
void AddValues(TYKYJSQL& statement, TIncomeTable table, Row& row, Pred wanted) {
    // Appends to the parameters already there, which lets an update call this twice.
    const auto columns = IncomeColumns(table);
    statement.Params.reserve(statement.Params.size() + columns.size());
    for (const auto& c : columns) {
        if (wanted(c.Use)) statement.Params.push_back(c.Value(row));
    }
}

}  // namespace

const char* IncomeTableName(TIncomeTable table) {
    switch (table) {
        case TIncomeTable::GZXJ:
            return GZXJTableName;
        case TIncomeTable::FGZXJ:
            return FGZXJTableName;
        case TIncomeTable::QNJ:
            return QNJTableName;
        case TIncomeTable::NJLQ:
            return NJLQTableName;
    }
    // Reached only by a value that is none of the enumerators.
    return GZXJTableName;
}

const char* IncomeBBGTableName(TIncomeTable table) {
    switch (table) {
        case TIncomeTable::GZXJ:
            return GZXJBBGTableName;
        case TIncomeTable::FGZXJ:
            return FGZXJBBGTableName;
        case TIncomeTable::QNJ:
            return QNJBBGTableName;
        case TIncomeTable::NJLQ:
            return NJLQBBGTableName;
    }
    return GZXJBBGTableName;
}

// A view of the kept list, not a copy. The table is used as an index without a check, so it must
// be one of the enumerators.
std::span<const TIncomeColumn> IncomeColumns(TIncomeTable table) {
    return AllColumns()[static_cast<size_t>(table)];
}

const TIncomeColumn* FindIncomeColumn(TIncomeTable table, std::string_view name) {
    // Loading asks once per field of every row: the names as the schema spells them are
    // hashed, any other spelling is looked for without case.
    using TIndex = std::unordered_map<std::string_view, const TIncomeColumn*>;
    static rtl::TPluginOwned<const std::array<TIndex, 4>> ownedIndexes;
    const std::array<TIndex, 4>& indexes = ownedIndexes.Get([] {
        std::array<TIndex, 4> all;
        for (size_t t = 0; t < all.size(); ++t) {
            // c refers to the kept list's own element, so its address and name stay valid in the
            // index.
            for (const auto& c : IncomeColumns(static_cast<TIncomeTable>(t))) all[t][c.Name] = &c;
        }
        return all;
    });
    const TIndex& index = indexes[static_cast<size_t>(table)];
    if (auto it = index.find(name); it != index.end()) return it->second;
    // A name the table lacks takes this full pass on every call, as misses are not remembered.
    for (const auto& c : IncomeColumns(table)) {
        if (rtl::SameText(c.Name, name)) return &c;
    }
    return nullptr;
}

TYKYJSQL IncomeInsertSQL(TIncomeTable table, Row& row) {
    // Must be in place before the values are read, and must last until they all are.
    const TStatementRowScope scope(row);
    TYKYJSQL statement(Statements(table).Insert);
    AddValues(statement, table, row, [](U) { return true; });
    return statement;
}

TYKYJSQL IncomeUpdateSQL(TIncomeTable table, Row& row) {
    const TStatementRowScope scope(row);
    TYKYJSQL statement(Statements(table).Update);
    // Set values go first and keys second, because the marks are filled by position and SET
    // precedes WHERE. For the columns A (Key) and B (Set) the parameters are B, A.
    AddValues(statement, table, row, [](U use) { return use == U::Set; });
    AddValues(statement, table, row, [](U use) { return use == U::Key; });
    return statement;
}

TYKYJSQL IncomeDeleteSQL(TIncomeTable table, Row& row) {
    const TStatementRowScope scope(row);
    TYKYJSQL statement(Statements(table).Delete);
    AddValues(statement, table, row, [](U use) { return use == U::Key; });
    return statement;
}

bool ReadIncomeField(TIncomeTable table, std::string_view name, dbgate::IDBValue& field, Row& row) {
    const TIncomeColumn* column = FindIncomeColumn(table, name);
    // False means the row was not touched, so the caller has to deal with the field itself.
    if (!column || !column->Read) return false;
    // No statement scope is opened for loading, so the accessor fetches its part from the row for
    // each field.
    column->Read(row, field);
    return true;
}

}  // namespace withholdcore
