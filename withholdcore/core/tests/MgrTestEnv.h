#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "payeecore/core/tests/NsrDBTestEnv.h"
#include "rtl/Text.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakeNeighbours.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_Ulv_YKYJ_TaxItemImpl.h"

// The environment of the base manager's tests: the person environment on a real agent database
// (agent 7, income month 201903), a category manager whose declaration manager answers the
// month a test sets, a declaration-summary manager that counts its reads, and a small manager of
// the labour table with the two codes "0400" and "0401".
namespace withholdcore::testenv {

using payeecore::testenv::TNsrDBEnv;

class TTestDeclareManager : public testsupport::TNullYKYJDeclareManager {
public:
    std::string ClassName() const override { return "TTestDeclareManager"; }
    int32_t Init() override { return 0; }
    std::string GetSDYF() override { return SDYF; }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FError; }
    void SetSDYF(std::string_view sdyf) override { SDYF = sdyf; }
    void ClearCurDeclareInfo() override {}
    bool IsDeclared() override { return false; }

    std::string SDYF = TNsrDBEnv::Month;

private:
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// One summary row: plain fields.
class TTestSBCBItem : public framework::TBusinessObjectImpl<IUlv_YKYJ_SBCBItem> {
public:
    int32_t GetKJYWRID() override { return KJYWRID; }
    std::string GetSDYF() override { return SDYF; }
    std::string GetKJYF() override { return KJYF; }
    std::string GetSDXM() override { return SDXM; }
    int32_t GetSBRC() override { return SBRC; }
    int32_t GetSBRS() override { return SBRS; }
    rtl::Currency GetSRE() override { return SRE; }
    rtl::Currency GetKCJJCHJ() override { return KCJJCHJ; }
    rtl::Currency GetYBTSE() override { return YBTSE; }
    rtl::Currency GetMSSD() override { return MSSD; }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return {}; }
    int32_t GetGXBZ() override { return GXBZ; }
    void SetKJYWRID(int32_t v) override { KJYWRID = v; }
    void SetSDYF(std::string_view v) override { SDYF = v; }
    void SetKJYF(std::string_view v) override { KJYF = v; }
    void SetSDXM(std::string_view v) override { SDXM = v; }
    void SetSBRC(int32_t v) override { SBRC = v; }
    void SetSBRS(int32_t v) override { SBRS = v; }
    void SetSRE(rtl::Currency v) override { SRE = v; }
    void SetKCJJCHJ(rtl::Currency v) override { KCJJCHJ = v; }
    void SetYBTSE(rtl::Currency v) override { YBTSE = v; }
    void SetMSSD(rtl::Currency v) override { MSSD = v; }
    void SetGXBZ(int32_t v) override { GXBZ = v; }
    void Assign(IUlv_YKYJ_SBCBItem*) override {}

    int32_t KJYWRID = 0, SBRC = 0, SBRS = 0, GXBZ = 1;
    std::string SDYF, KJYF, SDXM;
    rtl::Currency SRE, KCJJCHJ, YBTSE, MSSD;
};

// Hands out a row with the counts a test sets and records every request.
class TCountingSBCBManager : public framework::TBusinessObjectImpl<IUlv_YKYJ_SBCBManager> {
public:
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FError; }
    rtl::Ref<IUlv_YKYJ_SBCBItem> NewSBCBItem() override { return rtl::MakeRef<TTestSBCBItem>(); }
    rtl::Ref<IUlv_YKYJ_SBCBItems> NewSBCBItems() override { return {}; }
    int32_t SaveObjects(IUlv_YKYJ_SBCBItems*, std::string_view) override { return 0; }
    int32_t SaveObject(IUlv_YKYJ_SBCBItem*, std::string_view, dbgate::IDBCommand*) override {
        return 0;
    }
    int32_t GetSBCBItems(rtl::Ref<IUlv_YKYJ_SBCBItems>& items, std::string_view) override {
        items = nullptr;
        return 0;
    }
    int32_t GetSBCBItem(rtl::Ref<IUlv_YKYJ_SBCBItem>& item, std::string_view sdyf,
                        std::string_view sdxm) override {
        Requests.push_back(std::string(sdyf) + "/" + std::string(sdxm));
        auto row = rtl::MakeRef<TTestSBCBItem>();
        row->SDYF = sdyf;
        row->SDXM = sdxm;
        row->SBRS = SBRS;
        row->SBRC = SBRC;
        row->SRE = SRE;
        row->MSSD = MSSD;
        row->KCJJCHJ = KCJJCHJ;
        item = row;
        return 0;
    }

    std::vector<std::string> Requests;
    int32_t SBRS = 0, SBRC = 0;
    rtl::Currency SRE, MSSD, KCJJCHJ;

private:
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// A manager of the labour table handling "0400" and "0401", its rows the plain income row.
class TTestItemManager : public TUlv_YKYJ_TaxItemManagerOf<IUlv_YKYJ_TaxItemManagerLWBC> {
public:
    static constexpr const char* Table = "Ulv_YKYJ_FGZXJB";

    TTestItemManager() {
        FItemClass = [] { return rtl::Ref<IUlv_YKYJ_TaxItem>(rtl::MakeRef<TUlv_YKYJ_TaxItem>()); };
        FSDXM = "0400";
        FItemName = "劳务报酬所得";
    }
    ULV_PROPERTIES(TTestItemManager, TUlv_YKYJ_TaxItemManagerOf<IUlv_YKYJ_TaxItemManagerLWBC>) {}

