// The per-person detail query over a fixture month (agent 7, 201903) with the real dictionaries:
// the rows behind a calculation record as JSON, per income item.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "withholdcore/calc/f_YKYJCalcItem.h"
#include "withholdcore/calc/tests/TaxCalcTestEnv.h"
#include "withholdcore/declare/f_Ulv_YKYJ_QueryImpl.h"

namespace withholdcore {
namespace {

using testenv::TTaxCalcEnv;

// The tables the tests fill. The first four hold a month's rows; the last is joined to some of
// them and supplies earlier figures, its SRE as LJSRE and its MSSR as LSMSSR.
constexpr const char* Wage = "Ulv_YKYJ_GZXJB";
constexpr const char* NonWage = "Ulv_YKYJ_FGZXJB";
constexpr const char* Bonus = "Ulv_YKYJ_QNJMXB";
constexpr const char* Annuity = "Ulv_YKYJ_NJLQMXB";
constexpr const char* Previous = "Ulv_YKYJ_WYLJB";

// A wage record whose income item a test chooses.
class TOtherItemRecord : public TYKYJCalcItemWage {
public:
    explicit TOtherItemRecord(std::string sdxm) : FCode(std::move(sdxm)) {}
    // Lets a test present an empty or unknown item, while Record expects the calculation manager
    // to supply a record for its code.
    std::string GetSDXM() override { return FCode; }

private:
    std::string FCode;
};

// Tests insert rows through Env, build the record to ask about with Record, and get the parsed
// answer from Rows.
class QueryManagerTest : public ::testing::Test {
protected:
    // A record takes its person from the company's persons.
    QueryManagerTest() {
        // P2 is left out: it only owns a row that must not appear, and no record is made for it.
        for (const char* id : {"P1", "P3", "P4", "P5", "P6"}) Env.AddPerson(id);
    }

    rtl::Ref<IYKYJCalcItem> Record(const char* sdxm, const char* nsrid, const char* sdzm = "") {
        rtl::Ref<IYKYJCalcItem> record;
        Calc->NewCalcItem(sdxm, record);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and the null record handed back.
        EXPECT_TRUE(record) << sdxm;
        if (!record) return record;
        record->SetKJYWRID(testenv::TCalcEnv::Agent);
        record->SetNSRID(nsrid);
        // An empty `sdzm` leaves the record's sub-item untouched.
        if (*sdzm) record->SetSDZM(sdzm);
        return record;
    }
    // The answer parsed; fails the test when the query fails.
    nlohmann::json Rows(IYKYJCalcItem* record) {
        std::string text;
        EXPECT_EQ(Manager->QueryCalcItemMX(record, text), 0) << Manager->LastError()->GetErrorMsg();
        // An empty answer is parsed as "null", since parsing "" would throw. The size of a null
        // value is 0, so the caller's size check then stops the test.
        return nlohmann::json::parse(text.empty() ? "null" : text);
    }

    // Declared first, so it is built before the two managers and destroyed after them.
    TTaxCalcEnv Env;
    rtl::Ref<TYKYJTaxCalcManager> Calc = rtl::MakeRef<TYKYJTaxCalcManager>();
    rtl::Ref<TUlv_YKYJ_QueryManager> Manager = rtl::MakeRef<TUlv_YKYJ_QueryManager>();
};

TEST_F(QueryManagerTest, AWageRecordGivesItsRowsWithThePreviousFigures) {
    Env.Insert(Wage, {{"NSRID", "P1"}, {"SDXM", "0101"}, {"SRE", 20000}, {"BZ", "说明"}});
    Env.Insert(Wage, {{"NSRID", "P1"}, {"SDXM", "0104"}, {"SRE", 500}});
    Env.Insert(Previous, {{"NSRID", "P1"}, {"SDXM", "0101"}, {"SRE", 40000}, {"MSSR", 100}});
    // Another person's and another month's rows stay out.
    Env.Insert(Wage, {{"NSRID", "P2"}, {"SDXM", "0101"}, {"SRE", 1}});
    Env.Insert(Wage, {{"NSRID", "P1"}, {"SDXM", "0101"}, {"SRE", 2}, {"SDYF", "201902"}});

    // The record's item is 0100, yet its rows carry the codes 0101 and 0104: the wage query is not
    // limited to rows with the record's own code.
    auto rows = Rows(Record("0100", "P1").Get());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["SDXM"], "0101");
    EXPECT_EQ(rows[0]["SRE"], "20000");
    // 40000 is the SRE of the previous-period row, beside the month's own 20000.
    EXPECT_EQ(rows[0]["LJSRE"], "40000");
    EXPECT_EQ(rows[0]["LSMSSR"], "100");
    EXPECT_EQ(rows[0]["BZ"], "说明");
    // No previous-period row: the joined columns are empty texts.
    EXPECT_EQ(rows[1]["SDXM"], "0104");
    EXPECT_EQ(rows[1]["LJSRE"], "");
    EXPECT_EQ(rows[1]["LSMSSR"], "");

