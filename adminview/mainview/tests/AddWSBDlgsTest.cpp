// Adding a month's declaration data and changing the online account, driven as a user does.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <set>

#include "adminview/mainview/AddWSBDlgs.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/tests/PastedLines.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview {
namespace {

// A store of months and kinds that a transaction guards; a step may be told to fail.
class TAddWorld : public IAddWSBWorld {
public:
    // Chooses the way a record is made: with it the dialog calls CreateDeclare with a type,
    // without it SaveNewDeclare.
    bool Bims = false;
    // Names the step that is to fail: "persons", "declare" or "month".
    std::string FailStep;
    // Each entry is month/kind, the form HasSBRecord puts together for its lookup. February 2019
    // has a record from the beginning, so the tests add March.
    std::set<std::string> Declares{"201902/SB0603"};
    std::string CurrentMonth = "201902";
    std::string PersonsMonth = "201902";
    std::vector<std::string> Messages, Calls;

    bool ConnectBIMS() override { return Bims; }
    bool HasSBRecord(std::string_view p, std::string_view k) override {
        return Declares.count(std::string(p) + "/" + std::string(k)) > 0;
    }
    bool StartTransaction() override {
        // Saves the three pieces of state that a rollback must bring back. Calls and Messages stay
        // outside, so a test can still read what happened in a transaction that was undone.
        FSaved = {Declares, CurrentMonth, PersonsMonth};
        return true;
    }
    bool Commit() override { return true; }
    void Rollback() override {
        Declares = FSaved.Declares;
        CurrentMonth = FSaved.Current;
        PersonsMonth = FSaved.Persons;
    }
    int32_t ChangeBLSDYF(std::string_view p) override {
        // Changed before the result is known, as in the other steps: a failing step leaves its
        // change behind, and only Rollback can remove it. A dialog that forgot to roll back would
        // therefore be noticed.
        PersonsMonth = p;
        return Step("persons");
    }
    int32_t CreateDeclare(std::string_view p, std::string_view k, int32_t type) override {
        // The type is part of the logged text, so a test can tell an ordinary declaration,
        // "create:0", from a supplementary one, "create:3".
        Calls.push_back("create:" + std::to_string(type));
        Declares.insert(std::string(p) + "/" + std::string(k));
        return Step("declare");
    }
    int32_t SaveNewDeclare(std::string_view p, std::string_view k) override {
        Calls.push_back("save");
        Declares.insert(std::string(p) + "/" + std::string(k));
        return Step("declare");
    }
    int32_t MonthCheck(std::string_view p, std::string_view) override {
        CurrentMonth = p;
        return Step("month");
    }
    void ShowProgress(bool visible) override { Calls.push_back(visible ? "progress" : "done"); }
    void ShowMessage(const QString& text) override { Messages.push_back(text.toStdString()); }

private:
    // A negative result stands for failure and 0 for success.
    int32_t Step(const char* name) { return FailStep == name ? -1 : 0; }
    struct {
        std::set<std::string> Declares;
        std::string Current, Persons;
    } FSaved;
};

TEST(AdminAddWSBTest, ReportKindsOfTheCategories) {
    EXPECT_EQ(ReportKindCode(QString::fromUtf8("扣缴所得税报告表")), "SB0603");
    EXPECT_EQ(ReportKindCode(QString::fromUtf8("限售股转让所得报告表")), "SB0636");
    EXPECT_EQ(ReportKindCode(QString::fromUtf8("特定行业工资薪金报告表")), "SB0611");
    // A category that is not known gives an empty code rather than falling back to one of the
    // three.
    EXPECT_EQ(ReportKindCode(QString::fromUtf8("其他")), "");
}

TEST(AdminAddWSBTest, RefusesAMonthThatHasDataAndStaysOpen) {
    TAddWorld w;
    // Puts the record for the requested month in place beforehand, so confirming meets a
    // duplicate. The unchanged CurrentMonth then shows that the refusal came before the month was
    // switched.
    w.Declares.insert("201903/SB0603");
    Tfrm_AddWSB dialog(w, "201903");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.BtnConfirm, Qt::LeftButton);
    EXPECT_EQ(w.Messages, std::vector<std::string>{"存在新增2019年03月的数据，无需再次新增！"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(w.CurrentMonth, "201902");
}

TEST(AdminAddWSBTest, AddsTheMonthAndClosesWithOK) {
    struct TCase {
        bool Bims;
        bool Supplementary;
        // The one call expected between "progress" and "done"; it also labels the case in a
        // failure report.
        const char* Call;
    } cases[] = {{false, false, "save"}, {true, false, "create:0"}, {true, true, "create:3"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Call);
        TAddWorld w;
        w.Bims = c.Bims;
        Tfrm_AddWSB dialog(w, "201903");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.pnlSBLX->isVisible(), c.Bims);
        EXPECT_FALSE(dialog.pnlBBLB->isVisible());
        // Only the case with Bims asks for this, where the panel with the declaration type is
        // visible; the default choice gives type 0.
        if (c.Supplementary) QTest::mouseClick(dialog.rbBLSB, Qt::LeftButton);
        QTest::mouseClick(dialog.BtnConfirm, Qt::LeftButton);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(w.Messages.empty()) << w.Messages.front();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Kind(), "SB0603");
        // The exact list also proves that the progress display is opened before the record is made
        // and closed after it, and that only one of the two ways of creating was used.
        EXPECT_EQ(w.Calls, (std::vector<std::string>{"progress", c.Call, "done"}));
        EXPECT_TRUE(w.HasSBRecord("201903", "SB0603"));
        EXPECT_EQ(w.CurrentMonth, "201903");
    }
}

