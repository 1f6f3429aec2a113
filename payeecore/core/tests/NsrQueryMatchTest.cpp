#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NsrTestEnv.h"
#include "payeecore/core/f_NsrQueryConditionImpl.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/DateTime.h"

namespace payeecore {
namespace {

using testenv::NewPerson;

TEST(NsrFlagMatchesTest, OneWantsTheFlagZeroWantsItOffAnythingElseNothing) {
    struct TCase {
        uint8_t Option;
        bool Flag;
        bool Matches;
    };
    const std::vector<TCase> cases = {{1, true, true},  {1, false, false}, {0, false, true},
                                      {0, true, false}, {2, true, false},  {2, false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(FlagMatches(c.Option, c.Flag), c.Matches) << int(c.Option) << c.Flag;
}

class NsrQueryMatchTest : public ::testing::Test {
protected:
    // Whether the person matches a default condition changed by `set`.
    bool Matches(INsrItem& person, const std::function<void(INsrQueryCondition&)>& set) {
        rtl::Ref<INsrQueryCondition> condition = rtl::MakeRef<TNsrQueryCondition>();
        set(*condition);
        return MatchQueryCondition(person, *condition, FNow);
    }

    testenv::TNsrTestEnv FEnv;
    const rtl::TDateTime FNow = rtl::EncodeDateTime(2019, 3, 15, 10, 0, 0);
};

TEST_F(NsrQueryMatchTest, TheDefaultConditionMatchesEveryPerson) {
    auto home = NewPerson("201", "110105198501050011", "张三", "A001");
    auto abroad = NewPerson("208", "P1", "John");
    abroad->SetNSRZT(1);
    abroad->SetSBZT(3);
    abroad->SetGXSJ("not a time");
    for (auto* person : {home.Get(), abroad.Get()})
        EXPECT_TRUE(Matches(*person, [](INsrQueryCondition&) {}));
}

TEST_F(NsrQueryMatchTest, EachConditionSelectsItsPersons) {
    struct TCase {
        const char* What;
        std::function<void(INsrItem&)> Person;
        std::function<void(INsrQueryCondition&)> Condition;
        bool Matches;
    };
    auto none = [](INsrItem&) {};
    const std::vector<TCase> cases = {
        {"GH NULL, no number", [](INsrItem& p) { p.SetGH(""); },
         [](INsrQueryCondition& c) { c.SetGH("NULL"); }, true},
        {"GH NULL, a number", none, [](INsrQueryCondition& c) { c.SetGH("NULL"); }, false},
        {"GH part", none, [](INsrQueryCondition& c) { c.SetGH("a1"); }, true},
        {"GH other part", none, [](INsrQueryCondition& c) { c.SetGH("B"); }, false},
        {"GH inside range", none,
         [](INsrQueryCondition& c) {
             c.SetGH_Q("A9");
             c.SetGH_Z("A12");
         },
         true},
        {"GH before range", none, [](INsrQueryCondition& c) { c.SetGH_Q("A11"); }, false},
        {"GH after range", none, [](INsrQueryCondition& c) { c.SetGH_Z("A9"); }, false},
        {"GH range ignored with GH", none,
         [](INsrQueryCondition& c) {
             c.SetGH("A10");
             c.SetGH_Q("A11");
         },
         true},
        {"XM part", none, [](INsrQueryCondition& c) { c.SetXM("三"); }, true},
        {"ZZHM part", none, [](INsrQueryCondition& c) { c.SetZZHM("1985"); }, true},
        {"precise GH letter case", none,
         [](INsrQueryCondition& c) {
             c.SetPreciseQuery(true);
             c.SetGH("a10");
         },
         true},
        {"precise XM part", none,
         [](INsrQueryCondition& c) {
             c.SetPreciseQuery(true);
             c.SetXM("三");
         },
         false},
        {"GJ part", [](INsrItem& p) { p.SetGJ("156"); },
         [](INsrQueryCondition& c) { c.SetGJ("5"); }, true},
        {"ZZLX other", none, [](INsrQueryCondition& c) { c.SetZZLX("208"); }, false},
        {"from abroad wanted", none, [](INsrQueryCondition& c) { c.SetOption5(1); }, false},
        {"at home wanted", none, [](INsrQueryCondition& c) { c.SetOption5(0); }, true},
        {"XB", [](INsrItem& p) { p.SetXB(1); }, [](INsrQueryCondition& c) { c.SetXB(2); }, false},
        {"no birth date, any age", [](INsrItem& p) { p.SetCSNY(rtl::MinDateTime); },
         [](INsrQueryCondition& c) { c.SetAGE_Q(99); }, true},
        {"aged 40 in 30 to 50", [](INsrItem& p) { p.SetCSNY(rtl::EncodeDate(1979, 3, 15)); },
         [](INsrQueryCondition& c) {
             c.SetAGE_Q(30);
             c.SetAGE_Z(50);
         },
         true},
        {"aged 40 from 41", [](INsrItem& p) { p.SetCSNY(rtl::EncodeDate(1979, 3, 15)); },
         [](INsrQueryCondition& c) { c.SetAGE_Q(41); }, false},
        {"aged 39 the day before", [](INsrItem& p) { p.SetCSNY(rtl::EncodeDate(1979, 3, 16)); },
         [](INsrQueryCondition& c) { c.SetAGE_Q(40); }, false},
        {"NSRZT", [](INsrItem& p) { p.SetNSRZT(1); }, [](INsrQueryCondition& c) { c.SetNSRZT(0); },
         false},
        {"none of the three flags, one set", [](INsrItem& p) { p.SetSFLS(true); },
         [](INsrQueryCondition& c) { c.SetOption1(0); }, false},
        {"one of the three flags", [](INsrItem& p) { p.SetSFGL(true); },
         [](INsrQueryCondition& c) { c.SetOption1(1); }, true},
        {"one of the three flags, none set", none, [](INsrQueryCondition& c) { c.SetOption1(1); },
         false},
        {"shareholder", none, [](INsrQueryCondition& c) { c.SetOption2(1); }, false},
        {"employee", none, [](INsrQueryCondition& c) { c.SetOption3(1); }, true},
        {"NSRSBH part", [](INsrItem& p) { p.SetNSRSBH("91110000X"); },
         [](INsrQueryCondition& c) { c.SetNSRSBH("0000x"); }, true},
        {"SBZT", [](INsrItem& p) { p.SetSBZT(2); }, [](INsrQueryCondition& c) { c.SetSBZT("2"); },
         true},
        {"RZZT", [](INsrItem& p) { p.SetRZZT(3); }, [](INsrQueryCondition& c) { c.SetRZZT("1"); },
         false},
        {"updated the evening of the upper bound",
         [](INsrItem& p) { p.SetGXSJ("2019-03-10 21:30:00"); },
         [](INsrQueryCondition& c) { c.SetGXSJ_Z("2019-03-10"); }, true},
        {"updated after the upper bound", [](INsrItem& p) { p.SetGXSJ("2019-03-11 00:00:01"); },
         [](INsrQueryCondition& c) { c.SetGXSJ_Z("2019-03-10"); }, false},
        {"updated before the lower bound", [](INsrItem& p) { p.SetGXSJ("2019-03-09 23:00:00"); },
         [](INsrQueryCondition& c) { c.SetGXSJ_Q("2019.3.10"); }, false},
        {"a lower bound that is no date", [](INsrItem& p) { p.SetGXSJ("2019-03-09 23:00:00"); },
         [](INsrQueryCondition& c) { c.SetGXSJ_Q("soon"); }, true},
    };
    for (const auto& c : cases) {
        auto person = NewPerson("201", "110105198501050011", "张三", "A10");
        c.Person(*person);
        EXPECT_EQ(Matches(*person, c.Condition), c.Matches) << c.What;
    }
}

}  // namespace
}  // namespace payeecore
