// Renders the import windows into <build>/screens/withholdview_import_*.png (scripts/screens):
// the options dialog in both layouts, the mapping dialog matched and with its red list, and the
// result window with its failures, its correct rows and the completion page, over a real wage
// import of the shared fixture's kind of data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <string>
#include <vector>

#include "framework/f_Accessors.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Format.h"
#include "testing/Screenshot.h"
#include "testing/ViewFixture.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "viewlib/import/f_FrmImportConfig.h"
#include "viewlib/import/f_FrmImportExcelRole.h"
#include "viewlib/import/f_ImportFlow.h"
#include "viewlib/import/tests/ImportTestEnv.h"

namespace withholdview::import {
namespace {

using testenv::TSheet;

// The texts go into the workbook as they stand. Birth is written as YYYYMMDD because Id puts it
// straight into the identity number.
struct TPersonRow {
    const char* Name;
    const char* Birth;
    const char* Income;
};
// The loops below run to a fixed 10, so a change in the number of people has to be made there too.
const TPersonRow People[] = {
    {"王建国", "19800312", "12850.00"}, {"李晓梅", "19850627", "9630.50"},
    {"张伟", "19900101", "8500.25"},    {"刘芳", "19871119", "15200.80"},
    {"陈思远", "19920508", "7350.00"},  {"杨静", "19880214", "11020.35"},
    {"赵磊", "19831030", "13480.60"},   {"黄丽娟", "19950721", "6890.40"},
    {"周杰", "19790905", "18600.00"},   {"吴敏", "19910416", "8120.75"},
};

// Region, birth date and a running number make up the first 17 characters. For index 0 they are
// 310115, 19800312 and 011, and the check character completes the 18.
std::string Id(int i) {
    const std::string first17 = std::string("310115") + People[i].Birth + rtl::Format("%03d", {i + 11});
    return first17 + testsupport::IdCheckChar(first17);
}

// Sets up the wage manager and the ten people as known persons, so that the faults shown in the
// result window come from the cells Template spoils and not from unknown people.
class ImportScreensTest : public ::testing::Test {
protected:
    ImportScreensTest() {
        EXPECT_EQ(Wage->Init(), 0);
        std::vector<withholdcore::testenv::TMgrEnv::TPerson> persons;
        for (int i = 0; i < 10; ++i)
            persons.push_back({"S" + std::to_string(i), "201", Id(i), People[i].Name,
                               {{"201801", "999999", 0}}});
        // Storing comes before the manager is taken down and set up again, so the set-up finds the
        // ten people.
        Env.StorePersons(persons);
        payeecore::TaxNsrManager()->UnInit();
        Env.InitPersons();
    }
    // The wage template's columns filled; rows 3, 6 and 8 with faults.
    std::string Template() {
        auto excel = framework::GetGlobalVars()->GetExcelService();
        // The workbook service is shared through the global variables, so whatever it had open is
        // closed first.
        excel->Close();
        excel->Open(Wage->GetTempletFileName());
        auto sheet = excel->GetCells();
        std::vector<std::string> header;
        // GetCellText takes the column first and then the row. The captions are copied as strings,
        // so they stay usable after Close.
        for (int32_t c = 0; c < sheet->GetColCount(); ++c) header.push_back(sheet->GetCellText(c, 0));
        excel->Close();
        auto col = [&](const char* caption) {
            for (size_t c = 0; c < header.size(); ++c)
                if (header[c] == caption || header[c] == std::string("*") + caption) return c;
            // A caption that the template does not have leads to column 0 without a test failure.
            return size_t{0};
        };
        TSheet rows{header};
        for (int i = 0; i < 10; ++i) {
            std::vector<std::string> row(header.size());
            row[col("工号")] = rtl::Format("A%03d", {i + 1});
            row[col("姓名")] = People[i].Name;
            row[col("证照类型")] = "居民身份证";
            // Row 6 loses the check character and keeps 17 of the 18 characters. With the amount
            // in words in row 3 and the negative housing fund in row 8, the faulty rows carry the
            // numbers A004, A007 and A009.
            row[col("证照号码")] = i == 6 ? Id(i).substr(0, 17) : Id(i);
            row[col("本期收入")] = i == 3 ? "一万五" : People[i].Income;
            row[col("基本养老保险费")] = "640.00";
            row[col("基本医疗保险费")] = "160.00";
            row[col("住房公积金")] = i == 8 ? "-1" : "560.00";
            rows.push_back(row);
        }
        return Env.Workbook(rows, "工资表.xlsx");
    }

