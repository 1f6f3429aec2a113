// The tax-deferred pension manager over a fixture agent database: the summaries from the income
// rows, the zero list, the monthly cap and the checks of a summary, saving with its rollbacks,
// the carry-forward of earlier policies and the check before declaration. Also the records that
// need a person.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "PensionTestEnv.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/shell/f_Ulv_YKYJ_CategoryImpl.h"

namespace withholdcore {
namespace {

using testenv::DescribePension;
using Strings = std::vector<std::string>;
using rtl::Currency;

// Amounts are parsed from text so that no floating point value comes in between, and more than two
// decimals may be passed on, as the 100.005 of the save test shows.
Currency Money(const char* text) { return Currency::Parse(text); }

// Googletest builds a new fixture object for each test, so records, stored rows and the last error
// of one test do not reach the next through E. AddRow and NewSummary only build records in memory,
// while the Store calls of E write to the database. A test picks one of the two depending on
// whether it checks a record directly or goes through Init.
class PensionManagerTest : public ::testing::Test {
protected:
    // A valid policy row of the summary's person and month.
    rtl::Ref<IUlv_YKYJ_SYYLBXItem> AddRow(IUlv_YKYJ_SYYLBXSummaryItem& summary, const char* account,
                                          const char* bqkcje, const char* ydbf = "400",
                                          const char* code = "1234") {
        // The month of the row comes from the manager, not from the summary passed in. The two
        // agree here because NewSummary sets the same 201903.
        auto row = E.Pension->NewSYYLBXItem();
        row->SetNsrItem(summary.GetNsrItem());
        row->SetSYYLZHBH(account);
        row->SetBSJYM(code);
        // The annual premium stays at 4800, twelve times the default 400, even when a caller
        // passes another monthly premium. The checks accept that: a row with 2000 a month still
        // passes VerifyObject below.
        row->SetNDBF(Money("4800"));
        row->SetYDBF(Money(ydbf));
        row->SetBQKCJE(Money(bqkcje));
        summary.GetSYYLBXItems()->Add(rtl::Query<rtl::IInterface>(row));
        return row;
    }
    // A summary of the person with the given total and income, without rows.
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> NewSummary(const char* nsrid, const char* bxhj,
                                                     const char* sre = "30000") {
        // The total is set by hand and does not follow from the rows. A test that adds rows must
        // keep their amounts adding up to bxhj, or VerifyObject answers -1 for the difference
        // before it gets to the cap.
        auto summary = E.Pension->NewSYYLBXSummaryItem();
        summary->SetNsrItem(details::CompanyPerson(nsrid));
        summary->SetSDYF("201903");
        summary->SetBXHJ(Money(bxhj));
        summary->SetSRE(Money(sre));
        return summary;
    }
    // Both helpers read the manager's last error, which the next failing call replaces, so they
    // have to be read right after the call under test.
    std::string Error() { return E.Pension->GetLastError()->GetErrorMsg(); }
    int32_t Code() { return E.Pension->GetLastError()->GetErrorCode(); }

