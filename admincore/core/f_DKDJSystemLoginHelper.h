#pragma once

#include <string>
#include <string_view>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The system-login helpers: each finds the company to log in for one pre-login variant, among the
// companies registered on this computer (with the windows the entry views plugged into the
// company manager) or by registering it through the company manager.
namespace admincore {

struct ISystemLoginHelper : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{55F3F00F-7C85-4138-A17A-214356A13062}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // The company found; empty with the reason in the error info (left unchanged when the user
    // cancelled a window).
    virtual void Process(IDKDJRegisteInfo* request, svclib::IProgressView* view,
                         rtl::Ref<framework::IKjywrInfo>& company) = 0;

protected:
    ~ISystemLoginHelper() = default;
};

// The entries of `companies` whose KJYWRBM equals `nsrsbh` exactly, in order, as a new list;
// empty when no list is given.
rtl::Ref<framework::IKjywrInfos> FilterByKJYWRBM(framework::IKjywrInfos* companies,
                                                 std::string_view nsrsbh);
// The company with the smallest KJYWRID (the first among equal ones); empty for an empty list.
rtl::Ref<framework::IKjywrInfo> SelectMinKJYWR(framework::IKjywrInfos* companies);

class TDKDJSystemLoginHelperBase : public rtl::TInterfacedObject<ISystemLoginHelper> {
public:
    TDKDJSystemLoginHelperBase();
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    void Process(IDKDJRegisteInfo* request, svclib::IProgressView* view,
                 rtl::Ref<framework::IKjywrInfo>& company) override;

protected:
    virtual void DoProcess(svclib::IProgressView& view,
                           rtl::Ref<framework::IKjywrInfo>& company) = 0;
    // Copies the company manager's error info into the helper's.
    void TakeManagerError(IDKDJCompanyManager& manager);

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    rtl::Ref<IDKDJRegisteInfo> FRegInfo;
};

// The user's own login at this computer.
class TDKDJSystemLoginHelperCommon : public TDKDJSystemLoginHelperBase {
public:
    std::string ClassName() const override { return "TDKDJSystemLoginHelperCommon"; }

protected:
    void DoProcess(svclib::IProgressView& view, rtl::Ref<framework::IKjywrInfo>& company) override;
};

// The request's taxpayer number among the valid companies, else registration.
class TDKDJSystemLoginHelperNSRSBH : public TDKDJSystemLoginHelperBase {
public:
    std::string ClassName() const override { return "TDKDJSystemLoginHelperNSRSBH"; }

protected:
    void DoProcess(svclib::IProgressView& view, rtl::Ref<framework::IKjywrInfo>& company) override;
};

// Registration with a portal ticket.
class TDKDJSystemLoginHelperTicket : public TDKDJSystemLoginHelperBase {
public:
    std::string ClassName() const override { return "TDKDJSystemLoginHelperTicket"; }

protected:
    void DoProcess(svclib::IProgressView& view, rtl::Ref<framework::IKjywrInfo>& company) override;
};

}  // namespace admincore
