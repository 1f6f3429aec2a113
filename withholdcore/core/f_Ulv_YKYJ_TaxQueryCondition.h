/*
 * Holds the filter values of an income-row query and offers them both through interface accessors
 * and as named properties. Setters store what they are given unchecked, so a range whose start
 * lies after its end is kept as it is. Construction and InitDefaults both end in ResetConditions,
 * which alone decides the starting values.
 */
#pragma once

#include <string>
#include <string_view>

#include "framework/f_QueryConditionOf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"

namespace withholdcore {

// The query condition of the income-item managers: the person conditions plus the row's own.
// The month range defaults to the current income month, read anew at every reset.
class TUlv_YKYJ_TaxQueryCondition
    : public framework::TQueryConditionOf<IUlv_YKYJ_TaxQueryCondition> {
public:
    TUlv_YKYJ_TaxQueryCondition();

    // The inherited defaults, then ResetConditions(true).
    void InitDefaults() override;

    std::string GetSDXM() override { return FSDXM; }
    rtl::TDateTime GetQSRQ() override { return FQSRQ; }
    rtl::TDateTime GetZZRQ() override { return FZZRQ; }
    std::string GetNSRID() override { return FNSRID; }
    std::string GetSDYF_Q() override { return FSDYF_Q; }
    std::string GetSDYF_Z() override { return FSDYF_Z; }
    rtl::Currency GetSRE_Q() override { return FSRE_Q; }
    rtl::Currency GetSRE_Z() override { return FSRE_Z; }
    void SetSDXM(std::string_view value) override { FSDXM = value; }
    void SetQSRQ(rtl::TDateTime value) override { FQSRQ = value; }
    void SetZZRQ(rtl::TDateTime value) override { FZZRQ = value; }
    void SetNSRID(std::string_view value) override { FNSRID = value; }
    void SetSDYF_Q(std::string_view value) override { FSDYF_Q = value; }
    void SetSDYF_Z(std::string_view value) override { FSDYF_Z = value; }
    void SetSRE_Q(rtl::Currency value) override { FSRE_Q = value; }
    void SetSRE_Z(rtl::Currency value) override { FSRE_Z = value; }
    // With false the present SDXM survives while the other fields here return to their defaults:
    // after SDXM "0101" and NSRID "7", the condition holds "0101" and an empty NSRID.
    void ResetConditions(bool clearSDXM) override;

    std::string FNSRID;
    std::string FSDXM;
    rtl::TDateTime FQSRQ = rtl::MinDateTime;
    rtl::TDateTime FZZRQ = rtl::MinDateTime;
    // A reset puts -1 in both amounts, so an entered 0 stays distinct from the default.
    rtl::Currency FSRE_Q;
    rtl::Currency FSRE_Z;
    // Both ends come from one read of the current month, so a reset never leaves them apart.
    std::string FSDYF_Q;
    std::string FSDYF_Z;

    ULV_PROPERTIES(TUlv_YKYJ_TaxQueryCondition,
                   framework::TQueryConditionOf<IUlv_YKYJ_TaxQueryCondition>) {
        ULV_PROP(NSRID, Str);
        ULV_PROP(SDXM, Str);
        ULV_PROP(QSRQ, Date);
        ULV_PROP(ZZRQ, Date);
        ULV_PROP(SRE_Q, Curr);
        ULV_PROP(SRE_Z, Curr);
        ULV_PROP(SDYF_Q, Str);
        ULV_PROP(SDYF_Z, Str);
    }
};

}  // namespace withholdcore
