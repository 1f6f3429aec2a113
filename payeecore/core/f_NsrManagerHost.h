#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/f_CommonIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Interface.h"

namespace payeecore {

// What the person manager lends to the units that load and save persons for it (TNsrLoader,
// TNsrSaver): its two person lists, its error info, its counters and the few services of its
// own they need. The manager implements it and outlives both units.
class INsrManagerHost {
public:
    // All persons of the current company.
    virtual rtl::Ref<INsrItems> HostAllNsrItems() = 0;
    // The persons valid in the current income month; the same objects as in the list above.
    virtual rtl::Ref<INsrItems> HostCurSdyfNsrItems() = 0;
    virtual rtl::Ref<framework::IErrorInfo> HostErrorInfo() = 0;
    // Sets the nine counters from the month list.
    virtual void RecountCurSdyf() = 0;
    // Adds to the counters the persons just appended to the month list, none of them listed
    // before: a save of new persons need not count every person of the month again.
    virtual void CountAddedCurSdyf(INsrItems& added) {
        (void)added;
        RecountCurSdyf();
    }
    // Writes the nine counters to the counter file.
    virtual void WriteNsrCounters() = 0;
    // The data-changed notices of NSRJCXXZB, NSRJCXXBDB and NSRJCXXFB.
    virtual void NotifyNsrTablesChanged() = 0;
    // "F" and 17 digits, never the same twice.
    virtual std::string NewUniqueID() = 0;
    // The caption of the property's column in the person grid; empty when it has none.
    virtual std::string ColumnCaptionOf(std::string_view propName) = 0;
    // The name of an identity-verification state.
    virtual std::string RZZTNameOf(int32_t code) = 0;
    // The check-digit hint flag of the imports.
    virtual void SetVerifyHint(bool value) = 0;

protected:
    ~INsrManagerHost() = default;
};

}  // namespace payeecore
