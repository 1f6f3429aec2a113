// The earlier layout's declaration password dialog, declaration security page and declaration
// mode page where they differ from the entry plug-in's: the dialog's buttons, "显示密码" and skin,
// the page without the forced verification, and the first setting opening this layout's dialog;
// all driven through their widgets over the shared settings in memory.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "adminview/settings/f_DeclareSecuritySet.h"
#include "adminview/settings/f_FrmSZSBMM.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/settings/tests/FakeSettings.h"
#include "viewlib/settings/tests/Gestures.h"
#include "viewlib/tests/PastedLines.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview::settings {
namespace {

namespace ss = shellview::settings;
using ss::testing::Click;
using ss::testing::TDrivingRunner;
using ss::testing::TFakeSettings;
using ss::testing::Type;

// The fake clock A.F.Now counts in days, so this is one second: adding it 100 times moves the
// clock on by 100 seconds.
constexpr double Second = 1.0 / 86400.0;

// The shared settings in memory with the earlier layout's own values.
struct TAdminDeclare {
    // The cast assigns only the base part of Env from the fake's hooks; the three hooks of this
    // layout are then set on top. They capture this and read the fields when called, so a test may
    // change OwnSkin, Images or SystemCode after construction. For the same reason a copied or
    // moved object would still answer from the old one.
    TAdminDeclare() {
        static_cast<ss::TSettingsEnv&>(Env) = F.Env;
        Env.OwnSkin = [this] { return OwnSkin; };
        Env.ImagesPath = [this] { return Images; };
        Env.SystemCode = [this] { return SystemCode; };
    }
    // Declared before Env, so the fake is destroyed after the hooks copied from it.
    TFakeSettings F;
    bool OwnSkin = false;
    std::string Images, SystemCode = "M9";
    TAdminSettingsEnv Env;
};

// Reads the modes in the order given, so one comparison with a vector of three checks every edit
// at once. A null pointer in the list would crash here.
std::vector<QLineEdit::EchoMode> Echoes(std::initializer_list<QLineEdit*> edits) {
    std::vector<QLineEdit::EchoMode> modes;
    for (QLineEdit* e : edits) modes.push_back(e->echoMode());
    return modes;
}

// --- the first setting of the declaration password

TEST(AdminSbmmDialog, OldPasswordByRegionThroughConfirm) {
    // One row per region. Where the old password is not asked for, the call still carries its
    // place, as an empty pair of brackets.
    struct Case {
        const char* region;
        bool asks;
        const char* sent;  // the J031 call after typing "Old12345" where asked
    };
    int askedY = 0;
    {
        // Measures where the first password row stands while the old password row is shown. This
        // relies on the fake's default region being one that asks: otherwise the rows for 4403 and
        // 3100 could not lie above askedY.
        TAdminDeclare a;
        TfrmSZSBMM dialog(a.Env);
        dialog.show();
        askedY = dialog.edtSbmm1->y();
    }
    for (const Case& c : {Case{"4401", true, "J031 [Old12345] [Abc12345]"},
                          Case{"4403", false, "J031 [] [Abc12345]"},
                          Case{"3100", false, "J031 [] [Abc12345]"}}) {
        SCOPED_TRACE(c.region);
        TAdminDeclare a;
        a.F.Region = c.region;
        TfrmSZSBMM dialog(a.Env);
        dialog.show();
        EXPECT_EQ(dialog.btnOK->text(), QStringLiteral("确认"));
        EXPECT_EQ(dialog.btnCancel->objectName(), QStringLiteral("btnCancle"));
        EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("取消"));
        EXPECT_EQ(dialog.lblOldSbmm->isVisible(), c.asks);
        EXPECT_EQ(dialog.edtOldSbmm->isVisible(), c.asks);
        // The password rows move up into the hidden row's place.
        EXPECT_EQ(dialog.edtSbmm1->y() < askedY, !c.asks);
        Type(dialog.edtSbmm1, "Abc12345");
        Type(dialog.edtSbmm2, "Abc12345");
        // With the new password typed twice but the old one empty, confirming must stop at the
        // message and send nothing. Only then is the old password typed, so the next click is the
        // one that sends.
        if (c.asks) {
            Click(dialog.btnOK);
            EXPECT_EQ(a.F.LastMessage(), "原密码不能为空。");
            EXPECT_TRUE(a.F.Calls.empty());
            Type(dialog.edtOldSbmm, "Old12345");
        }
        Click(dialog.btnOK);
        ASSERT_FALSE(a.F.Calls.empty());
        EXPECT_EQ(a.F.Calls.back(), c.sent);
        // Success shows in three places: the dialog's result, the flag that a password is set, and
        // the password kept in the settings.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(a.F.SFSZSBMM);
        EXPECT_EQ(a.F.SBMMPWD, "Abc12345");
    }
}

