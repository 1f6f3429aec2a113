// The settings pages over a settings environment in memory: the rules as tables, the pages and
// dialogs driven through their widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <memory>

#include "viewlib/settings/tests/FakeSettings.h"
#include "viewlib/settings/tests/Gestures.h"
#include "viewlib/settings/DeclareMode.h"
#include "viewlib/settings/DeclareSecurity.h"
#include "shellview/settings/SystemSetting.h"
#include "viewlib/settings/f_DeclareModeSet.h"
#include "viewlib/settings/f_DeclareSecuritySet.h"
#include "viewlib/settings/f_FrmSZSBMM.h"
#include "viewlib/settings/f_FrmSbmm.h"
#include "shellview/settings/f_ZXFJKCDownload.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::settings {
namespace {

using testing::TFakeSettings;

// Checks the settings rules and their pages against a TFakeSettings, which holds the settings,
// plays the server and records calls, messages and logs. Rule tables build a fresh fake for each
// case and call the rule classes directly; page tests go through clicks and typed text. Modal
// dialogs are handed by TDrivingRunner to an OnExec callback that plays the user, so the callback
// must be set before the code that opens them runs. A fake has to be filled before the page or
// rule under test reads it. Time in the fake is counted in days, so one second is 1/86400.
constexpr double Second = 1.0 / 86400.0;

using testing::Click;
using testing::TDrivingRunner;
using testing::Type;

// Types the password twice into the first-setting dialog and confirms.
void SetPasswordInDialog(QDialog& dialog, const QString& password) {
    // The fields are looked up by object name because the runner hands over a plain QDialog. The
    // old password row is left alone, so callers use regions where it is hidden.
    Type(dialog.findChild<QLineEdit*>("edtSbmm1"), password);
    Type(dialog.findChild<QLineEdit*>("edtSbmm2"), password);
    Click(dialog.findChild<QPushButton*>("btnOK"));
}

// --- the first setting of the declaration password

TEST(SetSbmmDialog, OldPasswordRowByRegion) {
    struct Case {
        const char* region;
        bool asks;
    };
    // The prefix 44 asks for the old password, but 4403 does not, nor does the longer 440305 that
    // begins with it. The regions 3100 and 1100 do not ask either.
    for (const Case& c : {Case{"4401", true}, Case{"44", true}, Case{"4403", false},
                          Case{"440305", false}, Case{"3100", false}, Case{"1100", false}}) {
        SCOPED_TRACE(c.region);
        TFakeSettings f;
        f.Region = c.region;
        TfrmSZSBMM dialog(f.Env);
        // isVisible is true only for a widget whose window is shown, so the dialog has to be shown
        // before the row is checked.
        dialog.show();
        EXPECT_EQ(dialog.edtOldSbmm->isVisible(), c.asks);
        EXPECT_EQ(dialog.lblOldSbmm->isVisible(), c.asks);
        // Without the old row the password rows sit where it would be.
        if (c.asks)
            EXPECT_GT(dialog.edtSbmm1->y(), dialog.edtOldSbmm->y());
        else
            EXPECT_LT(dialog.edtSbmm1->y(), dialog.edtSbmm2->y() - dialog.edtSbmm1->height());
    }
}

TEST(SetSbmmDialog, ChecksInOrder) {
    // An empty message means that the input passes. oldShown stands for the visible old password
    // row, without which a missing old password is no error.
    struct Case {
        const char* name;
        bool rule;
        bool oldShown;
        std::string old, password, confirmation, message;
    };
    // Each row breaks one check while the earlier ones pass, which pins the order. With the rule
    // on, Abc1 as confirmation gives the rule hint and not the mismatch text, so the rule looks at
    // both fields before they are compared. A field holding its own hint text counts as empty: the
    // hint as password brings the request to type one, although the confirmation x differs too.
    const Case cases[] = {
        {"old missing where asked", false, true, "", "Abc12345", "Abc12345", "原密码不能为空。"},
        {"rule: nothing typed", true, false, "", "", "", SbmmRuleHint},
        {"rule: short confirmation", true, false, "", "Abc12345", "Abc1", SbmmRuleHint},
        {"no rule: nothing typed", false, false, "", "", "", "请输入申报密码"},
        {"the hint typed as password", false, false, "", "请输入申报密码", "x", "请输入申报密码"},
        {"no confirmation", false, false, "", "a", "", "请确认申报密码"},
        {"confirmation hint", false, false, "", "a", "请再次输入申报密码", "请确认申报密码"},
        {"case differs", false, false, "", "Abc12345", "abc12345",
         "两次输入的新申报密码不一致！\n请修改。"},
        {"one character twice without the rule", false, false, "", "a", "a", ""},
        {"all good with the rule", true, true, "old", "Abc12345", "Abc12345", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeSettings f;
        f.CheckSBMM = c.rule;
        EXPECT_EQ(CheckNewSbmm(f.Env, c.oldShown, c.old, c.password, c.confirmation), c.message);
    }
}

TEST(SetSbmmDialog, PlaceholderFollowsTheRule) {
    // CheckSBMM is set before the dialog is built, since the placeholder is read straight after
    // construction, without a show.
    for (bool rule : {false, true}) {
        TFakeSettings f;
        f.CheckSBMM = rule;
        TfrmSZSBMM dialog(f.Env);
        EXPECT_EQ(dialog.edtSbmm1->placeholderText().toStdString(),
                  rule ? SbmmRuleHint : SbmmHint);
        EXPECT_EQ(dialog.edtSbmm2->placeholderText().toStdString(), SbmmConfirmHint);
        EXPECT_EQ(dialog.edtSbmm1->maxLength(), 20);
        EXPECT_EQ(dialog.edtSbmm1->echoMode(), QLineEdit::Password);
    }
}

// While a request is sealed under the password type without a token, the password is asked:
// a wrong or empty one is said and asked again, the right one gets the token, cancel none.
TEST(SbmmTokenStep, AsksOnlyForThePasswordTypeWithoutAToken) {
    // The runner lists the object names of the dialogs in Shown. No OnExec is set for the first
    // block, as no dialog may open there.
    testing::TDrivingRunner runner;
    {
        TFakeSettings f;
        f.CryptType = "0011";
        // Another type than the password type gives false without a question. With the password
        // type and a token already held the answer is true, again without a dialog.
        EXPECT_FALSE(AskSbmmToken(f.Env));
        f.UsePasswordType("Good#1234");
        f.Token = "held";
        EXPECT_TRUE(AskSbmmToken(f.Env));
        EXPECT_TRUE(runner.Shown.empty());
        // No call is recorded either, so a held token is used without asking the server anything.
        EXPECT_TRUE(f.Calls.empty());
    }
    TFakeSettings f;
    f.UsePasswordType("Good#1234");
    std::vector<std::string> seen;
    // Three attempts are made within one dialog: empty, wrong, then right. The messages are
    // collected after the first two because each one replaces the last.
    runner.OnExec = [&](QDialog& shown) {
        auto& dialog = static_cast<TfrmSbmm&>(shown);
        EXPECT_EQ(dialog.edtSbmm->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.edtSbmm->maxLength(), 20);
        // An empty field is answered on the spot; the calls checked below hold no J118 for this
        // click.
        Click(dialog.btnOK);
        seen.push_back(f.LastMessage());
        Type(dialog.edtSbmm, "Wrong#123");
        // Return in the field confirms just as the button does.
        QTest::keyClick(dialog.edtSbmm, Qt::Key_Return);
        seen.push_back(f.LastMessage());
        // A wrong password is wiped from the field and the dialog stays open for the next one.
        EXPECT_EQ(dialog.edtSbmm->text(), "");
        EXPECT_TRUE(dialog.isVisible());
        // The blanks are cut before sending: the call recorded below carries [Good#1234].
        Type(dialog.edtSbmm, " Good#1234 ");
        Click(dialog.btnOK);
    };
    EXPECT_TRUE(AskSbmmToken(f.Env));
    EXPECT_EQ(runner.Shown, std::vector<std::string>{"TfrmSbmm"});
    EXPECT_EQ(seen, (std::vector<std::string>{"请输入申报密码", "申报密码错误。"}));
    // Two checks reach the server, one for the wrong password and one for the right one, each with
    // its progress text first.
    EXPECT_EQ(f.Calls, (std::vector<std::string>{"Progress 正在进行申报密码校验，请稍候...",
                                                 "J118 [Wrong#123]",
                                                 "Progress 正在进行申报密码校验，请稍候...",
                                                 "J118 [Good#1234]"}));
    EXPECT_EQ(f.Token, "TK-Good#1234");

    // Cancelled: no token, nothing said.
    f.Token.clear();
    // Old messages are dropped so that the check below sees just what the cancelled dialog says.
    // The token has to be cleared as well, or no dialog would open.
    f.Messages.clear();
    runner.OnExec = [](QDialog& shown) { Click(static_cast<TfrmSbmm&>(shown).btnCancel); };
    EXPECT_FALSE(AskSbmmToken(f.Env));
    EXPECT_TRUE(f.Messages.empty());
    // Shown still holds the dialog of the first run, so two entries mean one new dialog.
    EXPECT_EQ(runner.Shown.size(), 2u);
}

// A company the server knows no password of sets its first one before it is asked for it; the
// password set is the one the check takes. A setting cancelled asks nothing more.
TEST(SbmmTokenStep, WithoutAPasswordOnTheServerTheFirstOneIsSetThenAsked) {
    testing::TDrivingRunner runner;
    TFakeSettings f;
    f.CryptType = "0006";
    // Region 4403 hides the old password row, so filling the two password fields is enough to
    // confirm the first setting.
    f.Region = "4403";
    // The same callback serves two dialogs in a row and tells them apart by object name. The cast
    // to TfrmSbmm is valid only after the first-setting dialog has been ruled out.
    runner.OnExec = [&](QDialog& shown) {
        if (shown.objectName() == "TfrmSZSBMM") return SetPasswordInDialog(shown, "New#12345");
        auto& dialog = static_cast<TfrmSbmm&>(shown);
        Type(dialog.edtSbmm, "New#12345");
        Click(dialog.btnOK);
    };
    EXPECT_TRUE(AskSbmmToken(f.Env));
    EXPECT_EQ(runner.Shown, (std::vector<std::string>{"TfrmSZSBMM", "TfrmSbmm"}));
    // The notice that no password is set comes before the other messages.
    EXPECT_EQ(f.Messages.front(), SbmmNotSetText);
    EXPECT_EQ(f.Token, "TK-New#12345");
    EXPECT_TRUE(f.SFSZSBMM);

    TFakeSettings g;
    g.CryptType = "0006";
    g.Region = "4403";
    runner.Shown.clear();
    // Rejecting the first-setting dialog ends the step: TfrmSbmm is not opened, no token is got
    // and the server still has no password.
    runner.OnExec = [](QDialog& shown) { shown.reject(); };
    EXPECT_FALSE(AskSbmmToken(g.Env));
    EXPECT_EQ(runner.Shown, std::vector<std::string>{"TfrmSZSBMM"});
    EXPECT_FALSE(g.ServerHasPassword);
}

// One dialog is used for both answers, which shows that a refusal leaves it usable for another
// attempt.
TEST(SetSbmmDialog, AcceptedSettingIsStoredRefusedStaysOpen) {
    TFakeSettings f;
    f.Region = "4401";
    TfrmSZSBMM dialog(f.Env);
    dialog.show();
    Type(dialog.edtOldSbmm, "Old12345");
    // The fake server answers the password "refused" with a refusal; the two fields agree, so the
    // dialog's own checks let it through.
    Type(dialog.edtSbmm1, "refused");
    Type(dialog.edtSbmm2, "refused");
    Click(dialog.btnOK);
    EXPECT_EQ(f.LastMessage(), "服务器拒绝");
    EXPECT_TRUE(dialog.isVisible());
    // Nothing may be marked as set after a refusal, and the button must be enabled again for the
    // retry.
    EXPECT_FALSE(f.SFSZSBMM);
    EXPECT_TRUE(dialog.btnOK->isEnabled());

    // Blanks around the password are not sent.
    Type(dialog.edtSbmm1, " Abc12345 ");
    // The confirmation has no blanks while the password has, so both are trimmed before they are
    // compared.
    Type(dialog.edtSbmm2, "Abc12345");
    Click(dialog.btnOK);
    // The call carries the old password first and the new one second. The old one was typed once,
    // before the refusal, and is still in its field.
    EXPECT_EQ(f.Calls.back(), "J031 [Old12345] [Abc12345]");
    EXPECT_EQ(f.LastMessage(), SbmmSetText);
    // Both answers come once the progress window has gone, not under it.
    EXPECT_EQ(f.MessagesUnderProgress, std::vector<std::string>{});
    EXPECT_FALSE(f.ProgressUp);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(f.SFSZSBMM);
    // The accepted password is also kept locally, in its trimmed form.
    EXPECT_EQ(f.SBMMPWD, "Abc12345");
}

TEST(SetSbmmDialog, HiddenOldRowSendsNoOldPassword) {
    TFakeSettings f;
    f.Region = "3100";
    TDrivingRunner runner;
    // The dialog is created inside ShowSetSBMMDialog, so it is reachable only through the runner's
    // callback.
    runner.OnExec = [](QDialog& d) { SetPasswordInDialog(d, "Abc12345"); };
    EXPECT_EQ(ShowSetSBMMDialog(f.Env), QDialog::Accepted);
    // The empty first bracket is the old password, which is sent empty when its row is hidden.
    EXPECT_EQ(f.Calls.back(), "J031 [] [Abc12345]");
    // Cancelling stores nothing.
    TFakeSettings g;
    runner.OnExec = [](QDialog& d) { Click(d.findChild<QPushButton*>("btnCancel")); };
    EXPECT_EQ(ShowSetSBMMDialog(g.Env), QDialog::Rejected);
    EXPECT_FALSE(g.SFSZSBMM);
    EXPECT_EQ(g.SBMMPWD, "");
}

// --- the declaration security page

class SecurityPageTest : public ::testing::Test {
protected:
    // The fake starts with the password type and a known password. A test may still change F
    // before it calls Open, because the page is built there.
    SecurityPageTest() { F.UsePasswordType("Good1234"); }
    // The page is returned by owning pointer, so a test can close it at the end of a block and
    // open another over the same fake.
    std::unique_ptr<Tfrm_DeclareSecuritySet> Open() {
        auto page = std::make_unique<Tfrm_DeclareSecuritySet>(F.Env);
        page->resize(900, 600);
        page->show();
        return page;
    }
    template <class Page>
    void Change(Page& page, const QString& old, const QString& password) {
        testing::ChangeOnPage(page, old, password);
    }
    // Settings, clock and stored lock values live here and not in the page, so they survive from
    // one page to the next. The fixture also outlives the pages that a test body holds, which work
    // on its Env.
    TFakeSettings F;
};

TEST_F(SecurityPageTest, ShowsTheTypesAndThePasswordPanelForThePasswordType) {
    // The stored type is changed before the page opens, so it starts on the certificate entry and
    // not on the password type of the fixture.
    F.UserValues[std::string(testing::TaxNumber) + "|cryptType"] = "0011";
    F.UserValues[std::string(testing::TaxNumber) + "|qzaqyz"] = "1";
    auto page = Open();
    ASSERT_EQ(page->cbbCertType->count(), 3);
    EXPECT_EQ(page->cbbCertType->currentText(), QStringLiteral("CA证书"));
    EXPECT_FALSE(page->vornpnlModifyPwd->isVisible());
    // The group is 156 high without the password panel and 244 with it, so showing the panel adds
    // 88.
    EXPECT_EQ(page->pgConfig->height(), 156);
    EXPECT_TRUE(page->chkQZAQYZ->isChecked());
    EXPECT_FALSE(page->lblHint1->isVisible());
    // Choosing the password type by the keyboard shows the panel.
    page->cbbCertType->setFocus();
    // The password type stands just above the certificate entry, so one key press up selects it.
    QTest::keyClick(page->cbbCertType, Qt::Key_Up);
    EXPECT_TRUE(page->IsPasswordTypeSelected());
    EXPECT_TRUE(page->vornpnlModifyPwd->isVisible());
    EXPECT_EQ(page->pgConfig->height(), 244);
}

TEST_F(SecurityPageTest, ConfigurationFileProblemsAreShownOnEveryShow) {
    // The file has to be gone before the page is shown, as the check runs on show.
    std::filesystem::remove(F.Dir / forms::CryptConfigEntry);
    auto page = Open();
    EXPECT_EQ(F.LastMessage(), CryptConfigMissingText);
    page->hide();
    page->show();
    // Hiding and showing the same page repeats the message: one from opening, one from the second
    // show.
    EXPECT_EQ(F.Messages.size(), 2u);
    F.WriteCryptConfig("<C><CRYPT NAME=\"0006\" DESC=\"a\"/><OTHER/></C>");
    page->hide();
    page->show();
    EXPECT_EQ(F.LastMessage(), forms::CryptConfigInvalidText);
    F.WriteCryptConfig(testing::CryptTypes);
    page->hide();
    page->show();
    EXPECT_EQ(page->cbbCertType->count(), 3);
    // Two messages for the missing file and one for the invalid content make three; the valid file
    // fills the list and adds none.
    EXPECT_EQ(F.Messages.size(), 3u);
}

TEST_F(SecurityPageTest, SaveCertTypeOutcomes) {
    // In answers, nullopt is a cancelled question and an empty string an empty reply. The field
    // security is the result of the key check, and setCalled tells whether SetCryptType was
    // reached at all.
    struct Case {
        const char* name;
        std::string current, selected, region, account;
        bool needAccount;
        std::vector<std::optional<std::string>> answers;
        int32_t security;
        bool refuseSet;
        bool saved;
        std::vector<std::string> messages;
        bool setCalled;
    };
    const std::string tax = testing::TaxNumber;
    // With 0013 in a region starting with 31 the account is asked for if needed and none is kept;
    // 4401 skips this. An empty reply asks again, so that case uses up two answers. The account
    // 1234-1 fails because its first 18 characters are not the taxpayer number. A refused key
    // check of -1 leaves two messages and no set call. In the last case the set call is made but
    // the type does not read back, so the save still fails.
    const Case cases[] = {
        {"already set", "0011", "0011", "3100", "", true, {}, 0, false, true, {}, false},
        {"another type elsewhere", "0006", "0013", "4401", "", true, {}, 0, false, true, {}, true},
        {"usb key, account asked and accepted", "0006", "0013", "3100", "", true,
         {tax + "-1"}, 0, false, true, {}, true},
        {"usb key, empty answer asked again", "0006", "0013", "31", "", true,
         {std::string(""), tax + "-9"}, 0, false, true, {}, true},
        {"usb key, foreign account", "0006", "0013", "3100", "", true, {std::string("1234-1")},
         0, false, false,
         {"网上报税账号前18位应与当前企业纳税人识别号[" + tax + "]一致，请检查！"}, false},
        {"usb key, account cancelled", "0006", "0013", "3100", "", true, {std::nullopt}, 0,
         false, false, {"申报安全类型设置失败"}, false},
        {"usb key, account kept", "0006", "0013", "3100", "acc", true, {}, 0, false, true, {},
         true},
        {"usb key, key check refused", "0006", "0013", "3100", "", false, {}, -1, false, false,
         {"未检测到CA电子账户U棒。", CertTypeFailedText}, false},
        {"set but nothing read back", "0006", "0011", "3100", "", false, {}, 0, true, false,
         {forms::CertSetFailedText}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeSettings f;
        f.CryptType = c.current;
        f.Region = c.region;
        f.NeedDZBSZH = c.needAccount;
        f.Agent->SetDZBSZH(c.account);
        f.Answers.assign(c.answers.begin(), c.answers.end());
        f.SecurityResult = c.security;
        f.RefuseCryptType = c.refuseSet;
        TDeclareSecurity rules(f.Env);
        EXPECT_EQ(rules.SaveCertType(c.selected), c.saved);
        EXPECT_EQ(f.Messages, c.messages);
        bool set = false;
        // rfind with position 0 matches only at the start, so this is a prefix test that ignores
        // the arguments after the call name.
        for (const auto& call : f.Calls) set = set || call.rfind("SetCryptType", 0) == 0;
        EXPECT_EQ(set, c.setCalled);
        // An answer left over would mean that fewer questions were asked than the case expects.
        EXPECT_TRUE(f.Answers.empty());
    }
}

TEST_F(SecurityPageTest, SameTypeSavesWithoutSettingAnything) {
    auto page = Open();
    Click(page->btnSave);
    EXPECT_EQ(F.Messages, std::vector<std::string>{SecuritySavedText});
    // The save is logged and confirmed even though the type did not change and no set call was
    // made.
    EXPECT_EQ(F.Logs, std::vector<std::string>{"用户设置申报安全类型为[0006]"});
    for (const auto& call : F.Calls) EXPECT_NE(call.rfind("SetCryptType", 0), 0u);
    // The box was left unticked, and saving writes that as 0.
    EXPECT_EQ(F.User(testing::TaxNumber, "qzaqyz"), "0");
    EXPECT_TRUE(page->btnSave->isEnabled());
}

TEST_F(SecurityPageTest, PasswordChecksInOrder) {
    // The field focus names the input that the page should go to; None means that no field is
    // singled out.
    struct Case {
        const char* name;
        bool rule;
        std::string old, password, confirmation, message;
        TDeclareSecurity::TField focus;
    };
    using F_ = TDeclareSecurity::TField;
    // The rule comes first: an empty confirmation gives the rule text and no focus, not the
    // request to confirm. With the rule off, old, new and confirmation are asked for in that
    // order. A single blank counts as no new password. The comparison respects letter case and
    // sends the focus back to the new password.
    const Case cases[] = {
        {"rule before all, empty confirmation", true, "Good1234", "Abc12345", "",
         "密码8-20位，由字母、数字和符号中的至少两种组成。", F_::None},
        {"no old", false, "", "Abc12345", "Abc12345", "请输入原密码。", F_::Old},
        {"no new", false, "x", " ", "Abc12345", "请输入新密码。", F_::New},
        {"no confirmation", false, "x", "Abc12345", "", "请确认新密码。", F_::Confirm},
        {"differ in case", false, "x", "Abc12345", "abc12345", "两次输入的新密码不一致。",
         F_::New},
    };
    // A company with a password: one without sets its first one instead (below).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeSettings f;
        // Without this flag ChangePassword would turn to the first setting and not reach these
        // checks.
        f.SFSZSBMM = true;
        f.CheckSBMM = c.rule;
        f.Agent->SetSWDJZH("91440101MA5CXX1234");
        TDeclareSecurity rules(f.Env);
        // Starts at None and is filled by ChangePassword through the reference, so a leftover from
        // another case cannot pass.
        TDeclareSecurity::TField focus = F_::None;
        EXPECT_FALSE(rules.ChangePassword(c.old, c.password, c.confirmation, focus));
        EXPECT_EQ(f.LastMessage(), c.message);
        EXPECT_EQ(focus, c.focus);
    }
    // The last six characters, in any letter case.
    for (const char* password : {"XX1234", "xx1234", "xX1234"}) {
        TFakeSettings f;
        f.SFSZSBMM = true;
        TDeclareSecurity rules(f.Env);
        TDeclareSecurity::TField focus = F_::None;
        EXPECT_FALSE(rules.ChangePassword("x", password, password, focus)) << password;
        EXPECT_EQ(f.LastMessage(), "新密码不能为您企业税号后六位，请重新设置！");
        EXPECT_EQ(focus, F_::New);
    }
}

TEST_F(SecurityPageTest, NoPasswordOnTheServerOpensTheFirstSetting) {
    // The fixture has set a password; these lines take it away both from the local flag and from
    // the server.
    F.SFSZSBMM = false;
    F.ServerHasPassword = false;
    F.ServerPassword.clear();
    F.Region = "4403";
    TDrivingRunner runner;
    // The dialog sets New12345, a different password from the one typed on the page, so that the
    // two can be told apart.
    runner.OnExec = [](QDialog& d) { SetPasswordInDialog(d, "New12345"); };
    auto page = Open();
    // No old password to type: there is none.
    Change(*page, "", "Abc12345");
    EXPECT_EQ(runner.Shown, std::vector<std::string>{"TfrmSZSBMM"});
    // The password from the dialog is sent, not the Abc12345 typed on the page, and the old one is
    // empty.
    EXPECT_EQ(F.Calls.back(), "J031 [] [New12345]");
    EXPECT_TRUE(F.SFSZSBMM);
    EXPECT_EQ(F.SBMMPWD, "New12345");
    EXPECT_EQ(F.LastMessage(), SecuritySavedText);
    // A failing query says why and changes nothing.
    TFakeSettings g;
    g.CryptType = "0006";
    // J030 is made to fail, so it stays unknown whether a password exists; the change stops with
    // the server's text.
    g.J030Result = -1;
    TDeclareSecurity rules(g.Env);
    TDeclareSecurity::TField focus{};
    EXPECT_FALSE(rules.ChangePassword("a", "Abc12345", "Abc12345", focus));
    EXPECT_EQ(g.LastMessage(), "查询失败");
}

TEST_F(SecurityPageTest, ChangeSendsBothDigestsAndResetsTheTries) {
    auto page = Open();
    // One wrong attempt first, which takes the tries from five to four and gives the later reset
    // something to undo.
    Change(*page, "Wrong123", "Abc12345");
    EXPECT_EQ(F.LastMessage(), "原密码错误！您还有4次机会。");
    Change(*page, " Good1234 ", "Abc12345");
    // The fake server holds a digest of the new password, while SBMMPWD keeps the password itself.
    EXPECT_EQ(F.ServerPassword, "#" + F.Digest("Abc12345"));
    EXPECT_EQ(F.SBMMPWD, "Abc12345");
    EXPECT_EQ(F.LastMessage(), SecuritySavedText);
    EXPECT_EQ(F.User("SysConfig", "ResetedSBMM_12"), "1");
    // Success clears the stored waiting time along with the counted tries, so the next check finds
    // all five again.
    EXPECT_EQ(F.User("PassWordWait", std::string(testing::TaxNumber) + "SBMMWaitSecond"), "0");
    EXPECT_EQ(page->Rules().Lock().TriesLeft(), 5);
}

TEST_F(SecurityPageTest, FiveWrongOldPasswordsLockAcrossPages) {
    std::vector<std::string> shown;
    {
        auto page = Open();
        // The first four failures count down from four tries to one; the fifth brings the lock
        // text instead of a number.
        for (int i = 0; i < 5; ++i) {
            Change(*page, "Wrong123", "Abc12345");
            shown.push_back(F.LastMessage());
        }
        EXPECT_EQ(shown, (std::vector<std::string>{
                             "原密码错误！您还有4次机会。", "原密码错误！您还有3次机会。",
                             "原密码错误！您还有2次机会。", "原密码错误！您还有1次机会。",
                             SbmmLockedText}));
        EXPECT_FALSE(page->btnSave->isEnabled());
        EXPECT_TRUE(page->pnlTime->isVisible());
        EXPECT_TRUE(page->tmrSBMM->isActive());
        // 100 seconds pass on the page, then it is left.
        for (int i = 0; i < 100; ++i) {
            F.Now += Second;
            page->tmrSBMMTimer();
        }
        EXPECT_EQ(page->Rules().Lock().Remaining(), 200);
    }
    // These 50 seconds pass with no page open. The next page takes them off the rest: 200 less 50
    // is 150.
    F.Now += 50 * Second;
    {
        auto page = Open();
        EXPECT_EQ(page->Rules().Lock().Remaining(), 150);
        EXPECT_FALSE(page->btnSave->isEnabled());
        EXPECT_TRUE(page->pnlTime->isVisible());
        // Ticks alone count down here, without the clock. After 149 of them one second is left and
        // the page is still locked; the next tick frees it and gives back five tries.
        for (int i = 0; i < 149; ++i) page->tmrSBMMTimer();
        EXPECT_FALSE(page->btnSave->isEnabled());
        page->tmrSBMMTimer();
        EXPECT_TRUE(page->btnSave->isEnabled());
        EXPECT_FALSE(page->pnlTime->isVisible());
        EXPECT_EQ(page->Rules().Lock().TriesLeft(), 5);
    }
    // Nothing locks the next page.
    auto page = Open();
    // The lock has run out, so nothing stored may lock a page opened later.
    EXPECT_TRUE(page->btnSave->isEnabled());
}

TEST_F(SecurityPageTest, EditedLockValuesLockFully) {
    {
        auto page = Open();
        for (int i = 0; i < 5; ++i) Change(*page, "Wrong123", "Abc12345");
        // 200 ticks bring the wait from 300 down to 100, which is the value found in the store
        // afterwards.
        for (int i = 0; i < 200; ++i) page->tmrSBMMTimer();
    }
    const std::string key = "PassWordWait|" + std::string(testing::TaxNumber) + "SBMMWaitSecond";
    // Checked before it is overwritten, since a wrong key would otherwise just add an unused entry
    // and the test would prove nothing.
    ASSERT_EQ(F.UserValues[key], "100");
    // The wait is shortened from 100 to 1 outside the page. The next page does not go on from 1
    // but starts the full 300 again.
    F.UserValues[key] = "1";
    auto page = Open();
    EXPECT_EQ(page->Rules().Lock().Remaining(), 300);
    EXPECT_FALSE(page->btnSave->isEnabled());
}

// --- the declaration mode page

TEST(ModeRules, SaveOutcomes) {
    // radios is what DoSave returns: nullopt leaves the radio buttons as they are, a value is the
    // mode they must go back to, true for network. sbms is 0 for media and 1 for network.
    struct Case {
        const char* name;
        int sbms;
        bool net;
        std::string region;
        bool loginPassword, needAccount;
        std::vector<std::optional<std::string>> answers;
        int32_t security, update;
        int sbmsAfter;
        std::optional<bool> radios;
        std::vector<std::string> messages;
        bool logged;
    };
    const std::string tax = testing::TaxNumber;
    // Saving an unchanged mode still confirms and logs. Going to network in a 31 region needs the
    // account and the key check; when either fails, sbms stays 0 and the radios return to media.
    // The login password skips both, which the case shows by passing with a key check of -1 and no
    // account given. Region 3302 passes in the same way. Going to media fails when the company
    // update returns -1, and the mode stays 1.
    const Case cases[] = {
        {"unchanged media still refreshes", 0, false, "3100", false, true, {}, 0, 0, 0,
         std::nullopt, {ModeSavedText}, true},
        {"to network in 3100 asks the account, cancelled", 0, true, "3100", false, true,
         {std::nullopt}, 0, 0, 0, false, {ModeSwitchFailedText}, false},
        {"to network in 3100 with the account", 0, true, "3100", false, true, {tax + "-2"}, 0, 0,
         1, std::nullopt, {ModeSavedText}, true},
        {"to network, key check refused", 0, true, "31", false, false, {}, -1, 0, 0, false,
         {"未检测到CA电子账户U棒。"}, false},
        {"to network with the login password: no check", 0, true, "31", true, true, {}, -1, 0, 1,
         std::nullopt, {ModeSavedText}, true},
        {"to network elsewhere", 0, true, "3302", false, true, {}, -1, 0, 1, std::nullopt,
         {ModeSavedText}, true},
        {"to media, company update refused", 1, false, "4401", false, false, {}, 0, -1, 1, true,
         {"更新企业信息失败。"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeSettings f;
        f.Agent->SetSBMS(c.sbms);
        f.Region = c.region;
        f.LoginPasswordOn = c.loginPassword;
        f.NeedDZBSZH = c.needAccount;
        f.Answers.assign(c.answers.begin(), c.answers.end());
        f.SecurityResult = c.security;
        f.UpdateResult = c.update;
        // The rules are built after the fake is filled and without a page, so the return value
        // stands in for the radio buttons.
        TDeclareMode rules(f.Env);
        bool saved = false;
        EXPECT_EQ(rules.DoSave(c.net, saved), c.radios);
        EXPECT_EQ(f.Agent->GetSBMS(), c.sbmsAfter);
        EXPECT_EQ(f.Messages, c.messages);
        // A log entry is written only for a mode that was really saved; the failed cases must
        // leave the log empty.
        EXPECT_EQ(!f.Logs.empty(), c.logged);
        if (c.logged)
            EXPECT_EQ(f.Logs.back(), "设置用户的申报模式为[" + std::to_string(c.sbmsAfter) + "]");
    }
}

TEST(ModeRules, PayTaxMenu) {
    // A null model means that nothing is stored for the taxpayer, unlike an empty text, which is
    // stored as such.
    struct Case {
        int32_t payType;
        const char* model;
        const char* call;
    };
    // Pay type 3 shows the menu even with an empty model. With another type the stored model
    // decides: SFXY shows it, while YHD or no stored value hides it.
    for (const Case& c : {Case{3, "", "ShowMenu M9104-04-00-00-00"},
                          Case{0, "SFXY", "ShowMenu M9104-04-00-00-00"},
                          Case{0, "YHD", "HideMenu M9104-04-00-00-00"},
                          Case{2, nullptr, "HideMenu M9104-04-00-00-00"}}) {
        TFakeSettings f;
        f.PayType = c.payType;
        if (c.model) f.UserValues[std::string(testing::TaxNumber) + "|PayTaxModel"] = c.model;
        TDeclareMode(f.Env).RefreshPayTaxMenu();
        EXPECT_EQ(f.Calls, std::vector<std::string>{c.call}) << c.payType;
    }
}

TEST(ModePage, RadiosFollowTheStoredModeAndAFailedSave) {
    TFakeSettings f;
    f.Region = "3100";
    f.NeedDZBSZH = true;
    // The single answer cancels the account question that saving network mode asks in this region.
    f.Answers = {std::nullopt};
    Tfrm_DeclareModeSet page(f.Env);
    page.show();
    EXPECT_TRUE(page.rbMediaDeclare->isChecked());
    EXPECT_EQ(page.lblNet->text().toStdString(), CertRegionNetText);
    Click(page.rbNetDeclare);
    EXPECT_TRUE(page.rbNetDeclare->isChecked());
    EXPECT_FALSE(page.rbMediaDeclare->isChecked());
    Click(page.btnSave);
    EXPECT_EQ(f.LastMessage(), ModeSwitchFailedText);
    // The failed save puts the choice back to media, matching the stored mode, and leaves the
    // button enabled for another attempt.
    EXPECT_TRUE(page.rbMediaDeclare->isChecked());
    EXPECT_FALSE(page.rbNetDeclare->isChecked());
    EXPECT_TRUE(page.btnSave->isEnabled());
    EXPECT_EQ(f.Agent->GetSBMS(), 0);

    TFakeSettings g;
    g.Region = "3302";
    // Set before the page is built, so that it opens on network; region 3302 also gets the general
    // text and not the one for certificate regions.
    g.Agent->SetSBMS(1);
    Tfrm_DeclareModeSet other(g.Env);
    other.show();
    EXPECT_TRUE(other.rbNetDeclare->isChecked());
    EXPECT_EQ(other.lblNet->text(), QStringLiteral("通过在线方式进行申报，请确认本地网络可正常连接税局。"));
}

// --- the settings centre and the download

TEST(SystemSetting, HiddenMenusAndTheCall) {
    struct Case {
        bool token, show;
        const char* list;
    };
    // A token adds the 01003 entry and a false show adds the M9301 entry, in that order. Each
    // entry ends with a bar, so the list is empty or closes with one.
    for (const Case& c : {Case{false, true, ""}, Case{false, false, "M9301-04-06-00-00|"},
                          Case{true, true, "01003-01-02-00-00|"},
                          Case{true, false, "01003-01-02-00-00|M9301-04-06-00-00|"}}) {
        TFakeSettings f;
        f.HasToken = c.token;
        f.ShowYHDDYSZ = c.show;
        EXPECT_EQ(NoVisibleMenus(f.Env), c.list);
        ShowSystemSetting(f.Env);
        // NoVisibleMenus ran just before on the same fake, so exactly two calls also show that
        // building the list records none.
        EXPECT_EQ(f.Calls, (std::vector<std::string>{"1316", "OpenFunction 01010-01-09"}));
        // The list goes into the parameter text between the title and curSubApp, and the key is
        // kept even when the list is empty.
        EXPECT_EQ(f.Opened, std::string("FunTitle=系统设置;NoVisibleMenus=") + c.list +
                                ";curSubApp=M9");
    }
}

TEST(DownloadPage, ButtonFollowsTheBoxAndTheKeyCheck) {
    TFakeSettings f;
    TFrm_ZXFJKCDownload page(f.Env);
    page.show();
    EXPECT_FALSE(page.btnEnter->isEnabled());
    Click(page.chkEnter);
    EXPECT_TRUE(page.btnEnter->isEnabled());
    // A second click unticks the box, and the button has to follow it back to disabled.
    Click(page.chkEnter);
    EXPECT_FALSE(page.btnEnter->isEnabled());
    Click(page.chkEnter);
    // The refused key check comes first, so the call list can show that it ends there: CaVerify is
    // recorded and no download follows.
    f.SecurityResult = -1;
    Click(page.btnEnter);
    EXPECT_EQ(f.Calls, std::vector<std::string>{"CaVerify"});
    // The button is enabled again after a refusal, which the second attempt below relies on.
    EXPECT_TRUE(page.btnEnter->isEnabled());
    f.SecurityResult = 0;
    Click(page.btnEnter);
    EXPECT_EQ(f.Calls.back(), "Download QL=1");
    EXPECT_TRUE(page.btnEnter->isEnabled());
}

TEST(CancelDepHint, ClosesWithOk) {
    TDrivingRunner runner;
    // The button that closes the notice is named btnSave, and clicking it ends the dialog as
    // accepted.
    runner.OnExec = [](QDialog& d) { Click(d.findChild<QPushButton*>("btnSave")); };
    EXPECT_EQ(ShowCancelDepHint(), QDialog::Accepted);
    EXPECT_EQ(runner.Shown, std::vector<std::string>{"Tfrm_CancelDepHint"});
}

}  // namespace
}  // namespace shellview::settings
