// The pages of the company's own data over the operator manager and a fixture database: the
// rules as tables, the pages driven through their widgets, the store read back after a save.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "CompanyData.h"
#include "viewlib/settings/tests/Gestures.h"
#include "hostlib/ParamString.h"
#include "viewlib/settings/CompanyInfo.h"
#include "viewlib/settings/LogPwd.h"
#include "viewlib/settings/TaxClerk.h"
#include "viewlib/settings/TaxInfo.h"
#include "shellview/settings/f_CompanyInfo.h"
#include "shellview/settings/f_LogPwdMgr.h"
#include "shellview/settings/f_TaxDeclarerInfoMgr.h"
#include "shellview/settings/f_TaxInfoMgr.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/draw/Draw.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/tests/PastedLines.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::settings {
namespace {

using testing::TCompanyData;
using Texts = std::vector<std::string>;

using TDialogDriver = testing::TDrivingRunner;
// Short names bound to the shared gesture functions. Binding with auto works only while each name
// has a single overload; a second one would make these lines ambiguous.
const auto& TypeInto = testing::Type;
const auto& ClickOn = testing::Click;

// Substring search, so a password is also found inside a longer message or log line. An empty
// secret would match the first text of any list that is not empty.
bool Mentions(const Texts& texts, const std::string& secret) {
    for (const std::string& t : texts)
        if (t.find(secret) != std::string::npos) return true;
    return false;
}

std::filesystem::path Touch(const std::filesystem::path& path) {
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // when the path is returned. The two bytes just make it exist; these tests do not have its
    // content read.
    std::ofstream(path) << "PK";
    return path;
}

// --- tax-office information

TEST(TaxInfoRules, ImportFileChecks) {
    TCompanyData d;
    const auto dir = d.Folder;
    // The capital extension matters: the check must accept it as a zip without regard to case.
    Touch(dir / "hd.ZIP");
    Touch(dir / "hd.dat");
    Touch(dir / "pair.dat");
    Touch(dir / "pair.dat.zip");
    struct Case {
        std::string Kept, Message, Used;
    };
    const std::string missing = (dir / "none.zip").string();
    // A zip path is used as it is. Any other name gets ".zip" added and that file must exist:
    // hd.dat becomes hd.dat.zip, which is missing and is named in the message, while pair.dat
    // becomes pair.dat.zip and is accepted. Blank text counts as no file.
    for (const Case& c : std::vector<Case>{
             {"", NoImportFileText, ""},
             {"   ", NoImportFileText, ""},
             {missing, ImportFileMissingText, ""},
             {(dir / "hd.ZIP").string(), "", (dir / "hd.ZIP").string()},
             {(dir / "hd.dat").string(), "选定文件【" + (dir / "hd.dat.zip").string() + "】不存在。", ""},
             {(dir / "pair.dat").string(), "", (dir / "pair.dat.zip").string()},
         }) {
        SCOPED_TRACE(c.Kept);
        // The data object serves all cases, so old messages are dropped; otherwise an accepted
        // file would seem to have produced the previous case's message.
        d.F.Messages.clear();
        TTaxInfo rules(d.F.Env);
        std::string used;
        EXPECT_EQ(rules.CheckImportFile(c.Kept, used), c.Message.empty());
        EXPECT_EQ(d.F.LastMessage(), c.Message);
        if (c.Message.empty()) EXPECT_EQ(used, c.Used);
    }
}

TEST(TaxInfoRules, DownloadsFillNineRowsAndSecondUpdatesBothTimes) {
    TCompanyData d;
    const rtl::TDateTime before = rtl::EncodeDateTime(2026, 12, 1, 8, 0, 0);
    d.F.Agent->SetGXSJ(before);
    TTaxInfo rules(d.F.Env);
    ASSERT_TRUE(rules.DoSave(false, ""));
    // One refresh with empty parameters: a download names no medium file, which is what sets it
    // apart from an import.
    EXPECT_EQ(d.Refreshes, Texts{""});
    // The once-a-day rule of the company manager must not skip an asked refresh.
    EXPECT_EQ(d.GXSJSeen.front(), 0);
    ASSERT_EQ(rules.Rows().size(), 9u);
    EXPECT_EQ(rules.Rows().front().NAME, "所得信息");
    EXPECT_EQ(rules.Rows().back().NAME, "减免事项");
    // Each row carries the time before the refresh and the time after it, both taken from the
    // agent, so all nine rows agree.
    for (const TFakeRevenueItem& row : rules.Rows()) {
        EXPECT_EQ(row.GXSJ, "2026-12-01 08:00:00");
        EXPECT_EQ(row.NewGXSJ, "2026-12-15 09:30:05");
    }
    EXPECT_EQ(d.F.Messages, Texts{TaxInfoDownloadedText});
    EXPECT_EQ(d.F.Logs, Texts{TaxInfoDownloadLog});

    // On the second download the time brought by the first, 09:30:05, moves to the old column and
    // 10:00:00 becomes the new one. The rows are replaced, not added to, so there are still nine.
    d.NextGXSJ = rtl::EncodeDateTime(2026, 12, 15, 10, 0, 0);
    ASSERT_TRUE(rules.DoSave(false, ""));
    ASSERT_EQ(rules.Rows().size(), 9u);
    for (const TFakeRevenueItem& row : rules.Rows()) {
        EXPECT_EQ(row.GXSJ, "2026-12-15 09:30:05");
        EXPECT_EQ(row.NewGXSJ, "2026-12-15 10:00:00");
    }
}

TEST(TaxInfoRules, RefusalRestoresTheAgent) {
    TCompanyData d;
    const rtl::TDateTime before = rtl::EncodeDateTime(2026, 12, 1, 8, 0, 0);
    d.F.Agent->SetGXSJ(before);
    // Any value but 0 makes the fake refresh refuse, after it has already overwritten the agent's
    // time. The check below therefore proves that the rule puts the earlier time back itself.
    d.F.UpdateResult = -1;
    TTaxInfo rules(d.F.Env);
    EXPECT_FALSE(rules.DoSave(false, ""));
    EXPECT_EQ(d.F.Agent->GetGXSJ(), before);
    // The refresh's own error text is what the user sees, and it is the only message.
    EXPECT_EQ(d.F.Messages, Texts{"更新企业信息失败。"});
    EXPECT_TRUE(rules.Rows().empty());
    EXPECT_TRUE(d.F.Logs.empty());
    EXPECT_TRUE(d.F.Calls.empty()) << "no menu switched";
}

TEST(TaxInfoRules, ImportPassesTheMediumFile) {
    TCompanyData d;
    // The semicolon separates parameters in the string passed on, so a name containing one shows
    // that the path is escaped on the way in and comes back whole.
    const std::string file = Touch(d.Folder / "hd;1.zip").string();
    TTaxInfo rules(d.F.Env);
    ASSERT_TRUE(rules.DoSave(true, file));
    ASSERT_EQ(d.Refreshes.size(), 1u);
    EXPECT_EQ(GetParamValue(d.Refreshes.front(), "MediaFile"), file);
    EXPECT_TRUE(d.F.Messages.empty()) << "an import says nothing on success";
    EXPECT_EQ(d.F.Logs, Texts{TaxInfoImportLog});
    d.Refreshes.clear();
    // An import without a file is refused before the refresh, which is why the cleared list stays
    // empty.
    EXPECT_FALSE(rules.DoSave(true, ""));
    EXPECT_TRUE(d.Refreshes.empty());
}

TEST(TaxInfoRules, LapsedNoticeAndMenusFollowTheAgent) {
    // Before and After are the agent's department flag around the refresh. Reduction decides the
    // first menu, AutoInUse whether the automatic calculation menu is touched at all, and AutoCalc
    // whether it is then shown or hidden.
    struct Case {
        int32_t Before, After;
        bool Reduction, AutoInUse, AutoCalc;
        Texts Calls;
    };
    const std::string red = "M9101-02-01-15-00", autoFn = "M9112-01-01-03-00",
                      autoMenu = "M9112-01-01-00-00";
    // The notice comes whenever the flag changes, in either direction: 0 to 1 and 1 to 0 have it,
    // 0 to 0 and 1 to 1 do not. When the automatic function is not in use, the question is asked
    // but no menu call follows.
    for (const Case& c : std::vector<Case>{
             {0, 0, true, false, false, {"ShowMenu " + red, "IsMenuUse " + autoFn}},
             {0, 1, false, false, false,
              {"LapsedNotice", "HideMenu " + red, "IsMenuUse " + autoFn}},
             {1, 0, true, true, true,
              {"LapsedNotice", "ShowMenu " + red, "IsMenuUse " + autoFn, "ShowMenu " + autoMenu}},
             {1, 1, true, true, false,
              {"ShowMenu " + red, "IsMenuUse " + autoFn, "HideMenu " + autoMenu}},
         }) {
        SCOPED_TRACE(std::to_string(c.Before) + "->" + std::to_string(c.After));
        TCompanyData d;
        d.F.Agent->SetFBMSBBABZ(c.Before);
        d.F.Agent->SetSFZDGS(c.AutoCalc);
        // The flag that the refresh writes to the agent; the rule has to remember the earlier
        // value itself to notice the change.
        d.NextFBMSBBABZ = c.After;
        d.ReductionApplies = c.Reduction;
        d.AutoCalcInUse = c.AutoInUse;
        TTaxInfo rules(d.F.Env);
        ASSERT_TRUE(rules.DoSave(false, ""));
        Texts calls;
        // Progress calls land in the same list but say nothing about menus, so they are left out
        // before the order is compared.
        for (const std::string& call : d.F.Calls)
            if (call.rfind("Progress", 0) != 0) calls.push_back(call);
        EXPECT_EQ(calls, c.Calls);
    }
}

TEST(TaxInfoPage, ChosenFileIsImportedAndCaptionFollowsRegion) {
    TCompanyData d;
    d.Chosen = Touch(d.Folder / "税务信息.zip").string();
    Tfrm_TaxInfoMgr page(d.F.Env);
    page.resize(900, 560);
    page.show();
    EXPECT_EQ(page.windowTitle(), QStringLiteral("设置中心"));
    // Column 0 is hidden, so the first visible column is number 1, and the cell checks below count
    // the hidden one too.
    EXPECT_TRUE(page.VSTGrid->isColumnHidden(0));
    EXPECT_EQ(page.VSTGrid->horizontalHeaderItem(1)->text(), QStringLiteral("项目名称"));
    // Typing into the display does not choose a file.
    QTest::keyClicks(page.edtPZBFileName, "other.zip");
    // The typed name must not count as a choice, so saving now still reports that no file was
    // chosen.
    ClickOn(page.btnSave);
    EXPECT_EQ(d.F.LastMessage(), NoImportFileText);
    ClickOn(page.sBtnSelectPzbFile);
    // Only the bare name is displayed, while the import further down must receive the full path.
    // The two are therefore checked separately.
    EXPECT_EQ(page.edtPZBFileName->text(), QStringLiteral("税务信息.zip"));
    ClickOn(page.btnSave);
    ASSERT_EQ(page.VSTGrid->rowCount(), 9);
    // Row 8 is the last of the nine and column 1 holds the item's name; column 3 holds the new
    // update time.
    EXPECT_EQ(page.VSTGrid->item(8, 1)->text(), QStringLiteral("减免事项"));
    EXPECT_EQ(page.VSTGrid->item(0, 3)->text(), QStringLiteral("2026-12-15 09:30:05"));
    EXPECT_EQ(GetParamValue(d.Refreshes.back(), "MediaFile"), d.Chosen);

    // The caption is settled while the page is being built, so the region has to be set before a
    // second page is created. That page needs no show for its title to be read.
    d.F.Region = "3100";
    Tfrm_TaxInfoMgr certRegion(d.F.Env);
    EXPECT_EQ(certRegion.windowTitle(), QStringLiteral("申报设置"));
}

// --- the tax clerk

TEST(TaxClerkRules, ChecksVerificationAndStore) {
    // Messages holds all the texts expected, in order; Focus is the field the page should go to,
    // and None when no single field is returned.
    struct Case {
        TClerkInput In;
        Texts Messages;
        TClerkField Focus;
        bool Stored;
    };
    // The same values StoreClerk writes for this name, so saving it unaltered is the case where
    // nothing has changed. The other cases alter one or two fields of it.
    const TClerkInput ok{"Li Na", "13800138000", "", "会计", "广州市天河区体育西路1号"};
    auto with = [&](auto change) {
        TClerkInput v = ok;
        change(v);
        return v;
    };
    // The missing and non-digit checks return a field to focus. The operator manager's refusals
    // and the character rule return none. Characters are counted from 1, so the invisible one
    // after the first letter is number 2, and the line break after four characters is number 5.
    for (const Case& c : std::vector<Case>{
             {with([](auto& v) { v.Name = "  "; }), {ClerkNameMissingText}, TClerkField::Name, false},
             {with([](auto& v) { v.Mobile = ""; }), {ClerkMobileMissingText}, TClerkField::Mobile, false},
             {with([](auto& v) { v.Mobile = "1380013800a"; }), {ClerkMobileDigitsText},
              TClerkField::Mobile, false},
             {with([](auto& v) { v.Post = ""; }), {ClerkPostMissingText}, TClerkField::Post, false},
             // Nothing changed, or only letter case: nothing said, nothing sent.
             {ok, {}, TClerkField::None, false},
             {with([](auto& v) { v.Name = "LI NA"; }), {}, TClerkField::None, false},
             // The operator manager's own rules.
             {with([](auto& v) { v.Mobile = "1380013800"; }), {"请填写正确的手机号码"},
              TClerkField::None, false},
             {with([](auto& v) { v.Tele = "755-1234567"; }), {"固定电话开头应为0"},
              TClerkField::None, false},
             // Every text a declaration carries passes the one character rule, named.
             {with([](auto& v) { v.Name = "王\u200B五"; }),
              {"办税人员[姓名]含有不能显示的字符。第2个字符U+200B看不见，请删除。"},
              TClerkField::None, false},
             {with([](auto& v) { v.Address = "体育西路\n1号\n2号"; }),
              {"办税人员[联系地址]含有不能显示的字符。第5个字符U+000A看不见，请删除。"},
              TClerkField::None, false},
             {with([](auto& v) { v.Tele = "0755-1234567"; }), {ClerkSavedText}, TClerkField::None,
              true},
             {with([](auto& v) { v.Name = " 王小明 "; v.Post = "出纳"; }), {ClerkSavedText},
              TClerkField::None, true},
         }) {
        SCOPED_TRACE(c.In.Name + "|" + c.In.Mobile + "|" + c.In.Tele + "|" + c.In.Post);
        // Fresh data for every case, because a stored clerk would change what counts as unchanged
        // for the next one.
        TCompanyData d;
        d.StoreClerk("Li Na");
        TTaxClerk rules(d.F.Env);
        bool saved = false;
        EXPECT_EQ(rules.Save(c.In, &saved), c.Focus);
        EXPECT_EQ(d.F.Messages, c.Messages);
        EXPECT_EQ(saved, c.Stored);
        // Surrounding blanks are dropped before storing, so the typed name with a space on both
        // sides is expected without them in the database and in what is sent.
        const std::string name = rtl::Trim(c.In.Name);
        if (c.Stored) {
            EXPECT_EQ(d.Stored("XM"), name);
            EXPECT_EQ(d.Stored("GDDH"), c.In.Tele);
            EXPECT_EQ(d.Stored("GXBZ"), "1");
            EXPECT_EQ(d.Op->GetGW(), c.In.Post);
            // One entry in the form name, mobile, address: a successful save tells the portal
            // exactly once.
            EXPECT_EQ(d.Sent, Texts{name + "|" + c.In.Mobile + "|" + c.In.Address});
        } else {
            // A refusal leaves the shared record as stored.
            EXPECT_EQ(d.Stored("XM"), "Li Na");
            EXPECT_EQ(d.Op->GetXM(), "Li Na");
            EXPECT_EQ(d.Op->GetSJ(), "13800138000");
            EXPECT_EQ(d.Op->GetGDDH(), "");
            EXPECT_TRUE(d.Sent.empty());
        }
    }
}

TEST(TaxClerkRules, FailedStoreKeepsTheRecord) {
    TCompanyData d;
    d.StoreClerk("Li Na");
    // Created after the clerk was stored, so the first save goes through and every later update of
    // the table is aborted by the database.
    ASSERT_TRUE(d.Exec("CREATE TRIGGER refuse BEFORE UPDATE ON CZYXXB BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END"));
    TTaxClerk rules(d.F.Env);
    // All inputs are valid here, so the failure belongs to no field and no focus is asked for.
    EXPECT_EQ(rules.Save({"张伟", "13900139000", "", "出纳", ""}), TClerkField::None);
    EXPECT_EQ(d.F.Messages, Texts{ClerkSaveFailedText});
    // The manager's record in memory must match the row that was not changed; otherwise other
    // pages would show a clerk that was never stored.
    EXPECT_EQ(d.Op->GetXM(), "Li Na");
    EXPECT_EQ(d.Op->GetGW(), "会计");
    EXPECT_TRUE(d.Sent.empty());
}

TEST(TaxClerkPage, TypedClerkIsSavedAndFiltered) {
    TCompanyData d;
    // This post is not among the entries of the page's list, which leaves the box without a
    // selection although the stored record has a post.
    d.StoreClerk("李娜", "办税员");
    Tfrm_TaxDeclarerInfoMgr page(d.F.Env);
    page.resize(900, 560);
    page.show();
    EXPECT_EQ(page.edtName->text(), QStringLiteral("李娜"));
    // A post the list does not hold shows none and must be chosen.
    EXPECT_EQ(page.cbbJob->currentIndex(), -1);
    ClickOn(page.btnSave);
    EXPECT_EQ(d.F.LastMessage(), ClerkPostMissingText);
    EXPECT_EQ(page.focusWidget(), page.cbbJob);

    // The field drops what does not belong in a mobile number as it is typed: the letter and the
    // hyphen disappear and the eleven digits remain. The landline below keeps its hyphen and loses
    // only the letter.
    TypeInto(page.edtMobilePhone, QStringLiteral("139a0013-9000"));
    EXPECT_EQ(page.edtMobilePhone->text(), QStringLiteral("13900139000"));
    TypeInto(page.edtTelePhone, QStringLiteral("020-8765432x1"));
    EXPECT_EQ(page.edtTelePhone->text(), QStringLiteral("020-87654321"));
    page.cbbJob->setFocus();
    // From no selection the first key press goes to entry 0 and the second to entry 1, whose text
    // is checked next.
    QTest::keyClick(page.cbbJob, Qt::Key_Down);
    QTest::keyClick(page.cbbJob, Qt::Key_Down);
    // Stops the test here if the keys picked another entry, since the save checks that follow
    // would then fail for a misleading reason.
    ASSERT_EQ(page.cbbJob->currentText(), QStringLiteral("财务主管"));
    ClickOn(page.btnSave);
    EXPECT_EQ(d.F.LastMessage(), ClerkSavedText);
    EXPECT_EQ(d.Stored("SJ"), "13900139000");
    EXPECT_EQ(d.Stored("GDDH"), "020-87654321");
    EXPECT_EQ(d.Op->GetGW(), "财务主管");
    // The address was never touched on the page and is sent as it was stored.
    EXPECT_EQ(d.Sent, Texts{"李娜|13900139000|广州市天河区体育西路1号"});
}

// --- the login password

TEST(LoginPasswordRules, RefusalsInOrder) {
    // Changing selects between replacing a password and setting the first one; Old, New and
    // Confirm are typed as given, and Focus is the field that should be corrected.
    struct Case {
        bool Changing;
        const char *Old, *New, *Confirm, *Message;
        TPwdField Focus;
    };
    const char* rule = "密码8-20位，由字母、数字和符号中的至少两种组成。";
    // The rows follow the order of the checks: old password empty, new one empty, the two entries
    // differing, new equal to stored, the character rule, and last the old password being wrong.
    // "Ab12345" has seven characters and is too short; "12345678" is long enough but uses digits
    // alone.
    for (const Case& c : std::vector<Case>{
             {true, "", "Xyz12345", "Xyz12345", EnterOldPasswordText, TPwdField::Old},
             {true, "Abc12345", "", "", "请输入新密码。", TPwdField::New},
             {false, "", "", "", "请输入登录密码。", TPwdField::New},
             {true, "Abc12345", "", "Xyz12345", PasswordsDifferText, TPwdField::New},
             {true, "Abc12345", "Xyz12345", "xyz12345", PasswordsDifferText, TPwdField::New},
             // The stored password is refused before the rule and the old one are looked at.
             {true, "wrong", " Abc12345", "Abc12345 ", SameAsOldText, TPwdField::New},
             {true, "Abc12345", "Ab12345", "Ab12345", rule, TPwdField::None},
             {true, "Abc12345", "12345678", "12345678", rule, TPwdField::None},
             {true, "Wrong123", "Xyz12345", "Xyz12345", OldPasswordWrongText, TPwdField::Old},
         }) {
        SCOPED_TRACE(std::string(c.Old) + "|" + c.New + "|" + c.Confirm);
        TCompanyData d;
        d.StorePassword("Abc12345");
        const std::string stored = d.Stored("MM");
        TLogPwd rules(d.F.Env);
        const TPwdOutcome out = rules.DoSave(
            c.Changing, c.Old, c.New, c.Confirm,
            c.Changing ? "请输入新密码：" : "请输入登录密码：");
        EXPECT_EQ(d.F.Messages, Texts{c.Message});
        EXPECT_EQ(out.Focus, c.Focus);
        // Tried stays false when a rule refuses the input, which separates a refusal from an
        // attempt to store that failed.
        EXPECT_FALSE(out.Tried);
        EXPECT_EQ(d.Stored("MM"), stored);
    }
}

TEST(LoginPasswordRules, SavedTrimmedAndNeverInTheClear) {
    struct Case {
        bool Changing;
        const char* Old;
        const char* Text;
    };
    // One case replaces a stored password and one sets the first. The old password has a blank on
    // each side and is still accepted, so it is trimmed like the new one.
    for (const Case& c : {Case{true, " Abc12345 ", PasswordChangedText},
                          Case{false, "", PasswordSavedText}}) {
        SCOPED_TRACE(c.Text);
        TCompanyData d;
        if (c.Changing) d.StorePassword("Abc12345");
        TLogPwd rules(d.F.Env);
        // The two entries differ in their blanks alone and must count as equal, because the
        // comparison uses the trimmed text.
        const TPwdOutcome out = rules.DoSave(c.Changing, c.Old, "  Xyz12345 ", "Xyz12345",
                                             "请输入新密码：");
        EXPECT_TRUE(out.Saved);
        EXPECT_EQ(d.F.Messages, Texts{c.Text});
        EXPECT_EQ(d.Stored("SFQY"), "1");
        // Zero means the password is accepted, and it is asked for without blanks: the trimmed
        // text is what was stored.
        EXPECT_EQ(d.Op->CheckPassword("Xyz12345"), 0);
        // The stored column must not contain the password as readable text, and neither may any
        // message, log or error, whether the new one or the old one.
        EXPECT_EQ(d.Stored("MM").find("Xyz12345"), std::string::npos);
        EXPECT_FALSE(Mentions(d.Texts(), "Xyz12345"));
        EXPECT_FALSE(Mentions(d.Texts(), "Abc12345"));
    }
}

// A store that fails half-way leaves password and switch as they were, stored and in memory.
TEST(LoginPasswordRules, FailedStoreKeepsPasswordAndSwitchTogether) {
    // The same failure is provoked for both operations that write the switch: turning the password
    // off and changing it.
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "switching off" : "changing");
        TCompanyData d;
        d.StorePassword("Abc12345");
        const std::string stored = d.Stored("MM");
        // The trigger is limited to updates of SFQY, so a statement that writes only the password
        // still succeeds. The save then fails half-way, and the password is kept only if both
        // writes are undone together.
        ASSERT_TRUE(d.Exec("CREATE TRIGGER refuse BEFORE UPDATE OF SFQY ON CZYXXB BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END"));
        TLogPwd rules(d.F.Env);
        if (off) {
            EXPECT_FALSE(rules.SwitchOff("Abc12345"));
            EXPECT_EQ(d.F.Messages, Texts{SwitchSaveFailedText});
        } else {
            const TPwdOutcome out =
                rules.DoSave(true, "Abc12345", "Xyz12345", "Xyz12345", "请输入新密码：");
            // The input passed all checks and storing was attempted, hence Tried without Saved.
            EXPECT_TRUE(out.Tried);
            EXPECT_FALSE(out.Saved);
            EXPECT_EQ(d.F.Messages, Texts{PasswordSaveFailedText});
        }
        EXPECT_EQ(d.Stored("MM"), stored);
        EXPECT_EQ(d.Stored("SFQY"), "1");
        EXPECT_TRUE(d.Op->GetSFQY());
        EXPECT_EQ(d.Op->CheckPassword("Abc12345"), 0);
        EXPECT_EQ(d.Op->CheckPassword("Xyz12345"), -1);
        // A transaction left open would hold the undone changes and disturb the next save, so the
        // failure path must end it.
        EXPECT_FALSE(d.DB->InTransaction());
        EXPECT_FALSE(Mentions(d.Texts(), "Abc12345"));
    }
}

