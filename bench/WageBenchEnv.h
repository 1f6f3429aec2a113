#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "BenchCodeDicts.h"
#include "ClientBenchEnv.h"
#include "CompanyFixture.h"
#include "codedict/f_FWZJCodeDict.h"
#include "codedict/f_SDXMCodeDict.h"
#include "codedict/f_ZHCSCodeDict.h"
#include "framework/f_Accessors.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Format.h"
#include "testing/FakeNeighbours.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"

// The wage benchmarks' client: the company of CompanyFixture.h (agent 7, income month 201903), the
// dictionaries the wage rows need, a category manager with the declaration manager and the wage
// manager, and the real declaration summary.
namespace withholdcore::wagebench {

// 100000, or ULV_BENCH_ROWS for the scaling runs.
inline const int32_t Rows = benchfixture::RowsFromEnv(100000);
inline constexpr int32_t Agent = benchfixture::Agent;
inline constexpr const char* Month = benchfixture::Month;

// The person certificate types loaded, the countries and income items built in, and the
// monthly deduction of expenses the wage rows start with.
class TBenchZHCS : public codedict::TZHCSCodeDict {
public:
    rtl::Currency GetYZSFYKCS() override { return rtl::Currency::FromInt(5000); }
    // The city's monthly cap of the housing fund, above every fund of the fixture (at most
    // 12 % of the insured 30000.00).
    rtl::Currency GetZYKCGJJBySDYF(std::string_view) override {
        return rtl::Currency::FromInt(4000);
    }
};

// The rent cap of the dearest cities, as the year's city file gives it. Without this dictionary
// every wage row's check of its cumulative deductions would stop at the question.
class TBenchZFZJDKJE : public codedict::TZFZJDKJECodeDict {
public:
    rtl::Currency GetMaxDKJE() override { return rtl::Currency::FromInt(1500); }
};

class TWageCodeDictService : public TBenchCodeDictService {
public:
    TWageCodeDictService() : TBenchCodeDictService(true) {}
    rtl::Ref<codedict::ISDXMCodeDict> GetSDXMCodeDict() override { return FSDXM; }
    rtl::Ref<codedict::IZHCSCodeDict> GetZHCSCodeDict() override { return FZHCS; }
    rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict() override { return FZFZJDKJE; }

private:
    rtl::Ref<codedict::ISDXMCodeDict> FSDXM = rtl::MakeRef<codedict::TSDXMCodeDict>();
    rtl::Ref<codedict::IZHCSCodeDict> FZHCS = rtl::MakeRef<TBenchZHCS>();
    rtl::Ref<codedict::IZFZJDKJECodeDict> FZFZJDKJE = rtl::MakeRef<TBenchZFZJDKJE>();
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

using benchfixture::PersonId;

// The wage manager's load select (every column of the month's wage rows) on a plain sqlite3
// connection, every column of every row read as text: the rows read.
inline int64_t RawReadWageRows(sqlite3* db) {
    const char* sql =
        "SELECT t.* FROM Ulv_YKYJ_GZXJB t WHERE t.KJYWRID=? AND t.SDYF>=? AND t.SDYF<=? "
        "AND SDXM=? order by t.rowid asc";
    sqlite3_stmt* stmt = nullptr;
    benchenv::Check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK,
                    sqlite3_errmsg(db));
    sqlite3_bind_int(stmt, 1, Agent);
    sqlite3_bind_text(stmt, 2, Month, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 3, Month, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 4, "0101", -1, SQLITE_STATIC);
    return benchenv::ReadEveryRow(stmt);
}

// The company's persons, each with a change row valid in the month.
inline void FillPersons(dbgate::IDBMechanism& db) { benchfixture::StorePersons(db, Rows); }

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
        // The category fake is also the item managers' income month, as the real one is.
        factory.RegisterService(withholdcore::IYKYJIncomeMonth::IID,
                                rtl::Query<rtl::IInterface>(FCategory));
        factory.RegisterService(IUlv_YKYJ_SBCBManager::IID,
                                rtl::Query<rtl::IInterface>(rtl::MakeRef<TUlv_YKYJ_SBCBManager>()));
        benchenv::TClientBenchEnv::SetAgentAndMonth(Agent, Month);

        std::string message;
        benchenv::Check(payeecore::TaxNsrManager()->Init(message, nullptr) == 0,
                        "persons: " + payeecore::TaxNsrManager()->GetErrorInfo()->GetErrorMsg());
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
        // Not in the run that follows.
        FClient.FoldLog();
    }
    int32_t StoredRows() {
        auto query = FClient.DB().NewQuery();
        benchenv::Check(query->OpenSQL("SELECT count(*) FROM Ulv_YKYJ_GZXJB"),
                        query->GetLastError());
        return query->GetRecord()->Field(0)->AsInteger();
    }
    void Exec(const char* sql) {
        auto command = FClient.DB().NewCommand();
        benchenv::Check(command->ExecuteSQL(sql), command->GetLastError());
    }
    // "SUM(SRE) SUM(YKJSE)" of the stored wage rows, in two decimals.
    std::string StoredSums() {
        auto query = FClient.DB().NewQuery();
        benchenv::Check(query->OpenSQL("SELECT printf('%.2f %.2f', sum(SRE), sum(YKJSE)) FROM "
                                       "Ulv_YKYJ_GZXJB"),
                        query->GetLastError());
        return query->GetRecord()->Field(0)->AsString();
    }
    // The same sums of the fixture's wage rows of the persons [0, `persons`).
    static std::string FixtureSums(int32_t persons) {
        rtl::Currency income, withheld;
        for (int32_t i = 0; i < persons; ++i) {
            const auto w = benchfixture::WageAt(i);
            income += w.SRE;
            withheld += w.YKJSE;
        }
        return income.ToString(2) + " " + withheld.ToString(2);
    }

    // The month's wage rows, one per person, with every part filled.
    rtl::Ref<IUlv_YKYJ_TaxItems> NewRows() {
        auto items = Wage->NewTaxItems();
        for (int32_t i = 0; i < Rows; ++i) {
            rtl::Ref<IUlv_YKYJ_TaxItem> row;
            benchenv::Check(Wage->NewTaxItem(row, "0101") == 0,
                            Wage->GetLastError()->GetErrorMsg());
            const auto w = benchfixture::WageAt(i);
            const int64_t months = benchfixture::DeductedMonths(benchfixture::PersonAt(i));
            row->SetNSRID(PersonId(i));
            row->SetSRE(w.SRE);
            row->SetMSSD(w.MSSD);
            auto wage = rtl::Query<IUlv_YKYJ_TaxItemGZXJ>(row);
            auto zxkc = wage->GetBQZXKC();
            zxkc->SetJBYLAOBXF(w.JBYLAOBXF);
            zxkc->SetJBYLBXF(w.JBYLBXF);
            zxkc->SetSYBXF(w.SYBXF);
            zxkc->SetZFGJJ(w.ZFGJJ);
            auto zxfjkc = wage->GetBQZXFJKC();
            zxfjkc->SetZNJYZC(w.ZNJYZC);
            zxfjkc->SetSYLRZC(w.SYLRZC);
            zxfjkc->SetZFDKLXZC(w.ZFDKLXZC);
            zxfjkc->SetJXJYZC(w.JXJYZC);
            auto lj = wage->GetLJZXFJKC();
            lj->SetZNJYZC(w.ZNJYZC * months);
            lj->SetSYLRZC(w.SYLRZC * months);
            lj->SetZFDKLXZC(w.ZFDKLXZC * months);
            lj->SetJXJYZC(w.JXJYZC * months);
            row->SetYKJSE(w.YKJSE);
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
