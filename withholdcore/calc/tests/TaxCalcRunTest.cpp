#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_FileText.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "svclib/SilentProgressView.h"
#include "withholdcore/calc/tests/TaxCalcTestEnv.h"

// The month run and the recalculation of a selection or one person over a fixture month of
// agent 7, 201903. The figures are worked by hand from the cumulative withholding of wages (basic
// deduction 5000 a month, the annual table: up to 36000 3 %, up to 144000 10 % less 2520), the
// preliminary withholding of labour remuneration (up to 20000 20 %), manuscript remuneration at
// 20 % of the taxable amount, the annual bonus taxed by the monthly table of one twelfth (up to
// 3000 3 %) and annuity spread over its months by the monthly table.
namespace withholdcore {
namespace {

using testenv::Money;
using testenv::TTaxCalcEnv;

constexpr const char* Wage = "Ulv_YKYJ_GZXJB";
constexpr const char* NonWage = "Ulv_YKYJ_FGZXJB";
constexpr const char* Bonus = "Ulv_YKYJ_QNJMXB";
constexpr const char* Annuity = "Ulv_YKYJ_NJLQMXB";
constexpr const char* Previous = "Ulv_YKYJ_WYLJB";
constexpr const char* Split = "Ulv_YKYJ_GZXJFCB";

class TaxCalcRunTest : public ::testing::Test {
protected:
    TaxCalcRunTest() {
        for (const char* id : {"P1", "P2", "P3", "P4", "P5", "P6"}) env.AddPerson(id);
    }

    // P1: March wage 20000 with special deductions 2000 and cumulative special additional
    // deductions 3000; January and February 40000 of item 0101 (special deductions 4000, tax
    // withheld 600) and 20000 of item 0104 that has no row this month. `wageId` is the NSRID the
    // wage row carries, `flag` the previous-period rows' GXBZ.
    void StoreWages(const char* wageId = "P1", int32_t flag = 1) {
        env.Insert(Wage, {{"NSRID", wageId},
                          {"SDXM", "0101"},
                          {"SRE", 20000},
                          {"BQZXKCHJ", 2000},
                          {"ZXFJKCHJLJ", 3000}});
        env.Insert(Previous, {{"NSRID", "P1"},
                              {"SDXM", "0101"},
                              {"SRE", 40000},
                              {"ZXKC", 4000},
                              {"YKJSE", 600},
                              {"GXBZ", flag}});
        env.Insert(Previous, {{"NSRID", "P1"}, {"SDXM", "0104"}, {"SRE", 20000}, {"GXBZ", flag}});
    }
    // P2 labour 0401 (5000, expenses 1000) and 0402 (3000, expenses 800); P3 manuscript 5000
    // (expenses 1000 and the 30 % reduction 1200); P4 an annual bonus of 36000; P5 annuity 12000
    // over 12 months of which 2000 of 10000 contributions were taxed already.
    void StoreOthers() {
        env.Insert(NonWage, {{"NSRID", "P2"}, {"SDXM", "0401"}, {"SRE", 5000}, {"FY", 1000}});
        env.Insert(NonWage, {{"NSRID", "P2"}, {"SDXM", "0402"}, {"SRE", 3000}, {"FY", 800}});
        env.Insert(NonWage, {{"NSRID", "P3"}, {"SDXM", "0500"}, {"SRE", 5000}, {"FY", 2200}});
        env.Insert(Bonus, {{"NSRID", "P4"}, {"SDXM", "0103"}, {"SRE", 36000}});
        env.Insert(Annuity, {{"NSRID", "P5"},
                             {"SDXM", "0110"},
                             {"SRE", 12000},
                             {"YWSJFE", 2000},
                             {"QBJFE", 10000},
                             {"FTYFS", 12},
                             {"SFYCXLQ", 0}});
    }
    // P6: tax-exempt income above the income, which the wage record refuses.
    void StoreFailingWage() {
        env.Insert(Wage, {{"NSRID", "P6"}, {"SDXM", "0101"}, {"SRE", 1000}, {"MSSD", 2000}});
    }

    std::vector<std::string> Flagged() {
        return env.Rows(
            "SELECT NSRID FROM Ulv_YKYJ_GZXJB WHERE GXBZ = 1 UNION ALL SELECT NSRID FROM "
            "Ulv_YKYJ_FGZXJB WHERE GXBZ = 1 UNION ALL SELECT NSRID FROM Ulv_YKYJ_QNJMXB WHERE "
            "GXBZ = 1 UNION ALL SELECT NSRID FROM Ulv_YKYJ_NJLQMXB WHERE GXBZ = 1 UNION ALL "
            "SELECT NSRID FROM Ulv_YKYJ_WYLJB WHERE GXBZ = 1");
    }
    std::vector<std::string> NonWageResults() {
        return env.Rows(
            "SELECT NSRID, SDXM, YNSSDE, SL, YNSE, YINGKJSE, YBTSE FROM Ulv_YKYJ_FGZXJJSB "
            "ORDER BY NSRID, SDXM");
    }
    std::string ErrorText() { return manager->GetErrorInfo()->GetErrorMsg(); }