TEST(LoginPasswordPage, FirstSetThenSwitchOffThroughTheDialog) {
    TCompanyData d;
    // Drives the dialogs the page opens: it records each one's name in Shown and runs OnExec with
    // the dialog, so a modal dialog can be operated from the test.
    TDialogDriver driver;
    Tfrm_LogPwdMgr page(d.F.Env);
    page.resize(900, 560);
    page.show();
    // First setting: no old row, the rows a row higher and off until the switch is ticked.
    EXPECT_FALSE(page.ChangeLayout());
    EXPECT_EQ(page.lbl2->text(), QStringLiteral("请输入登录密码："));
    // Without an old password its row is not needed, and the new password's input takes exactly
    // that place. After a save it moves 32 pixels down again.
    EXPECT_EQ(page.edtXMM->y(), page.edtYMM->y());
    EXPECT_FALSE(page.edtXMM->isEnabled());
    EXPECT_FALSE(page.btnSave->isEnabled());
    ClickOn(page.chkLogPwd);
    EXPECT_EQ(d.F.LastMessage(), LoginPasswordOnText);
    EXPECT_EQ(d.Stored("SFQY"), "<none>") << "ticking stores nothing";
    // Unticking before a save asks nothing.
    ClickOn(page.chkLogPwd);
    // There is no stored password to prove, so no dialog appears and the inputs are simply
    // disabled again.
    EXPECT_TRUE(driver.Shown.empty());
    EXPECT_FALSE(page.edtXMM->isEnabled());
    ClickOn(page.chkLogPwd);
    TypeInto(page.edtXMM, QStringLiteral("Qa7pass2026"));
    TypeInto(page.edtQRMM, QStringLiteral("Qa7pass2026"));
    ClickOn(page.btnSave);
    EXPECT_EQ(d.F.LastMessage(), PasswordSavedText);
    EXPECT_EQ(d.Stored("SFQY"), "1");
    EXPECT_TRUE(page.ChangeLayout());
    EXPECT_EQ(page.edtXMM->y(), page.edtYMM->y() + 32);
    // The typed password is cleared once it is saved, so it does not stay on screen in the changed
    // layout.
    EXPECT_TRUE(page.edtXMM->text().isEmpty());

    // Closing the dialog with nothing typed puts the switch back.
    driver.OnExec = [](QDialog& dialog) { ClickOn(dialog.findChild<QPushButton*>("btnCancel")); };
    ClickOn(page.chkLogPwd);
    EXPECT_EQ(driver.Shown, Texts{"Tfrm_CancelLogSet"});
    EXPECT_TRUE(page.chkLogPwd->isChecked());
    // Nothing was typed, so closing asks no question; the next test covers the other case.
    EXPECT_TRUE(d.Questions.empty());
    EXPECT_EQ(d.Stored("SFQY"), "1");

    // A wrong password keeps the dialog open; the right one switches off.
    driver.OnExec = [&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("edtPwd");
        auto* save = dialog.findChild<QPushButton*>("btnSave");
        ClickOn(save);
        EXPECT_EQ(d.F.LastMessage(), CancelPasswordEmptyText);
        TypeInto(edit, QStringLiteral("Wrong2026x"));
        ClickOn(save);
        EXPECT_EQ(d.F.LastMessage(), "密码错误！");
        EXPECT_TRUE(dialog.isVisible());
        TypeInto(edit, QStringLiteral("Qa7pass2026"));
        ClickOn(save);
    };
    ClickOn(page.chkLogPwd);
    EXPECT_EQ(d.F.LastMessage(), LoginPasswordOffText);
    EXPECT_FALSE(page.chkLogPwd->isChecked());
    EXPECT_EQ(d.Stored("SFQY"), "0");
    // Switching off also ends the password itself: the one that was right a moment ago is now
    // refused, and the page goes back to the layout for a first setting.
    EXPECT_EQ(d.Op->CheckPassword("Qa7pass2026"), -1);
    EXPECT_FALSE(page.ChangeLayout());
    // The box is unticked three times in this test but logged as off once: the untick before the
    // save and the cancelled dialog add no entry.
    EXPECT_EQ(d.F.Logs, (Texts{LoginPasswordOnLog, LoginPasswordOnLog, LoginPasswordOffLog}));
    EXPECT_FALSE(Mentions(d.Texts(), "Qa7pass2026"));
}

