#pragma once

#include <cstdint>
#include <string>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "framework/BusinessObject.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// How the company of a start-up is found: by the local login window, by the host portal's current
// company, or by a third party's start parameters.
namespace admincore {

enum TPreLoginType : uint8_t { ptShortcut = 0, ptPelmar = 1, ptThird = 2, ptValueAdd = 3 };
ULV_ENUM_INFO(TPreLoginType, "ptShortcut", "ptPelmar", "ptThird", "ptValueAdd")

struct IDKDJPreLogin : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{E02553C5-4C9A-4F48-9442-F8F30A66B597}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    virtual TPreLoginType GetPreLoginType() = 0;
    // The region code the host gave when the variant was made.
    virtual std::string GetAreaCode() = 0;
    // The company to log in; empty with the reason in the error info (unless the user cancelled).
    virtual void PreLoginProcess(svclib::IProgressView* view,
                                 rtl::Ref<framework::IKjywrInfo>& company) = 0;

protected:
    ~IDKDJPreLogin() = default;
};

}  // namespace admincore
