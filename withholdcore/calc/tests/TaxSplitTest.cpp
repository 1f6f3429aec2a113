#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/f_Accessors.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/calc/f_YKYJCalcItem.h"
#include "withholdcore/calc/f_YKYJTaxCalcSplit.h"
#include "withholdcore/calc/tests/TaxCalcTestEnv.h"

namespace withholdcore {
namespace {

using testenv::Money;
using testenv::TTaxCalcEnv;

class TaxSplitTest : public ::testing::Test {
protected:
    // A split list of (SDXM, SRE) rows of person P1.
    rtl::Ref<TYKYJSplitItems> Split(std::vector<std::pair<const char*, const char*>> rows) {
        auto list = rtl::MakeRef<TYKYJSplitItems>();
        for (const auto& [sdxm, sre] : rows) {
            auto row = rtl::MakeRef<TYKYJSplitItem>();
            row->SetKJYWRID(testenv::TCalcEnv::Agent);
            row->SetSDYF(TTaxCalcEnv::Month);
            row->SetNsrItem(p1);
            row->SetSDXM(sdxm);
            row->SetSRE(Money(sre));
            list->Add(rtl::Query<rtl::IInterface>(row.Get()));
        }
        return list;
    }
    // The person's total with the amounts that are split.
    rtl::Ref<TYKYJCalcItemWage> Total(const char* ynssde, const char* ynse, const char* yingkjse,
                                      const char* ybtse) {
        auto total = rtl::MakeRef<TYKYJCalcItemWage>();
        total->SetYNSSDE(Money(ynssde));
        total->SetYNSE(Money(ynse));
        total->SetYINGKJSE(Money(yingkjse));
        total->SetYBTSE(Money(ybtse));
        total->SetSL(Money("3"));
        total->SetJCFY(Money("15000"));
        total->SetSSKCS(Money("2520"));
        return total;
    }
    // "YNSSDE/YNSE/YINGKJSE/YBTSE" of each row.
    static std::vector<std::string> Shares(IYKYJSplitItems& rows) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < rows.GetCount(); ++i) {
            auto row = rows.GetSplitItem(i);
            out.push_back(row->GetYNSSDE().ToString(2) + "/" + row->GetYNSE().ToString(2) + "/" +
                          row->GetYINGKJSE().ToString(2) + "/" + row->GetYBTSE().ToString(2));
        }
        return out;
    }

    TTaxCalcEnv env;
    rtl::Ref<payeecore::INsrItem> p1 = env.AddPerson("P1");
    rtl::Ref<TYKYJTaxCalcManager> manager = rtl::MakeRef<TYKYJTaxCalcManager>();
};

