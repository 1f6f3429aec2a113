// Renders the login window's three pages (the local one locked), the notice, the welcome, the
// download code and the company dialogs into <build>/screens/shellview_login_*.png
// (scripts/screens).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFocusEvent>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

#include "shellview/company/f_AddCompanyBMXX.h"
#include "shellview/company/f_FrmCZYDataCollect.h"
#include "shellview/company/f_SelectBM.h"
#include "shellview/company/f_SelectQYXX.h"
#include "shellview/company/f_SetBMBH.h"
#include "shellview/company/f_frmResetPassword.h"
#include "viewlib/baseforms/PngImageState.h"
#include "shellview/login/LoginDialogs.h"
#include "shellview/login/tests/LoginTestEnv.h"
#include "testing/Screenshot.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::login {
namespace {

using testenv::TLoginTestEnv;
using testenv::TRecordingRunner;
using testenv::WaitUntil;

// Nothing compares the pictures; the assertions check that a window has reached the state to be
// pictured.
class LoginScreensTest : public ::testing::Test {
protected:
    // Starts from the default environment and replaces what the pictures depend on, so names and
    // company are the same on each run. The callbacks capture the fixture, which has to outlive
    // the dialogs using them.
    company::TCompanyEnv CompanyEnv() {
        company::TCompanyEnv env = company::DefaultCompanyEnv();
        env.UI = [this] { return rtl::Ref<svclib::IUIService>(E.F.UI.Get()); };
        env.KindNames = [] {
            return std::vector<std::string>{"居民身份证", "中国护照", "外国护照"};
        };
        // The same code for whatever kind is chosen, equal to the ZZLX of the persons that
        // OperatorAndReset inserts.
        env.KindCode = [](const std::string&) { return 201; };
        env.SplashStatus = [](std::string_view) {};
        env.StopSplashStatus = [] {};
        env.SwitchCompanyContext = [](const std::string&, const std::string&) {};
        env.CurrentCompany = [this] { return Company("上海明远信息科技有限公司", 7); };
        return env;
    }
    // Sets only the name, the ID and a fixed KJYWRBM; callers add the fields their dialog shows.
    rtl::Ref<framework::IKjywrInfo> Company(const std::string& name, int32_t id) {
        auto c = framework::GetGlobalVars()->NewKjywrInfo();
        c->SetKJYWRMC(name);
        c->SetKJYWRBM("91310115MA1H7XQ25K");
        c->SetKJYWRID(id);
        return c;
    }