// Runs once for each step that can fail. In the "month" case MonthCheck has already set
// CurrentMonth to 201903 when it returns -1, so finding 201902 afterwards proves the rollback; the
// record and PersonsMonth are checked in the same way.
TEST(AdminAddWSBTest, AFailingStepLeavesNothingAndTheDialogOpen) {
    struct TCase {
        const char* Step;
        const char* Message;
    } cases[] = {
        {"persons", "2019年03月记录增加失败，原因：更新纳税人所得月份失败！"},
        {"declare", "2019年03月记录增加失败，原因：创建申报记录失败！"},
        {"month", "2019年03月记录增加失败，原因：修改系统所得月份失败！"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Step);
        TAddWorld w;
        w.FailStep = c.Step;
        Tfrm_AddWSB dialog(w, "201903");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.BtnConfirm, Qt::LeftButton);
        EXPECT_EQ(w.Messages, std::vector<std::string>{c.Message});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(w.HasSBRecord("201903", "SB0603"));
        EXPECT_EQ(w.CurrentMonth, "201902");
        EXPECT_EQ(w.PersonsMonth, "201902");
        // The progress display has to be closed on the failing path too, or it would stay over the
        // open dialog.
        EXPECT_EQ(w.Calls.back(), "done");
    }
}

TEST(AdminAddWSBTest, CancelCreatesNothing) {
    TAddWorld w;
    Tfrm_AddWSB dialog(w, "201903");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Not even "progress" is logged, so cancelling never reaches the creating code.
    EXPECT_TRUE(w.Calls.empty());
}

// --- online account

class TEditWorld : public IEditWSBSWorld {
public:
    // The old account supplies the suffix "-01" and Number the new first part, which gives the
    // proposal 91310101MA1FL0001X-01.
    std::string Current = "310101000000001-01";
    std::string Number = "91310101MA1FL0001X";
    std::string Account = "310101000000001-01";
    bool Verifies = true;
    bool Answer = false;
    std::vector<std::string> Calls;

    std::string CurrentDZBSZH() override { return Current; }
    std::string AgentKJYWRBM() override { return Number; }
    std::string AgentDZBSZH() override { return Account; }
    void SetAgentDZBSZH(std::string_view a) override { Account = a; }
    bool VerifyAgent() override {
        // Logs the account held at that moment, which shows that the dialog stores the new account
        // before it has it verified.
        Calls.push_back("verify:" + Account);
        return Verifies;
    }
    void ShowVerifyFailure() override { Calls.push_back("result:验证失败"); }
    void SetSHCAFlag() override { Calls.push_back("shca"); }
    void ShowMessage(const QString& text) override { Calls.push_back("msg:" + text.toStdString()); }
    bool Confirm(const QString& text) override {
        // The first eight characters are enough to recognise the question and keep the expected
        // lists short.
        Calls.push_back("ask:" + text.left(8).toStdString());
        return Answer;
    }
};

