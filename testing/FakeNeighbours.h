#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "framework/f_NeighbourIntf.h"
#include "rtl/Interface.h"

// Stand-ins for the services of the person and withholding plug-ins, registered under their
// real GUIDs so that the accessors create them as they would create the real ones.
namespace testsupport {

class TFakeTaxNsrManager : public rtl::TInterfacedObject<framework::ITaxNsrManager> {
public:
    TFakeTaxNsrManager();
    // Records the month; with FailWith set, fails with code 1000001 and that text.
    int32_t ChangeSDYF(std::string_view sdyf) override;
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    std::string ClassName() const override { return "TTaxNsrManager"; }

    // The fake behind an interface the accessor handed out; nullptr for any other object.
    static TFakeTaxNsrManager* From(const rtl::Ref<framework::ITaxNsrManager>& intf);

    std::vector<std::string> Months;
    std::string FailWith;

private:
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
};

class TFakeYKYJCategoryManager
    : public rtl::TInterfacedObject<framework::IUlv_YKYJ_CategoryManager> {
public:
    // Counts the calls; answers Result.
    int32_t ReSet() override {
        ++ReSetCalls;
        return Result;
    }
    std::string ClassName() const override { return "TUlv_YKYJ_CategoryManager"; }

    static TFakeYKYJCategoryManager* From(
        const rtl::Ref<framework::IUlv_YKYJ_CategoryManager>& intf);

    int ReSetCalls = 0;
    int32_t Result = 0;
};

// Registers both fakes in the shared class registry under their interfaces' GUIDs.
void RegisterNeighbourFakes();

}  // namespace testsupport
