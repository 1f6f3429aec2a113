/*
 * Saves three kinds of deduction record for one person through their own managers, fills them into
 * the wage row and has the month's tax calculated from it. The steps hand data on through the test
 * environment's database: the saved records and a bare wage row come first, then the prefill for
 * the person, the wage fill and the tax. Each step must succeed before the next is run, and the
 * single result row at the end proves the whole chain. The expected figures follow from the
 * amounts set here, so a changed share, city or parent changes them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "deductcore/core/f_Ulv_ZXFJKC_CategoryImpl.h"
#include "deductcore/core/f_ZXFJKCManagers.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_VarConstIntf.h"
#include "withholdcore/calc/tests/TaxCalcTestEnv.h"
#include "withholdcore/core/f_AutoCalcZXFJKC.h"

// From the deduction records to the month's tax: the pre-fill, the wage fill and the calculation
// of January 2024, worked by hand (basic deduction 5000 a month, up to 36000 a year at 3 %).
namespace deductcore {
namespace {

rtl::TDateTime D(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }

TEST(ZXFJKCCalc, TheMonthsTaxTakesTheDeductionsOfTheRecords) {
    withholdcore::testenv::TTaxCalcEnv env;
    // The declaration, the business information, the wage row and the wage fill all take this one
    // month.
    const char* month = "202401";
    env.Declare->SDYF = month;
    auto business = framework::GetGlobalVars()->GetSystemBusinessInfo();
    business->SetSDYF(month);
    business->SetSDNF("2024");
    const std::string configs = framework::GetGlobalVars()->GetDUDIAppInfo()->GetConfigsPath();
    std::filesystem::create_directories(configs);
    // One line holds a name, a city code and a monthly amount. The lease below names the code
    // 110100, which is where its 1500 comes from, so the file is written before the records.
    std::ofstream(configs + "ZFZJDKJE_2024.dat") << "北京市|110100|1500\n";
    auto person = env.AddPerson("P1");

    std::string check = "1";
    // A child at half share: 2000 × 50 %.
    auto children = rtl::MakeRef<TUlv_ZXFJKC_ZNJYManager>();
    auto child = children->NewSBZB();
    child->SetNsrItem(person);
    auto row = rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(children->NewSBMXB());
    row->SetZNXM("小明");
    row->SetZNZZLX("201");
    // The number carries the birth date in its digits 7 to 14, 20150601, and the date set next
    // agrees with it.
    row->SetZNZZHM("110101201506010010");
    row->SetZNCSNY(D(2015, 6, 1));
    row->SetZNGJDQ("156");
    row->SetSJYJD("20");
    row->SetSJYRQQ(D(2021, 9, 1));
    row->SetJDGJDQ("156");
    row->SetJDXX("某小学");
    row->SetFPBL(50);
    child->GetSBMXBs()->AddSBMXB(row);
    ASSERT_TRUE(children->SaveObject(child.Get(), check, 1, 0))
        << children->GetErrorInfo()->GetErrorMsg();
    // A lease in Beijing: 1500.
    auto rents = rtl::MakeRef<TUlv_ZXFJKC_ZFZJZCManager>();
    auto rent = rents->NewSBZB();
    rent->SetNsrItem(person);
    auto lease = rtl::Query<IUlv_ZXFJKC_ZFZJZCMXB>(rents->NewSBMXB());
    lease->SetGZCS("110100");
    lease->SetCZFLX("1");
    lease->SetCZFMC("某公司");
    lease->SetZLRQQ(D(2024, 1, 1));
    lease->SetZLRQZ(D(2024, 12, 31));
    rent->GetSBMXBs()->AddSBMXB(lease);
    ASSERT_TRUE(rents->SaveObject(rent.Get(), check, 1, 0)) << rents->GetErrorInfo()->GetErrorMsg();
    // An only child's elderly support: 3000.
    auto elders = rtl::MakeRef<TUlv_ZXFJKC_SYLRManager>();
    auto elder = rtl::Query<IUlv_ZXFJKC_SYLRZB>(elders->NewSBZB());
    elder->SetNsrItem(person);
    elder->SetDSZN("10");
    auto parent = rtl::Query<IUlv_ZXFJKC_SYLRMXB>(elders->NewSBMXB());
    parent->SetXM("张父");
    parent->SetZZLX("201");
    parent->SetZZHM("110101195503010025");
    parent->SetGJDQ("156");
    parent->SetYNSRGX("5");
    // Born on 1 March 1955, the parent is 68 in January 2024 and so past the age of 60 from which
    // the support is deducted.
    parent->SetCSRQ(D(1955, 3, 1));
    elder->GetSBMXBs()->AddSBMXB(parent);
    ASSERT_TRUE(elders->SaveObject(elder.Get(), check, 1, 0))
        << elders->GetErrorInfo()->GetErrorMsg();

    // The row holds the income but no deduction, so the 5500 expected at the end can only have
    // come from the steps below.
    env.Insert("Ulv_YKYJ_GZXJB",
               {{"NSRID", "P1"}, {"SDXM", "0101"}, {"SRE", 30000}, {"SDYF", month}});
    auto persons = env.Persons->NewNsrItems();
    persons->AddNsr(person);
    auto category = rtl::MakeRef<TUlv_ZXFJKC_CategoryManager>();
    ASSERT_EQ(category->AutoPrefill(persons.Get(), nullptr), 0)
        << category->GetLastError()->GetErrorMsg();
    // The item "0101" is the wage row's SDXM.
    withholdcore::TAutoCalcZXFJKC fill(month, nullptr, persons, "0101");
    ASSERT_EQ(fill.AutoDeduct(), 0) << fill.GetLastError()->GetErrorMsg();

    auto calc = rtl::MakeRef<withholdcore::TYKYJTaxCalcManager>();
    ASSERT_EQ(calc->CalcTax(nullptr), 0) << calc->GetErrorInfo()->GetErrorMsg();
    // 30000 − 5000 − (1000 + 1500 + 3000) = 19500 at 3 %: 585.
    EXPECT_EQ(env.Rows("SELECT SRE, ZXFJKC, JCFY, YNSSDE, SL, YNSE, YBTSE FROM Ulv_YKYJ_GZXJJSB "
                       "WHERE NSRID = 'P1'"),
              std::vector<std::string>{
                  "SRE=30000 ZXFJKC=5500 JCFY=5000 YNSSDE=19500 SL=3 YNSE=585 YBTSE=585"});
}

}  // namespace
}  // namespace deductcore
