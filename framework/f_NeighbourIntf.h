#pragma once

#include <cstdint>
#include <string_view>

#include "framework/f_CommonIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "rtl/Interface.h"

// The services of other plug-ins that the global services call, reduced to what they call (the
// person manager's whole interface, which its plug-in declares). The plug-ins that own them
// register their classes under these GUIDs; the global services reach them only through the
// guarded accessors of f_Accessors.h.
namespace framework {

// The person manager of the person plug-in: its whole interface, declared with the person
// records it hands out (declarations only; the framework links nothing of the plug-in). The
// global services call ChangeSDYF and GetErrorInfo.
using payeecore::ITaxNsrManager;

// The withholding category manager of the withholding plug-in: its whole interface, declared
// by that plug-in. The global services call ReSet.
using withholdcore::IUlv_YKYJ_CategoryManager;

// Category managers of other sub-applications' modules; no library of this system provides
// them. Their reset is the only operation called here.
struct ICategoryManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{C08742A4-FBF6-4C21-909F-2BF5A2AAF5A4}")
    virtual int32_t ReSet() = 0;

protected:
    ~ICategoryManager() = default;
};

struct IUlv_FJM_CategoryManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{9C4607D7-F45C-45F6-932D-9F5899968B93}")
    virtual int32_t ReSet() = 0;

protected:
    ~IUlv_FJM_CategoryManager() = default;
};

}  // namespace framework
