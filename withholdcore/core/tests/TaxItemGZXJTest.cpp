/*
 * Checks the wage row TUlv_YKYJ_TaxItemGZXJ: its four deduction parts, the sums over them,
 * resetting and copying, and above all Verify. Most tests start from ValidRow, which passes
 * verification, change one or two amounts through dotted paths such as "BQZXKC.ZFGJJ", and compare
 * the returned number and the recorded entries with what is expected. Verify returns 0 for no
 * entries, 1 when there are hints but no error, and -1 when there is an error. The caps, switches
 * and filing state it consults come from the shared environment Env, which a test must set before
 * it calls Verify.
 */
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemGZXJ.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ItemRowTestEnv.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemFGZXJ.h"
#include "rtl/Currency.h"
#include "rtl/Exceptions.h"
#include "rtl/Interface.h"

namespace withholdcore {
namespace {

using testenv::Entries;
using testenv::EntryProps;
using testenv::Money;
using testenv::TEntry;

class TaxItemGZXJTest : public ::testing::Test {
protected:
    // A row that passes every check: a linked person, the ordinary wage of March 2019, 10000.
    rtl::Ref<TUlv_YKYJ_TaxItemGZXJ> ValidRow() {
        auto row = rtl::MakeRef<TUlv_YKYJ_TaxItemGZXJ>();
        row->SetNSRID("N1");
        row->SetNsrItem(testenv::TItemRowEnv::Person("N1"));
        row->SetSDXM("0101");
        row->SetSDYF("201903");
        row->SetSRE(Money("10000"));
        return row;
    }

