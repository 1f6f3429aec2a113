// The shell of the person view plug-in libpayeeview.so: the framework exports and the host's
// entry to the person view.
#include "framework/f_Exports.h"
#include "framework/f_ServiceFramework.h"
#include "payeeview/f_FrmNsrMgrView.h"
#include "viewlib/forms/ViewEmbedding.h"

ULV_FRAMEWORK_EXPORTS()

// The host hands its window registry over as the application handle (SetAppHandle); the three
// integers are not read.
ULV_EXPORT int32_t ShowNSRInfoMgr(int32_t a, int32_t b, int32_t c) {
    try {
        if (const intptr_t app = framework::GetAppHandle())
            viewlib::SetHostWindows(reinterpret_cast<host::IHostWindows*>(app));
        return payeeview::ShowNSRInfoMgr(a, b, c);
    } catch (...) {
        return -1;
    }
}
