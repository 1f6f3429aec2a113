#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"

#include <array>
#include <string>
#include <unordered_map>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace withholdcore {

namespace {

using dbgate::DBParam;
using S = TIncomeStore;
using U = TIncomeUse;
using Row = IUlv_YKYJ_TaxItem;

// The row as the interface of its kind; the row itself keeps the object alive.
template <class I>
I& As(Row& row) {
    auto typed = rtl::Query<I>(&row);
    if (!typed) throw rtl::Exception("the income row is not of the table's kind");
    return *typed.Get();
}

// The other deductions, which every kind of row has.
rtl::Ref<IUlv_YKYJ_BQQTKC> QTKC(Row& row) {
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemGZXJ>(&row)) return r->GetBQQTKC();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemLWBC>(&row)) return r->GetBQQTKC();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemGCSD>(&row)) return r->GetBQQTKC();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemTXQSYFSD>(&row)) return r->GetBQQTKC();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemQNJ>(&row)) return r->GetBQQTKC();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemNJLQ>(&row)) return r->GetBQQTKC();
    throw rtl::Exception("the income row has no other deductions");
}

// The expense deduction of a labour, manuscript or franchise row.
rtl::Currency GetFY(Row& row) {
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemLWBC>(&row)) return r->GetFY();
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemGCSD>(&row)) return r->GetFY();
    return As<IUlv_YKYJ_TaxItemTXQSYFSD>(row).GetFY();
}
void SetFY(Row& row, rtl::Currency value) {
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemLWBC>(&row)) return r->SetFY(value);
    if (auto r = rtl::Query<IUlv_YKYJ_TaxItemGCSD>(&row)) return r->SetFY(value);
    As<IUlv_YKYJ_TaxItemTXQSYFSD>(row).SetFY(value);
}

IUlv_YKYJ_TaxItemGZXJ& Gz(Row& row) { return As<IUlv_YKYJ_TaxItemGZXJ>(row); }
IUlv_YKYJ_TaxItemQNJ& Qnj(Row& row) { return As<IUlv_YKYJ_TaxItemQNJ>(row); }
IUlv_YKYJ_TaxItemNJLQ& Njlq(Row& row) { return As<IUlv_YKYJ_TaxItemNJLQ>(row); }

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