    // GoogleTest builds a new fixture for each test, so settings do not pass from one test to
    // another. They do last through the cases of a loop inside one test, which is why such loops
    // set their switches again for each case.
    testenv::TItemRowEnv Env;
};

// The paths of the 21 amounts in the parts: 4 in BQZXKC, 6 each in BQZXFJKC and LJZXFJKC, and 5 in
// BQQTKC. The reset and copy tests walk this list, so an amount missing from it is not covered by
// them.
const char* const PartPaths[] = {
    "BQZXKC.JBYLAOBXF",  "BQZXKC.JBYLBXF",  "BQZXKC.SYBXF",      "BQZXKC.ZFGJJ",
    "BQZXFJKC.ZNJYZC",   "BQZXFJKC.DBYLZC", "BQZXFJKC.JXJYZC",   "BQZXFJKC.SYLRZC",
    "BQZXFJKC.ZFDKLXZC", "BQZXFJKC.ZFZJZC", "LJZXFJKC.ZNJYZC",   "LJZXFJKC.DBYLZC",
    "LJZXFJKC.JXJYZC",   "LJZXFJKC.SYLRZC", "LJZXFJKC.ZFDKLXZC", "LJZXFJKC.ZFZJZC",
    "BQQTKC.NJ",         "BQQTKC.SYJKBX",   "BQQTKC.SYYLBX",     "BQQTKC.QT",
    "BQQTKC.JCFY",
};

// --- the row and its parts

TEST_F(TaxItemGZXJTest, NewRowDeductsTheMonthlyExpensesOnceAndPublishesItsPartsAfterTheRow) {
    // Set before the row is made, because a new row already carries this amount as its JCFY.
    Env.Parameters().YZSFYKCS = Money("5000");
    auto row = rtl::MakeRef<TUlv_YKYJ_TaxItemGZXJ>();
    EXPECT_EQ(row->GetBQQTKC()->GetJCFY(), Money("5000"));
    EXPECT_FALSE(row->GetBQQTKC()->GetTJJCFY());
    EXPECT_EQ(row->GetKCJJCHJ(), Money("5000"));
    EXPECT_EQ(row->GetQTJE(), Money("0"));
    EXPECT_EQ(row->ClassName(), "TUlv_YKYJ_TaxItemGZXJ");

    // Positions 0 to 25 are the row's own properties and 26 to 29 the parts. Code that goes
    // through properties by position depends on the parts coming last.
    ASSERT_EQ(row->PropCount(), 30);
    EXPECT_EQ(row->PropName(25), "WYID");
    const std::vector<std::string> parts = {row->PropName(26), row->PropName(27), row->PropName(28),
                                            row->PropName(29)};
    EXPECT_EQ(parts, (std::vector<std::string>{"BQZXKC", "BQZXFJKC", "LJZXFJKC", "BQQTKC"}));
    EXPECT_EQ(row->PropKindByName("LJZXFJKC"), framework::pkInterface);
    EXPECT_EQ(row->GetPropTextByName("BQQTKC.JCFY"), "5000.00");
    // The parts are read only: the row keeps its own objects.
    auto part = row->GetBQZXKC();
    row->SetPropTextByName("BQZXKC", "");
    EXPECT_EQ(row->GetBQZXKC().Get(), part.Get());
    // The period's part and the cumulative part have the same amounts, so they must be two
    // objects; a shared one would let a cumulative amount change the period's.
    EXPECT_NE(row->GetBQZXFJKC().Get(), row->GetLJZXFJKC().Get());
}

TEST_F(TaxItemGZXJTest, SumsCountThePeriodsDeductionsAndLeaveTheCumulativePartOut) {
    auto row = ValidRow();
    // Each amount is a different power of two, so a wrong sum shows which amount was missed or
    // counted twice. Including the cumulative 16 would give 255, and counting JCFY twice would
    // give 367.
    const char* const amounts[][2] = {
        {"BQZXKC.JBYLAOBXF", "1"}, {"BQZXKC.ZFGJJ", "2"},     {"BQZXFJKC.ZNJYZC", "4"},
        {"BQZXFJKC.ZFZJZC", "8"},  {"LJZXFJKC.SYLRZC", "16"}, {"BQQTKC.NJ", "32"},
        {"BQQTKC.QT", "64"},       {"BQQTKC.JCFY", "128"},
    };
    for (const auto& [path, text] : amounts) row->SetPropTextByName(path, text);
    // 1 + 2 + 4 + 8 + 32 + 64 + 128; JCFY once, the cumulative 16 not at all.
    EXPECT_EQ(row->GetKCJJCHJ(), Money("239"));
    EXPECT_EQ(row->GetPropTextByName("KCJJCHJ"), "239.00");
    EXPECT_EQ(row->GetQTJE(), Money("64"));
}

// The path list is filled with 3 throughout, so an amount that Reset forgets still reads 3.00.
// JCFY is expected to do just that, while the income, the item code and the error text are
// emptied.
TEST_F(TaxItemGZXJTest, ResetClearsEveryPartButKeepsTheDeductionOfExpenses) {
    auto row = ValidRow();
    for (const char* path : PartPaths) row->SetPropTextByName(path, "3");
    row->SetErrorMsg("[]");
    row->Reset();
    for (const char* path : PartPaths) {
        const std::string expected = std::string(path) == "BQQTKC.JCFY" ? "3.00" : "0.00";
        EXPECT_EQ(row->GetPropTextByName(path), expected) << path;
    }
    EXPECT_FALSE(row->GetBQQTKC()->GetTJJCFY());
    EXPECT_EQ(row->GetSRE(), Money("0"));
    EXPECT_EQ(row->GetSDXM(), "");
    EXPECT_EQ(row->GetErrorMsg(), "");
}

TEST_F(TaxItemGZXJTest, CopyTakesTheTwentyOnePartAmountsAtTwoDecimals) {
    auto source = ValidRow();
    // Four decimals go in so that the rounding of the copy can be seen: 1234.5678 becomes 1234.57.
    for (const char* path : PartPaths) source->SetPropTextByName(path, "1234.5678");
    source->SetBZ("备注");
    auto copy = rtl::MakeRef<TUlv_YKYJ_TaxItemGZXJ>();
    // The source has TJJCFY false, so a true value after the copy can only be the target's own.
    copy->GetBQQTKC()->SetTJJCFY(true);
    // Through the business-object interface, as generic code copies.
    rtl::Ref<framework::IBusinessObject> target = rtl::Query<framework::IBusinessObject>(copy);
    target->CopyFrom(rtl::Query<framework::IBusinessObject>(source).Get());

    for (const char* path : PartPaths) {
        EXPECT_EQ(copy->GetPropTextByName(path), "1234.57") << path;
        EXPECT_EQ(rtl::Currency::Parse(copy->GetPropTextByName(path)), Money("1234.57"));
    }
    // Reads the amount itself rather than its text, which shows that the stored value was rounded
    // and not just its display.
    EXPECT_EQ(copy->GetBQZXKC()->GetZFGJJ(), Money("1234.57"));
    EXPECT_TRUE(copy->GetBQQTKC()->GetTJJCFY());  // not copied
    EXPECT_EQ(copy->GetSRE(), Money("10000"));
    EXPECT_EQ(copy->GetBZ(), "备注");
    // The linked person is shared between the two rows, whereas the parts are not: changing a part
    // of the copy must leave the source as it was.
    EXPECT_EQ(copy->GetNsrItem().Get(), source->GetNsrItem().Get());
    // The parts stay the copy's own.
    EXPECT_NE(copy->GetBQZXKC().Get(), source->GetBQZXKC().Get());
}

TEST_F(TaxItemGZXJTest, CopyFromARowOfAnotherItemIsRefusedBeforeAnythingChanges) {
    auto labour = rtl::MakeRef<TUlv_YKYJ_TaxItemLWBC>();
    // The labour row gets amounts that differ from the target's, in the row itself and in a part.
    // Finding 10000 and 0 afterwards shows that the type is checked before the first value is
    // taken.
    labour->SetSRE(Money("7"));
    labour->GetBQQTKC()->SetNJ(Money("3"));
    auto row = ValidRow();
    auto source = rtl::Query<framework::IBusinessObject>(labour);
    EXPECT_THROW(row->CopyFrom(source.Get()), rtl::EConvertError);
    EXPECT_EQ(row->GetSRE(), Money("10000"));
    EXPECT_EQ(row->GetBQQTKC()->GetNJ(), Money("0"));
}

// --- verification

TEST_F(TaxItemGZXJTest, ValidRowPassesAndVerifyTracesItsName) {
    auto row = ValidRow();
    // An error text left from earlier must not survive, since each Verify starts with an empty
    // list of entries.
    row->SetErrorMsg("old");
    EXPECT_EQ(row->Verify(""), 0);
    EXPECT_EQ(row->GetErrorMsg(), "");
    EXPECT_TRUE(Env.Logged(testsupport::TDebugLine::Enter, "TUlv_YKYJ_TaxItemGZXJ.Verify"));
    EXPECT_TRUE(Env.Logged(testsupport::TDebugLine::Leave, "TUlv_YKYJ_TaxItemGZXJ.Verify"));
}

TEST_F(TaxItemGZXJTest, PeriodsDeductionsMayNotExceedTheIncome) {
    struct TCase {
        const char* SRE;
        int32_t Result;
    };
    // Housing fund 1000 and annuity 500; JCFY does not count (TJJCFY false).
    for (const TCase& c : {TCase{"10000", 0}, TCase{"1500", 0}, TCase{"1400", -1}}) {
        auto row = ValidRow();
        row->SetSRE(Money(c.SRE));
        row->SetPropTextByName("BQZXKC.ZFGJJ", "1000");
        row->SetPropTextByName("BQQTKC.NJ", "500");
        EXPECT_EQ(row->Verify(""), c.Result) << c.SRE;
        if (c.Result == 0) continue;
        EXPECT_EQ(Entries(*row),
                  (std::vector<TEntry>{{"SRE", "本期专项扣除+本期其他扣除不能大于收入额，请检查。",
                                        "Error", "-1"}}));
    }
}

// Each amount beyond the limit or below 0 gives its entry with the amount's label. The income is
// at the limit itself, so only the amount under test (and the deduction total) can fail.
TEST_F(TaxItemGZXJTest, AmountsOutsideTheirRangeNameTheirLabel) {
    struct TCase {
        const char* Path;
        const char* Label;
    };
    const TCase cases[] = {
        {"BQZXKC.JBYLAOBXF", "基本养老保险费"},
        {"BQZXKC.JBYLBXF", "基本医疗保险费"},
        {"BQZXKC.SYBXF", "失业保险费"},
        {"BQZXKC.ZFGJJ", "住房公积金"},
        {"BQQTKC.NJ", "年金"},
        {"BQQTKC.SYJKBX", "商业健康保险费"},
        {"BQQTKC.SYYLBX", "税延养老保险费"},
    };
    for (const TCase& c : cases) {
        auto row = ValidRow();
        row->SetSRE(MaxTaxAmount);
        row->SetPropTextByName(c.Path, "10000000000000");
        EXPECT_EQ(row->Verify(""), -1) << c.Path;
        const TEntry above{c.Path, std::string("项目[") + c.Label + "]数据超过了最大范围，请检查！",
                           "Error", "-1"};
        // Only the last entry is compared, because the excessive amount can also produce an entry
        // for the deduction total ahead of it. The negative amount below leaves exactly one entry,
        // so there the whole list is compared.
        EXPECT_EQ(Entries(*row).back(), above) << c.Path;

        row = ValidRow();
        row->SetPropTextByName(c.Path, "-0.01");
        EXPECT_EQ(row->Verify(""), -1) << c.Path;
        const TEntry below{c.Path, std::string("项目[") + c.Label + "]不能小于零！", "Error", "-1"};
        EXPECT_EQ(Entries(*row), std::vector<TEntry>{below}) << c.Path;
    }
    auto row = ValidRow();
    row->SetPropTextByName("BQQTKC.JCFY", "-1");
    // The text passed to Verify becomes the row id of its entries; an empty one is recorded as
    // "-1", as in the cases above.
    EXPECT_EQ(row->Verify("3"), -1);
    EXPECT_EQ(Entries(*row),
              (std::vector<TEntry>{{"BQQTKC.JCFY", "项目[减除费用]不能小于零！", "Error", "3"}}));
}

TEST_F(TaxItemGZXJTest, HousingFundAboveTheLocalCapFailsOrWarnsAsTheSettingsSay) {
    const std::string hint = "您填写的公积金已超过本地可扣除上限1234.57元，请注意。";
    const std::string error =
        "您填写的公积金已超过本地可扣除上限1234.57元，按政策规定只能按上限标准扣除，请修改。并请"
        "确认填写的收入额是否已包含单位缴纳公积金超过上限部分。";
    struct TCase {
        bool Check;
        bool Passes;
        const char* ZFGJJ;
        int32_t Result;
        std::vector<TEntry> Expected;
    };
    // The cap of 1234.565 is rounded to 1234.57, so 1234.57 passes and 1234.58 is over.
    // CheckZFGJJSX turns the check on; CXGJJYXKC then decides whether an excess is a hint with
    // result 1 or an error with result -1. With the check off, even 5000 passes.
    const TCase cases[] = {
        {true, true, "1234.58", 1, {{"BQZXKC.ZFGJJ", hint, "Hint", "-1"}}},
        {true, false, "1234.58", -1, {{"BQZXKC.ZFGJJ", error, "Error", "-1"}}},
        {true, false, "1234.57", 0, {}},
        {false, false, "5000", 0, {}},
    };
    // The dictionary's cap is rounded to two decimals by the common functions.
    Env.Parameters().GJJCap = Money("1234.565");
    for (const TCase& c : cases) {
        Env.SetSwitch("CheckZFGJJSX", c.Check);
        Env.SetSwitch("CXGJJYXKC", c.Passes);
        auto row = ValidRow();
        row->SetPropTextByName("BQZXKC.ZFGJJ", c.ZFGJJ);
        EXPECT_EQ(row->Verify(""), c.Result) << c.ZFGJJ;
        EXPECT_EQ(Entries(*row), c.Expected) << c.ZFGJJ;
    }
    // The parameters were asked for the row's own income month.
    EXPECT_EQ(Env.Parameters().Months.back(), "201903");

    // A hint does not hide an error found before it.
    Env.SetSwitch("CheckZFGJJSX", true);
    Env.SetSwitch("CXGJJYXKC", true);
    auto row = ValidRow();
    // Without its person the row gets an error on XM first, and the later hint on the housing fund
    // must not raise the result from -1 to 1. Both entries stay, in the order in which the checks
    // ran.
    row->SetNsrItem(nullptr);
    row->SetPropTextByName("BQZXKC.ZFGJJ", "2000");
    EXPECT_EQ(row->Verify(""), -1);
    EXPECT_EQ(EntryProps(*row), (std::vector<std::string>{"XM", "BQZXKC.ZFGJJ"}));
}

TEST_F(TaxItemGZXJTest, HousingLoanInterestAndRentExcludeEachOther) {
    auto row = ValidRow();
    row->SetPropTextByName("BQZXFJKC.ZFDKLXZC", "1000");
    row->SetPropTextByName("BQZXFJKC.ZFZJZC", "800");
    EXPECT_EQ(row->Verify(""), -1);
    EXPECT_EQ(Entries(*row), (std::vector<TEntry>{{"BQZXFJKC.ZFDKLXZC",
                                                   "住房贷款利息支出和租房租金支出不允许同时填写",
                                                   "Error", "-1"}}));

    // In the cumulative part the message names the deduction the user did not change last.
    struct TCase {
        const char* Changed;
        TEntry Expected;
    };
    // The entry is placed on the amount changed last, and its message says that the other one is
    // already filled in. The lower-case path in the first case shows that the tag is matched
    // without regard to case, while the entry carries the upper-case path.
    const TCase cases[] = {
        {"ljzxfjkc.zfzjzc",
         {"LJZXFJKC.ZFZJZC", "已填写了住房贷款利息支出扣除额，不允许同时享受这两项扣除", "Error",
          "-1"}},
        {"LJZXFJKC.ZFDKLXZC",
         {"LJZXFJKC.ZFDKLXZC", "已填写了住房租金支出扣除额，不允许同时享受这两项扣除", "Error",
          "-1"}},
        {"",
         {"LJZXFJKC.ZFDKLXZC", "纳税人不得同时享受住房贷款利息专项附加扣除和住房租金专项附加扣除",
          "Error", "-1"}},
    };
    for (const TCase& c : cases) {
        row = ValidRow();
        // With 100 each, both amounts lie well below their cumulative caps, so the conflict is the
        // one entry to expect.
        row->SetPropTextByName("LJZXFJKC.ZFDKLXZC", "100");
        row->SetPropTextByName("LJZXFJKC.ZFZJZC", "100");
        // An empty Changed leaves the tag unset, which leads to the general message, placed on the
        // loan interest.
        if (*c.Changed) row->SetTagValue("COL_USERCHANGE", c.Changed);
        EXPECT_EQ(row->Verify(""), -1) << c.Changed;
        EXPECT_EQ(Entries(*row), std::vector<TEntry>{c.Expected}) << c.Changed;
    }
}

TEST_F(TaxItemGZXJTest, CumulativeAmountsStayWithinTheCapsOfTheMonthsSoFar) {
    struct TCase {
        const char* SDYF;
        const char* MaxRent;
        const char* Path;
        const char* Amount;
        const char* Message;  // empty: passes
    };
    // Each cap is a monthly amount times the number of the month in SDYF. For 201903 that is 3 ×
    // 1000 for the loan and 3 × 2000 for elderly support; rent uses MaxDKJE, so 3 × 1500.5 =
    // 4501.5 and 4501.51 fails. An amount equal to the cap passes, and the message shows the cap
    // without trailing zeros. A text without a usable month, such as "2019", gives a cap of 0, so
    // any positive amount fails.
    const TCase cases[] = {
        {"201903", "1500", "LJZXFJKC.ZFDKLXZC", "3000", ""},
        {"201903", "1500", "LJZXFJKC.ZFDKLXZC", "3000.01",
         "当前税款所属期，【住房贷款利息支出】不能超过最大扣除额度【3000】元"},
        {"201903", "1500", "LJZXFJKC.SYLRZC", "6000", ""},
        {"201903", "1500", "LJZXFJKC.SYLRZC", "6000.01",
         "当前税款所属期，【赡养老人支出】不能超过最大扣除额度【6000】元"},
        {"201903", "1500", "LJZXFJKC.ZFZJZC", "4500", ""},
        {"201903", "1500.5", "LJZXFJKC.ZFZJZC", "4501.51",
         "当前税款所属期，【住房租金支出】不能超过最大扣除额度【4501.5】元"},
        {"201912", "1500", "LJZXFJKC.ZFDKLXZC", "12000", ""},
        // A month that is no number allows nothing.
        {"2019XX", "1500", "LJZXFJKC.SYLRZC", "0.01",
         "当前税款所属期，【赡养老人支出】不能超过最大扣除额度【0】元"},
        {"2019", "1500", "LJZXFJKC.ZFDKLXZC", "1",
         "当前税款所属期，【住房贷款利息支出】不能超过最大扣除额度【0】元"},
    };
    for (const TCase& c : cases) {
        Env.Rent().MaxDKJE = Money(c.MaxRent);
        auto row = ValidRow();
        row->SetSDYF(c.SDYF);
        row->SetPropTextByName(c.Path, c.Amount);
        const bool fails = *c.Message != 0;
        EXPECT_EQ(row->Verify(""), fails ? -1 : 0) << c.Path << " " << c.Amount;
        const std::vector<TEntry> expected =
            fails ? std::vector<TEntry>{{c.Path, c.Message, "Error", "-1"}} : std::vector<TEntry>{};
        EXPECT_EQ(Entries(*row), expected) << c.Path << " " << c.Amount;
    }
    // The same caps can be read directly from the row without verifying it, here for month 3.
    auto row = ValidRow();
    auto limits = row->GetLJZXFJKCLimits();
    EXPECT_EQ(limits.ZFDKLXZC, Money("3000"));
    EXPECT_EQ(limits.SYLRZC, Money("6000"));
}

// The caps follow the deductions' standards of the income year: an only child's elderly support
// rose from 2000 to 3000 a month in 2023, the loan stayed at 1000; rent is the dictionary's.
TEST_F(TaxItemGZXJTest, CumulativeCapsFollowTheStandardsOfTheIncomeYear) {
    struct TCase {
        const char* SDYF;
        const char* Loan;
        const char* Elderly;
    };
    // Eleven months give 11 × 2000 = 22000 in 2022 but 11 × 3000 = 33000 in 2023, while the loan
    // stays at 11 × 1000 in both. The rate follows the year and the multiplier follows the month,
    // so both parts of SDYF matter.
    const TCase cases[] = {
        {"201901", "1000", "2000"},  {"202211", "11000", "22000"},
        {"202311", "11000", "33000"}, {"202612", "12000", "36000"},
    };
    Env.Rent().MaxDKJE = Money("1500");
    for (const TCase& c : cases) {
        for (const auto& [path, cap, label] :
             {std::tuple{"LJZXFJKC.ZFDKLXZC", c.Loan, "住房贷款利息支出"},
              std::tuple{"LJZXFJKC.SYLRZC", c.Elderly, "赡养老人支出"}}) {
            auto row = ValidRow();
            row->SetSDYF(c.SDYF);
            row->SetPropTextByName(path, cap);
            EXPECT_EQ(row->Verify(""), 0) << c.SDYF << " " << path << " at the cap";
            EXPECT_TRUE(Entries(*row).empty()) << c.SDYF << " " << path;
            // A new row for each attempt keeps loan interest and elderly support apart and leaves
            // no amount behind from the attempt at the cap.
            row = ValidRow();
            row->SetSDYF(c.SDYF);
            row->SetPropTextByName(path, (Money(cap) + Money("0.01")).ToString());
            EXPECT_EQ(row->Verify(""), -1) << c.SDYF << " " << path << " a cent above";
            const std::string message = std::string("当前税款所属期，【") + label +
                                        "】不能超过最大扣除额度【" + cap + "】元";
            EXPECT_EQ(Entries(*row), (std::vector<TEntry>{{path, message, "Error", "-1"}}))
                << c.SDYF;
        }
    }
}

TEST_F(TaxItemGZXJTest, AnnuityNeedsTheCompanysFilingAndStaysWithinTheLocalCap) {
    const std::string noFiling =
        "系统未获取到本单位的年金申报资格，请到主管税务机关备案后重新获取税务局信息。";
    struct TCase {
        int32_t NJBABZ;
        bool Check;
        bool Passes;
        const char* NJ;
        int32_t Result;
        std::vector<TEntry> Expected;
    };
    // Of the values tried, NJBABZ 1 counts as filed, and 0 and 2 do not. A zero annuity needs no
    // filing. Once filed, 2000 is still allowed and 2000.01 is not; CheckNJSX turns the cap on,
    // and CXNJYXKC makes an excess a hint instead of an error.
    const TCase cases[] = {
        // Without the filing only the filing is named, also above the cap and the limit.
        {0, true, false, "2500", -1, {{"BQQTKC.NJ", noFiling, "Error", "-1"}}},
        {2, true, false, "10000000000000", -1, {{"BQQTKC.NJ", noFiling, "Error", "-1"}}},
        {0, true, false, "0", 0, {}},
        {1, true, false, "2000", 0, {}},
        {1,
         true,
         false,
         "2000.01",
         -1,
         {{"BQQTKC.NJ", "您填写的【年金】已超过本地缴存上限[2000.00]，请修改。", "Error", "-1"}}},
        {1,
         true,
         true,
         "2000.01",
         1,
         {{"BQQTKC.NJ", "您填写的【年金】已超过本地缴存上限[2000.00]，请注意。", "Hint", "-1"}}},
        {1, false, false, "9000", 0, {}},
    };
    for (const TCase& c : cases) {
        Env.SetNJBABZ(c.NJBABZ);
        Env.SetSwitch("CheckNJSX", c.Check);
        Env.SetSwitch("CXNJYXKC", c.Passes);
        auto row = ValidRow();
        // The income is set to the maximum so that an ordinary annuity such as 9000 cannot exceed
        // it and add an entry of its own.
        row->SetSRE(MaxTaxAmount);
        row->SetPropTextByName("BQQTKC.NJ", c.NJ);
        EXPECT_EQ(row->Verify(""), c.Result) << c.NJ;
        std::vector<TEntry> got = Entries(*row);
        // An annuity beyond the limit also exceeds the income; that entry is not the subject.
        std::erase_if(got, [](const TEntry& e) { return e.Prop == "SRE"; });
        EXPECT_EQ(got, c.Expected) << c.NJBABZ << " " << c.NJ;
    }
}

TEST_F(TaxItemGZXJTest, InsurancesAboveTheirMonthlyCapsOnlyWarn) {
    struct TCase {
        const char* Path;
        const char* Amount;
        std::vector<TEntry> Expected;
    };
    const TCase cases[] = {
        {"BQQTKC.SYJKBX", "200", {}},
        {"BQQTKC.SYJKBX",
         "200.01",
         {{"BQQTKC.SYJKBX", "填写的[商业健康保险费]超过上限[200.00]元，请确认是否已正确填写？",
           "Hint", "-1"}}},
        {"BQQTKC.SYYLBX", "1000", {}},
        {"BQQTKC.SYYLBX",
         "1000.01",
         {{"BQQTKC.SYYLBX", "税延养老保险费每月最多允许扣除1000.00元，您填写的值已超上限，请注意。",
           "Hint", "-1"}}},
    };
    for (const TCase& c : cases) {
        auto row = ValidRow();
        row->SetPropTextByName(c.Path, c.Amount);
        // The expected number follows from the list: no entry means 0, and a hint means 1. Neither
        // case may set the row's error state.
        EXPECT_EQ(row->Verify(""), c.Expected.empty() ? 0 : 1) << c.Path << " " << c.Amount;
        EXPECT_EQ(Entries(*row), c.Expected) << c.Path << " " << c.Amount;
        EXPECT_FALSE(row->HasError());
    }
    // The flag was recorded for the last case, whose pension amount made Verify ask the pension
    // manager.
    EXPECT_TRUE(Env.Pension().LastFixed);
}

// An import refuses only rows with errors: a wage row with nothing but hints verifies with 1.
TEST_F(TaxItemGZXJTest, RowWithHintsOnlyVerifiesWithOne) {
    Env.SetSwitch("CheckZFGJJSX", true);
    Env.SetSwitch("CXGJJYXKC", true);
    Env.SetSwitch("CheckNJSX", true);
    Env.SetSwitch("CXNJYXKC", true);
    auto row = ValidRow();
    // The four deductions total 6800.02, far below this income, so the comparison with the income
    // cannot add an error to the hints.
    row->SetSRE(Money("100000"));
    row->SetPropTextByName("BQZXKC.ZFGJJ", "3000.01");
    row->SetPropTextByName("BQQTKC.NJ", "2000.01");
    row->SetPropTextByName("BQQTKC.SYJKBX", "300");
    row->SetPropTextByName("BQQTKC.SYYLBX", "1500");
    EXPECT_EQ(row->Verify("12"), 1);
    const auto entries = Entries(*row);
    ASSERT_EQ(entries.size(), 4u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.Type, "Hint") << e.Prop;
        EXPECT_EQ(e.RowId, "12");
    }
    // The entries follow the order of the checks: housing fund, annuity, health insurance, pension
    // insurance.
    EXPECT_EQ(EntryProps(*row), (std::vector<std::string>{"BQZXKC.ZFGJJ", "BQQTKC.NJ",
                                                          "BQQTKC.SYJKBX", "BQQTKC.SYYLBX"}));
    EXPECT_FALSE(row->HasError());

