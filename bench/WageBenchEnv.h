#pragma once

#include <string>

#include "BenchCodeDicts.h"
#include "ClientBenchEnv.h"
#include "codedict/f_SDXMCodeDict.h"
#include "codedict/f_ZHCSCodeDict.h"
#include "framework/f_Accessors.h"
#include "rtl/Format.h"
#include "testing/FakeNeighbours.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"

// The wage benchmarks' client: 100000 employees of agent 7 in income month 201903, the
// dictionaries the wage rows need, a category manager with the declaration manager and the wage
// manager, and the real declaration summary.
namespace withholdcore::wagebench {

inline constexpr int32_t Rows = 100000;
inline constexpr int32_t Agent = 7;
inline constexpr const char* Month = "201903";

// The person certificate types loaded, the countries and income items built in, and the
// monthly deduction of expenses the wage rows start with.
class TBenchZHCS : public codedict::TZHCSCodeDict {
public:
    rtl::Currency GetYZSFYKCS() override { return rtl::Currency::FromInt(5000); }
};

class TWageCodeDictService : public TBenchCodeDictService {
public:
    TWageCodeDictService() : TBenchCodeDictService(true) {}
    rtl::Ref<codedict::ISDXMCodeDict> GetSDXMCodeDict() override { return FSDXM; }
    rtl::Ref<codedict::IZHCSCodeDict> GetZHCSCodeDict() override { return FZHCS; }

private:
    rtl::Ref<codedict::ISDXMCodeDict> FSDXM = rtl::MakeRef<codedict::TSDXMCodeDict>();
    rtl::Ref<codedict::IZHCSCodeDict> FZHCS = rtl::MakeRef<TBenchZHCS>();
};

// The declaration manager's current income month.
class TBenchDeclareManager : public testsupport::TNullYKYJDeclareManager {
public:
    std::string ClassName() const override { return "TBenchDeclareManager"; }
    int32_t Init() override { return 0; }
    std::string GetSDYF() override { return Month; }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FError; }
    void SetSDYF(std::string_view) override {}
    void ClearCurDeclareInfo() override {}
    bool IsDeclared() override { return false; }

private:
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

inline std::string PersonId(int32_t i) { return rtl::Format("N%07d", {i}); }

// One employee per row, each with one change row valid in the month.
inline void FillPersons(dbgate::IDBMechanism& db) {
    benchenv::Check(db.StartTransaction(), db.GetLastError());
    auto main = db.NewCommand();
    main->SetSQL(
        "insert into NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, NSRSBH, GH, XM, GJ, XB, CSNY, GXBZ, "
        "GXSJ, RZZT, SBZT) values (?, ?, 201, ?, ?, ?, ?, '156', 1, '1985-01-05', 1, "
        "'2019-03-01 08:00:00', 2, 2)");
    auto rows = db.NewCommand();
    rows->SetSQL(
        "insert into NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) values "
        "(?, ?, '201801', '999999', 1, 0)");
    for (int32_t i = 0; i < Rows; ++i) {
        const std::string id = PersonId(i);
        const std::string number =
            rtl::Format("11010519850105%04d", {i % 10000}) + rtl::Format("%d", {i / 10000});
        main->ClearParams();
        main->SetParam(0, Agent);
        main->SetParam(1, id);
        main->SetParam(2, number);
        main->SetParam(3, number);
        main->SetParam(4, rtl::Format("G%06d", {i}));
        main->SetParam(5, rtl::Format("员工%d", {i}));
        benchenv::Check(main->Execute(), main->GetLastError());
        rows->ClearParams();
        rows->SetParam(0, Agent);
        rows->SetParam(1, id);
        benchenv::Check(rows->Execute(), rows->GetLastError());
    }
    benchenv::Check(db.Commit(), db.GetLastError());
}

// The client with one employee per row, a category manager with the declaration manager and
// the wage manager, and the real declaration summary.
class TBenchEnv {
public:
    TBenchEnv() {
        auto& factory = FClient.Factory();
        factory.RegisterService(codedict::ICodeDictService::IID,
                                rtl::Query<rtl::IInterface>(rtl::MakeRef<TWageCodeDictService>()));
        FCategory->Declare = rtl::MakeRef<TBenchDeclareManager>();
        factory.RegisterService(IUlv_YKYJ_CategoryManager::IID,
                                rtl::Query<rtl::IInterface>(FCategory));
        factory.RegisterService(IUlv_YKYJ_SBCBManager::IID,
                                rtl::Query<rtl::IInterface>(rtl::MakeRef<TUlv_YKYJ_SBCBManager>()));
        benchenv::TClientBenchEnv::SetAgentAndMonth(Agent, Month);

        std::string message;
        benchenv::Check(framework::TaxNsrManager()->Init(message, nullptr) == 0,
                        "persons: " + framework::TaxNsrManager()->GetErrorInfo()->GetErrorMsg());
        Wage = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        FCategory->GZXJ = rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ>(Wage);
    }
    ~TBenchEnv() {
        Wage = nullptr;
        FCategory->GZXJ = nullptr;
    }

