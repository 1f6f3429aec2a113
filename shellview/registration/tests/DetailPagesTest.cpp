// The pages after the registration: the tax information shown, the clerk's checks and the
// portal, the login password and the automatic backup.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTest>

#include "FakeRegisteEnv.h"
#include "shellview/registration/f_frameDetails.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::registration {
namespace {

using testenv::TFakeRegisteEnv;

// Runs the page against the fake environment three times: complete data, no fund limit with an
// open end, and an unreadable dictionary. The monthly wage fits the annual one divided by twelve:
// 125672 / 12 = 10472.666..., shown as 10472.67.
TEST(DetailPagesTest, TaxInformationShowsTheRegionWagesAndValidity) {
    TFakeRegisteEnv env;
    TframeTaxInfo page(env, nullptr);
    page.LoadInfo();
    EXPECT_EQ(page.lblSZD->text(), "深圳市");
    EXPECT_EQ(page.lblNPJGZ->text(), "125672.00");
    EXPECT_EQ(page.lblYPJGZ->text(), "10472.67");
    EXPECT_EQ(page.lblYGJJJCSX->text(), "2617.00");
    EXPECT_EQ(page.lblYXQQ->text(), "2024-07-01");
    EXPECT_EQ(page.lblYXQZ->text(), "2025-06-30");
    // isHidden instead of isVisible, because the page is never shown and isVisible would be false
    // for each of its labels.
    EXPECT_FALSE(page.lblYGJJJCSX->isHidden());
    EXPECT_TRUE(page.SaveInfo());

    // No fund limit shown; an open end leaves the label as it is.
    env.ShowFund = false;
    // This value stands for no end date, so LoadInfo skips the label and a new page still shows
    // its dash.
    env.Tax.ValidTo = "99999999";
    TframeTaxInfo open(env, nullptr);
    open.LoadInfo();
    EXPECT_TRUE(open.lblYGJJJCSX->isHidden());
    EXPECT_TRUE(open.lblYGJJJCSXCaption->isHidden());
    EXPECT_EQ(open.lblYXQZ->text(), "-");
    // The time of day is cut off.
    EXPECT_EQ(FormatValidity("2024-01-01 00:00:00"), "2024-01-01");

    // A dictionary that cannot be read is logged; the page stays as designed.
    struct TNoDictEnv : TFakeRegisteEnv {
        // Thrown while the values are being collected, thus before any label has been changed.
        TTaxInfoValues TaxInfo() override { throw std::runtime_error("字典未下发"); }
    } broken;
    TframeTaxInfo unread(broken, nullptr);
    unread.LoadInfo();
    EXPECT_EQ(unread.lblSZD->text(), "-");
    // One entry only: the method's prefix followed directly by the exception's text.
    EXPECT_EQ(broken.Errors, std::vector<std::string>{"[TframeTaxInfo.LoadInfo]字典未下发"});
    // Text that is not a date comes back unchanged.
    EXPECT_EQ(FormatValidity("坏"), "坏");
}

// Each row breaks one check: blank name, blank mobile, ten digits instead of eleven, eleven digits
// starting with 2, no post. The untouched call list proves that the refusal comes before the
// operator service is asked.
TEST(DetailPagesTest, ClerkChecksComeBeforeTheOperatorService) {
    struct TCase {
        TClerkInput In;
        const char* Message;
        TClerkField Focus;
    } cases[] = {
        {{" ", "13800138000", "", "办税人员", ""}, TextClerkNameEmpty, TClerkField::Name},
        {{"张伟", " ", "", "办税人员", ""}, TextClerkMobileEmpty, TClerkField::Mobile},
        {{"张伟", "1380013800", "", "办税人员", ""}, TextClerkMobileWrong, TClerkField::Mobile},
        {{"张伟", "23800138000", "", "办税人员", ""}, TextClerkMobileWrong, TClerkField::Mobile},
        {{"张伟", "13800138000", "", "", ""}, TextClerkPostEmpty, TClerkField::Post},
    };
    for (const auto& c : cases) {
        TFakeRegisteEnv env;
        TTaxorCollectRules rules(env);
        EXPECT_FALSE(rules.SaveInfo(c.In)) << c.Message;
        EXPECT_EQ(env.Messages, std::vector<std::string>{c.Message});
        EXPECT_EQ(rules.Focus, c.Focus) << c.Message;
        EXPECT_TRUE(env.Ops->Calls.empty()) << c.Message;
    }
}

// Each block has its own environment, so recorded calls cannot mix. The input has blanks around
// name, mobile and address, and the expected values show them trimmed. The blocks cover a new
// portal user, a known one, a refusal and an exception.
TEST(DetailPagesTest, ClerkIsStoredAndAddedOrUpdatedInThePortal) {
    const TClerkInput in{" 张伟 ", " 13800138000 ", "021-5888", "办税人员",
                         " 上海市浦东新区世纪大道100号 "};
    {
        TFakeRegisteEnv env;
        TTaxorCollectRules rules(env);
        ASSERT_TRUE(rules.SaveInfo(in));
        EXPECT_EQ(env.Ops->XM, "张伟");
        EXPECT_EQ(env.Ops->SJ, "13800138000");
        EXPECT_EQ(env.Ops->GW, "办税人员");
        EXPECT_EQ(env.Ops->GXBZ, 1);
        // Verification must come before the save; the order within the vector is part of the
        // check.
        EXPECT_EQ(env.Ops->Calls, (std::vector<std::string>{"VerifyUserInfo", "SaveUserInfo"}));
        EXPECT_EQ(env.Calls,
                  std::vector<std::string>{
                      "AddBsyUser 13800138000,张伟,上海市浦东新区世纪大道100号,3,SyncType=2"});
    }
    {
        TFakeRegisteEnv env;
        // With a user already known to the portal, the same input leads to an update that begins
        // with this name, and no add call is made.
        env.PortalUser = "bsy01";
        TTaxorCollectRules rules(env);
        ASSERT_TRUE(rules.SaveInfo(in));
        EXPECT_EQ(env.Calls, std::vector<std::string>{
                                 "UpdateBsyUser bsy01,13800138000,张伟,"
                                 "上海市浦东新区世纪大道100号,SyncType=2;VerifyMobile=2"});
    }
    {
        TFakeRegisteEnv env;
        // An answer of 1 counts as failure: the user gets a message and the page stays, unlike the
        // exception in the next block, which is only logged.
        env.AddAnswer = 1;
        TTaxorCollectRules rules(env);
        EXPECT_FALSE(rules.SaveInfo(in));
        EXPECT_EQ(env.Messages, std::vector<std::string>{TextClerkAddFailed});
    }
    {
        // An exception of the portal is logged and the page goes on.
        TFakeRegisteEnv env;
        env.AddRaises = true;
        TTaxorCollectRules rules(env);
        EXPECT_TRUE(rules.SaveInfo(in));
        EXPECT_EQ(env.Errors,
                  std::vector<std::string>{std::string(TextClerkAddRaised) + "门户不可用"});
    }
}

// The service reports the refused field by name and the rules turn it into a Focus value; the
// fixed phone gives None. In the last row verification passes and the save itself is refused. The
// portal must not be called in any row.
TEST(DetailPagesTest, ClerkRefusalsOfTheOperatorServiceKeepThePage) {
    struct TCase {
        std::string Field, Refuse;
        TClerkField Focus;
    } cases[] = {{"SJ", "", TClerkField::Mobile},
                 {"XM", "", TClerkField::Name},
                 {"GW", "", TClerkField::Post},
                 {"GDDH", "", TClerkField::None},
                 {"", "SaveUserInfo", TClerkField::None}};
    for (const auto& c : cases) {
        TFakeRegisteEnv env;
        env.Ops->VerifyField = c.Field;
        env.Ops->Refuse = c.Refuse;
        env.Ops->ErrorText = "保存失败。";
        // Set only for rows that name a field; the last row relies on ErrorText alone.
        if (!c.Field.empty()) env.Ops->Error->SetError(1, c.Field + "不正确。");
        TTaxorCollectRules rules(env);
        EXPECT_FALSE(rules.SaveInfo({"张伟", "13800138000", "", "办税人员", ""})) << c.Field;
        EXPECT_EQ(rules.Focus, c.Focus) << c.Field;
        // Exactly one message, so a refusal is not reported twice.
        EXPECT_EQ(env.Messages.size(), 1u);
        EXPECT_TRUE(env.Calls.empty()) << c.Field;
    }
}

TEST(DetailPagesTest, ClerkPageDropsKeysOutsideTheSet) {
    EXPECT_TRUE(ClerkKeyAllowed(Qt::Key_5, Qt::NoModifier, false));
    EXPECT_FALSE(ClerkKeyAllowed(Qt::Key_Minus, Qt::NoModifier, false));
    EXPECT_TRUE(ClerkKeyAllowed(Qt::Key_Minus, Qt::NoModifier, true));
    EXPECT_FALSE(ClerkKeyAllowed(Qt::Key_A, Qt::NoModifier, true));
    EXPECT_TRUE(ClerkKeyAllowed(Qt::Key_V, Qt::ControlModifier, false));
    TFakeRegisteEnv env;
    TframeTaxorCollect page(env, nullptr);
    page.LoadInfo();
    page.show();
    EXPECT_EQ(page.cbb_GW->currentText(), "办税人员");
    // The letter and the "-" are dropped here, leaving seven digits; the phone edit below keeps
    // its "-" and loses only the "x".
    QTest::keyClicks(page.edt_SJ, "138a-0013");
    EXPECT_EQ(page.edt_SJ->text(), "1380013");
    QTest::keyClicks(page.edt_GDDH, "021-x5888");
    EXPECT_EQ(page.edt_GDDH->text(), "021-5888");
    // The focus follows the failed check.
    page.activateWindow();
    // The name is checked first, so it has to be filled for the check to reach the mobile number,
    // which still holds the seven digits typed above.
    page.edt_XM->setText("张伟");
    EXPECT_FALSE(page.SaveInfo());
    EXPECT_EQ(env.Messages.back(), TextClerkMobileWrong);
    // focusWidget names the page's focus child even if the window system has not activated the
    // window, which hasFocus would require.
    EXPECT_EQ(page.focusWidget(), page.edt_SJ);
}

// Walks through the outcomes in the order of the checks: switched off, blank, differing, refused
// by the rule, refused on saving, accepted. The expected calls show that a refusal ends the chain:
// after a failed CheckPasswordRule there is no SavePassword, and after a failed SavePassword no
// SaveUserInfo.
TEST(DetailPagesTest, LoginPassword) {
    struct TCase {
        const char* Title;
        bool Enabled;
        std::string Password, Confirm, Refuse;
        bool Saved;
        std::vector<std::string> Messages;
        TPasswordField Focus;
        std::vector<std::string> Calls;
    } cases[] = {
        {"off", false, "", "", "", true, {}, TPasswordField::None, {}},
        {"empty", true, "  ", "  ", "", false, {TextPasswordEmpty}, TPasswordField::Password, {}},
        {"trailing blank",
         true,
         "abc12345",
         "abc12345 ",
         "",
         false,
         {TextPasswordDiffers},
         TPasswordField::Confirm,
         {}},
        {"rule",
         true,
         "abcdefgh",
         "abcdefgh",
         "CheckPasswordRule",
         false,
         {"密码不符合规则。"},
         TPasswordField::None,
         {"CheckPasswordRule"}},
        {"save",
         true,
         "abc12345",
         "abc12345",
         "SavePassword",
         false,
         {"密码不符合规则。"},
         TPasswordField::None,
         {"CheckPasswordRule", "SavePassword"}},
        {"right",
         true,
         "abc12345",
         "abc12345",
         "",
         true,
         {},
         TPasswordField::None,
         {"CheckPasswordRule", "SavePassword", "SaveUserInfo"}},
    };
    for (const auto& c : cases) {
        TFakeRegisteEnv env;
        env.Ops->Refuse = c.Refuse;
        env.Ops->ErrorText = "密码不符合规则。";
        // Starts as the opposite of the expected value, so the last check proves that SaveInfo
        // wrote the flag. It holds for the refused rows too, which means the flag is set before
        // the password checks.
        env.Ops->SFQY = !c.Enabled;
        TPWDSetRules rules(env);
        EXPECT_EQ(rules.SaveInfo(c.Enabled, c.Password, c.Confirm), c.Saved) << c.Title;
        EXPECT_EQ(env.Messages, c.Messages) << c.Title;
        EXPECT_EQ(rules.Focus, c.Focus) << c.Title;
        EXPECT_EQ(env.Ops->Calls, c.Calls) << c.Title;
        EXPECT_EQ(env.Ops->SFQY, c.Enabled) << c.Title;
    }
}

TEST(DetailPagesTest, LoginPasswordPageOverlaysAndSwitch) {
    TFakeRegisteEnv env;
    TframePWDSet page(env, nullptr);
    // Shown before anything else, because the visibility checks and the focus changes below need a
    // visible window.
    page.show();
    page.activateWindow();
    page.LoadInfo();
    EXPECT_TRUE(page.chkQDDLMM->isChecked());
    EXPECT_TRUE(page.edt_PassWord->isEnabled());
    EXPECT_TRUE(page.edt_Pwd_View->isVisible());
    EXPECT_EQ(page.edt_Pwd_View->text(), TextPasswordRule);
    // Entering the overlay hands the focus to the password edit.
    page.edt_Pwd_View->setFocus();
    // Lets pending focus events arrive before the hint and the edit are checked.
    QApplication::processEvents();
    EXPECT_FALSE(page.edt_Pwd_View->isVisible());
    EXPECT_TRUE(page.edt_PassWord->hasFocus());
    // The guard on the password edit clears on focus alone, with no key typed yet.
    EXPECT_GT(env.ClipboardClears, 0);
    // Leaving it empty brings the overlay back.
    page.edt_QRPassWord->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(page.edt_Pwd_View->isVisible());
    QTest::mouseClick(page.chkQDDLMM, Qt::LeftButton);
    EXPECT_FALSE(page.chkQDDLMM->isChecked());
    EXPECT_FALSE(page.edt_PassWord->isEnabled());
    EXPECT_FALSE(page.edt_Pwd_View->isVisible());
    EXPECT_EQ(env.Messages.back(), TextPasswordOff);
    // Both password edits are empty, yet the save succeeds because the box is off; the flag below
    // confirms that this was stored.
    EXPECT_TRUE(page.SaveInfo());
    EXPECT_FALSE(env.Ops->SFQY);
}

// Checks the defaults, the parameter string for the host, the folder button and the reminder
// default by region.
TEST(DetailPagesTest, BackupHandsTheFivePairsToTheHost) {
    TFakeRegisteEnv env;
    env.Region = "3301";
    TframeDBBackup page(env, nullptr);
    page.LoadInfo();
    EXPECT_TRUE(page.chkBackupTip->isChecked());
    EXPECT_EQ(page.edt_Path->text(), "/opt/ulvkhd/Data/Backup");
    EXPECT_FALSE(page.edt_Path->isEnabled());
    // Unticked by hand after the region's default ticked it, so HintWhenBak=0 shows that the
    // user's choice wins.
    page.chkBackupTip->setChecked(false);
    ASSERT_TRUE(page.SaveInfo());
    EXPECT_EQ(env.BackupParams,
              "Enable=1;HintWhenBak=0;BackupPath=/opt/ulvkhd/Data/Backup;AutoDelete=1;"
              "SaveLastCnt=10");
    // Stored as "1" although the reminder box is unticked, so this entry does not carry the state
    // of the box.
    EXPECT_EQ(env.Config["SysConfig/DBBackupTip"], "1");

    env.ChosenFolder = "/data/备份";
    page.btnLeftClick();
    // The fake records the dialog's title as a message, which shows that the dialog was asked for.
    EXPECT_EQ(env.Messages.back(), "选择目录");
    // The chosen folder had no final slash and gets one, while the default path above is displayed
    // as delivered.
    EXPECT_EQ(page.edt_Path->text(), "/data/备份/");

    // The reminder is the default for "33" and "3301" but not for "3302", with or without further
    // digits, nor for a region outside 33.
    struct TCase {
        const char* Region;
        bool Tip;
    } regions[] = {
        {"3302", false}, {"330200", false}, {"3301", true}, {"33", true}, {"4403", false}};
    for (const auto& c : regions) {
        TFakeRegisteEnv e;
        e.Region = c.Region;
        EXPECT_EQ(TDBBackupRules(e).DefaultBackupTip(), c.Tip) << c.Region;
    }
}

// Versions below V3.0.181 are not handed the parameters yet count as saved, so an older host does
// not block the wizard. From V3.0.181 on, the host's answer decides. The rows on both sides of the
// limit, 180 and 181, pin the boundary.
TEST(DetailPagesTest, BackupByHostVersion) {
    struct TCase {
        const char* Version;
        bool Accepted, Handed, Saved;
    } cases[] = {
        {"", false, false, true},         // empty: skipped, counted as saved
        {"V3.0.99", false, false, true},  // before by its numbers
        {"V3.0.180", false, false, true}, {"V3.0.181", true, true, true},
        {"V3.0.1000", true, true, true},  // after by its numbers, before as plain text
        {"V3.1", false, true, false},     // the host refused: stay, no message
    };
    for (const auto& c : cases) {
        TFakeRegisteEnv env;
        env.Version = c.Version;
        env.BackupAccepted = c.Accepted;
        TDBBackupRules rules(env);
        EXPECT_EQ(rules.SaveInfo(TBackupInput{}), c.Saved) << c.Version;
        EXPECT_EQ(env.BackupParams.empty(), !c.Handed) << c.Version;
        // The entry is written for every saved row, including the skipped ones, and is left out
        // only when the host refuses.
        EXPECT_EQ(env.Config.count("SysConfig/DBBackupTip"), c.Saved ? 1u : 0u) << c.Version;
        EXPECT_TRUE(env.Messages.empty());
    }
    EXPECT_LT(CompareHostVersion("V3.0.99", "V3.0.181"), 0);
    EXPECT_GT(CompareHostVersion("V3.0.1000", "V3.0.181"), 0);
    EXPECT_EQ(CompareHostVersion("V3.0.181", "V3.0.181.0"), 0);
    EXPECT_LT(CompareHostVersion("", "V3.0.181"), 0);
}

}  // namespace
}  // namespace shellview::registration
