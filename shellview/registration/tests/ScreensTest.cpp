// Renders the registration wizard, each identity page in its routes and modes, the detail pages
// with fixture data and the step strip at each step into
// <build>/screens/shellview_registration_*.png (scripts/screens).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "FakeRegisteEnv.h"
#include "shellview/registration/f_FrmRegisterCompany.h"
#include "shellview/registration/f_frameBaseInfo.h"
#include "shellview/registration/f_frameDetails.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::registration {
namespace {

using testenv::TFakeRegisteEnv;

std::string Name(const std::string& what) { return "shellview_registration_" + what + ".png"; }

TEST(ScreensTest, StripAtEachStep) {
    // The captions are cut from the end to the same length as the step count given to the flow, so
    // the four-step strip loses the backup caption. The loops save 5 + 4 = 9 pictures, with names
    // such as strip4_step2.
    for (int count : {5, 4}) {
        QStringList captions{"录入单位信息", "获取办税信息", "备案办税人员信息", "启用登录密码",
                             "设置数据自动备份"};
        captions = captions.mid(0, count);
        auto flow = rtl::MakeRef<TProcedureFlow>(static_cast<uint8_t>(count), captions);
        for (int step = 1; step <= count; ++step) {
            QPixmap picture(StripWidth, 104);
            {
                // The inner block destroys the painter, and so ends painting on the pixmap, before
                // the label takes it.
                QPainter painter(&picture);
                flow->LocateFlow(painter, step, picture.size());
            }
            QLabel label;
            label.setPixmap(picture);
            label.resize(picture.size());
            testsupport::SaveScreenshot(
                label,
                Name("strip" + std::to_string(count) + "_step" + std::to_string(step)).c_str());
        }
    }
}

TEST(ScreensTest, WizardWithEachIdentityPage) {
    // Region and SBMM choose the identity page, and an SBMM of true wins over the region. The
    // first three rows keep both the same and vary just Zcms, so their pictures show one page in
    // three modes.
    struct TCase {
        const char* File;
        const char* Region;
        bool SBMM;
        int32_t Zcms;
    } cases[] = {{"wizard_std_net", "4403", false, 0},      {"wizard_std_media", "4403", false, 2},
                 {"wizard_std_net_only", "4403", false, 1}, {"wizard_sbmm", "4403", true, 0},
                 {"wizard_sh_cert", "3100", false, 0},      {"wizard_zj", "3300", false, 0}};
    for (const auto& c : cases) {
        // A fresh environment for each row keeps settings from leaking into the next. It is filled
        // before the wizard is built from it, and declared first so that it outlives the wizard.
        TFakeRegisteEnv env;
        env.Region = c.Region;
        env.RegCheckSBMM = c.SBMM;
        env.Zcms = c.Zcms;
        TFrmRegisteCompany wizard(env);
        wizard.show();
        // The casts ask which page the wizard really built. A page that matches neither type is
        // captured without input.
        if (auto* std = dynamic_cast<TFrameBaseInfo_STD*>(wizard.CurrentPage())) {
            testenv::TypeNumberTwice(std);
            std->edtKJYWRMC->setText("上海明远信息科技有限公司");
        }
        if (auto* sh = dynamic_cast<TframeBaseInfo_SH*>(wizard.CurrentPage())) {
            sh->edtDZBSZHH->setText("91310115MA1H7XQ25K-1");
            sh->edtPrivateKey->setText("12345678");
        }
        testsupport::SaveScreenshot(wizard, Name(c.File).c_str());
        wizard.hide();
    }
}

TEST(ScreensTest, CertificateRegionRoutes) {
    TFakeRegisteEnv env;
    // The page stands alone here, without a wizard or parent, so the test calls LoadInfo itself
    // before choosing a route.
    TframeBaseInfo_SH page(env, nullptr);
    page.LoadInfo();
    page.rbMediaClick();
    page.edtKJYWRBM->setText("91310115MA1H7XQ25K");
    page.edtQRNSRSBH->setText("91310115MA1H7XQ25K");
    page.edtKJYWRMC->setText("上海明远信息科技有限公司");
    testsupport::SaveScreenshot(page, Name("page_sh_media").c_str());
    // The same page object switches route, so this picture starts from the state the media route
    // left behind.
    page.rbSBMMClick();
    testsupport::SaveScreenshot(page, Name("page_sh_sbmm").c_str());
}

TEST(ScreensTest, WizardAtEachDetailPage) {
    TFakeRegisteEnv env;
    TFrmRegisteCompany wizard(env);
    wizard.show();
    auto* identity = dynamic_cast<TFrameBaseInfo_STD*>(wizard.CurrentPage());
    // Stops the test here if another page came up, since the next line uses the pointer.
    ASSERT_TRUE(identity);
    testenv::TypeNumberTwice(identity);
    wizard.btnNextClick();
    testsupport::SaveScreenshot(wizard, Name("wizard_taxinfo").c_str());
    // The tax page takes no input, so a second click is enough to leave it.
    wizard.btnNextClick();
    auto* clerk = dynamic_cast<TframeTaxorCollect*>(wizard.CurrentPage());
    ASSERT_TRUE(clerk);
    clerk->edt_XM->setText("张伟");
    clerk->edt_SJ->setText("13800138000");
    clerk->edt_GDDH->setText("021-58881234");
    clerk->edt_LXDZ->setText("上海市浦东新区世纪大道100号");
    testsupport::SaveScreenshot(wizard, Name("wizard_taxor").c_str());
    wizard.btnNextClick();
    // The password page is captured as it opens, while the clerk page above is captured filled in.
    // The matching passwords typed below serve to let the next click through.
    testsupport::SaveScreenshot(wizard, Name("wizard_pwdset").c_str());
    auto* pwd = dynamic_cast<TframePWDSet*>(wizard.CurrentPage());
    ASSERT_TRUE(pwd);
    pwd->edt_Pwd_View->hide();
    pwd->edt_QRPwd_View->hide();
    pwd->edt_PassWord->setText("abc12345");
    pwd->edt_QRPassWord->setText("abc12345");
    wizard.btnNextClick();
    testsupport::SaveScreenshot(wizard, Name("wizard_dbbackup").c_str());
    wizard.hide();
}

// The wizard while a step works: the registration of the company under way, "下一步" held; the
// product's name long enough to wrap the welcome onto a second line.
TEST(ScreensTest, WizardWhileAStepWorks) {
    // RegisteCompany is called from inside btnNextClick, so a picture saved in this override shows
    // the wizard in the middle of its step. The base call then completes the registration as
    // usual.
    struct TWatchedEnv : TFakeRegisteEnv {
        TFrmRegisteCompany* Wizard = nullptr;
        std::string SubAppName(std::string_view) override {
            return "明税通企业综合所得与分类所得多单位集中代扣代缴申报及汇算清缴辅助管理工具专业版";
        }
        rtl::Ref<framework::IKjywrInfo> RegisteCompany(admincore::IDKDJRegisteInfo* r) override {
            testsupport::SaveScreenshot(*Wizard, Name("wizard_working").c_str());
            return TFakeRegisteEnv::RegisteCompany(r);
        }
    } env;
    // M7 is the system code whose welcome text carries a product name; the M9 texts are fixed
    // ones.
    env.SystemCode = "M7";
    TFrmRegisteCompany wizard(env);
    // The wizard needs the environment to be built, so the pointer back to it can be set only
    // afterwards, and before the first click.
    env.Wizard = &wizard;
    wizard.show();
    auto* identity = dynamic_cast<TFrameBaseInfo_STD*>(wizard.CurrentPage());
    ASSERT_TRUE(identity);
    testenv::TypeNumberTwice(identity);
    wizard.btnNextClick();
    // Reaching the second page shows that the step still completed after the picture was taken.
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    wizard.hide();
}

TEST(ScreensTest, OnePageWizard) {
    TFakeRegisteEnv env;
    // This setting reduces the plan to the tax page and drops the strip.
    env.LogInByMorvel = true;
    TFrmRegisteCompany wizard(env);
    testsupport::SaveScreenshot(wizard, Name("wizard_onepage").c_str());
    wizard.hide();
}

}  // namespace
}  // namespace shellview::registration
