// The shell of the deduction view plug-in libdeductview.so: the framework exports and the host's
// entry to the six list views. Texts at the exports are UTF-8.
#include <mutex>

#include "deductview/editors/f_ZXFJKCEditors.h"
#include "deductview/listviews/f_ZXFJKCViewManager.h"
#include "framework/f_Exports.h"
#include "framework/f_ServiceFramework.h"
#include "viewlib/forms/ViewEmbedding.h"

ULV_FRAMEWORK_EXPORTS()

// The host hands its window registry over as the application handle (SetAppHandle): views are
// known to the host only by handles of that registry.
ULV_EXPORT int32_t InternalViewCenter(int32_t hostValue, const char* viewCode,
                                      const char* params) {
    try {
        if (const intptr_t app = framework::GetAppHandle())
            viewlib::SetHostWindows(reinterpret_cast<host::IHostWindows*>(app));
        // The list views open the editors through the registry.
        static std::once_flag editors;
        std::call_once(editors, [] { deductview::RegisterDeductionEditors(); });
        return deductview::InternalViewCenter(hostValue, viewCode ? viewCode : "",
                                              params ? params : "");
    } catch (...) {
        return -1;
    }
}