// A password typed in the cancel dialog and then closed is verified at the question and still
// switches off.
TEST(LoginPasswordPage, CloseAfterTypingAsksAndVerifies) {
    TCompanyData d;
    d.StorePassword("Abc12345");
    TDialogDriver driver;
    Tfrm_LogPwdMgr page(d.F.Env);
    page.show();
    ASSERT_TRUE(page.chkLogPwd->isChecked());
    // Types the right password but presses close. Answer is true by default, so the question that
    // follows is answered with yes and the password is checked.
    driver.OnExec = [](QDialog& dialog) {
        TypeInto(dialog.findChild<QLineEdit*>("edtPwd"), QStringLiteral("Abc12345"));
        ClickOn(dialog.findChild<QPushButton*>("btnCancel"));
    };
    ClickOn(page.chkLogPwd);
    EXPECT_EQ(d.Questions, Texts{CancelDataChangedText});
    EXPECT_EQ(d.Stored("SFQY"), "0");
    // The box follows the verified password and not the button used to close the dialog.
    EXPECT_FALSE(page.chkLogPwd->isChecked());
}

// --- payment mode and company information

TEST(PayModeRules, StoredModeAndMenusPerBuild) {
    // Earlier selects the other layout's build. Stored is null when no mode was saved yet, Printed
    // and Answer play the voucher question, and Calls is the expected sequence of menu switches.
    struct Case {
        bool Earlier;
        const char* Stored;
        bool ChooseSFXY;
        bool Printed, Answer;
        const char* After;
        Texts Calls;
    };
    const Texts toSFXY{"HideMenu M9104-04-03-00-00", "ShowMenu M9300-07-01-00-00",
                       "ShowMenu M9104-04-02-00-00"};
    const Texts toYHD{"HideMenu M9300-07-01-00-00", "HideMenu M9104-04-02-00-00",
                      "ShowMenu M9104-04-03-00-00"};
    const Texts earlierToSFXY{"HideMenu M9104-04-03-00-00", "ShowMenu M9104-04-01-00-00",
                              "ShowMenu M9104-04-02-00-00"};
    // Switching hides the menus of the old mode before showing those of the new one. In the
    // earlier build a printed voucher leads to a question: answered with no, the mode stays YHD
    // and no menu moves; answered with yes, the switch is made.
    for (const Case& c : std::vector<Case>{
             {false, nullptr, true, false, true, "SFXY", toSFXY},
             {false, "SFXY", false, false, true, "YHD", toYHD},
             // The shell build never asks about vouchers.
             {false, "YHD", true, true, false, "SFXY", toSFXY},
             {true, "YHD", true, true, false, "YHD", {}},
             {true, "YHD", true, true, true, "SFXY", earlierToSFXY},
         }) {
        SCOPED_TRACE(std::string(c.Stored ? c.Stored : "-") + (c.Earlier ? " earlier" : ""));
        TCompanyData d;
        // User values are kept under the tax number and the name joined by a bar, so a mode
        // belongs to one company.
        const std::string key = std::string(testing::TaxNumber) + "|PayTaxModel";
        if (c.Stored) d.F.UserValues[key] = c.Stored;
        d.Answer = c.Answer;
        TPayTaxModel rules(d.F.Env, c.Earlier);
        // Only the earlier build gets a voucher check. The shell build's case has Printed set as
        // well, to show that it makes no difference there.
        if (c.Earlier) rules.HasPrintedUnpaidVoucher = [&] { return c.Printed; };
        // With nothing stored the mode loads as SFXY.
        EXPECT_EQ(rules.Load(), c.Stored ? c.Stored : "SFXY");
        rules.Save(c.ChooseSFXY);
        EXPECT_EQ(d.F.User(testing::TaxNumber, "PayTaxModel"),
                  c.Calls.empty() && c.Stored ? c.Stored : c.After);
        EXPECT_EQ(d.F.Calls, c.Calls);
        // One question exactly when the build is the earlier one and a voucher was printed,
        // whatever the answer is.
        EXPECT_EQ(d.Questions.size(), c.Earlier && c.Printed ? 1u : 0u);
    }
}

