#pragma once

#include "framework/BusinessObject.h"
#include "rtl/Interface.h"

// The insurance information platform's pension-insurance policies of the month and their take-over.
namespace withholdcore {

struct IUlv_YKYJ_ZBXSYYLBXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{7FB9EE17-5D9E-4AEA-8796-C780562F88DD}")
protected:
    ~IUlv_YKYJ_ZBXSYYLBXManager() = default;
};

}  // namespace withholdcore
