#pragma once

// Business rows for the grid tests: one property of every kind.
#include <string>
#include <vector>

#include "framework/BusinessObject.h"
#include "testing/tests/SampleBusinessObjects.h"

namespace viewlib::gridtest {

using testsupport::TOwner;

// The grid's rows: every kind of property and a free text one.
class TRow : public testsupport::TSample {
public:
    std::string FFlag;

    ULV_PROPERTIES(TRow, testsupport::TSample) { ULV_PROP(Flag, Str); }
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
