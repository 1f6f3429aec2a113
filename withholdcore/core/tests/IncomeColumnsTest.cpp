#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"

// The column table of the income tables held against the migrated schema: the same columns in
// the same order, in the main and in the BBG table, and an update key that the table's key
// covers.
namespace withholdcore {
namespace {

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
        FDB = FService->OpenSQLite("income", (FFolder.Path() / "ulv.db").string());
        std::string error;
        EXPECT_TRUE(FDB && dbupgrade::ApplyUpgrades(FDB.Get(), &error)) << error;
    }

    // The columns of a table in their order, and those of its primary key.
    void Schema(const std::string& table, std::vector<std::string>& columns,
                std::set<std::string>& key) {
        auto query = FDB->NewQuery();
        ASSERT_TRUE(query->OpenSQL("PRAGMA table_info(" + table + ")")) << query->GetLastError();
        for (; !query->Eof(); query->Next()) {
            auto record = query->GetRecord();
            columns.push_back(record->FieldByName("name")->AsString());
            if (record->FieldByName("pk")->AsInteger() > 0) key.insert(columns.back());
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
    Schema(c.Name, columns, key);
    Schema(c.BBGName, bbgColumns, bbgKey);
    EXPECT_EQ(columns, expected);
    EXPECT_EQ(bbgColumns, expected);
    // The key of the table is the period key; an update's key is part of it.
    EXPECT_EQ(key, std::set<std::string>(PeriodKey.begin(), PeriodKey.end()));
    for (const auto& name : updateKey) EXPECT_EQ(key.count(name), 1u) << name;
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
