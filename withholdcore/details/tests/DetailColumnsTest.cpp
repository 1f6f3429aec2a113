// The stored columns of the detail rows built from their field tables: which fields are stored,
// how a date kept as the text "yyyy-mm-dd" is written and read back, and the statements that
// write a platform policy into its details table.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBValue.h"
#include "rtl/DateTime.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXFields.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXItemImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXFields.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXItemImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXFields.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXMgrImpl.h"

namespace withholdcore {
namespace {

// A stored text, as a query hands it out.
class TTextValue final : public rtl::TInterfacedObject<dbgate::IDBValue> {
public:
    // Only the text readers hand back the stored text; the number, date and boolean readers return
    // zero or false. A column reader that went through AsDateTime would therefore get 0 and miss
    // the expected day.
    explicit TTextValue(std::string text) : FText(std::move(text)) {}
    std::string ClassName() const override { return "TTextValue"; }
    bool AsBoolean() override { return false; }
    rtl::Currency AsCurrency() override { return {}; }
    rtl::TDateTime AsDateTime() override { return 0; }
    double AsFloat() override { return 0; }
    int32_t AsInteger() override { return 0; }
    int64_t AsInt64() override { return 0; }
    std::string AsString() override { return FText; }
    std::string_view AsText() override { return FText; }
    std::string AsAnsiString() override { return FText; }
    // Empty text counts as a present value here, so the "" case below tests empty text and not a
    // database null.
    bool IsNull() override { return false; }

private:
    std::string FText;
};

// The macro puts the row interface in front of whatever the field table passes for each field, so
// the table can be expanded without knowing the row type. It is undefined right after use.
#define HEALTH_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_YKYJ_SYJKBXItem, __VA_ARGS__)
const std::vector<TFieldColumn<IUlv_YKYJ_SYJKBXItem>>& HealthColumns() {
    // Built once and kept for the whole run, which is what lets Named hand out references into it.
    static const std::vector<TFieldColumn<IUlv_YKYJ_SYJKBXItem>> columns{
        ULV_SYJKBX_ITEM_FIELDS(HEALTH_COLUMN)};
    return columns;
}
#undef HEALTH_COLUMN

#define REDUCTION_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_YKYJ_JMItem, __VA_ARGS__)
const std::vector<TFieldColumn<IUlv_YKYJ_JMItem>>& ReductionColumns() {
    static const std::vector<TFieldColumn<IUlv_YKYJ_JMItem>> columns{
        ULV_JM_ITEM_FIELDS(REDUCTION_COLUMN)};
    return columns;
}
#undef REDUCTION_COLUMN

// The result points into the given vector, so that vector must outlive it. The name is compared as
// a std::string because comparing two const char* would compare addresses. An unknown name throws,
// which fails the test at once instead of using a wrong column.
template <class Row>
const TFieldColumn<Row>& Named(const std::vector<TFieldColumn<Row>>& columns, const char* name) {
    for (const auto& c : columns)
        if (std::string(c.Name) == name) return c;
    throw std::runtime_error(std::string("no column ") + name);
}

rtl::Ref<IUlv_YKYJ_SYJKBXItem> HealthRow() {
    return rtl::Query<IUlv_YKYJ_SYJKBXItem>(rtl::MakeRef<TUlv_YKYJ_SYJKBXItem>());
}

TEST(DetailColumnsTest, OnlyTheStoredFieldsBecomeColumnsInTableOrder) {
    EXPECT_EQ(FieldColumnList(ReductionColumns()),
              "KJYWRID, NSRID, SDYF, SDXM, JMSX, JMXZ, JMJE, SJLY, JMFS");
    EXPECT_EQ(FieldColumnList(HealthColumns()),
              "KJYWRID, SYSBM, SDYF, QSRQ, ZZRQ, NDBF, YDBF, BQKCJE, BDSXRQ, LSID, BZ, SJLY");
    // KJYWRID, NSRID and the like are ordinary columns here: no health column is marked as a key.
    for (const auto& c : HealthColumns()) EXPECT_FALSE(c.Key) << c.Name;
    EXPECT_EQ(FieldPlaceholders(0), "");
    EXPECT_EQ(FieldPlaceholders(3), "?, ?, ?");
}

TEST(DetailColumnsTest, DayIsWrittenAsDateTextAndNoneAsEmpty) {
    auto row = HealthRow();
    row->SetQSRQ(rtl::EncodeDate(2019, 3, 1) + 0.5);  // a time of day is not kept
    const auto& qsrq = Named(HealthColumns(), "QSRQ");
    EXPECT_EQ(qsrq.Value(*row).Text(), "2019-03-01");
    // Zero stands for no date.
    row->SetQSRQ(0);
    EXPECT_EQ(qsrq.Value(*row).Text(), "");
    // The parameter stays of kind Text without a date, so an empty string is bound and not a null.
    EXPECT_EQ(qsrq.Value(*row).GetKind(), dbgate::DBParam::Kind::Text);
}

TEST(DetailColumnsTest, DayReadsBackTheDateAndZeroForNoDate) {
    struct Case {
        const char* Stored;
        rtl::TDateTime Expected;
    };
    const Case cases[] = {
        {"2019-03-01", rtl::EncodeDate(2019, 3, 1)},
        {"", 0},
        {"not a date", 0},
    };
    const auto& bdsxrq = Named(HealthColumns(), "BDSXRQ");
    for (const Case& c : cases) {
        auto row = HealthRow();
        // Starts from a real date so that a Read that left the field alone would be caught: for ""
        // and "not a date" the field must go from 2000-01-01 to 0.
        row->SetBDSXRQ(rtl::EncodeDate(2000, 1, 1));
        bdsxrq.Read(*row, *rtl::MakeRef<TTextValue>(c.Stored));
        EXPECT_EQ(row->GetBDSXRQ(), c.Expected) << c.Stored;
    }
}

TEST(DetailColumnsTest, AmountsAreRoundedToTwoDecimalsWhenWritten) {
    auto row = HealthRow();
    // Cutting off instead of rounding would give 12.34.
    row->SetBQKCJE(rtl::Currency::Parse("12.3456"));
    EXPECT_EQ(Named(HealthColumns(), "BQKCJE").Value(*row).Money(), rtl::Currency::Parse("12.35"));
}

// The names of a field table's stored rows (Table Main), read from the table itself: a row
// added there is expected in the statements below.
#define STORED_NAME(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    if (std::string_view(#Table) == "Main") names.emplace_back(#Name);
// The macro turns each line of the field table into an if that appends to a local vector, so the
// variable must be called names.
std::vector<std::string> PensionRowFields() {
    std::vector<std::string> names;
    ULV_SYYLBX_ITEM_FIELDS(STORED_NAME)
    return names;
}
std::vector<std::string> HealthRowFields() {
    std::vector<std::string> names;
    ULV_SYJKBX_ITEM_FIELDS(STORED_NAME)
    return names;
}
#undef STORED_NAME

// Takes a copy, so the caller's own order survives; the comparison of updated with inserted
// depends on that.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the text between the first from and the next to after it, without either mark. "T (A, B)
// VALUES (?, ?)" with "(" and ")" gives "A, B", the first pair only. If either mark is missing the
// result is empty.
std::string Between(const std::string& text, std::string_view from, std::string_view to) {
    const size_t begin = text.find(from);
    if (begin == std::string::npos) return {};
    const size_t end = text.find(to, begin + from.size());
    if (end == std::string::npos) return {};
    return text.substr(begin + from.size(), end - begin - from.size());
}

// "A, B = ?, C" split at ", ", each name without its " = ?".
std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> names;
    size_t begin = 0;
    // With "A, B = ?, C" begin goes 0, 3, 10 and then 13, past the size of 11, giving A, B and C.
    // Because of the <= an empty list gives one empty name, and a trailing ", " gives an empty
    // last name, so both show up as a mismatch.
    while (begin <= list.size()) {
        size_t end = list.find(", ", begin);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(begin, end - begin);
        if (const size_t mark = name.find(" = ?"); mark != std::string::npos) name.resize(mark);
        names.push_back(name);
        begin = end + 2;
    }
    return names;
}

size_t Marks(const std::string& sql) {
    return static_cast<size_t>(std::count(sql.begin(), sql.end(), '?'));
}

// What a policy's take-over writes into its details table, against the details row's field table.
struct TTakeOverCase {
    const char* Kind;
    const char* Table;
    std::vector<std::string> Expected;  // the row's stored fields, the person's id, extras
    details::TKeyedRowStatements Statements;
    size_t Values, Keys, Where;  // what the record traits bind for one policy
};

template <class Traits>
TTakeOverCase TakeOverCase(const char* kind, const char* table, std::vector<std::string> expected) {
    // All three calls get the same policy, company 7 and month 201903. Only the number of bound
    // values is kept, since the test compares it with the placeholders and not the values
    // themselves.
    auto policy = Traits::NewItem();
    policy->SetNsrID("P1");
    policy->SetPushtotaxID("L-1");
    return {kind,
            table,
            Sorted(std::move(expected)),
            Traits::DetailStatements(),
            Traits::DetailValues(*policy, 7, "201903").size(),
            Traits::DetailKeys(*policy, 7, "201903").size(),
            Traits::DetailWhere(*policy, 7, "201903").size()};
}

TEST(DetailColumnsTest, TakeOverStatementsNameTheDetailsRowsStoredFields) {
    auto pension = PensionRowFields();
    // These two are written besides the row's own stored fields. A name that was already in the
    // table would appear twice in the expected list and fail the comparison.
    pension.insert(pension.end(), {"NSRID", "LSID"});
    auto health = HealthRowFields();  // its LSID is a field of the row
    health.emplace_back("NSRID");
    const TTakeOverCase cases[] = {
        TakeOverCase<TPensionPolicyRecord>("pension", "Ulv_YKYJ_SYYLBXMXB", pension),
        TakeOverCase<THealthPolicyRecord>("health", "Ulv_YKYJ_SYJKBXMXB", health),
    };
    for (const TTakeOverCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        const auto& s = c.Statements;
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(s.InsertSQL.rfind(std::string("INSERT INTO ") + c.Table + " (", 0), 0u)
            << s.InsertSQL;
        EXPECT_EQ(s.UpdateSQL.rfind(std::string("UPDATE ") + c.Table + " SET ", 0), 0u)
            << s.UpdateSQL;
        EXPECT_EQ(s.ExistsSQL.rfind(std::string("SELECT 1 FROM ") + c.Table + " WHERE ", 0), 0u)
            << s.ExistsSQL;
        // The first parentheses of the insert hold the column list; the later ones hold the
        // placeholders.
        const auto inserted = Names(Between(s.InsertSQL, "(", ")"));
        const auto updated = Names(Between(s.UpdateSQL, " SET ", " WHERE "));
        // Each stored field once, in the same order in both.
        EXPECT_EQ(Sorted(inserted), c.Expected);
        // Equal order matters because the same DetailValues serve both statements by position; a
        // swapped pair would write values into the wrong columns.
        EXPECT_EQ(updated, inserted);
        // One value for each column, then the keys.
        EXPECT_EQ(Marks(s.InsertSQL), inserted.size());
        EXPECT_EQ(c.Values, inserted.size());
        EXPECT_EQ(Marks(s.ExistsSQL), c.Keys);
        // The update binds the column values first and the DetailWhere values after them, while
        // the exists query binds DetailKeys, so the two key lists are counted apart.
        EXPECT_EQ(Marks(s.UpdateSQL), c.Values + c.Where);
    }
}

}  // namespace
}  // namespace withholdcore
