// The demo run remembers: a new user registers, closes the client, starts it again, submits a
// person, closes it, declares the month, closes it and fetches the feedback. A company under the
// declaration password goes the same way, asked for its password whenever a run seals a
// submission or declaration without a token. Each stage is a
// process of its own (the host and its demo tax server stopped and started again) over the same
// installation; the road runs them in order.
#include <gtest/gtest.h>

#include "DemoHost.h"
#include "MonthSteps.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"
#include "SettingsRoad.h"
#include "StageHost.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <QProcess>
#include <QStackedWidget>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../EmbeddedServer.h"
#include "../HostApp.h"
#include "../ShellPlatformManager.h"
#include "host/IPlatformPortal.h"
#include "host/install/BuiltParts.h"
#include "host/install/HostInstall.h"
#include "host/install/VendorInstall.h"
#include "testing/FixtureInstall.h"
#include "testing/Screenshot.h"
#include "testing/ViewFixture.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using namespace qttest;

// Set by the road for its stages: the installation they share, and its user data folder.
constexpr const char* InstallVariable = "ULV_RESTART_ROAD_INSTALL";
constexpr const char* UserDataVariable = "ULV_RESTART_ROAD_USER_DATA";
const char* const CompanyNumber = "91110105MA01RST07K";
const char* const PersonName = "周晓梅";
const char* const PersonFirst17 = "11010119880305002";

std::string PersonId() { return PersonFirst17 + std::string(1, testsupport::IdCheckChar(PersonFirst17)); }

// On the persons view: the person added through its editor and submitted ("报送"); `beforeSubmit`
// may first try a submission of its own and set what the sealing asks.
void SubmitThePerson(TStageHost* Host, const TBeforeStep& beforeSubmit) {
    Host->Dialogs.Expect("Form1", Reject);
    QWidget* persons = Host->Open("M9300-02-01-00-00", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    ASSERT_TRUE(Host->AddPerson(persons, QString::fromUtf8(PersonName),
                                QString::fromStdString(PersonId())))
        << ::testing::PrintToString(Host->Boxes);
    Host->Dialogs.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
    if (beforeSubmit) beforeSubmit(*Host, persons);
    Host->Boxes.clear();
    Click(persons, "btnBSDJ");
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{"人员信息报送成功，请稍后获取反馈。"});
}

// The feedback of the person submitted before, a wage row filled, the tax calculated and the
// month declared ("发送申报"); `beforeCalc` sets what the calculation asks.
void DeclareTheMonth(TStageHost* Host, const TBeforeStep& beforeCalc) {
    QWidget* declare = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        OpenTheMonthToDeclare(Host, QString::fromUtf8(PersonName), beforeCalc, declare));
    auto* action = Child<QPushButton>(declare, "btnTwo");
    auto* memo = Child<QPlainTextEdit>(declare, "mmoInfo");
    ASSERT_TRUE(action && memo);
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return action->text() == QStringLiteral("获取反馈"); }, 20000))
        << memo->toPlainText().toStdString() << ::testing::PrintToString(Host->Boxes);
}


// The month's declaration page after a restart, its month waiting for the feedback.
struct TDeclarePage {
    QWidget* Page = nullptr;
    QLabel* Status = nullptr;
    QPushButton* Action = nullptr;
    QPlainTextEdit* Memo = nullptr;
};

void OpenAwaitingFeedback(TStageHost* Host, TDeclarePage& page) {
    QWidget* main = Host->MainView();
    ASSERT_NE(main, nullptr);
    page.Page = Host->DeclareView(main);
    ASSERT_NE(page.Page, nullptr);
    page.Status = Child<QLabel>(page.Page, "lblStatus");
    page.Action = Child<QPushButton>(page.Page, "btnTwo");
    page.Memo = Child<QPlainTextEdit>(page.Page, "mmoInfo");
    ASSERT_TRUE(page.Status && page.Action && page.Memo);
    EXPECT_EQ(page.Status->text(), QStringLiteral("申报处理中"));
    ASSERT_EQ(page.Action->text(), QStringLiteral("获取反馈"));
}

// The declaration's feedback fetched ("获取反馈"); `beforeFetch` sets what its sealing asks.
void FetchTheFeedback(TStageHost* Host, const TBeforeStep& beforeFetch) {
    TDeclarePage page;
    ASSERT_NO_FATAL_FAILURE(OpenAwaitingFeedback(Host, page));
    QLabel* status = page.Status;
    if (beforeFetch) beforeFetch(*Host, page.Page);
    QTest::mouseClick(page.Action, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return status->text() == QStringLiteral("申报成功,未扣款"); },
                        20000))
        << status->text().toStdString() << ::testing::PrintToString(Host->Boxes);
}

