// The platform policy helpers the health and pension managers share: the pension limit and its
// share among a person's policies, the readers of the platform's answers within their bounds,
// the amounts and texts sent and received, the captions, the listing's LIKE filters and the
// month's days; and the category manager handing out the three platform managers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PensionTestEnv.h"
#include "rtl/Exceptions.h"
#include "withholdcore/details/f_YKYJPlatformCredential.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"
#include "withholdcore/shell/f_Ulv_YKYJ_CategoryImpl.h"

namespace withholdcore::details {
namespace {

TEST(PensionMonthLimitTest, SixPercentOfIncomeCappedAtOneThousandAndTheRemainder) {
    struct Row {
        const char* Income;
        const char* Remaining;
        const char* Expected;
    };
    const Row rows[] = {{"10000", "1000", "600"},       {"20000", "800", "800"},
                        {"20000", "5000", "1000"},      {"0", "1000", "0"},
                        {"12345.67", "2000", "740.74"}, {"10000", "-5", "0"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.Income) + " " + r.Remaining);
        EXPECT_EQ(
            PensionMonthLimit(rtl::Currency::Parse(r.Income), rtl::Currency::Parse(r.Remaining)),
            rtl::Currency::Parse(r.Expected));
    }
}

TEST(ShareCappedTest, SharesAddUpToTheCappedSum) {
    struct Row {
        std::vector<const char*> Asked;
        const char* Cap;
        std::vector<const char*> Shares;
    };
    // The cap is handed out in list order, each policy taking what it asks for or what is left.
    // With 800 and 800 under 1000 the first gets 800 and the second 200; under 600 the second gets
    // 0. The result has as many entries as were asked for, zeros included.
    const Row rows[] = {{{"400", "300"}, "1000", {"400", "300"}},
                        {{"800", "800"}, "1000", {"800", "200"}},
                        {{"800", "800"}, "600", {"600", "0"}},
                        {{"500"}, "0", {"0"}},
                        {{}, "1000", {}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Cap);
        std::vector<rtl::Currency> asked, expected;
        for (const char* a : r.Asked) asked.push_back(rtl::Currency::Parse(a));
        for (const char* e : r.Shares) expected.push_back(rtl::Currency::Parse(e));
        EXPECT_EQ(ShareCapped(asked, rtl::Currency::Parse(r.Cap)), expected);
    }
}

// The policies' member texts of an answer: texts and numbers kept, the rest left out; an answer
// that is no JSON object is refused quietly, one without its policies or over the bounds with a
// reason.
TEST(PlatformAnswerTest, PoliciesAreReadWithinTheirBounds) {
    std::vector<TAnswerMembers> policies;
    ASSERT_TRUE(ReadPolicyAnswer(
        R"({"code":"00","data":[{"xm":"甲","ndbf":2400.5,"ydbf":null,"x":{}},{}]})", policies));
    // The empty object still counts as a policy without members. In the first one, the null and
    // the nested object are left out, and the number 2400.5 is kept as text.
    ASSERT_EQ(policies.size(), 2u);
    EXPECT_EQ(policies[0], (TAnswerMembers{{"xm", "甲"}, {"ndbf", "2400.5"}}));
    EXPECT_TRUE(policies[1].empty());
    // The vector still holds the two policies of the previous answer, so this also shows that a
    // new answer replaces them.
    ASSERT_TRUE(ReadPolicyAnswer(R"({"data":[]})", policies));
    EXPECT_TRUE(policies.empty());

    struct Row {
        std::string Answer;
        bool Throws;  // else refused as no JSON object
    };
    std::string many = R"({"data":[)";
    // The loop runs up to and including MaxPolicies, which makes one object more than allowed.
    for (size_t i = 0; i <= MaxPolicies; ++i) many += i ? ",{}" : "{}";
    // The quiet refusals include brackets nested 300 deep and an answer longer than
    // MaxPolicyAnswer as a whole. Once the answer is accepted as an object, a wrong "data", an
    // entry that is no object or a text one character too long throws.
    const Row rows[] = {
        {"<html>", false},
        {"[1]", false},
        {"", false},
        {std::string(300, '[') + std::string(300, ']'), false},
        {R"({"data":")" + std::string(MaxPolicyAnswer, 'x') + "\"}", false},
        {R"({"code":"00"})", true},
        {R"({"data":{}})", true},
        {R"({"data":[1]})", true},
        {R"({"data":[{"xm":")" + std::string(MaxPolicyText + 1, 'x') + "\"}]}", true},
        {many + "]}", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Answer.substr(0, 30));
        // Starts with a leftover policy, so the last check proves that a refused answer empties
        // the vector whether the reader returns false or throws.
        policies.assign(1, TAnswerMembers{{"a", "b"}});
        if (r.Throws)
            EXPECT_THROW(ReadPolicyAnswer(r.Answer, policies), rtl::Exception);
        else
            EXPECT_FALSE(ReadPolicyAnswer(r.Answer, policies));
        EXPECT_TRUE(policies.empty());
    }

    // The credential's answer, likewise bounded.
    std::string text, error;
    EXPECT_TRUE(ParseCredentialAnswer(R"({"data":"PZ1"})", text, error));
    EXPECT_EQ(text, "PZ1");
    // An answer without the credential is still a valid one: the call succeeds, and the text "PZ1"
    // left from the call before is reset to empty.
    EXPECT_TRUE(ParseCredentialAnswer(R"({"code":"00"})", text, error));
    EXPECT_EQ(text, "");
    // Unlike the policy reader, this one returns false for a malformed or overlong answer and does
    // not throw.
    for (const std::string& bad : {std::string("[1]"), std::string("not json"),
                                   std::string(200, '[') + std::string(200, ']'),
                                   "{\"data\":\"" + std::string(MaxCredentialAnswer, 'x') + "\"}"})
        EXPECT_FALSE(ParseCredentialAnswer(bad, text, error)) << bad.substr(0, 20);
}

