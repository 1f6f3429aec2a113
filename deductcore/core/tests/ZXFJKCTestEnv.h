#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "codedict/f_FWZJCodeDict.h"
#include "deductcore/core/f_ZXFJKCManagers.h"
#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_VarConstIntf.h"
#include "withholdcore/core/tests/MgrTestEnv.h"

// The deduction managers' environment: the withholding managers' one (agent 7, a real agent
// database, the real person manager) with persons P1 and P2 in normal state and P3 not normal
// from 201902, the rent of city "110100" 1500 a month, and the income month 202403.
namespace deductcore::testenv {

using withholdcore::testenv::TMgrEnv;

class TRentCodeDicts : public payeecore::testenv::TLoadedCodeDictService {
public:
    rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict() override {
        // Read on first use, from the file of the income year.
        if (!FLoaded) FLoaded = FRent->UpdateDict(0) == 0;
        return FRent;
    }

private:
    rtl::Ref<codedict::IZFZJDKJECodeDict> FRent =
        rtl::Query<codedict::IZFZJDKJECodeDict>(rtl::MakeRef<codedict::TZFZJDKJECodeDict>());
    bool FLoaded = false;
};

class TDeductEnv : public TMgrEnv {
public:
    static constexpr const char* Month = "202403";
    static constexpr const char* Year = "2024";

    TDeductEnv() {
        Env.Factory().RegisterService(codedict::ICodeDictService::IID,
                                      rtl::Query<rtl::IInterface>(Dicts));
        TPerson p1 = Normal("P1", "110101198501010011");
        TPerson p2 = Normal("P2", "110101198501010038");
        TPerson p3 = Normal("P3", "110101198501010054");
        p3.Rows = {{"201801", "201901", 0}, {"201902", "999999", 1}};
        p1.XM = "张三";
        p2.XM = "李四";
        p3.XM = "王五";
        StorePersons({p1, p2, p3});
        Env.Exec("UPDATE NSRJCXXZB SET GH = 'G' || NSRID");
        payeecore::testenv::TNsrTestEnv::SetSDYF(Month);
        const std::string configs = framework::GetGlobalVars()->GetDUDIAppInfo()->GetConfigsPath();
        std::filesystem::create_directories(configs);
        // The rent dictionary reads the file of the system's income year.
        framework::GetGlobalVars()->GetSystemBusinessInfo()->SetSDNF(Year);
        std::ofstream(configs + "ZFZJDKJE_2024.dat") << "北京市|110100|1500\n上海市|310100|1500\n";
        InitPersons();
    }

    rtl::Ref<payeecore::INsrItem> Person(std::string_view nsrid) {
        return payeecore::TaxNsrManager()->GetNsrItemByNsrid(nsrid);
    }

    // "NSRID KCLX KCYXQQ KCYXQZ KCJE YDBZ" of every stored amount, ordered.
    std::vector<std::string> Amounts() {
        auto query = Env.DB().NewQuery();
        EXPECT_TRUE(query->OpenSQL(
            "SELECT NSRID || ' ' || KCLX || ' ' || KCYXQQ || ' ' || KCYXQZ || ' ' || "
            "printf('%.2f', KCJE) || ' ' || YDBZ FROM Ulv_ZXFJKC_KCJEB "
            "ORDER BY NSRID, KCLX, KCYXQQ, KCJE"));
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next())
            rows.push_back(query->GetRecord()->Field(0)->AsString());
        return rows;
    }

    rtl::Ref<TRentCodeDicts> Dicts = rtl::MakeRef<TRentCodeDicts>();
};

}  // namespace deductcore::testenv