TEST(AdminSbmmDialog, ShowPasswordTogglesAllThreeEdits) {
    TAdminDeclare a;
    TfrmSZSBMM dialog(a.Env);
    dialog.show();
    ASSERT_NE(dialog.chkShowSBMM, nullptr);
    EXPECT_EQ(dialog.chkShowSBMM->text(), QStringLiteral("显示密码"));
    // The braces give an initializer_list of QLineEdit pointers, the type Echoes takes; its array
    // lives as long as edits does, so it can be used for both comparisons.
    const auto edits = {dialog.edtOldSbmm, dialog.edtSbmm1, dialog.edtSbmm2};
    Click(dialog.chkShowSBMM);
    EXPECT_EQ(Echoes(edits), std::vector<QLineEdit::EchoMode>(3, QLineEdit::Normal));
    Click(dialog.chkShowSBMM);
    EXPECT_EQ(Echoes(edits), std::vector<QLineEdit::EchoMode>(3, QLineEdit::Password));
    // The entry plug-in's build has no such box.
    ss::TfrmSZSBMM entry(a.Env);
    EXPECT_EQ(entry.chkShowSBMM, nullptr);
    // Looked up by name as well, since a box could be a child of the dialog while the field stayed
    // null.
    EXPECT_EQ(entry.findChild<QCheckBox*>("chkShowSBMM"), nullptr);
}

TEST(AdminSbmmDialog, CancelAndTitleCloseStoreNothing) {
    // Both ways out are found by object name, so the spelling here must match the one the dialog
    // sets. QAbstractButton is used for the lookup so that the exact button class does not matter.
    for (const char* button : {"btnCancle", "sbtn_Close"}) {
        SCOPED_TRACE(button);
        TAdminDeclare a;
        TDrivingRunner runner;
        // Runs while the dialog is up, in place of a user. A new password is typed first, so that
        // there is something that could wrongly be stored when the dialog is left.
        runner.OnExec = [button](QDialog& d) {
            Type(d.findChild<QLineEdit*>("edtSbmm1"), "Abc12345");
            Click(d.findChild<QAbstractButton*>(button));
        };
        EXPECT_EQ(ShowSetSBMMDialog(a.Env), QDialog::Rejected);
        EXPECT_TRUE(a.F.Calls.empty());
        EXPECT_FALSE(a.F.SFSZSBMM);
        EXPECT_EQ(a.F.SBMMPWD, "");
    }
}

TEST(AdminSbmmSkin, PicturesBySkinAndSystem) {
    struct Case {
        const char* name;
        bool own;
        const char* system;
        TSbmmSkin want;
    };
    // An empty path means no picture for that part, and {} none at all. The own skin has no
    // picture for the cancel button, while Hvk2 uses one picture for both buttons. The last row
    // shows that a code which is only the beginning of Hvk2 gets nothing.
    const Case cases[] = {
        {"neither", false, "M9", {}},
        {"own skin", true, "M9", {"/img/titile.png", "/img/button.png", ""}},
        {"Hvk2", false, "Hvk2",
         {"/img/Hvk/Hvk_PNL_TITLE.png", "/img/Hvk/SB_PNL_BUTTON.png", "/img/Hvk/SB_PNL_BUTTON.png"}},
        {"both: Hvk2 wins", true, "Hvk2",
         {"/img/Hvk/Hvk_PNL_TITLE.png", "/img/Hvk/SB_PNL_BUTTON.png", "/img/Hvk/SB_PNL_BUTTON.png"}},
        {"code compared whole", false, "Hvk", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSbmmSkin got = SbmmSkinPictures(c.own, "/img", c.system);
        EXPECT_EQ(got.Title, c.want.Title);
        EXPECT_EQ(got.OkFace, c.want.OkFace);
        EXPECT_EQ(got.CancelFace, c.want.CancelFace);
    }
    // The dialog wears the pictures that exist and keeps its look for those that do not.
    TAdminDeclare a;
    a.OwnSkin = true;
    a.Images = a.F.Dir.string();
    // Only button.png is written to the folder. The file must exist before the dialog is built,
    // because the style sheets are checked without the dialog being shown. The cancel button stays
    // plain since the own skin names no picture for it.
    QImage face(80, 30, QImage::Format_RGB32);
    face.fill(Qt::darkBlue);
    ASSERT_TRUE(face.save(QString::fromStdString((a.F.Dir / "button.png").string())));
    TfrmSZSBMM dialog(a.Env);
    EXPECT_TRUE(dialog.btnOK->styleSheet().contains(QStringLiteral("button.png")));
    EXPECT_TRUE(dialog.btnCancel->styleSheet().isEmpty());
}

// --- the declaration security page

class AdminSecurityPageTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so each starts with the password type chosen
    // and Good1234 as the current password, whatever the test before it changed.
    AdminSecurityPageTest() { A.F.UsePasswordType("Good1234"); }
    // Shows the page at once, so whatever the page reads on showing must be set in A before this
    // call. The caller owns the page and must let it go before the fixture ends.
    std::unique_ptr<Tfrm_DeclareSecuritySet> Open() {
        auto page = std::make_unique<Tfrm_DeclareSecuritySet>(A.Env);
        page->resize(900, 600);
        page->show();
        return page;
    }
    template <class Page>
    void Change(Page& page, const QString& old, const QString& password) {
        // The save has already been tried when this returns, so callers read LastMessage and Calls
        // straight after it.
        ss::testing::ChangeOnPage(page, old, password);
    }
    TAdminDeclare A;
};