TEST(CompanyInfoRules, DepartmentNumber) {
    // A null Values marks a refused number: no save may happen and the call must return false.
    struct Case {
        const char* Typed;
        const char* StoredName;
        bool On;
        const char* Message;
        const char* Values;
    };
    // The number is trimmed but stays text, so " 007" is stored as 007 with its zeros. "1010" has
    // four digits and is refused like the letter. A department that has a name keeps it, as the
    // last case shows.
    for (const Case& c : std::vector<Case>{
             {"", "", false, DeptNumberMissingText, nullptr},
             {"1a", "", false, "部门编号只能为三位以内的数字", nullptr},
             {"1010", "", false, "部门编号只能为三位以内的数字", nullptr},
             // No name yet: the number stands in; the switch stays as stored.
             {" 007", "", false, CompanySavedText, "BMBH=007;BMMC=007;FBMSBSFQY=0;"},
             {"12", "财务部", true, CompanySavedText, "BMBH=12;BMMC=财务部;FBMSBSFQY=1;"},
         }) {
        SCOPED_TRACE(c.Typed);
        TCompanyData d;
        d.F.Agent->SetBMMC(c.StoredName);
        d.F.Agent->SetFBMSBSFQY(c.On);
        TCompanyInfo rules(d.F.Env);
        EXPECT_EQ(rules.SaveDeptNumber(c.Typed), c.Values != nullptr);
        EXPECT_EQ(d.F.Messages, Texts{c.Message});
        EXPECT_EQ(d.Saved, c.Values ? Texts{c.Values} : Texts{});
    }
    // A valid number whose save is refused: the company manager's error text is shown in place of
    // the success message, and the result is false.
    TCompanyData d;
    d.SaveFails = true;
    TCompanyInfo rules(d.F.Env);
    EXPECT_FALSE(rules.SaveDeptNumber("1"));
    EXPECT_EQ(d.F.Messages, Texts{"系统异常，保存扣缴义务人失败。"});
}

