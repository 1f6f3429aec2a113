/*
 * Finds the company to log in for a registration request: through the local windows and a choice
 * among the valid companies, by taxpayer number, or by registering with a ticket. Process in the
 * base stores the request and calls the variant's DoProcess, which works through the company
 * manager and hands the company back by reference. An empty company means either a failure,
 * described in the helper's error info, or a user who backed out. Each DoProcess runs its steps
 * under RunGuarded and drops the company when that reports a nonzero result.
 */
#include "admincore/core/f_DKDJSystemLoginHelper.h"

#include "admincore/core/f_AdminUtils.h"
#include "admincore/core/f_DKDJAccessors.h"
#include "admincore/core/f_DKDJCompanyManager.h"
#include "admincore/core/f_DKDJLoginMarker.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace admincore {

using framework::DebugLogError;
using framework::IKjywrInfo;
using framework::IKjywrInfos;

namespace {

// The user gets this general text when a view is missing; the log line written beside it names the
// view.
constexpr const char* SystemErrorText = "系统错误，请联系服务提供商。";

// Whether the host keeps several companies open: the company manager's portal link knows.
bool HostMutilCompanyMode(IDKDJCompanyManager& manager) {
    // PelmarReact is reached through the concrete class, so the interface is cast first. A manager
    // of another class, or one without a portal link, counts as single-company mode.
    auto* own = dynamic_cast<TDKDJCompanyManager*>(manager.GetObject());
    auto portal = own ? own->PelmarReact() : nullptr;
    return portal && portal->GetMultiCompanyMode();
}

// The host's own failure text of a ticket start; the stand-in host has none.
bool HostLastFailure(std::string&) { return false; }

// The tax number of the company the host asks to switch to; empty when it asks for none.
std::string SwitchKjywrbm() {
    auto platform = framework::GlobalVarsPlatformManager();
    return framework::GlobalVarsBaseFuncs()->GetParamValue(platform->GetStartParams(),
                                                           "SwitchKjywrbm");
}

// The login window is shown when the identity check wants it or the local password is on.
bool LoginWindowWanted() {
    // Either condition is enough, and a nonzero login state answers before the operators are
    // looked at. With neither manager present no window is wanted.
    if (auto identity = GetIdentityManager(); identity && identity->GetLoginState() != 0)
        return true;
    auto operators = GetCZYManager();
    return operators && operators->GetSFQY();
}

}  // namespace

// Null comes back only for a null list; when nothing matches the result is an empty list, so
// callers can tell the cases apart by count. The comparison is exact, and the given list is left
// unchanged.
rtl::Ref<IKjywrInfos> FilterByKJYWRBM(IKjywrInfos* companies, std::string_view nsrsbh) {
    if (!companies) return nullptr;
    auto found = framework::GetGlobalVars()->NewKjywrInfos();
    for (int32_t i = 0; i < companies->GetCount(); ++i) {
        auto company = companies->GetInfo(i);
        if (company->GetKJYWRBM() == nsrsbh) found->Add(company);
    }
    return found;
}

// Picks the lowest KJYWRID whatever the list order; a null or empty list gives an empty result.
// The strict comparison keeps the first of equals: for ids 7, 3, 3 the second entry is chosen.
rtl::Ref<IKjywrInfo> SelectMinKJYWR(IKjywrInfos* companies) {
    rtl::Ref<IKjywrInfo> chosen;
    if (!companies) return chosen;
    for (int32_t i = 0; i < companies->GetCount(); ++i) {
        auto company = companies->GetInfo(i);
        if (!chosen || company->GetKJYWRID() < chosen->GetKJYWRID()) chosen = company;
    }
    return chosen;
}

// --- the base

TDKDJSystemLoginHelperBase::TDKDJSystemLoginHelperBase()
    : FErrorInfo(framework::CreateErrorInfo()) {}

void TDKDJSystemLoginHelperBase::Process(IDKDJRegisteInfo* request, svclib::IProgressView* view,
                                         rtl::Ref<IKjywrInfo>& company) {
    company = nullptr;
    // Stored before the null check, so a null request also replaces the one left from an earlier
    // call.
    FRegInfo = rtl::Ref<IDKDJRegisteInfo>(request);
    if (!request) {
        FErrorInfo->SetError(CompanyErrorOwn, "参数传入异常。");
        DebugLogError("TDKDJSystemLoginHelperBase.Process ARegInfo = nil，提示：" +
                      FErrorInfo->GetErrorMsg());
        return;
    }
    auto progress = framework::ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(view));
    DoProcess(*progress, company);
}

void TDKDJSystemLoginHelperBase::TakeManagerError(IDKDJCompanyManager& manager) {
    // Copies the manager's error into the helper's own, which is the one PreLoginProcess passes
    // on.
    FErrorInfo->Assign(manager.GetErrorInfo().Get());
}

// --- the user's own login

