#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "codedict/f_CodeDictImpl.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_SimpleCodeDicts.h"
#include "codedict/f_ZZLXCodeDict.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "rtl/Exceptions.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "testing/FakeServiceFactory.h"

namespace payeecore::testenv {

// The code-dictionary service with the two dictionaries the person units read made directly:
// the certificate types are built in and the countries answer their fixed codes unloaded, so no
// database is needed.
class TTestCodeDictService : public codedict::TCodeDictService {
public:
    rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict() override { return FZZLX; }
    rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() override { return FGJDQ; }

private:
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX =
        rtl::Query<codedict::IZZLXCodeDict>(rtl::MakeRef<codedict::TZZLXCodeDict>());
    rtl::Ref<codedict::IGJDQCodeDict> FGJDQ =
        rtl::Query<codedict::IGJDQCodeDict>(rtl::MakeRef<codedict::TGJDQCodeDict>());
};

// A fake factory with the real common functions, the framework's classes (the global variables
// among them) and the dictionaries above; the current income month is 201903.
class TNsrTestEnv {
public:
    static constexpr const char* Month = "201903";

    TNsrTestEnv() {
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        framework::ServicesInit("");
        Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TTestCodeDictService>()));
        SetSDYF(Month);
    }
    ~TNsrTestEnv() { framework::ServicesFinal(); }
    TNsrTestEnv(const TNsrTestEnv&) = delete;
    TNsrTestEnv& operator=(const TNsrTestEnv&) = delete;

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }

    static void SetSDYF(std::string_view month) {
        framework::GetGlobalVars()->GetSystemBusinessInfo()->SetSDYF(month);
    }

    // Whether an error line holds `text`.
    bool LoggedError(std::string_view text) {
        for (const auto& line : FScope.Debugger().Lines()) {
            const bool error = line.Kind == testsupport::TDebugLine::Error ||
                               line.Kind == testsupport::TDebugLine::Exception;
            if (error && line.Text.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    testsupport::TFakeFactoryScope FScope;
};

// A new person with certificate type, number, name and staff number.
inline rtl::Ref<INsrItem> NewPerson(std::string_view zzlx, std::string_view zzhm,
                                    std::string_view xm = "", std::string_view gh = "") {
    rtl::Ref<INsrItem> person = rtl::MakeRef<TNsrItem>();
    person->SetZZLX(zzlx);
    person->SetZZHM(zzhm);
    person->SetXM(xm);
    person->SetGH(gh);
    return person;
}

}  // namespace payeecore::testenv
