#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_ItemsImpl.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"

namespace withholdcore {

// How two business objects compare on one property, read as text from both and judged by the
// kind of the first one's property: integers and numbers by value (a float or Currency text that
// is no number counts as 0), texts, dates and times as texts ("GH" by the common functions'
// staff-number comparison, every other one without regard to ASCII case over the GBK bytes).
// Answers -1, 0 or 1 (1: the first is greater), or -2 for a kind that cannot be compared.
// Throws rtl::EConvertError when an integer property's text is not a number; the staff-number
// comparison throws rtl::Exception when the common functions cannot be had.
int32_t CompareItem(framework::IBusinessObject& item1, framework::IBusinessObject& item2,
                    std::string_view propName);

// An item list that sorts its business objects in place. The IItems operations are the
// framework list's; a Ref<framework::IItems> is had through Ref<ISortItems>.
class TSortItems : public framework::TItems, public ISortItems {
public:
    std::string ClassName() const override { return "TSortItems"; }

    // --- IInterface and IItems, the framework list's
    int32_t QueryInterface(const rtl::Guid& iid, void** out) override {
        return TItems::QueryInterface(iid, out);
    }
    int32_t AddRef() override { return TItems::AddRef(); }
    int32_t Release() override { return TItems::Release(); }
    rtl::Ref<rtl::IInterface> GetItem(int32_t index) override { return TItems::GetItem(index); }
    int32_t GetCount() override { return TItems::GetCount(); }
    framework::TListNotifyEvent GetOnChange() override { return TItems::GetOnChange(); }
    void SetOnChange(framework::TListNotifyEvent handler) override {
        TItems::SetOnChange(std::move(handler));
    }
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override {
        TItems::SetItem(index, std::move(item));
    }
    rtl::TObject* GetObject() override { return TItems::GetObject(); }
    void Clear() override { TItems::Clear(); }
    void Delete(int32_t index) override { TItems::Delete(index); }
    void Exchange(int32_t index1, int32_t index2) override { TItems::Exchange(index1, index2); }
    int32_t Add(rtl::Ref<rtl::IInterface> item) override { return TItems::Add(std::move(item)); }

    // --- ISortItems
    rtl::Ref<framework::IBusinessObject> GetBusinessObject(int32_t index) override;
    // An exchange sort by prop1 and, among items equal on it, by prop2 (not stable). -1 without
    // sorting for an empty name or list, or when the first item is no business object or lacks
    // one of the properties (logged). A property of a kind that cannot be compared leaves the
    // order as it is.
    // Throws as CompareItem.
    int32_t SortBy(std::string_view prop1, std::string_view prop2, bool ascending1,
                   bool ascending2) override;

protected:
    bool QueryExtra(const rtl::Guid& iid, void** out) override;
};

// A new empty sorted item list.
rtl::Ref<ISortItems> NewSortItems();

}  // namespace withholdcore
