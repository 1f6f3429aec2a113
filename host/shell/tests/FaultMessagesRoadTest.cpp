// What the clerk reads when the line to the tax server fails: the real host, its demo tax server
// behind a hostile front on loopback, each fault met by 报送 or 发送申报, each message read as the
// host's own UI service shows it. Each message says what happened and what the clerk can do.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../NetConfig.h"
#include "FaultFront.h"
#include "MonthSteps.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"
#include "StageHost.h"
#include "DemoHost.h"
#include "testing/FixtureInstall.h"
#include "testing/ViewFixture.h"

namespace host {
namespace {

using namespace qttest;
using TFault = TFaultFront::TFault;

const char* const CompanyNumber = "91110105MA01FLT09M";
const char* const PersonName = "吴思远";
const char* const PersonFirst17 = "11010119900707003";

const char* const SubmitNotDoneHead = "人员信息报送未完成：";
const char* const SubmitWaitsText =
    "\r\n该批次人员已转为等待反馈，请稍后点击【获取反馈】查看税务机关是否收到；"
    "未收到的，获取反馈后可重新报送。";
const char* const AwaitingFeedbackText =
    "已报送的人员信息正在等待反馈，请先点击【获取反馈】查看结果。";
const char* const NotReceivedText = "税务机关未收到该批次人员信息，请重新报送。";
const char* const SubmittedText = "人员信息报送成功，请稍后获取反馈。";
const char* const DeclaredText = "申报表发送成功，请稍后获取反馈。";

std::string PersonId() {
    return PersonFirst17 + std::string(1, testsupport::IdCheckChar(PersonFirst17));
}

std::string Shown(const std::vector<std::string>& boxes) { return ::testing::PrintToString(boxes); }

class FaultMessagesRoad : public ::testing::Test {
protected:
    void SetUp() override {
        Host = std::make_unique<TStageHost>(Root(), FInstall.UserDataDir(), CompanyNumber,
                                            "faultroad_", [this](const TEmbeddedServer& server) {
                                                Front = std::make_unique<TFaultFront>(
                                                    server.BaseUrl(), server.CertificateFile());
                                                return Front->BaseUrl();
                                            });
        ASSERT_NE(Front->BaseUrl(), "");
    }
    void TearDown() override { Host.reset(); }

    std::filesystem::path Root() const { return FInstall.Root() / "kept"; }
    // The host reads its time-out at each request.
    void SetTimeout(int seconds) {
        TNetSettings settings = LoadNetSettings(Root());
        settings.TimeoutSeconds = seconds;
        SaveNetSettings(Root(), settings);
    }

    testsupport::TFixtureInstall FInstall;
    // Outlives the host, whose requests it carries.
    std::unique_ptr<TFaultFront> Front;
    std::unique_ptr<TStageHost> Host;
};

// A 报送 cut on its way leaves the batch waiting for its feedback and says so; 报送 again says
// the batch waits; 获取反馈 tells that the tax authority never got it, and it is sent again.
// Then each fault of the line meets 发送申报: the message names what happened (an answer that did
// not come over a connection made, a connection refused, an answer no client can read, a line cut)
// and the month is offered again; the send that then goes through says only that it did.
TEST_F(FaultMessagesRoad, EachFaultOfTheLineIsToldAsWhatHappened) {
    ExpectRegistration(Host->Dialogs, CompanyNumber);
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);

    Host->Dialogs.Expect("Form1", Reject);
    QWidget* persons = Host->Open("M9300-02-01-00-00", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    ASSERT_TRUE(
        Host->AddPerson(persons, QString::fromUtf8(PersonName), QString::fromStdString(PersonId())))
        << Shown(Host->Boxes);

    // --- 报送 cut on its way: the server never got the batch.
    Front->SetFault("J063", TFault::Reset);
    Host->Dialogs.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
    Host->Boxes.clear();
    Click(persons, "btnBSDJ");
    ASSERT_EQ(Host->Boxes.size(), 1u) << Shown(Host->Boxes) << Shown(Front->Met());
    const std::string cut = Host->Boxes[0];
    EXPECT_TRUE(cut.starts_with(SubmitNotDoneHead)) << cut;
    EXPECT_TRUE(cut.ends_with(SubmitWaitsText)) << cut;
    EXPECT_NE(cut.find("网络连接中断"), std::string::npos) << cut;
    Front->SetFault("J063", TFault::None);

    Host->Boxes.clear();
    Click(persons, "btnBSDJ");
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{AwaitingFeedbackText});

