/*
 * Holds the search flags and the paging used with persons, built on the framework's general
 * classes. The query condition adds five switches to the inherited condition and keeps them as
 * plain values behind the interface. The page info keeps no paging state itself: page size, index,
 * lists and error info live in the one inner object it creates at construction. Init or
 * InitWithNewPage hands that object its list, and the two person-list getters ask what it returns
 * for the person interface.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_QueryCondition.h"
#include "framework/f_QueryConditionOf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Guid.h"
#include "rtl/Interface.h"

namespace payeecore {

// The person query condition: the framework's condition with the advanced search flags, all
// false when created.
class TNsrQueryCondition : public framework::TQueryConditionOf<INsrQueryCondition> {
public:
    TNsrQueryCondition();

    // Resets the inherited conditions and HasAdvOption; the four month flags stay.
    void InitDefaults() override;

    bool GetHasAdvOption() override { return FHasAdvOption; }
    void SetHasAdvOption(bool value) override { FHasAdvOption = value; }
    bool GetBYWSK() override { return FBYWSK; }
    bool GetBYWSR() override { return FBYWSR; }
    bool GetSYWSK() override { return FSYWSK; }
    bool GetSYWSR() override { return FSYWSR; }
    void SetBYWSK(bool value) override { FBYWSK = value; }
    void SetBYWSR(bool value) override { FBYWSR = value; }
    void SetSYWSK(bool value) override { FSYWSK = value; }
    void SetSYWSR(bool value) override { FSYWSR = value; }

    bool FHasAdvOption = false;
    bool FBYWSR = false;
    bool FBYWSK = false;
    bool FSYWSR = false;
    bool FSYWSK = false;

    ULV_PROPERTIES(TNsrQueryCondition, framework::TQueryConditionOf<INsrQueryCondition>) {
        ULV_PROP(HasAdvOption, Enum);
        ULV_PROP(BYWSR, Enum);
        ULV_PROP(BYWSK, Enum);
        ULV_PROP(SYWSR, Enum);
        ULV_PROP(SYWSK, Enum);
    }
};

// The person grid's paging: every page-info operation goes to an inner page info created through
// the service factory (the framework's own when the factory offers none); the lists come back as
// person lists.
class TNsrPageInfo : public rtl::TInterfacedObject<INsrPageInfo> {
public:
    // Creates the inner page info at once, so the forwarding methods need no null test.
    TNsrPageInfo();

    std::string ClassName() const override { return "TNsrPageInfo"; }

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FInner->GetErrorInfo(); }
    int32_t GetRecordCount() override { return FInner->GetRecordCount(); }
    int32_t GetPageCount() override { return FInner->GetPageCount(); }
    int32_t GetPageSize() override { return FInner->GetPageSize(); }
    int32_t GetPageIndex() override { return FInner->GetPageIndex(); }
    rtl::Ref<framework::IItems> GetItems() override { return FInner->GetItems(); }
    rtl::Ref<framework::IItems> GetPageItems() override { return FInner->GetPageItems(); }
    void SetPageIndex(int32_t index) override { FInner->SetPageIndex(index); }
    void SetPageSize(int32_t size) override { FInner->SetPageSize(size); }
    // Answers with the inner page info's object, not this wrapper; code that needs the wrapper
    // must keep its own reference.
    rtl::TObject* GetObject() override { return FInner->GetObject(); }
    int32_t Init(rtl::Ref<framework::IItems> items, rtl::Ref<framework::IItems> pageItems,
                 int32_t pageSize) override {
        return FInner->Init(std::move(items), std::move(pageItems), pageSize);
    }
    bool Next() override { return FInner->Next(); }
    bool Prior() override { return FInner->Prior(); }
    void GotoPage(int32_t index) override { FInner->GotoPage(index); }
    bool IsLast() override { return FInner->IsLast(); }
    bool IsFirst() override { return FInner->IsFirst(); }
    void Rebuild() override { FInner->Rebuild(); }
    int32_t InitWithNewPage(rtl::Ref<framework::IItems> items, int32_t pageSize) override {
        return FInner->InitWithNewPage(std::move(items), pageSize);
    }

    // The same list as GetItems, asked for its person interface: nothing is copied, and a list
    // that was not built as a person list gives an empty reference.
    rtl::Ref<INsrItems> GetNsrItems() override { return rtl::Query<INsrItems>(GetItems()); }
    rtl::Ref<INsrItems> GetPageNsrItems() override { return rtl::Query<INsrItems>(GetPageItems()); }

private:
    // Set once by the constructor and not replaced afterwards; it holds the paging state the
    // methods above read and change.
    rtl::Ref<framework::IPageInfo> FInner;
};

}  // namespace payeecore
