#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"

// The company manager's link to the host portal: the portal's own company records and the
// host's company context. Without a portal (the stand-in host, tests) every step succeeds and
// changes nothing.
namespace admincore {

struct IDKDJPelmarReact : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{5C0F6A7E-21B4-4C8D-9E3A-7B61D2F04A19}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // Completes the portal's record of `company` before it is stored or updated; false with
    // the reason in the error info.
    virtual bool BaseInfoPerfection(framework::IKjywrInfo* company) = 0;
    // Announces the updated data of a company; false with the reason in the error info.
    virtual bool UpdateCompanyInfo(framework::IKjywrInfo* company) = 0;
    // Starts the change tool for a company whose tax number the tax authority now reports
    // differently (`changed` holds the new data); the client closes afterwards.
    virtual void ChangeKJYWRBM(framework::IKjywrInfo* company, framework::IKjywrInfo* changed) = 0;
    // Removes an unregistered company from the portal.
    virtual bool DeletePelmarCompany(framework::IKjywrInfo* company) = 0;
    // Shows the company in the host frame's caption.
    virtual void RefreshFrameCompanyInfo(framework::IKjywrInfo* company) = 0;

    // --- the host's company context
    // The name of the host's current company (its second company text).
    virtual std::string GetCurrentCompanyName() = 0;
    // Whether the host keeps several companies open and switches between them itself.
    virtual bool GetMultiCompanyMode() = 0;
    // Makes the company of `kjywrbm` the host's current one; 0 on success.
    virtual int32_t SwitchCompanyContext(std::string_view kjywrbm) = 0;
    // The portal's id of the company of `kjywrbm`; empty when the portal does not list it.
    virtual std::string GetPortalCompanyId(std::string_view kjywrbm) = 0;
    // Selects the portal's company `id` (-1: none) after a login; `flag` 0.
    virtual void SelectPortalCompany(int32_t id, int32_t flag) = 0;

protected:
    ~IDKDJPelmarReact() = default;
};

}  // namespace admincore
