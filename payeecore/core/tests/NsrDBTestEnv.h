/*
 * Builds the surroundings that database tests of the person manager run in: a recording host, a
 * loaded dictionary service, and an environment around a real SQLite file. TNsrDBEnv puts the
 * database in place, upgrades it, registers the fake platform and services with the factory, and
 * then sets the global month and agent. Tests reach the same connection through Exec, Text and
 * Count, so they can check by SQL what the code under test has stored. Globals and an environment
 * variable are changed on the way, and the destructor ends the services before the members go.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "NsrTestEnv.h"
#include "codedict/f_XTCSCodeDict.h"
#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/core/f_NsrDAO.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "payeecore/core/f_NsrManagerHost.h"
#include "rtl/Format.h"
#include "svclib/InstallDir.h"
#include "svclib/ScriptedUIService.h"
#include "testing/FakePlatformManager.h"
#include "testing/FixtureInstall.h"
#include "testing/UpgradedDatabase.h"
#include "winapi/TempDir.h"

namespace payeecore::testenv {

// The person manager's part that loading and saving borrow: two lists, an error info, counters
// that only count, and recorded notices.
class TTestNsrHost : public INsrManagerHost {
public:
    rtl::Ref<INsrItems> HostAllNsrItems() override { return All; }
    rtl::Ref<INsrItems> HostCurSdyfNsrItems() override { return Current; }
    rtl::Ref<framework::IErrorInfo> HostErrorInfo() override { return Error; }
    // Counts afresh from the current list, while CountAddedCurSdyf only adds the size of the list
    // it is given. With CurrentCount at 2, an added list of 3 gives 5, whatever Current holds at
    // that moment.
    void RecountCurSdyf() override {
        ++Recounts;
        CurrentCount = Current->GetCount();
    }
    void CountAddedCurSdyf(INsrItems& added) override {
        ++AddedCounts;
        CurrentCount += added.GetCount();
    }
    void WriteNsrCounters() override { ++CounterWrites; }
    void NotifyNsrTablesChanged() override { ++TableNotices; }
    // Gives 18 characters: "F" and the counter padded with zeros to 17 digits, so the first ID is
    // F00000000000000001. IDs repeat from one host to the next, because each host counts from 0.
    std::string NewUniqueID() override {
        std::string digits = rtl::IntToStr(++LastID);
        return "F" + std::string(17 - digits.size(), '0') + digits;
    }
    // The property name stays visible in the caption, so a message under test shows which column
    // it means: "XM" becomes "列XM".
    std::string ColumnCaptionOf(std::string_view propName) override {
        return propName.empty() ? std::string() : "列" + std::string(propName);
    }
    std::string RZZTNameOf(int32_t code) override { return code == 2 ? "验证通过" : "其他"; }
    void SetVerifyHint(bool value) override { VerifyHint = value; }

    // The lists and the error info exist from construction, and the getters above hand out these
    // same objects. A test can therefore fill them beforehand and look into them afterwards.
    rtl::Ref<INsrItems> All = rtl::MakeRef<TNsrItems>();
    rtl::Ref<INsrItems> Current = rtl::MakeRef<TNsrItems>();
    rtl::Ref<framework::IErrorInfo> Error = framework::CreateErrorInfo();
    int32_t Recounts = 0, AddedCounts = 0, CurrentCount = 0, CounterWrites = 0, TableNotices = 0;
    int64_t LastID = 0;
    bool VerifyHint = false;
};

// The certificate types loaded and a few countries, so that records pass the field checks and
// messages carry the names of kinds; the system parameters from the database.
class TLoadedCodeDictService : public TTestCodeDictService {
public:
    TLoadedCodeDictService() {
        // Runs while the service is being constructed, so the kinds are there before anyone can
        // ask for them.
        FZZLX->UpdateDict(0);
        FGJDQ->Add("156", "中华人民共和国", "中国");
        FGJDQ->Add("840", "美利坚合众国", "美国");
    }
    rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict() override { return FZZLX; }
    rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() override { return FGJDQ; }
    // Loaded from the database's rule set on first use.
    rtl::Ref<codedict::IXTCSCodeDict> GetXTCSCodeDict() override {
        // The first call loads and later calls return the same object. Rule rows that a test
        // changes must be written before that call, because this method does not load again.
        if (!FXTCS) {
            FXTCS = rtl::Query<codedict::IXTCSCodeDict>(rtl::MakeRef<codedict::TXTCSCodeDict>());
            FXTCS->UpdateDict(0);
        }
        return FXTCS;
    }

private:
    // Derived to reach FTable, so that single countries can be put in without a call to
    // UpdateDict.
    class TGJDQ : public codedict::TGJDQCodeDict {
    public:
        void Add(const char* code, const char* name, const char* ext) {
            FTable.Add(code, name, ext);
        }
    };
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX =
        rtl::Query<codedict::IZZLXCodeDict>(rtl::MakeRef<codedict::TZZLXCodeDict>());
    rtl::Ref<TGJDQ> FGJDQ = rtl::MakeRef<TGJDQ>();
    rtl::Ref<codedict::IXTCSCodeDict> FXTCS;
};

// The person environment of TNsrTestEnv on a real database: a fresh agent database at the
// current schema level as the host's main connection, the withholding client ("57") in a fresh
// installation folder (for the system configuration), a scripted UI service, the current agent
// 7 and the income month 201903.
class TNsrDBEnv {
public:
    static constexpr int32_t Agent = 7;
    static constexpr const char* Month = "201903";

    TNsrDBEnv()
        : FFolder(winapi::NewTempFolder("nsrdb")),
          FPlatform(rtl::MakeRef<testsupport::TFakePlatformManager>()) {
        // The file has to be in place before OpenSQLite opens the same path below.
        testsupport::PlaceUpgradedDatabase(FFolder.Path() / "ulv.db");
        FDBService = dbgate::MakeDBService();
        FDB = FDBService->OpenSQLite("UlvKHDMainCon", (FFolder.Path() / "ulv.db").string());
        std::string error;
        // The null check comes first, so that ApplyUpgrades is not called without a connection.
        // ADD_FAILURE marks the test as failed but does not leave the constructor.
        if (!FDB || !dbupgrade::ApplyUpgrades(FDB.Get(), &error)) {
            ADD_FAILURE() << "database: " << FDBService->GetLastError() << error;
        }
        // The last argument overwrites a value that is already set; the destructor removes the
        // variable again.
        setenv(svclib::InstallDirEnv, FInstall.Root().c_str(), 1);
        // The key is the name the connection was opened under, and the platform shares the very
        // object that DB() returns.
        FPlatform->Connections["UlvKHDMainCon"] = FDB;
        FPlatform->InstallRoot = FInstall.Root().string() + "/";
        FPlatform->AddSubApp("57", "代扣代缴管理", FInstall.Root());
        FPlatform->CurrentSubAppCode = "57";
        FPlatform->RegisterWith(Factory());
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        Factory().RegisterNamedService(svclib::IUIService::IID, framework::DefaultServiceName,
                                       rtl::Query<rtl::IInterface>(FUI));
        framework::ServicesInit("");
        // The dictionary service is constructed here, after the connection is registered and the
        // services are started, and its constructor loads the certificate types at once.
        Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TLoadedCodeDictService>()));
        TNsrTestEnv::SetSDYF(Month);
        SetAgent(Agent);
        // The DAO is reached through a free function and is not a member here, so its connection
        // is reset once this environment's database is registered.
        GetNsrDAO().ResetConnection();
    }
    ~TNsrDBEnv() {
        // Runs in the destructor's body, while the factory scope, the platform and the database
        // are still alive.
        framework::ServicesFinal();
        unsetenv(svclib::InstallDirEnv);
    }
    // A copy would end the services and unset the variable a second time.
    TNsrDBEnv(const TNsrDBEnv&) = delete;
    TNsrDBEnv& operator=(const TNsrDBEnv&) = delete;

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }
    testsupport::TFakePlatformManager& Platform() { return *FPlatform; }
    svclib::TScriptedUIService& UI() { return *FUI; }
    dbgate::IDBMechanism& DB() { return *FDB; }

    // Changes the global variables, not this object, so a test can switch the agent midway; the
    // next environment sets 7 again.
    static void SetAgent(int32_t id) { framework::GetGlobalVars()->GetKjywrInfo()->SetKJYWRID(id); }

    void Exec(std::string_view sql) {
        auto cmd = FDB->NewCommand();
        EXPECT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError() << "\n" << sql;
    }
    // The first column of the first row as text; "<none>" without a row.
    std::string Text(std::string_view sql) {
        auto query = FDB->NewQuery();
        EXPECT_TRUE(query->OpenSQL(sql)) << query->GetLastError() << "\n" << sql;
        if (query->Eof()) return "<none>";
        auto value = query->GetRecord()->Field(0);
        // NULL gets a text of its own, so a test can tell it from an empty string and from a
        // missing row.
        return value->IsNull() ? "<null>" : value->AsString();
    }
    // Meant for queries whose first column is a number, such as a count; the marks that Text
    // returns for no row or NULL are not numbers.
    int32_t Count(std::string_view sql) { return rtl::StrToInt(Text(sql)); }

    // Whether a trace or error line holds `text`.
    bool Logged(std::string_view text) {
        for (const auto& line : FScope.Debugger().Lines()) {
            if (line.Text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Whether an error or exception line holds `text`.
    bool LoggedError(std::string_view text) { return FScope.Debugger().LoggedError(text); }

private:
    // Declared first: the folders go last, after everything that used them.
    testsupport::TFixtureInstall FInstall;
    winapi::TRemoveGuard FFolder;
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<testsupport::TFakePlatformManager> FPlatform;
    rtl::Ref<svclib::TScriptedUIService> FUI = rtl::MakeRef<svclib::TScriptedUIService>();
    rtl::Ref<dbgate::IDBService> FDBService;
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

// A person with every field of the main row filled, for the round trips.
inline rtl::Ref<INsrItem> FullPerson(std::string_view zzlx, std::string_view zzhm,
                                     std::string_view xm) {
    auto p = NewPerson(zzlx, zzhm, xm, "G001");
    p->SetNSRSBH(zzhm);
    p->SetGJ("156");
    p->SetXB(1);
    p->SetCSNY(rtl::EncodeDate(1985, 1, 1));
    p->SetLXDH("13800138000");
    p->SetDZYX("a@b.cn");
    p->SetLXDZ("某路1号");
    p->SetGZDW("某单位");
    p->SetGRGBZE(rtl::Currency::FromRaw(123450000));
    p->SetYHZH("6222000011112222");
    p->SetNSRBZ("备注");
    p->SetYZBM("100000");
    p->SetSFBMD(true);
    // Each level extends the code above it: 11, 1101, 110105, 110105001. The other two addresses
    // below start with 12 and 31, so a mix-up of the three groups shows in a comparison.
    p->SetLXDZ_SHENG("11");
    p->SetLXDZ_SHI("1101");
    p->SetLXDZ_QX("110105");
    p->SetLXDZ_JD("110105001");
    p->SetDZTXFS("40");
    p->SetRZSGRQ(rtl::EncodeDate(2018, 6, 1));
    // The last day of the month before TNsrDBEnv::Month, and later than the start date set above.
    p->SetLZRQ(rtl::EncodeDate(2019, 2, 28));
    p->SetKHYH("某银行");
    p->SetZZRDJXH("");
    p->SetRZZT(1);
    p->SetSFCJ(true);
    p->SetSFGL(false);
    p->SetSFLS(true);
    p->SetXL("20");
    p->SetSBZT(0);
    p->SetCJZH("CJ1");
    p->SetLSZH("LS1");
    p->SetHJSZD_SHENG("12");
    p->SetHJSZD_SHI("1201");
    p->SetHJSZD_QX("120101");
    p->SetHJSZD_JD("120101001");
    p->SetHJSZD_XXDZ("户籍详址");
    p->SetFKXX("");
    p->SetQTZZLX("");
    p->SetQTZZHM("");
    p->SetGRTZBL(rtl::Currency::FromRaw(2500));
    p->SetZW("3");
    p->SetNEWLXDZ_SHENG("31");
    p->SetNEWLXDZ_SHI("3101");
    p->SetNEWLXDZ_QX("310101");
    p->SetNEWLXDZ_JD("310101001");
    p->SetNEWLXDZ_XXDZ("联系详址");
    return p;
}

}  // namespace payeecore::testenv
