/*
 * Turns what the host supplied at start-up into a registration request and has a system-login
 * helper find the company for it. PreLoginProcess in the base drives the variants in one order:
 * Init fills the request and picks the helper, VerifyRegisteInfo checks the request, and the
 * helper's Process yields the company. The variants differ in what their Init puts into the shared
 * request and which helper it creates. Errors are gathered in the base's error info, and the
 * company stays empty.
 */
#include "admincore/core/f_DKDJPreLoginImpl.h"

#include <exception>

#include "admincore/core/f_DKDJCompanyManager.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "host/IPlatformManager.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace admincore {

namespace {

constexpr int32_t ErrorOwn = 1;

}  // namespace

bool IsBeijingArea(const std::string& code) { return code == "11" || code == "1100"; }
bool IsShanghaiArea(const std::string& code) { return code == "31" || code == "3100"; }

TDKDJPreLoginBase::TDKDJPreLoginBase(TPreLoginType type)
    : FErrorInfo(framework::CreateErrorInfo()),
      FPreLoginType(type),
      FRegInfo(rtl::MakeRef<TDKDJRegisteInfo>()) {
    // Without a platform manager the code stays empty, which matches neither area test.
    if (auto platform = framework::GetPlatformManager()) FAreaCode = platform->GetCurrentXZQHDM();
}

template <class F>
bool TDKDJPreLoginBase::InitOnce(const char* name, F&& body) {
    // The qualified call reads FInited directly; a plain Init() would dispatch to the derived
    // Init, which calls InitOnce again, and recurse without end.
    if (TDKDJPreLoginBase::Init()) return true;
    try {
        body();
        // Set only after the body has finished, so a throw leaves it false and the next Init runs
        // the whole body again.
        FInited = true;
        return true;
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FErrorInfo.Get(), name, e.what());
        return false;
    }
}

bool TDKDJPreLoginBase::VerifyRegisteInfo() {
    std::string message;
    if (FRegInfo->Verify(message)) return true;
    FErrorInfo->SetError(ErrorOwn, message);
    return false;
}

void TDKDJPreLoginBase::PreLoginProcess(svclib::IProgressView* view,
                                        rtl::Ref<framework::IKjywrInfo>& company) {
    company = nullptr;
    framework::DebugEnter("TDKDJPreLoginBase.PreLoginProcess");
    try {
        auto progress = framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(view));
        // Init must come first because it fills the request that VerifyRegisteInfo reads.
        if (!Init() || !VerifyRegisteInfo()) return;
        if (!FHelper) throw rtl::Exception("处理预登录数据异常。");
        FHelper->Process(FRegInfo.Get(), progress.Get(), company);
        // The helper keeps its own error info, so its reason has to be copied for callers of this
        // object.
        if (!company) FErrorInfo->Assign(FHelper->GetErrorInfo().Get());
    } catch (const std::exception& e) {
        company = nullptr;
        framework::ReportGuardedError(FErrorInfo.Get(), "TDKDJPreLoginBase.PreLoginProcess",
                                      e.what());
    }
}

bool TDKDJPreLoginShortCut::Init() {
    return InitOnce("TDKDJPreLoginShortCut.Init", [&] {
        FRegInfo->Clear();
        // The request stays cleared here, which is why this variant overrides VerifyRegisteInfo to
        // accept it.
        FHelper = rtl::MakeRef<TDKDJSystemLoginHelperCommon>();
    });
}

bool TDKDJPreLoginPelmar::Init() {
    return InitOnce("TDKDJPreLoginPelmar.Init", [&] {
        FRegInfo->Clear();
        if (auto platform = framework::GetPlatformManager())
            FRegInfo->SetKJYWRBM(platform->GetCurrentKJYWRBM());
        if (FPortal) FRegInfo->SetKJYWRMC(FPortal->GetCurrentCompanyName());
        FRegInfo->SetRegisteType(0);
        FHelper = rtl::MakeRef<TDKDJSystemLoginHelperNSRSBH>();
    });
}

bool TDKDJPreLoginThird::Init() {
    return InitOnce("TDKDJPreLoginThird.Init", [&] {
        auto platform = framework::GetPlatformManager();
        if (!platform) throw rtl::Exception("创建平台管理接口失败！");
        // With region "3100" the number comes from "nsrsbh"; with "1100" the ticket decides
        // between a company switch (type 0) and a ticket login (type 1).
        if (!IsBeijingArea(FAreaCode)) {
            FRegInfo->SetKJYWRBM(platform->GetStartParam("nsrsbh"));
            FRegInfo->SetRegisteType(0);
        } else {
            const std::string ticket = platform->GetStartParam("ticket");
            if (rtl::SameText(ticket, CompanySwitchTicket)) {
                auto funcs = framework::GetBaseFuncs();
                const std::string params = platform->GetStartParams();
                std::string nsrsbh = funcs->GetParamValue(params, "SwitchKjywrbm");
                if (nsrsbh.empty()) nsrsbh = funcs->GetParamValue(params, "NSRSBH");
                FRegInfo->SetKJYWRBM(nsrsbh);
                FRegInfo->SetRegisteType(0);
            } else {
                FRegInfo->SetLoginParam(ticket);
                FRegInfo->SetRegisteType(1);
            }
        }
        // Type 1 is set only together with the login parameter above, so the ticket helper always
        // finds one set.
        if (FRegInfo->GetRegisteType() == 1)
            FHelper = rtl::MakeRef<TDKDJSystemLoginHelperTicket>();
        else
            FHelper = rtl::MakeRef<TDKDJSystemLoginHelperNSRSBH>();
    });
}

}  // namespace admincore
