#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_Accessors.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"
#include "withholdcore/calc/f_YKYJCalcFields.h"

namespace withholdcore {

// Company, income month and person of a calculation record, for every record interface I that
// extends IYKYJCalcBase (the calculation records and the previous-period rows). A new one has
// KJYWRID 0, an empty month and no person.
template <class I>
class TYKYJCalcBase : public framework::TBusinessObjectImpl<I> {
    static_assert(std::is_base_of_v<IYKYJCalcBase, I>, "I must be a calculation record");

public:
    ULV_YKYJ_CALC_BASE_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Ref<payeecore::INsrItem> GetNsrItem() override { return FNsrItem; }
    std::string GetNSRID() override { return FNsrItem ? FNsrItem->GetNSRID() : std::string(); }
    std::string GetXM() override { return FNsrItem ? FNsrItem->GetXM() : std::string(); }
    std::string GetZZLX() override { return FNsrItem ? FNsrItem->GetZZLX() : std::string(); }
    std::string GetZZHM() override { return FNsrItem ? FNsrItem->GetZZHM() : std::string(); }
    void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) override { FNsrItem = std::move(value); }
    // The person is the truth: an NSRID that no person of the company has leaves the record
    // without one.
    // Throws what the person manager throws before it is initialised.
    void SetNSRID(std::string_view value) override {
        rtl::Ref<payeecore::INsrItem> found;
        if (auto manager = payeecore::TaxNsrManager()) {
            if (auto persons = manager->GetAllNsrItems()) {
                const int32_t index = persons->IndexOfNsrID(value);
                if (index >= 0) found = persons->GetNsrItem(index);
            }
        }
        FNsrItem = std::move(found);
    }
    // Every published property of the source by name, then the source's person.
    // Throws as IBusinessObject::CopyFrom.
    void AssignFrom(IYKYJCalcBase* source) override {
        if (!source) return;
        this->CopyFrom(source);
        FNsrItem = source->GetNsrItem();
    }

    ULV_YKYJ_CALC_BASE_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TYKYJCalcBase, framework::TBusinessObjectImpl<I>) {
        ULV_YKYJ_CALC_BASE_FIELDS(ULV_FIELD_PROP)
        ULV_PROP_ACC(NSRID, Str, GetNSRID, SetNSRID);
    }

private:
    rtl::Ref<payeecore::INsrItem> FNsrItem;
};

}  // namespace withholdcore
