// The earlier layout's department and application-mode settings: the rules as tables over
// settings in memory, the pages driven through their widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>

#include "FakeAdminSettings.h"
#include "adminview/settings/f_AppModeSet.h"
#include "adminview/settings/f_CompanyInfo.h"
#include "adminview/settings/f_DeptSet.h"
#include "adminview/settings/f_LogPwdMgr.h"
#include "adminview/settings/f_TaxDeclarerInfoMgr.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/settings/CompanyInfo.h"
#include "viewlib/settings/DeptRules.h"
#include "viewlib/tests/PastedLines.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview::settings {
namespace {

using testing::TFakeAdminSettings;
namespace company = shellview::company;

// A click on the box of a check box or radio button (its middle may lie past its text).
void ClickBox(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Types text as key presses, Chinese characters too (keyClicks takes Latin-1 only).
void TypeKeys(QWidget* edit, const QString& text) {
    // Sends one event per UTF-16 unit. A character outside the basic plane would arrive in halves;
    // those typed in these tests are single units.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// A file that cannot be opened reads as an empty string, so the failure shows up in the caller's
// search for text.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One call of Save with its expected outcome. Message doubles as the verdict: an empty one means
// that the input is accepted.
struct TDeptCase {
    const char* Name;
    bool Checked;
    const char* Number;
    const char* BranchName;
    const char* Field;    // empty with Ok
    const char* Message;  // empty with Ok
};

// The number is text of up to three digits: "1010" is too long, "1a" holds a letter, and "007" is
// stored with its zeros. The name is measured in characters, not bytes: ten Chinese characters
// take 30 bytes in UTF-8 and pass, the eleventh is refused. With the switch off, empty texts are
// fine.
TEST(AdminDeptRules, NumberAndNameTable) {
    const std::string ten = "一二三四五六七八九十";
    const TDeptCase cases[] = {
        {"four digits", true, "1010", "财务部", "BMBH", company::HintBMBH},
        {"a letter", true, "1a", "财务部", "BMBH", company::HintBMBH},
        {"leading zeros", true, "007", "财务部", "", ""},
        {"eleven characters", true, "101", "一二三四五六七八九十一", "BMMC", company::HintBMMC},
        {"ten Chinese characters", true, "101", "一二三四五六七八九十", "", ""},
        {"number missing", true, "", "财务部", "BMBH", DeptNumberMissing},
        {"name missing", true, "101", "", "BMMC", DeptNameMissing},
        {"switched off", false, "", "", "", ""},
    };
    for (const TDeptCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeAdminSettings f;
        // The record starts with the opposite switch and a number that no row uses, so both a
        // change and a missing change can be seen.
        f.Agent->SetFBMSBSFQY(!c.Checked);
        f.Agent->SetBMBH("555");
        TDeptSet rules(f.Env);
        const TDeptOutcome got = rules.Save(c.Checked, c.Number, c.BranchName);
        EXPECT_EQ(got.Ok, std::string(c.Message).empty());
        EXPECT_EQ(got.Field, c.Field);
        EXPECT_EQ(got.Message, c.Message);
        if (got.Ok) {
            ASSERT_EQ(f.Saved.size(), 1u);
            // This search would also match a longer number that begins the same way; the agent's
            // value below settles the exact number.
            EXPECT_NE(f.Saved[0].find(std::string("BMBH=") + c.Number), std::string::npos);
            EXPECT_EQ(f.Agent->GetFBMSBSFQY(), c.Checked);
            EXPECT_EQ(f.Agent->GetBMBH(), c.Number);
            EXPECT_EQ(f.Messages, std::vector<std::string>{DeptSaved});
        } else {
            // A refusal leaves the record as it was and stores nothing.
            EXPECT_TRUE(f.Saved.empty());
            EXPECT_EQ(f.Agent->GetFBMSBSFQY(), !c.Checked);
            EXPECT_EQ(f.Agent->GetBMBH(), "555");
        }
    }
}

// Covers companies that share a tax number. Two of them may not use the same department number,
// while 101 beside 102 is fine. Switching departments off is refused as long as a sibling has none
// itself, and allowed when the sibling has a number.
TEST(AdminDeptRules, OtherCompaniesOfTheTaxNumber) {
    struct TCase {
        const char* Name;
        bool SiblingByDepartments;
        const char* SiblingNumber;
        bool Checked;
        const char* Message;
    } cases[] = {
        {"number used by a sibling", true, "101", true, company::TextBMBHUsed},
        {"sibling with another number", true, "102", true, ""},
        {"sibling without departments, switching off", false, "", false, DeptOffRefused},
        {"sibling with departments, switching off", true, "102", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeAdminSettings f;
        // The company starts with departments on and number 100, so a refused row has to leave 100
        // behind.
        f.Agent->SetFBMSBSFQY(true);
        f.Agent->SetBMBH("100");
        f.AddSibling(8, c.SiblingByDepartments, c.SiblingNumber);
        TDeptSet rules(f.Env);
        // A row that switches off passes empty texts, just as the page does when its boxes show
        // their placeholders.
        const TDeptOutcome got = rules.Save(c.Checked, c.Checked ? "101" : "", c.Checked ? "销售部" : "");
        EXPECT_EQ(got.Message, c.Message);
        EXPECT_EQ(f.Saved.empty(), !got.Ok);
        if (!got.Ok) EXPECT_EQ(f.Agent->GetBMBH(), "100");
    }
}

// Two refusals that do not depend on what was typed: the store reports an error, or the company's
// FBMSBBABZ is 0.
TEST(AdminDeptRules, RefusalsOfTheStoreAndTheFiling) {
    TFakeAdminSettings f;
    TDeptSet rules(f.Env);
    f.SaveError = "系统异常，保存扣缴义务人失败。";
    TDeptOutcome got = rules.Save(true, "101", "销售部");
    EXPECT_FALSE(got.Ok);
    // The store's own text is passed on unchanged; the switch in the record stays off and the
    // window caption is not touched.
    EXPECT_EQ(got.Message, f.SaveError);
    EXPECT_FALSE(f.Agent->GetFBMSBSFQY());
    EXPECT_TRUE(f.Captions.empty());

    f.SaveError.clear();
    // The same input, now with a working store, is refused for this flag and with a message of its
    // own.
    f.Agent->SetFBMSBBABZ(0);
    got = rules.Save(true, "101", "销售部");
    EXPECT_FALSE(got.Ok);
    EXPECT_EQ(got.Message, DeptNotFiled);
    // The two calls together leave one recorded save.
    EXPECT_EQ(f.Saved.size(), 1u);
}

// Each successful save sets the caption. With department 101 the name gains "-销售部" and the tax
// number "-101"; after switching off, both additions are gone.
TEST(AdminDeptRules, CaptionFollowsTheDepartments) {
    TFakeAdminSettings f;
    TDeptSet rules(f.Env);
    ASSERT_TRUE(rules.Save(true, "101", "销售部").Ok);
    ASSERT_TRUE(rules.Save(false, "", "").Ok);
    EXPECT_EQ(f.Captions, (std::vector<std::string>{
                              "上海澄川机电设备有限公司-销售部[91310101MA1FPX0012-101]",
                              "上海澄川机电设备有限公司[91310101MA1FPX0012]"}));
}

TEST(AdminDeptRules, LoadFollowsTheSwitchAndTheLock) {
    TFakeAdminSettings f;
    f.Agent->SetFBMSBSFQY(true);
    f.Agent->SetBMBH("101");
    f.Agent->SetBMMC("销售部");
    // The lock fixes the switch and the number but leaves the name open.
    f.DeptLocked = true;
    TDeptState state = TDeptSet(f.Env).Load();
    EXPECT_TRUE(state.Checked);
    EXPECT_FALSE(state.SwitchEnabled);
    EXPECT_TRUE(state.NumberReadOnly);
    EXPECT_FALSE(state.NameReadOnly);
    EXPECT_EQ(state.Number, "101");
    f.DeptLocked = false;
    // Loaded through a new object over the same settings; without the lock, the switch and the
    // number can be changed again.
    state = TDeptSet(f.Env).Load();
    EXPECT_TRUE(state.SwitchEnabled);
    EXPECT_FALSE(state.NumberReadOnly);
}

// Walks one page through two refusals and a success, so each step builds on the text and focus
// left by the one before.
TEST(AdminDeptPage, TypingAndSavingThroughTheWidgets) {
    TFakeAdminSettings f;
    TFrmDeptSet page(f.Env);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Departments are off in a new record, so the box is locked and holds the placeholder as its
    // text.
    EXPECT_TRUE(page.edtBMBH->isReadOnly());
    EXPECT_EQ(page.edtBMBH->text().toStdString(), company::HintBMBH);

    // Ticking the switch unlocks the boxes but leaves the placeholders in them.
    ClickBox(page.chkSFQYFBM);
    EXPECT_FALSE(page.edtBMBH->isReadOnly());
    // Only the name typed: the number still shows its placeholder.
    QTest::mouseClick(page.edtBMMC, Qt::LeftButton);
    TypeKeys(page.edtBMMC, QStringLiteral("销售部"));
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    // The untouched placeholder reaches the rules as an empty number, hence the message about a
    // missing number and not the one about its form.
    EXPECT_EQ(f.Messages.back(), DeptNumberMissing);
    EXPECT_TRUE(page.edtBMBH->hasFocus());
    EXPECT_TRUE(page.edtBMBH->text().isEmpty());  // entering emptied the placeholder

    // Typing goes straight into the box that the refusal focused. Four digits are too many, and
    // the placeholder's text serves as the message.
    QTest::keyClicks(page.edtBMBH, QStringLiteral("1010"));
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_EQ(f.Messages.back(), company::HintBMBH);
    EXPECT_FALSE(f.Agent->GetFBMSBSFQY());

    // The selection makes the typing replace "1010" instead of adding to it.
    page.edtBMBH->selectAll();
    QTest::keyClicks(page.edtBMBH, QStringLiteral("007"));
    // Leaving the box runs its focus-out hook, which must not put the placeholder over a number
    // that was typed.
    QTest::keyClick(page.edtBMBH, Qt::Key_Tab);
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_EQ(f.Messages.back(), DeptSaved);
    EXPECT_TRUE(f.Agent->GetFBMSBSFQY());
    EXPECT_EQ(f.Agent->GetBMBH(), "007");
    EXPECT_EQ(f.Agent->GetBMMC(), "销售部");
}

// A refused switch-off must leave the stored switch and number as they were, although the page has
// already put placeholders over both texts.
TEST(AdminDeptPage, SwitchingOffRefusedKeepsTheFocus) {
    TFakeAdminSettings f;
    f.Agent->SetFBMSBSFQY(true);
    f.Agent->SetBMBH("101");
    f.Agent->SetBMMC("销售部");
    // A sibling without departments is what makes the rules refuse.
    f.AddSibling(9, false, "");
    TFrmDeptSet page(f.Env);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.edtBMBH->text(), QStringLiteral("101"));
    ClickBox(page.chkSFQYFBM);
    EXPECT_TRUE(page.edtBMMC->isReadOnly());
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_EQ(f.Messages.back(), DeptOffRefused);
    EXPECT_TRUE(f.Agent->GetFBMSBSFQY());
    EXPECT_EQ(f.Agent->GetBMBH(), "101");
}

// A stored "1" means single mode even with a launcher on the desktop, and any other stored value
// means multi mode. With nothing stored, the launcher decides, and its file name is matched
// without regard to case.
TEST(AdminAppModeRules, StoredModeAndLauncher) {
    struct TCase {
        const char* Name;
        const char* Stored;
        const char* OnDesktop;  // a launcher's file name, or empty
        bool Multi;
    } cases[] = {
        {"single stored", "1", "Borvane.desktop", false},
        {"multi stored", "2", "", true},
        {"another value", "3", "", true},
        {"none, launcher present", "", "BORVANE.DESKTOP", true},
        {"none, no launcher", "", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeAdminSettings f;
        // An empty column writes no value at all, so the row tests a missing setting and not an
        // empty one. The fake keys its values as section, bar, name.
        if (*c.Stored) f.UserValues[std::string("SysConfig|AppMode")] = c.Stored;
        if (*c.OnDesktop) {
            std::filesystem::create_directories(f.Desktop());
            // The temporary stream closes at the end of this statement, so the file is complete
            // before LoadMulti looks for it.
            std::ofstream(f.Desktop() / c.OnDesktop) << "[Desktop Entry]\n";
        }
        EXPECT_EQ(TAppMode(f.Env).LoadMulti(), c.Multi);
    }
}

// Saving stores "2" for multi mode and writes the launcher; saving single mode stores "1" and
// removes it.
TEST(AdminAppModeRules, SavingCreatesAndRemovesTheLauncher) {
    TFakeAdminSettings f;
    TAppMode rules(f.Env);
    rules.Save(true);
    EXPECT_EQ(f.UserValues["SysConfig|AppMode"], "2");
    const std::string entry = ReadAll(f.Desktop() / "Borvane.desktop");
    // The program's path holds a space, so Exec has to be quoted, while Path runs to the end of
    // its line and stays bare.
    EXPECT_NE(entry.find("Exec=\"/opt/ulv client/Morvel_SH\"\n"), std::string::npos);
    EXPECT_NE(entry.find("Path=/opt/ulv client\n"), std::string::npos);
    EXPECT_NE(entry.find("Name=Borvane\n"), std::string::npos);
    EXPECT_EQ(f.Messages.back(), AppModeSaved);

    // Adds a second launcher whose name differs in case alone; the switch to single mode has to
    // remove both.
    std::ofstream(f.Desktop() / "borvane.DESKTOP") << "[Desktop Entry]\n";
    rules.Save(false);
    EXPECT_EQ(f.UserValues["SysConfig|AppMode"], "1");
    EXPECT_FALSE(std::filesystem::exists(f.Desktop() / "Borvane.desktop"));
    EXPECT_FALSE(std::filesystem::exists(f.Desktop() / "borvane.DESKTOP"));
}

TEST(AdminAppModeRules, LauncherTextIsQuotedOrRefused) {
    // Two layers of escaping apply: quoting turns $ into \$, and the desktop file's string rules
    // double that backslash. The file therefore holds two backslashes before the dollar sign and
    // before the quote, and this literal needs four.
    EXPECT_NE(ShortcutEntry("/opt/a$b\"c/Morvel_SH").find("Exec=\"/opt/a\\\\$b\\\\\"c/Morvel_SH\""),
              std::string::npos);
    // A percent sign starts a field code in Exec, so a literal one is doubled.
    EXPECT_NE(ShortcutEntry("/opt/100%/Morvel_SH").find("Exec=\"/opt/100%%/Morvel_SH\""),
              std::string::npos);
    // A line break would begin a new key in the entry, so such a path yields no text at all.
    EXPECT_EQ(ShortcutEntry("/opt/x\nExec=rm/Morvel_SH"), "");

    // The same refusal seen through Save: the user is told that the launcher could not be made,
    // and no file appears.
    TFakeAdminSettings f;
    f.InstallRoot = "/opt/x\nExec=evil";
    TAppMode(f.Env).Save(true);
    EXPECT_EQ(f.Messages.back(), ShortcutFailed);
    EXPECT_FALSE(std::filesystem::exists(f.Desktop() / "Borvane.desktop"));
}

TEST(AdminAppModePage, OffersTheLauncherAndSavesTheClickedMode) {
    TFakeAdminSettings f;
    // Multi mode is stored but the desktop has no launcher, which is the state in which the page
    // offers to create one.
    f.UserValues["SysConfig|AppMode"] = "2";
    f.ConfirmAnswer = true;
    TfrmAppModeSet page(f.Env);
    EXPECT_TRUE(page.rbMultyMode->isChecked());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The question comes some time after the page is shown, so the event loop has to run until it
    // has been asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.Asked.empty(); }));
    EXPECT_EQ(f.Asked, std::vector<std::string>{OfferShortcutText});
    EXPECT_TRUE(std::filesystem::exists(f.Desktop() / "Borvane.desktop"));

    // A click on the single mode's text selects it; saving removes the launcher.
    QTest::mouseClick(page.lblSimple, Qt::LeftButton);
    EXPECT_TRUE(page.rbSimpleMode->isChecked());
    EXPECT_FALSE(page.rbMultyMode->isChecked());
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_EQ(f.UserValues["SysConfig|AppMode"], "1");
    EXPECT_FALSE(std::filesystem::exists(f.Desktop() / "Borvane.desktop"));

    // Clicking the button itself has to clear the other one too, and saving brings the launcher
    // back.
    ClickBox(page.rbMultyMode);
    EXPECT_FALSE(page.rbSimpleMode->isChecked());
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_EQ(f.UserValues["SysConfig|AppMode"], "2");
    EXPECT_TRUE(std::filesystem::exists(f.Desktop() / "Borvane.desktop"));
}

TEST(AdminAppModePage, NoQuestionInSingleMode) {
    TFakeAdminSettings f;
    f.UserValues["SysConfig|AppMode"] = "1";
    TfrmAppModeSet page(f.Env);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Once the timer is idle the moment for the question has passed; without this wait, an empty
    // list could just mean that it was too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.tmrHint->isActive(); }));
    EXPECT_TRUE(f.Asked.empty());
}

}  // namespace
}  // namespace adminview::settings

namespace adminview::settings {
namespace {

using testing::TFakeAdminSettings;
using shellview::settings::TCompanyInfo;
using shellview::settings::TPayTaxModel;

// SaveEarlierFields returns whether it saved, and an unchanged form neither saves nor shows a
// message. The e-mail is compared after trimming, so the spaces in the first row are no change.
// The capital is compared as text: "100" differs from the stored "100.00" and is saved, though the
// amount is equal.
TEST(AdminCompanyInfoRules, UnchangedSavesShowNothing) {
    struct TCase {
        const char* Name;
        const char* Email;
        bool Listed;
        const char* Capital;
        bool Saved;
    } cases[] = {
        {"all as stored", " hr@chengchuan.cn ", true, "100.00", false},
        {"capital without decimals", "hr@chengchuan.cn", true, "100", true},
        {"another e-mail", "fin@chengchuan.cn", true, "100.00", true},
        {"not listed", "hr@chengchuan.cn", false, "100.00", true},
        {"e-mail with a semicolon", "a;b@chengchuan.cn", true, "100.00", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeAdminSettings f;
        // The stored values that the rows are measured against.
        f.Agent->SetDZXX("hr@chengchuan.cn");
        f.Agent->SetSFSS(true);
        f.Agent->SetGSGBZE(rtl::Currency::FromDouble(100));
        EXPECT_EQ(TCompanyInfo(f.Env).SaveEarlierFields(c.Email, c.Listed, c.Capital), c.Saved);
        EXPECT_EQ(f.Saved.size(), c.Saved ? 1u : 0u);
        EXPECT_EQ(f.Messages.size(), c.Saved ? 1u : 0u);
        // Nothing was stored in these rows, so there is no entry to read below.
        if (!c.Saved) continue;
        // Reading the values back through the parameter functions shows that the semicolon in the
        // last row's e-mail survives being packed into one string.
        svclib::TBaseFuncs funcs;
        EXPECT_EQ(funcs.GetParamValue(f.Saved[0], "DZXX"), rtl::Trim(c.Email));
        EXPECT_EQ(funcs.GetParamValue(f.Saved[0], "SFSS"), c.Listed ? "True" : "False");
        EXPECT_EQ(funcs.GetParamValue(f.Saved[0], "GSGBZE"), c.Capital);
    }
}

// Save takes true for the agreement mode SFXY and false for the voucher mode YHD. Each mode hides
// the other's menu entries first and then shows its own.
TEST(AdminPayTaxModeRules, EarlierMenusAndThePrintedVoucherQuestion) {
    TFakeAdminSettings f;
    std::vector<std::string> menus;
    // The added "93" shows that menu codes pass through this callback before they are shown or
    // hidden.
    f.Env.MenuCode = [](const std::string& groups) { return "93" + groups; };
    f.Env.ShowMenu = [&](const std::string& code) { menus.push_back("show " + code); };
    f.Env.HideMenu = [&](const std::string& code) { menus.push_back("hide " + code); };
    TPayTaxModel rules(f.Env, true);
    // A printed unpaid voucher exists throughout, yet the first save, towards the voucher mode,
    // asks nothing: one question in all is expected further down.
    rules.HasPrintedUnpaidVoucher = [] { return true; };
    // With no mode stored, the agreement is the default.
    EXPECT_EQ(rules.Load(), "SFXY");
    ASSERT_TRUE(rules.Save(false));
    EXPECT_EQ(menus, (std::vector<std::string>{"hide 93104-04-01-00-00", "hide 93104-04-02-00-00",
                                               "show 93104-04-03-00-00"}));
    // Back to the agreement with a printed unpaid voucher: asked, and "no" changes nothing.
    menus.clear();
    f.ConfirmAnswer = false;
    EXPECT_FALSE(rules.Save(true));
    EXPECT_EQ(f.Asked, std::vector<std::string>{shellview::settings::PrintedUnpaidText});
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(f.UserValues[std::string(testing::TaxNumber) + "|PayTaxModel"], "YHD");
    f.ConfirmAnswer = true;
    // The same call with "yes" as the answer goes through and reverses the menu changes made for
    // the voucher mode.
    EXPECT_TRUE(rules.Save(true));
    EXPECT_EQ(menus, (std::vector<std::string>{"hide 93104-04-03-00-00", "show 93104-04-01-00-00",
                                               "show 93104-04-02-00-00"}));
}

}  // namespace
}  // namespace adminview::settings

// The payment mode and company information pages driven through their widgets.
namespace adminview::settings {
namespace {

using testing::TFakeAdminSettings;

TEST(AdminPayTaxModePage, FirstVisitAndTheQuestionBeforeLeavingTheVoucher) {
    TFakeAdminSettings f;
    std::vector<std::string> menus;
    // Codes are passed through as they are, so the expected ones below carry no prefix.
    f.Env.MenuCode = [](const std::string& groups) { return groups; };
    f.Env.ShowMenu = [&](const std::string& code) { menus.push_back("show " + code); };
    f.Env.HideMenu = [&](const std::string& code) { menus.push_back("hide " + code); };
    // The mode is stored per tax number, not once for the whole client.
    const std::string key = std::string(testing::TaxNumber) + "|PayTaxModel";
    {
        // This scope destroys the first page before the second is built, so the second has to take
        // its state from the settings.
        Tfrm_PayTaxModelSet page(f.Env);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        EXPECT_TRUE(page.rbSFXY->isChecked());
        EXPECT_FALSE(page.rbYHD->isChecked());
        // Saving the default without touching it still stores it.
        QTest::mouseClick(page.tbtSave, Qt::LeftButton);
        EXPECT_EQ(f.UserValues[key], "SFXY");
        EXPECT_EQ(f.Messages, std::vector<std::string>{shellview::settings::PayModeSavedText});
        ClickBox(page.rbYHD);
        EXPECT_TRUE(page.rbYHD->isChecked());
        EXPECT_FALSE(page.rbSFXY->isChecked());
        QTest::mouseClick(page.tbtSave, Qt::LeftButton);
        EXPECT_EQ(f.UserValues[key], "YHD");
    }
    // Shown again with the voucher mode stored and a printed voucher unpaid.
    f.PrintedUnpaid = true;
    f.ConfirmAnswer = false;
    // Drops the menu changes of the first page, so that an empty list proves that the refused save
    // made none.
    menus.clear();
    Tfrm_PayTaxModelSet page(f.Env);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_TRUE(page.rbYHD->isChecked());
    ClickBox(page.rbSFXY);
    QTest::mouseClick(page.tbtSave, Qt::LeftButton);
    EXPECT_EQ(f.Asked, std::vector<std::string>{shellview::settings::PrintedUnpaidText});
    EXPECT_EQ(f.UserValues[key], "YHD");
    EXPECT_TRUE(menus.empty());
    f.ConfirmAnswer = true;
    // The refusal left the agreement selected on the page, so clicking save again is enough.
    QTest::mouseClick(page.tbtSave, Qt::LeftButton);
    EXPECT_EQ(f.UserValues[key], "SFXY");
    EXPECT_EQ(menus, (std::vector<std::string>{"hide 104-04-03-00-00", "show 104-04-01-00-00",
                                               "show 104-04-02-00-00"}));
}

TEST(AdminCompanyInfoPage, ShowsTheAgentAndSavesTheEditedFields) {
    TFakeAdminSettings f;
    f.Agent->SetLXDH("021-55501234");
    f.Agent->SetDZXX("hr@chengchuan.cn");
    f.Agent->SetSFSS(false);
    // 1234.5 is expected as "1234.50" in the box: the amount is shown with two decimals.
    f.Agent->SetGSGBZE(rtl::Currency::FromDouble(1234.5));
    Tfrm_CompanyInfo page(f.Env);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.edtKJYWRBM->text().toStdString(), testing::TaxNumber);
    EXPECT_TRUE(page.edtKJYWRBM->isReadOnly());
    // The telephone is shown for information; it can be seen but not edited here.
    EXPECT_TRUE(page.edtTelphone->isReadOnly());
    EXPECT_TRUE(page.edtTelphone->isVisible());
    EXPECT_EQ(page.edtTelphone->text(), QStringLiteral("021-55501234"));
    EXPECT_EQ(page.edtTotalCapitalStock->text(), QStringLiteral("1234.50"));
    EXPECT_TRUE(page.edtTotalCapitalStock->alignment() & Qt::AlignRight);
    ASSERT_EQ(page.cbbIsListed->count(), 2);
    // The stored false selects "否", the second of the two entries.
    EXPECT_EQ(page.cbbIsListed->currentText(), QStringLiteral("否"));

    // Nothing changed: no save, no message.
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_TRUE(f.Saved.empty());
    EXPECT_TRUE(f.Messages.empty());

    // Letters are refused in the capital; the listed choice by keyboard.
    page.edtTotalCapitalStock->selectAll();
    // Of "8x00.456" the x is refused, and so is the 6, which would be a third decimal; "800.45"
    // remains.
    QTest::keyClicks(page.edtTotalCapitalStock, QStringLiteral("8x00.456"));
    EXPECT_EQ(page.edtTotalCapitalStock->text(), QStringLiteral("800.45"));
    page.cbbIsListed->setFocus();
    // One step up from "否" reaches "是", so the choice works without opening the list.
    QTest::keyClick(page.cbbIsListed, Qt::Key_Up);
    EXPECT_EQ(page.cbbIsListed->currentText(), QStringLiteral("是"));
    page.edtEmail->selectAll();
    // The spaces around the address are typed on purpose; the stored value below has none.
    QTest::keyClicks(page.edtEmail, QStringLiteral(" fin@chengchuan.cn "));
    QTest::keyClick(page.edtEmail, Qt::Key_Tab);
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    ASSERT_EQ(f.Saved.size(), 1u);
    svclib::TBaseFuncs funcs;
    EXPECT_EQ(funcs.GetParamValue(f.Saved[0], "DZXX"), "fin@chengchuan.cn");
    EXPECT_EQ(funcs.GetParamValue(f.Saved[0], "SFSS"), "True");
    EXPECT_EQ(funcs.GetParamValue(f.Saved[0], "GSGBZE"), "800.45");
    EXPECT_EQ(f.Messages, std::vector<std::string>{shellview::settings::CompanySavedText});

    // The company manager's refusal is shown as it stands.
    f.SaveError = "无效的扣缴义务人，保存失败。";
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_EQ(f.Messages.back(), f.SaveError);
}

// The checks run in the order name, mobile, post, and the first failure decides both the message
// and the focus.
TEST(AdminTaxClerkPage, ChecksWhatIsTypedFieldByField) {
    TFakeAdminSettings f;
    Tfrm_TaxDeclarerInfoMgr page(f.Env);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_EQ(f.Messages.back(), shellview::settings::ClerkNameMissingText);
    EXPECT_TRUE(page.edtName->hasFocus());

    TypeKeys(page.edtName, QStringLiteral("周海燕"));
    QTest::keyClick(page.edtName, Qt::Key_Tab);
    // Letters never reach the mobile number; the fixed line also takes a dash.
    QTest::keyClicks(page.edtMobilePhone, QStringLiteral("139a0021b8888"));
    EXPECT_EQ(page.edtMobilePhone->text(), QStringLiteral("13900218888"));
    QTest::keyClicks(page.edtTelePhone, QStringLiteral("021-x5550"));
    EXPECT_EQ(page.edtTelePhone->text(), QStringLiteral("021-5550"));
    // Name and mobile are filled now, so the post is the next field to be missed.
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_EQ(f.Messages.back(), shellview::settings::ClerkPostMissingText);
    EXPECT_TRUE(page.cbbJob->hasFocus());

    // Now both the mobile and the post are missing; the mobile is reported, which shows that it is
    // checked first.
    page.edtMobilePhone->clear();
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_EQ(f.Messages.back(), shellview::settings::ClerkMobileMissingText);
    EXPECT_TRUE(page.edtMobilePhone->hasFocus());
}

// The clerk's texts are one line: three pasted lines are refused whole, said at the box, and the
// box keeps what it held.
TEST(AdminTaxClerkPage, ThreePastedLinesAreRefusedInTheTexts) {
    TFakeAdminSettings f;
    Tfrm_TaxDeclarerInfoMgr page(f.Env);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (QLineEdit* edit : {page.edtName, page.edtAddress}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        QTest::mouseClick(edit, Qt::LeftButton);
        TypeKeys(edit, QStringLiteral("周海燕"));
        QApplication::clipboard()->setText(QStringLiteral("张三\n李四\n王五"));
        // With everything selected, an accepted paste would replace the whole text. The unchanged
        // name proves that nothing was deleted and nothing inserted.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QStringLiteral("周海燕"));
        // The page declares its edits as plain QLineEdit; the cast checks that the actual box is
        // the kind that refuses several lines and can say so.
        auto* box = dynamic_cast<viewlib::TUlvEdit*>(edit);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->CustomedHintText(), viewlib::TEditRules::MultiLineRefusal());
    }
}

// Every text a clerk types on these pages is one line: three lines pasted over what was typed
// are refused at the field, and the page's 保存 stores what was typed.
TEST(AdminSettingsFields, ThreePastedLinesAreRefusedAndWhatWasTypedIsSaved) {
    using TOpen = std::function<std::unique_ptr<QWidget>(TFakeAdminSettings&)>;
    // Opens each page in a state where a save can succeed. The pages borrow f.Env, so the caller's
    // fake has to outlive the page that comes back.
    const std::map<std::string, TOpen> windows = {
        {"TFrmDeptSet",
         [](TFakeAdminSettings& f) -> std::unique_ptr<QWidget> {
             auto page = std::make_unique<TFrmDeptSet>(f.Env);
             page->show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
             // The department boxes are locked until the switch is ticked.
             ClickBox(page->chkSFQYFBM);
             // Both boxes get acceptable values first, so that whichever one a case works on, the
             // other passes the rules.
             for (auto [edit, text] : {std::pair{page->edtBMBH, QStringLiteral("101")},
                                       std::pair{page->edtBMMC, QStringLiteral("财务部")}}) {
                 // The click empties the placeholder before the typing starts.
                 QTest::mouseClick(edit, Qt::LeftButton);
                 testsupport::TypeAsUser(edit, text);
             }
             return page;
         }},
        {"Tfrm_CompanyInfo",
         [](TFakeAdminSettings& f) -> std::unique_ptr<QWidget> {
             auto page = std::make_unique<Tfrm_CompanyInfo>(f.Env);
             page->show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
             return page;
         }},
    };
    struct TCase {
        const char* Window;
        const char* Field;
        const char* Typed;
        const char* Saved;  // the parameter the page stores it under
    };
    // The department rows use values other than the prefilled ones, 102 for 101 and 销售部 for 财务部,
    // so a match shows that this typing was stored.
    const TCase cases[] = {
        {"TFrmDeptSet", "edtBMBH", "102", "BMBH"},
        {"TFrmDeptSet", "edtBMMC", "销售部", "BMMC"},
        {"Tfrm_CompanyInfo", "edtEmail", "fin@chengchuan.cn", "DZXX"},
        {"Tfrm_CompanyInfo", "edtTotalCapitalStock", "800.45", "GSGBZE"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Window) + "." + c.Field);
        TFakeAdminSettings f;
        // Declared after the fake and therefore destroyed before it, while the page's reference to
        // the settings is still valid.
        const std::unique_ptr<QWidget> page = windows.at(c.Window)(f);
        // Fields are found by object name, so renaming a widget's object breaks this lookup, not
        // the build.
        testsupport::PasteThreeLinesOver(page->findChild<QLineEdit*>(c.Field),
                                         QString::fromUtf8(c.Typed));
        QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        EXPECT_EQ(f.Saved.size(), 1u);
        // The expectation above does not end the test, so an empty list is caught here before its
        // first entry is read.
        EXPECT_EQ(svclib::TBaseFuncs().GetParamValue(f.Saved.empty() ? "" : f.Saved[0], c.Saved),
                  c.Typed);
    }
}

TEST(AdminLogPwdPage, TickingWithoutSavingStoresNothing) {
    TFakeAdminSettings f;
    std::vector<std::string> logged;
    // Collects the operation log so that the tick's entry can be checked next to its message.
    f.Env.OperationLog = [&](const std::string& text) { logged.push_back(text); };
    Tfrm_LogPwdMgr page(f.Env);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // No password stored: the first-set layout, its rows disabled.
    EXPECT_FALSE(page.chkLogPwd->isChecked());
    EXPECT_FALSE(page.ChangeLayout());
    EXPECT_FALSE(page.edtXMM->isEnabled());
    EXPECT_FALSE(page.btnSave->isEnabled());
    EXPECT_EQ(page.lbl2->text(), QStringLiteral("请输入登录密码："));

    // Ticking tells the user, writes a log entry and opens the rows, even though no password has
    // been given yet.
    ClickBox(page.chkLogPwd);
    EXPECT_EQ(f.Messages, std::vector<std::string>{shellview::settings::LoginPasswordOnText});
    EXPECT_EQ(logged, std::vector<std::string>{shellview::settings::LoginPasswordOnLog});
    EXPECT_TRUE(page.edtXMM->isEnabled());
    EXPECT_TRUE(page.btnSave->isEnabled());
    QTest::keyClicks(page.edtXMM, QStringLiteral("abc12345"));
    // Unticking before a save asks nothing, clears the typed password and locks the rows again.
    ClickBox(page.chkLogPwd);
    EXPECT_TRUE(f.Asked.empty());
    EXPECT_TRUE(page.edtXMM->text().isEmpty());
    EXPECT_FALSE(page.edtXMM->isEnabled());
    EXPECT_FALSE(page.btnSave->isEnabled());
}

TEST(AdminCancelLogDialog, EmptyRefusedAndCancelAsksOnlyWithText) {
    TFakeAdminSettings f;
    // Opened with show, so there is no modal loop after which it would free itself; the test
    // deletes it.
    auto* dialog = new Tfrm_CancelLogSet(f.Env);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->btnSaveSBMS->text(), QStringLiteral("确认"));
    // An empty password is refused with a message, and the dialog stays open for another try.
    QTest::mouseClick(dialog->btnSaveSBMS, Qt::LeftButton);
    EXPECT_EQ(f.Messages.back(), shellview::settings::CancelPasswordEmptyText);
    EXPECT_TRUE(dialog->isVisible());
    // No operator record: nothing can be proven.
    QTest::keyClicks(dialog->edtPwd, QStringLiteral("abc12345"));
    QTest::mouseClick(dialog->btnSaveSBMS, Qt::LeftButton);
    EXPECT_FALSE(dialog->Verified());
    // Answering "no" still closes the dialog as rejected, with nothing verified.
    f.ConfirmAnswer = false;
    QTest::mouseClick(dialog->btnCloseSBMS, Qt::LeftButton);
    EXPECT_EQ(f.Asked, std::vector<std::string>{shellview::settings::CancelDataChangedText});
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->Verified());
    delete dialog;

