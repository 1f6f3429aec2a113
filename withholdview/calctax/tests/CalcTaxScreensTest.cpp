// Renders the calculation step, its detail dialogs and the declaration step in three states into
// <build>/screens/withholdview_calctax_*.png over the real managers and the local tax server,
// with ten persons of the shared view fixture.
#include <QDialog>
#include <gtest/gtest.h>

#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "testing/Screenshot.h"
#include "testing/ViewFixture.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/grid/GridModel.h"
#include "withholdview/calctax/f_FrmYKYJCalcItemMX.h"
#include "withholdview/calctax/f_FrmYKYJCalcTax.h"
#include "withholdview/calctax/f_FrmYKYJReportDeclare.h"
#include "withholdview/calctax/tests/CalcTaxTestEnv.h"
#include "withholdview/f_FrmYKYJMain.h"

namespace withholdview {
namespace {

using namespace withholdcore;

// Stands in for the modal loop: a dialog is saved as a picture and hidden at once, so the test
// does not wait for a user to close it.
class TShootingRunner : public viewlib::IModalRunner {
public:
    const char* Name = "";
    int Exec(QDialog& dialog) override {
        testsupport::SaveScreenshot(dialog, Name);
        dialog.hide();
        return 0;
    }
};

// The environment is a base class, so its managers and tax server stand before this constructor's
// body fills them. The framework's class needs the leading colons, because testing alone would
// name withholdview::testing here.
class CalcTaxScreens : public ::testing::Test, public testing::TCalcTaxEnv {
protected:
    CalcTaxScreens() {
        auto& env = items.Env;
        std::vector<testenv::TMgrEnv::TPerson> persons;
        for (size_t i = 0; i < Count; ++i) {
            const auto& f = testsupport::TViewFixture::Persons()[i];
            auto p = testenv::TMgrEnv::Normal(f.NSRID, f.Id);
            p.XM = f.Name;
            // The last one is paid for services only.
            p.Employee = Employee(i);
            persons.push_back(p);
        }
        // The order matters: the persons are stored, their columns completed by SQL, and only then
        // are they loaded again after UnInit, so that the manager sees the completed rows.
        items.StorePersons(persons);
        // The work number keeps the digits of the id: V05 becomes A005, and its registration
        // number DV05.
        env.Exec("UPDATE NSRJCXXZB SET ZZRDJXH = 'D' || NSRID, GH = 'A0' || substr(NSRID, 2)");
        payeecore::TaxNsrManager()->UnInit();
        items.InitPersons();
        for (size_t i = 0; i < Count; ++i) {
            const auto& f = testsupport::TViewFixture::Persons()[i];
            // WageCents is in hundredths: 1000000 gives "10000.00". The pension is 8 % of it,
            // 1000000 * 8 / 10000 = "800.00".
            const std::string wage = rtl::Currency::FromInt(f.WageCents).Div(100).ToString(2);
            const std::string pension =
                rtl::Currency::FromInt(f.WageCents * 8).Div(10000).ToString(2);
            // Only the first four persons have January and February at the tax server, so the
            // pictures show wages both with and without earlier months.
            if (i < 4) {
                DeclaredWages(f.Id.c_str(), "201901", wage.c_str(), pension.c_str(), "210.00");
                DeclaredWages(f.Id.c_str(), "201902", wage.c_str(), pension.c_str(), "230.50");
            }
            if (Employee(i)) SaveWage(f.NSRID.c_str(), wage.c_str(), pension.c_str());
        }
        items.StoreRow("V10", "201903", "0401", 6800);
        items.StoreRow("V10", "201903", "0500", 4200);
        // The expenses of a fifth that the row editor would have filled in.
        env.Exec("UPDATE Ulv_YKYJ_FGZXJB SET FY = SRE / 5");
        // The bonus and annuity rows go straight into their tables, past the managers, so the key
        // columns of agent, person and month must be spelled out here.
        env.Exec(
            "INSERT INTO Ulv_YKYJ_QNJMXB (KJYWRID, NSRID, SDYF, SDXM, SRE) "
            "VALUES (7, 'V05', '201903', '0103', 36000.00)");
        env.Exec(
            "INSERT INTO Ulv_YKYJ_NJLQMXB (KJYWRID, NSRID, SDYF, SDXM, SRE, YWSJFE, QBJFE, "
            "FTYFS, SFYCXLQ) VALUES (7, 'V06', '201903', '0110', 12000.00, 2000, 10000, 12, "
            "0)");
    }
    static constexpr size_t Count = 10;
    // False only for index 9, the last of the ten, who therefore gets no wage row.
    static bool Employee(size_t i) { return i + 1 < Count; }
};

TEST_F(CalcTaxScreens, TheCalculationItsDialogsAndTheDeclaration) {
    Tfrm_YKYJView_Main main;
    // A fixed date keeps the pictures and the month independent of the day the test runs.
    main.Today = [] { return QDate(2019, 4, 10); };
    main.resize(1280, 720);
    main.show();
    Pump();
    main.btnTaxCalcClick();
    Pump();
    Tfrm_YKYJCalcTax* calc = CalcTaxInstance();
    ASSERT_NE(calc, nullptr);
    // One row for each person with wages, nine of the ten.
    EXPECT_EQ(calc->Grid->Model().rowCount(), int(Count) - 1);
    // The streamed front() is evaluated only when the check fails, which is when there is an entry
    // to show.
    EXPECT_TRUE(ResultTexts.empty()) << ResultTexts.front();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    calc->btnFindClick();
    calc->edtEdtZZHM->setText(QStringLiteral("1101"));
    calc->btnSearchClick();
    testsupport::SaveScreenshot(main, "withholdview_calctax.png");
    // Clearing only empties the search fields; the second search is what brings all rows back.
    calc->btnClearClick();
    calc->btnSearchClick();

    TShootingRunner runner;
    viewlib::SetModalRunner(&runner);
    // Gives the first calculated record of a code, or a new one when there is none. The new record
    // gets agent, month and person, by which a dialog can look up its rows.
    auto first = [&](const char* code) {
        rtl::Ref<IYKYJCalcItems> valid, invalid;
        EXPECT_EQ(Calc->LoadData(code, valid, invalid, nullptr), 0);
        rtl::Ref<IYKYJCalcItem> item = valid && valid->GetCount() ? valid->GetCalcItem(0) : nullptr;
        if (!item) {
            Calc->NewCalcItem(code, item);
            item->SetKJYWRID(7);
            item->SetSDYF("201903");
            item->SetNSRID("V05");
        }
        return item;
    };
    const struct {
        const char* Code;
        calctax::TDetailKind Kind;
        const char* Name;
    } dialogs[] = {
        {"0100", calctax::TDetailKind::Wages, "withholdview_calctax_detail_wages.png"},
        {"0400", calctax::TDetailKind::Labour, "withholdview_calctax_detail_labour.png"},
        {"0500", calctax::TDetailKind::Other, "withholdview_calctax_detail_royalty.png"},
        {"0103", calctax::TDetailKind::Bonus, "withholdview_calctax_detail_bonus.png"},
        {"0110", calctax::TDetailKind::Annuity, "withholdview_calctax_detail_annuity.png"},
    };
    for (const auto& d : dialogs) {
        // The runner takes the file name from here, so it has to be set before the dialog opens.
        runner.Name = d.Name;
        auto item = first(d.Code);
        ASSERT_TRUE(item) << d.Code;
        EXPECT_EQ(ShowCalcItemDetail(d.Kind, item.Get()), 0);
    }
    viewlib::SetModalRunner(nullptr);

    main.btnSBBBSClick();
    Pump();
    Tfrm_YKYJReportDeclare* declare = ReportDeclareInstance();
    ASSERT_NE(declare, nullptr);
    EXPECT_EQ(declare->lblStatus->text(), QStringLiteral("未申报"));
    testsupport::SaveScreenshot(main, "withholdview_calctax_declare_new.png");
    // One button carries the whole course: this click sends the declaration, after which its
    // caption is 获取反馈, and the next click fetches the feedback.
    declare->btnTwo->click();
    Pump();
    EXPECT_EQ(declare->btnTwo->text(), QStringLiteral("获取反馈"));
    testsupport::SaveScreenshot(main, "withholdview_calctax_declare_sent.png");
    declare->btnTwo->click();
    Pump();
    // Accepted but not yet paid is the third of the photographed states, reached only after the
    // feedback was fetched.
    EXPECT_EQ(declare->lblStatus->text(), QStringLiteral("申报成功,未扣款"));
    testsupport::SaveScreenshot(main, "withholdview_calctax_declare_accepted.png");
}

}  // namespace
}  // namespace withholdview
