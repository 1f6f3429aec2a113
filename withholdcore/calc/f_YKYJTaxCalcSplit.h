#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_TypedItems.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"
#include "withholdcore/api/f_YKYJTaxCalcIntf.h"
#include "withholdcore/calc/f_YKYJCalcBase.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"

// The split of a person's cumulative wage figures over the person's wage income items.
namespace withholdcore {

// The fields of a split row with operations of their own, in property order around the four
// deduction components that are reached by name only (see TYKYJSplitItem).
// clang-format off
#define ULV_YKYJ_SPLIT_HEAD_FIELDS(X)                       \
    X(SDXM, Str, Text, Text, None, Set, NoGrid, {})         \
    X(SRE, Curr, Money, Money, None, Set, NoGrid, {})       \
    X(MSSR, Curr, Money, Money, None, Set, NoGrid, {})      \
    X(JCFY, Curr, Money, Money, None, Set, NoGrid, {})      \
    X(ZXKC, Curr, Money, Money, None, Set, NoGrid, {})
#define ULV_YKYJ_SPLIT_TAIL_FIELDS(X)                       \
    X(JXJYZC, Curr, Money, Money, None, Set, NoGrid, {})    \
    X(ZYKCDJZE, Curr, Money, Money, None, Set, NoGrid, {})  \
    X(ZXFJKC, Curr, Money, Money, None, Set, NoGrid, {})    \
    X(QTKC, Curr, Money, Money, None, Set, NoGrid, {})      \
    X(YNSSDE, Curr, Money, Money, None, Set, NoGrid, {})    \
    X(SL, Curr, Money, Money, None, Set, NoGrid, {})        \
    X(SSKCS, Curr, Money, Money, None, Set, NoGrid, {})     \
    X(YNSE, Curr, Money, Money, None, Set, NoGrid, {})      \
    X(JMSE, Curr, Money, Money, None, Set, NoGrid, {})      \
    X(YINGKJSE, Curr, Money, Money, None, Set, NoGrid, {})  \
    X(YKJSE, Curr, Money, Money, None, Set, NoGrid, {})     \
    X(YBTSE, Curr, Money, Money, None, Set, NoGrid, {})     \
    X(Status, Int, Int, Int, None, Set, NoGrid, 0)
// The period of the wage row the split row stands for, empty for a row of previous-period
// figures only: it tells apart two rows of one item in a month. Published, no operations.
#define ULV_YKYJ_SPLIT_PERIOD_FIELDS(X)                     \
    X(QSRQ, Str, Text, Text, None, Set, NoGrid, {})         \
    X(ZZRQ, Str, Text, Text, None, Set, NoGrid, {})
// clang-format on

// One wage income item's share. ZNJYZC, ZFDKLXZC, ZFZJZC and SYLRZC have no operations of the
// interface: they are published properties only, and none of them is stored.
class TYKYJSplitItem : public TYKYJCalcBase<IYKYJSplitItem> {
public:
    ULV_YKYJ_SPLIT_HEAD_FIELDS(ULV_FIELD_ACCESSORS)
    ULV_YKYJ_SPLIT_TAIL_FIELDS(ULV_FIELD_ACCESSORS)

    ULV_YKYJ_SPLIT_HEAD_FIELDS(ULV_FIELD_MEMBER)
    rtl::Currency FZNJYZC;
    rtl::Currency FZFDKLXZC;
    rtl::Currency FZFZJZC;
    rtl::Currency FSYLRZC;
    ULV_YKYJ_SPLIT_TAIL_FIELDS(ULV_FIELD_MEMBER)
    ULV_YKYJ_SPLIT_PERIOD_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TYKYJSplitItem, TYKYJCalcBase<IYKYJSplitItem>) {
        ULV_YKYJ_SPLIT_HEAD_FIELDS(ULV_FIELD_PROP)
        ULV_PROP(ZNJYZC, Curr);
        ULV_PROP(ZFDKLXZC, Curr);
        ULV_PROP(ZFZJZC, Curr);
        ULV_PROP(SYLRZC, Curr);
        ULV_YKYJ_SPLIT_TAIL_FIELDS(ULV_FIELD_PROP)
        ULV_YKYJ_SPLIT_PERIOD_FIELDS(ULV_FIELD_PROP)
    }
};

class TYKYJSplitItems : public framework::TTypedItems<IYKYJSplitItems, IYKYJSplitItem> {
public:
    std::string ClassName() const override { return "TYKYJSplitItems"; }

    rtl::Ref<IYKYJSplitItem> GetSplitItem(int32_t index) override;
    void SetSplitItem(int32_t index, rtl::Ref<IYKYJSplitItem> item) override {
        Put(index, std::move(item));
    }
    rtl::Ref<IYKYJSplitItem> GetItemBySDXM(std::string_view sdxm) override;
};

// The smallest SDXM of the rows by ordinal comparison; empty for no rows.
std::string MinSplitSDXM(IYKYJSplitItems& rows);

// Spreads the person's total over the rows in list order by each row's share of the summed
// income: the rows get round2 of their share of YNSSDE, YNSE, YINGKJSE and YBTSE, the last of
// several the remainder, so that the rows add up to the total exactly; every row gets the rate,
// and the row of the smallest code (`minSDXM`) the basic deduction and quick deduction.
void ApportionSplit(IYKYJCalcItem& total, IYKYJSplitItems& rows, std::string_view minSDXM);

}  // namespace withholdcore
