/*
 * Checks how company records are saved to and loaded from two SQLite tables: KJYWRXXB with the
 * main rows and KJYWRXXBMFB with the unit rows. The fixture opens an upgraded database in a
 * temporary folder and builds the helper over callbacks that return this database and a settable
 * clock. Tests write through the helper or with raw SQL and then often read back by the other way,
 * so that a mistake in saving is not hidden by the same mistake in loading. Failure tests also
 * read the fake debugger's lines, which the helpers built in a test share.
 */
#include "admincore/core/f_DKDJManageHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/config/f_KjywrInfoImpl.h"
#include "testing/FakeServiceFactory.h"
#include "testing/UpgradedDatabase.h"
#include "winapi/TempDir.h"

namespace admincore {
namespace {

namespace fs = std::filesystem;
using framework::IKjywrInfo;
using framework::IKjywrInfos;
using testsupport::TDebugLine;

// Expected text of a date property whose column was NULL: the zero date, not an empty string.
constexpr const char* Day0 = "1899-12-30 00:00:00";

// The callbacks given to the helper read FDB and FNow when they are called. A test can therefore
// move FNow between two saves without building a new helper.
class DKDJManageHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = winapi::NewTempFolder("dkdj");
        FDB = OpenDB("c.db", true);
        ASSERT_TRUE(FDB);
        FStore = MakeStore();
    }
    // The helper and the connection go first, because an open SQLite file cannot be deleted on
    // every platform. Taking an error code keeps a failed clean-up from throwing out of the test.
    void TearDown() override {
        FStore = nullptr;
        FDB = nullptr;
        std::error_code ec;
        fs::remove_all(FFolder, ec);
    }

    // With upgrade set, a prepared file is put in place before the connection opens and the
    // upgrades run on it. Without it the database starts without tables, and the test creates what
    // it needs. EXPECT is used because ASSERT cannot leave a function that returns a value.
    rtl::Ref<dbgate::IDBMechanism> OpenDB(const char* file, bool upgrade) {
        if (upgrade) testsupport::PlaceUpgradedDatabase(FFolder / file);
        auto db = dbgate::MakeDBService()->OpenSQLite(file, (FFolder / file).string());
        std::string error;
        if (db && upgrade) {
            EXPECT_TRUE(dbupgrade::ApplyUpgrades(db.Get(), &error)) << error;
        }
        return db;
    }
    // Fills in just the two callbacks a test left empty, the database and the clock; the other
    // members are passed on as given. FDBCalls counts the default callback alone, so a store with
    // its own MainDB does not move it.
    rtl::Ref<TDKDJManageHelper> MakeStore(TDKDJManageHelperEnv env = {}) {
        if (!env.MainDB)
            env.MainDB = [this] {
                ++FDBCalls;
                return FDB;
            };
        if (!env.Now) env.Now = [this] { return FNow; };
        return rtl::MakeRef<TDKDJManageHelper>(std::move(env));
    }

    // A detached record with every stored property set to a value of its own.
    rtl::Ref<IKjywrInfo> NewCompany(int32_t id, const char* code, const char* name = "单位") {
        auto info = rtl::Ref<IKjywrInfo>(rtl::MakeRef<framework::TKjywrInfo>(true).Get());
        for (int32_t i = 0; i < FStore->FieldItems().GetCount(); ++i) {
            const std::string prop = FStore->FieldItems().Items(i)->GetPropName();
            switch (info->PropKindByName(prop)) {
                case framework::pkString:
                    // The quote and the non-ASCII character, as in "BMMC'值", would break a
                    // statement that pasted values into its text or lost the encoding.
                    info->SetPropTextByName(prop, prop + "'值");
                    break;
                case framework::pkInteger:
                case framework::pkEnumeration:
                    // 1 also turns a boolean property on, so a value dropped on the way shows up
                    // as 0.
                    info->SetPropTextByName(prop, "1");
                    break;
                case framework::pkCurrency:
                    info->SetPropTextByName(prop, "1234.56");
                    break;
                default:
                    info->SetPropTextByName(prop, "2024-03-05 06:07:08");
            }
        }
        // Has to follow the loop, which has just written generated values into these same
        // properties.
        info->SetKJYWRID(id);
        info->SetKJYWRBM(code);
        info->SetKJYWRMC(name);
        // With the generated number left in, all test companies would share one registration
        // number, and a save would take them for the same company. Tests that want such a match
        // set it themselves.
        info->SetDJXH("");
        return info;
    }