TEST(PlatformTextsTest, AmountsCaptionsFiltersAndDays) {
    struct Amount {
        const char* Text;
        const char* Read;  // as received
        const char* Sent;  // sent back
    };
    // A currency keeps four decimals while its ToString shows two, so 0.1234 reads as 0.12 and is
    // still sent back whole. Blanks around a number are accepted. A text that is not a number from
    // end to end, or is out of range like 1e300, becomes zero instead of an error.
    const Amount amounts[] = {{"200.5", "200.50", "200.5"},
                              {"2400", "2400.00", "2400"},
                              {"0.1234", "0.12", "0.1234"},
                              {" 12 ", "12.00", "12"},
                              {"-1", "-1.00", "-1"},
                              {"abc", "0.00", "0"},
                              {"", "0.00", "0"},
                              {"12abc", "0.00", "0"},
                              {"nan", "0.00", "0"},
                              {"1e300", "0.00", "0"}};
    for (const Amount& a : amounts) {
        SCOPED_TRACE(a.Text);
        const rtl::Currency read = PlatformAmount(a.Text);
        EXPECT_EQ(read.ToString(), a.Read);
        EXPECT_EQ(ShortestAmountText(read), a.Sent);
    }

    struct Caption {
        const char* Code;
        std::string (*ToCaption)(std::string_view);
        std::string (*ToCode)(std::string_view);
        const char* Caption;
    };
    // Rows with an empty caption stand for unknown codes, which have to give an empty text and not
    // an error. Going back, an empty caption gives an empty code, hence the condition in the loop.
    const Caption captions[] = {
        {"00", BDZTCaption, BDZTCode, "全部"},  {"03", BDZTCaption, BDZTCode, "终止"},
        {"04", BDZTCaption, BDZTCode, ""},      {"0", DKZTCaption, DKZTCode, "未抵扣"},
        {"1", DKZTCaption, DKZTCode, "已抵扣"}, {"2", DKZTCaption, DKZTCode, ""}};
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(c.ToCaption(c.Code), c.Caption);
        EXPECT_EQ(c.ToCode(c.Caption), *c.Caption ? c.Code : "");
    }
    // A caption must match in full; a part of one gives no code.
    EXPECT_EQ(DKZTCode("已扣"), "");

    // Wildcards and the escape character are looked for as typed; nothing for an empty part.
    TYKYJSQL sql("SELECT 1 WHERE 1 = 1");
    // An empty filter adds neither a condition nor a parameter, so the single parameter counted
    // below comes from the second call.
    AddLikeFilter(sql, "A.XM", "");
    AddLikeFilter(sql, "A.XM", "a%b_c\\");
    EXPECT_EQ(sql.SQL, "SELECT 1 WHERE 1 = 1 AND A.XM LIKE ? ESCAPE '\\'");
    ASSERT_EQ(sql.Params.size(), 1u);
    EXPECT_EQ(sql.Params[0].Text(), "%a\\%b\\_c\\\\%");

    // February 2020 has 29 days, so the last day has to follow the leap year and not a fixed
    // table.
    EXPECT_EQ(MonthDays("202002"),
              std::make_pair(std::string("2020-02-01"), std::string("2020-02-29")));
    EXPECT_EQ(MonthDays("201912").second, "2019-12-31");
    // A month that is too short, out of range, not numeric or empty throws, so no wrong date range
    // can get into a request.
    for (const char* bad : {"2019", "201913", "2019ab", ""})
        EXPECT_THROW(MonthDays(bad), rtl::Exception) << bad;
}

