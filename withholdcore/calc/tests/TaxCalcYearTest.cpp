#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "excel/ExcelService.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_FileText.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"
#include "withholdcore/calc/f_YKYJPreviousTaxImpl.h"
#include "withholdcore/calc/f_YKYJTaxCalcImpl.h"
#include "withholdcore/calc/tests/FormulaFile.h"
#include "withholdcore/calc/tests/TaxSimLink.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "taxsim/Declarations.h"

// Months of wages the way the calculation view runs them: the wage rows saved by the wage
// manager, the figures of the earlier months downloaded from the tax server, which remembers
// what each month declared, and the month calculated. The figures are worked by hand from the
// cumulative withholding of wages in 2019: the basic deduction 5000 a month from January and the
// annual table (up to 36000 3 %, 144000 10 % less 2520, 300000 20 % less 16920, 420000 25 % less
// 31920, 660000 30 % less 52920, 960000 35 % less 85920, above 45 % less 181920).
namespace withholdcore {
namespace {

using testenv::StoredRows;
using testenv::TItemMgrEnv;
using testenv::TMgrEnv;
using testenv::TStoredRow;
using testenv::TTaxSimLink;

// What a person's wage row of a month holds.
struct TWage {
    const char* Nsrid;
    const char* Zzhm;
    const char* Sre;
    // The special deductions: pension, medical and unemployment insurance, housing fund.
    const char* Pension;
    const char* Medical;
    const char* Unemployment;
    const char* HousingFund;
    // The special additional deductions of the month: children's education, housing loan
    // interest, support of the elderly (the row also carries them summed over the year).
    int Education;
    int LoanInterest;
    int Elderly;
};

class TaxCalcYearTest : public ::testing::Test {
protected:
    TaxCalcYearTest() {
        testenv::WriteShippedFormulaFile(items.Env.Platform().SubApps.front().RootPath);
        items.Env.Factory().RegisterService(IYKYJPreviousTaxManager::IID,
                                            rtl::Query<rtl::IInterface>(previous));
    }

    // Stores more resident employees, normal from 2018 on, and reloads the person manager.
    void AddPersons(const std::vector<std::pair<const char*, const char*>>& persons) {
        std::vector<TMgrEnv::TPerson> stored;
        for (const auto& [nsrid, zzhm] : persons) stored.push_back(TMgrEnv::Normal(nsrid, zzhm));
        items.StorePersons(stored);
        payeecore::TaxNsrManager()->UnInit();
        items.InitPersons();
    }

    // Makes `month` ("yyyymm") the current income month.
    void SwitchTo(const char* month) {
        items.Declare->SDYF = month;
        payeecore::testenv::TNsrTestEnv::SetSDYF(month);
    }

    // Saves the month's wage rows through the wage manager; `months` is the month's number in
    // the year, by which the cumulative special additional deductions grow.
    // With `cumulativeOnly` the row carries only the cumulative special additional deductions,
    // as the automatic fill writes them.
    void SaveWages(const std::vector<TWage>& wages, int months, bool cumulativeOnly = false) {
        // Made per month: the manager takes the income month when it is made.
        auto manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        auto rows = manager->NewTaxItems();
        for (const auto& w : wages) {
            auto row = TItemMgrEnv::NewRow(*manager, "0101", w.Nsrid);
            ASSERT_TRUE(row);
            const int share = cumulativeOnly ? 0 : 1;
            const std::string education = std::to_string(w.Education * share);
            const std::string loan = std::to_string(w.LoanInterest * share);
            const std::string elderly = std::to_string(w.Elderly * share);
            const std::string educationSum = std::to_string(w.Education * months);
            const std::string loanSum = std::to_string(w.LoanInterest * months);
            const std::string elderlySum = std::to_string(w.Elderly * months);
            testenv::Fill(*row, {{"SRE", w.Sre},
                                 {"BQZXKC.JBYLAOBXF", w.Pension},
                                 {"BQZXKC.JBYLBXF", w.Medical},
                                 {"BQZXKC.SYBXF", w.Unemployment},
                                 {"BQZXKC.ZFGJJ", w.HousingFund},
                                 {"BQZXFJKC.ZNJYZC", education.c_str()},
                                 {"BQZXFJKC.ZFDKLXZC", loan.c_str()},
                                 {"BQZXFJKC.SYLRZC", elderly.c_str()},
                                 {"LJZXFJKC.ZNJYZC", educationSum.c_str()},
                                 {"LJZXFJKC.ZFDKLXZC", loanSum.c_str()},
                                 {"LJZXFJKC.SYLRZC", elderlySum.c_str()}});
            row->Calc("");
            rows->AddTaxItem(row);
        }
        ASSERT_EQ(manager->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr), 0)
            << manager->GetLastError()->GetErrorMsg();
    }