TEST(AdminEditWSBSTest, ProposalAndCharacterRule) {
    EXPECT_EQ(ProposedAccount("310101000000001-01", "9131X"), "9131X-01");
    // Only the part before the first hyphen is replaced, so a suffix with a hyphen of its own
    // survives whole; an account without a hyphen becomes just the number.
    EXPECT_EQ(ProposedAccount("310101000000001-a-b", "9131X"), "9131X-a-b");
    EXPECT_EQ(ProposedAccount("310101000000001", "9131X"), "9131X");
    EXPECT_EQ(AccountRefusal("").toStdString(), "网上报税账号不能为空");
    EXPECT_EQ(AccountRefusal("9131 X").toStdString(), "网上报税账号只允许填写数字和字母和\"-\"");
    EXPECT_EQ(AccountRefusal(QString::fromUtf8("9131号")).toStdString(),
              "网上报税账号只允许填写数字和字母和\"-\"");
    // An empty refusal means that the account is accepted. Letters of either case, digits and the
    // hyphen pass, while the space and the Chinese character above do not.
    EXPECT_TRUE(AccountRefusal("9131X-01az").isEmpty());
}

TEST(AdminEditWSBSTest, ProposesTheNewNumberWithTheOldSuffixAndSaves) {
    TEditWorld w;
    TfrmEditWSBS dialog(w);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.edtWSBSZH->text().toStdString(), "91310101MA1FL0001X-01");
    // The suffix is selected in advance, so typing replaces "-01" and leaves the number before it.
    EXPECT_EQ(dialog.edtWSBSZH->selectedText().toStdString(), "-01");
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    EXPECT_EQ(w.Calls, (std::vector<std::string>{"verify:91310101MA1FL0001X-01", "shca",
                                                 "msg:修改成功"}));
    EXPECT_EQ(w.Account, "91310101MA1FL0001X-01");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Covers two refusals in one dialog. The empty box is turned down before any verification, so no
// "verify" is logged for it. The second account is verified with the new value and fails, after
// which the old account must be back and "shca" must not appear.
TEST(AdminEditWSBSTest, RefusalsKeepTheOldAccountAndTheDialogOpen) {
    TEditWorld w;
    w.Verifies = false;
    TfrmEditWSBS dialog(w);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.edtWSBSZH->selectAll();
    QTest::keyClick(dialog.edtWSBSZH, Qt::Key_Delete);
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    QTest::keyClicks(dialog.edtWSBSZH, "9131X-02");
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    EXPECT_EQ(w.Calls, (std::vector<std::string>{"msg:网上报税账号不能为空", "verify:9131X-02",
                                                 "result:验证失败"}));
    EXPECT_EQ(w.Account, "310101000000001-01");
    EXPECT_TRUE(dialog.isVisible());
}

// Three lines pasted over a typed account are refused at the box; 修改 then saves the account
// typed.
TEST(AdminEditWSBSTest, ThreePastedLinesAreRefusedAndTheTypedAccountIsSaved) {
    TEditWorld w;
    TfrmEditWSBS dialog(w);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    testsupport::PasteThreeLinesOver(dialog.edtWSBSZH, QStringLiteral("9131X-02"));
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    EXPECT_EQ(w.Account, "9131X-02");
    // The verification carries exactly the typed account, so nothing of the pasted lines reached
    // the box.
    EXPECT_EQ(w.Calls, (std::vector<std::string>{"verify:9131X-02", "shca", "msg:修改成功"}));
}

// The first click is answered with no and the dialog stays; the second is answered with yes and
// closes it as rejected. The question is asked each time, and neither click verifies or changes
// the account.
TEST(AdminEditWSBSTest, AsksBeforeLeaving) {
    TEditWorld w;
    TfrmEditWSBS dialog(w);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    w.Answer = true;
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(w.Calls, (std::vector<std::string>{"ask:您已在大厅通过三", "ask:您已在大厅通过三"}));
    EXPECT_EQ(w.Account, "310101000000001-01");
}

}  // namespace
}  // namespace adminview
