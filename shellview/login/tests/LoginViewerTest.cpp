/*
 * Sends Qt mouse and key events to the login window and checks the outcome in the widgets, the
 * message boxes and the requests that reached the local tax server. A fixture test writes the rule
 * row or the local password before it opens the window, because the page has been chosen by the
 * time the window is shown. The QR-code worker runs beside the test, so its results are awaited
 * with WaitUntil, which keeps the event loop turning. Time is moved by hand: Pass shifts the
 * clock, and the countdown handlers are called directly, one call per tick.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "LoginTestEnv.h"
#include "admincore/core/f_DKDJIdentity.h"
#include "shellview/company/EntryControls.h"
#include "viewlib/baseforms/PngImageState.h"
#include "shellview/login/EntryViews.h"
#include "shellview/login/LoginDialogs.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/tests/QtTestApp.h"

// The login window driven with QTest against the local tax server: the three pages, the account
// login, the QR-code login with its worker, the local password with its lock, the links and the
// small windows.
namespace shellview::login {
namespace {

using testenv::TLoginTestEnv;
using testenv::TRecordingRunner;
using testenv::WaitUntil;

// Puts `text` into an edit as a user would: focus (which clears the hint), then typing.
void Type(QLineEdit* edit, const QString& text) {
    // The events must run before the typing, so that the focus change has taken the hint away.
    // Selecting and deleting then removes real text left from an earlier attempt; without it a
    // second password would be added to the first.
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Gives each test a fresh environment and a modal runner. Windows are locals of the test body, so
// they are destroyed before the runner and the environment whose callbacks they hold.
class LoginViewerTest : public ::testing::Test {
protected:
    // A local password that is switched on.
    void LocalPassword(const std::string& password, bool remember = false) {
        // An ASSERT in a helper leaves the helper, not the test: after a failed save the test
        // still runs on, without a usable local password. The password is saved on its own, the
        // switches and the person's data by SaveUserInfo.
        auto op = E.Operator();
        ASSERT_EQ(op->SavePassword(password), 0);
        op->SetSFQY(true);
        op->SetSFJZMM(remember);
        op->SetXM("张三");
        op->SetSJ("13812345678");
        op->SetGW("会计");
        ASSERT_EQ(op->SaveUserInfo(), 0);
    }
    // Each call builds a new window over the same environment, so a second Open in a test shows
    // what was kept outside the window. In "w = Open()" the new window is built before the old one
    // is deleted; what it should find must therefore be stored when the old one closes, not in its
    // destructor.
    std::unique_ptr<Tfrm_LoginViewer> Open() {
        auto window = std::make_unique<Tfrm_LoginViewer>(E.Env());
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        return window;
    }
    // The login state 2: the rule set says the real-name login is off, the local one offered.
    void SwitchRow(const char* value) {
        // The value becomes the "nr" of the rule "smdlkg": with "Y" the window offers the account
        // login alone, with "N" the local login as well. The row must exist before the identity
        // manager first reads the rule.
        E.F.Env.Exec(
            std::string("INSERT INTO PZB_NEW(KJYWRID,LXID,GZXX,MD5BM,GXSJ) VALUES(1,"
                        "'xtcsGz','{\"md5\":\"m\",\"gzLb\":[{\"dm\":\"smdlkg\",\"nr\":\"") +
            value + "\"}]}','m','2026-01-01 08:00:00')");
    }

    // Declared before Runner, so it is built first and destroyed last; the runner has taken itself
    // out of the dialog code by the time the environment goes.
    TLoginTestEnv E;
    // Modal dialogs never wait for a user.
    TRecordingRunner Runner;
};

// Covers the three login states by the title and the two labels that lead to the other login.
// Without a rule row the window opens for the local password, and the label for the identity login
// is hidden.
TEST_F(LoginViewerTest, ThePageFollowsTheLoginState) {
    struct TCase {
        const char* Name;
        const char* Switch;
        const char* Title;
        bool Identity, Convention;
    } cases[] = {
        {"no rule: local password", nullptr, "密码登录", false, true},
        {"real-name only", "Y", "账号登录", true, false},
        {"real-name with the local login", "N", "账号登录", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        E.F.Env.Exec("DELETE FROM PZB_NEW");
        if (c.Switch) SwitchRow(c.Switch);
        // The identity manager reads the rule once: a fresh one per case.
        rtl::Ref<admincore::IIdentityManager> fresh = rtl::MakeRef<admincore::TIdentityManager>();
        // Replaces just the identity manager; the remaining callbacks stay those of the fixture.
        // The lambda holds its own reference, so the manager lives as long as the window's copy of
        // the environment.
        TLoginEnv env = E.Env();
        env.Identity = [fresh] { return fresh; };
        auto window = std::make_unique<Tfrm_LoginViewer>(env);
        window->show();
        EXPECT_EQ(window->lblTitle->text().toStdString(), c.Title);
        // isHidden tells whether the label itself was hidden. isVisible would also be false for a
        // label whose parent page is not the current one, and so could not tell the cases apart.
        EXPECT_EQ(!window->lblIdentity->isHidden(), c.Identity);
        EXPECT_EQ(!window->lblConvention->isHidden(), c.Convention);
    }
}

// Walks one window through the checks in their order: account missing, password missing, refused
// by the server, accepted. The window must survive the first three and remain usable for the next
// attempt.
TEST_F(LoginViewerTest, AccountLogin) {
    SwitchRow("Y");
    auto w = Open();
    ASSERT_EQ(w->pgCtl_login->currentWidget(), w->spStatic);
    EXPECT_EQ(w->edtAccount->text().toStdString(), HintAccount);
    // The hint is ordinary text in the edit, so the echo mode has to be Normal for it to be
    // readable. It changes to Password once the user types, as checked further down.
    EXPECT_EQ(w->edtPassword->echoMode(), QLineEdit::Normal);

    // The hint counts as empty.
    QTest::mouseClick(w->btnStatic, Qt::LeftButton);
    EXPECT_EQ(E.LastMessage(), TextNoAccount);
    // J069 has not been sent: the empty account is caught in the window before a request goes out.
    EXPECT_EQ(E.Sent("J069"), 0u);

    Type(w->edtAccount, "zhangsan");
    EXPECT_EQ(w->edtAccount->text(), "zhangsan");
    QTest::mouseClick(w->btnStatic, Qt::LeftButton);
    EXPECT_EQ(E.LastMessage(), TextNoPassword);

    Type(w->edtPassword, "Pw-99999");
    EXPECT_EQ(w->edtPassword->echoMode(), QLineEdit::Password);
    QTest::mouseClick(w->btnStatic, Qt::LeftButton);
    // The refusal text comes from the server and is shown unchanged. The button and the corner
    // picture have to be enabled afterwards, or the clerk could neither retry nor change to the QR
    // code.
    EXPECT_EQ(E.LastMessage(), taxsim::TIdentity::AccountRefused);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->btnStatic->isEnabled());
    EXPECT_TRUE(w->imgLogin->isEnabled());

    Type(w->edtPassword, "Pw-12345");
    // Return in the password edit takes the same path as a click on the button.
    QTest::keyClick(w->edtPassword, Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The login type records the way in: 1 after the account login, 2 after the QR code, 0 after
    // the local password.
    EXPECT_EQ(E.Identity()->GetLoginType(), 1);
    EXPECT_EQ(E.F.Persons.Requests().back().Member("dlbz"), "zhangsan");
    // The password may travel in the request but must not reach the log.
    EXPECT_FALSE(E.F.Env.Logged("Pw-12345"));
}

TEST_F(LoginViewerTest, TheCornerReactsAboveTheDiagonalOnly) {
    // The arguments are x, y, width and height. A point counts when it lies in the box and x is
    // not less than y: (30,30) on the diagonal hits, (31,32) just below it does not, and (60,5) is
    // beyond the width of 56.
    EXPECT_TRUE(CornerHit(40, 5, 56, 56));
    EXPECT_TRUE(CornerHit(30, 30, 56, 56));
    EXPECT_FALSE(CornerHit(5, 40, 56, 56));
    EXPECT_FALSE(CornerHit(31, 32, 56, 56));
    EXPECT_FALSE(CornerHit(60, 5, 56, 56));

    SwitchRow("Y");
    // A very long lifetime on the server side keeps the code from running out there while the test
    // is still working with it.
    E.F.Persons.SetCodeLifetime(1e9);
    auto w = Open();
    QTest::mouseClick(w->imgLogin, Qt::LeftButton, {}, QPoint(5, 45));
    EXPECT_EQ(w->Mode(), Tfrm_LoginViewer::TMode::Account);
    // A press without a release is enough to change the page. (45,5) lies above the diagonal,
    // while (5,45) in the click before lies below it and leaves the mode alone.
    QTest::mousePress(w->imgLogin, Qt::LeftButton, {}, QPoint(45, 5));
    EXPECT_EQ(w->Mode(), Tfrm_LoginViewer::TMode::QRCode);
    EXPECT_EQ(w->lblTitle->text(), "扫码登录");
    EXPECT_EQ(w->imgTip->StateIndex(), 1);
    EXPECT_EQ(w->imgLogin->StateIndex(), 2);
    // Leaving the page pauses the worker once the code is shown.
    ASSERT_TRUE(WaitUntil(
        [&] { return w->imgQRCode->StateIndex() == 1 && !w->imgQRCode->PngState1().isNull(); }));
    QTest::mousePress(w->imgLogin, Qt::LeftButton, {}, QPoint(45, 5));
    EXPECT_EQ(w->Mode(), Tfrm_LoginViewer::TMode::Account);
    ASSERT_TRUE(WaitUntil([&] { return w->QRCodeLogin().Paused(); }));
}

// Follows one code until it runs out and a second one until it is confirmed. J071 fetches a code
// and J072 asks for its status, so the request counts show how many codes were fetched and that
// the polling took place.
TEST_F(LoginViewerTest, QRCodeLogin) {
    SwitchRow("Y");
    E.F.Persons.SetCodeLifetime(1e9);
    auto w = Open();
    w->ShowQRCodeLogin();
    w->EnterQRCodeLogin();
    // The code is drawn.
    ASSERT_TRUE(WaitUntil([&] { return !w->imgQRCode->PngState1().isNull(); }));
    EXPECT_EQ(w->imgQRCode->StateIndex(), 1);
    EXPECT_EQ(E.Sent("J071"), 1u);
    ASSERT_TRUE(WaitUntil([&] { return E.Sent("J072") >= 1u; }));
    EXPECT_TRUE(w->imgQRCode->isEnabled());

    // 900 seconds pass on the client's clock: the failed picture.
    E.Pass(901);
    ASSERT_TRUE(WaitUntil([&] { return w->imgQRCode->StateIndex() == 2; }));
    // The expired picture can appear while the worker is still finishing. The count is taken after
    // it has ended, so that a late J072 for the old code is not mistaken for one about the new
    // code.
    ASSERT_TRUE(WaitUntil([&] { return !w->QRCodeLogin().Running(); }));
    const size_t asked = E.Sent("J072");

    // A click fetches a new code, which the phone confirms.
    E.F.Persons.SetAutoConfirm(2, E.Zhang);
    QTest::mouseClick(w->imgQRCode, Qt::LeftButton);
    // No further click is made: the confirmed code closes the window by itself.
    ASSERT_TRUE(WaitUntil([&] { return !w->isVisible(); }));
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(E.Sent("J071"), 2u);
    EXPECT_GE(E.Sent("J072"), asked + 2);
    EXPECT_EQ(E.Identity()->GetLoginType(), 2);
    EXPECT_TRUE(E.F.Env.Logged("二维码扫码登录成功。"));
}

// Takes the worker through four failures in the same window. Each ends with the failed picture and
// a stopped worker but leaves the window open, so that a click can fetch a new code.
TEST_F(LoginViewerTest, QRCodeFailures) {
    SwitchRow("Y");
    E.F.Persons.SetCodeLifetime(1e9);
    auto w = Open();
    w->ShowQRCodeLogin();

    // Maintenance: its own message.
    E.F.Persons.SetMaintenance(true);
    w->EnterQRCodeLogin();
    ASSERT_TRUE(WaitUntil([&] { return w->imgQRCode->StateIndex() == 2; }));
    EXPECT_NE(E.LastMessage().find(TextMaintenance), std::string::npos) << E.LastMessage();
    // The next click must meet a worker that has ended; the picture alone does not prove that,
    // since it may change earlier.
    ASSERT_TRUE(WaitUntil([&] { return !w->QRCodeLogin().Running(); }));

    // A refusal of another kind: the general message.
    E.F.Persons.SetMaintenance(false);
    taxsim::TJsonAnswer broken;
    // The queued answer is bound to J071, so the fetching of the code fails here, not the polling.
    E.F.Server.QueueAnswer(taxsim::TRouteKey::ByAction("J071"), E.F.Json.BuildAnswer(broken));
    w->imgQRCodeClick();
    ASSERT_TRUE(WaitUntil([&] { return E.LastMessage() == std::string(TextQRFailed); }));
    ASSERT_TRUE(WaitUntil([&] { return !w->QRCodeLogin().Running(); }));

    // Cancelled on the phone; and a code the server ended.
    struct TCase {
        const char* Status;
        const char* Message;
    } cases[] = {{"05", TextQRCancelled}, {"00", nullptr}};
    // Status "05" brings the message about cancelling; "00" just changes the picture, so the
    // number of messages must stay as it was before the click.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        const size_t shown = E.Messages().size();
        w->imgQRCodeClick();
        ASSERT_TRUE(WaitUntil([&] {
            return w->imgQRCode->StateIndex() == 1 && !w->imgQRCode->PngState1().isNull();
        }));
        // The code the worker asks about.
        const size_t asked = E.Sent("J072");
        // Waiting for one more J072 makes sure that the newest request is a status request for the
        // code now on show. Its "wybs" names the code whose status is changed next; an older
        // request could name a code that is already finished.
        ASSERT_TRUE(WaitUntil([&] { return E.Sent("J072") > asked; }));
        const std::string wybs = E.F.Persons.Requests().back().Member("wybs");
        E.F.Persons.SetCodeStatus(wybs, c.Status);
        ASSERT_TRUE(WaitUntil([&] { return w->imgQRCode->StateIndex() == 2; }));
        ASSERT_TRUE(WaitUntil([&] { return !w->QRCodeLogin().Running(); }));
        if (c.Message)
            EXPECT_EQ(E.LastMessage(), c.Message);
        else
            EXPECT_EQ(E.Messages().size(), shown);
    }
    EXPECT_TRUE(w->isVisible());
}

// Closing pauses the worker instead of ending it, so two things are checked: the polling stops,
// and the window can be deleted while its worker is paused.
TEST_F(LoginViewerTest, ClosingTheWindowStopsTheWorker) {
    SwitchRow("Y");
    E.F.Persons.SetCodeLifetime(1e9);
    auto w = Open();
    w->ShowQRCodeLogin();
    w->EnterQRCodeLogin();
    ASSERT_TRUE(WaitUntil([&] { return !w->imgQRCode->PngState1().isNull(); }));
    w->reject();
    ASSERT_TRUE(WaitUntil([&] { return w->QRCodeLogin().Paused(); }));
    const size_t asked = E.Sent("J072");
    // With a poll interval of 1 ms, 30 ms would leave room for many more requests. One is allowed,
    // for a request that was already on its way when the pause was seen.
    QTest::qWait(30);
    EXPECT_LE(E.Sent("J072"), asked + 1);
    // Deleting the window has to bring the paused worker to its end; if the two waited for each
    // other, the test would hang here.
    w.reset();
}

// Five wrong passwords lock the local login for 300 seconds. The lock must outlast the window,
// follow the clock while no window is open, and not be shortened by editing the stored value.
TEST_F(LoginViewerTest, LocalPasswordLock) {
    LocalPassword("Ab-123456");
    auto w = Open();
    ASSERT_EQ(w->pgCtl_login->currentWidget(), w->spConvention);
    EXPECT_EQ(w->edtConventionPassword->text().toStdString(), HintConventionPassword);

    // The message names the attempts left: 4, 3, 2 and 1 for i from 0 to 3. The fifth wrong
    // password brings the lock instead.
    for (int i = 0; i < 4; ++i) {
        Type(w->edtConventionPassword, "wrong-1234");
        QTest::mouseClick(w->btnConvention, Qt::LeftButton);
        EXPECT_EQ(E.LastMessage(), WrongPasswordText(4 - i));
    }
    Type(w->edtConventionPassword, "wrong-1234");
    QTest::mouseClick(w->btnConvention, Qt::LeftButton);
    EXPECT_EQ(E.LastMessage(), TextLoginLocked);
    EXPECT_FALSE(w->btnConvention->isEnabled());
    EXPECT_TRUE(w->tmrLogin->isActive());
    // One call stands for one second: 300 becomes 299, shown as 4 minutes 59 seconds.
    w->tmrLoginTimer();
    EXPECT_EQ(w->btnConvention->text(), "4分59秒后重新登录");
    // The right password is refused while locked.
    Type(w->edtConventionPassword, "Ab-123456");
    // The disabled button does not stop the Return key, so the handler behind it has to check the
    // lock as well.
    QTest::keyClick(w->edtConventionPassword, Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());

    // Closed; reopened 100 seconds later it resumes at 200.
    E.Pass(1);
    w->reject();
    EXPECT_FALSE(w->tmrLogin->isActive());
    E.Pass(100);
    w = Open();
    // 299 seconds were left at closing and 100 have passed since, which gives 199, or 3 minutes 19
    // seconds on the button.
    EXPECT_EQ(w->Lock().Remaining(), 199);
    EXPECT_FALSE(w->btnConvention->isEnabled());
    EXPECT_EQ(w->btnConvention->text(), "3分19秒后重新登录");
    w->reject();

    // An edited stored value: a full lock.
    E.F.Env.Platform();
    auto config = framework::GlobalVarsUserConfig();
    // A stored wait of 1 does not fit the rest of the stored lock. It is answered with the full
    // 300 seconds, not with a lock that ends after one.
    config->WriteValue(LockSection, LockWaitKey, "1");
    w = Open();
    EXPECT_EQ(w->Lock().Remaining(), 300);
    EXPECT_FALSE(w->btnConvention->isEnabled());
    w->reject();

    // A moment in the future (the clock set back): unlocked at once.
    E.Pass(-3600);
    w = Open();
    EXPECT_TRUE(w->btnConvention->isEnabled());
    EXPECT_EQ(w->btnConvention->text().toStdString(), TextLoginCaption);
    Type(w->edtConventionPassword, "Ab-123456");
    QTest::mouseClick(w->btnConvention, Qt::LeftButton);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(E.Identity()->GetLoginType(), 0);
}

// 299 ticks leave one second with the button still disabled; the 300th restores the caption,
// enables the button and stops the timer.
TEST_F(LoginViewerTest, TheCountdownEndsAfterFiveMinutes) {
    LocalPassword("Ab-123456");
    auto w = Open();
    for (int i = 0; i < 5; ++i) {
        Type(w->edtConventionPassword, "wrong-1234");
        QTest::mouseClick(w->btnConvention, Qt::LeftButton);
    }
    for (int i = 0; i < 299; ++i) w->tmrLoginTimer();
    EXPECT_EQ(w->btnConvention->text(), "0分1秒后重新登录");
    EXPECT_FALSE(w->btnConvention->isEnabled());
    w->tmrLoginTimer();
    EXPECT_EQ(w->btnConvention->text().toStdString(), TextLoginCaption);
    EXPECT_TRUE(w->btnConvention->isEnabled());
    EXPECT_FALSE(w->tmrLogin->isActive());
    Type(w->edtConventionPassword, "wrong-1234");
    QTest::mouseClick(w->btnConvention, Qt::LeftButton);
    // The failure count starts afresh after the lock: the next wrong password again leaves 4
    // attempts, not an immediate new lock.
    EXPECT_EQ(E.LastMessage(), WrongPasswordText(4));
}

// The tick box takes effect through a successful login: ticked, the login stores a copy; unticked,
// it removes it. Each result is checked in a window opened afterwards.
TEST_F(LoginViewerTest, RememberedPassword) {
    LocalPassword("Ab-123456", false);
    auto w = Open();
    EXPECT_FALSE(w->chkJZMM->isChecked());
    w->chkJZMM->setChecked(true);
    Type(w->edtConventionPassword, "Ab-123456");
    QTest::mouseClick(w->btnConvention, Qt::LeftButton);
    ASSERT_EQ(w->result(), QDialog::Accepted);
    // The copy is not the password in clear.
    const std::string stored =
        framework::GlobalVarsUserConfig()->ReadValue("LoginRemember", "MM", "");
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("Ab-123456") == std::string::npos || stored.rfind("stored:", 0) == 0,
              true);

    w = Open();
    EXPECT_TRUE(w->chkJZMM->isChecked());
    EXPECT_EQ(w->edtConventionPassword->text(), "Ab-123456");
    // The remembered text is treated as a password, not as a hint: it is masked, and the click
    // below logs in with it without any typing.
    EXPECT_EQ(w->edtConventionPassword->echoMode(), QLineEdit::Password);
    // Unticked: forgotten.
    w->chkJZMM->setChecked(false);
    QTest::mouseClick(w->btnConvention, Qt::LeftButton);
    ASSERT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(framework::GlobalVarsUserConfig()->ReadValue("LoginRemember", "MM", ""), "");
    w = Open();
    EXPECT_FALSE(w->chkJZMM->isChecked());
    EXPECT_EQ(w->edtConventionPassword->text().toStdString(), HintConventionPassword);
}

// The label for the local login has two outcomes: with the local password switched off it logs in
// at once, and with it switched on it leads to the password page.
TEST_F(LoginViewerTest, LocalLoginWithoutPasswordAndTheLabels) {
    SwitchRow("N");
    auto w = Open();
    ASSERT_EQ(w->Mode(), Tfrm_LoginViewer::TMode::Account);
    // No local password set: "原本地登录" logs in at once.
    QTest::mouseClick(w->lblConvention, Qt::LeftButton);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());

    E.Operator()->SetSFQY(true);
    w = Open();
    QTest::mouseClick(w->lblConvention, Qt::LeftButton);
    EXPECT_EQ(w->pgCtl_login->currentWidget(), w->spConvention);
    // The corner picture leads to the QR code, which belongs to the identity login, so it is not
    // shown on the local page.
    EXPECT_FALSE(w->imgLogin->isVisible());
    QTest::mouseClick(w->lblIdentity, Qt::LeftButton);
    EXPECT_EQ(w->pgCtl_login->currentWidget(), w->spStatic);

    // Links: https only, through the browser stand-in; without an address a message.
    QTest::mouseClick(w->lblResetIdentityPassword, Qt::LeftButton);
    QTest::mouseClick(w->lblRegiste, Qt::LeftButton);
    EXPECT_EQ(E.Opened, (std::vector<std::string>{"https://etax.example/wjmm.html",
                                                  "https://etax.example/yhzc.html"}));
    // The address is fetched through the callback at each click, so clearing it affects the window
    // that is already open. The count of opened links must then stay at 2.
    E.IdentifyURL.clear();
    QTest::mouseClick(w->lblResetIdentityPassword, Qt::LeftButton);
    EXPECT_EQ(E.LastMessage(), TextNoResetURL);
    QTest::mouseClick(w->lblRegiste, Qt::LeftButton);
    EXPECT_EQ(E.LastMessage(), TextNoRegisterURL);
    EXPECT_EQ(E.Opened.size(), 2u);
    QTest::mouseClick(w->lbl_NetConfig, Qt::LeftButton);
    EXPECT_EQ(E.NetConfigShown, 1);
    QTest::mouseClick(w->btn_Close, Qt::LeftButton);
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

TEST(OpenWebLinkTest, RefusesAnythingButWebAddresses) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://e.example/x",
                            "https://", "", "/wjmm.html", "mailto:a@b.example"})
        EXPECT_FALSE(OpenWebLink(url)) << url;
}

TEST_F(LoginViewerTest, TheNoticeIsShownOnce) {
    // Set before the window opens, because the notice comes up from the event loop afterwards.
    // Pressing its button through the callback ends the dialog as a user would.
    Runner.OnExec = [](QDialog& dialog) {
        if (auto* tips = dynamic_cast<Tfrm_LoginTips*>(&dialog)) tips->btnOkClick();
        return dialog.result();
    };
    SwitchRow("N");
    auto w = Open();
    ASSERT_TRUE(WaitUntil([&] { return Runner.Shown.size() == 1u; }));
    EXPECT_EQ(Runner.Shown[0], "frm_LoginTips");
    EXPECT_EQ(framework::GlobalVarsUserConfig()->ReadValue(LoginTipsSection, LoginTipsKey, "0"),
              "1");
    // The stored "1" decides, so even a direct call shows nothing more.
    w->ShowLoginTipsOnce();
    EXPECT_EQ(Runner.Shown.size(), 1u);
}

// The runner takes the place of the dialog's own loop and ticks the timer by hand. It has to show
// the dialog itself, or the loop would end before the first tick; the limit of 200 turns a window
// that fails to close into a failed test instead of a hang.
TEST(WelcomeTest, ClosesAfter180Ticks) {
    TRecordingRunner runner;
    int closedAt = 0;
    runner.OnExec = [&](QDialog& dialog) {
        auto& welcome = dynamic_cast<TfrmDudiWelcome&>(dialog);
        dialog.show();
        for (int i = 1; i <= 200 && dialog.isVisible(); ++i) {
            welcome.tmrWelcomeTimer();
            closedAt = i;
        }
        return dialog.result();
    };
    TfrmDudiWelcome welcome;
    EXPECT_EQ(welcome.size(), QSize(799, 492));
    WelcomeViewOf(&welcome)->ShowWelcome();
    EXPECT_EQ(closedAt, 180);
    // The label ends at a tenth of the tick count: 18 after 180 ticks.
    EXPECT_EQ(welcome.lblProgress->text(), "已加载 18 %");
    EXPECT_EQ(welcome.result(), QDialog::Accepted);
}

// The clerk waits for it: neither a click nor a key closes it before its ticks are done.
TEST(WelcomeTest, NoClickOrKeyPassesIt) {
    TRecordingRunner runner;
    bool stayed = false;
    runner.OnExec = [&](QDialog& dialog) {
        auto& welcome = dynamic_cast<TfrmDudiWelcome&>(dialog);
        dialog.show();
        QTest::mouseClick(&dialog, Qt::LeftButton);
        QTest::mouseDClick(&dialog, Qt::LeftButton);
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(&dialog, key);
        // Noted here because the ticks that follow close the dialog. Escape is the telling key,
        // since a plain QDialog is rejected by it.
        stayed = dialog.isVisible();
        while (dialog.isVisible() && welcome.Counter() < 200) welcome.tmrWelcomeTimer();
        return dialog.result();
    };
    TfrmDudiWelcome welcome;
    WelcomeViewOf(&welcome)->ShowWelcome();
    EXPECT_TRUE(stayed);
    // The counter stands exactly at Ticks, so the clicks and keys did not shorten the wait either.
    EXPECT_EQ(welcome.Counter(), TfrmDudiWelcome::Ticks);
    EXPECT_EQ(welcome.result(), QDialog::Accepted);
}

TEST_F(LoginViewerTest, DownloadAppCode) {
    int side = 0;
    Runner.OnExec = [&](QDialog& dialog) {
        auto& app = dynamic_cast<Tfrm_DownloadApp&>(dialog);
        // The picture is measured while the dialog is up. 145 pixels are 25 modules of 5 pixels
        // and a border of 10 on both sides, the sizes QRBitmapTest checks.
        side = app.imgAPP->pixmap().width();
        return QDialog::Accepted;
    };
    SwitchRow("Y");
    E.F.Persons.SetCodeLifetime(1e9);
    E.IdentifyURL = "https://e.example";
    auto w = Open();
    w->ShowQRCodeLogin();
    QTest::mouseClick(w->lblDownloadApp, Qt::LeftButton);
    EXPECT_EQ(Runner.Shown, std::vector<std::string>{"frm_DownloadApp"});
    EXPECT_EQ(side, 145);
    // The QR login goes on after the dialog.
    ASSERT_TRUE(WaitUntil([&] { return !w->imgQRCode->PngState1().isNull(); }));

    E.IdentifyURL.clear();
    // Without an address the message replaces the dialog, so the runner's list keeps its single
    // entry.
    QTest::mouseClick(w->lblDownloadApp, Qt::LeftButton);
    EXPECT_EQ(E.LastMessage(), TextLoadAppCodeFailed);
    EXPECT_EQ(Runner.Shown.size(), 1u);
}

// The company manager sees the window through a view that turns the dialog result into a bool:
// Accepted gives true, Rejected false. The text passed in is handed on to the window.
TEST_F(LoginViewerTest, AsTheCompanyManagersLoginView) {
    SwitchRow("Y");
    Tfrm_LoginViewer window(E.Env());
    auto view = LoginViewOf(&window);
    Runner.OnExec = [](QDialog&) { return QDialog::Accepted; };
    std::string text = "kept";
    EXPECT_TRUE(view->ShowLongin(text));
    EXPECT_EQ(window.LonginText(), "kept");
    Runner.OnExec = [](QDialog&) { return QDialog::Rejected; };
    EXPECT_FALSE(view->ShowLongin(text));
}

}  // namespace
}  // namespace shellview::login

namespace shellview::login {
namespace {

// Covers the life of the six entry windows: installed once, kept by a second call, and deleted by
// FreeEntryViews while a reference to a view is still held.
TEST_F(LoginViewerTest, TheEntryViewsAreHandedToTheCompanyManager) {
    auto& manager = E.F.Manager();
    InstallEntryViews(manager);
    // This reference is kept past FreeEntryViews on purpose, for the last check of the test.
    const auto login = manager.GetLoginView();
    EXPECT_TRUE(login);
    EXPECT_TRUE(manager.GetWelcomeView());
    EXPECT_TRUE(manager.GetOperatorCollector());
    EXPECT_TRUE(manager.GetCompanyPicker());
    EXPECT_TRUE(manager.GetBranchSetter());
    EXPECT_TRUE(manager.GetBranchSelector());
    // Created once: a second call keeps the first windows.
    InstallEntryViews(manager);
    EXPECT_EQ(manager.GetLoginView().Get(), login.Get());
    // Before the plug-in goes it takes the windows back and deletes them.
    auto entryWindows = [] {
        const QStringList names = {"frm_LoginViewer", "frmDudiWelcome",    "frm_CZYDataCollect",
                                   "frmSelectQYXX",   "FrmAddCompanyBMXX", "frm_SelectBM"};
        int n = 0;
        // Adds 1 for each top-level widget with a listed name. A window created twice would raise
        // the sum above 6, which comparing the views alone would not show.
        for (QWidget* w : QApplication::topLevelWidgets()) n += names.contains(w->objectName());
        return n;
    };
    EXPECT_EQ(entryWindows(), 6);
    FreeEntryViews(manager);
    EXPECT_EQ(entryWindows(), 0);
    EXPECT_FALSE(manager.GetLoginView());
    EXPECT_FALSE(manager.GetWelcomeView());
    EXPECT_FALSE(manager.GetCompanyPicker());
    std::string text;
    // The view outlives its window, so it has to notice that the window is gone and answer false.
    EXPECT_FALSE(login->ShowLongin(text));
}

}  // namespace
}  // namespace shellview::login