template <TIncomeStore Form>
auto Loaded(dbgate::IDBValue& v) {
    if constexpr (Form == S::Date) {
        const std::string text = v.AsString();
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

// A column the row stores and reads back: Get is an expression of the row `r`, Set the setter
// that takes the loaded value.
#define ULV_INCOME_COLUMN(Name, Store, Use, Get, Set)                                               \
    TIncomeColumn {                                                                                 \
#Name, S::Store, U::Use,                                                                    \
            [](Row & r)                                                                             \
                 -> DBParam { return Stored<S::Store>(Get); },                                      \
                                                            [](Row & r,                             \
                                                               dbgate::IDBValue &                   \
                                                                   v) { Set(Loaded<S::Store>(v)); } \
    }
// A column the row derives (or the base sets): written, never read back.
#define ULV_INCOME_DERIVED(Name, Store, Use, Get)                                                  \
    TIncomeColumn {                                                                                \
#Name, S::Store, U::Use, [](Row & r) -> DBParam { return Stored<S::Store>(Get); }, nullptr \
    }

// The columns, one definition each; the tables below list them in their insert order.
#define C_KJYWRID(Use) ULV_INCOME_COLUMN(KJYWRID, Int, Use, r.GetKJYWRID(), r.SetKJYWRID)
#define C_NSRID(Use) ULV_INCOME_DERIVED(NSRID, Text, Use, r.GetNSRID())
#define C_WYID(Use) ULV_INCOME_COLUMN(WYID, Text, Use, r.GetWYID(), r.SetWYID)
#define C_QSRQ(Use) ULV_INCOME_COLUMN(QSRQ, Date, Use, r.GetQSRQ(), r.SetQSRQ)
#define C_ZZRQ(Use) ULV_INCOME_COLUMN(ZZRQ, Date, Use, r.GetZZRQ(), r.SetZZRQ)
#define C_SDYF(Use) ULV_INCOME_COLUMN(SDYF, Text, Use, r.GetSDYF(), r.SetSDYF)
#define C_SDXM(Use) ULV_INCOME_DERIVED(SDXM, Text, Use, r.GetSDXM())
#define C_KJYF(Use) ULV_INCOME_COLUMN(KJYF, Text, Use, r.GetKJYF(), r.SetKJYF)
#define C_SJLY(Use) ULV_INCOME_COLUMN(SJLY, Int, Use, r.GetSJLY(), r.SetSJLY)
#define C_SRE(Use) ULV_INCOME_COLUMN(SRE, Amount, Use, r.GetSRE(), r.SetSRE)
#define C_MSSD(Use) ULV_INCOME_COLUMN(MSSD, Amount, Use, r.GetMSSD(), r.SetMSSD)
#define C_QTJE(Use) ULV_INCOME_DERIVED(QTJE, Amount, Use, r.GetQTJE())
#define C_KCJJCHJ(Use) ULV_INCOME_DERIVED(KCJJCHJ, Amount, Use, r.GetKCJJCHJ())
#define C_JMSE(Use) ULV_INCOME_COLUMN(JMSE, Amount, Use, r.GetJMSE(), r.SetJMSE)
#define C_YKJSE(Use) ULV_INCOME_COLUMN(YKJSE, Amount, Use, r.GetYKJSE(), r.SetYKJSE)
#define C_GXBZ(Use) ULV_INCOME_COLUMN(GXBZ, Int, Use, r.GetGXBZ(), r.SetGXBZ)
#define C_BZ(Use) ULV_INCOME_COLUMN(BZ, Text, Use, r.GetBZ(), r.SetBZ)
#define C_ZYKCDJZE(Use) ULV_INCOME_COLUMN(ZYKCDJZE, Amount, Use, r.GetZYKCDJZE(), r.SetZYKCDJZE)
// The other deductions of every row.
#define C_NJ(Use) ULV_INCOME_COLUMN(NJ, Amount, Use, QTKC(r)->GetNJ(), QTKC(r)->SetNJ)
#define C_SYJKBX(Use) \
    ULV_INCOME_COLUMN(SYJKBX, Amount, Use, QTKC(r)->GetSYJKBX(), QTKC(r)->SetSYJKBX)
#define C_SYYLBX(Use) \
    ULV_INCOME_COLUMN(SYYLBX, Amount, Use, QTKC(r)->GetSYYLBX(), QTKC(r)->SetSYYLBX)
#define C_JCFY(Use) ULV_INCOME_COLUMN(JCFY, Amount, Use, QTKC(r)->GetJCFY(), QTKC(r)->SetJCFY)
#define C_QT(Use) ULV_INCOME_COLUMN(QT, Amount, Use, QTKC(r)->GetQT(), QTKC(r)->SetQT)
#define C_BQQTKCHJ(Use) ULV_INCOME_DERIVED(BQQTKCHJ, Amount, Use, QTKC(r)->GetBQQTKCHJ())
// The wage row's special deductions and special additional deductions (of the month, and
// cumulative under the same names followed by "LJ").
#define C_ZXKC(Name, Use)                                                \
    ULV_INCOME_COLUMN(Name, Amount, Use, Gz(r).GetBQZXKC()->Get##Name(), \
                      Gz(r).GetBQZXKC()->Set##Name)
#define C_ZXFJKC(Name, Use)                                                \
    ULV_INCOME_COLUMN(Name, Amount, Use, Gz(r).GetBQZXFJKC()->Get##Name(), \
                      Gz(r).GetBQZXFJKC()->Set##Name)
#define C_LJZXFJKC(Name, Use)                                                  \
    ULV_INCOME_COLUMN(Name##LJ, Amount, Use, Gz(r).GetLJZXFJKC()->Get##Name(), \
                      Gz(r).GetLJZXFJKC()->Set##Name)
// The non-wage row's expense deduction.
#define C_FY(Use)                                                                               \
    TIncomeColumn {                                                                             \
        "FY", S::Amount, U::Use, [](Row& r) -> DBParam { return Stored<S::Amount>(GetFY(r)); }, \
            [](Row& r, dbgate::IDBValue& v) { SetFY(r, v.AsCurrency()); }                       \
    }
// The bonus row's wage of the month and its basic deduction.
#define C_QNJ(Name, Use) ULV_INCOME_COLUMN(Name, Amount, Use, Qnj(r).Get##Name(), Qnj(r).Set##Name)
// The annuity row's own amounts.
#define C_NJLQ(Name, Store, Use) \
    ULV_INCOME_COLUMN(Name, Store, Use, Njlq(r).Get##Name(), Njlq(r).Set##Name)

const std::array GZXJColumns = {
    C_KJYWRID(Key),
    C_NSRID(Key),
    C_WYID(Insert),
    C_QSRQ(Key),
    C_ZZRQ(Key),
    C_SDYF(Key),
    C_SDXM(Key),
    C_KJYF(Set),
    C_SJLY(Set),
    C_SRE(Set),
    C_MSSD(Set),
    C_ZXKC(JBYLAOBXF, Set),
    C_ZXKC(JBYLBXF, Set),
    C_ZXKC(SYBXF, Set),
    C_ZXKC(ZFGJJ, Set),
    ULV_INCOME_DERIVED(BQZXKCHJ, Amount, Set, Gz(r).GetBQZXKC()->GetBQZXKCHJ()),
    C_ZXFJKC(ZNJYZC, Set),
    C_ZXFJKC(DBYLZC, Set),
    C_ZXFJKC(JXJYZC, Set),
    C_ZXFJKC(SYLRZC, Set),
    C_ZXFJKC(ZFDKLXZC, Set),
    C_ZXFJKC(ZFZJZC, Set),
    ULV_INCOME_DERIVED(BQZXFJKCHJ, Amount, Set, Gz(r).GetBQZXFJKC()->GetBQZXFJKCHJ()),
    C_NJ(Set),
    C_SYJKBX(Set),
    C_SYYLBX(Set),
    C_JCFY(Set),
    C_QT(Set),
    C_QTJE(Set),
    C_BQQTKCHJ(Set),
    C_KCJJCHJ(Set),
    C_JMSE(Set),
    C_YKJSE(Set),
    C_GXBZ(Set),
    C_BZ(Set),
    C_LJZXFJKC(ZNJYZC, Set),
    C_LJZXFJKC(DBYLZC, Set),
    C_LJZXFJKC(JXJYZC, Set),
    C_LJZXFJKC(SYLRZC, Set),
    C_LJZXFJKC(ZFDKLXZC, Set),
    C_LJZXFJKC(ZFZJZC, Set),
    ULV_INCOME_DERIVED(ZXFJKCHJLJ, Amount, Set, Gz(r).GetLJZXFJKC()->GetBQZXFJKCHJ()),
    C_ZYKCDJZE(Set),
};

const std::array FGZXJColumns = {
    C_KJYWRID(Key), C_NSRID(Key), C_QSRQ(Key), C_ZZRQ(Key), C_SDYF(Key),     C_SDXM(Key),
    C_KJYF(Set),    C_SJLY(Set),  C_SRE(Set),  C_MSSD(Set), C_NJ(Set),       C_SYJKBX(Set),
    C_SYYLBX(Set),  C_JCFY(Set),  C_QT(Set),   C_QTJE(Set), C_BQQTKCHJ(Set), C_KCJJCHJ(Set),
    C_JMSE(Set),    C_YKJSE(Set), C_GXBZ(Set), C_BZ(Set),   C_ZYKCDJZE(Set), C_FY(Set),
};

const std::array QNJColumns = {
    C_KJYWRID(Key),
    C_NSRID(Key),
    C_QSRQ(Key),
    C_ZZRQ(Key),
    C_SDYF(Key),
    C_SDXM(Key),
    C_KJYF(Set),
    C_SJLY(Set),
    C_SRE(Set),
    C_MSSD(Set),
    C_NJ(Set),
    C_SYJKBX(Set),
    C_SYYLBX(Set),
    C_QNJ(DYGZ, Set),
    C_QNJ(DYGZJCFY, Set),
    C_QNJ(YGZXJSDYJCFYECE, Set),
    C_QT(Set),
    C_QTJE(Set),
    C_BQQTKCHJ(Set),
    C_KCJJCHJ(Set),
    C_ZYKCDJZE(Set),
    C_JMSE(Set),
    C_YKJSE(Set),
    C_GXBZ(Set),
    C_BZ(Set),
    C_JCFY(Set),
};

// An annuity row is identified without its period dates.
const std::array NJLQColumns = {
    C_KJYWRID(Key),
    C_NSRID(Key),
    C_QSRQ(Insert),
    C_ZZRQ(Insert),
    C_SDYF(Key),
    C_SDXM(Key),
    C_KJYF(Set),
    C_SJLY(Set),
    C_SRE(Set),
    C_NJLQ(YWSJFE, Amount, Set),
    C_NJLQ(QBJFE, Amount, Set),
    C_NJLQ(FTYFS, Int, Set),
    C_NJLQ(SFYCXLQ, Bool, Set),
    C_MSSD(Set),
    C_NJ(Set),
    C_SYJKBX(Set),
    C_SYYLBX(Set),
    C_QT(Set),
    C_QTJE(Set),
    C_BQQTKCHJ(Set),
    C_KCJJCHJ(Set),
    C_ZYKCDJZE(Set),
    C_JMSE(Set),
    C_YKJSE(Set),
    C_GXBZ(Set),
    C_BZ(Set),
    C_JCFY(Set),
};

// The statement texts of a table, made once.
struct TIncomeStatements {
    std::string Insert;
    std::string Update;
    std::string Delete;
};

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

const TIncomeStatements& Statements(TIncomeTable table) {
    static const std::array<TIncomeStatements, 4> all = {
        MakeStatements(TIncomeTable::GZXJ), MakeStatements(TIncomeTable::FGZXJ),
        MakeStatements(TIncomeTable::QNJ), MakeStatements(TIncomeTable::NJLQ)};
    return all[static_cast<size_t>(table)];
}

// The values of the columns that `wanted` admits, in table order.
template <class Pred>
void AddValues(TYKYJSQL& statement, TIncomeTable table, Row& row, Pred wanted) {
    for (const auto& c : IncomeColumns(table)) {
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

std::span<const TIncomeColumn> IncomeColumns(TIncomeTable table) {
    switch (table) {
        case TIncomeTable::GZXJ:
            return GZXJColumns;
        case TIncomeTable::FGZXJ:
            return FGZXJColumns;
        case TIncomeTable::QNJ:
            return QNJColumns;
        case TIncomeTable::NJLQ:
            return NJLQColumns;
    }
    return {};
}

const TIncomeColumn* FindIncomeColumn(TIncomeTable table, std::string_view name) {
    // Loading asks once per field of every row: the names as the schema spells them are
    // hashed, any other spelling is looked for without case.
    using TIndex = std::unordered_map<std::string_view, const TIncomeColumn*>;
    static const std::array<TIndex, 4> indexes = [] {
        std::array<TIndex, 4> all;
        for (size_t t = 0; t < all.size(); ++t) {
            for (const auto& c : IncomeColumns(static_cast<TIncomeTable>(t))) all[t][c.Name] = &c;
        }
        return all;
    }();
    const TIndex& index = indexes[static_cast<size_t>(table)];
    if (auto it = index.find(name); it != index.end()) return it->second;
    for (const auto& c : IncomeColumns(table)) {
        if (rtl::SameText(c.Name, name)) return &c;
    }
    return nullptr;
}

TYKYJSQL IncomeInsertSQL(TIncomeTable table, Row& row) {
    TYKYJSQL statement(Statements(table).Insert);
    AddValues(statement, table, row, [](U) { return true; });
    return statement;
}

TYKYJSQL IncomeUpdateSQL(TIncomeTable table, Row& row) {
    TYKYJSQL statement(Statements(table).Update);
    AddValues(statement, table, row, [](U use) { return use == U::Set; });
    AddValues(statement, table, row, [](U use) { return use == U::Key; });
    return statement;
}

TYKYJSQL IncomeDeleteSQL(TIncomeTable table, Row& row) {
    TYKYJSQL statement(Statements(table).Delete);
    AddValues(statement, table, row, [](U use) { return use == U::Key; });
    return statement;
}

bool ReadIncomeField(TIncomeTable table, std::string_view name, dbgate::IDBValue& field, Row& row) {
    const TIncomeColumn* column = FindIncomeColumn(table, name);
    if (!column || !column->Read) return false;
    column->Read(row, field);
    return true;
}

}  // namespace withholdcore