    const std::string& DBFile() const { return FClient.DBFile(); }
    benchenv::TClientBenchEnv& Client() { return FClient; }
    void ClearRows() {
        auto command = FClient.DB().NewCommand();
        benchenv::Check(command->ExecuteSQL("DELETE FROM Ulv_YKYJ_GZXJB"), command->GetLastError());
    }
    int32_t StoredRows() {
        auto query = FClient.DB().NewQuery();
        benchenv::Check(query->OpenSQL("SELECT count(*) FROM Ulv_YKYJ_GZXJB"),
                        query->GetLastError());
        return query->GetRecord()->Field(0)->AsInteger();
    }

    // The month's wage rows, one per person, with every part filled.
    rtl::Ref<IUlv_YKYJ_TaxItems> NewRows() {
        auto items = Wage->NewTaxItems();
        for (int32_t i = 0; i < Rows; ++i) {
            rtl::Ref<IUlv_YKYJ_TaxItem> row;
            benchenv::Check(Wage->NewTaxItem(row, "0101") == 0,
                            Wage->GetLastError()->GetErrorMsg());
            row->SetNSRID(PersonId(i));
            row->SetSRE(rtl::Currency::FromRaw(80000000 + (i % 5000) * 10000));
            row->SetMSSD(rtl::Currency::FromInt(i % 3 == 0 ? 100 : 0));
            auto wage = rtl::Query<IUlv_YKYJ_TaxItemGZXJ>(row);
            auto zxkc = wage->GetBQZXKC();
            zxkc->SetJBYLAOBXF(rtl::Currency::FromInt(640));
            zxkc->SetJBYLBXF(rtl::Currency::FromInt(160));
            zxkc->SetSYBXF(rtl::Currency::FromRaw(400000));
            zxkc->SetZFGJJ(rtl::Currency::FromInt(960));
            auto zxfjkc = wage->GetBQZXFJKC();
            zxfjkc->SetZNJYZC(rtl::Currency::FromInt(1000));
            zxfjkc->SetSYLRZC(rtl::Currency::FromInt(2000));
            auto lj = wage->GetLJZXFJKC();
            lj->SetZNJYZC(rtl::Currency::FromInt(3000));
            lj->SetSYLRZC(rtl::Currency::FromInt(6000));
            wage->GetBQQTKC()->SetNJ(rtl::Currency::FromRaw(1234500));
            row->SetYKJSE(rtl::Currency::FromRaw(456700));
            items->AddTaxItem(row);
        }
        return items;
    }

    rtl::Ref<TUlv_YKYJ_TaxItemManagerGZXJ> Wage;

private:
    benchenv::TClientBenchEnv FClient{"incomebench", FillPersons};
    rtl::Ref<testsupport::TNullYKYJCategoryManager> FCategory =
        rtl::MakeRef<testsupport::TNullYKYJCategoryManager>();
};

}  // namespace withholdcore::wagebench
