/*
 * Gives views canned declaration and calculation answers that a case steers through two public
 * fields, Info and Uncalculated. Both fields are read at the moment of the call, so a change made
 * after registration shows at the next query. The remaining calculation operations do no work:
 * they return fixed results and hand back null references where an object is asked for.
 */
#pragma once

#include <string>
#include <vector>

#include "framework/f_Accessors.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "testing/FakeNeighbours.h"
#include "withholdcore/api/f_YKYJTaxCalcIntf.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

// The declaration and calculation managers of the views' state tests.
namespace withholdview::testing {

using namespace withholdcore;

// The declaration manager of the month, holding the record a case gives it.
class TDeclareManager : public testsupport::TNullYKYJDeclareManager {
public:
    std::string GetSDYF() override { return "201903"; }
    // A null Info goes out as a null record, which is how a case stands for a month without a
    // declaration.
    void GetCurDeclareInfo(rtl::Ref<IUlv_DeclareInfo>& info) override { info = Info; }
    rtl::Ref<IUlv_DeclareInfo> Info;
};

// The calculation manager: the persons awaiting calculation are the ones a case names.
class TCalcManager : public rtl::TInterfacedObject<IYKYJTaxCalcManager> {
public:
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return {}; }
    bool Init(svclib::IProgressView*) override { return true; }
    void NewCalcItem(std::string_view, rtl::Ref<IYKYJCalcItem>& item) override { item = {}; }
    int32_t LoadData(std::string_view, rtl::Ref<IYKYJCalcItems>&, rtl::Ref<IYKYJCalcItems>&,
                     svclib::IProgressView*) override {
        return 0;
    }
    int32_t CalcTax(IYKYJCalcItems*, std::string_view, svclib::IProgressView*) override {
        return 0;
    }
    int32_t CalcTax(IYKYJCalcItem*, svclib::IProgressView*) override { return 0; }
    int32_t CalcTax(svclib::IProgressView*) override { return 0; }
    void NewCalcItems(rtl::Ref<IYKYJCalcItems>& items) override { items = {}; }
    bool ExportItems(rtl::IInterface*, std::string_view, svclib::IProgressView*,
                     std::string_view) override {
        return false;
    }
    int32_t DeleteInvalidItems(IYKYJCalcItems*) override { return 0; }
    void NewCalcFilter(rtl::Ref<IYKYJCalcFilter>& filter) override { filter = {}; }
    // Builds a new list per call through the global person manager, which must therefore be
    // available by then. With {"P1"} in Uncalculated the list gets one person; with the field
    // empty nothing is added.
    void UnCalcClerkList(rtl::Ref<payeecore::INsrItems>& persons) override {
        persons = payeecore::TaxNsrManager()->NewNsrItems();
        for (const std::string& id : Uncalculated)
            persons->Add(rtl::Query<rtl::IInterface>(details::CompanyPerson(id)));
    }
    bool Summarize(svclib::IProgressView*) override { return true; }
    std::vector<std::string> Uncalculated;
};

}  // namespace withholdview::testing
