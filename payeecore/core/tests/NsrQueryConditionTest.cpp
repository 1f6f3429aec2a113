#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NsrTestEnv.h"
#include "framework/f_QueryCondition.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "payeecore/core/f_NsrQueryConditionImpl.h"

namespace payeecore {
namespace {

using testenv::NewPerson;
using testenv::TNsrTestEnv;

TEST(NsrQueryConditionTest, ANewConditionHasNoAdvancedFlags) {
    rtl::Ref<INsrQueryCondition> condition = rtl::MakeRef<TNsrQueryCondition>();
    EXPECT_FALSE(condition->GetHasAdvOption());
    EXPECT_FALSE(condition->GetBYWSR());
    EXPECT_FALSE(condition->GetBYWSK());
    EXPECT_FALSE(condition->GetSYWSR());
    EXPECT_FALSE(condition->GetSYWSK());
    EXPECT_EQ(condition->GetNSRZT(), -1);
    EXPECT_EQ(condition->GetAGE_Z(), 300);
    EXPECT_EQ(condition->GetObject()->ClassName(), "TNsrQueryCondition");

    // Reached from the general condition and back.
    auto general = rtl::Query<framework::IQueryCondition>(condition);
    ASSERT_TRUE(general);
    general->SetXM("张三");
    EXPECT_EQ(condition->GetXM(), "张三");
    auto again = rtl::Query<INsrQueryCondition>(general);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Get(), condition.Get());
    EXPECT_TRUE(rtl::Query<framework::IBusinessObject>(condition));
}

TEST(NsrQueryConditionTest, ResetClearsOnlyTheAdvancedSwitch) {
    rtl::Ref<INsrQueryCondition> condition = rtl::MakeRef<TNsrQueryCondition>();
    condition->SetHasAdvOption(true);
    condition->SetBYWSR(true);
    condition->SetBYWSK(true);
    condition->SetSYWSR(true);
    condition->SetSYWSK(true);
    condition->SetGH("G1");
    condition->SetNSRZT(0);
    condition->SetLBBH("L1");

    // Through the general interface the person condition's reset runs.
    rtl::Query<framework::IQueryCondition>(condition)->InitDefaults();
    EXPECT_FALSE(condition->GetHasAdvOption());
    EXPECT_TRUE(condition->GetBYWSR());
    EXPECT_TRUE(condition->GetBYWSK());
    EXPECT_TRUE(condition->GetSYWSR());
    EXPECT_TRUE(condition->GetSYWSK());
    EXPECT_EQ(condition->GetGH(), "");
    EXPECT_EQ(condition->GetNSRZT(), -1);
    EXPECT_EQ(condition->GetLBBH(), "L1");
}

TEST(NsrQueryConditionTest, TheFlagsArePublishedAfterTheGeneralConditions) {
    rtl::Ref<INsrQueryCondition> condition = rtl::MakeRef<TNsrQueryCondition>();
    const int32_t count = condition->PropCount();
    const std::vector<std::string> added = {"HasAdvOption", "BYWSR", "BYWSK", "SYWSR", "SYWSK"};
    ASSERT_EQ(count, framework::TQueryCondition::StaticPropTable().Count() + 5);
    for (size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(condition->PropName(count - 5 + int32_t(i)), added[i]);
    condition->SetPropTextByName("SYWSK", "1");
    EXPECT_TRUE(condition->GetSYWSK());
    EXPECT_EQ(condition->GetPropTextByName("BYWSR"), "0");
    EXPECT_EQ(condition->GetPropTextByName("NSRZT"), "-1");

    auto copy = rtl::MakeRef<TNsrQueryCondition>();
    condition->SetXM("李四");
    copy->CopyFrom(condition.Get());
    EXPECT_TRUE(copy->GetSYWSK());
    EXPECT_EQ(copy->GetXM(), "李四");
}

class NsrPageInfoTest : public ::testing::Test {
protected:
    TNsrTestEnv FEnv;
};

TEST_F(NsrPageInfoTest, PagesComeBackAsPersonLists) {
    rtl::Ref<INsrItems> persons = rtl::MakeRef<TNsrItems>();
    const char* numbers[] = {"11010519491231002X", "440301198501011236", "440301198501011252",
                             "440301198501011279", "440301198501011295"};
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i) persons->AddNsr(NewPerson("201", numbers[i], names[i]));

    rtl::Ref<INsrPageInfo> info = rtl::MakeRef<TNsrPageInfo>();
    ASSERT_EQ(info->Init(persons, rtl::MakeRef<TNsrItems>(), 2), 0);
    EXPECT_EQ(info->GetPageCount(), 3);
    EXPECT_EQ(info->GetRecordCount(), 5);
    EXPECT_EQ(info->GetNsrItems().Get(), persons.Get());
    EXPECT_EQ(rtl::Query<framework::IPageInfo>(info).Get(),
              static_cast<framework::IPageInfo*>(info.Get()));

    info->GotoPage(2);
    auto page = info->GetPageNsrItems();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->GetCount(), 2);
    EXPECT_EQ(page->GetNsrItem(0)->GetXM(), "C");
    EXPECT_EQ(page->GetNsrItem(1)->GetXM(), "D");
    EXPECT_EQ(page.Get(), rtl::Query<INsrItems>(info->GetPageItems()).Get());

    EXPECT_FALSE(info->Next());
    EXPECT_EQ(info->GetPageNsrItems()->GetNsrItem(0)->GetXM(), "E");
    EXPECT_TRUE(info->IsLast());

    // A page list that is not a person list is handed out as nothing.
    ASSERT_EQ(info->Init(persons, framework::NewItems(), 2), 0);
    EXPECT_FALSE(info->GetPageNsrItems());
    EXPECT_TRUE(info->GetPageItems());
}

}  // namespace
}  // namespace payeecore
