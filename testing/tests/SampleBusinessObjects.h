/*
 * Gives tests two ready business objects whose property tables map names to plain fields, to a
 * read-only field and to accessor methods. TSample carries the range of property kinds and can
 * hold a reference to a TOwner, which makes nested objects possible. Rows start from fixed
 * defaults, and one setter counts its calls, so a test can tell a write through the property from
 * a write to the field.
 */
#pragma once

// Business objects with one property of every kind, plus read-only and method-backed ones: the
// property tables' own tests and the grid tests read and write through the same rows.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/BusinessObject.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace testsupport {

enum TColor { clRed, clGreen, clBlue };
// The names stand in the enumerators' order: clGreen has the value 1 and the second name.
ULV_ENUM_INFO(TColor, "clRed", "clGreen", "clBlue")

class TOwner : public framework::TBusinessObject {
public:
    std::string FXM;
    int32_t FNSRID = 0;

    ULV_PROPERTIES(TOwner, framework::TBusinessObject) {
        ULV_PROP(XM, Str);
        ULV_PROP(NSRID, Int);
    }
};

class TSample : public framework::TBusinessObject {
public:
    int32_t FNSRID = 0;
    // Declared as an Int property below, but the field holds just 0 to 255.
    uint8_t FLevel = 0;
    int64_t FBig = 0;
    std::string FXM;
    double FRate = 0;
    rtl::Currency FSRE;
    rtl::TDateTime FCSRQ = 0;
    rtl::TDateTime FSJ = 0;
    rtl::TDateTime FGXSJ = 0;
    // This bool, the TriState and TColor are all declared with the Enum kind, so that kind is
    // tried over three different field types.
    bool FSFGY = false;
    framework::TriState FSFZX = framework::TriState::NO;
    TColor FColor = clRed;
    framework::TSet<TColor> FColors;
    rtl::Ref<TOwner> FOwner;
    rtl::Ref<framework::IBusinessObject> FLink;
    framework::TVariant FAny;
    std::string FCode = "K1";
    std::vector<int> FRows;
    int32_t FNSRZT = 0;
    // Goes up at each SetNSRZT call, also when the value stays the same; assigning FNSRZT directly
    // leaves it alone.
    int FNSRZTSets = 0;

    void SetNSRZT(int32_t value) {
        FNSRZT = value;
        ++FNSRZTSets;
    }
    // Built anew at each call: FXM "A" gives "C:A", an empty FXM gives "C:".
    std::string GetCaption() const { return "C:" + FXM; }

    ULV_PROPERTIES(TSample, framework::TBusinessObject) {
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
        ULV_PROP(Link, Intf);
        ULV_PROP(Any, Variant);
        ULV_PROP_RO(Code, Str);
        ULV_PROP(Rows, DynArray);
        // Names the field for reading and the setter for writing, so a write through the property
        // shows in FNSRZTSets.
        ULV_PROP_ACC(NSRZT, Int, FNSRZT, SetNSRZT);
        ULV_PROP_ACC_RO(Caption, Str, GetCaption);
    }
};

}  // namespace testsupport
