#pragma once

#include "framework/BusinessObject.h"
#include "rtl/Interface.h"

// The insurance information platform's health-insurance policies of the month and their take-over.
namespace withholdcore {

struct IUlv_YKYJ_ZBXSYJKBXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{CEAB2BA9-D58B-4C55-AD80-42E7E707C364}")
protected:
    ~IUlv_YKYJ_ZBXSYJKBXManager() = default;
};

}  // namespace withholdcore