TEST_F(AdminSecurityPageTest, ShowPasswordInsteadOfForcedVerification) {
    // Stored as 1 before the page opens, so the check after saving can tell a value left alone
    // from one cleared or rewritten.
    A.F.UserValues[std::string(ss::testing::TaxNumber) + "|qzaqyz"] = "1";
    auto page = Open();
    EXPECT_EQ(page->chkQZAQYZ, nullptr);
    EXPECT_EQ(page->findChild<QCheckBox*>("chkQZAQYZ"), nullptr);
    ASSERT_NE(page->chkShowSBMM, nullptr);
    EXPECT_TRUE(page->chkShowSBMM->isVisible());
    // With the password type the tab is 204 high; with a type that hides the password panel it is
    // 116, as checked below.
    EXPECT_EQ(page->pgConfig->height(), 204);
    const auto edits = {page->edtYMM, page->edtXMM, page->edtQRMM};
    Click(page->chkShowSBMM);
    EXPECT_EQ(Echoes(edits), std::vector<QLineEdit::EchoMode>(3, QLineEdit::Normal));
    Click(page->chkShowSBMM);
    EXPECT_EQ(Echoes(edits), std::vector<QLineEdit::EchoMode>(3, QLineEdit::Password));
    // Another type by the keyboard: the lower tab without the panel.
    page->cbbCertType->setFocus();
    // One step down from the password type selects the next entry, which the save at the end
    // stores as 0011.
    QTest::keyClick(page->cbbCertType, Qt::Key_Down);
    EXPECT_FALSE(page->vornpnlModifyPwd->isVisible());
    EXPECT_EQ(page->pgConfig->height(), 116);
    // Saving leaves the forced verification as it was.
    Click(page->btnSave);
    EXPECT_EQ(A.F.LastMessage(), ss::SecuritySavedText);
    EXPECT_EQ(A.F.User(ss::testing::TaxNumber, "qzaqyz"), "1");
    EXPECT_EQ(A.F.Calls.back(), "CloseSplash");
    EXPECT_EQ(A.F.CryptType, "0011");
}

TEST_F(AdminSecurityPageTest, NoPasswordOnTheServerOpensThisLayoutsDialog) {
    A.F.SFSZSBMM = false;
    A.F.ServerHasPassword = false;
    // Region 4401 makes the dialog ask for the old password, so that the runner can type into
    // edtOldSbmm and the value turns up in the J031 call.
    A.F.Region = "4401";
    TDrivingRunner runner;
    std::string confirm;
    runner.OnExec = [&confirm](QDialog& d) {
        auto* ok = d.findChild<QPushButton*>("btnOK");
        // Copied out while the dialog exists, for checking afterwards. The recorded name
        // TfrmSZSBMM fits both layouts' dialogs, so it is this caption that tells which one
        // opened.
        confirm = ok->text().toStdString();
        Type(d.findChild<QLineEdit*>("edtOldSbmm"), "Old12345");
        Type(d.findChild<QLineEdit*>("edtSbmm1"), "New12345");
        Type(d.findChild<QLineEdit*>("edtSbmm2"), "New12345");
        Click(ok);
    };
    auto page = Open();
    // What is typed on the page is not what gets stored: the dialog sets New12345, and the checks
    // below expect that and not Abc12345.
    Change(*page, "anything", "Abc12345");
    EXPECT_EQ(runner.Shown, std::vector<std::string>{"TfrmSZSBMM"});
    EXPECT_EQ(confirm, "确认");
    EXPECT_EQ(A.F.Calls.back(), "J031 [Old12345] [New12345]");
    EXPECT_TRUE(A.F.SFSZSBMM);
    EXPECT_EQ(A.F.SBMMPWD, "New12345");
    EXPECT_EQ(A.F.LastMessage(), ss::SecuritySavedText);
}

