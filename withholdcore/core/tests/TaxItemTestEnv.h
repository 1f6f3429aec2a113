/*
 * Builds the service surroundings an income row needs without a database. TRowTestEnv registers a
 * fake platform with one fake main connection, then the common functions, starts the framework's
 * services and adds a dictionary service. Its destructor stops the services while the factory and
 * the connection still exist. Tests steer it through the connection's public fields and the
 * constructor's flag, create linked persons with Person, and read the captured log through
 * LoggedError.
 */
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_CodeDictImpl.h"
#include "codedict/f_SDXMCodeDict.h"
#include "codedict/f_ZZLXCodeDict.h"
#include "dbgate/IDBMechanism.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstImpl.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "rtl/Interface.h"
#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"

// What the income rows and their list need around them: the real common functions, the
// framework's classes, the certificate-type and income-item dictionaries built in, and a main
// connection whose type and columns a test sets.
namespace withholdcore::testenv {

// Without the income-item dictionary when asked, as when its rules cannot be read.
class TRowCodeDictService : public codedict::TCodeDictService {
public:
    // With false the income-item reference stays null and GetSDXMCodeDict returns that null; the
    // certificate-type dictionary is present either way.
    explicit TRowCodeDictService(bool withSDXM) {
        if (withSDXM) {
            FSDXM = rtl::Query<codedict::ISDXMCodeDict>(rtl::MakeRef<codedict::TSDXMCodeDict>());
        }
    }
    rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict() override { return FZZLX; }
    rtl::Ref<codedict::ISDXMCodeDict> GetSDXMCodeDict() override { return FSDXM; }

private:
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX =
        rtl::Query<codedict::IZZLXCodeDict>(rtl::MakeRef<codedict::TZZLXCodeDict>());
    rtl::Ref<codedict::ISDXMCodeDict> FSDXM;
};

// A connection that only answers its type and which "table.field" pairs exist.
class TFakeConnection : public rtl::TInterfacedObject<dbgate::IDBMechanism> {
public:
    std::string DBType = "SQLITE";
    // Entries must be in upper case, because FieldExists converts only its arguments: a query for
    // Ulv_YKYJ_GZXJB and ID searches for "ULV_YKYJ_GZXJB.ID".
    std::set<std::string> Fields;  // "TABLE.FIELD", upper case

    std::string GetDBType() override { return DBType; }
    // From here the members return null, empty or false, apart from FieldExists. Code under test
    // that tried to run a query would get a null reference.
    rtl::Ref<dbgate::IDBConnector> GetDBConnector() override { return {}; }
    std::string GetConnectionString() override { return ""; }
    std::string GetLastError() override { return ""; }
    void SetConnectionString(std::string_view) override {}
    rtl::Ref<dbgate::IDBQuery> NewQuery() override { return {}; }
    rtl::Ref<dbgate::IDBCommand> NewCommand() override { return {}; }
    bool TableExists(std::string_view) override { return false; }
    bool FieldExists(std::string_view table, std::string_view field) override {
        return Fields.count(rtl::UpperCase(std::string(table) + "." + std::string(field))) != 0;
    }
    bool StartTransaction() override { return false; }
    bool Commit() override { return false; }
    bool Rollback() override { return false; }
    bool InTransaction() override { return false; }
};

class TRowTestEnv {
public:
    // The connection is entered under the main connection's name before the platform registers,
    // and the common functions are in the factory before ServicesInit runs. The dictionary service
    // follows after it. Keep this order when adding services.
    explicit TRowTestEnv(bool withSDXM = true)
        : FPlatform(rtl::MakeRef<testsupport::TFakePlatformManager>()),
          FConnection(rtl::MakeRef<TFakeConnection>()) {
        // Shares the one connection object with the platform, so a later change through
        // Connection() is seen by the code under test.
        FPlatform->Connections[framework::TGlobalVars::MainConnectionName] =
            rtl::Ref<dbgate::IDBMechanism>(FConnection.Get());
        FPlatform->RegisterWith(Factory());
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        framework::ServicesInit("");
        Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TRowCodeDictService>(withSDXM)));
    }
    // Runs before the members are destroyed, so the services shut down with factory, platform and
    // connection still in place.
    ~TRowTestEnv() { framework::ServicesFinal(); }
    // A copy would call ServicesFinal a second time for the same set of services.
    TRowTestEnv(const TRowTestEnv&) = delete;
    TRowTestEnv& operator=(const TRowTestEnv&) = delete;

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }
    TFakeConnection& Connection() { return *FConnection; }

    // A person as the person manager holds it.
    static rtl::Ref<payeecore::INsrItem> Person(std::string_view nsrid, std::string_view gh = "",
                                                std::string_view xm = "") {
        auto person = rtl::MakeRef<payeecore::TNsrItem>(payeecore::TNsrItem::TStoredRow{});
        person->SetNSRID(nsrid);
        person->SetGH(gh);
        person->SetXM(xm);
        return rtl::Ref<payeecore::INsrItem>(person.Get());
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
    // Declared first so that it is built first and destroyed last: the constructor body already
    // registers with its factory.
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<testsupport::TFakePlatformManager> FPlatform;
    // Kept under its concrete type, since DBType and Fields are not part of the interface the
    // platform holds.
    rtl::Ref<TFakeConnection> FConnection;
};

}  // namespace withholdcore::testenv