TEST(CompanyInfoPage, ShowsTheAgentAndSavesTheDepartment) {
    // Runs the page once without and once with department filing, since the flag decides which
    // half of the page exists for the user.
    for (const int32_t filed : {0, 1}) {
        SCOPED_TRACE(filed);
        TCompanyData d;
        d.F.Agent->SetKJYWRMC("广州明远信息科技有限公司");
        d.F.Agent->SetGSGBZE(rtl::Currency::FromDouble(1234567.5));
        d.F.Agent->SetFBMSBBABZ(filed);
        Tfrm_CompanyInfo page(d.F.Env);
        page.show();
        EXPECT_EQ(page.edtKJYWRBM->text(), QString::fromLatin1(testing::TaxNumber));
        EXPECT_TRUE(page.edtKJYWRMC->isReadOnly());
        // This field and the listed box are hidden in the present layout but still filled, so
        // their content can be checked though nobody sees it.
        EXPECT_EQ(page.edtTotalCapitalStock->text(), QStringLiteral("1234567.50"));
        EXPECT_EQ(page.cbbIsListed->currentText(), QStringLiteral("否"));
        EXPECT_FALSE(page.edtEmail->isVisible());
        EXPECT_EQ(page.edtBMBH->isVisible(), filed == 1);
        // The registration fields take no typing and look it: the read-only face, not the
        // white of an input.
        TypeInto(page.edtKJYWRMC, QStringLiteral("x"));
        EXPECT_EQ(page.edtKJYWRMC->text(), QStringLiteral("广州明远信息科技有限公司"));
        // Reads one pixel near the right edge at half height, six pixels in, to stay clear of the
        // border and of left-aligned text. What is compared is the background as painted, not the
        // palette setting.
        const auto face = [](QWidget* w) {
            const QImage shot = w->grab().toImage();
            return shot.pixelColor(shot.width() - 6, shot.height() / 2);
        };
        for (QLineEdit* fixed : {page.edtKJYWRBM, page.edtKJYWRMC, page.edtZGSWJG, page.edtAddr})
            EXPECT_EQ(face(fixed), viewlib::DisabledControlFace()) << fixed->objectName().toStdString();
        // The tool bar lays its buttons out once the page is up.
        QApplication::processEvents();
        if (filed == 0) {
            // No department row: the page holds nothing to save and offers no save.
            EXPECT_FALSE(page.btnSave->isVisible());
            EXPECT_TRUE(d.Saved.empty());
            continue;
        }
        EXPECT_TRUE(page.btnSave->isVisible());
        EXPECT_EQ(face(page.edtBMBH), QColor(Qt::white));
        // Nothing typed: the number is asked for.
        ClickOn(page.btnSave);
        EXPECT_EQ(d.F.LastMessage(), DeptNumberMissingText);
        EXPECT_TRUE(d.Saved.empty());
        // The letter is dropped and three digits remain, which is also the most the field takes.
        // The save then uses 105 for the name as well, because the agent has none.
        TypeInto(page.edtBMBH, QStringLiteral("1x05"));
        EXPECT_EQ(page.edtBMBH->text(), QStringLiteral("105"));
        ClickOn(page.btnSave);
        EXPECT_EQ(d.F.LastMessage(), CompanySavedText);
        EXPECT_EQ(d.Saved, Texts{"BMBH=105;BMMC=105;FBMSBSFQY=0;"});
    }
}