    TLoginTestEnv E;
    TRecordingRunner Runner;
};

TEST_F(LoginScreensTest, LoginPages) {
    auto op = E.Operator();
    // With this password on record, the "wrong-1234" typed further down is a real mismatch.
    ASSERT_EQ(op->SavePassword("Ab-123456"), 0);
    op->SetSFQY(true);
    Tfrm_LoginViewer window(E.Env());
    window.show();
    window.ShowAccountLogin();
    testsupport::SaveScreenshot(window, "shellview_login_account.png");

    // A lifetime this long keeps the code from expiring before its picture is taken.
    E.F.Persons.SetCodeLifetime(1e9);
    window.ShowQRCodeLogin();
    window.EnterQRCodeLogin();
    // The code does not come with the call that asks for it, so the test waits for an image;
    // without the wait the page could be saved empty.
    ASSERT_TRUE(WaitUntil([&] { return !window.imgQRCode->PngState1().isNull(); }));
    testsupport::SaveScreenshot(window, "shellview_login_qrcode.png");
    window.LeaveQRCodeLogin();
    // The failed state is set by hand, after the QR login has been left, so no failing service is
    // needed.
    window.imgQRCode->SetStateIndex(2);
    testsupport::SaveScreenshot(window, "shellview_login_qrcode_failed.png");

    window.ShowPasswordLogin();
    // Five mistakes reach LoginTries and start the lock. The text is set anew each time, so a
    // click does not depend on what the previous one left in the edit.
    for (int i = 0; i < 5; ++i) {
        window.edtConventionPassword->setText("wrong-1234");
        window.btnConventionClick();
    }
    // As after the user left the edit: the hint is back.
    window.edtConventionPassword->clear();
    // The event is sent straight to the edit because the test window may never hold the real
    // focus. sendEvent returns after delivery, so an event on the stack is enough.
    QFocusEvent left(QEvent::FocusOut);
    QApplication::sendEvent(window.edtConventionPassword, &left);
    // Calling the handler avoids waiting for the timer. At one second a call, 17 calls take 300
    // down to 283, or 4 minutes 43 seconds.
    for (int i = 0; i < 17; ++i) window.tmrLoginTimer();
    testsupport::SaveScreenshot(window, "shellview_login_password_locked.png");
    // QDialog's reject() calls done(), which the window overrides, so its own closing code runs
    // here too.
    window.reject();
}

TEST_F(LoginScreensTest, SmallWindows) {
    Tfrm_LoginTips tips([] {});
    testsupport::SaveScreenshot(tips, "shellview_login_tips.png");
    TfrmDudiWelcome welcome;
    testsupport::SaveScreenshot(welcome, "shellview_login_welcome.png");
    // Stopped so that it cannot fire while the next window is being pictured.
    welcome.tmrWelcome->stop();

    Tfrm_DownloadApp app;
    const std::filesystem::path file = winapi::NewTempFile("ewm", ".bmp");
    // Made before the assertions, since a failed ASSERT returns from the test at once and the file
    // must be removed then too.
    winapi::TRemoveGuard guard(file);
    ASSERT_TRUE(EncodeToBitmapFile("https://etax.example/download.html", file, {}));
    ASSERT_TRUE(app.LoadCode(QString::fromStdString(file.string())));
    testsupport::SaveScreenshot(app, "shellview_login_download_app.png");
}

TEST_F(LoginScreensTest, OperatorAndReset) {
    company::Tfrm_CZYDataCollect collect(CompanyEnv());
    collect.edt_XM->setText("王晓梅");
    collect.edt_SJ->setText("13816204857");
    collect.edt_GDDH->setText("021-68541234");
    collect.cbb_GW->setCurrentIndex(2);
    collect.edt_LXDZ->setText("上海市浦东新区世纪大道1198号");
    testsupport::SaveScreenshot(collect, "shellview_login_operator.png");

    auto& db = E.F.Env;
    // These rows must be in place before tmrLoadDataTimer is called on the reset dialog below. The
    // persons' KJYWRID of 3 ties them to this company row.
    db.Exec(
        "INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM, YXBZ, KJYWRMC) VALUES "
        "(3, '91310115MA1H7XQ25K', 1, '上海明远信息科技有限公司')");
    // Name first, then number; the INSERT lists ZZHM before XM, so it takes element 1 before
    // element 0.
    const char* persons[][2] = {{"张伟", "110101199003077578"},
                                {"李娜", "310104198507153224"},
                                {"王芳", "320102199211054321"}};
    for (int i = 0; i < 3; ++i)
        db.Exec(std::string("INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM) VALUES (3,'P") +
                std::to_string(i) + "',201,'" + persons[i][1] + "','" + persons[i][0] + "')");
    company::TfrmResetPassword reset(CompanyEnv());
    // Called directly, so the data is loaded without waiting for the timer.
    reset.tmrLoadDataTimer();
    // Two of the three persons are entered first, so the picture shows a partly filled form. The
    // third follows before Next is clicked.
    for (int i = 0; i < 2; ++i) {
        reset.edtXM[i]->setText(QString::fromUtf8(persons[i][0]));
        reset.cboZZLX[i]->setCurrentIndex(1);
        reset.edtZZHM[i]->setText(QString::fromUtf8(persons[i][1]));
    }
    testsupport::SaveScreenshot(reset, "shellview_login_reset_identity.png");
    reset.edtXM[2]->setText(QString::fromUtf8(persons[2][0]));
    reset.cboZZLX[2]->setCurrentIndex(1);
    reset.edtZZHM[2]->setText(QString::fromUtf8(persons[2][1]));
    reset.btnNextClick();
    // Stops here if the entries were refused, since the picture would otherwise show the wrong
    // step under this name.
    ASSERT_EQ(reset.pgcMain->currentWidget(), reset.tsStep2);
    reset.edtXMM->setText("Mingyuan2019");
    reset.edtQRMM->setText("Mingyuan2019");
    testsupport::SaveScreenshot(reset, "shellview_login_reset_password.png");
    reset.btnNextClick();
    ASSERT_EQ(reset.pgcMain->currentWidget(), reset.tsStep3);
    testsupport::SaveScreenshot(reset, "shellview_login_reset_done.png");
}

TEST_F(LoginScreensTest, CompanyDialogs) {
    company::TfrmSelectQYXX picker(CompanyEnv());
    auto list = framework::GetGlobalVars()->NewKjywrInfos();
    struct TRow {
        const char *Name, *Office, *Section, *Kind, *Person, *Address, *Phone;
        // A Day of 0 stands for a company without a date; the others fall in June 2015.
        int Day;
    } rows[] = {
        {"上海明远信息科技有限公司", "国家税务总局上海市浦东新区税务局", "第十二税务所",
         "单位纳税人", "陈建国", "上海市浦东新区世纪大道1198号", "021-68541234", 18},
        {"上海明远信息科技有限公司浦东分公司", "国家税务总局上海市浦东新区税务局", "第三税务所",
         "分支机构", "陈建国", "上海市浦东新区张江路88号", "021-58712345", 0},
        {"上海明远信息科技有限公司嘉定分公司", "国家税务总局上海市嘉定区税务局", "第一税务所",
         "分支机构", "刘晓东", "上海市嘉定区城中路16号", "021-59528765", 3},
    };
    // Runs on through both lists: the three companies get 1 to 3 and the departments 4 to 6, so no
    // ID repeats between them.
    int id = 1;
    for (const TRow& r : rows) {
        auto c = Company(r.Name, id++);
        c->SetZGSWJGMC(r.Office);
        c->SetZGSWSKFJ_MC(r.Section);
        c->SetKZZTDJLX_MC(r.Kind);
        c->SetNSRZTMC("正常");
        c->SetFRDB(r.Person);
        c->SetLXDZ(r.Address);
        c->SetLXDH(r.Phone);
        // Day 0 has to bypass EncodeDate, as no month has such a day.
        c->SetDJRQ(r.Day ? rtl::EncodeDate(2015, 6, r.Day) : 0);
        list->Add(c);
    }
    // The hook must be set before Pick, which runs the dialog. It takes the picture at that point
    // and answers Rejected, so no user is needed to close it.
    Runner.OnExec = [&](QDialog&) {
        picker.CheckRow(1);
        testsupport::SaveScreenshot(picker, "shellview_login_company_picker.png");
        return QDialog::Rejected;
    };
    picker.Pick(list.Get());

    company::TFrmAddCompanyBMXX setter(CompanyEnv());
    auto company = Company("上海明远信息科技有限公司", 7);
    company->SetBMBH("101");
    company->SetBMMC("财务部");
    // Replaces the picker's hook, which would otherwise save the picker again under its old name.
    Runner.OnExec = [&](QDialog&) {
        testsupport::SaveScreenshot(setter, "shellview_login_branch_setter.png");
        return QDialog::Rejected;
    };
    setter.BranchSet(company.Get());

    company::Tfrm_SelectBM selector(CompanyEnv());
    auto depts = framework::GetGlobalVars()->NewKjywrInfos();
    const char* names[][2] = {{"1", "财务部"}, {"2", "人事行政部"}, {"101", "华东销售部"}};
    // The departments share one company name and differ in BMBH and BMMC, which leaves those two
    // to tell them apart.
    for (const auto& n : names) {
        auto d = Company("上海明远信息科技有限公司", id++);
        d->SetBMBH(n[0]);
        d->SetBMMC(n[1]);
        depts->Add(d);
    }
    Runner.OnExec = [&](QDialog&) {
        testsupport::SaveScreenshot(selector, "shellview_login_branch_selector.png");
        return QDialog::Rejected;
    };
    selector.Select(depts.Get());

    // Pictured without being run, so it needs no hook.
    company::TfrmSetBMBH set(CompanyEnv());
    testsupport::SaveScreenshot(set, "shellview_login_set_bmbh.png");
}

}  // namespace
}  // namespace shellview::login
