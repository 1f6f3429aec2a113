#include "framework/f_QueryCondition.h"

#include <gtest/gtest.h>

namespace framework {
namespace {

void ExpectDefaults(IQueryCondition& q) {
    EXPECT_EQ(q.GetRZZT(), "-1");
    EXPECT_EQ(q.GetSBZT(), "-1");
    EXPECT_EQ(q.GetNSRZT(), -1);
    EXPECT_EQ(q.GetXB(), -1);
    EXPECT_EQ(q.GetAGE_Q(), 0);
    EXPECT_EQ(q.GetAGE_Z(), 300);
    for (uint8_t option :
         {q.GetOption1(), q.GetOption2(), q.GetOption3(), q.GetOption4(), q.GetOption5()})
        EXPECT_EQ(option, 255);
    EXPECT_FALSE(q.GetPreciseQuery());
    for (const std::string& text :
         {q.GetGH(), q.GetGH_Q(), q.GetGH_Z(), q.GetXM(), q.GetZZLX(), q.GetZZHM(), q.GetGJ(),
          q.GetTag(), q.GetGXSJ_Q(), q.GetGXSJ_Z(), q.GetNSRSBH()})
        EXPECT_EQ(text, "");
}

TEST(QueryCondition, StartsWithTheUnrestrictedDefaults) {
    auto q = NewQueryConditionObject();
    ExpectDefaults(*q);
    EXPECT_EQ(q->GetLBBH(), "");
    EXPECT_EQ(q->GetRefCount(), 1);
}

TEST(QueryCondition, InitDefaultsResetsAllButLBBH) {
    auto q = NewQueryConditionObject();
    q->SetLBBH("0101");
    q->SetXM("张三");
    q->SetGH("007");
    q->SetPreciseQuery(true);
    q->SetNSRZT(0);
    q->SetOption3(1);
    q->SetAGE_Z(60);
    q->SetRZZT("1");
    q->SetGXSJ_Q("2019-01-01");
    q->SetNSRSBH("91110000");
    q->InitDefaults();
    ExpectDefaults(*q);
    EXPECT_EQ(q->GetLBBH(), "0101");
}

TEST(QueryCondition, PublishesItsFieldsByName) {
    auto q = NewQueryConditionObject();
    q->SetPropTextByName("GH_Q", "100");
    EXPECT_EQ(q->GetGH_Q(), "100");
    EXPECT_EQ(q->GetGH(), "");
    q->SetPropTextByName("PreciseQuery", "1");
    EXPECT_TRUE(q->GetPreciseQuery());
    q->SetPropTextByName("AGE_Z", "65");
    EXPECT_EQ(q->GetAGE_Z(), 65);
    q->SetGXSJ_Z("2020-12-31");
    EXPECT_EQ(q->GetPropTextByName("GXSJ_Z"), "2020-12-31");
    EXPECT_EQ(q->GetPropTextByName("RZZT"), "-1");
    EXPECT_EQ(q->PropCount(), 19);
    EXPECT_EQ(q->IndexOfProp("Option1"), -1);  // the switches are not published
    EXPECT_EQ(q->PropKindByName("NSRZT"), pkInteger);
    EXPECT_EQ(q->PropKindByName("PreciseQuery"), pkEnumeration);
    EXPECT_EQ(q->GetObject()->ClassName(), "TQueryCondition");
}

}  // namespace
}  // namespace framework
