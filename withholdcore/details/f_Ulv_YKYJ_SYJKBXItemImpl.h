#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_QueryConditionOf.h"
#include "framework/f_TypedItems.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYJKBXIntf.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXFields.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

// The records of the health insurance schedule: the policy row, the per-person summary with its
// rows, their lists and the query condition. Only the health insurance manager fills them.
namespace withholdcore {

// Characters a policy code must not contain, in the order the message lists them.
inline constexpr std::array<std::string_view, 10> SYSBMIllegalChars = {"（", "’",  "‘",  "<",  ">",
                                                                       "&",  "\"", "）", "；", "'"};

// Whether the code, as GBK bytes, is 18 long, ends in "1" and starts with a year from 2015 on.
bool IsValidSYSBM(std::string_view sysbm);

// Whether the code holds one of SYSBMIllegalChars, and their list as the message names them.
bool ContainsIllegalSYSBMChar(std::string_view sysbm);
std::string SYSBMIllegalCharsText();

// The code's checks in order (empty, the rule, the characters); false with field "SYSBM" and the
// message of the first that fails.
bool CheckSYSBM(std::string_view sysbm, std::string& fieldName, std::string& message);

// The premiums' checks in order: the annual premium, the monthly premium and the month's
// deduction each not 0 (with refuseNegative not below 0 either) and within the largest amount,
// then the monthly premium not above the annual one; false with the field and the message of
// the first that fails.
bool CheckPremiums(rtl::Currency ndbf, rtl::Currency ydbf, rtl::Currency bqkcje,
                   bool refuseNegative, std::string& fieldName, std::string& message);

class TUlv_YKYJ_SYJKBXItem : public details::TPersonRowOf<IUlv_YKYJ_SYJKBXItem> {
public:
    ULV_SYJKBX_ITEM_FIELDS(ULV_FIELD_ACCESSORS)
    int32_t Verify(std::string& fieldName, std::string& message) override;
    void Assign(IUlv_YKYJ_SYJKBXItem* source) override { CopyFrom(source); }

    ULV_SYJKBX_ITEM_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_SYJKBXItem, details::TPersonRowOf<IUlv_YKYJ_SYJKBXItem>) {
        ULV_SYJKBX_ITEM_FIELDS(ULV_FIELD_PROP)
    }
};

class TUlv_YKYJ_SYJKBXItems
    : public details::TDetailRowsOf<IUlv_YKYJ_SYJKBXItems, IUlv_YKYJ_SYJKBXItem,
                                    TUlv_YKYJ_SYJKBXItem> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_SYJKBXItems"; }

    rtl::Ref<IUlv_YKYJ_SYJKBXItem> GetSYJKBXItem(int32_t index) override { return RowAt(index); }
    void SetSYJKBXItem(int32_t index, rtl::Ref<IUlv_YKYJ_SYJKBXItem> item) override {
        Put(index, std::move(item));
    }
    void AssignItems(IUlv_YKYJ_SYJKBXItems* source) override {
        // The source may be this list: its rows are taken before it is emptied.
        CopyRows(source, &IUlv_YKYJ_SYJKBXItems::GetSYJKBXItem);
    }
};

class TUlv_YKYJ_SYJKBXSummaryItem
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_SYJKBXSummaryItem> {
public:
    TUlv_YKYJ_SYJKBXSummaryItem() : FItems(rtl::MakeRef<TUlv_YKYJ_SYJKBXItems>()) {}
    ~TUlv_YKYJ_SYJKBXSummaryItem() override;

    ULV_SYJKBX_SUMMARY_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Ref<payeecore::INsrItem> GetNsrItem() override { return FNsrItem; }
    void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) override { FNsrItem = std::move(value); }
    rtl::Ref<IUlv_YKYJ_SYJKBXItems> GetSYJKBXItems() override { return FItems; }
    rtl::Currency GetDetailTotal() override;
    int32_t GetFillState() override;
    void Assign(IUlv_YKYJ_SYJKBXSummaryItem* source) override { CopyFrom(source); }
    // The published fields, the person, then new copies of the source's rows.
    void CopyFrom(framework::IBusinessObject* source) override;

    ULV_SYJKBX_SUMMARY_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_SYJKBXSummaryItem,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_SYJKBXSummaryItem>) {
        ULV_SYJKBX_SUMMARY_FIELDS(ULV_FIELD_PROP)
    }

private:
    rtl::Ref<payeecore::INsrItem> FNsrItem;
    rtl::Ref<IUlv_YKYJ_SYJKBXItems> FItems;
};

class TUlv_YKYJ_SYJKBXSummaryItems
    : public details::TDetailSummariesOf<IUlv_YKYJ_SYJKBXSummaryItems, IUlv_YKYJ_SYJKBXSummaryItem,
                                         &IUlv_YKYJ_SYJKBXSummaryItem::GetSYJKBXItems> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_SYJKBXSummaryItems"; }
};

class TUlv_YKYJ_SYJKBXQueryCondition
    : public framework::TQueryConditionOf<IUlv_YKYJ_SYJKBXQueryCondition> {
public:
    ULV_SYJKBX_CONDITION_FIELDS(ULV_FIELD_ACCESSORS)
    ULV_SYJKBX_CONDITION_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_SYJKBXQueryCondition,
                   framework::TQueryConditionOf<IUlv_YKYJ_SYJKBXQueryCondition>) {
        ULV_SYJKBX_CONDITION_FIELDS(ULV_FIELD_PROP)
    }
};

}  // namespace withholdcore
