#pragma once

#include <cstdint>
#include <string_view>

#include "rtl/Currency.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_ItemRowFields.h"
#include "withholdcore/core/f_Ulv_YKYJ_ItemRowImpl.h"

// The rows of the three items with an expense deduction FY: labour remuneration, royalties and
// franchise fees. FY is 800 for an income up to 4000 and 20 % above (DefaultFY); their other
// deductions count JCFY in their sum. Royalties also keep a minimum tax-free share.
namespace withholdcore {

template <class I>
class TUlv_YKYJ_TaxItemFYT : public TUlv_YKYJ_ItemRowT<I> {
public:
    TUlv_YKYJ_TaxItemFYT() : TUlv_YKYJ_ItemRowT<I>(true) {}

    ULV_TAXITEM_FGZXJ_FIELDS(ULV_FIELD_ACCESSORS)

    // FY := DefaultFY, then the item's own derivation. Never throws: a failure is logged as
    // "[<class>.Calc]" and the fields set before it stay.
    void Calc(std::string_view params) override;

    ULV_TAXITEM_FGZXJ_FIELDS(ULV_FIELD_MEMBER)

protected:
    // The item's derivations after FY.
    // Throws rtl::Exception when the common functions cannot be had.
    virtual void CalcItem(std::string_view) {}

    // F: FY differs from DefaultFY.
    // Throws rtl::Exception when the common functions cannot be had.
    void CheckFY(TRowVerify& run);
    // M: MSSD above the larger of SRE - FY and 0.
    void CheckMSSDAfterFY(TRowVerify& run);
};

extern template class TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemLWBC>;
extern template class TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemGCSD>;
extern template class TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemTXQSYFSD>;

// Labour remuneration (劳务报酬所得).
class TUlv_YKYJ_TaxItemLWBC : public TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemLWBC> {
public:
    // The income row's checks, then A, H, P, F, M, SYYLBX below 0, J, B. Never throws.
    int32_t Verify(std::string_view rowId) override;

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemLWBC, TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemLWBC>) {
        ULV_TAXITEM_FGZXJ_FIELDS(ULV_FIELD_PROP)
    }
};

// Royalties (稿酬所得).
class TUlv_YKYJ_TaxItemGCSD : public TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemGCSD> {
public:
    // (SRE - FY) x 30 %, rounded to two decimals by the common functions, at least 0.
    // Throws rtl::Exception when the common functions cannot be had.
    rtl::Currency MinMSSD() override;
    // The income row's checks, then A, F, MSSD below MinMSSD, M, B. Never throws.
    int32_t Verify(std::string_view rowId) override;

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemGCSD, TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemGCSD>) {
        ULV_TAXITEM_FGZXJ_FIELDS(ULV_FIELD_PROP)
    }

protected:
    // A row read from a workbook ("SAVETYPE=IMPORT_EXCEL") gets at least MinMSSD as MSSD.
    void CalcItem(std::string_view params) override;
};

// Franchise fees (特许权使用费所得).
class TUlv_YKYJ_TaxItemTXQSYFSD : public TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemTXQSYFSD> {
public:
    // The income row's checks, then A, F, M, J, B. Never throws.
    int32_t Verify(std::string_view rowId) override;

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemTXQSYFSD, TUlv_YKYJ_TaxItemFYT<IUlv_YKYJ_TaxItemTXQSYFSD>) {
        ULV_TAXITEM_FGZXJ_FIELDS(ULV_FIELD_PROP)
    }
};

}  // namespace withholdcore