    // Downloads the earlier months' figures of the current month and calculates it.
    void DownloadAndCalculate() {
        rtl::Ref<IYKYJPreviousTaxItems> rows;
        ASSERT_EQ(previous->Download("", rows, nullptr), 0)
            << previous->GetErrorInfo()->GetErrorMsg();
        const int32_t answer = calc->CalcTax(nullptr);
        const std::string message = calc->GetErrorInfo()->GetErrorMsg();
        // A failed person is reported in a file.
        ASSERT_EQ(answer, 0) << (calc->GetErrorInfo()->GetErrorCode() == 2
                                     ? rtl::FromGbk(framework::LoadStringFromFile(message))
                                     : message);
    }

    // The person's wage result of the month.
    TStoredRow Result(const char* nsrid, const char* month) {
        const auto rows = StoredRows(items.Env.DB(),
                                     "SELECT SRE, ZXKC, ZXFJKC, JCFY, YNSSDE, SL, SSKCS, YNSE, "
                                     "YKJSE, YBTSE FROM Ulv_YKYJ_GZXJJSB WHERE KJYWRID = 7 AND "
                                     "SDYF = ? AND NSRID = ?",
                                     {month, nsrid});
        EXPECT_EQ(rows.size(), 1u) << nsrid << " " << month;
        return rows.empty() ? TStoredRow{} : rows.front();
    }

    // Hands the tax server a month's declared figures of a person's wage item.
    void Declare(const char* zzhm, const char* month, const char* sre, const char* zxkc,
                 const char* zxfjkc, const std::string& yjse) {
        taxsim::TDeclaredFigures f;
        f.Djxh = TTaxSimLink::Djxh;
        f.Sfzjlxdm = "201";
        f.Sfzjhm = zzhm;
        f.Sdxm = "0101";
        f.Month = month;
        f.Sre = rtl::Currency::Parse(sre);
        f.Zxkc = rtl::Currency::Parse(zxkc);
        f.Zxfjkc = rtl::Currency::Parse(zxfjkc);
        f.Yjse = rtl::Currency::Parse(yjse);
        sim.Previous.AddDeclared(f);
    }

    // Declares the month's report file: the tax server keeps what its detail rows declare.
    void DeclareReport(const char* month) {
        taxsim::TReport report;
        std::string error;
        ASSERT_TRUE(taxsim::ParseReport(ReportOf(month), report, error)) << error;
        for (auto& f : taxsim::DeclaredFigures(report, TTaxSimLink::Djxh, month))
            sim.Previous.AddDeclared(std::move(f));
    }

    // Writes `sheet` (a header of the template's captions, then rows) into a workbook, imports it
    // through the wage manager with each column mapped to the column of its caption, as the
    // mapping dialog proposes, and saves the rows.
    void ImportWorkbook(TUlv_YKYJ_TaxItemManagerGZXJ& manager,
                        const std::vector<std::vector<std::string>>& sheet) {
        auto excel = GlobalVarsExcelService();
        excel->Close();
        auto cells = excel->GetCells();
        for (size_t r = 0; r < sheet.size(); ++r) {
            for (size_t c = 0; c < sheet[r].size(); ++c) {
                cells->WriteText(static_cast<int32_t>(c), static_cast<int32_t>(r), sheet[r][c]);
            }
        }
        const std::string workbook = (folder.Path() / "wages.xlsx").string();
        ASSERT_TRUE(excel->SaveToFile(workbook)) << excel->GetLastError();
        excel->Close();
        std::vector<TExcelColumnInfoRec> entries;
        auto columns = manager.GetColumnInfos();
        for (int32_t i = 0; i < columns->GetCount(); ++i) {
            TExcelColumnInfoRec entry;
            entry.PropName = columns->GetItem(i)->GetPropName();
            entry.Caption = columns->GetItem(i)->GetCaption();
            entry.IsMust = columns->GetItem(i)->GetIsMust();
            const std::string plain = entry.Caption.starts_with("*") ? entry.Caption.substr(1)
                                                                     : entry.Caption;
            for (size_t c = 0; c < sheet.front().size(); ++c) {
                if (sheet.front()[c] == plain) {
                    entry.ExcelColIndex = static_cast<int32_t>(c);
                    entry.ExcelCaption = plain;
                }
            }
            entries.push_back(entry);
        }
        auto rows = manager.NewTaxItems();
        auto failed = manager.NewTaxItems();
        ASSERT_EQ(manager.ImportExcelObjects(workbook, rows.Get(), nullptr, entries, false,
                                             failed.Get()),
                  0)
            << manager.GetLastError()->GetErrorMsg();
        ASSERT_EQ(rows->GetCount(), static_cast<int32_t>(sheet.size() - 1));
        ASSERT_EQ(failed->GetCount(), 0);
        ASSERT_EQ(manager.SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr), 0)
            << manager.GetLastError()->GetErrorMsg();
    }

