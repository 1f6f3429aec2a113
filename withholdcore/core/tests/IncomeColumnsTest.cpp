#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "rtl/Text.h"
#include "testing/UpgradedDatabase.h"
#include "winapi/TempDir.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_ItemRowFields.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemFields.h"

// The column table of the income tables held against the field tables it comes from and the
// migrated schema: the same columns in the same order, in the main and in the BBG table, of
// the schema type of their stored form, and an update key that the table's key covers.
namespace withholdcore {
namespace {

// A row of the income rows' field tables as written.
struct TFieldRow {
    std::string Name, Column, Table, Access;
};

#define ULV_TEST_FIELD_ROW(Name, Kind, CType, Column, Table, Access, Grid, Default, Path) \
    TFieldRow{#Name, #Column, #Table, #Access},
const std::vector<TFieldRow> FieldRows = {
    ULV_TAXITEM_FIELDS(ULV_TEST_FIELD_ROW) ULV_BQZXKC_FIELDS(ULV_TEST_FIELD_ROW)
        ULV_BQZXFJKC_FIELDS(ULV_TEST_FIELD_ROW) ULV_BQQTKC_FIELDS(ULV_TEST_FIELD_ROW)
            ULV_TAXITEM_GZXJ_FIELDS(ULV_TEST_FIELD_ROW) ULV_TAXITEM_FGZXJ_FIELDS(ULV_TEST_FIELD_ROW)
                ULV_TAXITEM_QNJ_FIELDS(ULV_TEST_FIELD_ROW)
                    ULV_TAXITEM_NJLQ_FIELDS(ULV_TEST_FIELD_ROW)};
#undef ULV_TEST_FIELD_ROW

// The stored form of a field-table Column; empty for the forms that store nothing themselves.
std::string StoreOfColumn(const std::string& column) {
    static const std::map<std::string, std::string> forms = {
        {"Int", "Int"},    {"Bool", "Bool"}, {"Text", "Text"},
        {"Given", "Text"}, {"Date", "Date"}, {"Amount", "Amount"}};
    const auto it = forms.find(column);
    return it == forms.end() ? std::string() : it->second;
}

// The name of a stored form as the field tables write it, and the schema type that holds it,
// in the order of TIncomeStore.
std::string StoreName(TIncomeStore store) {
    const char* const names[] = {"Int", "Bool", "Text", "Date", "Amount"};
    return names[static_cast<size_t>(store)];
}
std::string SchemaType(TIncomeStore store) {
    const char* const types[] = {"INTEGER", "INTEGER", "TEXT", "TEXT", "NUMERIC"};
    return types[static_cast<size_t>(store)];
}

// The field row a column of a table comes from: its own name, or the name of the cumulative
// part's field it holds.
const TFieldRow* FieldRowOf(std::string_view column) {
    for (const TFieldRow& row : FieldRows) {
        if (StoreOfColumn(row.Column).empty()) continue;
        if (row.Name == column) return &row;
        if (row.Table.find("GLJ") == std::string::npos) continue;
        if (row.Name + "LJ" == column ||
            row.Table.find('"' + std::string(column) + '"') != std::string::npos)
            return &row;
    }
    return nullptr;
}

// "missing NAME" for every column of `expected` the schema lacks, "extra NAME" for every schema
// column no field places there, "order" when both hold the same columns in another order.
std::vector<std::string> SchemaDifferences(const std::vector<std::string>& expected,
                                           const std::vector<std::string>& schema) {
    std::vector<std::string> found;
    const std::set<std::string> have(schema.begin(), schema.end());
    const std::set<std::string> want(expected.begin(), expected.end());
    for (const auto& name : expected)
        if (!have.count(name)) found.push_back("missing " + name);
    for (const auto& name : schema)
        if (!want.count(name)) found.push_back("extra " + name);
    if (found.empty() && expected != schema) found.push_back("order");
    return found;
}

struct TTableCase {
    TIncomeTable Table;
    const char* Name;
    const char* BBGName;
    std::vector<std::string> UpdateKey;
};

const std::vector<std::string> PeriodKey = {"KJYWRID", "NSRID", "QSRQ", "ZZRQ", "SDYF", "SDXM"};

const TTableCase Cases[] = {
    {TIncomeTable::GZXJ, "Ulv_YKYJ_GZXJB", "Ulv_YKYJ_GZXJBBG", PeriodKey},
    {TIncomeTable::FGZXJ, "Ulv_YKYJ_FGZXJB", "Ulv_YKYJ_FGZXJBBG", PeriodKey},
    {TIncomeTable::QNJ, "Ulv_YKYJ_QNJMXB", "Ulv_YKYJ_QNJMXBBG", PeriodKey},
    // Two annuity rows of one month that differ in their period are one row to an update.
    {TIncomeTable::NJLQ,
     "Ulv_YKYJ_NJLQMXB",
     "Ulv_YKYJ_NJLQMXBBG",
     {"KJYWRID", "NSRID", "SDYF", "SDXM"}},
};

class IncomeColumnsTest : public ::testing::TestWithParam<TTableCase> {
protected:
    IncomeColumnsTest() {
        testsupport::PlaceUpgradedDatabase(FFolder.Path() / "ulv.db");
        FDB = FService->OpenSQLite("income", (FFolder.Path() / "ulv.db").string());
        std::string error;
        EXPECT_TRUE(FDB && dbupgrade::ApplyUpgrades(FDB.Get(), &error)) << error;
    }

    // The columns of a table in their order, those of its primary key and their types.
    void Schema(const std::string& table, std::vector<std::string>& columns,
                std::set<std::string>& key, std::map<std::string, std::string>* types = nullptr) {
        auto query = FDB->NewQuery();
        ASSERT_TRUE(query->OpenSQL("PRAGMA table_info(" + table + ")")) << query->GetLastError();
        for (; !query->Eof(); query->Next()) {
            auto record = query->GetRecord();
            columns.push_back(record->FieldByName("name")->AsString());
            if (record->FieldByName("pk")->AsInteger() > 0) key.insert(columns.back());
            if (types) (*types)[columns.back()] = record->FieldByName("type")->AsString();
        }
    }

    // Declared first: the folder goes last, after the connection that used it.
    winapi::TRemoveGuard FFolder{winapi::NewTempFolder("income")};
    rtl::Ref<dbgate::IDBService> FService = dbgate::MakeDBService();
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

INSTANTIATE_TEST_SUITE_P(Tables, IncomeColumnsTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_P(IncomeColumnsTest, SchemaHoldsTheTableColumnsInOrder) {
    const TTableCase& c = GetParam();
    EXPECT_STREQ(IncomeTableName(c.Table), c.Name);
    EXPECT_STREQ(IncomeBBGTableName(c.Table), c.BBGName);

    std::vector<std::string> expected, updateKey;
    for (const auto& column : IncomeColumns(c.Table)) {
        expected.push_back(column.Name);
        if (column.Use == TIncomeUse::Key) updateKey.push_back(column.Name);
        EXPECT_EQ(FindIncomeColumn(c.Table, rtl::LowerCase(column.Name)), &column);
    }
    EXPECT_EQ(updateKey, c.UpdateKey);
    EXPECT_EQ(FindIncomeColumn(c.Table, "NOSUCH"), nullptr);

    std::vector<std::string> columns, bbgColumns;
    std::set<std::string> key, bbgKey;
    std::map<std::string, std::string> types;
    Schema(c.Name, columns, key, &types);
    Schema(c.BBGName, bbgColumns, bbgKey);
    EXPECT_EQ(SchemaDifferences(expected, columns), std::vector<std::string>{});
    EXPECT_EQ(columns, expected);
    EXPECT_EQ(bbgColumns, expected);
    for (const auto& column : IncomeColumns(c.Table))
        EXPECT_EQ(types[column.Name], SchemaType(column.Store)) << column.Name;
    // The key of the table is the period key; an update's key is part of it.
    EXPECT_EQ(key, std::set<std::string>(PeriodKey.begin(), PeriodKey.end()));
    for (const auto& name : updateKey) EXPECT_EQ(key.count(name), 1u) << name;
}

// Every column of a table comes from a field row of the same stored form, read back unless the
// row derives it or the loader sets it; every field row that names a stored form is placed in
// a table, and one that stores nothing is placed nowhere.
TEST(IncomeFieldTableTest, ColumnsAreTheFieldRowsAsPlaced) {
    std::set<std::string> placed;
    for (const TIncomeTable table :
         {TIncomeTable::GZXJ, TIncomeTable::FGZXJ, TIncomeTable::QNJ, TIncomeTable::NJLQ}) {
        for (const auto& column : IncomeColumns(table)) {
            const TFieldRow* row = FieldRowOf(column.Name);
            ASSERT_NE(row, nullptr) << column.Name;
            placed.insert(row->Name);
            EXPECT_EQ(StoreName(column.Store), StoreOfColumn(row->Column)) << column.Name;
            EXPECT_NE(column.Value, nullptr) << column.Name;
            const bool readBack = row->Access != "Calc" && row->Column != "Given";
            EXPECT_EQ(column.Read != nullptr, readBack) << column.Name;
        }
    }
    for (const TFieldRow& row : FieldRows) {
        const bool stored = !StoreOfColumn(row.Column).empty();
        EXPECT_EQ(placed.count(row.Name) == 1, stored) << row.Name;
        EXPECT_EQ(row.Table != "None", stored) << row.Name << " " << row.Table;
    }
}

// The comparison with the schema names a field the schema script left out, a column no field
// places and a column out of its place.
TEST(IncomeFieldTableTest, SchemaComparisonNamesWhatDiffers) {
    const std::vector<std::string> fields = {"KJYWRID", "NSRID", "SRE", "FY"};
    EXPECT_EQ(SchemaDifferences(fields, fields), std::vector<std::string>{});
    EXPECT_EQ(SchemaDifferences(fields, {"KJYWRID", "NSRID", "SRE"}),
              std::vector<std::string>{"missing FY"});
    EXPECT_EQ(SchemaDifferences(fields, {"KJYWRID", "NSRID", "SRE", "FY", "OLD"}),
              std::vector<std::string>{"extra OLD"});
    EXPECT_EQ(SchemaDifferences(fields, {"NSRID", "KJYWRID", "SRE", "FY"}),
              std::vector<std::string>{"order"});
}

// A database of the level before the income tables: the rows the person delete probed keep
// their company, person and month, take their period from the month and stay visible to the
// probe; a row that names no month cannot be kept.
TEST(IncomeTablesUpgradeTest, ProbedRowsSurviveTheRebuild) {
    winapi::TRemoveGuard folder{winapi::NewTempFolder("income")};
    auto service = dbgate::MakeDBService();
    auto db = service->OpenSQLite("income", (folder.Path() / "ulv.db").string());
    ASSERT_TRUE(db);
    auto command = db->NewCommand();
    for (const auto& script : dbupgrade::UpgradeScripts()) {
        if (script.Name == std::string_view("0004_income_rows.sql")) break;
        ASSERT_TRUE(command->ExecuteSQL(script.Sql)) << script.Name << command->GetLastError();
        ASSERT_TRUE(command->ExecuteSQL("PRAGMA user_version = " + std::to_string(script.Level)));
    }
    for (const char* sql : {"INSERT INTO Ulv_YKYJ_GZXJB VALUES (7, 'P1', '201902')",
                            "INSERT INTO Ulv_YKYJ_GZXJB VALUES (7, 'P1', '201902')",
                            "INSERT INTO Ulv_YKYJ_GZXJB VALUES (7, 'P2', NULL)",
                            "INSERT INTO Ulv_YKYJ_FGZXJB VALUES (7, 'P3', '201912')"}) {
        ASSERT_TRUE(command->ExecuteSQL(sql)) << sql;
    }
    std::string error;
    ASSERT_TRUE(dbupgrade::ApplyUpgrades(db.Get(), &error)) << error;

    auto rows = [&](const char* sql) {
        std::vector<std::string> texts;
        auto query = db->NewQuery();
        EXPECT_TRUE(query->OpenSQL(sql)) << query->GetLastError();
        for (; !query->Eof(); query->Next()) {
            std::string text;
            for (int32_t f = 0; f < query->GetFieldCount(); ++f) {
                text += (f ? "|" : "") + query->GetRecord()->Field(f)->AsString();
            }
            texts.push_back(text);
        }
        return texts;
    };
    EXPECT_EQ(rows("SELECT KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, GXBZ, SRE FROM Ulv_YKYJ_GZXJB"),
              std::vector<std::string>{"7|P1|201902|0101|2019-02-01|2019-02-28|1|0"});
    EXPECT_EQ(rows("SELECT NSRID, SDXM, QSRQ, ZZRQ FROM Ulv_YKYJ_FGZXJB"),
              std::vector<std::string>{"P3||2019-12-01|2019-12-31"});
    // The probe of the person delete.
    EXPECT_EQ(rows("select 1 from Ulv_YKYJ_GZXJB where kjywrid = 7 and nsrid = 'P1' and "
                   "SDYF = '201902' limit 1"),
              std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace withholdcore
