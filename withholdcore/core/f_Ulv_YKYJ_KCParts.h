#pragma once

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "rtl/Currency.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemFields.h"

// The deduction parts of the income rows. Each row creates and owns its parts and publishes them
// as interface-typed properties, so that "BQZXKC.ZFGJJ" reaches an amount. The sums are worked
// out on every read; the parts never fail (a sum beyond the Currency range throws
// rtl::ERangeError, which the amount limit of the rows keeps out of reach).
namespace withholdcore {

class TUlv_YKYJ_BQZXKC : public framework::TBusinessObjectImpl<IUlv_YKYJ_BQZXKC> {
public:
    ULV_BQZXKC_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Currency GetBQZXKCHJ() override;
    void ClearAmounts() override;

    ULV_BQZXKC_FIELDS(ULV_FIELD_MEMBER)
    ULV_PROPERTIES(TUlv_YKYJ_BQZXKC, framework::TBusinessObjectImpl<IUlv_YKYJ_BQZXKC>) {
        ULV_BQZXKC_FIELDS(ULV_FIELD_PROP)
    }
};

class TUlv_YKYJ_BQZXFJKC : public framework::TBusinessObjectImpl<IUlv_YKYJ_BQZXFJKC> {
public:
    ULV_BQZXFJKC_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Currency GetBQZXFJKCHJ() override;
    void ClearAmounts() override;

    ULV_BQZXFJKC_FIELDS(ULV_FIELD_MEMBER)
    ULV_PROPERTIES(TUlv_YKYJ_BQZXFJKC, framework::TBusinessObjectImpl<IUlv_YKYJ_BQZXFJKC>) {
        ULV_BQZXFJKC_FIELDS(ULV_FIELD_PROP)
    }
};

// JCFY counts in BQQTKCHJ only while TJJCFY is set; the owning row sets it at its creation.
class TUlv_YKYJ_BQQTKC : public framework::TBusinessObjectImpl<IUlv_YKYJ_BQQTKC> {
public:
    ULV_BQQTKC_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Currency GetBQQTKCHJ() override;
    // NJ, SYJKBX, SYYLBX and QT become 0; JCFY and TJJCFY stay.
    void ClearAmounts() override;

    ULV_BQQTKC_FIELDS(ULV_FIELD_MEMBER)
    ULV_PROPERTIES(TUlv_YKYJ_BQQTKC, framework::TBusinessObjectImpl<IUlv_YKYJ_BQQTKC>) {
        ULV_BQQTKC_FIELDS(ULV_FIELD_PROP)
    }
};

}  // namespace withholdcore