    Host->Boxes.clear();
    Click(persons, "btnHQFK");
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{NotReceivedText});

    Host->Dialogs.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
    Host->Boxes.clear();
    Click(persons, "btnBSDJ");
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{SubmittedText});

    QWidget* declare = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        OpenTheMonthToDeclare(Host.get(), QString::fromUtf8(PersonName), {}, declare));
    auto* action = Child<QPushButton>(declare, "btnTwo");
    auto* memo = Child<QPlainTextEdit>(declare, "mmoInfo");
    ASSERT_TRUE(action && memo);

    // --- 发送申报 against each fault of the line; the last one is the failure the good send
    // follows.
    struct TCase {
        const char* Name;
        std::function<void()> Break, Mend;
        const char* Told;
        // What the message must not claim.
        const char* NotTold;
        // The request was read whole: the month waits for its feedback instead of being
        // offered again, so that it is never declared twice.
        bool MayHaveArrived;
    } cases[] = {
        {"an answer that does not come over a connection made",
         [&] {
             SetTimeout(2);
             Front->SetFault("6012", TFault::Stall);
         },
         [&] {
             SetTimeout(TNetSettings().TimeoutSeconds);
             Front->SetFault("6012", TFault::None);
         },
         "服务器应答超时", "连接服务器超时", true},
        {"a connection refused", [&] { Front->SetClosed(true); }, [&] { Front->SetClosed(false); },
         "无法连接服务器", "超时", false},
        {"an answer that is no HTTP", [&] { Front->SetFault("6012", TFault::Garbage); },
         [&] { Front->SetFault("6012", TFault::None); }, "服务器返回的数据无法识别",
         "网络通信异常", true},
        {"the line cut on the way", [&] { Front->SetFault("6012", TFault::Reset); },
         [&] { Front->SetFault("6012", TFault::None); }, "网络连接中断", "网络通信异常", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Break();
        Host->Boxes.clear();
        QTest::mouseClick(action, Qt::LeftButton);
        if (c.MayHaveArrived) {
            // Told on the page as a send whose answer is missing, and the month waits.
            EXPECT_TRUE(WaitFor([&] { return action->text() == QStringLiteral("获取反馈"); },
                                60000))
                << Shown(Host->Boxes) << ::testing::PrintToString(Front->Met());
            c.Mend();
            const std::string told = memo->toPlainText().toStdString();
            EXPECT_EQ(Host->Boxes, std::vector<std::string>{});
            EXPECT_NE(told.find("可能已送达"), std::string::npos) << told;
            EXPECT_NE(told.find(c.Told), std::string::npos) << told;
            EXPECT_EQ(told.find(c.NotTold), std::string::npos) << told;
            // The server never got it: its feedback gives the month back to be sent.
            Host->Boxes.clear();
            QTest::mouseClick(action, Qt::LeftButton);
            EXPECT_TRUE(WaitFor([&] { return action->text() == QStringLiteral("发送申报"); },
                                60000))
                << memo->toPlainText().toStdString() << Shown(Host->Boxes);
            continue;
        }
        EXPECT_TRUE(WaitFor([&] { return !Host->Boxes.empty(); }, 60000));
        c.Mend();
        ASSERT_EQ(Host->Boxes.size(), 1u)
            << Shown(Host->Boxes) << ::testing::PrintToString(Front->Met());
        EXPECT_NE(Host->Boxes[0].find(c.Told), std::string::npos) << Host->Boxes[0];
        EXPECT_EQ(Host->Boxes[0].find(c.NotTold), std::string::npos) << Host->Boxes[0];
        // Nothing went out: the month is offered again.
        EXPECT_EQ(action->text(), QStringLiteral("发送申报")) << memo->toPlainText().toStdString();
    }

    Host->Boxes.clear();
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return action->text() == QStringLiteral("获取反馈"); }, 20000))
        << memo->toPlainText().toStdString() << Shown(Host->Boxes);
    EXPECT_EQ(memo->toPlainText().toStdString(), DeclaredText);
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{});
}

}  // namespace
}  // namespace host
