#pragma once

#include "framework/BusinessObject.h"
#include "rtl/Interface.h"

// The identity credential for the insurance information platform, per company, income month and kind.
namespace withholdcore {

struct IUlv_YKYJ_ZBXZDDKManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{2764092C-6DFE-468A-AD8A-0CE30A2FD4BE}")
protected:
    ~IUlv_YKYJ_ZBXZDDKManager() = default;
};

}  // namespace withholdcore
