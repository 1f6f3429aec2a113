#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_QueryConditionOf.h"
#include "framework/f_TypedItems.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXIntf.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXFields.h"

// The records of the tax-deferred pension schedule: the policy row, the per-person summary with
// its rows, their lists and the query condition. Only the pension manager fills them.
namespace withholdcore {

class TUlv_YKYJ_SYYLBXItem : public framework::TBusinessObjectImpl<IUlv_YKYJ_SYYLBXItem> {
public:
    ULV_SYYLBX_ITEM_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Ref<payeecore::INsrItem> GetNsrItem() override { return FNsrItem; }
    void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) override { FNsrItem = std::move(value); }
    std::string GetGH() override { return FNsrItem ? FNsrItem->GetGH() : std::string(); }
    std::string GetXM() override { return FNsrItem ? FNsrItem->GetXM() : std::string(); }
    std::string GetZZHM() override { return FNsrItem ? FNsrItem->GetZZHM() : std::string(); }
    std::string GetZZLX() override { return FNsrItem ? FNsrItem->GetZZLX() : std::string(); }
    int32_t Verify(std::string& fieldName, std::string& message, std::string_view) override;
    void Assign(IUlv_YKYJ_SYYLBXItem* source) override { CopyFrom(source); }
    // The published fields as the business object copies them, then the source's person.
    void CopyFrom(framework::IBusinessObject* source) override;

    ULV_SYYLBX_ITEM_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_SYYLBXItem, framework::TBusinessObjectImpl<IUlv_YKYJ_SYYLBXItem>) {
        ULV_SYYLBX_ITEM_FIELDS(ULV_FIELD_PROP)
    }

private:
    rtl::Ref<payeecore::INsrItem> FNsrItem;
};

class TUlv_YKYJ_SYYLBXItems
    : public framework::TTypedItems<IUlv_YKYJ_SYYLBXItems, IUlv_YKYJ_SYYLBXItem> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_SYYLBXItems"; }

    rtl::Ref<IUlv_YKYJ_SYYLBXItem> GetSYYLBXItem(int32_t index) override;
    void SetSYYLBXItem(int32_t index, rtl::Ref<IUlv_YKYJ_SYYLBXItem> item) override;
    void AssignItems(IUlv_YKYJ_SYYLBXItems* source) override;
};

class TUlv_YKYJ_SYYLBXSummaryItem
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_SYYLBXSummaryItem> {
public:
    TUlv_YKYJ_SYYLBXSummaryItem() : FItems(rtl::MakeRef<TUlv_YKYJ_SYYLBXItems>()) {}
    ~TUlv_YKYJ_SYYLBXSummaryItem() override;

    ULV_SYYLBX_SUMMARY_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Ref<payeecore::INsrItem> GetNsrItem() override { return FNsrItem; }
    void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) override { FNsrItem = std::move(value); }
    rtl::Ref<IUlv_YKYJ_SYYLBXItems> GetSYYLBXItems() override { return FItems; }
    rtl::Currency GetDetailTotal() override;
    int32_t GetFillState() override;
    void Assign(IUlv_YKYJ_SYYLBXSummaryItem* source) override { CopyFrom(source); }
    // Nothing for nil; else the published fields, the person, then new copies of the rows.
    void CopyFrom(framework::IBusinessObject* source) override;

    ULV_SYYLBX_SUMMARY_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_SYYLBXSummaryItem,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_SYYLBXSummaryItem>) {
        ULV_SYYLBX_SUMMARY_FIELDS(ULV_FIELD_PROP)
    }

private:
    rtl::Ref<payeecore::INsrItem> FNsrItem;
    rtl::Ref<IUlv_YKYJ_SYYLBXItems> FItems;
};

class TUlv_YKYJ_SYYLBXSummaryItems
    : public framework::TTypedItems<IUlv_YKYJ_SYYLBXSummaryItems, IUlv_YKYJ_SYYLBXSummaryItem> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_SYYLBXSummaryItems"; }

    int32_t GetFillState() override;
    int32_t GetFilledCount() override;
    rtl::Currency GetDetailTotal() override;
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> GetSummaryItem(int32_t index) override;
    void SetSummaryItem(int32_t index, rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> item) override;
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItem> FindByNSRID(std::string_view nsrid) override;
};

class TUlv_YKYJ_SYYLBXQueryCondition
    : public framework::TQueryConditionOf<IUlv_YKYJ_SYYLBXQueryCondition> {
public:
    ULV_SYYLBX_CONDITION_FIELDS(ULV_FIELD_ACCESSORS)
    ULV_SYYLBX_CONDITION_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_SYYLBXQueryCondition,
                   framework::TQueryConditionOf<IUlv_YKYJ_SYYLBXQueryCondition>) {
        ULV_SYYLBX_CONDITION_FIELDS(ULV_FIELD_PROP)
    }
};

}  // namespace withholdcore
