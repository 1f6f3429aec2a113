#include "framework/f_ItemsImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/BusinessObject.h"
#include "framework/f_RefList.h"
#include "rtl/Exceptions.h"

namespace framework {
namespace {

class TEntry : public TBusinessObject {
public:
    explicit TEntry(std::string name) : FName(std::move(name)) {}
    std::string FName;
};

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c"}) {
            FEntries.push_back(rtl::MakeRef<TEntry>(name));
            FItems->Add(rtl::Query<rtl::IInterface>(FEntries.back()));
        }
        FItems->SetOnChange(
            [this](void*, TListNotification action) { FActions.push_back(action); });
    }
    std::string NameAt(int32_t index) {
        auto bo = GetItemAs<IBusinessObject>(*FItems, index);
        return bo ? static_cast<TEntry*>(bo->GetObject())->FName : "<nil>";
    }
    TItems& Impl() { return *static_cast<TItems*>(FItems->GetObject()); }

    // Declared first: the list reports its deletions while it is destroyed.
    std::vector<TListNotification> FActions;
    std::vector<rtl::Ref<TEntry>> FEntries;
    rtl::Ref<IItems> FItems = NewItems();
};

TEST_F(ItemsTest, GetItemOutsideTheListIsEmpty) {
    EXPECT_EQ(FItems->GetCount(), 3);
    EXPECT_FALSE(FItems->GetItem(-1));
    EXPECT_FALSE(FItems->GetItem(3));
    EXPECT_EQ(NameAt(0), "a");
    EXPECT_EQ(NameAt(2), "c");
}

TEST_F(ItemsTest, AddingTheSameInterfaceTwiceHoldsTwoReferences) {
    auto extra = rtl::MakeRef<TEntry>("d");
    auto intf = rtl::Query<rtl::IInterface>(extra);
    EXPECT_EQ(FItems->Add(intf), 3);
    EXPECT_EQ(FItems->Add(intf), 4);
    EXPECT_EQ(extra->GetRefCount(), 4);  // extra, intf and two entries
    EXPECT_EQ((FActions), (std::vector<TListNotification>{lnAdded, lnAdded}));
    FItems->Delete(4);
    EXPECT_EQ(extra->GetRefCount(), 3);
    EXPECT_EQ(FActions.back(), lnDeleted);
}

TEST_F(ItemsTest, IndexesOutsideTheListRaiseTheListError) {
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"SetItem -1", [&] { FItems->SetItem(-1, nullptr); }},
        {"SetItem count", [&] { FItems->SetItem(3, nullptr); }},
        {"Delete", [&] { FItems->Delete(3); }},
        {"Delete -1", [&] { FItems->Delete(-1); }},
        {"Exchange first", [&] { FItems->Exchange(3, 0); }},
        {"Exchange second", [&] { FItems->Exchange(0, -1); }},
    };
    for (const auto& [what, call] : calls) EXPECT_THROW(call(), rtl::EListError) << what;
    EXPECT_EQ(FItems->GetCount(), 3);
    EXPECT_FALSE(Impl().Modified());
}

TEST_F(ItemsTest, SetItemReplacesAndReleasesWithoutReporting) {
    auto replacement = rtl::MakeRef<TEntry>("x");
    FItems->SetItem(1, rtl::Query<rtl::IInterface>(replacement));
    EXPECT_EQ(NameAt(1), "x");
    EXPECT_EQ(FEntries[1]->GetRefCount(), 1);
    EXPECT_TRUE(FActions.empty());
}

TEST_F(ItemsTest, ExchangeDeleteAndClearMarkModified) {
    EXPECT_FALSE(Impl().Modified());
    FItems->Exchange(0, 2);
    EXPECT_TRUE(Impl().Modified());
    EXPECT_EQ(NameAt(0), "c");
    EXPECT_EQ(NameAt(2), "a");
    EXPECT_TRUE(FActions.empty());  // swaps are not reported

    FItems->Clear();
    EXPECT_EQ(FItems->GetCount(), 0);
    EXPECT_EQ(FActions, (std::vector<TListNotification>(3, lnDeleted)));
    for (auto& e : FEntries) EXPECT_EQ(e->GetRefCount(), 1);
}

TEST_F(ItemsTest, OnChangeIsEmptyUntilSet) {
    auto fresh = NewItems();
    EXPECT_FALSE(fresh->GetOnChange());
    EXPECT_TRUE(FItems->GetOnChange());
    FItems->SetOnChange(nullptr);
    FItems->Add(nullptr);
    EXPECT_TRUE(FActions.empty());
    EXPECT_EQ(FItems->GetCount(), 4);
    EXPECT_FALSE(FItems->GetItem(3));
}

TEST(RefList, ReportsAdditionsAndDeletionsWithTheEntry) {
    TRefList<IBusinessObject> list;
    std::vector<std::pair<void*, TListNotification>> seen;
    list.SetOnChange([&](void* item, TListNotification a) { seen.emplace_back(item, a); });
    auto a = rtl::MakeRef<TEntry>("a"), b = rtl::MakeRef<TEntry>("b"),
         c = rtl::MakeRef<TEntry>("c");
    IBusinessObject* pa = a.Get();
    IBusinessObject* pb = b.Get();
    IBusinessObject* pc = c.Get();
    EXPECT_EQ(list.Add(a), 0);
    list.Insert(0, b);
    list.Insert(2, nullptr);  // the count appends; an empty entry is reported too
    list.Put(1, c);           // replacing and swapping are not reported
    list.Exchange(0, 1);
    EXPECT_EQ(list.Get(0), c);
    EXPECT_EQ(list.Get(1), b);
    EXPECT_EQ(a->GetRefCount(), 1);
    list.Delete(0);
    EXPECT_EQ(c->GetRefCount(), 1);
    list.Clear();  // from the last to the first
    using P = std::pair<void*, TListNotification>;
    EXPECT_EQ(seen, (std::vector<P>{{pa, lnAdded},
                                    {pb, lnAdded},
                                    {nullptr, lnAdded},
                                    {pc, lnDeleted},
                                    {nullptr, lnDeleted},
                                    {pb, lnDeleted}}));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(b->GetRefCount(), 1);
}

TEST(RefList, IndexesOutsideTheListRaiseAndChangeNothing) {
    TRefList<IBusinessObject> list;
    auto a = rtl::MakeRef<TEntry>("a");
    list.Add(a);
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"Get -1", [&] { list.Get(-1); }},
        {"Get count", [&] { list.Get(1); }},
        {"Put count", [&] { list.Put(1, a); }},
        {"Insert past the count", [&] { list.Insert(2, a); }},
        {"Insert -1", [&] { list.Insert(-1, a); }},
        {"Delete count", [&] { list.Delete(1); }},
        {"Exchange", [&] { list.Exchange(0, 1); }},
    };
    for (const auto& [what, call] : calls) EXPECT_THROW(call(), rtl::EListError) << what;
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(a->GetRefCount(), 2);
}

TEST(RefList, AnEntryStaysWhenTheHandlerThrows) {
    TRefList<IBusinessObject> list;
    list.SetOnChange([](void*, TListNotification) { throw std::runtime_error("handler"); });
    auto a = rtl::MakeRef<TEntry>("a");
    EXPECT_THROW(list.Add(a), std::runtime_error);
    EXPECT_THROW(list.Insert(0, a), std::runtime_error);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(a->GetRefCount(), 3);
    list.SetOnChange(nullptr);
    list.Clear();
    EXPECT_EQ(a->GetRefCount(), 1);
}

}  // namespace
}  // namespace framework
