#include "framework/f_BaseGlobalVar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/FakeServiceFactory.h"

namespace framework {
namespace {

using testsupport::TDebugLine;

// A configuration object with two routed properties and one stored directly.
class TTestConfig : public TBaseGlobalVar<IBaseGlobalVar> {
public:
    int32_t Init() override { return 0; }

    std::string FName;
    int32_t FCount = 0;
    std::string FNote;

    void SetName(std::string_view v) { ChangeProperty(FName, "Name", std::string(v)); }
    void SetCount(int32_t v) { ChangeProperty(FCount, "Count", v); }
    using TBaseGlobalVar::Applying;
    using TBaseGlobalVar::ChangeList;
    using TBaseGlobalVar::PropertyChanging;
    using TBaseGlobalVar::Updating;

    ULV_PROPERTIES(TTestConfig, TBaseGlobalVar<IBaseGlobalVar>) {
        ULV_PROP_ACC(Name, Str, FName, SetName);
        ULV_PROP_ACC(Count, Int, FCount, SetCount);
        ULV_PROP(Note, Str);
    }
};

// One handler call: who was called, the changes it saw and the object's values at that time.
struct TCall {
    std::string Handler;
    std::vector<TPropChange> Changes;
    std::string NameSeen;
};

class BaseGlobalVarTest : public ::testing::Test {
protected:
    TGlobalVarNotifyEvent Recorder(std::string handler) {
        return [this, handler](svclib::INamedStringList* changes) {
            FCalls.push_back({handler, ReadChanges(changes), FConfig->FName});
        };
    }
    std::vector<std::string> Handlers() const {
        std::vector<std::string> names;
        for (const TCall& c : FCalls) names.push_back(c.Handler);
        return names;
    }

