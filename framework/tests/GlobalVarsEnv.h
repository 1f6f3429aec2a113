#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "svclib/HttpClient.h"
#include "svclib/InstallDir.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "testing/FixtureInstall.h"

namespace framework::testenv {

// A fresh installation folder, a fake factory with the real common functions, the real HTTP
// client and this library's classes registered (as globalsvc registers them), and a fake host
// whose withholding client ("57") lives in the installation folder.
class TGlobalVarsEnv {
public:
    TGlobalVarsEnv() : FPlatform(rtl::MakeRef<testsupport::TFakePlatformManager>()) {
        setenv(svclib::InstallDirEnv, FInstall.Root().c_str(), 1);
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        // The start-up readies the network managers on the shared client.
        Factory().RegisterNamedService(
            svclib::IHttpClient::IID, DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::THttpClient>()));
        ServicesInit("");
        FPlatform->InstallRoot = FInstall.Root().string() + "/";
        FPlatform->AddSubApp("57", "代扣代缴管理", FInstall.Root());
        FPlatform->CurrentSubAppCode = "57";
        FPlatform->RegisterWith(Factory());
    }
    ~TGlobalVarsEnv() {
        ServicesFinal();
        unsetenv(svclib::InstallDirEnv);
    }
    TGlobalVarsEnv(const TGlobalVarsEnv&) = delete;
    TGlobalVarsEnv& operator=(const TGlobalVarsEnv&) = delete;

    testsupport::TFixtureInstall& Install() { return FInstall; }
    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }
    testsupport::TFakePlatformManager& Platform() { return *FPlatform; }
    // The root, created through its accessor as every plug-in gets it.
    rtl::Ref<IGlobalVars> Root() { return GetGlobalVars(); }

    // Whether a trace or error line holds `text`.
    bool Logged(const std::string& text) {
        for (const auto& line : FScope.Debugger().Lines()) {
            if (line.Text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Whether an error or exception line holds `text`.
    bool LoggedError(const std::string& text) { return FScope.Debugger().LoggedError(text); }

private:
    // Declared first: the folder goes last, after the factory has dropped what used it.
    testsupport::TFixtureInstall FInstall;
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<testsupport::TFakePlatformManager> FPlatform;
};

}  // namespace framework::testenv
