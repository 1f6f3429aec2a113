/*
 * Turns the two field tables into classes: each table is expanded for accessors, for members and
 * for properties, so a field added to a table reaches all three. Beside the generated part stand a
 * caption looked up through the manager, the check of a policy against the income rows, and a
 * typed list.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_TypedItems.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYYLBXMgrIntf.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXFields.h"

// The records of the platform's pension policies: the policy, its list and the listing's
// condition. Only the platform pension manager fills them.
namespace withholdcore {

class TUlv_YKYJ_ZBXSYYLBXItem : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYYLBXItem> {
public:
    ULV_ZBXSYYLBX_ITEM_FIELDS(ULV_FIELD_ACCESSORS)
    // The platform pension manager's caption of DKZT.
    std::string GetDKZTCaption() override;
    // Returns 0 for a policy that may be taken over and -1 otherwise; message can be filled in
    // both cases, and the rows' pension deductions are changed on the way.
    int32_t Verify(IUlv_YKYJ_TaxItems* rows, std::string& fieldName, std::string_view param,
                   std::string& message) override;

    ULV_ZBXSYYLBX_ITEM_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYYLBXItem,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYYLBXItem>) {
        ULV_ZBXSYYLBX_ITEM_FIELDS(ULV_FIELD_PROP)
    }
};

class TUlv_YKYJ_ZBXSYYLBXItems
    : public framework::TTypedItems<IUlv_YKYJ_ZBXSYYLBXItems, IUlv_YKYJ_ZBXSYYLBXItem> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_ZBXSYYLBXItems"; }
    using TTypedItems::Add;
    int32_t Add(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> item) override { return Append(std::move(item)); }
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> GetZBXSYYLBXItem(int32_t index) override {
        // An index outside the list gives an empty reference instead of reaching At.
        if (index < 0 || index >= Count()) return {};
        return At(index);
    }
};

class TUlv_YKYJ_ZBXSYYLBXQueryCondition
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYYLBXQueryCondition> {
public:
    ULV_ZBXSYYLBX_CONDITION_FIELDS(ULV_FIELD_ACCESSORS)
    ULV_ZBXSYYLBX_CONDITION_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYYLBXQueryCondition,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYYLBXQueryCondition>) {
        ULV_ZBXSYYLBX_CONDITION_FIELDS(ULV_FIELD_PROP)
    }
};

}  // namespace withholdcore