TEST_F(AdminSecurityPageTest, WrongOldPasswordsLockAndTheLockOutlivesThePage) {
    std::vector<std::string> shown;
    {
        auto page = Open();
        // Five tries are allowed: the first wrong one reports four left, the fifth locks the page.
        for (int i = 0; i < 5; ++i) {
            Change(*page, "Wrong123", "Abc12345");
            shown.push_back(A.F.LastMessage());
        }
        EXPECT_EQ(shown.front(), "原密码错误！您还有4次机会。");
        EXPECT_EQ(shown.back(), ss::SbmmLockedText);
        EXPECT_FALSE(page->btnSave->isEnabled());
        EXPECT_TRUE(page->pnlTime->isVisible());
        // Moves the clock and calls the timer handler by hand, so 100 seconds of the lock pass
        // without waiting. The page is then destroyed at the closing brace with the lock still
        // running.
        for (int i = 0; i < 100; ++i) {
            A.F.Now += Second;
            page->tmrSBMMTimer();
        }
    }
    A.F.Now += 50 * Second;
    auto page = Open();
    // The lock lasts 300 seconds: 100 passed with the page open and 50 with no page, which leaves
    // 150. Counting timer ticks alone would give 200, so the rest must come from the clock and
    // from state kept outside the page.
    EXPECT_EQ(page->Rules().Lock().Remaining(), 150);
    EXPECT_FALSE(page->btnSave->isEnabled());
}

TEST_F(AdminSecurityPageTest, AThrowingServiceStaysInTheHandler) {
    // Stands in for a platform that fails during the save. The type is changed first so that the
    // save goes through this hook.
    A.Env.SetCryptType = [](const std::string&, const std::string&) {
        throw std::runtime_error("platform gone");
    };
    auto page = Open();
    page->cbbCertType->setFocus();
    QTest::keyClick(page->cbbCertType, Qt::Key_Down);
    Click(page->btnSave);
    // After the throw the button is usable again and the splash is closed, and no message appears,
    // neither of success nor of failure.
    EXPECT_TRUE(page->btnSave->isEnabled());
    EXPECT_EQ(A.F.Calls.back(), "CloseSplash");
    EXPECT_TRUE(A.F.Messages.empty());
    // Nor from showing the page when the configuration cannot be read.
    A.Env.CheckSBMM = []() -> bool { throw std::runtime_error("no configuration"); };
    // Hiding first makes show() a real second showing, so the page's work on being shown runs
    // again, now with the failing hook.
    page->hide();
    EXPECT_NO_THROW(page->show());
    EXPECT_TRUE(page->isVisible());
}

// --- the declaration mode page

TEST(AdminModePage, CancelledAccountRestoresMediaAndAThrowStaysInside) {
    TAdminDeclare a;
    a.F.Region = "3100";
    a.F.NeedDZBSZH = true;
    // An empty answer is a cancelled prompt for the account, so the switch to net declaration
    // fails and both the radio buttons and the stored mode must go back.
    a.F.Answers = {std::nullopt};
    Tfrm_DeclareModeSet page(a.Env);
    page.show();
    EXPECT_TRUE(page.rbMediaDeclare->isChecked());
    EXPECT_EQ(page.lblNet->text().toStdString(), ss::CertRegionNetText);
    Click(page.rbNetDeclare);
    Click(page.btnSave);
    EXPECT_EQ(a.F.LastMessage(), ss::ModeSwitchFailedText);
    EXPECT_TRUE(page.rbMediaDeclare->isChecked());
    EXPECT_FALSE(page.rbNetDeclare->isChecked());
    EXPECT_EQ(a.F.Agent->GetSBMS(), 0);

    // Unchanged: still refreshed and reported.
    Click(page.btnSave);
    EXPECT_EQ(a.F.Calls.back(), "HideMenu M9104-04-00-00-00");
    EXPECT_EQ(a.F.LastMessage(), ss::ModeSavedText);

    // A company manager that throws: the record and the radios as before, Save usable.
    a.Env.UpdateCompanyInfo = [](framework::IKjywrInfo*, std::string&) -> int32_t {
        throw std::runtime_error("gone");
    };
    // This time the prompt is answered, so the save gets past it and reaches the company manager,
    // which throws.
    a.F.Answers = {std::string(ss::testing::TaxNumber) + "-1"};
    Click(page.rbNetDeclare);
    Click(page.btnSave);
    EXPECT_EQ(a.F.Agent->GetSBMS(), 0);
    EXPECT_TRUE(page.rbMediaDeclare->isChecked());
    EXPECT_TRUE(page.btnSave->isEnabled());

    // Nor from the first showing, when the region cannot be had.
    a.Env.RegionCode = []() -> std::string { throw std::runtime_error("no platform"); };
    // A second page is needed because the first has been shown already, and this is about the
    // first showing.
    Tfrm_DeclareModeSet other(a.Env);
    EXPECT_NO_THROW(other.show());
    EXPECT_TRUE(other.rbMediaDeclare->isChecked());
}

