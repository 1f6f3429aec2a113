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
#include "withholdcore/details/f_YKYJDetailsCommon.h"

// The records of the tax-deferred pension schedule: the policy row, the per-person summary with
// its rows, their lists and the query condition. Only the pension manager fills them.
namespace withholdcore {

// The checks of a pension account number (empty, longer than 50 characters) and of a check code
// (empty, not four characters), in that order; false with the field and the message of the first
// that fails.
bool CheckPensionAccount(std::string_view account, std::string& fieldName, std::string& message);
bool CheckPensionCheckCode(std::string_view code, std::string& fieldName, std::string& message);

class TUlv_YKYJ_SYYLBXItem : public details::TPersonRowOf<IUlv_YKYJ_SYYLBXItem> {
public:
    ULV_SYYLBX_ITEM_FIELDS(ULV_FIELD_ACCESSORS)
    int32_t Verify(std::string& fieldName, std::string& message, std::string_view) override;
    void Assign(IUlv_YKYJ_SYYLBXItem* source) override { CopyFrom(source); }

    ULV_SYYLBX_ITEM_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_SYYLBXItem, details::TPersonRowOf<IUlv_YKYJ_SYYLBXItem>) {
        ULV_SYYLBX_ITEM_FIELDS(ULV_FIELD_PROP)
    }
};

class TUlv_YKYJ_SYYLBXItems
    : public details::TDetailRowsOf<IUlv_YKYJ_SYYLBXItems, IUlv_YKYJ_SYYLBXItem,
                                    TUlv_YKYJ_SYYLBXItem> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_SYYLBXItems"; }

    rtl::Ref<IUlv_YKYJ_SYYLBXItem> GetSYYLBXItem(int32_t index) override { return RowAt(index); }
    void SetSYYLBXItem(int32_t index, rtl::Ref<IUlv_YKYJ_SYYLBXItem> item) override {
        Put(index, std::move(item));
    }
    void AssignItems(IUlv_YKYJ_SYYLBXItems* source) override {
        // The source may be this list: its rows are taken before it is emptied.
        CopyRows(source, &IUlv_YKYJ_SYYLBXItems::GetSYYLBXItem);
    }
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
    : public details::TDetailSummariesOf<IUlv_YKYJ_SYYLBXSummaryItems, IUlv_YKYJ_SYYLBXSummaryItem,
                                         &IUlv_YKYJ_SYYLBXSummaryItem::GetSYYLBXItems> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_SYYLBXSummaryItems"; }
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