class PlatformTest : public ::testing::Test {
protected:
    // Provides the database, factory and global variables for the time the managers are in use.
    testenv::TPensionEnv Env;
};

// Each getter of the real category manager hands one registered manager, the same for every
// request and every category manager, until the library's managers are dropped.
TEST_F(PlatformTest, CategoryManagerHandsOutTheRegisteredPlatformManagers) {
    struct Row {
        const char* Class;
        rtl::Ref<framework::IBusinessObject> (*Get)(IUlv_YKYJ_CategoryManager&);
    };
    // Lambdas without captures convert to the plain function pointer in Row. Each one queries its
    // own manager interface for IBusinessObject, so that one loop can compare managers of three
    // different types.
    const Row rows[] = {
        {"TUlv_YKYJ_ZBXZDDKManager",
         [](IUlv_YKYJ_CategoryManager& c) -> rtl::Ref<framework::IBusinessObject> {
             rtl::Ref<IUlv_YKYJ_ZBXZDDKManager> m;
             c.GetZBXZDDKManager(m);
             return rtl::Query<framework::IBusinessObject>(m);
         }},
        {"TUlv_YKYJ_ZBXSYJKBXManager",
         [](IUlv_YKYJ_CategoryManager& c) -> rtl::Ref<framework::IBusinessObject> {
             rtl::Ref<IUlv_YKYJ_ZBXSYJKBXManager> m;
             c.GetZBXSYJKBXManager(m);
             return rtl::Query<framework::IBusinessObject>(m);
         }},
        {"TUlv_YKYJ_ZBXSYYLBXManager",
         [](IUlv_YKYJ_CategoryManager& c) -> rtl::Ref<framework::IBusinessObject> {
             rtl::Ref<IUlv_YKYJ_ZBXSYYLBXManager> m;
             c.GetZBXSYYLBXManager(m);
             return rtl::Query<framework::IBusinessObject>(m);
         }},
    };
    TUlv_YKYJ_CategoryManager first, second;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Class);
        // The reference is held through the comparisons below. Without it a released manager's
        // address could be used again, and equal pointers would prove nothing.
        const rtl::Ref<framework::IBusinessObject> manager = r.Get(first);
        ASSERT_TRUE(manager);
        EXPECT_EQ(manager->GetObject()->ClassName(), r.Class);
        EXPECT_EQ(r.Get(first).Get(), manager.Get());
        // A second category manager hands out the same object, so the instance belongs to the
        // library's registry and not to the category manager that was asked first.
        EXPECT_EQ(r.Get(second).Get(), manager.Get());
    }
    // Drops the registered managers while the environment still exists, so they do not carry over
    // into a later test with another environment.
    YKYJManagers().Release();
}

}  // namespace
}  // namespace withholdcore::details