    // The month's report file as the declaration writes it.
    std::string ReportOf(const char* month) {
        auto agent = framework::GlobalVarsKjywrInfo();
        agent->SetKJYWRBM("91110000TEST00001X");
        agent->SetKJYWRMC("测试公司");
        agent->SetFRDB("法人");
        agent->SetZGSWSKFJ_DM("11101000000");
        agent->SetZGSWSKFJ_MC("税务分局");
        auto info = rtl::MakeRef<TYKYJDeclareInfo>();
        info->SetKJYWRID(7);
        info->SetSDYF(month);
        info->SetSBLX(1);
        TReportFileGenerator generator{[] { return rtl::EncodeDate(2019, 12, 10); }};
        generator.SetTempPath(folder.Path().string() + "/");
        generator.SetDeclareInfo(info.Get());
        EXPECT_TRUE(generator.DoGenerateYKYJ()) << generator.GetLastError()->GetErrorMsg();
        std::ifstream in(folder.Path() / "TaxMLBd_A061005019.xml", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TItemMgrEnv items;
    TTaxSimLink sim{items.Env};
    winapi::TRemoveGuard folder{winapi::NewTempFolder("yeartest")};
    rtl::Ref<TYKYJPreviousTaxManager> previous = rtl::MakeRef<TYKYJPreviousTaxManager>();
    rtl::Ref<TYKYJTaxCalcManager> calc = rtl::MakeRef<TYKYJTaxCalcManager>();
};

// Three persons over January to March 2019, each month declared before the next is calculated.
// A: 10000 a month, special deductions 1500.30, children's education 1000: 2499.70 taxable a
// month, whose tax has cents.
// B: 30000, special deductions 3000, housing loan interest 1000 and elderly support 2000: 19000.
// C: 80000, special deductions 4000, none additional: 71000.
TEST_F(TaxCalcYearTest, ThreeMonthsOfWagesAreWithheldCumulatively) {
    AddPersons({{"P5", "110101198501010015"}, {"P6", "110101198501010016"}});
    const std::vector<TWage> wages = {
        {"P1", "110101198501010011", "10000", "800", "200", "50", "450.30", 1000, 0, 0},
        {"P5", "110101198501010015", "30000", "2000", "500", "100", "400", 0, 1000, 2000},
        {"P6", "110101198501010016", "80000", "2500", "600", "150", "750", 0, 0, 0}};
    const char* special[] = {"1500.30", "3000", "4000"};
    const char* additional[] = {"1000", "3000", "0"};

    struct TMonth {
        const char* Month;
        // Per person: cumulative income, special deductions, special additional deductions,
        // basic deduction, taxable income, rate, quick deduction, cumulative tax, tax withheld in
        // the earlier months, tax of the month.
        std::vector<TStoredRow> Expected;
    };
    const std::vector<TMonth> months = {
        {"201901",
         {// 10000 − 5000 − 1500.30 − 1000 = 2499.70 × 3 % = 74.991.
          {{"SRE", "10000"}, {"ZXKC", "1500.3"}, {"ZXFJKC", "1000"}, {"JCFY", "5000"},
           {"YNSSDE", "2499.7"}, {"SL", "3"}, {"SSKCS", "0"}, {"YNSE", "74.99"}, {"YKJSE", "0"},
           {"YBTSE", "74.99"}},
          // 30000 − 5000 − 3000 − 3000 = 19000 × 3 % = 570.
          {{"SRE", "30000"}, {"ZXKC", "3000"}, {"ZXFJKC", "3000"}, {"JCFY", "5000"},
           {"YNSSDE", "19000"}, {"SL", "3"}, {"SSKCS", "0"}, {"YNSE", "570"}, {"YKJSE", "0"},
           {"YBTSE", "570"}},
          // 80000 − 5000 − 4000 = 71000 × 10 % − 2520 = 4580.
          {{"SRE", "80000"}, {"ZXKC", "4000"}, {"ZXFJKC", "0"}, {"JCFY", "5000"},
           {"YNSSDE", "71000"}, {"SL", "10"}, {"SSKCS", "2520"}, {"YNSE", "4580"},
           {"YKJSE", "0"}, {"YBTSE", "4580"}}}},
        {"201902",
         {// 20000 − 10000 − 3000.60 − 2000 = 4999.40 × 3 % = 149.982, less 74.99.
          {{"SRE", "20000"}, {"ZXKC", "3000.6"}, {"ZXFJKC", "2000"}, {"JCFY", "10000"},
           {"YNSSDE", "4999.4"}, {"SL", "3"}, {"SSKCS", "0"}, {"YNSE", "149.98"},
           {"YKJSE", "74.99"}, {"YBTSE", "74.99"}},
          // 60000 − 10000 − 6000 − 6000 = 38000 × 10 % − 2520 = 1280, less 570.
          {{"SRE", "60000"}, {"ZXKC", "6000"}, {"ZXFJKC", "6000"}, {"JCFY", "10000"},
           {"YNSSDE", "38000"}, {"SL", "10"}, {"SSKCS", "2520"}, {"YNSE", "1280"},
           {"YKJSE", "570"}, {"YBTSE", "710"}},
          // 160000 − 10000 − 8000 = 142000 × 10 % − 2520 = 11680, less 4580.
          {{"SRE", "160000"}, {"ZXKC", "8000"}, {"ZXFJKC", "0"}, {"JCFY", "10000"},
           {"YNSSDE", "142000"}, {"SL", "10"}, {"SSKCS", "2520"}, {"YNSE", "11680"},
           {"YKJSE", "4580"}, {"YBTSE", "7100"}}}},
        {"201903",
         {// 30000 − 15000 − 4500.90 − 3000 = 7499.10 × 3 % = 224.973, less 149.98.
          {{"SRE", "30000"}, {"ZXKC", "4500.9"}, {"ZXFJKC", "3000"}, {"JCFY", "15000"},
           {"YNSSDE", "7499.1"}, {"SL", "3"}, {"SSKCS", "0"}, {"YNSE", "224.97"},
           {"YKJSE", "149.98"}, {"YBTSE", "74.99"}},
          // 90000 − 15000 − 9000 − 9000 = 57000 × 10 % − 2520 = 3180, less 1280.
          {{"SRE", "90000"}, {"ZXKC", "9000"}, {"ZXFJKC", "9000"}, {"JCFY", "15000"},
           {"YNSSDE", "57000"}, {"SL", "10"}, {"SSKCS", "2520"}, {"YNSE", "3180"},
           {"YKJSE", "1280"}, {"YBTSE", "1900"}},
          // 240000 − 15000 − 12000 = 213000 × 20 % − 16920 = 25680, less 11680.
          {{"SRE", "240000"}, {"ZXKC", "12000"}, {"ZXFJKC", "0"}, {"JCFY", "15000"},
           {"YNSSDE", "213000"}, {"SL", "20"}, {"SSKCS", "16920"}, {"YNSE", "25680"},
           {"YKJSE", "11680"}, {"YBTSE", "14000"}}}}};

    int number = 0;
    for (const auto& m : months) {
        SCOPED_TRACE(m.Month);
        ++number;
        SwitchTo(m.Month);
        SaveWages(wages, number);
        DownloadAndCalculate();
        for (size_t p = 0; p < wages.size(); ++p) {
            SCOPED_TRACE(wages[p].Nsrid);
            const TStoredRow result = Result(wages[p].Nsrid, m.Month);
            testenv::ExpectColumns(result, m.Expected[p]);
            // The month's figures are what the company declares.
            Declare(wages[p].Zzhm, m.Month, wages[p].Sre, special[p], additional[p],
                    result.count("YBTSE") ? result.at("YBTSE") : "0");
        }
    }
    // Every row is calculated.
    EXPECT_TRUE(StoredRows(items.Env.DB(),
                           "SELECT NSRID FROM Ulv_YKYJ_GZXJB WHERE GXBZ = 1 UNION ALL SELECT "
                           "NSRID FROM Ulv_YKYJ_WYLJB WHERE GXBZ = 1")
                    .empty());
}

// Each boundary of the annual table and one cent above it, reached in December: January to
// November declared 50000 more than the boundary with 1000 withheld, December's wage 10000, the
// basic deduction 60000. The tax is continuous at every boundary: the higher rate less its larger
// quick deduction gives the same tax to the cent.
TEST_F(TaxCalcYearTest, EveryBoundaryOfTheAnnualTableIsTaxedToTheCent) {
    struct TCase {
        const char* Nsrid;
        const char* Zzhm;
        // Declared for the earlier months; the cumulative taxable income it gives.
        const char* Earlier;
        const char* Taxable;
        const char* Rate;
        const char* Quick;
        const char* Tax;
        const char* ToWithhold;
    };
    const TCase cases[] = {
        // 36000 × 3 % = 1080; 36000.01 × 10 % − 2520 = 1080.001.
        {"B01", "110101198501010101", "86000", "36000", "3", "0", "1080", "80"},
        {"B02", "110101198501010102", "86000.01", "36000.01", "10", "2520", "1080", "80"},
        // 144000 × 10 % − 2520 = 11880; 144000.01 × 20 % − 16920 = 11880.002.
        {"B03", "110101198501010103", "194000", "144000", "10", "2520", "11880", "10880"},
        {"B04", "110101198501010104", "194000.01", "144000.01", "20", "16920", "11880", "10880"},
        // 300000 × 20 % − 16920 = 43080; 300000.01 × 25 % − 31920 = 43080.0025.
        {"B05", "110101198501010105", "350000", "300000", "20", "16920", "43080", "42080"},
        {"B06", "110101198501010106", "350000.01", "300000.01", "25", "31920", "43080", "42080"},
        // 420000 × 25 % − 31920 = 73080; 420000.01 × 30 % − 52920 = 73080.003.
        {"B07", "110101198501010107", "470000", "420000", "25", "31920", "73080", "72080"},
        {"B08", "110101198501010108", "470000.01", "420000.01", "30", "52920", "73080", "72080"},
        // 660000 × 30 % − 52920 = 145080; 660000.01 × 35 % − 85920 = 145080.0035.
        {"B09", "110101198501010109", "710000", "660000", "30", "52920", "145080", "144080"},
        {"B10", "110101198501010110", "710000.01", "660000.01", "35", "85920", "145080",
         "144080"},
        // 960000 × 35 % − 85920 = 250080; 960000.01 × 45 % − 181920 = 250080.0045.
        {"B11", "110101198501010111", "1010000", "960000", "35", "85920", "250080", "249080"},
        {"B12", "110101198501010112", "1010000.01", "960000.01", "45", "181920", "250080",
         "249080"}};

    std::vector<std::pair<const char*, const char*>> persons;
    std::vector<TWage> wages;
    for (const auto& c : cases) {
        persons.emplace_back(c.Nsrid, c.Zzhm);
        wages.push_back({c.Nsrid, c.Zzhm, "10000", "0", "0", "0", "0", 0, 0, 0});
        Declare(c.Zzhm, "201906", c.Earlier, "0", "0", "1000");
    }
    AddPersons(persons);
    SwitchTo("201912");
    SaveWages(wages, 12);
    DownloadAndCalculate();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Nsrid);
        testenv::ExpectColumns(Result(c.Nsrid, "201912"), {{"JCFY", "60000"},
                                                           {"YNSSDE", c.Taxable},
                                                           {"SL", c.Rate},
                                                           {"SSKCS", c.Quick},
                                                           {"YNSE", c.Tax},
                                                           {"YKJSE", "1000"},
                                                           {"YBTSE", c.ToWithhold}});
    }
}

