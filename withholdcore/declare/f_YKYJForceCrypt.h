#pragma once

#include "framework/f_ServiceFramework.h"
#include "rtl/Interface.h"
#include "svclib/IListService.h"
#include "svclib/IServiceFactory.h"

namespace withholdcore {

// "Force_Crypt" in the factory's shared list while a declaration's request is sent: the network
// manager then encrypts the request with the file cipher. Removed on every way out; a value
// that was there before stays.
class TForceCryptScope {
public:
    TForceCryptScope() {
        auto factory = framework::GetServiceFactory();
        FParams = factory ? factory->GetParams() : nullptr;
        if (FParams && FParams->IndexOf(Name) < 0) {
            FParams->Add(Name, "1");
            FAdded = true;
        }
    }
    ~TForceCryptScope() {
        if (!FAdded) return;
        const int32_t index = FParams->IndexOf(Name);
        if (index >= 0) FParams->Delete(index);
    }
    TForceCryptScope(const TForceCryptScope&) = delete;
    TForceCryptScope& operator=(const TForceCryptScope&) = delete;

private:
    static constexpr const char* Name = "Force_Crypt";
    rtl::Ref<svclib::INamedStringList> FParams;
    bool FAdded = false;
};

}  // namespace withholdcore
