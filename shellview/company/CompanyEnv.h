#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "dbgate/IDBMechanism.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IUIService.h"

// What the company dialogs talk to; DefaultCompanyEnv wires the services and hostlib.
namespace shellview::company {

struct TCompanyEnv {
    std::function<rtl::Ref<admincore::ICZYManager>()> Operator;
    std::function<rtl::Ref<admincore::IIdentityManager>()> Identity;
    std::function<rtl::Ref<admincore::IDKDJCompanyManager>()> Companies;
    std::function<rtl::Ref<svclib::IUIService>()> UI;
    std::function<rtl::Ref<svclib::IBaseFuncs>()> BaseFuncs;
    // The identity-document kinds: their names in order, and a name's code (0 for none).
    std::function<std::vector<std::string>()> KindNames;
    std::function<int32_t(const std::string& name)> KindCode;
    std::function<rtl::Ref<dbgate::IDBMechanism>()> MainDB;
    std::function<rtl::Ref<framework::IKjywrInfo>()> CurrentCompany;
    std::function<void(std::string_view)> SplashStatus;
    std::function<void()> StopSplashStatus;
    // The host's company context: taxpayer number and parameter text.
    std::function<void(const std::string& kjywrbm, const std::string& params)> SwitchCompanyContext;
    std::function<void(std::string_view)> Log;
    std::function<void(std::string_view)> LogError;
};
TCompanyEnv DefaultCompanyEnv();

// The UI service's message box; nothing without one.
void ShowText(const TCompanyEnv& env, std::string_view text);

}  // namespace shellview::company