// A person paid in January only, then in April again: the months without a wage row keep the
// cumulative special additional deduction the earlier months reached (downloaded with them), so
// nothing is withheld or declared for them. January: 20000 − 5000 − 6000 = 9000 × 3 % = 270.
// February: 20000 − 10000 − 6000 = 4000 × 3 % = 120, less 270: 0. March: 20000 − 15000 − 6000
// is below 0. April's row carries its own cumulative 6000: 40000 − 20000 − 6000 = 14000 × 3 % =
// 420, less 270: 150.
TEST_F(TaxCalcYearTest, MonthsWithoutAWageRowKeepTheEarlierSpecialAdditionalDeduction) {
    const char* zzhm = "110101198501010011";
    struct TMonth {
        const char* Month;
        // The month's wage row, if any: its monthly children's education, the cumulative one
        // being that times the month's number.
        int Education;
        TStoredRow Expected;
    };
    const TMonth months[] = {
        {"201901", 6000,
         {{"SRE", "20000"}, {"ZXFJKC", "6000"}, {"JCFY", "5000"}, {"YNSSDE", "9000"},
          {"YNSE", "270"}, {"YKJSE", "0"}, {"YBTSE", "270"}}},
        {"201902", -1,
         {{"SRE", "20000"}, {"ZXFJKC", "6000"}, {"JCFY", "10000"}, {"YNSSDE", "4000"},
          {"YNSE", "120"}, {"YKJSE", "270"}, {"YBTSE", "0"}}},
        {"201903", -1,
         {{"SRE", "20000"}, {"ZXFJKC", "6000"}, {"JCFY", "15000"}, {"YNSSDE", "0"},
          {"YNSE", "0"}, {"YKJSE", "270"}, {"YBTSE", "0"}}},
        {"201904", 1500,
         {{"SRE", "40000"}, {"ZXFJKC", "6000"}, {"JCFY", "20000"}, {"YNSSDE", "14000"},
          {"YNSE", "420"}, {"YKJSE", "270"}, {"YBTSE", "150"}}}};
    int number = 0;
    for (const auto& m : months) {
        SCOPED_TRACE(m.Month);
        ++number;
        SwitchTo(m.Month);
        if (m.Education >= 0) {
            SaveWages({{"P1", zzhm, "20000", "0", "0", "0", "0", m.Education, 0, 0}}, number);
        }
        DownloadAndCalculate();
        const TStoredRow result = Result("P1", m.Month);
        testenv::ExpectColumns(result, m.Expected);
        const std::string ybtse = result.count("YBTSE") ? result.at("YBTSE") : "0";
        if (m.Education >= 0) {
            Declare(zzhm, m.Month, "20000", "0", std::to_string(m.Education).c_str(), ybtse);
            continue;
        }
        // The month's report declares the person's split row with nothing to pay.
        const std::string report = ReportOf(m.Month);
        EXPECT_NE(report.find("<sfzjhm>" + std::string(zzhm) + "</sfzjhm>"), std::string::npos);
        EXPECT_NE(report.find("<ybtse>0</ybtse>"), std::string::npos) << report;
        EXPECT_NE(report.find("<hjYbtse>0.00</hjYbtse>"), std::string::npos) << report;
    }
}