    testenv::TPensionEnv E;
};

// --- records that need a person

TEST_F(PensionManagerTest, NewRecordsCarryTheCompanyAndMonth) {
    // No Init has run at this point: company 7 and month 201903 come with the new record. The name
    // stays empty until a person is set, since it is read from that person together with the
    // document type and number.
    auto row = E.Pension->NewSYYLBXItem();
    EXPECT_EQ(row->GetKJYWRID(), 7);
    EXPECT_EQ(row->GetSDYF(), "201903");
    EXPECT_EQ(row->GetSBKCYF_Q(), "201903");
    EXPECT_EQ(row->GetSBKCYF_Z(), "201903");
    EXPECT_EQ(row->GetXM(), "");
    row->SetNsrItem(details::CompanyPerson("P1"));
    EXPECT_EQ(row->GetXM(), "人员P1");
    EXPECT_EQ(row->GetZZHM(), "110101198501010011");
    EXPECT_EQ(row->GetZZLX(), "201");
    EXPECT_EQ(E.Pension->NewSYYLBXSummaryItem()->GetKJYWRID(), 7);
    // Unlike the records, a query condition starts without a company, so a caller who wants one
    // has to set it.
    EXPECT_EQ(E.Pension->NewQueryCondition()->GetKJYWRID(), 0);
    EXPECT_EQ(E.Pension->NewSYYLBXSummaryItems()->GetCount(), 0);
}

TEST_F(PensionManagerTest, SummaryCopiesShareThePersonAndFindComparesExactly) {
    auto source = NewSummary("P1", "300");
    AddRow(*source, "A1", "100");
    AddRow(*source, "A2", "200");
    auto copy = E.Pension->NewSYYLBXSummaryItem();
    // Assign shares the person but makes new row objects, so an edit of a copied row does not
    // reach the source. The save test relies on this to edit a copy of the manager's own summary.
    copy->Assign(source.Get());
    EXPECT_EQ(copy->GetNsrItem().Get(), source->GetNsrItem().Get());
    ASSERT_EQ(copy->GetSYYLBXItems()->GetCount(), 2);
    EXPECT_NE(copy->GetSYYLBXItems()->GetSYYLBXItem(0).Get(),
              source->GetSYYLBXItems()->GetSYYLBXItem(0).Get());
    // State 2 is a summary whose rows add up to its total, here 100 + 200 = 300.
    EXPECT_EQ(copy->GetFillState(), 2);
    // Assigning null changes nothing; in particular it does not clear the rows.
    copy->Assign(nullptr);
    EXPECT_EQ(copy->GetSYYLBXItems()->GetCount(), 2);

    auto list = E.Pension->NewSYYLBXSummaryItems();
    // An empty list has a fill state of its own, 4. With P1 filled and P2 without rows it becomes
    // 3.
    EXPECT_EQ(list->GetFillState(), 4);
    list->Add(rtl::Query<rtl::IInterface>(source));
    list->Add(rtl::Query<rtl::IInterface>(NewSummary("P2", "50")));
    EXPECT_EQ(list->GetFillState(), 3);
    EXPECT_EQ(list->GetFilledCount(), 1);
    // The detail total adds up the rows and not the totals of the summaries: the 50 of P2 has no
    // row behind it and is left out, which leaves 300.
    EXPECT_EQ(list->GetDetailTotal(), Money("300"));
    EXPECT_EQ(list->FindByNSRID("P2").Get(), list->GetSummaryItem(1).Get());
    EXPECT_FALSE(list->FindByNSRID("p2"));
}

// --- loading

TEST_F(PensionManagerTest, IncomeBaseAndTotalPerPerson) {
    // The deductions of both sides are always added up, but the income base comes from one side.
    // In the first case the total is 200 + 100 = 300 while the base is the 6000 of the wages; the
    // 3000 of labour (item 0401) becomes the base only when no wage-side row has a deduction.
    struct Case {
        const char* Name;
        std::vector<std::vector<const char*>> Income;  // table, item, SRE, SYYLBX
        const char* Expected;
    };
    const char* W = testenv::TPensionEnv::Wage;
    const char* N = testenv::TPensionEnv::NonWage;
    const Case cases[] = {
        {"wages and labour: wages alone are the base",
         {{W, "0101", "6000", "200"}, {N, "0401", "3000", "100"}},
         "P1 201903 300.00 6000.00 []"},
        {"labour alone", {{N, "0401", "3000", "100"}}, "P1 201903 100.00 3000.00 []"},
        {"wages without deduction do not count",
         {{W, "0101", "6000", "0"}, {N, "0401", "3000", "100"}},
         "P1 201903 100.00 3000.00 []"},
        {"other non-wage items count on the wage side",
         {{N, "0402", "2000", "50"}, {W, "0101", "1000", "20"}},
         "P1 201903 70.00 3000.00 []"},
        {"bonus and annuity rows count too",
         {{testenv::TPensionEnv::Wage, "0101", "100", "1"},
          {"Ulv_YKYJ_QNJMXB", "0103", "200", "2"},
          {"Ulv_YKYJ_NJLQMXB", "0108", "300", "3"}},
         "P1 201903 6.00 600.00 []"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one database, so income left from the case before would be added to the
        // next one. The four tables are the ones the cases write to.
        for (const char* table : {W, N, "Ulv_YKYJ_QNJMXB", "Ulv_YKYJ_NJLQMXB"})
            E.Env.Exec(std::string("DELETE FROM ") + table);
        for (const auto& income : c.Income)
            E.StoreIncome(income[0], "P1", income[1], income[2], income[3]);
        ASSERT_EQ(E.Pension->Init("201903", 0), 0) << Error();
        // The described line holds the person, the month, the total deduction, the income base
        // and, in brackets, the deduction of each policy row. The brackets are empty here because
        // no policy is stored.
        EXPECT_EQ(DescribePension(*E.Pension->GetSYYLBXSummarys()), Strings{c.Expected});
    }
}

TEST_F(PensionManagerTest, InitAttachesStoredRowsAndListsTheRestAsZero) {
    // A summary needs income of a known person in this company and month. P2 has income only for
    // company 8 or for February, so P2 gets no summary, and the stored policy B1 goes to the zero
    // list with a total and an income of zero. B2 belongs to company 8 and shows up in neither
    // list.
    E.StoreIncome(E.Wage, "P1", "0101", "8000", "300");
    E.StoreIncome(E.Wage, "P9", "0101", "8000", "300");               // unknown person
    E.StoreIncome(E.Wage, "P2", "0101", "8000", "300", "201903", 8);  // another company
    E.StoreIncome(E.Wage, "P2", "0101", "8000", "300", "201902");     // another month
    E.StorePolicy("P1", "201903", "A1", "100");
    E.StorePolicy("P1", "201903", "A2", "200");
    E.StorePolicy("P2", "201903", "B1", "50");
    E.StorePolicy("P2", "201903", "B2", "60", "400", 8);
    ASSERT_EQ(E.Pension->Init("201903", 0), 0) << Error();
    EXPECT_EQ(DescribePension(*E.Pension->GetSYYLBXSummarys()),
              Strings{"P1 201903 300.00 8000.00 [100.00 200.00]"});
    EXPECT_EQ(DescribePension(*E.Pension->GetZeroList()), Strings{"P2 201903 0.00 0.00 [50.00]"});
    auto row =
        E.Pension->GetSYYLBXSummarys()->GetSummaryItem(0)->GetSYYLBXItems()->GetSYYLBXItem(0);
    EXPECT_EQ(row->GetSJLY(), 3);
    EXPECT_EQ(row->GetKJYWRID(), 7);
    EXPECT_EQ(row->GetNDBF(), Money("4800"));

    // A second load lists each leftover once.
    ASSERT_EQ(E.Pension->Init("201903", 0), 0);
    EXPECT_EQ(DescribePension(*E.Pension->GetZeroList()), Strings{"P2 201903 0.00 0.00 [50.00]"});
    EXPECT_TRUE(E.Pension->CheckSYYLBXExist());

    // Clearing deletes the leftovers of this company only.
    ASSERT_EQ(E.Pension->ClearZeroList(), 0) << Error();
    EXPECT_EQ(E.Pension->GetZeroList()->GetCount(), 0);
    // Stored amounts are in cents, so 40000 is a monthly premium of 400.00 and 10000 a deduction
    // of 100.00. The 3 after them is the data source and the brackets hold the platform id. The
    // rows of P1 survive the clearing because they belong to a summary.
    EXPECT_EQ(E.StoredPolicies(), (Strings{"7 P1 201903 A1 201903-201903 1234 40000 10000 3 [L1]",
                                           "7 P1 201903 A2 201903-201903 1234 40000 20000 3 [L1]",
                                           "8 P2 201903 B2 201903-201903 1234 40000 6000 3 [L1]"}));
}

TEST_F(PensionManagerTest, InitFailsWithTheReasonWhenTheTableIsMissing) {
    E.Env.Exec("DROP TABLE Ulv_YKYJ_SYYLBXMXB");
    EXPECT_EQ(E.Pension->Init("201903", 0), -1);
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Error(), "查询税延养老保险明细数据失败。");
    // False can mean that no rows exist or that the query failed. Here it is the failure, and the
    // error text is replaced by the one of this second query.
    EXPECT_FALSE(E.Pension->CheckSYYLBXExist());
    EXPECT_EQ(Error(), "查询税延养老险明细表失败。");
}

TEST_F(PensionManagerTest, CarryForwardTakesTheLatestMonthWithinAYear) {
    // Carrying forward needs the second argument of Init to be 1. The rows of the chosen month are
    // taken together: AUG and AUG2 give 300 + 200 = 500, which matches the deduction of the income
    // row, so both are carried.
    E.StoreIncome(E.Wage, "P1", "0101", "30000", "500");
    E.StoreIncome(E.Wage, "P2", "0101", "30000", "500");
    // P1: the latest month before March within the year is August.
    E.StorePolicy("P1", "201803", "OLD", "500");  // a year before: too old
    E.StorePolicy("P1", "201806", "JUN", "500");
    E.StorePolicy("P1", "201808", "AUG", "300", "400");
    E.StorePolicy("P1", "201808", "AUG2", "200", "400", 7, "5678");
    E.StorePolicy("P1", "201904", "LATER", "500");
    E.StorePolicy("P1", "201808", "OTHER", "500", "400", 8);  // another company
    // P2 has rows of this month already: nothing is carried.
    E.StorePolicy("P2", "201903", "NOW", "500");
    E.StorePolicy("P2", "201902", "FEB", "500");
    ASSERT_EQ(E.Pension->Init("201903", 1), 0) << Error();
    EXPECT_EQ(DescribePension(*E.Pension->GetSYYLBXSummarys()),
              (Strings{"P1 201903 500.00 30000.00 [300.00 200.00]",
                       "P2 201903 500.00 30000.00 [500.00]"}));
    const Strings stored = E.StoredPolicies();
    // Moved to the month, with its amounts, code and source; no platform id.
    EXPECT_NE(std::find(stored.begin(), stored.end(),
                        "7 P1 201903 AUG 201903-201903 1234 40000 30000 3 []"),
              stored.end());
    EXPECT_NE(std::find(stored.begin(), stored.end(),
                        "7 P1 201903 AUG2 201903-201903 5678 40000 20000 3 []"),
              stored.end());
    // Eight rows were stored and two are added. The August rows stay where they are, as carrying
    // forward writes new rows instead of changing the old ones.
    EXPECT_EQ(stored.size(), 10u);

    // The result is the same month one year earlier. A month outside the calendar or a text that
    // is too short gives an empty string and not an error.
    EXPECT_EQ(TUlv_YKYJ_SYYLBXManager::PrevYearMonth("201901"), "201801");
    EXPECT_EQ(TUlv_YKYJ_SYYLBXManager::PrevYearMonth("201913"), "");
    EXPECT_EQ(TUlv_YKYJ_SYYLBXManager::PrevYearMonth("2019"), "");
}

TEST_F(PensionManagerTest, CarryForwardSkipsPoliciesThatFailTheirCheck) {
    E.StoreIncome(E.Wage, "P1", "0101", "30000", "500");
    E.StorePolicy("P1", "201812", "DEC", "400");  // adds up to 400, not 500
    // A policy that cannot be carried does not make the load fail. The summary is listed without
    // rows, nothing is written, and the stored December row stays the only one.
    ASSERT_EQ(E.Pension->Init("201903", 1), 0) << Error();
    EXPECT_EQ(DescribePension(*E.Pension->GetSYYLBXSummarys()),
              Strings{"P1 201903 500.00 30000.00 []"});
    EXPECT_EQ(E.StoredPolicies().size(), 1u);
}

// --- the cap and the checks

TEST_F(PensionManagerTest, TheCapIsSixPercentOfTheIncomeWithinBothBounds) {
    struct Case {
        const char* Name;
        bool Fixed;
        Currency SRE;
        Currency MonthlyPremium;
        Currency Expected;
    };
    // This premium is higher than the fixed limit of 1000, so in the cases that use it the premium
    // never decides the result.
    const Currency premium = Currency::FromInt(5000);
    // Without the fixed flag the cap is the lowest of six percent of the income, 1000 and the
    // monthly premium. For 8000 that is the lowest of 480, 1000 and 400. Raw values count
    // ten-thousandths: 2500 is 0.25, six percent of it is 0.015, and that rounds up to 0.02, which
    // is raw 200.
    const Case cases[] = {
        {"fixed", true, Currency::FromInt(100), Currency::FromInt(1), Currency::FromInt(1000)},
        {"six percent", false, Currency::FromInt(10000), premium, Currency::FromInt(600)},
        {"8000 under a premium of 400", false, Currency::FromInt(8000), Currency::FromInt(400),
         Currency::FromInt(400)},
        {"30000 is held at 1000", false, Currency::FromInt(30000), premium,
         Currency::FromInt(1000)},
        {"30000 under a lower premium", false, Currency::FromInt(30000), Currency::FromInt(800),
         Currency::FromInt(800)},
        {"half a cent up", false, Currency::FromRaw(2500), premium, Currency::FromRaw(200)},
        // 0.00495 is rounded once, to 0.00, not first to 0.0050 and then up.
        {"rounded once", false, Currency::FromRaw(825), premium, Currency()},
        {"no income", false, Currency(), premium, Currency()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(E.Pension->GetSyylbxSx(c.Fixed, c.SRE, c.MonthlyPremium, Currency()), c.Expected);
        // The annual premium plays no part.
        EXPECT_EQ(E.Pension->GetSyylbxSx(c.Fixed, c.SRE, c.MonthlyPremium, Currency::FromInt(1)),
                  c.Expected);
    }
    // The multiplication by the rate overflows for this income. The answer falls back to 1000 and
    // ignores the premium of 1 that would otherwise be the cap, so the last error is the only sign
    // that the calculation failed.
    const Currency huge = Currency::FromRaw(std::numeric_limits<int64_t>::max() / 2);
    EXPECT_EQ(E.Pension->GetSyylbxSx(false, huge, Currency::FromInt(1), Currency()),
              Currency::FromInt(1000));
    EXPECT_EQ(Code(), framework::ErrorCodeException);
    EXPECT_NE(Error().find("[TUlv_YKYJ_SYYLBXManager.GetSyylbxSx]"), std::string::npos);
}

TEST_F(PensionManagerTest, VerifyObjectOverTheCapAnswersOneWithTheCap) {
    // Wage 8000.00 with 500.00 deducted; one policy of 400.00 a month deducting 500.00.
    auto summary = NewSummary("P1", "500", "8000");
    AddRow(*summary, "A1", "500", "400");
    std::string field;
    EXPECT_EQ(E.Pension->VerifyObject(summary.Get(), field, ""), 1);
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Error(),
              "【人员P1：110101198501010011】本月税延养老保险扣除上限为400."
              "00，您填写的值已超上限，请注意。");

    // 30000.00: the cap is 1000.00, or the premium when lower.
    auto high = NewSummary("P1", "1000", "30000");
    // The premium of 2000 leaves 1000 as the cap, and a deduction of exactly 1000.00 still passes.
    AddRow(*high, "A1", "1000", "2000");
    EXPECT_EQ(E.Pension->VerifyObject(high.Get(), field, ""), 0) << Error();
    // Total and row are raised together. Raising one alone would make the sums differ and give -1
    // instead of the 1 expected for one cent over the cap.
    high->SetBXHJ(Money("1000.01"));
    high->GetSYYLBXItems()->GetSYYLBXItem(0)->SetBQKCJE(Money("1000.01"));
    EXPECT_EQ(E.Pension->VerifyObject(high.Get(), field, ""), 1);
    EXPECT_NE(Error().find("上限为1000.00，"), std::string::npos) << Error();
}

TEST_F(PensionManagerTest, VerifyObjectFailures) {
    std::string field;
    auto empty = NewSummary("P1", "100");
    EXPECT_EQ(E.Pension->VerifyObject(empty.Get(), field, ""), -1);
    EXPECT_EQ(Error(), "税延养老保险附表未填写完整，请补充完整后再进行申报。");

    auto bad = NewSummary("P1", "300");
    AddRow(*bad, "A1", "100");
    // A monthly premium of zero counts as not filled in. The message names the second row,
    // counting from 1, and the field name is handed back separately.
    AddRow(*bad, "A2", "200", "0");
    EXPECT_EQ(E.Pension->VerifyObject(bad.Get(), field, ""), -1);
    EXPECT_EQ(field, "YDBF");
    EXPECT_EQ(Error(), "【行2】【月度保费】不能为空。");
    // With "False" as the last argument the message leaves out the row number. For a duplicate it
    // also changes the wording, to one about merging before the import.
    EXPECT_EQ(E.Pension->VerifyObject(bad.Get(), field, "False"), -1);
    EXPECT_EQ(Error(), "【月度保费】不能为空。");

    auto twice = NewSummary("P1", "300");
    AddRow(*twice, "acc", "100", "400", "12a4");
    // Account and code form the key together and are compared without regard to case. The message
    // quotes the later row as it was written.
    AddRow(*twice, "ACC", "200", "400", "12A4");  // the same key in other letters
    EXPECT_EQ(E.Pension->VerifyObject(twice.Get(), field, ""), -1);
    EXPECT_EQ(field, "SYYLZHBH+BSJYM");
    EXPECT_EQ(Error(), "【行2】税延养老账户编号/报税校验码【ACC,12A4】已存在，请勿重复添加。");
    EXPECT_EQ(E.Pension->VerifyObject(twice.Get(), field, "False"), -1);
    EXPECT_EQ(Error(), "税延养老账户编号/报税校验码【ACC,12A4】已重复，请合并后导入。");

    auto differs = NewSummary("P1", "300");
    AddRow(*differs, "A1", "100");
    // One cent is enough to fail: 100 + 199.99 is 299.99 against a total of 300.
    AddRow(*differs, "A2", "199.99");
    EXPECT_EQ(E.Pension->VerifyObject(differs.Get(), field, ""), -1);
    EXPECT_EQ(Error(), "本期扣除金额之和与总税延养老保险费不一致，请检查。");
    EXPECT_EQ(E.Pension->VerifyObject(nullptr, field, ""), -1);
    EXPECT_EQ(Code(), framework::ErrorCodeException);
}

TEST_F(PensionManagerTest, VerifySyylbxSxListsEveryPersonOverTheCap) {
    auto list = E.Pension->NewSYYLBXSummaryItems();
    EXPECT_EQ(E.Pension->VerifySyylbxSx(nullptr, nullptr), 0);
    auto over = NewSummary("P1", "500", "8000");
    AddRow(*over, "A1", "500", "400");
    auto fine = NewSummary("P2", "300", "8000");
    AddRow(*fine, "B1", "300", "400");
    // This check looks at the cap alone, so a summary without rows is not reported as incomplete
    // as in VerifyObject. With no policy to give a premium, the cap for 30000 is 1000, and 1001
    // exceeds it.
    auto noRows = NewSummary("P3", "1001", "30000");
    list->Add(rtl::Query<rtl::IInterface>(over));
    list->Add(rtl::Query<rtl::IInterface>(fine));
    list->Add(rtl::Query<rtl::IInterface>(noRows));
    EXPECT_EQ(E.Pension->VerifySyylbxSx(list.Get(), nullptr), -1);
    EXPECT_EQ(Error(),
              "【人员P1：110101198501010011】本月税延养老保险扣除上限为400."
              "00，您填写的值已超上限，请注意。\r\n\r\n"
              "【人员P3：110101198501010013】本月税延养老保险扣除上限为1000."
              "00，您填写的值已超上限，请注意。\r\n\r\n");
    // The higher index is deleted first, because deleting index 0 would move the others down. What
    // remains is P2, whose 300 is under its cap of 400.
    list->Delete(2);
    list->Delete(0);
    EXPECT_EQ(E.Pension->VerifySyylbxSx(list.Get(), nullptr), 0);
}

// --- saving

TEST_F(PensionManagerTest, SaveReplacesThePersonsMonthOfThisCompany) {
    E.StoreIncome(E.Wage, "P1", "0101", "30000", "300");
    E.StorePolicy("P1", "201903", "OLD", "300");
    E.StorePolicy("P1", "201903", "KEEP", "300", "400", 8);  // another company
    E.StorePolicy("P1", "201902", "FEB", "300");             // another month
    ASSERT_EQ(E.Pension->Init("201903", 0), 0);
    // The edit is made on a copy, so the manager's summary keeps its old row until the save has
    // succeeded.
    auto summary = E.Pension->NewSYYLBXSummaryItem();
    summary->Assign(E.Pension->GetSYYLBXSummarys()->GetSummaryItem(0).Get());
    summary->GetSYYLBXItems()->Clear();
    // The amount is stored rounded to cents, half a cent up: 100.005 becomes 10001. The rows then
    // no longer add up to the total of 300, and the save still succeeds, so it does not replace a
    // call of VerifyObject.
    AddRow(*summary, "N1", "100.005");
    AddRow(*summary, "N2", "200");
    ASSERT_EQ(E.Pension->SaveObject(summary.Get(), 0, nullptr), 0) << Error();
    EXPECT_EQ(E.StoredPolicies(),
              (Strings{"7 P1 201902 FEB 201902-201902 1234 40000 30000 3 [L1]",
                       "7 P1 201903 N1 201903-201903 1234 40000 10001 0 []",
                       "7 P1 201903 N2 201903-201903 1234 40000 20000 0 []",
                       "8 P1 201903 KEEP 201903-201903 1234 40000 30000 3 [L1]"}));
    // The manager's summary took the saved content.
    EXPECT_EQ(DescribePension(*E.Pension->GetSYYLBXSummarys()),
              Strings{"P1 201903 300.00 30000.00 [100.01 200.00]"});

    // Saved without rows, the person's month is gone.
    summary->GetSYYLBXItems()->Clear();
    ASSERT_EQ(E.Pension->SaveObject(summary.Get(), 0, nullptr), 0) << Error();
    // The two rows left are the February row and the one of company 8.
    EXPECT_EQ(E.StoredPolicies().size(), 2u);
}

TEST_F(PensionManagerTest, SaveObjectsIsAllOrNothing) {
    E.StorePolicy("P1", "201903", "OLD", "300");
    auto list = E.Pension->NewSYYLBXSummaryItems();
    auto first = NewSummary("P1", "100");
    AddRow(*first, "N1", "100");
    // The summary without a person comes second on purpose: P1 has its turn first, and finding OLD
    // still stored shows that its replacement was undone. The manager's own list must stay
    // unchanged too, hence the count of 0.
    auto orphan = NewSummary("P2", "100");
    orphan->SetNsrItem(nullptr);
    list->Add(rtl::Query<rtl::IInterface>(first));
    list->Add(rtl::Query<rtl::IInterface>(orphan));
    EXPECT_EQ(E.Pension->SaveObjects(list.Get(), "", nullptr), -1);
    EXPECT_EQ(Code(), framework::ErrorCodeException);
    EXPECT_EQ(Error(), "批量修改税延养老保险保存时失败。");
    EXPECT_EQ(E.StoredPolicies(), Strings{"7 P1 201903 OLD 201903-201903 1234 40000 30000 3 [L1]"});
    EXPECT_EQ(E.Pension->GetSYYLBXSummarys()->GetCount(), 0);

    list->Delete(1);
    EXPECT_EQ(E.Pension->SaveObjects(list.Get(), "", nullptr), 0) << Error();
    EXPECT_EQ(E.StoredPolicies(), Strings{"7 P1 201903 N1 201903-201903 1234 40000 10000 0 []"});
    // No Init ran before, so the saved summary was not yet in the manager's list; saving adds it.
    EXPECT_EQ(E.Pension->GetSYYLBXSummarys()->GetCount(), 1);
}

TEST_F(PensionManagerTest, SaveObjectsShowsItsProgressOnlyAboveAHundred) {
    struct TView : framework::TDefaultProgressView {
        void Show() override { ++Shown; }
        int Shown = 0;
    };
    for (const int count : {100, 101}) {
        auto list = E.Pension->NewSYYLBXSummaryItems();
        // The limit counts summaries, not rows: these have no policy rows at all, and the view is
        // shown once for 101 and not for 100.
        for (int i = 0; i < count; ++i)
            list->Add(rtl::Query<rtl::IInterface>(NewSummary("P1", "0")));
        auto view = rtl::MakeRef<TView>();
        ASSERT_EQ(E.Pension->SaveObjects(list.Get(), "", view.Get()), 0) << Error();
        EXPECT_EQ(view->Shown, count > 100 ? 1 : 0) << count;
    }
}

// --- before declaration

TEST_F(PensionManagerTest, CanDeclareReportsTheFailingPersons) {
    // Without income there is nothing to check, so a declaration may go ahead although no policy
    // exists.
    EXPECT_TRUE(E.Pension->GetCanDeclare()) << Error();
    EXPECT_FALSE(E.Pension->CheckSYYLBXExist());

    E.StoreIncome(E.Wage, "P1", "0101", "8000", "500");
    E.StoreIncome(E.Wage, "P2", "0101", "30000", "300");
    E.StorePolicy("P1", "201903", "A1", "500");  // over the cap: not an error here
    EXPECT_FALSE(E.Pension->GetCanDeclare());
    ASSERT_EQ(Code(), 2);
    // With code 2 the error text is not a message but the path of a report file in GBK. The file
    // is left to the caller, so the test reads it and then removes it.
    const std::string path = Error();
    const std::string report = rtl::FromGbk(framework::LoadStringFromFile(path));
    std::filesystem::remove(path);
    EXPECT_NE(report.find("税延养老保险数据校验失败，详细错误信息如下："), std::string::npos);
    EXPECT_NE(report.find("证照类型【居民身份证】证照号码【110101198501010012】 姓名【人员P2】："
                          "税延养老保险附表未填写完整，请补充完整后再进行申报。"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("人员P1"), std::string::npos);

    E.StorePolicy("P2", "201903", "B1", "300");
    // No Init is called in between, so the check has to take up the newly stored policy by itself.
    // P1 is still over its cap and does not hold up the declaration.
    EXPECT_TRUE(E.Pension->GetCanDeclare()) << Error();
}

TEST_F(PensionManagerTest, CategoryManagerHandsOutOneRegisteredManager) {
    TUlv_YKYJ_CategoryManager categories;
    rtl::Ref<IUlv_YKYJ_SYYLBXManager> first, second;
    categories.GetSYYLBXManager(first);
    categories.GetSYYLBXManager(second);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetObject()->ClassName(), "TUlv_YKYJ_SYYLBXManager");
    EXPECT_EQ(first->GetSyylbxSx(true, Currency(), Currency(), Currency()),
              Currency::FromInt(1000));
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> untouched;
    // A null condition is answered with 0 and leaves the result reference empty, so a caller must
    // test it before use.
    EXPECT_EQ(first->LoadObjects(nullptr, untouched, nullptr), 0);
    EXPECT_FALSE(untouched);
    // The managers are reached through a free function and not through the local category object,
    // so they are released here before another test runs.
    YKYJManagers().Release();
}

}  // namespace
}  // namespace withholdcore