// A stage runs only when the road started it.
class RestartStage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv(InstallVariable);
        const char* userData = std::getenv(UserDataVariable);
        if (!root || !userData) GTEST_SKIP() << "a stage of DemoRestartRoad";
        Host = std::make_unique<TStageHost>(root, userData, CompanyNumber, "restartroad_");
    }
    void TearDown() override { Host.reset(); }
    std::unique_ptr<TStageHost> Host;
};

TEST_F(RestartStage, Register) {
    ExpectRegistration(Host->Dialogs, CompanyNumber);
    ASSERT_NO_FATAL_FAILURE(Host->Start());
}

TEST_F(RestartStage, SubmitPerson) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    ASSERT_NO_FATAL_FAILURE(SubmitThePerson(Host.get(), {}));
}

TEST_F(RestartStage, DeclareMonth) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    ASSERT_NO_FATAL_FAILURE(DeclareTheMonth(Host.get(), {}));
}

TEST_F(RestartStage, FetchFeedback) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    ASSERT_NO_FATAL_FAILURE(FetchTheFeedback(Host.get(), {}));
}

// The road: every stage in a process of its own over one installation. Nothing on it fails, so
// the log's error channel stays empty.
TEST(DemoRestartRoad, RegistersSubmitsDeclaresAndFetchesAcrossRestarts) {
    EXPECT_EQ(RunStages("RestartStage", {"Register", "SubmitPerson", "DeclareMonth", "FetchFeedback"},
                        InstallVariable, UserDataVariable),
              std::vector<std::string>{});
}

// --- a declaration whose process is killed before anything reached the server

// Kills this process (as kill -9, a power cut or a crash does) once the progress window shows
// the declaration being generated and its bar is inside the generation: the record is locked
// and nothing has gone to the server.
class TKillWhileGenerating {
public:
    TKillWhileGenerating() {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* bar = w->isVisible() ? w->findChild<QProgressBar*>() : nullptr;
                if (!bar) continue;
                bool generating = false;
                for (auto* label : w->findChildren<QLabel*>())
                    generating = generating || label->text().contains(QStringLiteral("正在生成申报信息"));
                if (generating && bar->value() - bar->minimum() >= 10) std::raise(SIGKILL);
            }
        });
        FTimer.start();
    }

private:
    QTimer FTimer;
};

TEST_F(RestartStage, DeclareKilledWhileGenerating) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    TKillWhileGenerating kill;
    DeclareTheMonth(Host.get(), {});
    ADD_FAILURE() << "the declaration ended before it was killed";
}

// After the restart the month waits for a feedback of a declaration the server never got: the
// feedback tells to declare again, the month is undeclared, sent again and declared.
TEST_F(RestartStage, TheFeedbackOffersTheMonthAgain) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    TDeclarePage page;
    ASSERT_NO_FATAL_FAILURE(OpenAwaitingFeedback(Host.get(), page));
    QLabel* status = page.Status;
    QPushButton* action = page.Action;
    QPlainTextEdit* memo = page.Memo;
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return action->text() == QStringLiteral("发送申报"); }, 20000))
        << status->text().toStdString() << " " << memo->toPlainText().toStdString()
        << ::testing::PrintToString(Host->Boxes);
    EXPECT_EQ(status->text(), QStringLiteral("未申报"));
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return action->text() == QStringLiteral("获取反馈"); }, 20000))
        << memo->toPlainText().toStdString() << ::testing::PrintToString(Host->Boxes);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("申报表发送成功，请稍后获取反馈。"));
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return status->text() == QStringLiteral("申报成功,未扣款"); },
                        20000))
        << status->text().toStdString() << ::testing::PrintToString(Host->Boxes);
}

TEST(DemoRestartRoad, AMonthWhoseDeclaringProcessIsKilledIsDeclaredAfterTheRestart) {
    EXPECT_EQ(RunStages("RestartStage",
                        {{"Register", 0, {}},
                         {"SubmitPerson", 0, {}},
                         {"DeclareKilledWhileGenerating", SIGKILL, {}},
                         {"TheFeedbackOffersTheMonthAgain", 0, {}}},
                        InstallVariable, UserDataVariable),
              std::vector<std::string>{});
}

// --- the declaration password ("申报密码")

const char* const PasswordCompanyNumber = "91110105MA01PWD08Q";
const char* const FirstSbmm = "Qa7pass2026";
const char* const ChangedSbmm = "Zx9pass2027";

// The declaration password asked while a request is sealed: each of `typed` in turn, every one
// but the last refused with `refusal`, the last accepted; none typed cancels.
void ExpectSbmm(TStageHost& host, std::vector<std::string> typed, std::string refusal = {}) {
    host.Dialogs.Expect("TfrmSbmm", [&host, typed, refusal](QWidget* d) {
        auto* edit = Child<QLineEdit>(d, "edtSbmm");
        if (!edit) return Reject(d);
        if (typed.empty()) return Click(d, "btnCancel");
        for (size_t i = 0; i < typed.size(); ++i) {
            host.Boxes.clear();
            TypeAndLeave(edit, QString::fromStdString(typed[i]));
            Click(d, "btnOK");
            if (i + 1 < typed.size()) {
                EXPECT_EQ(host.Boxes, std::vector<std::string>{refusal});
                EXPECT_TRUE(d->isVisible());
            }
        }
        EXPECT_FALSE(d->isVisible()) << ::testing::PrintToString(host.Boxes);
        if (d->isVisible()) Reject(d);
    });
}