// A person paid in January and April with children's education (4000 a month, 16000 cumulative
// in April) and not in May. The cumulative figure of a row also covers February and March, which
// had no row, so May keeps April's 16000, whether the months were declared through their reports
// (the tax server answers the latest declared cumulative figure), the rows carry the cumulative
// columns only, or the tax server knows only monthly figures (the stored April row counts).
// January: 30000 − 5000 − 4000 = 21000 × 3 % = 630. February: 30000 − 10000 − 4000 = 16000,
// 480. March: 11000, 330. April: 60000 − 20000 − 16000 = 24000 × 3 % = 720, less 630: 90.
// May: 60000 − 25000 − 16000 = 19000 × 3 % = 570, below the 720 withheld: 0.
TEST_F(TaxCalcYearTest, AMonthWithoutPayAfterAGapKeepsTheCumulativeSpecialAdditionalDeduction) {
    AddPersons({{"P5", "110101198501010015"}, {"P6", "110101198501010016"}});
    struct TCase {
        const char* Name;
        // A person of its own for each case.
        const char* Nsrid;
        const char* Zzhm;
        bool CumulativeOnly;
        // The months declared through their report files, or by their monthly figures only.
        bool ThroughReports;
    };
    const TCase cases[] = {
        {"monthly and cumulative columns", "P1", "110101198501010011", false, true},
        {"cumulative columns only", "P5", "110101198501010015", true, true},
        {"the server knows monthly figures only", "P6", "110101198501010016", true, false}};
    struct TMonth {
        const char* Month;
        bool Row;
        const char* ZXFJKC;
        const char* YBTSE;
    };
    const TMonth months[] = {{"201901", true, "4000", "630"}, {"201902", false, "4000", "0"},
                             {"201903", false, "4000", "0"},  {"201904", true, "16000", "90"},
                             {"201905", false, "16000", "0"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int number = 0;
        for (const TMonth& m : months) {
            SCOPED_TRACE(m.Month);
            ++number;
            SwitchTo(m.Month);
            if (m.Row)
                SaveWages({{c.Nsrid, c.Zzhm, "30000", "0", "0", "0", "0", 4000, 0, 0}}, number,
                          c.CumulativeOnly);
            DownloadAndCalculate();
            const TStoredRow result = Result(c.Nsrid, m.Month);
            testenv::ExpectColumns(result, {{"ZXFJKC", m.ZXFJKC}, {"YBTSE", m.YBTSE}});
            if (c.ThroughReports) {
                DeclareReport(m.Month);
            } else {
                Declare(c.Zzhm, m.Month, m.Row ? "30000" : "0", "0", "0",
                        result.count("YBTSE") ? result.at("YBTSE") : "0");
            }
            if (m.Row) continue;
            // The month without a row declares the carried figure in the person's detail row,
            // as in its summary row.
            const std::string report = ReportOf(m.Month);
            const auto at = report.find("<sfzjhm>" + std::string(c.Zzhm) + "</sfzjhm>");
            ASSERT_NE(at, std::string::npos) << report;
            const std::string detail = report.substr(at, report.find("</zhsdykyjbgbLjMx>", at) - at);
            EXPECT_NE(detail.find("<ljzxfjkcHj>" + std::string(m.ZXFJKC) + "</ljzxfjkcHj>"),
                      std::string::npos)
                << detail;
        }
    }
}

// A January wage of 10000 with a reduction of 15 (150 tax, 135 withheld) and no wage row from
// February on: the year's tax falls to 0 below the year's reduction, which no month after January
// can correct, so no month is refused and nothing is due. In March the month's workbook comes in
// two parts, each calculated, and the person without a row blocks neither run.
TEST_F(TaxCalcYearTest, AnEarlierReductionDoesNotRefuseTheMonthsWithoutARow) {
    items.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                              &svclib::ExcelServiceClass);
    AddPersons({{"P5", "110101198501010015"}, {"P6", "110101198501010016"}});
    SwitchTo("201901");
    {
        auto manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        auto rows = manager->NewTaxItems();
        auto row = TItemMgrEnv::NewRow(*manager, "0101", "P1");
        ASSERT_TRUE(row);
        testenv::Fill(*row, {{"SRE", "10000"}, {"JMSE", "15"}});
        row->Calc("");
        rows->AddTaxItem(row);
        ASSERT_EQ(manager->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr), 0)
            << manager->GetLastError()->GetErrorMsg();
    }
    DownloadAndCalculate();
    testenv::ExpectColumns(Result("P1", "201901"), {{"YNSE", "150"}, {"YBTSE", "135"}});
    DeclareReport("201901");
    const auto expectNothingDue = [&](const char* month, int number) {
        testenv::ExpectColumns(Result("P1", month), {{"SRE", "10000"},
                                                     {"JCFY", std::to_string(5000 * number)},
                                                     {"YNSE", "0"},
                                                     {"YBTSE", "0"}});
        // The year's reduction is January's, above the year's tax.
        const auto reduced = StoredRows(items.Env.DB(),
                                        "SELECT JMSE FROM Ulv_YKYJ_GZXJJSB WHERE KJYWRID = 7 AND "
                                        "SDYF = ? AND NSRID = 'P1'",
                                        {month});
        ASSERT_EQ(reduced.size(), 1u);
        testenv::ExpectColumns(reduced.front(), {{"JMSE", "15"}});
    };
    const char* months[] = {"201902", "201903", "201904", "201905", "201906", "201907",
                            "201908", "201909", "201910", "201911", "201912"};
    int number = 1;
    for (const char* month : months) {
        SCOPED_TRACE(month);
        ++number;
        SwitchTo(month);
        if (std::string_view(month) == "201903") {
            auto manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
            ASSERT_EQ(manager->Init(), 0) << manager->GetLastError()->GetErrorMsg();
            const std::vector<std::string> heading = {"姓名", "证照类型", "证照号码", "本期收入"};
            ASSERT_NO_FATAL_FAILURE(ImportWorkbook(
                *manager, {heading, {"人员P5", "居民身份证", "110101198501010015", "8000"}}));
            DownloadAndCalculate();
            expectNothingDue(month, number);
            ASSERT_NO_FATAL_FAILURE(ImportWorkbook(
                *manager, {heading, {"人员P6", "居民身份证", "110101198501010016", "9000"}}));
        }
        DownloadAndCalculate();
        expectNothingDue(month, number);
        DeclareReport(month);
    }
    testenv::ExpectColumns(Result("P5", "201903"), {{"SRE", "8000"}});
    testenv::ExpectColumns(Result("P6", "201903"), {{"SRE", "9000"}});
}

