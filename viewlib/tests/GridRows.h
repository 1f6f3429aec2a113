#pragma once

// Business rows for the grid tests: one property of every kind.
#include <string>
#include <vector>

#include "framework/BusinessObject.h"
#include "rtl/DateTime.h"

namespace viewlib::gridtest {

enum TColor { clRed, clGreen, clBlue };
ULV_ENUM_INFO(TColor, "clRed", "clGreen", "clBlue")

class TOwner : public framework::TBusinessObject {
public:
    std::string FXM;
    ULV_PROPERTIES(TOwner, framework::TBusinessObject) { ULV_PROP(XM, Str); }
};

class TRow : public framework::TBusinessObject {
public:
    int32_t FNSRID = 0;
    uint8_t FLevel = 0;
    int64_t FBig = 0;
    std::string FXM;
    double FRate = 0;
    rtl::Currency FSRE;
    rtl::TDateTime FCSRQ = 0;
    rtl::TDateTime FSJ = 0;
    rtl::TDateTime FGXSJ = 0;
    bool FSFGY = false;
    framework::TriState FSFZX = framework::TriState::NO;
    TColor FColor = clRed;
    framework::TSet<TColor> FColors;
    rtl::Ref<TOwner> FOwner;
    framework::TVariant FAny;
    std::string FCode = "K1";
    std::string FFlag;
    rtl::Ref<framework::IBusinessObject> FLink;
    std::vector<int> FRows;
    int32_t FNSRZT = 0;
    int FNSRZTSets = 0;

    void SetNSRZT(int32_t value) {
        FNSRZT = value;
        ++FNSRZTSets;
    }
    std::string GetCaption() const { return "C:" + FXM; }

    ULV_PROPERTIES(TRow, framework::TBusinessObject) {
        ULV_PROP(NSRID, Int);
        ULV_PROP(Level, Int);
        ULV_PROP(Big, Int64);
        ULV_PROP(XM, Str);
        ULV_PROP(Rate, Float);
        ULV_PROP(SRE, Curr);
        ULV_PROP(CSRQ, Date);
        ULV_PROP(SJ, Time);
        ULV_PROP(GXSJ, DateTime);
        ULV_PROP(SFGY, Enum);
        ULV_PROP(SFZX, Enum);
        ULV_PROP(Color, Enum);
        ULV_PROP(Colors, Set);
        ULV_PROP(Owner, Obj);
        ULV_PROP(Any, Variant);
        ULV_PROP_RO(Code, Str);
        ULV_PROP(Flag, Str);
        ULV_PROP(Link, Intf);
        ULV_PROP(Rows, DynArray);
        ULV_PROP_ACC(NSRZT, Int, FNSRZT, SetNSRZT);
        ULV_PROP_ACC_RO(Caption, Str, GetCaption);
    }
};

inline rtl::Ref<framework::IBusinessObject> MakeRow(int id, const std::string& xm, double rate,
                                                    const char* sre) {
    auto* r = new TRow;
    r->FNSRID = id;
    r->FXM = xm;
    r->FRate = rate;
    r->FSRE = rtl::Currency::Parse(sre);
    return rtl::Ref<framework::IBusinessObject>(r);
}

}  // namespace viewlib::gridtest