// Shares are round2(total × SRE ÷ sum of SRE) in list order; the last of several rows takes what
// is left, so the rows add up to the total to the cent. The total is YNSSDE 3333.33, YNSE 100.01,
// YINGKJSE 90.01 and YBTSE 0.03.
TEST_F(TaxSplitTest, SharesFollowTheIncomeAndTheLastRowTakesTheRemainder) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> rows;
        std::vector<std::string> shares;
    };
    const Case cases[] = {
        // × 3000/4000: 2499.9975 → 2500.00, 75.0075 → 75.01, 67.5075 → 67.51, 0.0225 → 0.02;
        // the second row the remainders 833.33, 25.00, 22.50, 0.01.
        {"three quarters and a quarter",
         {{"0101", "3000"}, {"0102", "1000"}},
         {"2500.00/75.01/67.51/0.02", "833.33/25.00/22.50/0.01"}},
        {"one row gets the totals", {{"0101", "4000"}}, {"3333.33/100.01/90.01/0.03"}},
        // Without income every share is 0 and the last row is left with everything.
        {"no income",
         {{"0101", "0"}, {"0102", "0"}},
         {"0.00/0.00/0.00/0.00", "3333.33/100.01/90.01/0.03"}},
        {"no income, one row", {{"0101", "0"}}, {"0.00/0.00/0.00/0.00"}},
        // × 1/3: 1111.11, 33.3366.. → 33.34, 30.0033.. → 30.00, 0.01; the last row 1111.11,
        // 100.01 − 66.68 = 33.33, 90.01 − 60.00 = 30.01, 0.03 − 0.02 = 0.01.
        {"thirds",
         {{"0101", "1000"}, {"0102", "1000"}, {"0103", "1000"}},
         {"1111.11/33.34/30.00/0.01", "1111.11/33.34/30.00/0.01", "1111.11/33.33/30.01/0.01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = Split(c.rows);
        auto total = Total("3333.33", "100.01", "90.01", "0.03");
        ApportionSplit(*total, *rows, MinSplitSDXM(*rows));
        EXPECT_EQ(Shares(*rows), c.shares);
    }
}

// A single row's share is the total rounded to the cent exactly as the rounding of the value's
// text rounds it, halves away from zero, up to the largest amount of 15 significant digits.
TEST_F(TaxSplitTest, AWholeShareRoundsLikeTheText) {
    auto funcs = framework::GetBaseFuncs();
    for (const char* amount :
         {"0", "0.0049", "0.005", "-0.005", "1.125", "2.675", "-2.675", "2499.9975", "1234.5651",
          "-7777.7750", "99999999999.9950", "-99999999999.9949", "100000000000.0050"}) {
        SCOPED_TRACE(amount);
        auto rows = Split({{"0101", "4000"}});
        auto total = Total(amount, amount, amount, amount);
        ApportionSplit(*total, *rows, "0101");
        const auto text = rtl::Currency::FromDouble(funcs->RoundFloat(2, Money(amount).ToDouble()));
        auto row = rows->GetSplitItem(0);
        EXPECT_EQ(row->GetYNSSDE(), text);
        EXPECT_EQ(row->GetYBTSE(), text);
    }
}

// Every row gets the rate; only the row of the smallest code the basic and quick deductions.
TEST_F(TaxSplitTest, TheSmallestCodeTakesTheDeductions) {
    auto rows = Split({{"0104", "1000"}, {"0101", "1000"}, {"0102", "1000"}});
    EXPECT_EQ(MinSplitSDXM(*rows), "0101");
    ApportionSplit(*Total("0", "0", "0", "0"), *rows, "0101");
    for (int32_t i = 0; i < 3; ++i) {
        auto row = rows->GetSplitItem(i);
        SCOPED_TRACE(row->GetSDXM());
        EXPECT_EQ(row->GetSL(), Money("3"));
        const bool smallest = row->GetSDXM() == "0101";
        EXPECT_EQ(row->GetJCFY(), smallest ? Money("15000") : Money("0"));
        EXPECT_EQ(row->GetSSKCS(), smallest ? Money("2520") : Money("0"));
    }
    auto none = Split({});
    EXPECT_EQ(MinSplitSDXM(*none), "");
}

TEST_F(TaxSplitTest, ListLooksUpTheFirstRowOfACodeWithoutCase) {
    auto rows = Split({{"0101", "1"}, {"01a1", "2"}, {"01A1", "3"}});
    EXPECT_EQ(rows->GetItemBySDXM("01A1")->GetSRE(), Money("2"));
    EXPECT_FALSE(rows->GetItemBySDXM("0102"));
    EXPECT_FALSE(rows->GetSplitItem(3));
    EXPECT_FALSE(rows->GetSplitItem(-1));
    // The four deduction components are properties only.
    auto row = rows->GetSplitItem(0);
    row->SetPropTextByName("ZNJYZC", "1000");
    EXPECT_EQ(row->GetPropTextByName("ZNJYZC"), "1000.00");
}

// A save replaces the person's rows of the month; other persons and months stay. Status is
// stored as SBSJBZ, the deduction components are not stored at all.
TEST_F(TaxSplitTest, SaveReplacesThePersonsRowsOfTheMonth) {
    env.AddPerson("P2");
    const char* split = "Ulv_YKYJ_GZXJFCB";
    env.Insert(split, {{"NSRID", "P1"}, {"SDXM", "0101"}, {"SRE", 1}});
    env.Insert(split, {{"NSRID", "P1"}, {"SDXM", "0104"}, {"SRE", 2}});
    env.Insert(split, {{"NSRID", "P1"}, {"SDYF", "201902"}, {"SDXM", "0101"}, {"SRE", 3}});
    env.Insert(split, {{"NSRID", "P2"}, {"SDXM", "0101"}, {"SRE", 4}});

    auto rows = Split({{"0101", "3000.5"}, {"0102", "1000"}});
    auto second = rows->GetSplitItem(1);
    second->SetStatus(1);
    second->SetPropTextByName("ZNJYZC", "1000");
    second->SetYBTSE(Money("25.004"));
    ASSERT_EQ(manager->SaveSplitTax(rows.Get()), 0) << manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(env.Rows("SELECT NSRID, SDYF, SDXM, SRE, YBTSE, SBSJBZ FROM Ulv_YKYJ_GZXJFCB "
                       "ORDER BY NSRID, SDYF, SDXM"),
              (std::vector<std::string>{
                  "NSRID=P1 SDYF=201902 SDXM=0101 SRE=3 YBTSE=0 SBSJBZ=0",
                  "NSRID=P1 SDYF=201903 SDXM=0101 SRE=3000.5 YBTSE=0 SBSJBZ=0",
                  "NSRID=P1 SDYF=201903 SDXM=0102 SRE=1000 YBTSE=25 SBSJBZ=1",
                  "NSRID=P2 SDYF=201903 SDXM=0101 SRE=4 YBTSE=0 SBSJBZ=0",
              }));

    // One row replaces them all.
    ASSERT_EQ(manager->SaveSplitTax(Split({{"0104", "7"}}).Get()), 0);
    EXPECT_EQ(env.Rows("SELECT SDXM FROM Ulv_YKYJ_GZXJFCB WHERE NSRID = 'P1' AND SDYF = '201903'"),
              std::vector<std::string>{"SDXM=0104"});
}

TEST_F(TaxSplitTest, SavingNothingFailsAndChangesNothing) {
    env.Insert("Ulv_YKYJ_GZXJFCB", {{"NSRID", "P1"}, {"SDXM", "0101"}});
    manager->GetErrorInfo()->SetError(5, "earlier");
    EXPECT_EQ(manager->SaveSplitTax(nullptr), -1);
    EXPECT_EQ(manager->SaveSplitTax(Split({}).Get()), -1);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "earlier");
    EXPECT_EQ(env.Rows("SELECT SDXM FROM Ulv_YKYJ_GZXJFCB").size(), 1u);
}

}  // namespace
}  // namespace withholdcore