// The declaration passwords a clerk types are one line: three lines pasted over what was typed are
// refused at the field, and 确认 or 保存 sends the passwords typed.
TEST(AdminPasswordFields, ThreePastedLinesAreRefusedAndWhatWasTypedIsSent) {
    // Lets one loop drive two unrelated window classes. Open returns a plain QWidget and Send
    // casts it back without a check, so the functions of one entry must all belong to the same
    // class.
    struct TWindow {
        // Shows the window with every password typed.
        std::function<std::unique_ptr<QWidget>(TAdminDeclare&)> Open;
        // Sends what is typed; what reached the server.
        std::function<std::string(TAdminDeclare&, QWidget&)> Send;
        std::function<std::string(TAdminDeclare&)> Expected;
    };
    const std::map<std::string, TWindow> windows = {
        {"TfrmSZSBMM",
         {[](TAdminDeclare& a) -> std::unique_ptr<QWidget> {
              // The old password row is shown in this region; the edtOldSbmm case needs it there
              // and its text in the call.
              a.F.Region = "4401";
              auto dialog = std::make_unique<TfrmSZSBMM>(a.Env);
              dialog->show();
              Type(dialog->edtOldSbmm, "Old12345");
              Type(dialog->edtSbmm1, "Abc12345");
              Type(dialog->edtSbmm2, "Abc12345");
              return dialog;
          },
          [](TAdminDeclare& a, QWidget& w) {
              Click(static_cast<TfrmSZSBMM&>(w).btnOK);
              // Calling back() on an empty list is undefined, so a refused save gives an empty
              // string and the comparison fails normally.
              return a.F.Calls.empty() ? std::string() : a.F.Calls.back();
          },
          [](TAdminDeclare&) { return std::string("J031 [Old12345] [Abc12345]"); }}},
        {"Tfrm_DeclareSecuritySet",
         {[](TAdminDeclare& a) -> std::unique_ptr<QWidget> {
              a.F.UsePasswordType("Good1234");
              auto page = std::make_unique<Tfrm_DeclareSecuritySet>(a.Env);
              page->resize(900, 600);
              page->show();
              Type(page->edtYMM, "Good1234");
              Type(page->edtXMM, "Abc12345");
              Type(page->edtQRMM, "Abc12345");
              return page;
          },
          [](TAdminDeclare& a, QWidget& w) {
              Click(static_cast<Tfrm_DeclareSecuritySet&>(w).btnSave);
              return a.F.ServerPassword;
          },
          [](TAdminDeclare& a) { return "#" + a.F.Digest("Abc12345"); }}},
    };
    struct TCase {
        const char* Window;
        const char* Field;
        const char* Typed;
    };
    const TCase cases[] = {
        {"TfrmSZSBMM", "edtOldSbmm", "Old12345"},
        {"TfrmSZSBMM", "edtSbmm1", "Abc12345"},
        {"TfrmSZSBMM", "edtSbmm2", "Abc12345"},
        {"Tfrm_DeclareSecuritySet", "edtYMM", "Good1234"},
        {"Tfrm_DeclareSecuritySet", "edtXMM", "Abc12345"},
        {"Tfrm_DeclareSecuritySet", "edtQRMM", "Abc12345"},
    };
    // Each field gets a new window and new settings, so a failure points to the one field named in
    // the trace. The settings and the runner are declared before the window and therefore outlive
    // it.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Window) + "." + c.Field);
        TAdminDeclare a;
        TDrivingRunner runner;
        const TWindow& window = windows.at(c.Window);
        const std::unique_ptr<QWidget> shown = window.Open(a);
        // If any pasted text got into the field, the value sent would differ from the one typed
        // and the comparison below would fail.
        testsupport::PasteThreeLinesOver(shown->findChild<QLineEdit*>(c.Field),
                                         QString::fromUtf8(c.Typed));
        EXPECT_EQ(window.Send(a, *shown), window.Expected(a));
    }
}

}  // namespace
}  // namespace adminview::settings
