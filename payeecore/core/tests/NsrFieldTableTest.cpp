#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "NsrDBTestEnv.h"
#include "payeecore/core/f_NsrColumns.h"
#include "payeecore/core/f_NsrFields.h"
#include "rtl/Text.h"
#include "buildpaths/BuildPaths.h"

// The person field table against the two other places that name the fields: the migrated schema
// and the person column file. A field added to one place only fails here.
namespace payeecore {
namespace {

using Names = std::set<std::string>;

struct TFieldRow {
    const char* Name;
    const char* Table;
    const char* Grid;
};

#define ULV_TEST_ROW(Name, Kind, CType, Column, Table, Access, Grid, Default) \
    TFieldRow{#Name, #Table, #Grid},
const TFieldRow FieldRows[] = {ULV_PERSON_FIELDS(ULV_TEST_ROW)};
#undef ULV_TEST_ROW

// Upper case: SQLite and the column file do not care about the case of a name.
Names Upper(const Names& names) {
    Names result;
    for (const auto& name : names) result.insert(rtl::UpperCase(name));
    return result;
}

// The comma-joined values of a one-column select as a set.
Names SplitList(const std::string& list) {
    Names names;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');) names.insert(name);
    return names;
}

// The columns of `table` that hold a field of `columns`; with `keysOnly` only its key columns.
template <class Columns>
void AddFieldColumns(Names& names, const Columns& columns, TNsrTable table, bool keysOnly) {
    for (const auto& column : columns) {
        const bool key = column.Store == TNsrStore::Key;
        if (keysOnly ? key || (column.Table == table && column.Store == TNsrStore::RowKey)
                     : key || column.Table == table) {
            names.insert(column.Name);
        }
    }
}

// The columns a person table must have (the company key, the person key, its fields and the
// columns that hold no field), or with `keysOnly` its primary key.
Names ExpectedColumns(TNsrTable table, bool keysOnly) {
    Names names = {NsrAgentColumn};
    AddFieldColumns(names, NsrColumns(), table, keysOnly);
    AddFieldColumns(names, NsrBDColumns(), table, keysOnly);
    if (!keysOnly) {
        for (const auto& fixed : NsrFixedColumns()) {
            if (fixed.Table == table) names.insert(fixed.Name);
        }
    }
    return Upper(names);
}

TEST(NsrFieldTableTest, PersonTablesHoldExactlyTheStoredFieldsUnderTheirKey) {
    testenv::TNsrDBEnv env;
    for (TNsrTable table : {TNsrTable::Main, TNsrTable::Attached, TNsrTable::Change}) {
        const std::string info = "pragma_table_info('" + std::string(NsrTableName(table)) + "')";
        SCOPED_TRACE(info);
        const Names stored = Upper(SplitList(env.Text("select group_concat(name) from " + info)));
        const Names expected = ExpectedColumns(table, false);
        for (const auto& column : expected) EXPECT_TRUE(stored.count(column)) << "no column " << column;
        for (const auto& column : stored) EXPECT_TRUE(expected.count(column)) << "no field " << column;
        EXPECT_EQ(Upper(SplitList(env.Text("select group_concat(name) from " + info +
                                           " where pk > 0"))),
                  ExpectedColumns(table, true));
    }
}

TEST(NsrFieldTableTest, ColumnFileShowsTheGridFieldsUnderTheirOwnNames) {
    std::ifstream file(buildpaths::SourcePath("data/columns/NSRJCXXB_ZGJ.xml"));
    ASSERT_TRUE(file) << "no person column file";
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    const std::regex column(R"re(PropName="([^"]*)" FieldName="([^"]*)")re");
    Names inFile;
    for (std::sregex_iterator it(text.begin(), text.end(), column), end; it != end; ++it) {
        EXPECT_EQ((*it)[1], (*it)[2]) << "a column whose field is named otherwise";
        inFile.insert((*it)[1]);
    }
    Names inGrid, known;
    for (const auto& row : FieldRows) {
        known.insert(row.Name);
        if (std::string(row.Grid) == "InGrid") inGrid.insert(row.Name);
    }
    for (const auto& name : inFile) EXPECT_TRUE(known.count(name)) << "no field " << name;
    EXPECT_EQ(inFile, inGrid);
}

TEST(NsrFieldTableTest, SelectListsNameEachStoredFieldOnceWithItsTable) {
    const Names own = SplitList(rtl::ReplaceAll(NsrSelectList(false), " ", ""));
    const Names all = SplitList(rtl::ReplaceAll(NsrSelectList(true), " ", ""));
    size_t mainCount = 0, attachedCount = 0;
    for (const auto& column : NsrColumns()) {
        const bool main = column.Table == TNsrTable::Main;
        (main ? mainCount : attachedCount)++;
        const std::string qualified = (main ? "zb." : "fb.") + std::string(column.Name);
        EXPECT_EQ(own.count(qualified), main ? 1u : 0u) << qualified;
        EXPECT_EQ(all.count(qualified), 1u) << qualified;
    }
    EXPECT_EQ(own.size(), mainCount);
    EXPECT_EQ(all.size(), mainCount + attachedCount);
}

}  // namespace
}  // namespace payeecore
