#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_TypedItems.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYJKBXMgrIntf.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXFields.h"

// The records of the platform's health-insurance policies: the policy with its check against the
// income rows, the policy list and the listing's condition.
namespace withholdcore {

class TUlv_YKYK_ZBXSYJKBXItem : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYJKBXItem> {
public:
    ULV_ZBXSYJKBX_ITEM_FIELDS(ULV_FIELD_ACCESSORS)
    std::string GetExtra() override { return FExtra; }
    void SetExtra(std::string_view value) override { FExtra = value; }
    // Through the manager the category manager hands out; empty without one.
    std::string GetBDZTCaption() override;
    std::string GetDKZTCaption() override;
    int32_t Verify(IUlv_YKYJ_TaxItems* rows, std::string& fieldName, std::string_view param,
                   std::string& message) override;
    // An 18-character code ending in "1" whose first four characters are a year from 2015 on.
    bool CheckSYSBMRule();

    ULV_ZBXSYJKBX_ITEM_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYK_ZBXSYJKBXItem,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYJKBXItem>) {
        ULV_ZBXSYJKBX_ITEM_FIELDS(ULV_FIELD_PROP)
    }

private:
    rtl::TCompactString FExtra;
};

class TUlv_YKYK_ZBXSYJKBXItems
    : public framework::TTypedItems<IUlv_YKYJ_ZBXSYJKBXItems, IUlv_YKYJ_ZBXSYJKBXItem> {
public:
    std::string ClassName() const override { return "TUlv_YKYK_ZBXSYJKBXItems"; }
    int32_t AddZBXSYJKBXItem(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> item) override {
        return Append(std::move(item));
    }
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> GetZBXSYJKBXItem(int32_t index) override {
        if (index < 0 || index >= Count()) return {};
        return At(index);
    }
};

class TUlv_YKYJ_ZBXSYJKBXQueryCondition
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYJKBXQueryCondition> {
public:
    ULV_ZBXSYJKBX_CONDITION_FIELDS(ULV_FIELD_ACCESSORS)
    ULV_ZBXSYJKBX_CONDITION_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYJKBXQueryCondition,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYJKBXQueryCondition>) {
        ULV_ZBXSYJKBX_CONDITION_FIELDS(ULV_FIELD_PROP)
    }
};

}  // namespace withholdcore
