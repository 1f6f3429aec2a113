// The wizard: the pages it builds, the walk forward with the strip, the hand-over of the
// company, leaving it, the one-page mode and the guard against a second click.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "FakeRegisteEnv.h"
#include "shellview/registration/f_FrmRegisterCompany.h"
#include "shellview/registration/f_frameBaseInfo.h"
#include "shellview/registration/f_frameDetails.h"
#include "viewlib/controls/ImageButton.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::registration {
namespace {

using testenv::TFakeRegisteEnv;

// Runs the modal wizard through `walk` instead of a user.
class TScriptedRunner : public viewlib::IModalRunner {
public:
    // Registers itself as the runner for modal dialogs, so it has to be alive when ShowRegiste is
    // called. The walk is held by value, but what its lambda captures by reference must outlive
    // the runner.
    explicit TScriptedRunner(std::function<void(QDialog&)> walk) : FWalk(std::move(walk)) {
        viewlib::SetModalRunner(this);
    }
    // Resets to no runner, not to an earlier one, so two of these must not be nested.
    ~TScriptedRunner() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        // Result 0 is what remains when the walk never closes the dialog; LeavingAsksFirst expects
        // ShowRegiste to answer -1 then. No event loop runs: the walk is called directly, and Exec
        // returns once it is done.
        dialog.setResult(0);
        dialog.show();
        FWalk(dialog);
        return dialog.result();
    }

private:
    std::function<void(QDialog&)> FWalk;
};

TEST(WizardTest, ChoosesTheIdentityPageAndThePages) {
    // Region codes match as a whole and not by prefix: "31" and "3100" give SH, but "310" falls
    // back to STD, as does an empty region. The last two rows show SBMM overriding regions that
    // have a page of their own.
    struct TCase {
        bool SBMM;
        const char* Region;
        TRegPage Page;
    } cases[] = {{false, "3100", TRegPage::SH}, {false, "31", TRegPage::SH},
                 {false, "310", TRegPage::STD}, {false, "3300", TRegPage::ZJ},
                 {false, "33", TRegPage::ZJ},   {false, "3301", TRegPage::STD},
                 {false, "", TRegPage::STD},    {true, "3100", TRegPage::SBMM},
                 {true, "3300", TRegPage::SBMM}};
    for (const auto& c : cases) EXPECT_EQ(IdentityPage(c.SBMM, c.Region), c.Page) << c.Region;

    TFakeRegisteEnv env;
    TWizardPlan plan = PlanWizard(env);
    EXPECT_TRUE(plan.Strip);
    EXPECT_EQ(plan.Pages,
              (std::vector<TRegPage>{TRegPage::STD, TRegPage::TaxInfo, TRegPage::TaxorCollect,
                                     TRegPage::PWDSet, TRegPage::DBBackup}));
    EXPECT_EQ(plan.Captions, (QStringList{"录入单位信息", "获取办税信息", "备案办税人员信息",
                                          "启用登录密码", "设置数据自动备份"}));
    // Turning ZDBF off drops the backup page together with its caption, so pages and strip steps
    // stay equal in number.
    env.ZDBF = false;
    plan = PlanWizard(env);
    EXPECT_EQ(plan.Pages.size(), 4u);
    EXPECT_EQ(plan.Captions.size(), 4);
    // ZDBF is still off here, but the single tax page replaces the whole plan, whatever the
    // identity page would have been.
    env.LogInByMorvel = true;
    plan = PlanWizard(env);
    EXPECT_FALSE(plan.Strip);
    EXPECT_EQ(plan.Pages, std::vector<TRegPage>{TRegPage::TaxInfo});
}