    testenv::TImportEnv Env;
    testenv::TScriptedRunner Runner;
    rtl::Ref<withholdcore::TUlv_YKYJ_TaxItemManagerGZXJ> Wage =
        rtl::MakeRef<withholdcore::TUlv_YKYJ_TaxItemManagerGZXJ>();
};

TEST_F(ImportScreensTest, OptionsDialog) {
    std::string month = "201903";
    int32_t choice = 0;
    Runner.Script = [](QDialog& d) {
        testsupport::SaveScreenshot(d, "withholdview_import_options.png");
        // Rejecting ends the dialog so that the call returns. The test is after the picture, so
        // the result is not used.
        d.reject();
    };
    ShowPromtImp(month, choice, Wage.Get());
    // Two declared months make the second call open the dialog in its layout with the history
    // list.
    for (const char* sdyf : {"201901", "201902"})
        Env.Env.Exec(std::string("INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, SRE, "
                                 "QSRQ, ZZRQ) VALUES (7, 'S1', '") +
                     sdyf + "', '0101', 9630.5, '" + sdyf + "01', '" + sdyf + "28')");
    Runner.Script = [](QDialog& d) {
        testsupport::SaveScreenshot(d, "withholdview_import_options_history.png");
        d.reject();
    };
    ShowPromtImp(month, choice, Wage.Get());
    // One call for each layout: without this check, a dialog that never opened would just leave
    // its picture out.
    EXPECT_EQ(Runner.Calls, 2);
}

TEST_F(ImportScreensTest, MappingDialog) {
    // These captions differ from the wage template's, so the mapping dialog opens, with columns
    // such as 序号 and 备注说明 beside the wage columns.
    const std::string file = Env.Workbook(
        {{"序号", "员工编号", "姓名", "身份证号", "应发工资", "养老保险", "医疗保险", "公积金",
          "备注说明"},
         {"1", "A001", "王建国", Id(0), "12850.00", "640.00", "160.00", "560.00", "三月工资"},
         {"2", "A002", "李晓梅", Id(1), "9630.50", "640.00", "160.00", "560.00", ""}},
        "三月工资表.xlsx");
    Runner.Script = [](QDialog& d) {
        auto& form = static_cast<TfrmImportExcelRole&>(d);
        // A fixed size keeps the two pictures comparable.
        form.resize(760, 560);
        testsupport::SaveScreenshot(form, "withholdview_import_mapping.png");
        // The click is expected to leave the dialog open with its red list, which the second
        // picture shows; the reject below is what ends it.
        form.btnNext->click();
        testsupport::SaveScreenshot(form, "withholdview_import_mapping_required.png");
        d.reject();
    };
    TExcelColumnInfoRecs records;
    std::string error;
    // The mapping itself is not checked here, just that the dialog opened once.
    GetExcelRoleText(file, "0101", Wage->GetColumnInfos().Get(), records, error, nullptr,
                     Wage->GetTempletFileName());
    EXPECT_EQ(Runner.Calls, 1);
}

TEST_F(ImportScreensTest, ResultWindow) {
    // Declared before the flow, so the view outlives the flow that points to it.
    QWidget view;
    view.resize(1100, 560);
    view.show();
    auto flow = IncomeImportFlow(
        &view, static_cast<withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ*>(Wage.Get()));
    // Reports success without saving, which is enough to bring up the completion page for the last
    // picture.
    flow.OnSubmit = [](framework::IItems*, int& result) { result = 0; };
    ASSERT_TRUE(RunExcelImport(flow, Template()));
    ASSERT_TRUE(flow.Window);
    // The window is embedded in the view, so the view is what gets rendered. The order matters:
    // the window opens on the faulty rows, the click switches to the correct ones, and saving from
    // there leads to the completion page.
    testsupport::SaveScreenshot(view, "withholdview_import_result_failures.png");
    flow.Window->pnlSucc1Click();
    testsupport::SaveScreenshot(view, "withholdview_import_result_successes.png");
    flow.Window->btnSaveData->click();
    testsupport::SaveScreenshot(view, "withholdview_import_result_done.png");
}

}  // namespace
}  // namespace withholdview::import
