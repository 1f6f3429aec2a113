#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "payeecore/core/f_NsrCommon.h"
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

    std::string GetBDYF() override { return FBDYF; }
    std::string GetSDYF() override { return FSDYF; }
    bool GetSFGY() override { return FSFGY; }
    int32_t GetNSRZT() override { return FNSRZT; }
    bool GetSFGD() override { return FSFGD; }
    bool GetSFCJLSGL() override { return FSFCJLSGL; }
    void SetNSRZT(int32_t value) override { FNSRZT = value; }
    void SetSFCJLSGL(bool value) override { FSFCJLSGL = value; }
    void SetSFGD(bool value) override { FSFGD = value; }
    void SetSFGY(bool value) override { FSFGY = value; }
    void SetBDYF(std::string_view value) override { FBDYF = value; }
    void SetSDYF(std::string_view value) override { FSDYF = value; }
    int32_t GetMonthAmount() override;

    int32_t FNSRZT = 0;
    bool FSFGY = true;
    bool FSFGD = false;
    bool FSFCJLSGL = false;
    std::string FSDYF;
    std::string FBDYF = OpenEndMonth;

    ULV_PROPERTIES(TNsrBDItem, framework::TBusinessObjectImpl<INsrBDItem>) {
        ULV_PROP(NSRZT, Int);
        ULV_PROP(SFGY, Enum);
        ULV_PROP(SFGD, Enum);
        ULV_PROP(SFCJLSGL, Enum);
        ULV_PROP(SDYF, Str);
        ULV_PROP(BDYF, Str);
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
