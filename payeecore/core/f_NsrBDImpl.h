#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_NsrFields.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "payeecore/core/f_TypedItems.h"

namespace payeecore {

// A change row: created for the current income month, open-ended, an employee in normal state.
// Construction reads the current income month from the global variables.
class TNsrBDItem : public framework::TBusinessObjectImpl<INsrBDItem> {
public:
    TNsrBDItem();
    // A row about to be filled from a stored one: SDYF stays empty instead of asking the global
    // variables for a month that is replaced at once.
    struct TStoredRow {};
    explicit TNsrBDItem(TStoredRow) {}

    ULV_PERSON_CHANGE_FIELDS(ULV_FIELD_ACCESSORS)
    int32_t GetMonthAmount() override;

    ULV_PERSON_CHANGE_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TNsrBDItem, framework::TBusinessObjectImpl<INsrBDItem>) {
        ULV_PERSON_CHANGE_FIELDS(ULV_FIELD_PROP)
    }
};

// Whether two rows carry the same state and flags.
bool SameBDFlags(INsrBDItem& a, INsrBDItem& b);
// Gives `target` the state and flags of `source`.
void CopyBDFlags(INsrBDItem& source, INsrBDItem& target);

class TNsrBDItems : public TTypedItems<INsrBDItems, INsrBDItem> {
public:
    std::string ClassName() const override { return "TNsrBDItems"; }

    rtl::Ref<INsrBDItem> GetNsrBDItem(int32_t index) override { return At(index); }
    rtl::Ref<INsrBDItem> GetNsrBDItemBySDYF(std::string_view month) override;
    int32_t IndexOfNsrBDItem(INsrBDItem* item) override { return IndexOfObject(item); }
    int32_t IndexOfSDYF(std::string_view month) override;
    int32_t AddNsrBDItem(rtl::Ref<INsrBDItem> item) override { return Append(std::move(item)); }
    void InsertNsrBDItem(int32_t index, rtl::Ref<INsrBDItem> item) override {
        InsertAt(index, std::move(item));
    }
    int32_t RemoveNsrBDItem(INsrBDItem* item) override;
    int32_t RefreshNsrBDItems(rtl::Ref<INsrBDItem> item) override;
    rtl::Ref<INsrBDItem> NewNsrBDItem() override;
    void AssignNsrBDItems(INsrBDItems* other) override;

private:
    // Puts a changed chain back in canonical form.
    void Normalise();
    void SortBySDYF();
    void MergeSameStart();
    void ChainEnds();
    void MergeSameFlags();
    // Makes `row` (which covers `cur` and differs from `item`) give way to `item` in `cur`.
    void SplitAround(int32_t pos, INsrBDItem& row, const rtl::Ref<INsrBDItem>& item,
                     const std::string& cur);
};

}  // namespace payeecore
