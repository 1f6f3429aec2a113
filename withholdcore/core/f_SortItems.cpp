/*
 * Orders a list of business objects in place by one property, with a second one breaking ties.
 * SortBy checks its arguments against the first item, then compares pairs through CompareItem,
 * which reads both values as text and compares them according to the property's kind. The two are
 * coupled by the result values: exactly 1, 0 and -1 carry an order, and -2 means the kind cannot
 * be compared.
 */
#include "withholdcore/core/f_SortItems.h"

#include <utility>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "rtl/Currency.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace withholdcore {

namespace {

template <class T>
int32_t Sign(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// SortBy tests for exactly 1 and -1, so a comparison result of another size, such as 5, is cut to
// its sign.
int32_t Reduce(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

// The 8-bit texts are GBK, whose byte order puts the common Chinese characters in pinyin order;
// the UTF-8 bytes would not. A text that is not UTF-8 is compared as it stands.
std::string AnsiBytes(const std::string& text) {
    try {
        return rtl::ToGbk(text);
    } catch (const rtl::EConvertError&) {
        return text;
    }
}

}  // namespace

int32_t CompareItem(framework::IBusinessObject& item1, framework::IBusinessObject& item2,
                    std::string_view propName) {
    using namespace framework;
    TDebugScope scope("CompareItem");
    const std::string text1 = item1.GetPropTextByName(propName);
    const std::string text2 = item2.GetPropTextByName(propName);
    // The kind comes from the first item alone, so both texts are read by its rules.
    switch (item1.PropKindByName(propName)) {
        case pkInteger:
            return Sign(rtl::StrToInt64(text1), rtl::StrToInt64(text2));
        case pkFloat:
            return Sign(rtl::StrToFloatDef(text1, 0), rtl::StrToFloatDef(text2, 0));
        case pkCurrency:
            return Sign(rtl::Currency::TryParse(text1).value_or(rtl::Currency()),
                        rtl::Currency::TryParse(text2).value_or(rtl::Currency()));
        case pkString:
        case pkDate:
        case pkTime:
        case pkDateTime:
            if (rtl::SameText(propName, "GH"))
                return Reduce(GetBaseFuncs()->CompareStr(text1, text2));
            return Reduce(rtl::CompareText(AnsiBytes(text1), AnsiBytes(text2)));
        default:
            // Equal to none of 1, 0 and -1, so SortBy neither exchanges the pair nor tries the
            // second property.
            return -2;
    }
}

rtl::Ref<framework::IBusinessObject> TSortItems::GetBusinessObject(int32_t index) {
    return rtl::Query<framework::IBusinessObject>(TItems::GetItem(index));
}

int32_t TSortItems::SortBy(std::string_view prop1, std::string_view prop2, bool ascending1,
                           bool ascending2) {
    framework::TDebugScope scope("TSortItems.SortBy");
    const std::string first = rtl::Trim(prop1);
    const std::string second = rtl::Trim(prop2);
    const int32_t count = GetCount();
    if (first.empty() || count == 0) return -1;

    const auto head = GetBusinessObject(0);
    if (!head) {
        framework::DebugLogError(
            "[TSortItems.SortBy]出现异常：列表中第1个元素不能被转变为可排序的对象");
        return -1;
    }
    // Only the first item is asked for the properties; an empty second name means no tie-break and
    // is not checked.
    if (!head->HasProp(first) || (!second.empty() && !head->HasProp(second))) {
        framework::DebugLogError("要排序的属性不存在");
        return -1;
    }

    // Whether the pair (i, j) is out of order on one property: 1 means item i is greater.
    auto outOfOrder = [](int32_t c, bool ascending) { return ascending ? c == 1 : c == -1; };
    for (int32_t i = 0; i < count; ++i) {
        // Both items are fetched anew inside this loop, as an exchange puts another item at
        // position i. Ascending, 3, 1, 2 becomes 1, 3, 2 after the first pair and 1, 2, 3 after
        // the last.
        for (int32_t j = i + 1; j < count; ++j) {
            // Entries that are no business object stay where they are.
            const auto a = GetBusinessObject(i);
            const auto b = GetBusinessObject(j);
            if (!a || !b) continue;
            const int32_t c = CompareItem(*a, *b, first);
            bool exchange = outOfOrder(c, ascending1);
            if (c == 0 && !second.empty())
                exchange = outOfOrder(CompareItem(*a, *b, second), ascending2);
            if (exchange) Exchange(i, j);
        }
    }
    return 0;
}

bool TSortItems::QueryExtra(const rtl::Guid& iid, void** out) {
    return rtl::detail::FindInterface<ISortItems>(this, iid, out);
}

rtl::Ref<ISortItems> NewSortItems() { return rtl::Ref<ISortItems>(new TSortItems()); }

}  // namespace withholdcore