    std::string GetTableName() override { return Table; }
    std::string GetBBGTableName() override { return std::string(Table) + "BBG"; }
    std::string GetSDXMName() override { return FItemName; }
    bool SupportsSDXM(std::string_view sdxm) override { return sdxm == "0400" || sdxm == "0401"; }
    TYKYJSQL GetSDXMCondition() override { return {" AND SDXM IN (?,?)", {"0400", "0401"}}; }
    void DoSetFieldValue(std::string_view name, dbgate::IDBValue& field,
                         IUlv_YKYJ_TaxItem& item) override {
        if (item.HasProp(name)) item.SetPropTextByName(name, field.AsString());
    }
};

// The environment with the person manager over the stored persons, and the test manager.
class TMgrEnv {
public:
    TMgrEnv() {
        Env.Factory().RegisterService(IUlv_YKYJ_CategoryManager::IID,
                                      rtl::Query<rtl::IInterface>(Category));
        // The category fake is also the item managers' income month, as the real one is.
        Env.Factory().RegisterService(withholdcore::IYKYJIncomeMonth::IID,
                                      rtl::Query<rtl::IInterface>(Category));
        Env.Factory().RegisterService(IUlv_YKYJ_SBCBManager::IID,
                                      rtl::Query<rtl::IInterface>(Summary));
        Category->Declare = Declare;
        // After the neighbours: the manager asks for the income month when it is made.
        Manager = rtl::MakeRef<TTestItemManager>();
    }

    // One stored person with the state of each of its change rows (month from, month to).
    struct TPerson {
        std::string NSRID, ZZLX, ZZHM, XM;
        struct TRow {
            const char* SDYF;
            const char* BDYF;
            int32_t NSRZT;
        };
        std::vector<TRow> Rows;
        bool Employee = true;
    };

    // A resident employee, normal from 2018 on.
    static TPerson Normal(std::string id, std::string zzhm) {
        return {id, "201", zzhm, "人员" + id, {{"201801", "999999", 0}}};
    }

    void StorePersons(const std::vector<TPerson>& persons) {
        auto main = Env.DB().NewCommand();
        main->SetSQL(
            "insert into NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM, GJ, XB, CSNY, GXSJ) values "
            "(?, ?, ?, ?, ?, '156', 1, '1985-01-05', '2019-03-01 08:00:00')");
        auto rows = Env.DB().NewCommand();
        rows->SetSQL(
            "insert into NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) "
            "values (?, ?, ?, ?, ?, ?)");
        for (const auto& p : persons) {
            main->ClearParams();
            main->SetParam(0, TNsrDBEnv::Agent);
            main->SetParam(1, p.NSRID);
            main->SetParam(2, rtl::StrToInt(p.ZZLX));
            main->SetParam(3, p.ZZHM);
            main->SetParam(4, p.XM);
            ASSERT_TRUE(main->Execute()) << main->GetLastError();
            for (const auto& row : p.Rows) {
                rows->ClearParams();
                rows->SetParam(0, TNsrDBEnv::Agent);
                rows->SetParam(1, p.NSRID);
                rows->SetParam(2, row.SDYF);
                rows->SetParam(3, row.BDYF);
                rows->SetParam(4, p.Employee);
                rows->SetParam(5, row.NSRZT);
                ASSERT_TRUE(rows->Execute()) << rows->GetLastError();
            }
        }
    }

    // Loads the stored persons into the person manager, which needs its column file (the one the
    // build made); the item managers find theirs beside it.
    void InitPersons() {
        namespace fs = std::filesystem;
        const fs::path folder =
            fs::path(Env.Platform().SubApps.front().RootPath) / "Configs/ColumnInfos";
        fs::create_directories(folder);
        // Every column file the build made: the persons' and the income items'.
        for (const auto& file : fs::directory_iterator(buildpaths::BuildPath("install") /
                                                       "AppModules/UlvKHD/Configs/ColumnInfos")) {
            fs::copy_file(file.path(), folder / file.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
        std::string message;
        ASSERT_EQ(payeecore::TaxNsrManager()->Init(message, nullptr), 0)
            << payeecore::TaxNsrManager()->GetErrorInfo()->GetErrorMsg();
    }

    // One income row of the labour table; each row of a test its own period.
    void StoreRow(std::string_view nsrid, std::string_view sdyf, std::string_view sdxm, int64_t sre,
                  int32_t agent = TNsrDBEnv::Agent) {
        auto cmd = Env.DB().NewCommand();
        cmd->SetSQL(
            "insert into Ulv_YKYJ_FGZXJB (KJYWRID, NSRID, SDYF, SDXM, SRE, QSRQ, ZZRQ) "
            "values (?, ?, ?, ?, ?, ?, ?)");
        const std::string period = "P" + rtl::IntToStr(++FRows);
        const dbgate::DBParam values[] = {agent, nsrid, sdyf, sdxm, sre, period, period};
        for (int32_t i = 0; i < 7; ++i) cmd->SetParam(i, values[i]);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    TNsrDBEnv Env;
    rtl::Ref<testsupport::TNullYKYJCategoryManager> Category =
        rtl::MakeRef<testsupport::TNullYKYJCategoryManager>();
    rtl::Ref<TTestDeclareManager> Declare = rtl::MakeRef<TTestDeclareManager>();
    rtl::Ref<TCountingSBCBManager> Summary = rtl::MakeRef<TCountingSBCBManager>();
    rtl::Ref<IUlv_YKYJ_TaxItemManagerLWBC> Manager;

private:
    int32_t FRows = 0;
};

// The NSRIDs of a person list, in its order.
inline std::vector<std::string> Ids(payeecore::INsrItems& list) {
    std::vector<std::string> ids;
    for (int32_t i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetNsrItem(i)->GetNSRID());
    return ids;
}

// The same, sorted: lists that follow the person manager's month list come in its order.
inline std::vector<std::string> SortedIds(payeecore::INsrItems& list) {
    std::vector<std::string> ids = Ids(list);
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace withholdcore::testenv