    TTaxCalcEnv env;
    rtl::Ref<TYKYJTaxCalcManager> manager = rtl::MakeRef<TYKYJTaxCalcManager>();
};

const std::vector<std::string> WageResult = {
    // 80000 − 15000 − 6000 − 3000 = 56000; 5600 − 2520 = 3080; 3080 − 600 = 2480.
    "SRE=80000 ZXKC=6000 ZXFJKC=3000 KCXMHJ=9000 JCFY=15000 YNSSDE=56000 SL=10 SSKCS=2520 "
    "YNSE=3080 YINGKJSE=3080 YKJSE=600 YBTSE=2480"};
const std::vector<std::string> WageSplit = {
    // 0101: 60000 of 80000, three quarters of each figure; 0104 the remainders.
    "SDXM=0101 SRE=60000 ZXFJKC=3000 JCFY=15000 YNSSDE=42000 SL=10 SSKCS=2520 YNSE=2310 "
    "YINGKJSE=2310 YKJSE=600 YBTSE=1860 SBSJBZ=0",
    "SDXM=0104 SRE=20000 ZXFJKC=0 JCFY=0 YNSSDE=14000 SL=10 SSKCS=0 YNSE=770 YINGKJSE=770 "
    "YKJSE=0 YBTSE=620 SBSJBZ=1"};
const std::vector<std::string> OtherResults = {
    // 4000 × 20 %; 2200 × 20 %; 2800 × 20 %.
    "NSRID=P2 SDXM=0401 YNSSDE=4000 SL=20 YNSE=800 YINGKJSE=800 YBTSE=800",
    "NSRID=P2 SDXM=0402 YNSSDE=2200 SL=20 YNSE=440 YINGKJSE=440 YBTSE=440",
    "NSRID=P3 SDXM=0500 YNSSDE=2800 SL=20 YNSE=560 YINGKJSE=560 YBTSE=560"};

TEST_F(TaxCalcRunTest, AMonthRunCalculatesEveryChangedPersonOfEachItem) {
    StoreWages();
    StoreOthers();
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();

    EXPECT_EQ(env.Rows("SELECT SRE, ZXKC, ZXFJKC, KCXMHJ, JCFY, YNSSDE, SL, SSKCS, YNSE, "
                       "YINGKJSE, YKJSE, YBTSE FROM Ulv_YKYJ_GZXJJSB WHERE NSRID = 'P1'"),
              WageResult);
    EXPECT_EQ(env.Rows("SELECT SDXM, SRE, ZXFJKC, JCFY, YNSSDE, SL, SSKCS, YNSE, YINGKJSE, YKJSE, "
                       "YBTSE, SBSJBZ FROM Ulv_YKYJ_GZXJFCB WHERE NSRID = 'P1' ORDER BY SDXM"),
              WageSplit);
    EXPECT_EQ(NonWageResults(), OtherResults);
    // 36000 ÷ 12 = 3000 at 3 %: 1080.
    EXPECT_EQ(
        env.Rows("SELECT NSRID, SDXM, YNSSDE, SL, YNSE, YBTSE FROM Ulv_YKYJ_QNJMXJSB"),
        std::vector<std::string>{"NSRID=P4 SDXM=0103 YNSSDE=36000 SL=3 YNSE=1080 YBTSE=1080"});
    // 12000 × (1 − 2000 ÷ 10000) = 9600, 800 a month at 3 %: 24 × 12 = 288.
    EXPECT_EQ(env.Rows("SELECT NSRID, SDXM, YNSSDE, SL, YNSE, YBTSE FROM Ulv_YKYJ_NJLQJSB"),
              std::vector<std::string>{"NSRID=P5 SDXM=0110 YNSSDE=9600 SL=3 YNSE=288 YBTSE=288"});
    EXPECT_TRUE(Flagged().empty());

    // Nothing changed since: nobody is listed and nothing is written.
    rtl::Ref<payeecore::INsrItems> persons;
    manager->UnCalcClerkList(persons);
    ASSERT_TRUE(persons);
    EXPECT_EQ(persons->GetCount(), 0);
    env.DB().NewCommand()->ExecuteSQL("DELETE FROM Ulv_YKYJ_GZXJJSB");
    EXPECT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_TRUE(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB").empty());
}

TEST_F(TaxCalcRunTest, AFailingPersonIsReportedAndTheOthersAreSaved) {
    StoreWages();
    StoreOthers();
    StoreFailingWage();
    ASSERT_EQ(manager->CalcTax(nullptr), 1);
    ASSERT_EQ(manager->GetErrorInfo()->GetErrorCode(), 2);
    const std::string report = ErrorText();
    ASSERT_TRUE(std::filesystem::exists(report)) << report;
    EXPECT_EQ(rtl::FromGbk(framework::LoadStringFromFile(report)),
              "【免税收入】不能大于收入额。\r\n");
    std::filesystem::remove(report);

    EXPECT_EQ(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB"), std::vector<std::string>{"NSRID=P1"});
    EXPECT_EQ(NonWageResults(), OtherResults);
    // Only the failing person stays to be calculated.
    EXPECT_EQ(Flagged(), std::vector<std::string>{"NSRID=P6"});
    rtl::Ref<payeecore::INsrItems> persons;
    manager->UnCalcClerkList(persons);
    ASSERT_TRUE(persons);
    ASSERT_EQ(persons->GetCount(), 1);
    EXPECT_EQ(persons->GetNsrItem(0)->GetNSRID(), "P6");
}

// A wage row whose NSRID no person of the company has fails its person alone, with the reason.
TEST_F(TaxCalcRunTest, AWageRowOfNoPersonIsReportedAndTheOthersAreSaved) {
    StoreWages();
    env.Insert(Wage, {{"NSRID", "P9"}, {"SDXM", "0101"}, {"SRE", 1000}});
    ASSERT_EQ(manager->CalcTax(nullptr), 1);
    const std::string report = ErrorText();
    ASSERT_TRUE(std::filesystem::exists(report)) << report;
    EXPECT_EQ(rtl::FromGbk(framework::LoadStringFromFile(report)), "NSRID：P9无对应人员。\r\n");
    std::filesystem::remove(report);
    EXPECT_EQ(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB"), std::vector<std::string>{"NSRID=P1"});
    EXPECT_EQ(Flagged(), std::vector<std::string>{"NSRID=P9"});
}

// A run clears the flags of the wage rows it calculated by where they are stored, in ranges of
// neighbouring rows and rows on their own: the rows between them keep theirs, whether of a
// person that failed, of another month or not flagged at all.
TEST_F(TaxCalcRunTest, WageFlagsAreClearedForExactlyTheCalculatedRows) {
    const auto wageRow = [&](const char* id, const char* month, const char* from, int32_t flag) {
        env.Insert(Wage, {{"NSRID", id},
                          {"SDYF", month},
                          {"SDXM", "0101"},
                          {"QSRQ", from},
                          {"SRE", 20000},
                          {"GXBZ", flag}});
    };
    wageRow("P1", "201903", "2019-03-01", 1);
    wageRow("P2", "201903", "2019-03-01", 1);
    StoreFailingWage();
    wageRow("P3", "201903", "2019-03-01", 1);
    wageRow("P1", "201902", "2019-02-01", 1);
    wageRow("P4", "201903", "2019-03-01", 1);
    wageRow("P5", "201903", "2019-03-01", 0);
    wageRow("P2", "201903", "2019-03-16", 1);
    ASSERT_EQ(manager->CalcTax(nullptr), 1);
    std::filesystem::remove(ErrorText());
    EXPECT_EQ(
        env.Rows("SELECT NSRID, SDYF, GXBZ FROM Ulv_YKYJ_GZXJB ORDER BY rowid"),
        (std::vector<std::string>{"NSRID=P1 SDYF=201903 GXBZ=0", "NSRID=P2 SDYF=201903 GXBZ=0",
                                  "NSRID=P6 SDYF=201903 GXBZ=1", "NSRID=P3 SDYF=201903 GXBZ=0",
                                  "NSRID=P1 SDYF=201902 GXBZ=1", "NSRID=P4 SDYF=201903 GXBZ=0",
                                  "NSRID=P5 SDYF=201903 GXBZ=0", "NSRID=P2 SDYF=201903 GXBZ=0"}));
    EXPECT_EQ(env.Rows("SELECT NSRID, SRE FROM Ulv_YKYJ_GZXJJSB ORDER BY NSRID"),
              (std::vector<std::string>{"NSRID=P1 SRE=20000", "NSRID=P2 SRE=40000",
                                        "NSRID=P3 SRE=20000", "NSRID=P4 SRE=20000"}));
}

// The persons with flagged rows of the month in any of the five tables, stored out of order and
// some in several rows and tables, are listed once each in byte order.
TEST_F(TaxCalcRunTest, ThePersonsToCalculateAreListedOnceEachInByteOrder) {
    env.AddPerson("p0");
    env.Insert(Annuity, {{"NSRID", "P4"}, {"SDXM", "0110"}, {"SRE", 100}});
    env.Insert(Previous, {{"NSRID", "P6"}, {"SDXM", "0101"}, {"SRE", 100}, {"GXBZ", 1}});
    env.Insert(Previous, {{"NSRID", "P3"}, {"SDXM", "0101"}, {"SRE", 100}, {"GXBZ", 1}});
    env.Insert(Wage, {{"NSRID", "P3"}, {"SDXM", "0101"}, {"SRE", 100}});
    env.Insert(Wage, {{"NSRID", "P1"}, {"SDXM", "0104"}, {"SRE", 100}});
    env.Insert(Wage, {{"NSRID", "P1"}, {"SDXM", "0101"}, {"SRE", 100}});
    env.Insert(Bonus, {{"NSRID", "p0"}, {"SDXM", "0103"}, {"SRE", 100}});
    env.Insert(Bonus, {{"NSRID", "P5"}, {"SDXM", "0103"}, {"SRE", 100}});
    env.Insert(NonWage, {{"NSRID", "P2"}, {"SDXM", "0401"}, {"SRE", 100}});
    env.Insert(NonWage, {{"NSRID", "P1"}, {"SDXM", "0401"}, {"SRE", 100}});
    // Calculated already, or of another month: not listed.
    env.Insert(Wage, {{"NSRID", "P2"}, {"SDXM", "0101"}, {"SRE", 100}, {"GXBZ", 0}});
    env.Insert(Wage, {{"NSRID", "P6"}, {"SDXM", "0101"}, {"SRE", 100}, {"SDYF", "201902"}});
    rtl::Ref<payeecore::INsrItems> persons;
    manager->UnCalcClerkList(persons);
    ASSERT_TRUE(persons) << ErrorText();
    std::vector<std::string> ids;
    for (int32_t i = 0; i < persons->GetCount(); ++i) ids.push_back(persons->GetNsrItem(i)->GetNSRID());
    EXPECT_EQ(ids, (std::vector<std::string>{"P1", "P2", "P3", "P4", "P5", "P6", "p0"}));
}

TEST_F(TaxCalcRunTest, AMonthWithoutChangesCalculatesNothing) {
    env.Insert(Wage, {{"NSRID", "P1"}, {"SDXM", "0101"}, {"SRE", 20000}, {"GXBZ", 0}});
    rtl::Ref<payeecore::INsrItems> persons;
    manager->UnCalcClerkList(persons);
    ASSERT_TRUE(persons);
    EXPECT_EQ(persons->GetCount(), 0);
    EXPECT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_TRUE(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB").empty());
}

// A person without any wage figures has nothing to calculate for wages; with changed
// previous-period figures of a non-wage item only, the run does not fail on it and does not
// list it again.
TEST_F(TaxCalcRunTest, APersonWithoutWageFiguresDoesNotFailTheRun) {
    env.Insert(Previous, {{"NSRID", "P2"}, {"SDXM", "0401"}, {"SRE", 500}, {"GXBZ", 1}});
    EXPECT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_TRUE(Flagged().empty());
    // Asked for directly, the wage step says why it cannot calculate.
    EXPECT_EQ(manager->DoCalcSingleNsrForWage("P2", nullptr), -1);
    EXPECT_NE(ErrorText().find("没有工资薪金所得数据"), std::string::npos) << ErrorText();
}

// The records of a selection are recalculated by their income item; labour records find their
// rows by the sub-codes.
TEST_F(TaxCalcRunTest, ASelectionIsRecalculatedByItsIncomeItem) {
    StoreOthers();
    rtl::Ref<IYKYJCalcItems> items;
    manager->NewCalcItems(items);
    rtl::Ref<IYKYJCalcItem> labour;
    manager->NewCalcItem("0400", labour);
    ASSERT_TRUE(labour);
    labour->SetNSRID("P2");
    items->AddCalcItem(labour);
    ASSERT_EQ(manager->CalcTax(items.Get(), "0400", nullptr), 0) << ErrorText();
    EXPECT_EQ(NonWageResults(), (std::vector<std::string>{OtherResults[0], OtherResults[1]}));

    // A record of another item refuses the whole selection before anything is calculated.
    rtl::Ref<IYKYJCalcItem> wage;
    manager->NewCalcItem("0100", wage);
    wage->SetNSRID("P1");
    items->AddCalcItem(wage);
    env.DB().NewCommand()->ExecuteSQL("DELETE FROM Ulv_YKYJ_FGZXJJSB");
    env.DB().NewCommand()->ExecuteSQL("UPDATE Ulv_YKYJ_FGZXJB SET GXBZ = 1");
    EXPECT_EQ(manager->CalcTax(items.Get(), "0400", nullptr), -1);
    EXPECT_EQ(ErrorText(), "税款计算时存在非劳务报酬所得的记录。");
    EXPECT_TRUE(NonWageResults().empty());
}

TEST_F(TaxCalcRunTest, OnePersonIsRecalculatedByItsRecord) {
    StoreWages();
    StoreOthers();
    struct Case {
        const char* sdxm;
        const char* nsrid;
        const char* table;
        int32_t rows;
    };
    const Case cases[] = {{"0100", "P1", "Ulv_YKYJ_GZXJFCB", 2},
                          {"0500", "P3", "Ulv_YKYJ_FGZXJJSB", 1},
                          {"0103", "P4", "Ulv_YKYJ_QNJMXJSB", 1},
                          {"0110", "P5", "Ulv_YKYJ_NJLQJSB", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdxm);
        rtl::Ref<IYKYJCalcItem> item;
        manager->NewCalcItem(c.sdxm, item);
        ASSERT_TRUE(item);
        item->SetNSRID(c.nsrid);
        EXPECT_EQ(manager->CalcTax(item.Get(), nullptr), 0) << ErrorText();
        EXPECT_EQ(
            env.Rows(std::string("SELECT SDXM FROM ") + c.table + " WHERE NSRID = ?", {c.nsrid})
                .size(),
            static_cast<size_t>(c.rows));
        // Calculated already: asked again, there is nothing left to calculate, which is no
        // failure.
        if (std::string(c.sdxm) != "0100") {
            EXPECT_EQ(manager->CalcTax(item.Get(), nullptr), 0) << ErrorText();
            rtl::Ref<IYKYJCalcItems> items;
            manager->NewCalcItems(items);
            items->AddCalcItem(item);
            EXPECT_EQ(manager->CalcTax(items.Get(), c.sdxm, nullptr), 0) << ErrorText();
        }
    }
    // The labour person was not touched.
    EXPECT_EQ(env.Rows("SELECT NSRID FROM Ulv_YKYJ_FGZXJB WHERE GXBZ = 1 ORDER BY SDXM"),
              (std::vector<std::string>{"NSRID=P2", "NSRID=P2"}));
}

TEST_F(TaxCalcRunTest, WrongArgumentsAreRefusedWithTheirTexts) {
    rtl::Ref<IYKYJCalcItems> empty;
    manager->NewCalcItems(empty);
    rtl::Ref<IYKYJCalcItems> valid, invalid;
    const int32_t loadResult = manager->LoadData("0200", valid, invalid, nullptr);
    EXPECT_EQ(loadResult, -1);
    EXPECT_EQ(ErrorText(), "加载税款数据失败，0200不是有效的所得项目代码。");
    EXPECT_EQ(manager->CalcTax(empty.Get(), "0100", nullptr), -1);
    EXPECT_EQ(ErrorText(), "税款计算参数异常，未指定人员。");
    rtl::Ref<IYKYJCalcItem> item;
    manager->NewCalcItem("0100", item);
    empty->AddCalcItem(item);
    EXPECT_EQ(manager->CalcTax(empty.Get(), "0200", nullptr), -1);
    EXPECT_EQ(ErrorText(), "税款计算参数异常，无效的所得项目代码。");
    EXPECT_EQ(manager->CalcTax(static_cast<IYKYJCalcItem*>(nullptr), nullptr), -1);
    EXPECT_EQ(ErrorText(), "计算税款时未指定人员。");
    rtl::Ref<IYKYJCalcItem> none;
    manager->NewCalcItem("0200", none);
    EXPECT_FALSE(none);
}

// LoadData joins the results with their income rows; persons in another state go to the invalid
// list.
TEST_F(TaxCalcRunTest, LoadDataSortsTheResultsByThePersonsState) {
    env.AddPerson("P7", true);
    StoreOthers();
    env.Insert(NonWage, {{"NSRID", "P7"}, {"SDXM", "0403"}, {"SRE", 1000}});
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    rtl::Ref<IYKYJCalcItems> valid, invalid;
    ASSERT_EQ(manager->LoadData("0400", valid, invalid, nullptr), 0) << ErrorText();
    ASSERT_EQ(valid->GetCount(), 2);
    EXPECT_EQ(valid->GetCalcItem(0)->GetSDZM(), "0401");
    EXPECT_EQ(valid->GetCalcItem(0)->GetSRE(), Money("5000"));
    EXPECT_EQ(valid->GetCalcItem(0)->GetYNSE(), Money("800"));
    EXPECT_EQ(valid->GetCalcItem(1)->GetSDZM(), "0402");
    ASSERT_EQ(invalid->GetCount(), 1);
    EXPECT_EQ(invalid->GetCalcItem(0)->GetNSRID(), "P7");
    ASSERT_EQ(manager->LoadData("0500", valid, invalid, nullptr), 0);
    EXPECT_EQ(valid->GetCount(), 1);
    EXPECT_EQ(invalid->GetCount(), 0);
}

// Init deletes the results of persons who no longer have income rows of their item.
TEST_F(TaxCalcRunTest, InitDeletesResultsOfPersonsWithoutRows) {
    StoreWages();
    StoreOthers();
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    env.DB().NewCommand()->ExecuteSQL(
        "DELETE FROM Ulv_YKYJ_GZXJB; DELETE FROM Ulv_YKYJ_FGZXJB "
        "WHERE NSRID = 'P3'");
    ASSERT_TRUE(manager->Init(nullptr)) << ErrorText();
    EXPECT_TRUE(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB").empty());
    EXPECT_TRUE(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJFCB").empty());
    EXPECT_EQ(NonWageResults(), (std::vector<std::string>{OtherResults[0], OtherResults[1]}));
    EXPECT_EQ(env.Rows("SELECT NSRID FROM Ulv_YKYJ_QNJMXJSB").size(), 1u);
}

// Wage rows stored with their persons interleaved (as corrections over a month leave them) each
// go to their own person, and so do previous-period figures whose NSRIDs differ in case from the
// persons' and come out of order once case is ignored ("P2" is read before "p1").
TEST_F(TaxCalcRunTest, InterleavedRowsOfPersonsGoToTheirOwnPerson) {
    const auto wageRow = [&](const char* id, const char* from, const char* to, int sre) {
        env.Insert(Wage, {{"NSRID", id}, {"SDXM", "0101"}, {"QSRQ", from}, {"ZZRQ", to},
                          {"SRE", sre}});
    };
    wageRow("P2", "2019-03-16", "2019-03-31", 10000);
    wageRow("P1", "2019-03-01", "2019-03-15", 6000);
    wageRow("P2", "2019-03-01", "2019-03-15", 9000);
    wageRow("P1", "2019-03-16", "2019-03-31", 7000);
    env.Insert(Previous, {{"NSRID", "p1"}, {"SDXM", "0101"}, {"SRE", 1000}});
    env.Insert(Previous, {{"NSRID", "P2"}, {"SDXM", "0101"}, {"SRE", 2000}});
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows("SELECT NSRID, SRE FROM Ulv_YKYJ_GZXJJSB ORDER BY NSRID"),
              (std::vector<std::string>{"NSRID=P1 SRE=14000", "NSRID=P2 SRE=21000"}));
    // The previous-period figures join the person's first period.
    EXPECT_EQ(env.Rows("SELECT NSRID, QSRQ, SRE FROM Ulv_YKYJ_GZXJFCB ORDER BY NSRID, QSRQ"),
              (std::vector<std::string>{"NSRID=P1 QSRQ=2019-03-01 SRE=7000",
                                        "NSRID=P1 QSRQ=2019-03-16 SRE=7000",
                                        "NSRID=P2 QSRQ=2019-03-01 SRE=11000",
                                        "NSRID=P2 QSRQ=2019-03-16 SRE=10000"}));
    EXPECT_TRUE(Flagged().empty());
}

}  // namespace
}  // namespace withholdcore

namespace withholdcore {
namespace {

// A non-wage person keeps the rows that calculated; a row that failed keeps its flag. A wage
// person is written whole or not at all.
TEST_F(TaxCalcRunTest, StepsKeepWhatCalculatedAndRollBackWhatFailed) {
    StoreWages();
    StoreOthers();
    env.Insert(NonWage, {{"NSRID", "P2"}, {"SDXM", "0403"}, {"SRE", 100}, {"MSSD", 200}});
    int32_t handled = 0, failed = 0;
    EXPECT_EQ(manager->DoCalcSingleNsrForNonWage("P2", handled, failed, {}), 1);
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ErrorText(), "【免税收入】不能大于收入额。\r\n");
    EXPECT_EQ(NonWageResults(), (std::vector<std::string>{OtherResults[0], OtherResults[1]}));
    EXPECT_EQ(env.Rows("SELECT SDXM FROM Ulv_YKYJ_FGZXJB WHERE NSRID = 'P2' AND GXBZ = 1"),
              std::vector<std::string>{"SDXM=0403"});

    // Only rows of exactly the codes asked for.
    EXPECT_EQ(manager->DoCalcSingleNsrForNonWage("P3", handled, failed, {"0400"}), 0);
    EXPECT_EQ(handled, 0);

    // The split rows cannot be written: neither the total nor the flags are.
    env.DB().NewCommand()->ExecuteSQL(
        "CREATE TRIGGER refuse_split BEFORE INSERT ON Ulv_YKYJ_GZXJFCB BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(manager->DoCalcSingleNsrForWage("P1", nullptr), -1);
    EXPECT_EQ(ErrorText(), "执行数据库操作失败，请联系服务商。");
    EXPECT_TRUE(env.Calc.Logged("TYKYJTaxCalcManager.SaveSplitTax 执行SQL异常，原因：")) << "trace";
    EXPECT_TRUE(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB").empty());
    EXPECT_EQ(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJB WHERE GXBZ = 1").size(), 1u);

    // Inside a month run the failure is the person's alone.
    ASSERT_EQ(manager->CalcTax(nullptr), 1);
    std::filesystem::remove(ErrorText());
    EXPECT_TRUE(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB").empty());
    EXPECT_EQ(env.Rows("SELECT NSRID FROM Ulv_YKYJ_NJLQJSB"), std::vector<std::string>{"NSRID=P5"});
}

// The run writes its wage persons in batches. A batch that cannot be written is written again
// person by person: only the person whose rows are refused fails, with the database's text.
TEST_F(TaxCalcRunTest, AWageBatchThatFailsLosesOnlyThePersonThatFails) {
    for (const char* id : {"P1", "P2", "P3"}) {
        env.Insert(Wage, {{"NSRID", id}, {"SDXM", "0101"}, {"SRE", 20000}});
    }
    env.DB().NewCommand()->ExecuteSQL(
        "CREATE TRIGGER refuse_p2 BEFORE INSERT ON Ulv_YKYJ_GZXJFCB WHEN NEW.NSRID = 'P2' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_EQ(manager->CalcTax(nullptr), 1);
    const std::string report = ErrorText();
    EXPECT_EQ(rtl::FromGbk(framework::LoadStringFromFile(report)),
              "执行数据库操作失败，请联系服务商。\r\n");
    std::filesystem::remove(report);
    // 20000 − three months' 5000 = 5000 at 3 %: 150.
    EXPECT_EQ(env.Rows("SELECT NSRID, YNSE FROM Ulv_YKYJ_GZXJJSB ORDER BY NSRID"),
              (std::vector<std::string>{"NSRID=P1 YNSE=150", "NSRID=P3 YNSE=150"}));
    EXPECT_EQ(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJFCB ORDER BY NSRID"),
              (std::vector<std::string>{"NSRID=P1", "NSRID=P3"}));
    EXPECT_EQ(Flagged(), std::vector<std::string>{"NSRID=P2"});
}

// More persons than a batch holds, some with two wage items: every person's total, split rows
// and flags are written, whatever batch and statement they fall in.
TEST_F(TaxCalcRunTest, ARunOfManyBatchesWritesEveryPerson) {
    const int32_t persons = static_cast<int32_t>(2 * WageBatchSize + 3);
    for (int32_t i = 0; i < persons; ++i) {
        const std::string id = "W" + std::to_string(100 + i);
        env.AddPerson(id);
        env.Insert(Wage, {{"NSRID", id}, {"SDXM", "0101"}, {"SRE", 16000}});
        if (i % 3 == 0) env.Insert(Wage, {{"NSRID", id}, {"SDXM", "0104"}, {"SRE", 4000}});
        env.Insert(Previous, {{"NSRID", id}, {"SDXM", "0101"}, {"SRE", 1000}, {"GXBZ", 1}});
    }
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows("SELECT count(*) AS N FROM Ulv_YKYJ_GZXJJSB"),
              std::vector<std::string>{"N=" + std::to_string(persons)});
    EXPECT_EQ(env.Rows("SELECT count(*) AS N FROM Ulv_YKYJ_GZXJFCB"),
              std::vector<std::string>{"N=" + std::to_string(persons + (persons + 2) / 3)});
    // 16000 + 1000 − three months' 5000 = 2000 at 3 %, 60; with the second item 6000, 180.
    EXPECT_EQ(env.Rows("SELECT YNSE, count(*) AS N FROM Ulv_YKYJ_GZXJJSB GROUP BY YNSE"),
              (std::vector<std::string>{"YNSE=60 N=" + std::to_string(persons - (persons + 2) / 3),
                                        "YNSE=180 N=" + std::to_string((persons + 2) / 3)}));
    EXPECT_TRUE(Flagged().empty());
}

// Each batch is written while the persons after it are calculated. A batch in the middle of the
// run that fails is written again person by person: only its refused person is lost, and the
// report lists its failure before those of the persons calculated while it was being written.
TEST_F(TaxCalcRunTest, ABatchThatFailsMidRunIsReportedInThePersonsOrder) {
    const int32_t persons = static_cast<int32_t>(2 * WageBatchSize + 3);
    const auto idOf = [](int32_t i) {
        std::string id = std::to_string(i);
        return "W" + std::string(5 - id.size(), '0') + id;
    };
    for (int32_t i = 0; i < persons; ++i) {
        env.AddPerson(idOf(i));
        env.Insert(Wage, {{"NSRID", idOf(i)}, {"SDXM", "0101"}, {"SRE", 16000}});
    }
    // In the second batch, and in the third, a wage row of no person.
    const std::string refused = idOf(static_cast<int32_t>(WageBatchSize) + 5);
    const std::string nobody = idOf(static_cast<int32_t>(2 * WageBatchSize) + 1) + "A";
    env.Insert(Wage, {{"NSRID", nobody}, {"SDXM", "0101"}, {"SRE", 1000}});
    env.DB().NewCommand()->ExecuteSQL(
        "CREATE TRIGGER refuse_one BEFORE INSERT ON Ulv_YKYJ_GZXJFCB WHEN NEW.NSRID = '" +
        refused + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_EQ(manager->CalcTax(nullptr), 1);
    const std::string report = ErrorText();
    EXPECT_EQ(rtl::FromGbk(framework::LoadStringFromFile(report)),
              "执行数据库操作失败，请联系服务商。\r\nNSRID：" + nobody + "无对应人员。\r\n");
    std::filesystem::remove(report);
    EXPECT_EQ(env.Rows("SELECT count(*) AS N FROM Ulv_YKYJ_GZXJJSB"),
              std::vector<std::string>{"N=" + std::to_string(persons - 1)});
    EXPECT_EQ(env.Rows("SELECT count(*) AS N FROM Ulv_YKYJ_GZXJFCB"),
              std::vector<std::string>{"N=" + std::to_string(persons - 1)});
    EXPECT_EQ(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB WHERE NSRID = '" + refused + "'"),
              std::vector<std::string>{});
    EXPECT_EQ(Flagged(), (std::vector<std::string>{"NSRID=" + refused, "NSRID=" + nobody}));
}

// The taxable amount of an annuity row: received in one lump, the income less the contributions
// taxed already and the deductions, not below 0; received by instalments, the share of the
// contributions not taxed yet (round2), or nothing without contributions.
TEST_F(TaxCalcRunTest, AnnuityTaxableAmountsByHowTheyAreReceived) {
    struct Case {
        const char* name;
        int32_t lump;
        int64_t sre, paid, all, exempt;
        const char* ynssde;
    };
    const Case cases[] = {
        {"lump, less taxed contributions and exempt income", 1, 12000, 2000, 0, 1000, "9000"},
        {"lump, taxed contributions above the income", 1, 12000, 15000, 0, 0, "0"},
        {"instalments, a third taxed: 10000 × 2/3", 0, 10000, 1, 3, 0, "6666.67"},
        {"instalments without contributions", 0, 12000, 2000, 0, 0, "0"},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "N" + std::to_string(++n);
        env.AddPerson(id);
        env.Insert(Annuity, {{"NSRID", id},
                             {"SDXM", "0110"},
                             {"SRE", c.sre},
                             {"YWSJFE", c.paid},
                             {"QBJFE", c.all},
                             {"MSSD", c.exempt},
                             {"FTYFS", 1},
                             {"SFYCXLQ", c.lump}});
        rtl::Ref<IYKYJCalcItem> item;
        manager->NewCalcItem("0110", item);
        item->SetNSRID(id);
        ASSERT_EQ(manager->CalcTax(item.Get(), nullptr), 0) << ErrorText();
        EXPECT_EQ(env.Rows("SELECT YNSSDE FROM Ulv_YKYJ_NJLQJSB WHERE NSRID = ?", {id}),
                  std::vector<std::string>{std::string("YNSSDE=") + c.ynssde});
    }
}

}  // namespace
}  // namespace withholdcore

namespace withholdcore {
namespace {

// Results of persons in another state go, those of persons in normal state stay; each record
// deletes only the results of its own item and sub-code.
TEST_F(TaxCalcRunTest, InvalidResultsAreDeletedFromTheirItemsTable) {
    StoreWages();
    StoreOthers();
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    env.Persons->Persons->GetNsrItem(env.Persons->Persons->IndexOfNsrID("P2"))
        ->SetPropTextByName("NSRZT", "1");
    rtl::Ref<IYKYJCalcItems> valid, invalid;
    ASSERT_EQ(manager->LoadData("0400", valid, invalid, nullptr), 0) << ErrorText();
    ASSERT_EQ(invalid->GetCount(), 2);
    invalid->Delete(1);
    EXPECT_EQ(manager->DeleteInvalidItems(invalid.Get()), 0) << ErrorText();
    EXPECT_EQ(NonWageResults(), (std::vector<std::string>{OtherResults[1], OtherResults[2]}));

    // A person in normal state keeps everything; the answer says so.
    ASSERT_EQ(manager->LoadData("0100", valid, invalid, nullptr), 0) << ErrorText();
    ASSERT_EQ(valid->GetCount(), 1);
    EXPECT_EQ(manager->DeleteInvalidItems(valid.Get()), 1);
    EXPECT_EQ(
        ErrorText(),
        "姓名【人员P1】证照类型【居民身份证】证照号码【11010119850101P1】税款数据有效，不可删除。");
    EXPECT_EQ(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJFCB").size(), 2u);

    // A wage record of a person in another state takes its split rows with it.
    env.Persons->Persons->GetNsrItem(env.Persons->Persons->IndexOfNsrID("P1"))
        ->SetPropTextByName("NSRZT", "1");
    EXPECT_EQ(manager->DeleteInvalidItems(valid.Get()), 0) << ErrorText();
    EXPECT_TRUE(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJFCB").empty());
    EXPECT_TRUE(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB").empty());

    EXPECT_EQ(manager->DeleteInvalidItems(nullptr), -1);
    EXPECT_EQ(ErrorText(), "未指定待删除数据。");
}

}  // namespace
}  // namespace withholdcore

namespace withholdcore {
namespace {

TEST_F(TaxCalcRunTest, TheServiceIsReachedThroughItsInterface) {
    auto service = GetYKYJTaxCalcManager();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->GetErrorInfo()->GetErrorCode(), 0);
    EXPECT_EQ(service.Get(), GetYKYJTaxCalcManager().Get());
}

}  // namespace
}  // namespace withholdcore

namespace withholdcore {
namespace {

// A month before the annual table (201710): the dictionary refuses the rate and
// its reason is the person's line of the report.
TEST_F(TaxCalcRunTest, ARefusedRateLookupReportsTheDictionarysReason) {
    env.Declare->SDYF = "201709";
    env.Insert(Wage, {{"NSRID", "P1"}, {"SDYF", "201709"}, {"SDXM", "0101"}, {"SRE", 20000}});
    ASSERT_EQ(manager->CalcTax(nullptr), 1);
    const std::string report = ErrorText();
    const std::string text = rtl::FromGbk(framework::LoadStringFromFile(report));
    std::filesystem::remove(report);
    const std::string reason =
        framework::GetCodeDictService()->GetJSGSCodeDict()->GetErrorInfo()->GetErrorMsg();
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(text, reason + "\r\n");
}

// Deductions whose sum overflows the money type throw inside the wage record: the person's
// failure is the record's own, with its code of an unexpected failure, not a message's 1.
TEST_F(TaxCalcRunTest, AWageRecordsFailureKeepsItsCode) {
    env.Insert(Wage, {{"NSRID", "P1"},
                      {"SDXM", "0101"},
                      {"SRE", 20000},
                      {"BQZXKCHJ", 900000000000000.0},
                      {"ZXFJKCHJLJ", 900000000000000.0}});
    rtl::Ref<IYKYJCalcItem> item;
    manager->NewCalcItem("0100", item);
    item->SetNSRID("P1");
    ASSERT_EQ(manager->CalcTax(item.Get(), nullptr), -1);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(ErrorText().rfind("[TYKYJCalcItemBase.CalcTax]", 0), 0u) << ErrorText();
    EXPECT_TRUE(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB").empty());
}

}  // namespace
}  // namespace withholdcore

namespace withholdcore {
namespace {

// What the views see: the caption each run starts with, and that every started view is finished.
class TRecordingProgressView : public svclib::TSilentProgressView {
public:
    void Start(std::string_view caption, int32_t max, std::string_view title) override {
        Started.emplace_back(caption);
        TSilentProgressView::Start(caption, max, title);
    }
    void Finish() override {
        ++Finished;
        TSilentProgressView::Finish();
    }
    std::vector<std::string> Started;
    int Finished = 0;
};

// The month run's progress counts each person to calculate once, whichever tables flag it; its
// wage step takes the persons flagged by wage rows or by previous-period figures alone.
TEST_F(TaxCalcRunTest, TheRunCountsEachFlaggedPersonOnce) {
    StoreWages();
    StoreOthers();
    env.Insert(NonWage, {{"NSRID", "P1"}, {"SDXM", "0401"}, {"SRE", 1000}});
    env.Insert(Previous, {{"NSRID", "P6"}, {"SDXM", "0101"}, {"SRE", 30000}, {"GXBZ", 1}});
    struct TMaxView : TRecordingProgressView {
        void SetMax(int32_t max) override {
            Maxima.push_back(max);
            TRecordingProgressView::SetMax(max);
        }
        std::vector<int32_t> Maxima;
    };
    auto view = rtl::MakeRef<TMaxView>();
    ASSERT_EQ(manager->CalcTax(view.Get()), 0) << ErrorText();
    ASSERT_FALSE(view->Maxima.empty());
    EXPECT_EQ(view->Maxima.front(), 6);
    EXPECT_EQ(env.Rows("SELECT NSRID, JCFY FROM Ulv_YKYJ_GZXJJSB ORDER BY NSRID"),
              (std::vector<std::string>{"NSRID=P1 JCFY=15000", "NSRID=P6 JCFY=15000"}));
    EXPECT_TRUE(Flagged().empty());
}

// The run lists the persons of the wage rows flagged 1, stored in person order or not: a row
// flagged otherwise lists nobody, but is cleared with a person the run calculates.
TEST_F(TaxCalcRunTest, WageRowsFlaggedOneListTheirPersonWhateverTheStoredOrder) {
    struct TRow {
        const char* NSRID;
        const char* QSRQ;
        int32_t GXBZ;
    };
    const std::vector<TRow> inPersonOrder = {{"P1", "2019-03-01", 1},
                                             {"P2", "2019-03-01", 2},
                                             {"P3", "2019-03-01", 2},
                                             {"P3", "2019-03-16", 1},
                                             {"P4", "2019-03-01", 0}};
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "stored out of order" : "stored in person order");
        for (const char* table : {Wage, "Ulv_YKYJ_GZXJJSB", "Ulv_YKYJ_GZXJFCB"}) {
            ASSERT_TRUE(env.DB().NewCommand()->ExecuteSQL(std::string("DELETE FROM ") + table));
        }
        std::vector<TRow> rows = inPersonOrder;
        if (reversed) std::reverse(rows.begin(), rows.end());
        for (const TRow& row : rows) {
            env.Insert(Wage, {{"NSRID", row.NSRID},
                              {"SDXM", "0101"},
                              {"QSRQ", row.QSRQ},
                              {"SRE", 20000},
                              {"GXBZ", row.GXBZ}});
        }
        ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
        EXPECT_EQ(env.Rows("SELECT NSRID, SRE FROM Ulv_YKYJ_GZXJJSB ORDER BY NSRID"),
                  (std::vector<std::string>{"NSRID=P1 SRE=20000", "NSRID=P3 SRE=40000"}));
        EXPECT_EQ(env.Rows("SELECT NSRID, GXBZ FROM Ulv_YKYJ_GZXJB WHERE GXBZ <> 0"),
                  std::vector<std::string>{"NSRID=P2 GXBZ=2"});
    }
}

TEST_F(TaxCalcRunTest, EveryStartedProgressIsFinished) {
    StoreWages();
    StoreFailingWage();
    struct Case {
        const char* name;
        std::function<void(svclib::IProgressView*)> run;
        std::vector<std::string> started;
    };
    const Case cases[] = {
        {"month run with a failing person",
         [&](svclib::IProgressView* view) {
             EXPECT_EQ(manager->CalcTax(view), 1);
             std::filesystem::remove(ErrorText());
         },
         {"正在计算税款，请稍候..."}},
        {"one person",
         [&](svclib::IProgressView* view) {
             rtl::Ref<IYKYJCalcItem> item;
             manager->NewCalcItem("0100", item);
             item->SetNSRID("P6");
             EXPECT_EQ(manager->CalcTax(item.Get(), view), -1);
         },
         {"正在计算税款，请稍候..."}},
        {"init",
         [&](svclib::IProgressView* view) { EXPECT_TRUE(manager->Init(view)); },
         {"正在初始化数据..."}},
        {"loading",
         [&](svclib::IProgressView* view) {
             rtl::Ref<IYKYJCalcItems> valid, invalid;
             EXPECT_EQ(manager->LoadData("0100", valid, invalid, view), 0);
         },
         {"正在加载数据..."}},
        {"loading an unknown item shows nothing",
         [&](svclib::IProgressView* view) {
             rtl::Ref<IYKYJCalcItems> valid, invalid;
             EXPECT_EQ(manager->LoadData("0200", valid, invalid, view), -1);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = rtl::MakeRef<TRecordingProgressView>();
        c.run(view.Get());
        EXPECT_EQ(view->Started, c.started);
        EXPECT_EQ(view->Finished, static_cast<int>(c.started.size()));
    }
}

}  // namespace
}  // namespace withholdcore

namespace withholdcore {
namespace {

// A month calculated before holds split rows: the run replaces the person's rows of the month
// (an item it no longer has, a period gone) and leaves other months' rows alone; a month without
// any is written without looking for them, and a second run gives the same rows.
TEST_F(TaxCalcRunTest, AMonthRunReplacesTheSplitRowsOfTheMonth) {
    StoreWages();
    env.Insert(Split, {{"NSRID", "P1"}, {"SDXM", "0105"}, {"SRE", 1}});
    env.Insert(Split, {{"NSRID", "P1"}, {"SDXM", "0101"}, {"QSRQ", "2019-03-16"}, {"SRE", 2}});
    env.Insert(Split, {{"NSRID", "P1"}, {"SDYF", "201902"}, {"SDXM", "0101"}, {"SRE", 3}});
    const char* rows =
        "SELECT SDYF, SDXM, SRE, YBTSE FROM Ulv_YKYJ_GZXJFCB WHERE NSRID = 'P1' ORDER BY SDYF, "
        "SDXM";
    const std::vector<std::string> expected = {"SDYF=201902 SDXM=0101 SRE=3 YBTSE=0",
                                               "SDYF=201903 SDXM=0101 SRE=60000 YBTSE=1860",
                                               "SDYF=201903 SDXM=0104 SRE=20000 YBTSE=620"};
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows(rows), expected);

    ASSERT_TRUE(env.DB().NewCommand()->ExecuteSQL("UPDATE Ulv_YKYJ_GZXJB SET GXBZ = 1"));
    ASSERT_TRUE(
        env.DB().NewCommand()->ExecuteSQL("DELETE FROM Ulv_YKYJ_GZXJFCB WHERE SDYF = '201903'"));
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows(rows), expected);
    ASSERT_TRUE(env.DB().NewCommand()->ExecuteSQL("UPDATE Ulv_YKYJ_GZXJB SET GXBZ = 1"));
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows(rows), expected);
}

// Only previous-period figures (30000 in January and February): 30000 − 15000 = 15000 at 3 %,
// all on the one split row they give.
TEST_F(TaxCalcRunTest, PreviousPeriodFiguresAloneGiveTheSplitRows) {
    env.Insert(Previous, {{"NSRID", "P2"}, {"SDXM", "0101"}, {"SRE", 30000}, {"GXBZ", 1}});
    rtl::Ref<IYKYJCalcItem> item;
    manager->NewCalcItem("0100", item);
    item->SetNSRID("P2");
    ASSERT_EQ(manager->CalcTax(item.Get(), nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows("SELECT SDXM, SRE, JCFY, YNSSDE, SL, YNSE, YBTSE, SBSJBZ FROM "
                       "Ulv_YKYJ_GZXJFCB WHERE NSRID = 'P2'"),
              std::vector<std::string>{
                  "SDXM=0101 SRE=30000 JCFY=15000 YNSSDE=15000 SL=3 YNSE=450 YBTSE=450 SBSJBZ=1"});
    EXPECT_EQ(env.Rows("SELECT YNSE FROM Ulv_YKYJ_GZXJJSB WHERE NSRID = 'P2'"),
              std::vector<std::string>{"YNSE=450"});
    EXPECT_TRUE(Flagged().empty());
}

// The month run finds a person's previous-period figures under the person's NSRID whatever the
// case of the letters its wage rows carry, and leaves the figures of other persons, of no person
// and of non-wage items out.
TEST_F(TaxCalcRunTest, PreviousFiguresFollowTheirPersonWithoutCase) {
    StoreWages("p1", 0);
    env.Insert(Previous, {{"NSRID", "P1"}, {"SDXM", "0401"}, {"SRE", 9000}});
    env.Insert(Previous, {{"NSRID", "P0"}, {"SDXM", "0101"}, {"SRE", 7000}});
    env.Insert(Previous, {{"NSRID", "P9"}, {"SDXM", "0101"}, {"SRE", 8000}});
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows("SELECT SRE, ZXKC, ZXFJKC, KCXMHJ, JCFY, YNSSDE, SL, SSKCS, YNSE, "
                       "YINGKJSE, YKJSE, YBTSE FROM Ulv_YKYJ_GZXJJSB WHERE NSRID = 'p1'"),
              WageResult);
    EXPECT_EQ(env.Rows("SELECT SDXM, SRE, ZXFJKC, JCFY, YNSSDE, SL, SSKCS, YNSE, YINGKJSE, YKJSE, "
                       "YBTSE, SBSJBZ FROM Ulv_YKYJ_GZXJFCB ORDER BY SDXM"),
              WageSplit);
    // The total keeps the wage rows' NSRID, the split rows their person's.
    EXPECT_EQ(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB"), std::vector<std::string>{"NSRID=p1"});
    EXPECT_EQ(env.Rows("SELECT DISTINCT NSRID FROM Ulv_YKYJ_GZXJFCB"),
              std::vector<std::string>{"NSRID=P1"});
    EXPECT_TRUE(Flagged().empty());
}

// A stored previous-period amount that is no number stops the wage step with the reason the
// previous-period load gives, and nothing of it is written.
TEST_F(TaxCalcRunTest, AnUnreadablePreviousAmountFailsTheWageStepAsTheLoadDoes) {
    StoreWages();
    env.Insert(Previous, {{"NSRID", "P2"}, {"SDXM", "0101"}, {"SRE", std::string("12x")}});
    rtl::Ref<IYKYJPreviousTaxItems> items;
    auto previous = GetYKYJPreviousTaxManager();
    ASSERT_NE(previous->LoadData(items, nullptr), 0);
    const std::string reason = previous->GetErrorInfo()->GetErrorMsg();
    ASSERT_NE(reason.find("12x"), std::string::npos) << reason;

    ASSERT_EQ(manager->CalcTax(nullptr), 1);
    ASSERT_EQ(manager->GetErrorInfo()->GetErrorCode(), 2);
    const std::string report = ErrorText();
    ASSERT_TRUE(std::filesystem::exists(report)) << report;
    EXPECT_EQ(rtl::FromGbk(framework::LoadStringFromFile(report)), reason);
    std::filesystem::remove(report);
    EXPECT_TRUE(env.Rows("SELECT NSRID FROM Ulv_YKYJ_GZXJJSB").empty());
    // P1's wage row and its two previous-period rows.
    EXPECT_EQ(Flagged(), std::vector<std::string>(3, "NSRID=P1"));
}

// The wage step reads only the previous-period columns it takes: an unreadable amount of another
// column (the education deductions) is left to the load of the rows, which refuses it.
TEST_F(TaxCalcRunTest, AnUnreadablePreviousAmountTheWageStepDoesNotTakeLeavesItToRun) {
    StoreWages();
    env.Insert(Previous, {{"NSRID", "P2"}, {"SDXM", "0101"}, {"ZNJYZC", std::string("12x")}});
    rtl::Ref<IYKYJPreviousTaxItems> items;
    ASSERT_NE(GetYKYJPreviousTaxManager()->LoadData(items, nullptr), 0);
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows("SELECT SRE, ZXKC, ZXFJKC, KCXMHJ, JCFY, YNSSDE, SL, SSKCS, YNSE, "
                       "YINGKJSE, YKJSE, YBTSE FROM Ulv_YKYJ_GZXJJSB WHERE NSRID = 'P1'"),
              WageResult);
}

// The flags of previous-period rows are cleared for the persons calculated, whichever batch they
// fall in; a person that fails keeps them.
TEST_F(TaxCalcRunTest, PreviousFlagsAreClearedForTheCalculatedPersonsOnly) {
    StoreWages();
    StoreFailingWage();
    env.Insert(Previous, {{"NSRID", "P6"}, {"SDXM", "0101"}, {"SRE", 500}, {"GXBZ", 1}});
    env.Insert(Previous, {{"NSRID", "P5"}, {"SDXM", "0401"}, {"SRE", 700}, {"GXBZ", 0}});
    ASSERT_EQ(manager->CalcTax(nullptr), 1);
    std::filesystem::remove(ErrorText());
    EXPECT_EQ(Flagged(), (std::vector<std::string>{"NSRID=P6", "NSRID=P6"}));
    EXPECT_EQ(env.Rows("SELECT NSRID, GXBZ FROM Ulv_YKYJ_WYLJB ORDER BY NSRID, SDXM"),
              (std::vector<std::string>{"NSRID=P1 GXBZ=0", "NSRID=P1 GXBZ=0", "NSRID=P5 GXBZ=0",
                                        "NSRID=P6 GXBZ=1"}));
}

// Persons of one run entering in different months keep each their own basic deduction: two
// entering in February (5000 for February and March) on different days, two without an entry
// date (5000 for each month of the year).
TEST_F(TaxCalcRunTest, EachPersonOfARunHasTheBasicDeductionOfItsEntryMonth) {
    const auto enter = [&](const char* id, int day) {
        auto persons = env.Persons->Persons;
        persons->GetNsrItem(persons->IndexOfNsrID(id))->SetRZSGRQ(rtl::EncodeDate(2019, 2, day));
    };
    enter("P2", 10);
    enter("P3", 20);
    for (const char* id : {"P1", "P2", "P3", "P4"}) {
        env.Insert(Wage, {{"NSRID", id}, {"SDXM", "0101"}, {"SRE", 20000}});
    }
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows("SELECT NSRID, JCFY FROM Ulv_YKYJ_GZXJJSB ORDER BY NSRID"),
              (std::vector<std::string>{"NSRID=P1 JCFY=15000", "NSRID=P2 JCFY=10000",
                                        "NSRID=P3 JCFY=10000", "NSRID=P4 JCFY=15000"}));
}

// Previous-period rows with any flag but 0 count as changed: a calculated person's are cleared;
// a person that only such rows flag is not calculated (the run takes flag 1) and keeps them.
TEST_F(TaxCalcRunTest, PreviousFlagsOtherThanOneAreClearedWithTheirPerson) {
    for (const auto& [id, flag] : {std::pair{"P1", 2}, std::pair{"P2", -1}}) {
        env.Insert(Wage, {{"NSRID", id}, {"SDXM", "0101"}, {"SRE", 20000}});
        env.Insert(Previous, {{"NSRID", id}, {"SDXM", "0101"}, {"SRE", 40000}, {"GXBZ", flag}});
    }
    env.Insert(Previous, {{"NSRID", "P3"}, {"SDXM", "0101"}, {"SRE", 40000}, {"GXBZ", -1}});
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows("SELECT NSRID, GXBZ FROM Ulv_YKYJ_WYLJB ORDER BY NSRID"),
              (std::vector<std::string>{"NSRID=P1 GXBZ=0", "NSRID=P2 GXBZ=0", "NSRID=P3 GXBZ=-1"}));
}

// A person's wage rows of the month are split in key order (item, then period), whatever order
// they were stored in: the last row takes what rounding left, so the order shows in the figures
// (three periods of one item, stored last to first).
// February's row of the same person stays out of the run and keeps its flag; the month run and
// the recalculation of the person alone give the same rows.
TEST_F(TaxCalcRunTest, TheMonthsWageRowsAreSplitInKeyOrderWhateverTheirStoredOrder) {
    const auto wageRow = [&](const char* item, const char* from, const char* to, double sre) {
        env.Insert(Wage, {{"NSRID", "P1"},
                          {"SDXM", item},
                          {"QSRQ", from},
                          {"ZZRQ", to},
                          {"SRE", rtl::Currency::FromDouble(sre)}});
    };
    wageRow("0101", "2019-03-21", "2019-03-31", 6000.02);
    wageRow("0101", "2019-03-11", "2019-03-20", 6000);
    wageRow("0101", "2019-03-01", "2019-03-10", 6000);
    env.Insert(Wage, {{"NSRID", "P1"},
                      {"SDYF", "201902"},
                      {"SDXM", "0101"},
                      {"QSRQ", "2019-02-01"},
                      {"ZZRQ", "2019-02-28"},
                      {"SRE", 90000}});
    const char* splitRows =
        "SELECT SDXM, QSRQ, SRE, JCFY, YNSSDE, YNSE, YBTSE FROM Ulv_YKYJ_GZXJFCB ORDER BY SDXM, "
        "QSRQ";
    // 18000.02 − 15000 = 3000.02 at 3 % = 90; each period's taxable share (1000.0056 or
    // 1000.0089) rounds to 1000.01, and the last period takes the rest, 1000.
    const std::vector<std::string> expected = {
        "SDXM=0101 QSRQ=2019-03-01 SRE=6000 JCFY=15000 YNSSDE=1000.01 YNSE=30 YBTSE=30",
        "SDXM=0101 QSRQ=2019-03-11 SRE=6000 JCFY=15000 YNSSDE=1000.01 YNSE=30 YBTSE=30",
        "SDXM=0101 QSRQ=2019-03-21 SRE=6000.02 JCFY=15000 YNSSDE=1000 YNSE=30 YBTSE=30"};
    ASSERT_EQ(manager->CalcTax(nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows("SELECT SRE, YNSE FROM Ulv_YKYJ_GZXJJSB"),
              std::vector<std::string>{"SRE=18000.02 YNSE=90"});
    EXPECT_EQ(env.Rows(splitRows), expected);
    EXPECT_EQ(env.Rows("SELECT SDYF FROM Ulv_YKYJ_GZXJB WHERE GXBZ = 1"),
              std::vector<std::string>{"SDYF=201902"});

    ASSERT_TRUE(env.DB().NewCommand()->ExecuteSQL("DELETE FROM Ulv_YKYJ_GZXJFCB"));
    rtl::Ref<IYKYJCalcItem> item;
    manager->NewCalcItem("0100", item);
    item->SetNSRID("P1");
    ASSERT_EQ(manager->CalcTax(item.Get(), nullptr), 0) << ErrorText();
    EXPECT_EQ(env.Rows(splitRows), expected);
}

}  // namespace
}  // namespace withholdcore