    testsupport::TFakeFactoryScope FScope;
    std::vector<TCall> FCalls;
    rtl::Ref<TTestConfig> FConfig = rtl::MakeRef<TTestConfig>();
};

TEST_F(BaseGlobalVarTest, SetterOutsideAnUpdateNotifiesThenApplies) {
    FConfig->AddNotify("a", Recorder("a"));
    FConfig->SetName("new");
    ASSERT_EQ(FCalls.size(), 1u);
    ASSERT_EQ(FCalls[0].Changes.size(), 1u);
    EXPECT_EQ(FCalls[0].Changes[0].Name, "Name");
    EXPECT_EQ(FCalls[0].Changes[0].NewValue, "new");
    EXPECT_EQ(FCalls[0].Changes[0].OldValue, "");
    EXPECT_EQ(FCalls[0].NameSeen, "") << "handlers run before the value is stored";
    EXPECT_EQ(FConfig->FName, "new");
    EXPECT_FALSE(FConfig->Applying());

    // Storing by text goes the same way.
    FConfig->SetPropTextByName("count", "7");
    ASSERT_EQ(FCalls.size(), 2u);
    EXPECT_EQ(FCalls[1].Changes[0].Name, "Count");
    EXPECT_EQ(FCalls[1].Changes[0].NewValue, "7");
    EXPECT_EQ(FCalls[1].Changes[0].OldValue, "0");
    EXPECT_EQ(FConfig->FCount, 7);

    // A property without routing is stored silently.
    FConfig->SetPropTextByName("Note", "x");
    EXPECT_EQ(FCalls.size(), 2u);
    EXPECT_EQ(FConfig->FNote, "x");
}

TEST_F(BaseGlobalVarTest, HandlersRunInRegistrationOrderByTrimmedName) {
    FConfig->AddNotify("first", Recorder("first"));
    FConfig->AddNotify("second", Recorder("second"));
    FConfig->AddNotify("third", Recorder("third"));
    FConfig->AddNotify("  ", Recorder("blank"));               // ignored
    FConfig->AddNotify(" SECOND ", Recorder("second again"));  // same name: keeps its place
    FConfig->SetCount(1);
    EXPECT_EQ(Handlers(), (std::vector<std::string>{"first", "second again", "third"}));

    FCalls.clear();
    FConfig->RemoveNotify("first");
    FConfig->RemoveNotify("unknown");
    FConfig->SetCount(2);
    EXPECT_EQ(Handlers(), (std::vector<std::string>{"second again", "third"}));
}

TEST_F(BaseGlobalVarTest, FailingHandlerStopsTheRestAndIsLogged) {
    FConfig->AddNotify("a", Recorder("a"));
    FConfig->AddNotify("bad", [](svclib::INamedStringList*) { throw std::runtime_error("boom"); });
    FConfig->AddNotify("c", Recorder("c"));
    FConfig->SetName("v");
    EXPECT_EQ(Handlers(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(FConfig->FName, "v") << "the change is still applied";
    EXPECT_EQ(FScope.Debugger().Texts(TDebugLine::Exception),
              (std::vector<std::string>{"[TBaseGlobalVar.DoChangeNotify]boom"}));
    const auto enters = FScope.Debugger().Texts(TDebugLine::Enter);
    EXPECT_NE(std::find(enters.begin(), enters.end(), "TBaseGlobalVar.DoChangeNotify"),
              enters.end());
}

TEST_F(BaseGlobalVarTest, UpdateCollectsChangesAndAppliesThemAtTheEnd) {
    FConfig->AddNotify("a", Recorder("a"));
    FConfig->SetName("before");
    FCalls.clear();

    FConfig->BeginUpdate();
    FConfig->SetName("one");
    FConfig->SetCount(3);
    FConfig->SetName("two");  // the same property again: the latest value, the first old one
    EXPECT_TRUE(FCalls.empty());
    EXPECT_EQ(FConfig->FName, "before");
    EXPECT_EQ(FConfig->FCount, 0);
    FConfig->EndUpdate();

    ASSERT_EQ(FCalls.size(), 1u);
    const auto& changes = FCalls[0].Changes;
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Name, "Name");
    EXPECT_EQ(changes[0].NewValue, "two");
    EXPECT_EQ(changes[0].OldValue, "before");
    EXPECT_EQ(changes[1].Name, "Count");
    EXPECT_EQ(FConfig->FName, "two");
    EXPECT_EQ(FConfig->FCount, 3);
    EXPECT_EQ(FConfig->ChangeList()->GetCount(), 0);

    FConfig->EndUpdate();  // not updating: nothing happens
    EXPECT_EQ(FCalls.size(), 1u);
}

TEST_F(BaseGlobalVarTest, CancelUpdateDropsTheChanges) {
    FConfig->AddNotify("a", Recorder("a"));
    FConfig->BeginUpdate();
    FConfig->SetName("lost");
    FConfig->CancelUpdate();
    FConfig->EndUpdate();
    EXPECT_TRUE(FCalls.empty());
    EXPECT_EQ(FConfig->FName, "");
    EXPECT_FALSE(FConfig->Updating());
    EXPECT_EQ(FConfig->ChangeList()->GetCount(), 0);

    FConfig->SetName("kept");  // the next change runs normally
    EXPECT_EQ(FCalls.size(), 1u);
    EXPECT_EQ(FConfig->FName, "kept");
}

TEST_F(BaseGlobalVarTest, RefusedValueCancelsItsUpdateWithoutRaising) {
    FConfig->AddNotify("a", Recorder("a"));
    EXPECT_NO_THROW(FConfig->PropertyChanging("Count", "abc"));
    EXPECT_TRUE(FCalls.empty());
    EXPECT_FALSE(FConfig->Updating());
    EXPECT_EQ(FConfig->FCount, 0);
}

TEST_F(BaseGlobalVarTest, HandlerChangingAnotherObjectKeepsThisUpdate) {
    // Both objects share the list service's change list.
    auto other = rtl::MakeRef<TTestConfig>();
    ASSERT_EQ(other->ChangeList(), FConfig->ChangeList());
    FConfig->AddNotify("chain", [&](svclib::INamedStringList*) { other->SetName("echo"); });
    FConfig->AddNotify("a", Recorder("a"));
    FConfig->BeginUpdate();
    FConfig->SetName("n");
    FConfig->SetCount(5);
    FConfig->EndUpdate();
    ASSERT_EQ(FCalls.size(), 1u);
    EXPECT_EQ(FCalls[0].Changes.size(), 2u);
    EXPECT_EQ(FConfig->FName, "n");
    EXPECT_EQ(FConfig->FCount, 5);
    EXPECT_EQ(other->FName, "echo");
}

TEST_F(BaseGlobalVarTest, ClearIsTracedAndRoutesEveryChange) {
    FConfig->SetName("x");
    FConfig->SetCount(4);
    FConfig->AddNotify("a", Recorder("a"));
    FScope.Debugger().Clear();
    FConfig->Clear();
    EXPECT_EQ(FConfig->FName, "");
    EXPECT_EQ(FConfig->FCount, 0);
    EXPECT_EQ(Handlers(), (std::vector<std::string>{"a", "a"}));
    const auto enters = FScope.Debugger().Texts(TDebugLine::Enter);
    ASSERT_FALSE(enters.empty());
    EXPECT_EQ(enters.front(), "TBaseGlobalVar.Clear");
    EXPECT_EQ(FScope.Debugger().Texts(TDebugLine::Leave).back(), "TBaseGlobalVar.Clear");
}

TEST(BaseGlobalVar, WorksWithoutAServiceFactory) {
    auto config = rtl::MakeRef<TTestConfig>();
    int calls = 0;
    config->AddNotify("n", [&](svclib::INamedStringList*) { ++calls; });
    config->SetName("alone");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(config->FName, "alone");
    ASSERT_TRUE(config->GetErrorInfo());
    EXPECT_EQ(rtl::Query<IBaseGlobalVar>(config.Get()).Get(),
              static_cast<IBaseGlobalVar*>(config.Get()));
}

TEST(BaseGlobalVar, ChangeEntriesKeepBothTextsExactly) {
    testsupport::TFakeFactoryScope scope;
    auto list = scope.Factory().GetListService()->GetValueList(12345);
    struct Case {
        const char* newValue;
        const char* oldValue;
    };
    const Case cases[] = {{"", ""}, {"12:30", "3:4"}, {"纳税人", ""}, {"", "旧值"}, {"a:b", "5:x"}};
    for (const Case& c : cases) {
        list->Clear();
        list->Add("P", PackChangeValue(c.newValue, c.oldValue));
        auto changes = ReadChanges(list.Get());
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].NewValue, c.newValue);
        EXPECT_EQ(changes[0].OldValue, c.oldValue);
    }
    // A value written unpacked by someone else reads as the new value alone.
    list->Clear();
    list->Add("P", "99:short");
    auto changes = ReadChanges(list.Get());
    EXPECT_EQ(changes[0].NewValue, "99:short");
    EXPECT_EQ(changes[0].OldValue, "");
    EXPECT_TRUE(ReadChanges(nullptr).empty());
}

}  // namespace
}  // namespace framework
