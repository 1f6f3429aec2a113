#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "codedict/api/f_CodeDictIntf.h"
#include "codedict/f_CodeDictImpl.h"
#include "codedict/f_JSGSCodeDict.h"
#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstImpl.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakeNeighbours.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "testing/UpgradedDatabase.h"
#include "winapi/TempDir.h"
#include "withholdcore/calc/tests/FormulaFile.h"

// What the calculation records read around them: the common functions, the real code
// dictionaries with the formula file the client ships (data/JSGSConfig.xml) and their built-in
// rate tables and basic deduction, a fresh agent database under them, the current withholding
// agent, and a person manager whose company persons a test adds.
namespace withholdcore::testenv {

inline rtl::Currency Money(std::string_view text) { return rtl::Currency::Parse(text); }

// The person manager with only the company's persons.
class TCalcNsrManager : public testsupport::TNullTaxNsrManager {
public:
    rtl::Ref<payeecore::INsrItems> GetAllNsrItems() override { return Persons; }
    rtl::Ref<payeecore::INsrItems> Persons =
        rtl::Query<payeecore::INsrItems>(rtl::MakeRef<payeecore::TNsrItems>());
};

// The real dictionaries; the formula dictionary can be taken away.
class TCalcCodeDictService : public codedict::TCodeDictService {
public:
    bool WithoutFormulas = false;
    rtl::Ref<codedict::IJSGSCodeDict> GetJSGSCodeDict() override {
        if (WithoutFormulas) return {};
        return codedict::TCodeDictService::GetJSGSCodeDict();
    }
};

// The fields of a person that the calculation reads.
struct TPerson {
    std::string NSRID{};
    std::string XM{};
    std::string ZZLX = "201";
    std::string ZZHM{};
    std::string GH{};
    rtl::TDateTime RZSGRQ = rtl::MinDateTime;
    rtl::TDateTime LZRQ = 0;
    bool SFGY = true;
};

class TCalcEnv {
public:
    static constexpr int32_t Agent = 7;

    TCalcEnv()
        : FFolder(winapi::NewTempFolder("calc")),
          FPlatform(rtl::MakeRef<testsupport::TFakePlatformManager>()),
          FNsrManager(rtl::MakeRef<TCalcNsrManager>()) {
        FDBService = dbgate::MakeDBService();
        testsupport::PlaceUpgradedDatabase(FFolder.Path() / "ulv.db");
        FDB = FDBService->OpenSQLite(framework::TGlobalVars::MainConnectionName,
                                     (FFolder.Path() / "ulv.db").string());
        std::string error;
        if (!FDB || !dbupgrade::ApplyUpgrades(FDB.Get(), &error)) {
            ADD_FAILURE() << "database: " << FDBService->GetLastError() << error;
        }
        FPlatform->Connections[framework::TGlobalVars::MainConnectionName] = FDB;
        std::filesystem::create_directories(FFolder.Path() / "client" / "UserData");
        FPlatform->AddSubApp("57", "代扣代缴管理", FFolder.Path() / "client");
        FPlatform->CurrentSubAppCode = "57";
        FPlatform->RegisterWith(Factory());
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        framework::ServicesInit("");
        framework::GetGlobalVars()->GetKjywrInfo()->SetKJYWRID(Agent);
        // The income items of the agent: the built-in ones.
        Exec(
            "INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) VALUES (7, 'sdxxGz', '{}', "
            "'2024-01-01 00:00:00')");
        WriteShippedFormulaFile(FFolder.Path() / "client");
        Factory().RegisterService(codedict::ICodeDictService::IID,
                                  rtl::Query<rtl::IInterface>(FDicts));
        Factory().RegisterService(payeecore::ITaxNsrManager::IID,
                                  rtl::Query<rtl::IInterface>(FNsrManager));
    }
    ~TCalcEnv() { framework::ServicesFinal(); }
    TCalcEnv(const TCalcEnv&) = delete;
    TCalcEnv& operator=(const TCalcEnv&) = delete;

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }
    rtl::Ref<codedict::IJSGSCodeDict> FormulaDict() { return FDicts->GetJSGSCodeDict(); }
    // Whether the code-dictionary service answers without a formula dictionary.
    void SetWithoutFormulas(bool value) { FDicts->WithoutFormulas = value; }

    // A person of the company.
    rtl::Ref<payeecore::INsrItem> AddPerson(const TPerson& p) {
        auto person = rtl::MakeRef<payeecore::TNsrItem>(payeecore::TNsrItem::TStoredRow{});
        person->SetNSRID(p.NSRID);
        person->SetXM(p.XM);
        person->SetZZLX(p.ZZLX);
        person->SetZZHM(p.ZZHM);
        person->SetGH(p.GH);
        person->SetRZSGRQ(p.RZSGRQ);
        person->SetLZRQ(p.LZRQ);
        person->SetSFGY(p.SFGY);
        rtl::Ref<payeecore::INsrItem> intf(person.Get());
        FNsrManager->Persons->AddNsr(intf);
        return intf;
    }

    // Whether a trace or error line holds `text`.
    bool Logged(std::string_view text) {
        for (const auto& line : FScope.Debugger().Lines()) {
            if (line.Text.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    void Exec(std::string_view sql) {
        auto cmd = FDB->NewCommand();
        EXPECT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError();
    }
    // Declared first: the folder goes last, after everything that used the database.
    winapi::TRemoveGuard FFolder;
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<testsupport::TFakePlatformManager> FPlatform;
    rtl::Ref<dbgate::IDBService> FDBService;
    rtl::Ref<dbgate::IDBMechanism> FDB;
    rtl::Ref<TCalcCodeDictService> FDicts = rtl::MakeRef<TCalcCodeDictService>();
    rtl::Ref<TCalcNsrManager> FNsrManager;
};

}  // namespace withholdcore::testenv
