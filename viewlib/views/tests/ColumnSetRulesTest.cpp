// The column-set dialog's choices without a window.
#include <gtest/gtest.h>

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "framework/BusinessObject.h"
#include "viewlib/views/f_ColumnSetRules.h"

namespace withholdview::reportfill {
namespace {

// A column-set item with plain fields.
class TItem : public framework::TBusinessObjectImpl<admincore::IColumnSetItem> {
public:
    // The caption is built from the first number and does not follow later changes of XH, so the
    // move checks can tell which item sits where. In the cases below a sum of 1 is on, 0 is off
    // and -1 marks a column that cannot be summed.
    TItem(int xh, int sum, bool visible, bool fix = false, bool must = false)
        : Name("列" + std::to_string(xh)),
          XH(xh),
          Sum(sum),
          Visible(visible),
          Fix(fix),
          Must(must) {}
    // Setters without a backing field do nothing, and their getters answer a constant; a rule that
    // came to depend on caption changes, export or sort direction would need real fields here.
    void SetCaption(std::string_view) override {}
    void SetFieldName(std::string_view) override {}
    void SetIsSum(int32_t v) override { Sum = v; }
    void SetIsVisible(bool v) override { Visible = v; }
    void SetXH(int32_t v) override { XH = v; }
    void SetIsExport(bool) override {}
    void SetIsFix(bool v) override { Fix = v; }
    std::string GetCaption() override { return Name; }
    std::string GetFieldName() override { return {}; }
    int32_t GetIsSum() override { return Sum; }
    bool GetIsVisible() override { return Visible; }
    int32_t GetXH() override { return XH; }
    bool GetIsExport() override { return false; }
    bool GetIsFix() override { return Fix; }
    admincore::TColSortDirection GetSortDirection() override { return admincore::sdNull; }
    void SetSortDirection(admincore::TColSortDirection) override {}
    void SetbMust(bool v) override { Must = v; }
    bool GetbMust() override { return Must; }
    std::string Name;
    int32_t XH, Sum;
    bool Visible, Fix, Must;
};

TEST(ReportFillRules, ColumnSetChoices) {
    // Visible toggles; a shown mandatory column and a fixed one stay; hiding clears the sum and
    // showing again does not restore it.
    TItem plain(1, 1, true), must(2, 0, true, false, true), fixed(3, -1, true, true);
    // The result tells whether the toggle was carried out; a refusal must leave the item as it
    // was.
    EXPECT_TRUE(ToggleVisible(plain));
    EXPECT_FALSE(plain.Visible);
    EXPECT_EQ(plain.Sum, 0);
    EXPECT_TRUE(ToggleVisible(plain));
    EXPECT_EQ(plain.Sum, 0);
    EXPECT_FALSE(ToggleVisible(must));
    EXPECT_TRUE(must.Visible);
    EXPECT_FALSE(ToggleVisible(fixed));
    // Sum toggles only for a shown, summable, unfixed column.
    EXPECT_TRUE(ToggleSum(plain));
    EXPECT_EQ(plain.Sum, 1);
    EXPECT_FALSE(ToggleSum(fixed));
    // One reason for refusal each: the first is shown but has sum -1, the second could be summed
    // but is hidden.
    TItem unsummable(4, -1, true), hidden(5, 0, false);
    EXPECT_FALSE(ToggleSum(unsummable));
    EXPECT_FALSE(ToggleSum(hidden));

    // Show all / none spares fixed and shown mandatory columns.
    std::vector<rtl::Ref<admincore::IColumnSetItem>> items{
        rtl::MakeRef<TItem>(1, 1, true), rtl::MakeRef<TItem>(2, 0, true, false, true),
        rtl::MakeRef<TItem>(3, -1, true, true), rtl::MakeRef<TItem>(4, 1, false)};
    // Hides only the first item, whose sum drops from 1 to 0. The second is mandatory and shown,
    // the third is fixed, and the fourth was hidden already.
    SetAllVisible(items, false);
    EXPECT_FALSE(items[0]->GetIsVisible());
    EXPECT_EQ(items[0]->GetIsSum(), 0);
    EXPECT_TRUE(items[1]->GetIsVisible());
    EXPECT_TRUE(items[2]->GetIsVisible());
    EXPECT_FALSE(AllVisible(items));
    SetAllVisible(items, true);
    EXPECT_TRUE(AllVisible(items));

    // Moves exchange numbers; nothing moves across a fixed column.
    std::vector<rtl::Ref<admincore::IColumnSetItem>> order{
        rtl::MakeRef<TItem>(1, 0, true, true), rtl::MakeRef<TItem>(2, 0, true),
        rtl::MakeRef<TItem>(3, 0, true), rtl::MakeRef<TItem>(4, 0, true)};
    // "列" takes three bytes in UTF-8, so substr(3) leaves the number: "列3" gives "3".
    auto captions = [&] {
        std::string s;
        for (auto& i : order) s += i->GetCaption().substr(3) + ",";
        return s;
    };
    int index = 2;
    // The index is passed by reference and follows the moved item: the item at 2 goes to 1 and the
    // order becomes 1, 3, 2, 4.
    EXPECT_TRUE(MoveItem(order, index, -1));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(order[1]->GetCaption(), "列3");
    // Position and number change together, so sorting by number afterwards would keep the new
    // order.
    EXPECT_EQ(order[1]->GetXH(), 2) << "the moved item now carries its neighbour's number";
    EXPECT_FALSE(MoveItem(order, index, -1)) << "the fixed first column";
    // A refused move must not touch the index, or the caller would lose its selected item.
    EXPECT_EQ(index, 1);
    index = 3;
    EXPECT_FALSE(MoveItem(order, index, 1)) << "nothing below the last";
    EXPECT_EQ(captions(), "1,3,2,4,");

    // Ordering by number: a later item of an equal number moves in front.
    std::vector<rtl::Ref<admincore::IColumnSetItem>> unordered{rtl::MakeRef<TItem>(3, 0, true),
                                                               rtl::MakeRef<TItem>(1, 0, true),
                                                               rtl::MakeRef<TItem>(2, 0, true)};
    auto* later = unordered[2].Get();
    // The numbers are now 3, 1, 1. The last item must end up before the other 1, which a stable
    // sort would not do, so the identity of the item is compared and not just its number.
    static_cast<TItem*>(later)->XH = 1;
    SortByXH(unordered);
    EXPECT_EQ(unordered[0].Get(), later);
    EXPECT_EQ(unordered[2]->GetXH(), 3);
}

}  // namespace
}  // namespace withholdview::reportfill
