#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rtl/Interface.h"

namespace zedur {

// The hot-spot collection manager: events, data and step timings of the earlier layout.
struct IRDCJManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{D8D1919B-676E-4CA0-AD05-1C32CB59DB79}")
    virtual void RecordEvent(std::string_view code, std::string_view title) = 0;
    virtual void RecordData(std::string_view json) = 0;
    // A named measure, e.g. a start step and its milliseconds as text.
    virtual void RecordTiming(std::string_view name, std::string_view value, int kind) = 0;
    // What was recorded since the start, one "name=value" per timing, in order.
    virtual std::vector<std::string> Timings() = 0;

protected:
    ~IRDCJManager() = default;
};

}  // namespace zedur
