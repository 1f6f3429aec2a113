/*
 * Runs DoCaVerify and the PIN dialog from end to end without a user: scripted PINs go through the
 * real dialogs and are checked against a software key store in a temporary folder. Env() supplies
 * the callbacks of one verification, InputPrivateKey opens its dialog through the installed modal
 * runner, and the manager hands the PIN to usbkey::VerifyPin. Messages, hints, progress texts and
 * dialog names collect in lists that the tests compare. The modal runner and CaDialogEnv() outlive
 * a single test, so SetUp replaces them and TearDown has to undo that.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>

#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/config/f_KjywrInfoImpl.h"
#include "vendors/usbkey/UsbKeyApi.h"
#include "vendors/usbkey/UsbKeyStore.h"
#include "viewlib/controls/CaDialogs.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/UlvEdit.h"

namespace viewlib {
namespace {

namespace fs = std::filesystem;
namespace usbkey = vendors::usbkey;

// The key manager's PIN checks over the software key store that stands in for the USB key.
class KeyStoreManager : public rtl::TInterfacedObject<framework::ISHCAManager> {
public:
    fs::path Folder;
    std::string Kept;
    bool Remember = false;
    bool Verified = false;
    std::string VerifiedNumber;
    bool IdentifyResult = true;
    int Saved = 0;
    int Identified = 0;
    int32_t Last = 0;
    // The PIN tried last, right or wrong. SavePassWord copies it to Kept, so a save is only
    // meaningful directly after a check that succeeded.
    std::string InUse;

    // Folds every status but StatusOk into -1. The exact status stays in Last for GetLastCode,
    // which is what tells a wrong PIN from a locked key.
    int32_t VeryPassWord(std::string_view pin) override {
        InUse = pin;
        Last = usbkey::VerifyPin(Folder, pin);
        return Last == usbkey::StatusOk ? 0 : -1;
    }
    int32_t GetLastCode() override { return Last; }
    int32_t SavePassWord() override {
        ++Saved;
        Kept = InUse;
        return 0;
    }
    bool GetSHCARember() override { return Remember; }
    std::string GetPassWord() override { return Kept; }
    bool GetIdentityVerified() override { return Verified; }
    std::string GetVerifiedCANumber() override { return VerifiedNumber; }
    // A fixed number: a test makes the inserted key match or differ by setting VerifiedNumber to
    // this text or to another.
    std::string GetCANumber() override { return "5A1B2C3D4E5F6071"; }
    bool IdentifyVerify(framework::IKjywrInfo*, svclib::IProgressView*) override {
        ++Identified;
        return IdentifyResult;
    }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return {}; }
    rtl::Ref<framework::ISHCAPasswordViewer> GetViewer() override { return FViewer; }
    void SetViewer(rtl::Ref<framework::ISHCAPasswordViewer> v) override { FViewer = v; }
    // Not reached by the dialogs.
    int32_t Init(std::string_view) override { return 0; }
    int32_t ResetPassWord(std::string_view, std::string_view) override { return -1; }
    bool Encrypt(const std::string&, const std::string&) override { return false; }
    bool CheckSession() override { return false; }
    std::string GetRevenueEncCertFile() override { return {}; }
    bool IsEngineLoaded() override { return true; }
    bool IsOverDate() override { return false; }
    std::string GetOverDate() override { return {}; }
    bool GetDebugModel() override { return false; }
    void SetPassWord(std::string_view) override {}
    // Ignored, as is the number below, so a test that needs a verified identity sets Verified and
    // VerifiedNumber itself.
    void SetIdentityVerified(bool) override {}
    void SetVerifiedCANumber(std::string_view) override {}
    int32_t SecurityCheck(framework::IKjywrInfo*, svclib::IProgressView*) override { return -1; }
    int32_t SecurityCheckWhenRegiste(framework::IKjywrInfo*, std::string_view,
                                     svclib::IProgressView*) override {
        return -1;
    }

private:
    rtl::Ref<framework::ISHCAPasswordViewer> FViewer;
};

// Answers every modal dialog: the PIN dialog with the next typed PIN (or a cancel when none is
// left), the hint dialogs by closing; records what it saw.
class ScriptedRunner : public IModalRunner {
public:
    // Used up from the front, one for each PIN dialog shown.
    std::vector<QString> Pins;
    QStringList Seen;
    int Exec(QDialog& dialog) override {
        Seen << dialog.objectName();
        if (auto* pinDlg = dynamic_cast<Tfrm_PrivateKeyInput*>(&dialog)) {
            if (Pins.empty()) return QDialog::Rejected;
            pinDlg->edtPrivateKey->setText(Pins.front());
            Pins.erase(Pins.begin());
            // No event loop runs here, so the dialog is confirmed by a direct call and result()
            // tells whether it accepted the text.
            pinDlg->Confirm();
            return pinDlg->result();
        }
        return QDialog::Accepted;
    }
};

// Each test gets its own key store, manager and agent, so a locked key or a kept PIN cannot leak
// into the next test.
class CaDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() /
                 ("ulv-key-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name repeats when the same test runs again with the same seed, so a folder left by
        // an aborted run is removed before the store is created.
        fs::remove_all(Folder);
        usbkey::TKeyStoreSpec keyStore;
        keyStore.Pin = "12345678";
        keyStore.NotBefore = 1500000000;
        keyStore.NotAfter = 2500000000;
        std::string error;
        ASSERT_TRUE(usbkey::CreateKeyStore(Folder, keyStore, error)) << error;
        Manager = rtl::MakeRef<KeyStoreManager>();
        Manager->Folder = Folder;
        Agent = rtl::MakeRef<framework::TKjywrInfo>();
        Agent->SetKJYWRID(7);
        Agent->SetDZBSZH("310101000000007");
        SetModalRunner(&Runner);
        auto& env = CaDialogEnv();
        // Copied before the first callback is replaced, because env refers to the shared object
        // itself.
        Saved = env;
        env.MessageBox = [this](const QString& t) { Messages << t; };
        env.SaveRemember = [this](bool on) { Remembered << on; };
        env.Remembered = [this] { return Manager->Remember; };
        env.KeptPin = [this] { return Manager->Kept; };
    }
    void TearDown() override {
        SetModalRunner(nullptr);
        // The callbacks installed by SetUp capture this fixture, so they must be gone before it is
        // destroyed.
        CaDialogEnv() = Saved;
        fs::remove_all(Folder);
    }
    // Builds the case in which the check goes all the way: a certificate type that is checked, a
    // rule that is present and CA in use. Tests change single callbacks on the returned copy. It
    // holds plain pointers to Manager and Agent, which the fixture keeps alive.
    TCaVerifyEnv Env() {
        TCaVerifyEnv e;
        e.CAType = [] { return std::string("0013"); };
        e.RulePresent = [] { return std::optional<bool>(true); };
        e.UseCA = [] { return true; };
        e.Progress = [this](const QString& t) { Progress << t; };
        e.MessageBox = [this](const QString& t) { Messages << t; };
        e.Manager = Manager.Get();
        e.Agent = Agent.Get();
        e.InputPin = [](std::string& pin, const std::string& account) {
            return InputPrivateKey(pin, account, true, {}, false);
        };
        // Records the kind and then shows the real page, so one wrong PIN appears both in Hints
        // and, through the runner, in Seen.
        e.ShowCANumberErr = [this](int kind) {
            Hints << kind;
            ShowCANumberErr(kind);
        };
        e.ShowNoDriver = [] { ShowNoDriver(); };
        e.ShowResultInfo = [this](const QString& title, framework::IErrorInfo*, const QString&) {
            Messages << title;
        };
        return e;
    }

    fs::path Folder;
    rtl::Ref<KeyStoreManager> Manager;
    rtl::Ref<framework::TKjywrInfo> Agent;
    ScriptedRunner Runner;
    TCaDialogEnv Saved;
    QStringList Messages, Progress;
    QList<bool> Remembered;
    QList<int> Hints;
};

// The first PIN gives -1 and hint 1, the second gives 0 and is saved, so three dialogs are seen
// but only one save is counted.
TEST_F(CaDialogs, PinVerifiedByTheKeyAfterAWrongOne) {
    Runner.Pins = {QStringLiteral("00000000"), QStringLiteral("12345678")};
    EXPECT_TRUE(DoCaVerify(Env()));
    EXPECT_EQ(Hints, QList<int>{1}) << "a wrong PIN shows the wrong-PIN page and asks again";
    EXPECT_EQ(Runner.Seen,
              (QStringList{QStringLiteral("frm_PrivateKeyInput"), QStringLiteral("frm_CANumberErr"),
                           QStringLiteral("frm_PrivateKeyInput")}));
    EXPECT_EQ(Manager->Saved, 1);
    EXPECT_EQ(Manager->Kept, "12345678");
    EXPECT_EQ(Manager->Identified, 1) << "not yet verified: the online identity check";
    EXPECT_EQ(Remembered, (QList<bool>{true, true}));
    EXPECT_EQ(Progress.last(), QString()) << "the progress view is closed";

    // With the PIN remembered and accepted no dialog shows; the key number is checked.
    Runner.Seen.clear();
    // The fixture's SaveRemember only records its argument, so the switch is set by hand. Kept
    // still holds "12345678" from the first pass, which is why the empty script is enough here.
    Manager->Remember = true;
    Manager->Verified = true;
    Manager->VerifiedNumber = "5A1B2C3D4E5F6071";
    EXPECT_TRUE(DoCaVerify(Env()));
    EXPECT_TRUE(Runner.Seen.isEmpty());
    // The kept PIN is still right; only the number now differs from GetCANumber, and that alone
    // must fail the check.
    Manager->VerifiedNumber = "OTHER";
    EXPECT_FALSE(DoCaVerify(Env()));
    EXPECT_EQ(Messages.last(), QString::fromUtf8("请插入当前企业对应的CA。"));
}

TEST_F(CaDialogs, KeyLocksAfterItsCountOfWrongPins) {
    // Two PINs more than the key allows, so the loop cannot end merely because the script ran out
    // and the runner cancelled. If the limit were 6, 8 PINs would be queued, 6 dialogs shown and 5
    // hints given.
    for (int i = 0; i < usbkey::MaxPinTries + 2; ++i)
        Runner.Pins.push_back(QStringLiteral("99999999"));
    EXPECT_FALSE(DoCaVerify(Env()));
    // The key counts the wrong PINs; the last one of its count locks it instead of being
    // reported as wrong.
    EXPECT_EQ(Runner.Seen.count(QStringLiteral("frm_PrivateKeyInput")), usbkey::MaxPinTries);
    EXPECT_EQ(Hints.size(), usbkey::MaxPinTries - 1);
    EXPECT_EQ(
        Messages.last(),
        QString::fromUtf8("密码输入错误次数超限，当前CA已锁定，请至上海CA中心办理解锁业务。"));
    EXPECT_EQ(Manager->Saved, 0);
    // Locked, the right PIN no longer opens the key.
    Runner.Pins = {QStringLiteral("12345678")};
    // The manager keeps no count of its own, yet a new verification still finds the key locked.
    EXPECT_FALSE(DoCaVerify(Env()));
    EXPECT_EQ(Manager->Last, usbkey::StatusPinLocked);
}

// All rows share one manager and one key store. Only the last row types a PIN, and it is the right
// one, so no row leaves a wrong try or a kept PIN behind for a later row.
TEST_F(CaDialogs, RefusalsAndOtherCertificateTypes) {
    struct Row {
        const char* name;
        std::string caType;
        // Three states: true is present, false is missing and no value is unreadable. The last two
        // give the same message, but only the unreadable rule ends the check; a missing one goes
        // on to the PIN.
        std::optional<bool> rule;
        std::vector<QString> pins;
        bool result;
        // Null means that the row must pass without a message and without a dialog.
        const char* lastMessage;
    };
    const Row rows[] = {
        {"other certificate type", "0001", true, {}, true, nullptr},
        {"cancelled", "0013", true, {}, false, "因取消输入密码，申报失败。"},
        {"rule unreadable",
         "0013",
         std::nullopt,
         {},
         false,
         "请在申报设置信息获取中获取最新规则文件。"},
        {"rule missing still checks",
         "0013",
         false,
         {QStringLiteral("12345678")},
         true,
         "请在申报设置信息获取中获取最新规则文件。"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Messages.clear();
        Runner.Seen.clear();
        Runner.Pins = r.pins;
        auto env = Env();
        env.CAType = [&] { return r.caType; };
        env.RulePresent = [&] { return r.rule; };
        EXPECT_EQ(DoCaVerify(env), r.result);
        if (r.lastMessage) {
            // Stops the test here if nothing was shown, since last() may not be called on an empty
            // list.
            ASSERT_FALSE(Messages.isEmpty());
            EXPECT_EQ(Messages.last(), QString::fromUtf8(r.lastMessage));
        } else {
            EXPECT_TRUE(Messages.isEmpty());
            EXPECT_TRUE(Runner.Seen.isEmpty()) << "no dialog, query or key access";
        }
    }
}

TEST_F(CaDialogs, PinDialogAndViewer) {
    // An empty PIN keeps the dialog open with its message.
    Tfrm_PrivateKeyInput dlg;
    // This dialog is used directly, not through the runner, so its state can be read between the
    // steps.
    dlg.PrepareShow();
    EXPECT_EQ(dlg.edtPrivateKey->text(), QString()) << "no PIN is offered";
    EXPECT_EQ(dlg.edtPrivateKey->echoMode(), QLineEdit::Password);
    dlg.Confirm();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(Messages, QStringList{QString::fromUtf8("请输入CA密码。")});
    dlg.ckShowPsd->SetChecked(true);
    EXPECT_EQ(dlg.edtPrivateKey->echoMode(), QLineEdit::Normal);

    // The input dialog keeps the typed text; the viewer trims it.
    std::string pin = "unchanged";
    // Ten characters with the blanks: InputPrivateKey returns all ten, while the viewer further
    // down returns the eight digits.
    Runner.Pins = {QStringLiteral(" 12345678 ")};
    EXPECT_TRUE(InputPrivateKey(pin, "acct", false, {}, false));
    EXPECT_EQ(pin, " 12345678 ");
    pin = "unchanged";
    // The one scripted PIN is used up, so the runner cancels, and a cancel must leave the caller's
    // text alone.
    EXPECT_FALSE(InputPrivateKey(pin, "acct", true, {}, false));
    EXPECT_EQ(pin, "unchanged");

    RegisterPinViewer(*Manager);
    auto viewer = Manager->GetViewer();
    ASSERT_TRUE(viewer);
    std::string given;
    // Emptied because the dialogs above were recorded too; otherwise the check that nothing was
    // shown would fail.
    Runner.Seen.clear();
    EXPECT_EQ(viewer->ShowViewer(nullptr, given), -1);
    EXPECT_TRUE(Runner.Seen.isEmpty()) << "no agent: nothing shown";
    Runner.Pins = {QStringLiteral(" 12345678 ")};
    EXPECT_EQ(viewer->ShowViewer(Agent.Get(), given), 0);
    EXPECT_EQ(given, "12345678");
    // The script is empty again after the call before, which makes this one a cancel.
    EXPECT_EQ(viewer->ShowViewer(Agent.Get(), given), -1) << "cancelled";
    UnregisterPinViewer(*Manager);
    EXPECT_FALSE(Manager->GetViewer());

    EXPECT_EQ(CANumberErrLines(1).size(), 4);
    EXPECT_TRUE(CANumberErrLines(1).last().endsWith(QStringLiteral("12366。")));
    // A kind without a page gives an empty list.
    EXPECT_TRUE(CANumberErrLines(5).isEmpty());
}

}  // namespace
}  // namespace viewlib
