/*
 * Tests the three deduction parts of an item row as plain objects, with no database or services.
 * Amounts go in through typed setters or as text by property name, and the checks read them back
 * directly or through the sums, which shows that both ways reach the same fields.
 */
#include "withholdcore/core/f_Ulv_YKYJ_KCParts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace withholdcore {
namespace {

using rtl::Currency;

Currency Yuan(int64_t units) { return Currency::FromInt(units); }

std::vector<std::string> Names(framework::TBusinessObject& part) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < part.PropCount(); ++i) names.push_back(part.PropName(i));
    return names;
}

TEST(KCPartsTest, PublishTheirFieldsInOrder) {
    TUlv_YKYJ_BQZXKC zxkc;
    TUlv_YKYJ_BQZXFJKC zxfjkc;
    TUlv_YKYJ_BQQTKC qtkc;
    EXPECT_EQ(Names(zxkc),
              (std::vector<std::string>{"JBYLAOBXF", "JBYLBXF", "SYBXF", "ZFGJJ", "BQZXKCHJ"}));
    EXPECT_EQ(Names(zxfjkc), (std::vector<std::string>{"ZNJYZC", "DBYLZC", "JXJYZC", "SYLRZC",
                                                       "ZFDKLXZC", "ZFZJZC", "BQZXFJKCHJ"}));
    EXPECT_EQ(Names(qtkc), (std::vector<std::string>{"NJ", "SYJKBX", "SYYLBX", "QT", "JCFY",
                                                     "BQQTKCHJ", "TJJCFY"}));
    EXPECT_EQ(qtkc.PropKindByName("TJJCFY"), framework::pkEnumeration);
    EXPECT_EQ(qtkc.PropKindByName("BQQTKCHJ"), framework::pkCurrency);
    EXPECT_FALSE(qtkc.GetTJJCFY());
}

// The sums are read-only and follow the stored amounts on every read.
TEST(KCPartsTest, SumsFollowTheAmounts) {
    TUlv_YKYJ_BQZXKC zxkc;
    zxkc.SetPropTextByName("JBYLAOBXF", "1.0001");
    zxkc.SetJBYLBXF(Yuan(20));
    zxkc.SetSYBXF(Yuan(300));
    zxkc.SetZFGJJ(Yuan(4000));
    // 1.0001 + 20 + 300 + 4000 = 4321.0001, held as a whole number of ten-thousandths. The sum
    // keeps all four decimals; its text below shows two.
    EXPECT_EQ(zxkc.GetBQZXKCHJ(), Currency::FromRaw(43210001));
    // Writing to a sum is ignored without an error: the 7 leaves no trace.
    zxkc.SetPropTextByName("BQZXKCHJ", "7");
    EXPECT_EQ(zxkc.GetPropTextByName("BQZXKCHJ"), "4321.00");
    zxkc.SetZFGJJ({});
    EXPECT_EQ(zxkc.GetBQZXKCHJ(), Currency::FromRaw(3210001));

    TUlv_YKYJ_BQZXFJKC zxfjkc;
    const char* amounts[] = {"ZNJYZC", "DBYLZC", "JXJYZC", "SYLRZC", "ZFDKLXZC", "ZFZJZC"};
    int64_t expected = 0;
    for (int i = 0; i < 6; ++i) {
        // The amounts are powers of two, so one left out or counted twice changes the sum: after
        // three of them it has to be 1 + 2 + 4 = 7.
        zxfjkc.SetPropTextByName(amounts[i], std::to_string(int64_t(1) << i));
        expected += int64_t(1) << i;
        EXPECT_EQ(zxfjkc.GetBQZXFJKCHJ(), Yuan(expected)) << amounts[i];
    }
}

TEST(KCPartsTest, ExpenseDeductionCountsOnlyWhenMarked) {
    struct Case {
        bool Counted;
        Currency Expected;
    };
    // Each of the four plain amounts fills its own decimal place, so 1111 shows that each counted
    // once; the mark adds the 5000 of JCFY.
    for (const Case& c : {Case{false, Yuan(1111)}, Case{true, Yuan(6111)}}) {
        TUlv_YKYJ_BQQTKC part;
        part.SetNJ(Yuan(1000));
        part.SetSYJKBX(Yuan(100));
        part.SetSYYLBX(Yuan(10));
        part.SetQT(Yuan(1));
        part.SetJCFY(Yuan(5000));
        part.SetTJJCFY(c.Counted);
        EXPECT_EQ(part.GetBQQTKCHJ(), c.Expected) << c.Counted;
    }
}

TEST(KCPartsTest, ClearAmountsKeepsTheExpenseDeduction) {
    TUlv_YKYJ_BQZXKC zxkc;
    zxkc.SetJBYLAOBXF(Yuan(1));
    zxkc.SetJBYLBXF(Yuan(1));
    zxkc.SetSYBXF(Yuan(1));
    zxkc.SetZFGJJ(Yuan(1));
    zxkc.ClearAmounts();
    // No amount is negative, so a zero sum proves that each one was cleared.
    EXPECT_EQ(zxkc.GetBQZXKCHJ(), Currency());

    TUlv_YKYJ_BQZXFJKC zxfjkc;
    for (const char* name : {"ZNJYZC", "DBYLZC", "JXJYZC", "SYLRZC", "ZFDKLXZC", "ZFZJZC"})
        zxfjkc.SetPropTextByName(name, "2");
    zxfjkc.ClearAmounts();
    EXPECT_EQ(zxfjkc.GetBQZXFJKCHJ(), Currency());

    TUlv_YKYJ_BQQTKC qtkc;
    qtkc.SetNJ(Yuan(1));
    qtkc.SetSYJKBX(Yuan(1));
    qtkc.SetSYYLBX(Yuan(1));
    qtkc.SetQT(Yuan(1));
    qtkc.SetJCFY(Yuan(5000));
    qtkc.SetTJJCFY(true);
    qtkc.ClearAmounts();
    EXPECT_EQ(qtkc.GetNJ(), Currency());
    EXPECT_EQ(qtkc.GetQT(), Currency());
    EXPECT_EQ(qtkc.GetJCFY(), Yuan(5000));
    EXPECT_TRUE(qtkc.GetTJJCFY());
    // The sum was 5004 before clearing. Exactly 5000 also proves that SYJKBX and SYYLBX, not read
    // one by one above, are zero, and that JCFY still counts.
    EXPECT_EQ(qtkc.GetBQQTKCHJ(), Yuan(5000));
}

}  // namespace
}  // namespace withholdcore