    // An error among the hints fails the row.
    row->SetPropTextByName("BQQTKC.QT", "1");
    EXPECT_EQ(row->Verify("12"), -1);
    EXPECT_EQ(Entries(*row).back(),
              (TEntry{"BZ", "根据政策要求，填写【其他】项，需在备注中写明具体扣除项目名称。",
                      "Error", "12"}));
    row->SetBZ("工会经费");
    // The error is gone once the remark exists, so the result returns to 1: each call judges the
    // row afresh.
    EXPECT_EQ(row->Verify("12"), 1);
}

TEST_F(TaxItemGZXJTest, FailingNeighbourEndsTheChecksAndKeepsWhatWasFound) {
    // Taking the pension manager away makes the check of SYYLBX fail in the middle of Verify. The
    // failure is logged, the result is -1, and the entry found earlier for SYBXF is kept.
    Env.Category().SYYLBX = nullptr;
    auto row = ValidRow();
    row->SetPropTextByName("BQZXKC.SYBXF", "-1");
    row->SetPropTextByName("BQQTKC.SYYLBX", "10");
    row->SetPropTextByName("BQQTKC.QT", "5");
    EXPECT_EQ(row->Verify(""), -1);
    // The remark check after the pension cap did not run.
    EXPECT_EQ(EntryProps(*row), std::vector<std::string>{"BQZXKC.SYBXF"});
    EXPECT_TRUE(Env.LoggedError("[TUlv_YKYJ_TaxItemGZXJ.Verify]"));

    // Without an amount the pension manager is not asked.
    row->SetPropTextByName("BQQTKC.SYYLBX", "0");
    row->SetBZ("x");
    // The remark now satisfies the check of QT, so the -1 comes from the negative SYBXF alone, not
    // from the absent manager.
    EXPECT_EQ(row->Verify(""), -1);
    EXPECT_EQ(EntryProps(*row), std::vector<std::string>{"BQZXKC.SYBXF"});
}

}  // namespace
}  // namespace withholdcore
