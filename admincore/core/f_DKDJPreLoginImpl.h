#pragma once

#include <string>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "admincore/api/f_DKDJPelmarReactIntf.h"
#include "admincore/core/f_DKDJPreLogin.h"
#include "admincore/core/f_DKDJSystemLoginHelper.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

// The pre-login variants: how the company of a start-up is looked for. Each fills a registration
// request from what the host gave and hands it to its system-login helper.
namespace admincore {

class TDKDJPreLoginBase : public rtl::TInterfacedObject<IDKDJPreLogin> {
public:
    explicit TDKDJPreLoginBase(TPreLoginType type);

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    TPreLoginType GetPreLoginType() override { return FPreLoginType; }
    std::string GetAreaCode() override { return FAreaCode; }
    void PreLoginProcess(svclib::IProgressView* view,
                         rtl::Ref<framework::IKjywrInfo>& company) override;

    IDKDJRegisteInfo& RegisteInfo() const { return *FRegInfo; }

protected:
    // Whether the variant is initialised; a derived Init prepares the request and the helper
    // once and answers true, or false with the reason in the error info.
    virtual bool Init() { return FInited; }
    virtual bool VerifyRegisteInfo();
    // Runs a derived Init's body once, with the failure logged under `name`.
    template <class F>
    bool InitOnce(const char* name, F&& body);

    bool FInited = false;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    TPreLoginType FPreLoginType;
    rtl::Ref<ISystemLoginHelper> FHelper;
    rtl::Ref<IDKDJRegisteInfo> FRegInfo;
    std::string FAreaCode;
};

// The user's own login at this computer.
class TDKDJPreLoginShortCut : public TDKDJPreLoginBase {
public:
    TDKDJPreLoginShortCut() : TDKDJPreLoginBase(ptShortcut) {}
    std::string ClassName() const override { return "TDKDJPreLoginShortCut"; }

protected:
    bool Init() override;
    bool VerifyRegisteInfo() override { return true; }
};

// The host portal's current company; `portal` gives the company's name.
class TDKDJPreLoginPelmar : public TDKDJPreLoginBase {
public:
    explicit TDKDJPreLoginPelmar(rtl::Ref<IDKDJPelmarReact> portal)
        : TDKDJPreLoginBase(ptPelmar), FPortal(std::move(portal)) {}
    std::string ClassName() const override { return "TDKDJPreLoginPelmar"; }

protected:
    bool Init() override;

private:
    rtl::Ref<IDKDJPelmarReact> FPortal;
};

// A third party's start parameters: a taxpayer number, a company switch or a portal ticket.
class TDKDJPreLoginThird : public TDKDJPreLoginBase {
public:
    TDKDJPreLoginThird() : TDKDJPreLoginBase(ptThird) {}
    std::string ClassName() const override { return "TDKDJPreLoginThird"; }

protected:
    bool Init() override;
};

// Whether the region code is Beijing's ("11" or "1100").
bool IsBeijingArea(const std::string& code);
// Whether the region code is Shanghai's ("31" or "3100").
bool IsShanghaiArea(const std::string& code);

}  // namespace admincore
