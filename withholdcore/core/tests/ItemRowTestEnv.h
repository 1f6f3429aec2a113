/*
 * Gives an item row, in one object, the surroundings it reads, and lets a test change them between
 * two calls. TItemRowEnv makes the fakes, opens a fresh database and registers them with the
 * service factory of its scope member, so that code finds them by lookup and not through pointers
 * passed in. The environment and the registered services share the same objects: an amount
 * assigned through Parameters(), Rent() or Pension() is what the next question gets. Lookups need
 * a living environment. Entries and EntryProps turn a row's ErrorMsg into values a test can
 * compare.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_CodeDictImpl.h"
#include "codedict/f_FWZJCodeDict.h"
#include "codedict/f_SDXMCodeDict.h"
#include "codedict/f_ZHCSCodeDict.h"
#include "codedict/f_ZZLXCodeDict.h"
#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstImpl.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "testing/FakeNeighbours.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "testing/UpgradedDatabase.h"
#include "winapi/TempDir.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"

// What the item rows read around them: the common functions, the comprehensive parameters and the
// housing-rent amounts with values a test sets, the built-in income items, the system settings of
// the withholding client (in a folder of its own), the current withholding agent, a fresh agent
// database as the main connection, and the category manager with a tax-deferred pension manager
// whose monthly cap a test sets.
namespace withholdcore::testenv {

inline rtl::Currency Money(std::string_view text) { return rtl::Currency::Parse(text); }

class TFixedZHCSCodeDict : public codedict::TZHCSCodeDict {
public:
    // The getters read these fields at the time of the call, so an amount assigned in the middle
    // of a test counts from the next question on, even for a dictionary already handed out.
    rtl::Currency YZSFYKCS = rtl::Currency::FromInt(5000);
    rtl::Currency GJJCap = rtl::Currency::FromInt(3000);
    rtl::Currency NJCap = rtl::Currency::FromInt(2000);
    // The months the caps were asked for.
    std::vector<std::string> Months;

    rtl::Currency GetYZSFYKCS() override { return YZSFYKCS; }
    // The month has no influence on the amount. Both cap getters append to the same list, so
    // Months shows the order of the questions but not which of the two caps each one was about.
    rtl::Currency GetZYKCGJJBySDYF(std::string_view month) override {
        Months.emplace_back(month);
        return GJJCap;
    }
    rtl::Currency GetZYKCNJBySDYF(std::string_view month) override {
        Months.emplace_back(month);
        return NJCap;
    }
};

class TFixedRentCodeDict : public codedict::TZFZJDKJECodeDict {
public:
    rtl::Currency MaxDKJE = rtl::Currency::FromInt(1500);
    rtl::Currency GetMaxDKJE() override { return MaxDKJE; }
};

// Getters not overridden here keep the behaviour of the base service.
class TItemRowCodeDictService : public codedict::TCodeDictService {
public:
    // Held by their concrete types so that a test can reach the fields; the getters below hand out
    // these same objects as interfaces.
    rtl::Ref<TFixedZHCSCodeDict> ZHCS = rtl::MakeRef<TFixedZHCSCodeDict>();
    rtl::Ref<TFixedRentCodeDict> Rent = rtl::MakeRef<TFixedRentCodeDict>();

    rtl::Ref<codedict::IZHCSCodeDict> GetZHCSCodeDict() override {
        return rtl::Ref<codedict::IZHCSCodeDict>(ZHCS.Get());
    }
    rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict() override {
        return rtl::Ref<codedict::IZFZJDKJECodeDict>(Rent.Get());
    }
    rtl::Ref<codedict::ISDXMCodeDict> GetSDXMCodeDict() override { return FSDXM; }
    rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict() override { return FZZLX; }

private:
    // Made once with the service, so repeated questions get the same instance and the state it
    // holds stays between them.
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX =
        rtl::Query<codedict::IZZLXCodeDict>(rtl::MakeRef<codedict::TZZLXCodeDict>());
    rtl::Ref<codedict::ISDXMCodeDict> FSDXM =
        rtl::Query<codedict::ISDXMCodeDict>(rtl::MakeRef<codedict::TSDXMCodeDict>());
};

class TFakeSYYLBXManager : public testsupport::TNullSYYLBXManager {
public:
    rtl::Currency Cap = rtl::Currency::FromInt(1000);
    int Calls = 0;
    bool LastFixed = false;

    // The three amounts are ignored. Calls and LastFixed let a test check that the row asked for
    // the cap, and with which flag it last did.
    rtl::Currency GetSyylbxSx(bool fixed, rtl::Currency, rtl::Currency, rtl::Currency) override {
        ++Calls;
        LastFixed = fixed;
        return Cap;
    }
};

// One entry of a row's ErrorMsg.
struct TEntry {
    std::string Prop;
    std::string Message;
    std::string Type;
    std::string RowId;
    // Compares all four texts, so an expected entry has to name its Type and RowId too.
    bool operator==(const TEntry&) const = default;
};

// Has to stay in the namespace of TEntry, where GoogleTest finds it by argument-dependent lookup;
// without it a failed comparison would print the bytes of the struct.
inline std::ostream& operator<<(std::ostream& os, const TEntry& e) {
    return os << "{" << e.Prop << ", " << e.Message << ", " << e.Type << ", " << e.RowId << "}";
}

// Keeps the order of the JSON array. The empty text is answered before parsing because json::parse
// throws on it. A missing key or a value that is not a string, such as a numeric RowId, throws as
// well, so a malformed entry cannot pass as a blank one.
inline std::vector<TEntry> Entries(IUlv_YKYJ_TaxItem& row) {
    std::vector<TEntry> result;
    const std::string text = row.GetErrorMsg();
    if (text.empty()) return result;
    for (const auto& e : nlohmann::json::parse(text)) {
        result.push_back({e.at("PropName").get<std::string>(), e.at("ErrorMsg").get<std::string>(),
                          e.at("Type").get<std::string>(), e.at("RowId").get<std::string>()});
    }
    return result;
}

// The properties of the entries, in order.
inline std::vector<std::string> EntryProps(IUlv_YKYJ_TaxItem& row) {
    // A property with two entries appears twice.
    std::vector<std::string> props;
    for (const auto& e : Entries(row)) props.push_back(e.Prop);
    return props;
}

class TItemRowEnv {
public:
    static constexpr int32_t Agent = 7;

    // Database and platform come first, then ServicesInit, then the services the rows ask for, and
    // the agent last. A database failure is recorded by ADD_FAILURE, which does not leave the
    // constructor, so the later steps still run.
    TItemRowEnv()
        : FFolder(winapi::NewTempFolder("itemrows")),
          FPlatform(rtl::MakeRef<testsupport::TFakePlatformManager>()),
          FDicts(rtl::MakeRef<TItemRowCodeDictService>()),
          FCategory(rtl::MakeRef<testsupport::TFakeYKYJCategoryManager>()),
          FPension(rtl::MakeRef<TFakeSYYLBXManager>()) {
        FDBService = dbgate::MakeDBService();
        // The file has to be in place before OpenSQLite is called on the same path.
        testsupport::PlaceUpgradedDatabase(FFolder.Path() / "ulv.db");
        FDB = FDBService->OpenSQLite(framework::TGlobalVars::MainConnectionName,
                                     (FFolder.Path() / "ulv.db").string());
        std::string error;
        // The order of the test keeps ApplyUpgrades from running without a connection. The message
        // joins the texts of both steps, as either may have failed.
        if (!FDB || !dbupgrade::ApplyUpgrades(FDB.Get(), &error)) {
            ADD_FAILURE() << "database: " << FDBService->GetLastError() << error;
        }
        FPlatform->Connections[framework::TGlobalVars::MainConnectionName] = FDB;
        // Lies below the temporary folder, so what is written there is removed with it.
        std::filesystem::create_directories(FFolder.Path() / "client" / "UserData");
        FPlatform->AddSubApp("57", "代扣代缴管理", FFolder.Path() / "client");
        // Has to be the code given to AddSubApp, or the current sub-app would not be the client
        // added above.
        FPlatform->CurrentSubAppCode = "57";
        FPlatform->RegisterWith(Factory());
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        framework::ServicesInit("");
        Factory().RegisterService(codedict::ICodeDictService::IID,
                                  rtl::Query<rtl::IInterface>(FDicts));
        // Set before the registration, so that a lookup of the category manager already finds the
        // pension fake in it.
        FCategory->SYYLBX = rtl::Ref<IUlv_YKYJ_SYYLBXManager>(FPension.Get());
        Factory().RegisterService(IUlv_YKYJ_CategoryManager::IID,
                                  rtl::Query<rtl::IInterface>(FCategory));
        // The category fake is also the item managers' income month, as the real one is.
        Factory().RegisterService(withholdcore::IYKYJIncomeMonth::IID,
                                  rtl::Query<rtl::IInterface>(FCategory));
        framework::GetGlobalVars()->GetKjywrInfo()->SetKJYWRID(Agent);
    }
    // The body runs before the members are destroyed, so the factory, the fakes and the database
    // are still alive while the services shut down.
    ~TItemRowEnv() { framework::ServicesFinal(); }
    // A copy would call ServicesFinal a second time for services that are set up once.
    TItemRowEnv(const TItemRowEnv&) = delete;
    TItemRowEnv& operator=(const TItemRowEnv&) = delete;

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }
    TFixedZHCSCodeDict& Parameters() { return *FDicts->ZHCS; }
    TFixedRentCodeDict& Rent() { return *FDicts->Rent; }
    testsupport::TFakeYKYJCategoryManager& Category() { return *FCategory; }
    TFakeSYYLBXManager& Pension() { return *FPension; }
    dbgate::IDBMechanism& DB() { return *FDB; }

    // A switch of the system configuration ("TRUE"/"FALSE").
    static void SetSwitch(std::string_view key, bool on) {
        if (key == "CheckZFGJJSX") {
            framework::GlobalVarsSysConfig()->SetCheckZFGJJSX(on);
            return;
        }
        // Other keys are written as text. ASSERT_TRUE leaves only this function: a failed write
        // marks the test as failed, but its body goes on.
        ASSERT_TRUE(framework::GlobalVarsSubAppInfo()->WriteSysConfigDat("SysConfig", key,
                                                                         on ? "TRUE" : "FALSE"));
    }
    static void SetNJBABZ(int32_t value) { framework::GlobalVarsKjywrInfo()->SetNJBABZ(value); }

    // A person as the person manager holds it.
    static rtl::Ref<payeecore::INsrItem> Person(std::string_view nsrid) {
        // Starts from an empty stored row with just the NSRID set, and is entered in no manager or
        // table; a test sets whatever else its row needs.
        auto person = rtl::MakeRef<payeecore::TNsrItem>(payeecore::TNsrItem::TStoredRow{});
        person->SetNSRID(nsrid);
        return rtl::Ref<payeecore::INsrItem>(person.Get());
    }

    // Whether a line of the given kind holds `text`.
    bool Logged(testsupport::TDebugLine::TKind kind, std::string_view text) {
        // Matches part of a line, so a test can look for the telling words of a message alone.
        for (const auto& line : FScope.Debugger().Lines()) {
            if (line.Kind == kind && line.Text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    bool LoggedError(std::string_view text) {
        return Logged(testsupport::TDebugLine::Error, text) ||
               Logged(testsupport::TDebugLine::Exception, text);
    }

private:
    // Declared first: the folder goes last, after everything that used the database.
    winapi::TRemoveGuard FFolder;
    // Missing from the initializer list but still built second, since members are built in order
    // of declaration. The factory therefore exists before the fakes below and is destroyed after
    // them.
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<testsupport::TFakePlatformManager> FPlatform;
    rtl::Ref<dbgate::IDBService> FDBService;
    rtl::Ref<dbgate::IDBMechanism> FDB;
    rtl::Ref<TItemRowCodeDictService> FDicts;
    rtl::Ref<testsupport::TFakeYKYJCategoryManager> FCategory;
    rtl::Ref<TFakeSYYLBXManager> FPension;
};

}  // namespace withholdcore::testenv