void TDKDJSystemLoginHelperCommon::DoProcess(svclib::IProgressView&,
                                             rtl::Ref<IKjywrInfo>& company) {
    company = nullptr;
    const int32_t result =
        framework::RunGuarded(FErrorInfo.Get(), "TDKDJSystemLoginHelperCommon.DoProcess", [&] {
            auto manager = GetDKDJCompanyManager();
            auto valid = manager->GetValidCompanies();
            // A null list means the companies could not be obtained and is an error, whereas an
            // empty list is valid and leads to registration below.
            if (!valid) {
                TakeManagerError(*manager);
                return;
            }
            const std::string switchTo = SwitchKjywrbm();
            // A switch from the host chooses the company; the local password is asked all the same.
            if (LoginWindowWanted()) {
                auto login = manager->GetLoginView();
                if (!login) {
                    FErrorInfo->SetError(CompanyErrorOwn, SystemErrorText);
                    DebugLogError(
                        "TDKDJSystemLoginHelperCommon.DoProcess FOwner.DUDILoginView = "
                        "nil，外部提示：" +
                        FErrorInfo->GetErrorMsg());
                    return;
                }
                std::string text;
                // Leaves the company empty without setting an error, so a login that was not
                // completed ends quietly.
                if (!login->ShowLongin(text)) return;
            }

            if (valid->GetCount() == 0) {
                auto registe = manager->GetRegisteView();
                if (!registe) {
                    FErrorInfo->SetError(CompanyErrorOwn, SystemErrorText);
                    DebugLogError(
                        "TDKDJSystemLoginHelperCommon.DoProcess FOwner.RegisteView = "
                        "nil，外部提示：" +
                        FErrorInfo->GetErrorMsg());
                    return;
                }
                rtl::Ref<IKjywrInfo> registered;
                // Both a nonzero result and a missing company end the start-up here without an
                // error being set.
                if (registe->ShowRegiste(FRegInfo.Get(), registered) != 0 || !registered) return;
                // The wizard has logged the company in.
                SetLoginMarker(registered->GetKJYWRBM());
                company = registered;
            } else if (valid->GetCount() == 1) {
                company = valid->GetInfo(0);
            } else {
                // An empty switchTo stops the loop before its first pass. The first match wins,
                // and a number that matches nothing falls through to the ordinary choice below.
                for (int32_t i = 0; !switchTo.empty() && i < valid->GetCount(); ++i) {
                    auto candidate = valid->GetInfo(i);
                    if (rtl::SameText(candidate->GetKJYWRBM(), switchTo)) {
                        company = candidate;
                        break;
                    }
                }
                if (!company) {
                    // The selector needs both the portal's multi-company mode and the
                    // configuration switch; if either is off, the company is chosen without
                    // asking.
                    if (HostMutilCompanyMode(*manager) &&
                        framework::GlobalVarsSysConfig()->GetShowCompMgr()) {
                        auto selector = manager->GetMutilSelector();
                        if (!selector) {
                            FErrorInfo->SetError(CompanyErrorOwn, SystemErrorText);
                            DebugLogError(
                                "TDKDJSystemLoginHelperCommon.DoProcess FOwner.MutilSelector = "
                                "nil，外部提示：" +
                                FErrorInfo->GetErrorMsg());
                            return;
                        }
                        // The selector may leave the company empty; the welcome view is then
                        // skipped and no error is set here.
                        selector->Select(valid.Get(), company);
                    } else {
                        // Makes the automatic choice repeatable: ids 12, 5, 9 give 5 in whatever
                        // order they are listed.
                        company = SelectMinKJYWR(valid.Get());
                    }
                }
            }
            if (company) {
                // The welcome view is optional, and its absence does not affect the login.
                if (auto welcome = manager->GetWelcomeView()) welcome->ShowWelcome();
            }
        });
    // A step can fail after the company was set, for example while the welcome view is shown;
    // clearing it keeps a failed run from handing back a company.
    if (result != 0) company = nullptr;
}

// --- by taxpayer number

void TDKDJSystemLoginHelperNSRSBH::DoProcess(svclib::IProgressView& view,
                                             rtl::Ref<IKjywrInfo>& company) {
    company = nullptr;
    const int32_t result =
        framework::RunGuarded(FErrorInfo.Get(), "TDKDJSystemLoginHelperNSRSBH.DoProcess", [&] {
            auto manager = GetDKDJCompanyManager();
            auto valid = manager->GetValidCompanies();
            if (!valid) {
                TakeManagerError(*manager);
                return;
            }
            const std::string nsrsbh = FRegInfo->GetKJYWRBM();
            auto matches = FilterByKJYWRBM(valid.Get(), nsrsbh);
            // One match is taken as it is, and two or more are refused rather than guessed
            // between. With no match the number is unknown locally, so the same request goes to
            // the manager for registration.
            if (matches->GetCount() == 1) {
                company = matches->GetInfo(0);
            } else if (matches->GetCount() > 1) {
                FErrorInfo->SetError(CompanyErrorOwn, "扣缴义务人信息异常，请联系服务提供商。");
                DebugLogError(rtl::Format(
                    "TDKDJSystemLoginHelperNSRSBH.DoProcess 税号【%s】存在多个有效企业。",
                    {nsrsbh}));
            } else {
                manager->RegisteCompany(FRegInfo.Get(), &view, company);
                if (!company) TakeManagerError(*manager);
            }
        });
    if (result != 0) company = nullptr;
}

// --- by portal ticket

void TDKDJSystemLoginHelperTicket::DoProcess(svclib::IProgressView& view,
                                             rtl::Ref<IKjywrInfo>& company) {
    company = nullptr;
    const int32_t result =
        framework::RunGuarded(FErrorInfo.Get(), "TDKDJSystemLoginHelperTicket.DoProcess", [&] {
            auto manager = GetDKDJCompanyManager();
            // The request is not looked up among the valid companies first, unlike in the taxpayer
            // number variant; registration itself has to deliver the company.
            manager->RegisteCompany(FRegInfo.Get(), &view, company);
            if (company) return;
            std::string failure;
            // A failure text from the host would take precedence. HostLastFailure answers false,
            // so the reason comes from the manager's error info.
            if (HostLastFailure(failure)) {
                FErrorInfo->SetError(CompanyErrorOwn, failure);
                DebugLogError("TDKDJSystemLoginHelperTicket.DoProcess 升级失败：" + failure);
            } else {
                TakeManagerError(*manager);
            }
        });
    if (result != 0) company = nullptr;
}

}  // namespace admincore
