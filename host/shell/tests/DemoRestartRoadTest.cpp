// The demo run remembers: a new user registers, closes the client, starts it again, submits a
// person, closes it, declares the month, closes it and fetches the feedback. Each stage is a
// process of its own (the host and its demo tax server stopped and started again) over the same
// installation; the road runs them in order.
#include <gtest/gtest.h>

#include "DemoHost.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"
#include "StageHost.h"

#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <QProcess>
#include <QStackedWidget>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    Host->Dialogs.Expect("Form1", Reject);
    QWidget* persons = Host->Open("M9300-02-01-00-00", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    ASSERT_TRUE(Host->AddPerson(persons, QString::fromUtf8(PersonName),
                                QString::fromStdString(PersonId())))
        << ::testing::PrintToString(Host->Boxes);
    Host->Dialogs.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
    Host->Boxes.clear();
    Click(persons, "btnBSDJ");
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{"人员信息报送成功，请稍后获取反馈。"});
}

TEST_F(RestartStage, DeclareMonth) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    // The feedback of the submission made before the restart.
    QWidget* persons = Host->Open("M9300-02-01-00-00", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    std::string feedback;
    Host->Dialogs.Expect("人员信息反馈结果", [&](QWidget* w) {
        feedback = TDialogWatch::Describe(w);
        Reject(w);
    });
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    Click(persons, "btnHQFK");
    EXPECT_NE(feedback.find("其中报送成功[1]位"), std::string::npos)
        << feedback << ::testing::PrintToString(Host->Boxes)
        << ::testing::PrintToString(Host->Dialogs.Unexpected);

    Click(persons, "btnSBBBS");
    QWidget* main = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        main = Host->Shown();
        return main && main->objectName() == "frm_YKYJView_Main";
    }));
    auto* items = Child<QTreeWidget>(main, "VSTMain");
    ASSERT_TRUE(items && items->topLevelItemCount() > 0);
    Host->Dialogs.Expect("还没有生成过正常工资薪金明细数据",
                         [](QWidget* w) { Answer(w, QMessageBox::No); });
    const QRect fill = items->visualRect(items->model()->index(0, 4));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, fill.center());
    QWidget* report = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        report = Host->Shown();
        return report && report->objectName() == "frm_YKYJView_ReportFill";
    }));
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 1000);
    // A wage row with housing fund: the assessed limit of the demo region lets it pass.
    Host->Boxes.clear();
    Host->Dialogs.Expect("Frm_YJYKReportEdit", [&](QWidget* d) {
        QTest::qWait(200);
        auto* search = Child<QWidget>(d, "edtXM");
        if (!search) return Reject(d);
        QTest::mouseClick(search, Qt::LeftButton);
        if (auto* pop = search->findChild<QWidget*>("IntelligentSearchPop")) {
            auto* typed = pop->findChild<QLineEdit*>("Edit");
            for (const QChar c : QString::fromUtf8(PersonName))
                QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            auto* list = pop->findChild<QListWidget*>();
            EXPECT_TRUE(list && list->count() > 0);
            if (list && list->count() > 0)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(0)).center());
        }
        TypeAndLeave(Child<QLineEdit>(d, "edtSRE"), QStringLiteral("12000.00"));
        TypeAndLeave(Child<QLineEdit>(d, "edtZFGJJ"), QStringLiteral("1200.00"));
        Click(d, "btnSave");
        testsupport::SaveScreenshot(*d, "restartroad_row_saved.png");
        // A row refused leaves the editor asking whether to save on the way out.
        if (std::find(Host->Boxes.begin(), Host->Boxes.end(), "新增成功！") == Host->Boxes.end())
            Host->Dialogs.Expect("尚未保存", [](QWidget* w) {
                for (auto* b : w->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("不保存")) return QTest::mouseClick(b, Qt::LeftButton);
            });
        // Closed from its own loop once this answer has returned, so that a question it asks
        // is seen.
        QTimer::singleShot(0, d, [d] { Click(d, "btnCancel"); });
    });
    Click(report, "btn_Add");
    ASSERT_TRUE(WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000));
    EXPECT_NE(std::find(Host->Boxes.begin(), Host->Boxes.end(), "新增成功！"), Host->Boxes.end())
        << ::testing::PrintToString(Host->Boxes);
    Click(report, "btnBack");
    ASSERT_TRUE(WaitFor([&] {
        main = Host->Shown();
        return main && main->objectName() == "frm_YKYJView_Main";
    }));

    Click(main, "btnTaxCalc");
    QWidget* calc = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        calc = main->findChild<QWidget*>("frm_YKYJCalcTax");
        return calc && calc->isVisible();
    }, 20000)) << ::testing::PrintToString(Host->Boxes);
    QTest::qWait(500);

    QWidget* declare = Host->DeclareView(main);
    ASSERT_NE(declare, nullptr);
    auto* action = Child<QPushButton>(declare, "btnTwo");
    auto* memo = Child<QPlainTextEdit>(declare, "mmoInfo");
    ASSERT_TRUE(action && memo);
    EXPECT_EQ(action->text(), QStringLiteral("发送申报"));
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return action->text() == QStringLiteral("获取反馈"); }, 20000))
        << memo->toPlainText().toStdString() << ::testing::PrintToString(Host->Boxes);
}

TEST_F(RestartStage, FetchFeedback) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    QWidget* main = Host->MainView();
    ASSERT_NE(main, nullptr);
    QWidget* declare = Host->DeclareView(main);
    ASSERT_NE(declare, nullptr);
    auto* status = Child<QLabel>(declare, "lblStatus");
    auto* action = Child<QPushButton>(declare, "btnTwo");
    ASSERT_TRUE(status && action);
    EXPECT_EQ(status->text(), QStringLiteral("申报处理中"));
    ASSERT_EQ(action->text(), QStringLiteral("获取反馈"));
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return status->text() == QStringLiteral("申报成功,未扣款"); },
                        20000))
        << status->text().toStdString() << ::testing::PrintToString(Host->Boxes);
}

// The road: every stage in a process of its own over one installation.
TEST(DemoRestartRoad, RegistersSubmitsDeclaresAndFetchesAcrossRestarts) {
    RunStages("RestartStage", {"Register", "SubmitPerson", "DeclareMonth", "FetchFeedback"},
              InstallVariable, UserDataVariable);
}

}  // namespace
}  // namespace host