// The security page of the settings centre: the passwords typed and saved.
void SaveOnSecurityPage(TStageHost& host, const char* old, const char* password) {
    ExpectSettingsChoice(host.Dialogs, "申报安全设置");
    QWidget* page = host.Open("01010-01-09", "Tfrm_DeclareSecuritySet");
    ASSERT_NE(page, nullptr);
    auto* types = Child<QComboBox>(page, "cbbCertType");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText(), QStringLiteral("申报密码"));
    TypeAndLeave(Child<QLineEdit>(page, "edtYMM"), QString::fromLatin1(old));
    TypeAndLeave(Child<QLineEdit>(page, "edtXMM"), QString::fromLatin1(password));
    TypeAndLeave(Child<QLineEdit>(page, "edtQRMM"), QString::fromLatin1(password));
    host.Boxes.clear();
    Click(page, "btnSave");
}

class PasswordStage : public RestartStage {
protected:
    void SetUp() override {
        const char* root = std::getenv(InstallVariable);
        const char* userData = std::getenv(UserDataVariable);
        if (!root || !userData) GTEST_SKIP() << "a stage of DemoPasswordRoad";
        Host = std::make_unique<TStageHost>(root, userData, PasswordCompanyNumber, "restartroad_");
    }
};

// Registered with the declaration password, which is set and changed on the security page; the
// person's submission asks for it while it seals: cancelled, nothing is sent or said; typed, the
// submission goes out with its token.
TEST_F(PasswordStage, RegisterSetAndSubmit) {
    ExpectRegistration(Host->Dialogs, PasswordCompanyNumber, "申报密码");
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
    Host->Dialogs.Expect("TfrmSZSBMM", [&](QWidget* d) {
        auto* old = Child<QLineEdit>(d, "edtOldSbmm");
        if (old && old->isVisible()) TypeAndLeave(old, QStringLiteral("Old12345x"));
        TypeAndLeave(Child<QLineEdit>(d, "edtSbmm1"), QString::fromLatin1(FirstSbmm));
        TypeAndLeave(Child<QLineEdit>(d, "edtSbmm2"), QString::fromLatin1(FirstSbmm));
        Click(d, "btnOK");
        EXPECT_FALSE(d->isVisible()) << ::testing::PrintToString(Host->Boxes);
        if (d->isVisible()) Reject(d);
    });
    ASSERT_NO_FATAL_FAILURE(SaveOnSecurityPage(*Host, "Old12345x", FirstSbmm));
    EXPECT_EQ(Host->Boxes, (std::vector<std::string>{"申报密码设置成功。", "申报安全设置保存成功。"}));
    ASSERT_NO_FATAL_FAILURE(SaveOnSecurityPage(*Host, FirstSbmm, ChangedSbmm));
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{"申报安全设置保存成功。"});

    ASSERT_NO_FATAL_FAILURE(SubmitThePerson(Host.get(), [](TStageHost& host, QWidget* persons) {
        ExpectSbmm(host, {});
        host.Boxes.clear();
        Click(persons, "btnBSDJ");
        EXPECT_EQ(host.Boxes, std::vector<std::string>{});
        EXPECT_EQ(host.Dialogs.ExpectedLeft(), "");
        host.Dialogs.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
        ExpectSbmm(host, {ChangedSbmm});
    }));
}

// After a restart the token is gone: the calculation before the declaration asks again (it
// fetches the earlier months), and only the changed password holds; the declaration goes out
// with that token.
TEST_F(PasswordStage, DeclareMonth) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    ASSERT_NO_FATAL_FAILURE(DeclareTheMonth(Host.get(), [](TStageHost& host, QWidget*) {
        ExpectSbmm(host, {FirstSbmm, ChangedSbmm}, "申报密码错误。");
    }));
}

// Once more after a restart: the feedback's sealed request asks for the password.
TEST_F(PasswordStage, FetchFeedback) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    ASSERT_NO_FATAL_FAILURE(FetchTheFeedback(Host.get(), [](TStageHost& host, QWidget*) {
        ExpectSbmm(host, {ChangedSbmm});
    }));
}

TEST(DemoPasswordRoad, RegistersSetsSubmitsDeclaresAndFetchesAcrossRestarts) {
    EXPECT_EQ(RunStages("PasswordStage", {"RegisterSetAndSubmit", "DeclareMonth", "FetchFeedback"},
              InstallVariable, UserDataVariable), std::vector<std::string>{});
}

}  // namespace
}  // namespace host
