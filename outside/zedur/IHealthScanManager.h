#pragma once

#include <cstdint>
#include <string_view>

#include "rtl/Interface.h"

namespace zedur {

// The health-scan manager of the earlier layout.
struct IHealthScanManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{51B06008-D33F-4479-BDB4-EE453E60952B}")
    // Shows the upgrade notice described by `file` once; a missing file shows nothing.
    virtual void ShowUpgradeNotice(std::string_view file) = 0;
    // Scans the company's data (mode 0: quietly); State is 1 when the scan found something.
    virtual void Scan(int32_t mode) = 0;
    virtual int32_t State() = 0;

protected:
    ~IHealthScanManager() = default;
};

}  // namespace zedur
