/*
 * Checks the data objects behind the cells without any window: their defaults, what the setters
 * keep, and how a sub-list treats its items. The objects are reached through reference-counted
 * interfaces, and rtl::Query tells which interface an object supports. A list takes other objects
 * as well as sub-elements, so reading an item can give null even inside the list.
 */
#include "viewlib/cells/f_MainViewData.h"

#include <climits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace shellview::home {
namespace {

TEST(MainViewDataTest, InterfacesCarryTheirIdentifiers) {
    EXPECT_EQ(IFlowCell::IID.ToString(), "{1E81E44A-F6E0-447D-BA26-6D001934E62F}");
    EXPECT_EQ(ISubElement::IID.ToString(), "{342B9D27-B829-45A5-B265-8EDB606DC3DC}");
    rtl::Ref<IFlowCell> cell = rtl::MakeRef<TFlowCell>();
    // Query gives an empty reference for an interface the object lacks, so each object is tried
    // with its own and with the other one.
    EXPECT_TRUE(rtl::Query<IFlowCell>(cell));
    EXPECT_FALSE(rtl::Query<ISubElement>(cell));
    rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
    EXPECT_TRUE(rtl::Query<ISubElement>(item));
    EXPECT_FALSE(rtl::Query<IFlowCell>(item));
}

TEST(MainViewDataTest, FreshCellDefaults) {
    rtl::Ref<IFlowCell> cell = rtl::MakeRef<TFlowCell>();
    // Asserted rather than expected, because the following lines call through this pointer.
    ASSERT_TRUE(cell->GetSubList());
    EXPECT_EQ(cell->GetSubList()->GetCount(), 0);
    EXPECT_FALSE(cell->GetSubList()->GetRightAligned());
    EXPECT_FALSE(cell->GetSubList()->GetHorizontal());
    EXPECT_TRUE(cell->GetAutoRefresh());
    EXPECT_TRUE(cell->GetHandCursor());
    EXPECT_TRUE(cell->GetBordered());
    EXPECT_FALSE(cell->GetOnClick());
    EXPECT_FALSE(cell->GetOnDrawIcon());
    EXPECT_TRUE(cell->GetTitle().isEmpty());
    EXPECT_TRUE(cell->GetIconKey().isEmpty());
    EXPECT_EQ(cell->GetTag(), 0);
    // Only the earlier layout's build gives titles a colour of their own.
    EXPECT_EQ(cell->GetTitleColor(), AdminViewBuild ? 0x333333u : 0u);
}

TEST(MainViewDataTest, FreshSubElementDefaults) {
    rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
    EXPECT_TRUE(item->GetVisible());
    EXPECT_EQ(item->GetColor(), 0xC2C2C2u);
    EXPECT_EQ(item->GetFontSize(), 9);
    EXPECT_EQ(item->GetFontStyleKind(), 0);
    EXPECT_TRUE(item->GetHoverFrame());
    EXPECT_FALSE(item->GetHot());
    EXPECT_FALSE(item->GetIconAfterText());
    EXPECT_EQ(item->GetIconIndex(), 0);
    // Both rectangles are all zero until they are set, so a fresh item has no area to hit.
    EXPECT_EQ(item->GetHitRect(), TRectI{});
    EXPECT_EQ(item->GetBoundsRect(), TRectI{});
    EXPECT_FALSE(item->GetOnClick());
    EXPECT_FALSE(item->GetOnDrawIcon());
    EXPECT_FALSE(item->GetOnGetText());
}

TEST(MainViewDataTest, FontSizeNeverBelowNine) {
    // Values below 9 are raised to 9, so 8 gives 9; from 9 up to 255, the largest uint8_t, they
    // are kept unchanged.
    const struct {
        uint8_t In, Out;
    } cases[] = {{0, 9}, {5, 9}, {8, 9}, {9, 9}, {12, 12}, {255, 255}};
    rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
    for (const auto& c : cases) {
        item->SetFontSize(c.In);
        // The cast prints a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(item->GetFontSize(), c.Out) << int(c.In);
    }
}

TEST(MainViewDataTest, SettersStoreTheValue) {
    rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
    item->SetCaption(QString::fromUtf8("3人未报送"));
    item->SetTemplate(QString::fromUtf8("%d人未报送"));
    item->SetHitRect({1, 2, 3, 4});
    item->SetTag(-7);
    item->SetColor(0x123456);
    EXPECT_EQ(item->GetCaption(), QString::fromUtf8("3人未报送"));
    EXPECT_EQ(item->GetTemplate(), QString::fromUtf8("%d人未报送"));
    EXPECT_EQ(item->GetHitRect(), (TRectI{1, 2, 3, 4}));
    EXPECT_EQ(item->GetTag(), -7);
    EXPECT_EQ(item->GetColor(), 0x123456u);

    rtl::Ref<IFlowCell> cell = rtl::MakeRef<TFlowCell>();
    rtl::Ref<ISubList> other = rtl::MakeRef<TSubList>();
    cell->SetSubList(other);
    EXPECT_EQ(cell->GetSubList(), other);
    // Null is accepted and handed back, so a cell does not have to have a list.
    cell->SetSubList(nullptr);
    EXPECT_FALSE(cell->GetSubList());
}

TEST(MainViewDataTest, GetItemOnlyInsideTheListAndOnlySubElements) {
    rtl::Ref<ISubList> list = rtl::MakeRef<TSubList>();
    EXPECT_FALSE(list->GetItem(0));
    EXPECT_FALSE(list->GetItem(-1));
    rtl::Ref<ISubElement> a = rtl::MakeRef<TSubElement>();
    list->Add(a);
    // Takes up index 1 but cannot be read as a sub-element.
    list->Add(rtl::MakeRef<TFlowCell>());  // no sub-element
    const struct {
        int Index;
        bool Found;
    } cases[] = {{0, true},   {1, false},       {2, false},
                 {-1, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const auto& c : cases) EXPECT_EQ(bool(list->GetItem(c.Index)), c.Found) << c.Index;
    EXPECT_EQ(list->GetItem(0), a);
    // The count includes the foreign object, so a loop up to GetCount() can meet an empty item and
    // has to allow for it.
    EXPECT_EQ(list->GetCount(), 2);
}

TEST(MainViewDataTest, ListKeepsItsItemsAndReplacesInside) {
    rtl::Ref<ISubList> list = rtl::MakeRef<TSubList>();
    auto* raw = new TSubElement;
    list->Add(rtl::Ref<ISubElement>(raw));
    // The temporary reference passed to Add is gone by now, so the list holds the only one and raw
    // is valid just as long as the item stays in the list.
    EXPECT_EQ(raw->RefCount(), 1);  // the list's own reference keeps it
    rtl::Ref<ISubElement> b = rtl::MakeRef<TSubElement>();
    // Replacing the item gives up that only reference, so raw must not be used from here on.
    list->SetItem(0, b);
    EXPECT_EQ(list->GetItem(0), b);
    // One past the end throws instead of appending, and so does a negative index, whereas GetItem
    // answers both with an empty reference.
    EXPECT_THROW(list->SetItem(1, b), std::out_of_range);
    EXPECT_THROW(list->SetItem(-1, b), std::out_of_range);
}

}  // namespace
}  // namespace shellview::home
