/*
 * Checks how values survive the way into the database and back, and by which rules a stored value
 * turns into text, numbers, money, booleans and dates. The fixture-based tests run SQL through DB,
 * take field objects from the query's record and compare what their As... methods return. A field
 * object follows its query, so the order of OpenSQL, Next, First and Close decides what it yields.
 * The last test needs no database: it fills a TResultSet row by row and decodes it again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "DBTestSupport.h"
#include "dbgate/IDBStoredValue.h"
#include "dbgate/ResultSet.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace dbgate {
namespace {

using testing::DBFixture;

class ValueTest : public DBFixture {};

// One literal with the result expected from each conversion. Text serves three text getters and
// the stored cell, so they must agree byte for byte.
struct ValueCase {
    const char* Sql;  // selects one value
    bool IsNull;
    const char* Text;
    int64_t Int64;
    int32_t Integer;
    // Ten-thousandths of a unit: 2.5 is 25000 and 1.005 is 10050.
    int64_t MoneyRaw;
    bool Boolean;
    // Left at nullopt, the date conversion isn't checked for that row.
    std::optional<rtl::DateParts> Date;
};

TEST_F(ValueTest, ConvertsEveryStoredTypeAsDocumented) {
    // Halves round to the even neighbour: 2.5 gives 2, -3.5 gives -4 and 43528.5 gives 43528.
    // Integer stops at the 32-bit limits where Int64 still holds 9999999999. Boolean tests the
    // number before rounding, so 0.1 is true although its integer is 0; the texts True and Y are
    // true as well. A number read as a date counts days from 1899-12-30: 43528.5 is noon on
    // 2019-03-04, and NULL gives day 0.
    const ValueCase cases[] = {
        {"SELECT NULL", true, "", 0, 0, 0, false, rtl::DateParts{1899, 12, 30}},
        {"SELECT 12", false, "12", 12, 12, 120000, true, std::nullopt},
        {"SELECT 0.1", false, "0.1", 0, 0, 1000, true, std::nullopt},
        {"SELECT 1.005", false, "1.005", 1, 1, 10050, true, std::nullopt},
        {"SELECT 2.5", false, "2.5", 2, 2, 25000, true, std::nullopt},
        {"SELECT -3.5", false, "-3.5", -4, -4, -35000, true, std::nullopt},
        {"SELECT '1234.5678'", false, "1234.5678", 1235, 1235, 12345678, true, std::nullopt},
        {"SELECT ' 42 '", false, " 42 ", 42, 42, 420000, true, std::nullopt},
        {"SELECT 9999999999", false, "9999999999", 9999999999, INT32_MAX, 99999999990000, true,
         std::nullopt},
        {"SELECT -9999999999", false, "-9999999999", -9999999999, INT32_MIN, -99999999990000, true,
         std::nullopt},
        {"SELECT 'abc'", false, "abc", 0, 0, 0, false, std::nullopt},
        {"SELECT 'True'", false, "True", 0, 0, 0, true, std::nullopt},
        {"SELECT 'Y'", false, "Y", 0, 0, 0, true, std::nullopt},
        {"SELECT '0'", false, "0", 0, 0, 0, false, std::nullopt},
        {"SELECT ''", false, "", 0, 0, 0, false, std::nullopt},
        {"SELECT '扣缴义务人'", false, "扣缴义务人", 0, 0, 0, false, std::nullopt},
        {"SELECT '2019-03-04 05:06:07'", false, "2019-03-04 05:06:07", 0, 0, 0, false,
         rtl::DateParts{2019, 3, 4, 5, 6, 7}},
        {"SELECT '2019-03-04'", false, "2019-03-04", 0, 0, 0, false, rtl::DateParts{2019, 3, 4}},
        {"SELECT '2019-03-04T05:06:07.250'", false, "2019-03-04T05:06:07.250", 0, 0, 0, false,
         rtl::DateParts{2019, 3, 4, 5, 6, 7, 250}},
        {"SELECT 43528.5", false, "43528.5", 43528, 43528, 435285000, true,
         rtl::DateParts{2019, 3, 4, 12}},
        {"SELECT x'414243'", false, "ABC", 0, 0, 0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        auto q = DB->NewQuery();
        // A failed ASSERT leaves the whole test, not just this pass, so the rows after it aren't
        // tried; a failed EXPECT lets the loop go on.
        ASSERT_TRUE(q->OpenSQL(c.Sql)) << q->GetLastError();
        auto v = q->GetRecord()->Field(0);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->IsNull(), c.IsNull);
        EXPECT_EQ(v->AsString(), c.Text);
        EXPECT_EQ(v->AsAnsiString(), c.Text);
        EXPECT_EQ(v->AsText(), c.Text);
        EXPECT_EQ(v->AsInt64(), c.Int64);
        EXPECT_EQ(v->AsInteger(), c.Integer);
        EXPECT_EQ(v->AsCurrency().Raw(), c.MoneyRaw);
        EXPECT_EQ(v->AsBoolean(), c.Boolean);
        // The stored value: its kind and number, or the bytes AsText gives.
        auto stored = rtl::Query<IDBStoredValue>(v);
        ASSERT_TRUE(stored);
        const TCell cell = stored->AsCell();
        EXPECT_EQ(cell.Kind == TCell::Type::Null, c.IsNull);
        // The number is formatted again and compared with the same text, which shows that the kind
        // and the value both fit. A NULL cell ends up in the last branch, so its Bytes must be
        // empty.
        if (cell.Kind == TCell::Type::Int) EXPECT_EQ(rtl::IntToStr(cell.Int), c.Text);
        else if (cell.Kind == TCell::Type::Float) EXPECT_EQ(rtl::FloatToStr(cell.Float), c.Text);
        else EXPECT_EQ(cell.Bytes, c.Text);
        // The tolerance is in days. One millisecond is about 1.16e-8 day, so 1e-9 absorbs
        // floating-point noise but still catches an error of a single millisecond, as in the .250
        // row.
        if (c.Date) {
            const auto& d = *c.Date;
            EXPECT_NEAR(v->AsDateTime(),
                        rtl::EncodeDateTime(d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second,
                                            d.MilliSecond),
                        1e-9);
        }
    }
}

TEST_F(ValueTest, CurrencyParametersReadBackExactly) {
    // The same amount goes into three column types, because each may store it in a different form
    // and AsCurrency has to undo that.
    Exec("CREATE TABLE M (N NUMERIC, R REAL, T TEXT)");
    // Amounts up to a hundred billion with four decimals fit every column type exactly.
    const int64_t raws[] = {1000, 12345678, -1, 1000000, 0, 1, 999999999999999, -123456789012345};
    // Raw 12345678 is 1234.5678, -1 is -0.0001, and 999999999999999 is 99999999999.9999, just
    // under the hundred billion.
    for (int64_t raw : raws) {
        SCOPED_TRACE(raw);
        auto c = rtl::Currency::FromRaw(raw);
        auto cmd = DB->NewCommand();
        cmd->SetParam("N", c);
        cmd->SetParam("R", c);
        cmd->SetParam("T", c);
        ASSERT_TRUE(cmd->ExecuteSQL("INSERT INTO M VALUES (:N, :R, :T)")) << cmd->GetLastError();
        auto q = DB->NewQuery();
        ASSERT_TRUE(q->OpenSQL("SELECT N, R, T FROM M"));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(q->GetRecord()->Field(i)->AsCurrency().Raw(), raw);
        // Leaves the table empty for the next amount; otherwise the unordered SELECT could put an
        // older row first.
        Exec("DELETE FROM M");
    }
    // Beyond what a REAL carries the value goes as decimal text and stays exact in a TEXT column.
    for (int64_t raw : {INT64_MAX, INT64_MIN + 1, int64_t(1234567890123456789)}) {
        // INT64_MIN + 1 has the same magnitude as INT64_MAX, so its sign can be dropped without
        // overflow, which isn't true of INT64_MIN itself.
        SCOPED_TRACE(raw);
        auto cmd = DB->NewCommand();
        // Parameters can also be set by position, counted from 0, which here fills the single
        // question mark.
        cmd->SetParam(0, rtl::Currency::FromRaw(raw));
        ASSERT_TRUE(cmd->ExecuteSQL("INSERT INTO M (T) VALUES (?)")) << cmd->GetLastError();
        auto q = DB->NewQuery();
        ASSERT_TRUE(q->OpenSQL("SELECT T FROM M"));
        EXPECT_EQ(q->GetRecord()->Field(0)->AsCurrency().Raw(), raw);
        Exec("DELETE FROM M");
    }
}

TEST_F(ValueTest, FieldsAreFoundByNameAndPosition) {
    Exec(
        "CREATE TABLE A (ID INTEGER, NAME TEXT); CREATE TABLE B (ID INTEGER, V TEXT);"
        "INSERT INTO A VALUES (1, 'a'); INSERT INTO B VALUES (2, 'b');");
    auto q = DB->NewQuery();
    ASSERT_TRUE(q->OpenSQL("SELECT * FROM A, B"));
    // The join yields ID, NAME, ID, V in that order, and one row, since each table holds one.
    ASSERT_EQ(q->GetFieldCount(), 4);
    EXPECT_EQ(q->GetFieldName(0), "ID");
    EXPECT_EQ(q->GetFieldName(3), "V");
    // A position past the last column gives an empty name rather than an error.
    EXPECT_EQ(q->GetFieldName(4), "");
    auto rec = q->GetRecord();
    // Two columns named ID: the first one counts.
    EXPECT_EQ(rec->FieldByName("id")->AsInteger(), 1);
    // Names match without regard to case. An unknown name or a position outside 0 to 3 gives an
    // empty reference, so callers must test it before use.
    EXPECT_EQ(rec->FieldByName("Name")->AsString(), "a");
    EXPECT_FALSE(rec->FieldByName("MISSING"));
    EXPECT_FALSE(rec->Field(-1));
    EXPECT_FALSE(rec->Field(4));
    // The second ID is hidden from lookup by name and can be reached only by its position.
    EXPECT_EQ(rec->Field(2)->AsInteger(), 2);
}

TEST_F(ValueTest, FieldsFollowTheCursorAndGoStaleOnReopen) {
    Exec("CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (1), (2), (3);");
    auto q = DB->NewQuery();
    ASSERT_TRUE(q->OpenSQL("SELECT N FROM T ORDER BY N"));
    EXPECT_EQ(q->GetRecordCount(), 3);
    // Fetched once and kept: the loop below reads 1, 2 and 3 through this one object while Next
    // moves the query.
    auto n = q->GetRecord()->FieldByName("N");
    std::string seen;
    for (; !q->Eof(); q->Next()) seen += n->AsString();
    EXPECT_EQ(seen, "123");
    EXPECT_TRUE(n->IsNull());  // at the end
    q->Next();                 // stays at the end
    EXPECT_TRUE(q->Eof());
    // Going back to the first row revives the same field object; reaching the end had not made it
    // stale.
    q->First();
    EXPECT_EQ(n->AsInteger(), 1);

    // Reopening differs from moving: the old field now reads as NULL and doesn't pick up the new
    // result's column at its position.
    ASSERT_TRUE(q->OpenSQL("SELECT 'x' AS S"));
    EXPECT_TRUE(n->IsNull());  // a field of the earlier result
    EXPECT_EQ(q->GetRecord()->FieldByName("S")->AsString(), "x");
    EXPECT_FALSE(q->GetRecord()->FieldByName("N"));

    q->Close();
    EXPECT_EQ(q->GetRecordCount(), 0);
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->GetFieldCount(), 0);
}

// The packed row store round-trips every kind of value, also rows larger than a chunk.
TEST(ResultSetTest, PackedRowsRoundTrip) {
    TResultSet rs;
    rs.Reset({"I", "F", "T", "B", "N"});
    const std::string big(600 * 1024, 'x');
    // Includes both ends of the 64-bit range, and 63, 64 and -64 around the limit of a signed
    // seven-bit number.
    const int64_t ints[] = {0, 1, -1, 63, -64, 64, INT64_MAX, INT64_MIN, 300};
    for (size_t r = 0; r < std::size(ints); ++r) {
        // Cells are added in the column order given to Reset, between BeginRow and EndRow.
        rs.BeginRow();
        rs.AddInt(ints[r]);
        rs.AddFloat(r * 0.5);
        // Row 3 gets the 614400-byte text, the other odd rows an empty one and the even rows a
        // multibyte one.
        rs.AddText(r == 3 ? std::string_view(big) : std::string_view(r % 2 ? "" : "文本"));
        // The length is given because the data starts with a zero byte; a view made from the
        // pointer alone would be empty.
        rs.AddBlob(std::string_view("\0\1", 2));
        rs.AddNull();
        rs.EndRow();
    }
    ASSERT_EQ(rs.RowCount(), std::size(ints));
    std::vector<uint32_t> offsets;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        // Offsets belong to one row and are filled anew each time, since the lengths of earlier
        // cells shift the later ones.
        rs.DecodeRow(r, offsets);
        EXPECT_EQ(rs.CellAt(r, offsets[0]).Int, ints[r]);
        // Multiples of 0.5 are exact in binary, so plain equality is enough.
        EXPECT_EQ(rs.CellAt(r, offsets[1]).Float, r * 0.5);
        auto t = rs.CellAt(r, offsets[2]);
        EXPECT_EQ(t.Kind, TCell::Type::Text);
        EXPECT_EQ(t.Bytes, r == 3 ? std::string_view(big) : std::string_view(r % 2 ? "" : "文本"));
        EXPECT_EQ(rs.CellAt(r, offsets[3]).Bytes, std::string_view("\0\1", 2));
        EXPECT_EQ(rs.CellAt(r, offsets[4]).Kind, TCell::Type::Null);
    }
    // Column lookup ignores case too, and -1 marks a name that isn't there.
    EXPECT_EQ(rs.IndexOf("t"), 2);
    EXPECT_EQ(rs.IndexOf("X"), -1);
}

}  // namespace
}  // namespace dbgate
