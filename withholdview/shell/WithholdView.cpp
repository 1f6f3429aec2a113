// The shell of the withholding view plug-in libwithholdview.so: the framework exports and the
// host's entry to the views. Texts at the exports are UTF-8.
#include "framework/f_Exports.h"
#include "framework/f_ServiceFramework.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "withholdview/f_YKYJViewCenter.h"
#include "withholdview/import/f_FrmImportConfig.h"
#include "withholdview/reduction/f_FrmZBXInsurance.h"
#include "withholdview/reportfill/f_FrmYKYJReportFill.h"

ULV_FRAMEWORK_EXPORTS()

namespace {

// The report fill view reaches the units built beside it through its hooks.
void InstallReportFillSteps() {
    static const bool installed = [] {
        auto& hooks = withholdview::ReportFillHooks();
        hooks.PromtImp = [](std::string& month, withholdcore::IUlv_YKYJ_TaxItemManager* manager) {
            auto wage = rtl::Query<withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ>(manager);
            int32_t choice = withholdview::import::icNone;
            if (!wage || !withholdview::import::ShowPromtImp(month, choice, wage.Get()))
                return 0;
            return static_cast<int>(choice);
        };
        hooks.ShowSYJKBX = [](const std::string& code) { withholdview::ShowSYJKBX(code); };
        hooks.ShowSYYLBX = [](const std::string& code) { withholdview::ShowSYYLBX(code); };
        return true;
    }();
    (void)installed;
}

}  // namespace

// The host hands its window registry over as the application handle (SetAppHandle): views are
// known to the host only by handles of that registry.
ULV_EXPORT int32_t InternalViewCenter(int32_t hostValue, const char* viewCode,
                                      const char* params) {
    try {
        InstallReportFillSteps();
        if (const intptr_t app = framework::GetAppHandle())
            viewlib::SetHostWindows(reinterpret_cast<host::IHostWindows*>(app));
        return withholdview::InternalViewCenter(hostValue, viewCode ? viewCode : "",
                                                params ? params : "");
    } catch (...) {
        return -1;
    }
}