    // Every value is a text, and characters outside ASCII are escaped.
    std::string text;
    ASSERT_EQ(Manager->QueryCalcItemMX(Record("0100", "P1").Get(), text), 0);
    // In a raw string the backslashes stay as written, so this looks for the escape sequences
    // themselves and not for the characters they stand for.
    EXPECT_NE(text.find(R"("BZ":"\u8bf4\u660e")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("KJYWRID":"7")"), std::string::npos) << text;
    // The answer is a single line, without indentation.
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

// Both sub-items have a detail row, but only 0401 has a row in the result table, so only it can be
// shown.
TEST_F(QueryManagerTest, ALabourRecordGivesOnlyCalculatedRowsOfItsSubItem) {
    Env.Insert(NonWage, {{"NSRID", "P3"}, {"SDXM", "0401"}, {"SRE", 5000}});
    Env.Insert(NonWage, {{"NSRID", "P3"}, {"SDXM", "0402"}, {"SRE", 3000}});
    Env.Insert("Ulv_YKYJ_FGZXJJSB", {{"NSRID", "P3"}, {"SDXM", "0401"}, {"YNSE", 800}});

    // 0400 is the record's item, and the third argument narrows the query to sub-item 0401.
    auto rows = Rows(Record("0400", "P3", "0401").Get());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["SDXM"], "0401");
    EXPECT_EQ(rows[0]["SRE"], "5000");
    // The labour statement joins no previous-period figures.
    EXPECT_FALSE(rows[0].contains("LJSRE"));

    // A row without a result is not shown: no rows give "[]" and 0.
    std::string text;
    EXPECT_EQ(Manager->QueryCalcItemMX(Record("0400", "P3", "0402").Get(), text), 0);
    EXPECT_EQ(text, "[]");
}

// Each item reads from its own table, except that 0500 and 0600 share one and are kept apart by
// SDXM, here even for the same person P6.
TEST_F(QueryManagerTest, TheOtherItemsChooseTheirStatement) {
    Env.Insert(Bonus, {{"NSRID", "P4"}, {"SDXM", "0103"}, {"SRE", 36000}});
    Env.Insert(Annuity, {{"NSRID", "P5"}, {"SDXM", "0110"}, {"SRE", 12000}});
    Env.Insert("Ulv_YKYJ_NJLQJSB", {{"NSRID", "P5"}, {"SDXM", "0110"}, {"YNSE", 30}});
    Env.Insert(NonWage, {{"NSRID", "P6"}, {"SDXM", "0500"}, {"SRE", 5000}});
    Env.Insert(NonWage, {{"NSRID", "P6"}, {"SDXM", "0600"}, {"SRE", 7000}});
    Env.Insert(Previous, {{"NSRID", "P6"}, {"SDXM", "0500"}, {"SRE", 9000}});

    auto bonus = Rows(Record("0103", "P4").Get());
    ASSERT_EQ(bonus.size(), 1u);
    EXPECT_EQ(bonus[0]["SRE"], "36000");
    // The column must be there, though empty: for an absent key the lookup would give a null
    // value, which does not equal "".
    EXPECT_EQ(bonus[0]["LJSRE"], "");
    EXPECT_TRUE(bonus[0].contains("YGZXJSDYJCFYECE"));

    auto annuity = Rows(Record("0110", "P5").Get());
    ASSERT_EQ(annuity.size(), 1u);
    EXPECT_EQ(annuity[0]["SRE"], "12000");

    auto royalty = Rows(Record("0500", "P6").Get());
    ASSERT_EQ(royalty.size(), 1u);
    EXPECT_EQ(royalty[0]["SRE"], "5000");
    // The previous-period row is joined by item as well: P6's 9000 belongs to 0500.
    EXPECT_EQ(royalty[0]["LJSRE"], "9000");
    auto franchise = Rows(Record("0600", "P6").Get());
    ASSERT_EQ(franchise.size(), 1u);
    EXPECT_EQ(franchise[0]["SRE"], "7000");
}

// A null record and a record without a usable item both return -1 with code 1; only the text
// differs.
TEST_F(QueryManagerTest, WrongInputIsRefusedWithItsText) {
    std::string text;
    EXPECT_EQ(Manager->QueryCalcItemMX(nullptr, text), -1);
    EXPECT_EQ(Manager->LastError()->GetErrorCode(), 1);
    EXPECT_EQ(Manager->LastError()->GetErrorMsg(), "查询对象没有！");

    // An empty code and one that belongs to no item get the same answer.
    for (const char* code : {"", "9999"}) {
        SCOPED_TRACE(code);
        auto record = rtl::MakeRef<TOtherItemRecord>(code);
        EXPECT_EQ(Manager->QueryCalcItemMX(record.Get(), text), -1);
        EXPECT_EQ(Manager->LastError()->GetErrorCode(), 1);
        EXPECT_EQ(Manager->LastError()->GetErrorMsg(), "查询对象无所得项目！");
    }
}

TEST_F(QueryManagerTest, AFailingStatementGivesTheDatabaseCode) {
    auto cmd = Env.DB().NewCommand();
    // The wage statement joins this table, so dropping it makes a query fail whose record is
    // otherwise in order.
    ASSERT_TRUE(cmd->ExecuteSQL("DROP TABLE Ulv_YKYJ_WYLJB"));
    std::string text;
    EXPECT_EQ(Manager->QueryCalcItemMX(Record("0100", "P1").Get(), text), -1);
    // The caller gets the database code and a general text; the failed statement is reported in
    // the log, checked below.
    EXPECT_EQ(Manager->LastError()->GetErrorCode(), 1000002);
    EXPECT_EQ(Manager->LastError()->GetErrorMsg(), "执行数据库操作失败，请联系服务商。");
    EXPECT_TRUE(Env.Calc.Logged("TUlv_YKYJ_QueryManager.DoQueryMXInfo 执行SQL失败，原因："));
}

}  // namespace
}  // namespace withholdcore