// Every text a clerk types on these pages is one line: three lines pasted over what was typed
// are refused at the field, and the page's 保存 stores what was typed.
TEST(SettingsFields, ThreePastedLinesAreRefusedAndWhatWasTypedIsSaved) {
    // Open prepares the data and returns the page ready for typing; Stored reads one value back
    // after the save, so a single test body can serve three different pages.
    struct TWindow {
        std::function<std::unique_ptr<QWidget>(TCompanyData&)> Open;
        // What the page stored under `key`.
        std::function<std::string(TCompanyData&, const char* key)> Stored;
    };
    const std::map<std::string, TWindow> windows = {
        {"Tfrm_CompanyInfo",
         {[](TCompanyData& d) -> std::unique_ptr<QWidget> {
              // Without the department flag the input and the save button are hidden, and neither
              // could be used.
              d.F.Agent->SetFBMSBBABZ(1);
              auto page = std::make_unique<Tfrm_CompanyInfo>(d.F.Env);
              page->show();
              QApplication::processEvents();
              return page;
          },
          [](TCompanyData& d, const char* key) {
              // Expects exactly one save. Any other count comes back as text such as "0 saves",
              // which fails the comparison and tells the reader why.
              return d.Saved.size() == 1 ? svclib::TBaseFuncs().GetParamValue(d.Saved[0], key)
                                         : std::to_string(d.Saved.size()) + " saves";
          }}},
        {"Tfrm_TaxDeclarerInfoMgr",
         {[](TCompanyData& d) -> std::unique_ptr<QWidget> {
              d.StoreClerk("李娜");
              auto page = std::make_unique<Tfrm_TaxDeclarerInfoMgr>(d.F.Env);
              page->resize(900, 560);
              page->show();
              return page;
          },
          [](TCompanyData& d, const char* key) { return d.Stored(key); }}},
        {"Tfrm_LogPwdMgr",
         {[](TCompanyData& d) -> std::unique_ptr<QWidget> {
              auto page = std::make_unique<Tfrm_LogPwdMgr>(d.F.Env);
              page->resize(900, 560);
              page->show();
              // The password inputs are disabled until the box is ticked, so the tick comes before
              // typing. Both are filled with the same text because each case pastes over just one
              // of them.
              ClickOn(page->chkLogPwd);
              TypeInto(page->edtXMM, QStringLiteral("Qa7pass2026"));
              TypeInto(page->edtQRMM, QStringLiteral("Qa7pass2026"));
              return page;
          },
          // The key of a password is the password the store must now take.
          [](TCompanyData& d, const char* key) {
              // The password cannot be read back from the store, so it is tested by asking whether
              // it is accepted.
              return d.Op->CheckPassword(key) == 0 ? std::string(key) : "another password";
          }}},
    };
    // Field is the input's object name, looked up inside the window; Key is what Stored is asked
    // for after the save.
    struct TCase {
        const char* Window;
        const char* Field;
        const char* Typed;
        const char* Key;
    };
    // The typed values are valid for their fields, so the save is not refused for another reason.
    // For the two password inputs the value equals the one entered in the other row, otherwise the
    // pair would differ.
    const TCase cases[] = {
        {"Tfrm_CompanyInfo", "edtBMBH", "105", "BMBH"},
        {"Tfrm_TaxDeclarerInfoMgr", "edtName", "周海燕", "XM"},
        {"Tfrm_TaxDeclarerInfoMgr", "edtMobilePhone", "13900139000", "SJ"},
        {"Tfrm_TaxDeclarerInfoMgr", "edtTelePhone", "020-87654321", "GDDH"},
        {"Tfrm_TaxDeclarerInfoMgr", "edtAddress", "广州市越秀区中山五路2号", "LXDZ"},
        {"Tfrm_LogPwdMgr", "edtXMM", "Qa7pass2026", "Qa7pass2026"},
        {"Tfrm_LogPwdMgr", "edtQRMM", "Qa7pass2026", "Qa7pass2026"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Window) + "." + c.Field);
        TCompanyData d;
        const TWindow& window = windows.at(c.Window);
        // Declared after the data so that it is destroyed first: the page keeps a reference to the
        // environment inside that data.
        const std::unique_ptr<QWidget> page = window.Open(d);
        testsupport::PasteThreeLinesOver(page->findChild<QLineEdit*>(c.Field),
                                         QString::fromUtf8(c.Typed));
        ClickOn(page->findChild<QToolButton*>(QStringLiteral("btnSave")));
        // If any pasted line had replaced or joined the typed text, the stored value would differ
        // from it or the save would have been refused.
        EXPECT_EQ(window.Stored(d, c.Key), c.Typed);
    }
}

}  // namespace
}  // namespace shellview::settings