    // Returns the first column of the first row as text, with parameters bound from index 0. "<no
    // row>" keeps a missing row apart from an empty value.
    std::string Scalar(std::string_view sql, std::initializer_list<dbgate::DBParam> params = {}) {
        auto q = FDB->NewQuery();
        int32_t i = 0;
        for (const auto& p : params) q->SetParam(i++, p);
        EXPECT_TRUE(q->OpenSQL(sql)) << q->GetLastError();
        return q->Eof() ? "<no row>" : q->GetRecord()->Field(0)->AsString();
    }
    // A failed ASSERT leaves this method only; the calling test goes on. One string may hold
    // several statements, as the callers' inserts do.
    void Exec(rtl::Ref<dbgate::IDBMechanism> db, std::string_view sql) {
        auto cmd = db->NewCommand();
        ASSERT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError();
    }
    // Starts from an empty reference, so LoadCompanies has to create the list itself.
    rtl::Ref<IKjywrInfos> Load() {
        rtl::Ref<IKjywrInfos> list;
        EXPECT_TRUE(FStore->LoadCompanies(list)) << FStore->GetErrorInfo()->GetErrorMsg();
        return list;
    }
    void Save(IKjywrInfo* info) {
        ASSERT_TRUE(FStore->SaveCompany(info)) << FStore->GetErrorInfo()->GetErrorMsg();
    }
    void ExpectError(int32_t code, const char* msg) {
        EXPECT_EQ(FStore->GetErrorInfo()->GetErrorCode(), code);
        EXPECT_EQ(FStore->GetErrorInfo()->GetErrorMsg(), msg);
    }
    // True when an error or exception line starts with the prefix. Trace lines do not count, and a
    // match further inside a line does not either.
    bool Logged(std::string_view prefix) {
        for (const auto& line : FScope.Debugger().Lines())
            if ((line.Kind == TDebugLine::Error || line.Kind == TDebugLine::Exception) &&
                line.Text.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    // Declared first, so it is in place before the members below are set up and is destroyed after
    // the helper and the connection.
    testsupport::TFakeFactoryScope FScope;
    fs::path FFolder;
    rtl::Ref<dbgate::IDBMechanism> FDB;
    rtl::Ref<TDKDJManageHelper> FStore;
    int FDBCalls = 0;
    rtl::TDateTime FNow = rtl::EncodeDateTime(2024, 5, 6, 7, 8, 9);
};

// The counts fix the statement sizes used elsewhere: 4 shared plus 46 main columns give 50 for the
// main table, and 4 shared plus 4 give 8 for the unit table.
TEST_F(DKDJManageHelperTest, FieldListCoversBothTablesOfTheSchema) {
    IFieldItems& fields = FStore->FieldItems();
    ASSERT_EQ(fields.GetCount(), 54);
    auto record = rtl::MakeRef<framework::TKjywrInfo>();
    int perScope[3] = {0, 0, 0};
    for (int32_t i = 0; i < fields.GetCount(); ++i) {
        auto item = fields.Items(i);
        const uint8_t scope = item->GetTableScope();
        // The scope serves as an index, so the three scope values have to stay within 0 to 2.
        ++perScope[scope];
        // Shared columns first, then the main table's, then the unit table's.
        EXPECT_EQ(scope, i < 4 ? tsBoth : i < 50 ? tsMain : tsVice) << i;
        EXPECT_TRUE(record->HasProp(item->GetPropName())) << item->GetPropName();
        // A shared column passes both this condition and the next one, so it must exist in both
        // tables.
        if (scope != tsVice) {
            EXPECT_TRUE(FDB->FieldExists("KJYWRXXB", item->GetFieldName())) << item->GetFieldName();
        }
        if (scope != tsMain) {
            EXPECT_TRUE(FDB->FieldExists("KJYWRXXBMFB", item->GetFieldName()))
                << item->GetFieldName();
        }
    }
    EXPECT_EQ(perScope[tsBoth], 4);
    EXPECT_EQ(perScope[tsMain], 46);
    EXPECT_EQ(perScope[tsVice], 4);
    // Column and property names may differ: column NSRSBH is held in property SWDJZH.
    EXPECT_EQ(fields.Items(6)->GetFieldName(), "NSRSBH");
    EXPECT_EQ(fields.Items(6)->GetPropName(), "SWDJZH");
    EXPECT_EQ(fields.Items(49)->GetPropName(), "RegisteTime");
    // 54 is one past the last index, 53, and gives an empty reference.
    EXPECT_FALSE(fields.Items(54));
}

// The same st is handed to each call. The exact parameter counts show that a call replaces the
// earlier contents instead of adding to them.
TEST_F(DKDJManageHelperTest, StatementsKeepTheirShapesWithBoundValues) {
    auto info = NewCompany(3, "C3");
    auto stored = NewCompany(1, "OLD");
    TDKDJManageHelper::TStatement st;

    ASSERT_TRUE(FStore->MakeSQL(info.Get(), nullptr, true, tsMain, st));
    EXPECT_EQ(st.SQL.rfind("INSERT INTO KJYWRXXB(KJYWRID, KJYWRBM, SBMS, YXBZ, KJYWRMC, DZBSZH, "
                           "NSRSBH, ",
                           0),
              0u)
        << st.SQL;
    EXPECT_EQ(std::count(st.SQL.begin(), st.SQL.end(), '?'), 50);
    ASSERT_EQ(st.Params.size(), 50u);
    EXPECT_EQ(st.Params[0].GetKind(), dbgate::DBParam::Kind::Int64);
    EXPECT_EQ(st.Params[0].Int(), 3);
    EXPECT_EQ(st.Params[1].Text(), "C3");
    // Index 23 is the main table's column 19, counted from 0, after the 4 shared ones. This
    // boolean is bound as text, not as an integer.
    EXPECT_EQ(st.Params[19 + 4].GetKind(), dbgate::DBParam::Kind::Text) << "SFTDHY as text";

    ASSERT_TRUE(FStore->MakeSQL(info.Get(), stored.Get(), false, tsMain, st));
    EXPECT_NE(st.SQL.find("SET KJYWRID = ?, KJYWRBM = ?, "), std::string::npos);
    // The compared ending is 17 characters long. An update of the main table binds 51 values: the
    // 50 columns and then the key.
    EXPECT_EQ(st.SQL.substr(st.SQL.size() - 17), "WHERE KJYWRBM = ?") << st.SQL;
    ASSERT_EQ(st.Params.size(), 51u);
    // The key is the stored record's code, not the new one: the row found under OLD is set to C3.
    // Keyed by C3, a changed code would match no row.
    EXPECT_EQ(st.Params.back().Text(), "OLD");

    ASSERT_TRUE(FStore->MakeSQL(info.Get(), nullptr, false, tsMain, st));
    // Without a stored record the record's own code is the key.
    EXPECT_EQ(st.Params.back().Text(), "C3");

    ASSERT_TRUE(FStore->MakeSQL(info.Get(), stored.Get(), false, tsVice, st));
    EXPECT_EQ(st.SQL,
              "UPDATE KJYWRXXBMFB SET KJYWRID = ?, KJYWRBM = ?, SBMS = ?, YXBZ = ?, FBMSBSFQY = ?, "
              "BMBH = ?, BMMC = ?, BZ = ? WHERE KJYWRID = ?");
    // The unit row is keyed by the identifier of the record being saved, 3, although the stored
    // record has 1.
    EXPECT_EQ(st.Params.back().Int(), 3);

    ASSERT_TRUE(FStore->MakeSQL(info.Get(), nullptr, true, tsVice, st));
    EXPECT_EQ(st.SQL,
              "INSERT INTO KJYWRXXBMFB(KJYWRID, KJYWRBM, SBMS, YXBZ, FBMSBSFQY, BMBH, BMMC, BZ) "
              "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
}

TEST_F(DKDJManageHelperTest, NewCompanyRoundTripsThroughBothTables) {
    auto info = NewCompany(1, "91440300MA5F", "O'Neil's 公司 ''");
    Save(info.Get());
    // Saving writes the clock's time back into the caller's record, replacing the 2024-03-05 value
    // from NewCompany. The property comparison below relies on this, as it compares the loaded
    // record with this one.
    EXPECT_EQ(info->GetPropTextByName("RegisteTime"), "2024-05-06 07:08:09");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KJYWRXXB"), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KJYWRXXBMFB"), "1");
    EXPECT_EQ(Scalar("SELECT KJYWRMC FROM KJYWRXXB"), "O'Neil's 公司 ''");
    EXPECT_EQ(Scalar("SELECT REGISTETIME FROM KJYWRXXB"), "2024-05-06 07:08:09");

    auto list = Load();
    ASSERT_EQ(list->GetCount(), 1);
    auto loaded = list->GetInfo(0);
    EXPECT_FALSE(loaded->GetIsTemp());
    for (int32_t i = 0; i < FStore->FieldItems().GetCount(); ++i) {
        const std::string prop = FStore->FieldItems().Items(i)->GetPropName();
        EXPECT_EQ(loaded->GetPropTextByName(prop), info->GetPropTextByName(prop)) << prop;
    }
    EXPECT_EQ(loaded->GetKJYWRMC(), "O'Neil's 公司 ''");
    EXPECT_EQ(FScope.Debugger().Texts(TDebugLine::Exception), std::vector<std::string>{});
}

// Covers an empty code, a null record and the identifier -1. In the null case the id and code of
// the table are not passed on.
TEST_F(DKDJManageHelperTest, RecordsThatCannotBeStoredAreRefusedBeforeTheDatabase) {
    struct Case {
        int32_t id;
        const char* code;
        bool null;
        const char* log;
    };
    const Case cases[] = {
        {1, "", false, "TDKDJManageHelper.SaveCompany 参数异常，提示："},
        {0, "", true, "TDKDJManageHelper.SaveCompany 参数异常，提示："},
        {-1, "C", false, "TDKDJManageHelper.SaveCompany 扣缴义务人ID为-1，提示："},
    };
    for (const Case& c : cases) {
        // The first two cases expect the same log line, so without clearing the second could pass
        // on the line of the first.
        FScope.Debugger().Clear();
        auto info = NewCompany(c.id, c.code);
        EXPECT_FALSE(FStore->SaveCompany(c.null ? nullptr : info.Get()));
        ExpectError(1, "保存扣缴义务人信息失败，请联系服务提供商。");
        EXPECT_TRUE(Logged(std::string(c.log) + "保存扣缴义务人信息失败，请联系服务提供商。"))
            << c.log;
    }
    // No case asked for the connection, so the arguments are checked before the database is
    // touched.
    EXPECT_EQ(FDBCalls, 0);
}

// Identifier 2 has no unit row yet, but its company is found by code or by registration number,
// ignoring case. The main row is then updated and a unit row is added.
TEST_F(DKDJManageHelperTest, NewUnitOfAStoredCompanyUpdatesTheMainRow) {
    struct Case {
        const char* name;
        const char* code;  // of the new unit
        const char* djxh;  // of the stored company and of the new unit
    };
    const Case cases[] = {
        {"same code, any case", "c1", ""},
        {"other code, same registration number", "C2", "D100"},
    };
    for (const Case& c : cases) {
        // Both cases use one database, so the rows of the first must go before the second.
        Exec(FDB, "DELETE FROM KJYWRXXB; DELETE FROM KJYWRXXBMFB;");
        auto first = NewCompany(1, "C1", "旧名称");
        first->SetDJXH(c.djxh);
        Save(first.Get());

        auto unit = NewCompany(2, c.code, "新名称");
        // Lower case against the stored "D100" tests the match without regard to case. In the
        // first case both numbers are empty, so only the code can match.
        unit->SetDJXH(c.djxh[0] ? "d100" : "");
        unit->SetBMMC("财务部");
        Save(unit.Get());
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KJYWRXXB"), "1") << c.name;
        EXPECT_EQ(Scalar("SELECT KJYWRMC FROM KJYWRXXB"), "新名称") << c.name;
        // The main row takes over the new unit's code as it is spelled, so "C1" becomes "c1".
        EXPECT_EQ(Scalar("SELECT KJYWRBM FROM KJYWRXXB"), c.code) << c.name;
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KJYWRXXBMFB"), "2") << c.name;
        EXPECT_EQ(Scalar("SELECT BMMC FROM KJYWRXXBMFB WHERE KJYWRID = 2"), "财务部") << c.name;
    }
}

// Identifier 1 is already stored, so its main row is found under the old code and renamed. Looking
// for NEW would leave the OLD row behind.
TEST_F(DKDJManageHelperTest, ChangedCodeOfAStoredIdentifierRenamesTheMainRow) {
    Save(NewCompany(1, "OLD").Get());
    auto renamed = NewCompany(1, "NEW");
    Save(renamed.Get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KJYWRXXB"), "1");
    EXPECT_EQ(Scalar("SELECT KJYWRBM FROM KJYWRXXB"), "NEW");
    EXPECT_EQ(Scalar("SELECT KJYWRBM FROM KJYWRXXBMFB WHERE KJYWRID = 1"), "NEW");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KJYWRXXBMFB"), "1");
}

// The time is set when a company is first stored and when a stored invalid one becomes valid
// again. The clock moves before the saves that must keep the time, so a wrong stamp would be seen.
TEST_F(DKDJManageHelperTest, RegistrationTimeIsStampedForNewAndRevivedCompaniesOnly) {
    Save(NewCompany(1, "C1").Get());
    const std::string first = "2024-05-06 07:08:09";

    FNow = rtl::EncodeDateTime(2024, 6, 1);
    auto stored = Load()->GetInfo(0);
    stored->SetKJYWRMC("改名");
    Save(stored.Get());
    EXPECT_EQ(Scalar("SELECT REGISTETIME FROM KJYWRXXB"), first) << "a valid company keeps it";

    // Valid to invalid is no revival; the stored time stays.
    stored->SetYXBZ(false);
    Save(stored.Get());  // the stored twin was still valid
    EXPECT_EQ(Scalar("SELECT REGISTETIME FROM KJYWRXXB"), first);

    FNow = rtl::EncodeDateTime(2024, 7, 1, 12, 0, 0);
    auto removed = Load()->GetInfo(0);
    ASSERT_FALSE(removed->GetYXBZ());
    removed->SetYXBZ(true);
    // Now the stored row has YXBZ 0 and the saved record 1, which is the change that stamps the
    // new time.
    Save(removed.Get());
    EXPECT_EQ(Scalar("SELECT REGISTETIME FROM KJYWRXXB"), "2024-07-01 12:00:00");
    EXPECT_EQ(Scalar("SELECT YXBZ FROM KJYWRXXBMFB"), "1");
}

TEST_F(DKDJManageHelperTest, LoadJoinsEveryUnitWithItsCompany) {
    // Unit 2 belongs to the main row with identifier 1, so the tables are joined by code, not by
    // identifier. The main row's SBMS 9 and YXBZ 0 differ from the units' values and must not
    // appear in the result.
    Exec(FDB,
         "INSERT INTO KJYWRXXB(KJYWRID, KJYWRBM, SBMS, YXBZ, KJYWRMC, DJXH, XJHZBZ) "
         "VALUES(1, 'C', 9, 0, '总公司', '100', NULL);"
         "INSERT INTO KJYWRXXBMFB(KJYWRID, KJYWRBM, SBMS, YXBZ, BMMC) VALUES(1, 'C', 2, 1, '一部');"
         "INSERT INTO KJYWRXXBMFB(KJYWRID, KJYWRBM, SBMS, YXBZ, BMMC) VALUES(2, 'C', 3, 1, '二部');"
         "INSERT INTO KJYWRXXBMFB(KJYWRID, KJYWRBM, SBMS, YXBZ) VALUES(5, 'U', 1, 1);");
    auto list = Load();
    ASSERT_EQ(list->GetCount(), 3);
    struct Expect {
        int32_t id;
        int32_t sbms;
        const char* bmmc;
        const char* kjywrmc;
    };
    // Compared by position, so the order 1, 2, 5 is part of the expectation.
    const Expect expected[] = {{1, 2, "一部", "总公司"}, {2, 3, "二部", "总公司"}, {5, 1, "", ""}};
    for (int32_t i = 0; i < 3; ++i) {
        auto info = list->GetInfo(i);
        // Shared columns are the unit's.
        EXPECT_EQ(info->GetKJYWRID(), expected[i].id);
        EXPECT_EQ(info->GetSBMS(), expected[i].sbms);
        EXPECT_TRUE(info->GetYXBZ());
        EXPECT_EQ(info->GetBMMC(), expected[i].bmmc);
        EXPECT_EQ(info->GetKJYWRMC(), expected[i].kjywrmc);
    }
    // A registration number without the flag sets it.
    EXPECT_EQ(list->GetInfo(0)->GetXJHZBZ(), "Y");

    // A unit without a main row: the main columns are NULL.
    auto orphan = list->GetInfo(2);
    EXPECT_EQ(orphan->GetKJYWRBM(), "U");
    // NULL turns into the zero of the property's type: 0, false, the zero date, 0.00 or empty
    // text. A column that the table lacks is treated differently, see MissingColumnIsOnlyLogged.
    EXPECT_EQ(orphan->GetNJBABZ(), 0);
    EXPECT_EQ(orphan->GetPropTextByName("SFTDHY"), "0");
    EXPECT_EQ(orphan->GetPropTextByName("DJRQ"), Day0);
    EXPECT_EQ(orphan->GetPropTextByName("GSGBZE"), "0.00");
    EXPECT_EQ(orphan->GetDZBSZH(), "");
    EXPECT_EQ(orphan->GetXJHZBZ(), "");
}

TEST_F(DKDJManageHelperTest, LoadClearsAGivenListAndAcceptsAnEmptyTable) {
    rtl::Ref<IKjywrInfos> list = rtl::MakeRef<framework::TKjywrInfos>().Get();
    list->Add(NewCompany(9, "X"));
    IKjywrInfos* given = list.Get();
    EXPECT_TRUE(FStore->LoadCompanies(list));
    // The caller's list object is kept and emptied, not exchanged for a new one.
    EXPECT_EQ(list.Get(), given);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(DKDJManageHelperTest, MissingColumnIsOnlyLogged) {
    auto db = OpenDB("old.db", false);
    Exec(db,
         "CREATE TABLE KJYWRXXB (KJYWRBM TEXT, KJYWRMC TEXT);"
         "CREATE TABLE KJYWRXXBMFB (KJYWRID INTEGER, KJYWRBM TEXT, SBMS INTEGER, YXBZ INTEGER,"
         " FBMSBSFQY INTEGER, BMBH TEXT, BMMC TEXT, BZ TEXT);"
         "INSERT INTO KJYWRXXB VALUES('C', '老库');"
         "INSERT INTO KJYWRXXBMFB VALUES(1, 'C', 0, 1, 0, NULL, NULL, NULL);");
    // Positional values, so they depend on the member order of the environment. The callback holds
    // its own reference to the database, and MakeStore replaces the empty clock.
    auto store = MakeStore({[db] { return db; }, nullptr, nullptr, nullptr, nullptr});
    rtl::Ref<IKjywrInfos> list;
    ASSERT_TRUE(store->LoadCompanies(list));
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetInfo(0)->GetKJYWRMC(), "老库");
    // 1 is what the record had before loading: a missing column leaves the property alone, while a
    // NULL would have made it 0.
    EXPECT_EQ(list->GetInfo(0)->GetNJBABZ(), 1) << "keeps its value";
    EXPECT_TRUE(Logged("TDKDJManageHelper.FillCompanyByDBRecord 数据库缺少字段【SWGLM】。"));
}

// Three depths of failure have their own codes: 1 without a connection, 1000002 when the database
// refuses the query, and 1000001 when a row cannot be converted.
TEST_F(DKDJManageHelperTest, FailuresAndTheirTexts) {
    // No connection.
    auto offline = MakeStore(
        {[] { return rtl::Ref<dbgate::IDBMechanism>(); }, nullptr, nullptr, nullptr, nullptr});
    rtl::Ref<IKjywrInfos> list;
    EXPECT_FALSE(offline->LoadCompanies(list));
    EXPECT_EQ(offline->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_EQ(offline->GetErrorInfo()->GetErrorMsg(), "加载企业列表失败。");
    EXPECT_TRUE(Logged("TDKDJManageHelper.LoadCompanies 创建数据库查询接口失败，详情："));
    EXPECT_FALSE(offline->SaveCompany(NewCompany(1, "C").Get()));
    EXPECT_EQ(offline->GetErrorInfo()->GetErrorMsg(), "保存扣缴义务人信息失败。");
    EXPECT_TRUE(Logged("TDKDJManageHelper.SaveCompany 创建数据库执行接口失败，详情："));

    // A database without the tables.
    auto empty = OpenDB("empty.db", false);
    auto bare = MakeStore({[empty] { return empty; }, nullptr, nullptr, nullptr, nullptr});
    EXPECT_FALSE(bare->LoadCompanies(list));
    EXPECT_FALSE(list);
    EXPECT_EQ(bare->GetErrorInfo()->GetErrorCode(), 1000002);
    EXPECT_EQ(bare->GetErrorInfo()->GetErrorMsg(), "执行数据库操作失败，请联系服务商。");
    EXPECT_TRUE(Logged("TDKDJManageHelper.LoadCompanies 数据库执行异常，详情："));

    // A row that does not convert: the list is released.
    Exec(FDB,
         "INSERT INTO KJYWRXXB(KJYWRID, KJYWRBM, DJRQ) VALUES(1, 'C', '不是日期');"
         "INSERT INTO KJYWRXXBMFB(KJYWRID, KJYWRBM) VALUES(1, 'C');");
    // A list is passed in on purpose: after a failed load the caller's reference is empty, so it
    // must not be used without a check.
    list = rtl::MakeRef<framework::TKjywrInfos>().Get();
    EXPECT_FALSE(FStore->LoadCompanies(list));
    EXPECT_FALSE(list);
    EXPECT_EQ(FStore->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(
        FStore->GetErrorInfo()->GetErrorMsg().rfind("[TDKDJManageHelper.FillCompanyByDBRecord]", 0),
        0u);
}

TEST_F(DKDJManageHelperTest, FailedSecondStatementRollsTheFirstBack) {
    Save(NewCompany(1, "X", "甲").Get());
    Save(NewCompany(2, "Y", "乙").Get());
    // The company manager's list knows X only, so identifier 2 looks new: the main row of X is
    // updated, then the unit row 2 collides with Y's.
    auto known = rtl::Ref<IKjywrInfos>(rtl::MakeRef<framework::TKjywrInfos>().Get());
    known->Add(NewCompany(1, "X", "甲"));
    // The fourth callback supplies the known companies in place of what is stored. The empty first
    // one falls back to the test database.
    auto store = MakeStore({nullptr, nullptr, nullptr, [known] { return known; }, nullptr});
    FScope.Debugger().Clear();
    EXPECT_FALSE(store->SaveCompany(NewCompany(2, "X", "秘密名称").Get()));
    EXPECT_EQ(store->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_EQ(store->GetErrorInfo()->GetErrorMsg(), "保存扣缴义务人信息失败。");
    // The update had already written the new name when the insert failed; the old name shows that
    // both were undone.
    EXPECT_EQ(Scalar("SELECT KJYWRMC FROM KJYWRXXB WHERE KJYWRBM = 'X'"), "甲");
    // SQLite does not nest transactions, so one left open would block the next save on this
    // connection.
    EXPECT_FALSE(FDB->InTransaction());
    // The reason is an error line; the statements are trace lines only.
    EXPECT_TRUE(Logged("TDKDJManageHelper.SaveCompany 执行SQL失败，原因："));
    EXPECT_FALSE(FScope.Debugger().LoggedError("UPDATE KJYWRXXB"));
    const auto traced = FScope.Debugger().Texts(TDebugLine::Line);
    EXPECT_TRUE(std::any_of(traced.begin(), traced.end(), [](const std::string& t) {
        return t.starts_with("SQL:UPDATE KJYWRXXB SET KJYWRID = ?");
    }));
    for (const auto& line : FScope.Debugger().Lines())
        EXPECT_EQ(line.Text.find("秘密名称"), std::string::npos) << "no bound value is logged";
}

}  // namespace
}  // namespace admincore