    // The title bar's close with an empty edit: no question.
    TFakeAdminSettings g;
    auto* other = new Tfrm_CancelLogSet(g.Env);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    // The title bar's button runs the same cancel handler, which has nothing to ask about when no
    // text was typed.
    QTest::mouseClick(other->sbtn_Close, Qt::LeftButton);
    EXPECT_TRUE(g.Asked.empty());
    EXPECT_FALSE(other->isVisible());
    delete other;
}

// A service that throws inside a click (a world without it) is shown and logged; the page stays
// usable and the event loop never sees the exception.
TEST(AdminSettingsHandlers, AThrowingServiceIsShownNotThrown) {
    TFakeAdminSettings f;
    // Single mode, in which the page does not offer the launcher.
    f.UserValues["SysConfig|AppMode"] = "1";
    bool missing = true;
    // A copy of the original function, because the replacement below calls it; going through
    // f.Env.WriteUser there would call the replacement again without end.
    const auto write = f.Env.WriteUser;
    f.Env.WriteUser = [&](const std::string& s, const std::string& k, const std::string& v) {
        // Both variables are captured by reference, so clearing the flag later repairs the service
        // for the page that is already open.
        if (missing) throw rtl::Exception("创建门户代理平台组件接口失败！");
        write(s, k, v);
    };
    TfrmAppModeSet page(f.Env);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    // The user sees the bare exception text, while the error log puts the handler's name in front
    // of it.
    EXPECT_EQ(f.Messages, std::vector<std::string>{"创建门户代理平台组件接口失败！"});
    EXPECT_EQ(f.Errors,
              std::vector<std::string>{"[TfrmAppModeSet.btnSaveClick]创建门户代理平台组件接口失败！"});

    // The same page goes on after the failure: the next click stores the mode and reports success.
    missing = false;
    ClickBox(page.rbMultyMode);
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_EQ(f.UserValues["SysConfig|AppMode"], "2");
    EXPECT_EQ(f.Messages.back(), AppModeSaved);
}

}  // namespace
}  // namespace adminview::settings
