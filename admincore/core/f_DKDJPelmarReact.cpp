/*
 * Chooses the portal link that the rest of the program talks to. The host's portal is asked first;
 * without one, a stand-alone link answers instead, so callers get a working object either way and
 * need no branch of their own.
 */
#include "admincore/core/f_DKDJPelmarReact.h"

#include <string>
#include <string_view>

#include "admincore/core/f_DKDJPortalSync.h"
#include "framework/f_CommonIntf.h"

namespace admincore {

namespace {

class TDKDJNoPortal : public rtl::TInterfacedObject<IDKDJPelmarReact> {
public:
    std::string ClassName() const override { return "TPelmarReact"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    bool BaseInfoPerfection(framework::IKjywrInfo*) override { return true; }
    bool UpdateCompanyInfo(framework::IKjywrInfo*) override { return true; }
    void ChangeKJYWRBM(framework::IKjywrInfo*, framework::IKjywrInfo*) override {}
    bool DeletePelmarCompany(framework::IKjywrInfo*) override { return true; }
    void RefreshFrameCompanyInfo(framework::IKjywrInfo*) override {}
    std::string GetCurrentCompanyName() override { return {}; }
    bool GetMultiCompanyMode() override { return false; }
    int32_t SwitchCompanyContext(std::string_view) override { return 0; }
    std::string GetPortalCompanyId(std::string_view) override { return {}; }
    void SelectPortalCompany(int32_t, int32_t) override {}

private:
    // Callers may read the error info after any step, so it exists here too, though none of these
    // methods writes to it.
    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
};

}  // namespace

rtl::Ref<IDKDJPelmarReact> NewPelmarReact() {
    // An empty result means that the host offers no portal, not that a portal call failed.
    if (auto sync = NewHostPortalSync()) return sync;
    return rtl::MakeRef<TDKDJNoPortal>();
}

}  // namespace admincore