// Two rows of one person and income item in March with the halves of the month as their
// periods, imported through the wage manager: both are kept, and the person's calculation
// gives one total and one split row per wage row, which add up to it, and the report declares
// each split row with its own wage row. No earlier months were
// declared: 30000 − 15000 = 15000 × 3 % = 450, split by income 18000 : 12000.
TEST_F(TaxCalcYearTest, TwoRowsOfOneItemWithTheirPeriodsGiveTwoSplitRows) {
    items.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                              &svclib::ExcelServiceClass);
    SwitchTo("201903");
    auto manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    ASSERT_EQ(manager->Init(), 0) << manager->GetLastError()->GetErrorMsg();

    ASSERT_NO_FATAL_FAILURE(ImportWorkbook(*manager,
                   {{"姓名", "证照类型", "证照号码", "所得期间起", "所得期间止", "本期收入"},
                    {"人员P1", "居民身份证", "110101198501010011", "2019-03-01", "2019-03-15",
                     "18000"},
                    {"人员P1", "居民身份证", "110101198501010011", "2019-03-16", "2019-03-31",
                     "12000"}}));
    ASSERT_EQ(
        StoredRows(items.Env.DB(), "SELECT NSRID FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903'").size(),
        2u);

    DownloadAndCalculate();
    testenv::ExpectColumns(Result("P1", "201903"), {{"SRE", "30000"},
                                                    {"JCFY", "15000"},
                                                    {"YNSSDE", "15000"},
                                                    {"YNSE", "450"},
                                                    {"YBTSE", "450"}});
    const auto splits = StoredRows(items.Env.DB(),
                                   "SELECT SDXM, SRE, YNSSDE, YNSE, YBTSE, SBSJBZ FROM "
                                   "Ulv_YKYJ_GZXJFCB WHERE SDYF = '201903' AND NSRID = 'P1' "
                                   "ORDER BY SRE DESC");
    const TStoredRow expected[] = {{{"SDXM", "0101"},
                                    {"SRE", "18000"},
                                    {"YNSSDE", "9000"},
                                    {"YNSE", "270"},
                                    {"YBTSE", "270"},
                                    {"SBSJBZ", "0"}},
                                   {{"SDXM", "0101"},
                                    {"SRE", "12000"},
                                    {"YNSSDE", "6000"},
                                    {"YNSE", "180"},
                                    {"YBTSE", "180"},
                                    {"SBSJBZ", "0"}}};
    ASSERT_EQ(splits.size(), std::size(expected));
    for (size_t i = 0; i < splits.size(); ++i) testenv::ExpectColumns(splits[i], expected[i]);

    // The month's report holds one detail row per split row, with its own wage row's income,
    // and declares the person's tax once.
    const std::string report = ReportOf("201903");
    std::vector<std::string> incomes;
    const std::string tag = "<zhsdykyjbgbLjMx>";
    for (auto at = report.find(tag); at != std::string::npos; at = report.find(tag, at + 1)) {
        const auto from = report.find("<bqsre>", at) + 7;
        incomes.push_back(report.substr(from, report.find('<', from) - from));
    }
    EXPECT_EQ(incomes, (std::vector<std::string>{"18000", "12000"}));
    EXPECT_NE(report.find("<hjYbtse>450.00</hjYbtse>"), std::string::npos) << report;
}