TEST(WizardTest, WelcomeTextByRegion) {
    // Region 5001 gets its own text only together with the host code; without it the general text
    // is used. Region 6501 appears twice to show that system M7 takes precedence over the regional
    // text.
    struct TCase {
        const char* Region;
        std::vector<std::string> Codes;
        const char* System;
        QString Text;
    } cases[] = {
        {"5001", {"07570100010000"}, "M9", TextWelcomeMerrowin},
        {"5001", {}, "M9", TextWelcome},
        {"6501", {}, "M9", TextWelcomeTavrel},
        {"4403", {}, "M9", TextWelcome},
        {"6501", {}, "M7", "欢迎进入明税通，初次使用请按本向导操作"},
    };
    for (const auto& c : cases) {
        TFakeRegisteEnv env;
        env.Region = c.Region;
        env.HostCodes = c.Codes;
        env.SystemCode = c.System;
        EXPECT_EQ(WelcomeText(env), c.Text) << c.Region;
    }
}

// The header's welcome text fits the header whole while a step works, also with a product
// name long enough to need a second line.
TEST(WizardTest, HeaderTextFitsWhileAStepWorks) {
    // Measures the header from inside the registration call, the moment when the wizard is busy.
    // Both rectangles stay empty if the step never gets that far.
    struct TNamedEnv : TFakeRegisteEnv {
        std::string Name = "明税通";
        TFrmRegisteCompany* Wizard = nullptr;
        QRect Needed, Given;
        std::string SubAppName(std::string_view) override { return Name; }
        rtl::Ref<framework::IKjywrInfo> RegisteCompany(admincore::IDKDJRegisteInfo* r) override {
            QLabel* header = Wizard->lbl1;
            Given = header->contentsRect();
            // The label's own alignment and wrapping go into the measurement. Without the wrap
            // flag a long name would be measured as a single line and seem too wide.
            const int flags =
                int(header->alignment()) | (header->wordWrap() ? Qt::TextWordWrap : 0);
            Needed = header->fontMetrics().boundingRect(Given, flags, header->text());
            return TFakeRegisteEnv::RegisteCompany(r);
        }
    };
    // The name matters just in the M7 rows. The M9 rows use fixed texts and leave it empty.
    struct TCase {
        const char* Region;
        const char* System;
        std::string Name;
    } cases[] = {
        {"4403", "M9", ""},
        {"6501", "M9", ""},
        {"6501", "M7", "明税通"},
        {"6501", "M7",
         "明税通企业综合所得与分类所得多单位集中代扣代缴申报及汇算清缴辅助管理工具专业版"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TNamedEnv env;
        env.Region = c.Region;
        env.SystemCode = c.System;
        env.Name = c.Name;
        TFrmRegisteCompany wizard(env);
        env.Wizard = &wizard;
        // A failed ASSERT inside the lambda leaves the lambda alone, and the test goes on after
        // ShowRegiste. The check that Given is not empty catches a walk that stopped early.
        TScriptedRunner runner([&](QDialog&) {
            auto* identity = dynamic_cast<TFrameBaseInfo_STD*>(wizard.CurrentPage());
            ASSERT_TRUE(identity);
            testenv::TypeNumberTwice(identity);
            QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
        });
        rtl::Ref<framework::IKjywrInfo> company;
        wizard.ShowRegiste(company);
        ASSERT_FALSE(env.Given.isEmpty()) << "the step ran";
        // The measured text is placed within Given, so containment checks its position as well as
        // its size. Touching the edges still counts as fitting.
        EXPECT_TRUE(env.Given.contains(env.Needed))
            << "needs " << env.Needed.width() << "x" << env.Needed.height() << " of "
            << env.Given.width() << "x" << env.Given.height();
    }
}

// The standard route end to end through the wizard's widgets.
void WalkStandardRoute(TFrmRegisteCompany& wizard, TFakeRegisteEnv& env) {
    auto* identity = dynamic_cast<TFrameBaseInfo_STD*>(wizard.CurrentPage());
    // ASSERT macros return from the function they stand in, which is why this helper returns void.
    // A failure ends the walk, not the calling test.
    ASSERT_TRUE(identity);
    // The painted step counts from 1, while CurrentIndex counts from 0.
    EXPECT_EQ(wizard.PaintedStep(), 1);
    EXPECT_TRUE(wizard.lbl_NetConfig->isVisible());
    EXPECT_TRUE(wizard.img_Close->isVisible());
    // An empty page: the message, the page stays, the controls stay.
    wizard.btnNextClick();
    EXPECT_EQ(wizard.CurrentIndex(), 0);
    EXPECT_EQ(env.Messages.back(), TextNumberEmpty);
    EXPECT_TRUE(wizard.lbl_NetConfig->isVisible());

    testenv::TypeNumberTwice(identity);
    // A real mouse click goes through the button itself, so it also needs the button visible and
    // enabled. The later steps call the handler directly.
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    ASSERT_EQ(wizard.CurrentIndex(), 1);
    EXPECT_TRUE(wizard.btnNext->isEnabled());
    EXPECT_EQ(wizard.PaintedStep(), 2);
    // Once the company is registered, the network settings and the close button are gone, so these
    // two controls belong to the identity page.
    EXPECT_FALSE(wizard.lbl_NetConfig->isVisible());
    EXPECT_FALSE(wizard.img_Close->isVisible());
    ASSERT_TRUE(wizard.Registered());
    EXPECT_EQ(wizard.Registered()->GetKJYWRBM(), "91310115MA1H7XQ25K");
    // The page left behind is detached from the wizard but not yet destroyed, so the pointer can
    // still be read here.
    EXPECT_EQ(identity->parent(), nullptr);
    auto* tax = dynamic_cast<TframeTaxInfo*>(wizard.CurrentPage());
    ASSERT_TRUE(tax);
    EXPECT_EQ(tax->parent(), wizard.pnlStep1);
    EXPECT_EQ(tax->lblYPJGZ->text(), "10472.67");

    wizard.btnNextClick();
    auto* clerk = dynamic_cast<TframeTaxorCollect*>(wizard.CurrentPage());
    ASSERT_TRUE(clerk);
    EXPECT_EQ(wizard.PaintedStep(), 3);
    // Name and mobile number are enough for this step; landline and address stay empty.
    clerk->edt_XM->setText("张伟");
    clerk->edt_SJ->setText("13800138000");
    wizard.btnNextClick();
    auto* pwd = dynamic_cast<TframePWDSet*>(wizard.CurrentPage());
    ASSERT_TRUE(pwd);
    pwd->edt_PassWord->setText("abc12345");
    pwd->edt_QRPassWord->setText("abc12345");
    wizard.btnNextClick();
    auto* backup = dynamic_cast<TframeDBBackup*>(wizard.CurrentPage());
    ASSERT_TRUE(backup);
    EXPECT_EQ(wizard.PaintedStep(), 5);
    // Next on the last page ends the wizard. The caller checks the result and what was saved.
    wizard.btnNextClick();
}

// The wizard over the host's main window: below the window's title strip, centred across it.
TEST(WizardTest, StandsBelowTheMainWindowsTitleStrip) {
    const QSize wizard(WizardWidth, WizardHeight);
    struct TCase {
        const char* Name;
        // Frame, PagesTop and Area share screen coordinates, so PagesTop is not an offset within
        // the frame. In the first row the pages run from 112 to 32 + 704 = 736, and the wizard
        // stands 42 below their top, at 154. The taskbar row takes 40 off the height, which moves
        // the centred wizard up by half of that, to 134.
        QRect Frame;
        int PagesTop;
        QRect Area;
        QPoint Place;
    };
    const TCase cases[] = {
        // The clerk's screen without a taskbar: centred down the pages, clear of the strip.
        {"room below the strip", {12, 32, 1342, 704}, 112, {0, 0, 1366, 768}, {251, 154}},
        // A taskbar of 40: the pages' height still holds the wizard under the strip.
        {"taskbar", {12, 32, 1342, 664}, 112, {0, 0, 1366, 728}, {251, 134}},
        // A frame high on a tall screen: the wizard's top never rises above the pages.
        {"short frame", {0, 0, 1000, 500}, 60, {0, 0, 1920, 1080}, {68, 60}},
        // A screen too low for the wizard under the strip: its foot stays on the screen.
        {"low screen", {0, 0, 1024, 600}, 100, {0, 0, 1024, 600}, {80, 61}},
        // A frame pushed off the screen's left: the wizard comes back whole.
        {"off the left", {-600, 40, 1000, 700}, 100, {0, 0, 1366, 768}, {0, 150}},
    };
    // The limits have an order. The pages' top holds the wizard down in the short frame, but in
    // the low screen the screen's foot wins and lifts it to 61, above the pages' top of 100. In
    // the last row centring alone would give -600 + 68 = -532, which is pulled back to 0.
    for (const TCase& c : cases)
        EXPECT_EQ(WizardPlace(wizard, c.Frame, c.PagesTop, c.Area), c.Place) << c.Name;
}

TEST(WizardTest, WalksTheStandardRouteAndHandsTheCompanyOut) {
    TFakeRegisteEnv env;
    TFrmRegisteCompany wizard(env);
    TScriptedRunner runner([&](QDialog&) { WalkStandardRoute(wizard, env); });
    rtl::Ref<framework::IKjywrInfo> company;
    // Zero means that the wizard was walked to its end; the company comes back through the
    // reference.
    EXPECT_EQ(wizard.ShowRegiste(company), 0);
    ASSERT_TRUE(company);
    EXPECT_EQ(company->GetKJYWRBM(), "91310115MA1H7XQ25K");
    EXPECT_EQ(wizard.PageCount(), 5);
    EXPECT_TRUE(wizard.HasStrip());
    EXPECT_EQ(env.Ops->XM, "张伟");
    EXPECT_TRUE(env.Ops->SFQY);
    // Compares the first 24 characters, up to the first letter of the third setting, and leaves
    // the rest of the string open.
    EXPECT_EQ(env.BackupParams.substr(0, 24), "Enable=1;HintWhenBak=0;B");
    // The splash screen must be closed before any other recorded call.
    EXPECT_EQ(env.Calls.front(), "CloseSplash");
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(env.Traces.front(), "> TFrmRegisteCompany.ShowRegiste");
}

TEST(WizardTest, LeavingAsksFirst) {
    // ConfirmAnswer is the fake's reply to the leave question, so both answers take the same click
    // on the close button.
    for (bool yes : {false, true}) {
        TFakeRegisteEnv env;
        env.ConfirmAnswer = yes;
        TFrmRegisteCompany wizard(env);
        TScriptedRunner runner([&](QDialog&) {
            QTest::mouseClick(wizard.img_Close, Qt::LeftButton);
            EXPECT_EQ(env.Messages.back(), TextLeaveWizard);
            if (!yes) {
                EXPECT_TRUE(wizard.isVisible());
                // After a refusal the wizard must still respond, which the network settings click
                // proves.
                QTest::mouseClick(wizard.lbl_NetConfig, Qt::LeftButton);
                EXPECT_EQ(env.Calls.back(), "ShowNetConfig");
            }
        });
        rtl::Ref<framework::IKjywrInfo> company;
        // Not confirmed: the wizard stays; this runner then ends it without a result.
        EXPECT_EQ(wizard.ShowRegiste(company), yes ? 3 : -1);
        EXPECT_FALSE(company);
    }
}

TEST(WizardTest, OnePageModeEndsWithoutACompany) {
    TFakeRegisteEnv env;
    env.LogInByMorvel = true;
    TFrmRegisteCompany wizard(env);
    TScriptedRunner runner([&](QDialog&) {
        EXPECT_FALSE(wizard.HasStrip());
        EXPECT_TRUE(wizard.lblTaxInfo->isVisible());
        EXPECT_FALSE(wizard.imgProcedure->isVisible());
        EXPECT_EQ(wizard.PageCount(), 1);
        // The tax page is the last page here, so a single click finishes the wizard.
        wizard.btnNextClick();
    });
    rtl::Ref<framework::IKjywrInfo> company;
    // The result is 0 although no company comes back, so a caller has to test the company as well
    // as the result.
    EXPECT_EQ(wizard.ShowRegiste(company), 0);
    EXPECT_FALSE(company);
    // No registration, no login, no marker.
    EXPECT_TRUE(env.Shared.empty());
    for (const auto& call : env.Calls) EXPECT_NE(call, "Login");
}

TEST(WizardTest, ShowsTheStartPictureOnTheLastPageWhenItExists) {
    QTemporaryDir images;
    // The picture's unusual size is the mark by which the button's new picture is recognised
    // below.
    QImage picture(120, 40, QImage::Format_ARGB32);
    picture.fill(QColor(0, 128, 0));
    ASSERT_TRUE(picture.save(images.filePath("BeginAPP.png")));
    for (bool present : {true, false}) {
        TFakeRegisteEnv env;
        // Without the backup page the password page is the last one, at index 3.
        env.ZDBF = false;
        env.Images = present ? (images.path() + "/").toStdString() : "/nonexistent/";
        env.LogInByMorvel = false;
        TFrmRegisteCompany wizard(env);
        wizard.show();
        auto* identity = dynamic_cast<TFrameBaseInfo_STD*>(wizard.CurrentPage());
        ASSERT_TRUE(identity);
        testenv::TypeNumberTwice(identity);
        // Taken on the first page, as the picture the button must keep when no start picture
        // exists.
        const QImage before = wizard.btnNext->ShownPicture();
        // The first click registers the company and the second passes the tax page.
        wizard.btnNextClick();
        wizard.btnNextClick();
        auto* clerk = dynamic_cast<TframeTaxorCollect*>(wizard.CurrentPage());
        ASSERT_TRUE(clerk);
        clerk->edt_XM->setText("张伟");
        clerk->edt_SJ->setText("13800138000");
        wizard.btnNextClick();
        ASSERT_EQ(wizard.CurrentIndex(), 3);
        // Comparing with present checks both directions: the size must match when the file exists
        // and must differ when it does not.
        EXPECT_EQ(wizard.btnNext->ShownPicture().size() == QSize(120, 40), present);
        if (!present) EXPECT_EQ(wizard.btnNext->ShownPicture(), before);
        wizard.hide();
    }
}

// A click that arrives while the save pumps events does not start a second step.
TEST(WizardTest, ASecondClickDuringTheSaveIsIgnored) {
    // The nested call goes straight to the handler, past the disabled button, so the wizard itself
    // has to refuse it. Without that guard the step would start again from inside its own save.
    struct TPumpingEnv : TFakeRegisteEnv {
        TFrmRegisteCompany* Wizard = nullptr;
        rtl::Ref<framework::IKjywrInfo> RegisteCompany(admincore::IDKDJRegisteInfo* r) override {
            EXPECT_FALSE(Wizard->btnNext->isEnabled());
            Wizard->btnNextClick();
            return TFakeRegisteEnv::RegisteCompany(r);
        }
    } env;
    TFrmRegisteCompany wizard(env);
    env.Wizard = &wizard;
    wizard.show();
    auto* identity = dynamic_cast<TFrameBaseInfo_STD*>(wizard.CurrentPage());
    ASSERT_TRUE(identity);
    testenv::TypeNumberTwice(identity);
    wizard.btnNextClick();
    // One page forward and one recorded registration show that the nested click did nothing. The
    // button must also be usable again after the step.
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    EXPECT_EQ(std::count(env.Calls.begin(), env.Calls.end(), "RegisteCompany"), 1);
    EXPECT_TRUE(wizard.btnNext->isEnabled());
    wizard.hide();
}

}  // namespace
}  // namespace shellview::registration