// A workbook row with pension 800.00 and medical insurance 200.00 under the template's captions
// is stored, calculated and declared with each amount under its own meaning: 30000 − 5000 −
// 1000 = 24000 × 3 % = 720.
TEST_F(TaxCalcYearTest, WorkbookPensionAndMedicalInsuranceKeepTheirMeaning) {
    items.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                              &svclib::ExcelServiceClass);
    SwitchTo("201901");
    auto manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    ASSERT_EQ(manager->Init(), 0) << manager->GetLastError()->GetErrorMsg();
    ASSERT_NO_FATAL_FAILURE(ImportWorkbook(
        *manager, {{"姓名", "证照类型", "证照号码", "本期收入", "基本养老保险费", "基本医疗保险费"},
                   {"人员P1", "居民身份证", "110101198501010011", "30000", "800.00", "200.00"}}));
    testenv::ExpectColumns(
        StoredRows(items.Env.DB(), "SELECT JBYLAOBXF, JBYLBXF, BQZXKCHJ FROM Ulv_YKYJ_GZXJB")
            .front(),
        {{"JBYLAOBXF", "800"}, {"JBYLBXF", "200"}, {"BQZXKCHJ", "1000"}});
    DownloadAndCalculate();
    testenv::ExpectColumns(Result("P1", "201901"), {{"ZXKC", "1000"}, {"YBTSE", "720"}});
    const std::string report = ReportOf("201901");
    EXPECT_NE(report.find("<jbylbxf>800</jbylbxf><jbyilbxf>200</jbyilbxf>"), std::string::npos)
        << report;
    EXPECT_NE(report.find("<hjJbylbxf>800.00</hjJbylbxf><hjJbyilbxf>200.00</hjJbyilbxf>"),
              std::string::npos)
        << report;
}

}  // namespace
}  // namespace withholdcore
